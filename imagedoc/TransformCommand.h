// The image transformation by quarter turns as a use case on an image
// document, without a screen: whole-block reduction (or the reducing
// decoding of a mosaic), quarter turns, mirrors and the channel filters,
// shown with the description in one call.
#pragma once

#include "imagedoc/ImageTransform.h"

class ImageDocument;

// Whether the settings are done by quarter turns and whole-block reduction
// (no free angle, no enlargement or other scale, no colour shift).
bool TransformsByQuarterTurns(const TransformSettings& s);

// Transforms the current image (inside the active section unless the whole
// image is kept) when TransformsByQuarterTurns holds; the document that
// shows the result, or null when nothing could be made (failures the
// document reports itself). A mosaic with decoding "none" stays a mosaic
// with its phase turned; a decoded one loses the Bayer bit.
ImageDocument* TransformByQuarterTurns(ImageDocument& doc, const TransformSettings& s);
