// The gradation curve of the format and preview settings to and from the
// clipboard (the histogram popup's 18699 and 18700): the parameters the
// dialog edits, named after the view's window.
#pragma once

class BitmapView;
struct ImageViewParams;

// False when params hold no curve.
bool CopyViewGradationCurve(BitmapView& view, const ImageViewParams& params);
// True when a curve was read into params.
bool PasteViewGradationCurve(BitmapView& view, ImageViewParams& params);
