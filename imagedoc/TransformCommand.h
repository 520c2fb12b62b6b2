// The image transformation as a use case on an image document, without a
// screen: whole-block reduction (or the reducing decoding of a mosaic) and
// quarter turns, or resampling for free angles, other scales and colour
// shifts; then mirrors and the channel filters, the result shown with its
// description in one call.
#pragma once

#include "imagedoc/ImageTransform.h"

class ImageDocument;

// Transforms the current image (inside the active section unless the whole
// image is kept); the document that shows the result, or null when nothing
// could be made: then *error is the text to show, or null for a failure the
// document reported itself. A mosaic with decoding "none" stays a mosaic
// with its phase turned; a decoded one loses the Bayer bit. With the view's
// settings applied before the transformation the computed image is
// transformed, its masters applied once; applying them after the
// transformation is the window's step on the result.
ImageDocument* TransformImage(ImageDocument& doc, const TransformSettings& s, const char** error);
