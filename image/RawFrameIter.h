// Cursors over a raw sensor frame in file row order (row 0 = top of the
// picture) that know the crop window and the Bayer colour of every sample:
// croppedI is the base, RawIter reads one of four u16 per pixel (a demosaic
// buffer), RAWRawIter one u16 per pixel.
#pragma once

#include "image/CropWindow.h"

#include <cstdint>

class croppedI {
public:
    virtual ~croppedI() = default;

    // The current sample.
    virtual uint16_t* Sample() const = 0;

    // Frame of width x height samples, stride samples per row, starting at
    // base; the window is the whole frame.
    void Init(uint16_t* frameBase, int32_t width, int32_t height, int32_t rowStride,
              int32_t bayerPattern);

    // Moves to row y, column x (the colours of the row are looked up once
    // per row change) and returns the current sample.
    uint16_t* SetRow(int32_t row, int32_t column);

    // Bottom-up walks in the order of image arrays: the window's last file
    // row first (k rows above it), columns left to right.
    uint16_t* StartBottom(int32_t k);
    bool NextX();
    bool PrevRow();
    bool NextXFull();
    bool PrevRowFull();

    // Colour of the current sample: 0 red, 1 green, 2 blue, 3 second green.
    int32_t Colour() const { return colour[x & 1]; }

    CropWindow window;
    uint16_t* base = nullptr;
    uint16_t* rowStart = nullptr;
    int32_t y = -1;
    int32_t x = 0;
    int32_t colour[2] = {0, 0};
    int32_t plainColour[2] = {0, 0};
    int32_t pattern = 0;
    int32_t stride = 0;

private:
    bool rowValid_ = false;
};

class RawIter : public croppedI {
public:
    uint16_t* Sample() const override { return rowStart + 4 * x + colour[x & 1]; }
};

class RAWRawIter : public RawIter {
public:
    uint16_t* Sample() const override { return rowStart + x; }
};
