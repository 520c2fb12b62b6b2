// The calibration values of one display pixel for the pixel tooltip: the
// flat factors and the dark value under the mouse, read from the masters
// without computing any image.
#pragma once

#include <cstdint>

#include "imagedoc/MouseTools.h"

class Arr2DIter;
class ImageDocument;

// The cursor's element at (col, row) when it lies inside the cursor.
const double* PixelElementAt(Arr2DIter& it, int32_t col, int32_t row);

// Whether a file image of this format kind shows no calibration values:
// the kinds with bit 0 set and bit 4 clear (PNG, JPEG, BMP, arrays).
bool PixelCalibrationHidden(uint32_t formatKind);

// Where a pixel of a decoded raw frame lies in the raw dark: the frame's
// decoding block size and, when the raw size is known, its left and top
// crop margins (raw pixels).
struct RawDarkPlacement {
    int32_t block = 1;
    bool rawSizeKnown = false;
    int32_t cropLeft = 0;
    int32_t cropTop = 0;
};

// The raw dark's column and row (row 0 the bottom row, as the dark is
// stored) of the whole-image pixel x, yTop (y from the top row); false when
// it lies outside a dark of darkWidth x darkHeight.
bool RawDarkPosition(const RawDarkPlacement& p, int32_t x, int32_t yTop, int32_t darkWidth, int32_t darkHeight,
                     int32_t& column, int32_t& row);

// The flat factors and dark values at (col, row) of the display (the active
// section's pixels, row 0 the bottom row). A dark subtracted from the raw
// samples at decoding is read where the pixel came from in the raw frame.
// False, with nothing filled, when the file image's kind hides the values.
bool ReadPixelCalibration(ImageDocument& doc, int32_t col, int32_t row, PixelCalibration& out);
