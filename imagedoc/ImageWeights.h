// The weights scan of an image document: whether the image in force carries
// pixel weights, which the save commands offer to export as alpha and the
// stack options check for weighting by the alpha channel.
#pragma once

#include "imagedoc/ImageDocument.h"

// True when the image in force is a packed 16-bit colour image one of whose
// pixels has a fourth word other than the colour tag (with its negative
// marks): a weight.
bool ImageCarriesWeights(const ImageDocument& doc);

// The window's weight flag: the image in force is packed 16-bit colour
// whose first pixel carries a weight instead of the colour tag.
bool HasWeightFlag(const ImageDocument& doc);

// BeginLocalEdit for an edit of packed 16-bit colour pixels: an own image of
// another data kind (8-bit colour, grey) is first replaced by its 16-bit
// colour copy, which then counts as made by the edit; false without an image.
bool BeginColourEdit(ImageDocument& doc, ImageDocument::LocalEditState& state);
