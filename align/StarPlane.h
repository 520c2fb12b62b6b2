// The colour plane a star detection reads: 16-bit values row by row with the
// plane's mean and noise, the level and noise of its sky, and the mapping of
// its indices to image pixels.
// The plane is borrowed; whoever extracted it keeps it alive.
#pragma once

#include <cstdint>

#include "image/ColourPlaneIter.h"

struct StarPlane {
    const uint16_t* pixels = nullptr; // width x height values, x fastest
    int32_t width = 0;
    int32_t height = 0;
    double mean = 0.0;
    double sigma = 0.0;
    // The sky without the stars (ColourPlaneIter::Measure): the detection
    // threshold lies `threshold` times skyNoise above skyLevel.
    double skyLevel = 0.0;
    double skyNoise = 0.0;
    PlaneAxis axisX; // image x = origin + step * column; offset = half the image width
    PlaneAxis axisY;

    uint16_t At(int32_t column, int32_t row) const
    {
        return pixels[static_cast<int64_t>(row) * width + column];
    }
};
