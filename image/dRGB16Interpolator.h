// Fills listed pixels of a dRGB16Pixel array: each channel from its four
// edge neighbours (weight 3) and four diagonal ones (weight 2) that lie
// inside the array and are not themselves waiting to be filled.
#pragma once

#include "base/Arr2DIter.h"
#include "image/PixelFixList.h"

class Arry;

class dRGB16Interpolator : public pixelInterpolator {
public:
    explicit dRGB16Interpolator(const Arry& array);

    int CountNeighbours(int c) override;
    void Interpolate(int c) override;

private:
    bool Add(int32_t nx, int32_t ny, int c, int64_t& sum, int64_t& count);

    Arr2DIter iter_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};
