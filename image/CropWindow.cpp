// Crop window geometry: margins applied to a frame, with widening to a
// minimum size.
#include "image/CropWindow.h"

#include <algorithm>

void CropWindow::SetWhole(int32_t w, int32_t h)
{
    width = w;
    height = h;
    x0 = 0;
    x1 = w;
    y0 = 0;
    y1 = h;
}

// Works from the width and height that SetWhole stored, so that call has to come first.
void CropWindow::SetMargins(int32_t left, int32_t right, int32_t m1, int32_t m2,
                            bool rowsInFileOrder, int32_t minSize)
{
    x0 = left;
    x1 = width - right;
    if (rowsInFileOrder) {
        y0 = m2;
        y1 = height - m1;
    } else {
        y0 = m1;
        y1 = height - m2;
    }
    if (minSize <= 0)
        return;
    if (x1 - x0 < minSize) {
        // A window too near the right edge slides left: width 100, minSize 20 and x0 = 90 give
        // 80..100.
        if (x0 + minSize > width) {
            x1 = width;
            x0 = std::max(width - minSize, 0);
        } else {
            x1 = x0 + minSize;
        }
    }
    if (y1 - y0 < minSize) {
        const int32_t s = minSize - (y1 - y0);
        if (y0 < s) {
            y1 = std::min(y0 + minSize, height);
            y0 = 0;
        } else {
            // Rows widen towards row 0 with y1 kept: y0 = 30, y1 = 40 and minSize 16 give s = 6
            // and 24..40.
            y0 -= s;
        }
    }
}
