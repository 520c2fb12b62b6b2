// The window of a frame that is kept after cropping: columns x0..x1 and rows
// y0..y1 (x1, y1 exclusive) of a frame of width x height, in the row order of
// whoever holds it (file order for raw frames, bottom-up for image arrays).
#pragma once

#include <cstdint>

struct CropWindow {
    int32_t x0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t y0 = 0;
    int32_t width = 0;
    int32_t height = 0;

    // The whole width x height frame.
    void SetWhole(int32_t w, int32_t h);

    // Narrows the whole frame by margins left, right and the two row margins
    // m1, m2 (bottom and top as the bad-pixel map passes them). In file order
    // y0 = m2, y1 = height - m1, else y0 = m1, y1 = height - m2. With
    // minSize > 0 a window smaller than minSize is widened back.
    void SetMargins(int32_t left, int32_t right, int32_t m1, int32_t m2,
                    bool rowsInFileOrder, int32_t minSize);

    int32_t Width() const { return x1 - x0; }
    int32_t Height() const { return y1 - y0; }
};
