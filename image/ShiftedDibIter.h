// A cursor that reads a 24-bit DIB through a window shifted by whole pixels
// and by a fraction of a pixel: pixels outside the bitmap are black, and a
// fraction blends each pixel with its right, upper (next stored row) and
// diagonal neighbours in 1/256 pixel steps. The manual alignment draws one
// frame over another at a trial offset with it.
#pragma once

#include <cstdint>

class Dib;

// One axis of the window: the DIB column or row of its first pixel (may be
// negative or beyond the DIB) and its size.
struct ShiftWindowRange {
    int32_t offset = 0;
    uint32_t size = 0;
    uint32_t step = 1;
};

class ShiftedDibIter {
public:
    // Lane state 255: the window lies wholly inside the DIB on both axes.
    static constexpr uint8_t kLaneInside = 255;
    // Position states.
    static constexpr uint8_t kPosInside = 255;
    static constexpr uint8_t kPosLeftOfRow = 2;
    static constexpr uint8_t kPosOutside = 0;

    // The cursor on a 24-bit DIB, the window the whole bitmap, no fractions;
    // the current colour is the first pixel. False for another depth.
    bool Init(const Dib* dib);
    // Column fraction in the first byte of frac[0], row fraction in the
    // first byte of frac[1], both in 1/256 pixel.
    void SetFraction(const uint32_t frac[2]);
    // Columns, then rows; computes the colour of the window's first pixel.
    void SetWindow(const ShiftWindowRange ranges[2]);
    // The next window pixel in row order; false after the last one (the
    // counters stay on it).
    bool Step();
    // Recomputes the current colour.
    void Current();
    // The window position along axis 0 (columns) or 1 (rows).
    int GetPos(int axis) const { return static_cast<int>(counter_[axis]); }

    // The current colour: bytes B, G, R and a spare byte.
    const uint8_t* Colour() const { return colour_; }
    uint8_t LaneState() const { return lane_; }
    uint8_t PositionState() const { return pos_; }

private:
    const uint8_t* Pixel(int32_t col, int32_t row) const;
    void StartRow();

    const Dib* dib_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    int32_t offset_[2] = {0, 0};
    int32_t counter_[2] = {0, 0};
    uint32_t size_[2] = {0, 0};
    uint8_t colour_[4] = {0, 0, 0, 0};
    uint8_t lane_ = 0;
    uint8_t pos_ = kPosInside;
    uint8_t fractionFlags_ = 0;
    uint16_t fx_ = 0, fy_ = 0;
};
