// The sharpness of a bitmap section in percent: the mean gradient around
// the bright parts of a block-averaged copy, relative to their mean
// brightness. The manual alignment's "Gradient" comparison rates frames by it.
#pragma once

#include <cstdint>

class Dib;

// A rectangle of a DIB in stored rows (row 0 the bottom row).
struct DibRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The sharpness of the section (clipped to the DIB) of a 1-, 4-, 8-, 16-,
// 24- or 32-bit DIB; -1 when the averaged section is not larger than 2 x 2
// or holds no bright value.
double FrameQuality(const Dib& dib, const DibRect& section);
double FrameQuality(const Dib& dib);
