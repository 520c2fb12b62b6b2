// A cursor over one colour plane of a Bayer mosaic, or over one channel word
// of every packed pixel, with the sums from which a measurement derives its
// mean and noise estimate, and the mapping of plane indices back to image
// coordinates.
#pragma once

#include "base/Arr2DIter.h"

#include <cstdint>
#include <vector>

class Arry;
struct SubFieldRange;

// Image coordinate = origin + step x plane index; offset = half the array's
// extent along the axis (integer division).
struct PlaneAxis {
    int32_t origin = 0;
    int32_t step = 1;
    float offset = 0.0f;
};

// Flags of SetupColourPlaneIter besides the BayerPattern in bits 0-1.
enum ColourPlaneFlags : int {
    kPlaneNotMosaic = 4,   // read channel word `colour` of every pixel
    kPlaneKeepHalfSize = 8 // plane size = half the axis, whatever its start
};

struct ColourPlaneIter {
    Arr2DIter cursor;
    int32_t planeIndex = 0;
    Arr2DIter auxCursor;
    std::vector<uint16_t> pixels; // an extracted copy of the plane, or empty
    double sigma = 0.0;           // sum of squares, then the noise estimate
    double mean = 0.0;            // sum, then the mean
    uint16_t maxValue = 0;
    int32_t maxCount = 0;
    PlaneAxis axisX;
    PlaneAxis axisY;

    // Turns the sums into mean and noise: sigma = sqrt(max(mean, variance)),
    // Poisson noise (variance = mean) being the floor.
    double NoiseSigma();
};

// Sets iter on plane `colour` (0 red, 1 green on red rows, 2 blue, 3 green on
// blue rows) of a mosaic, or on channel word `colour` of every pixel with
// kPlaneNotMosaic, within section (x range, then y range; null = whole).
// False when the plane of the section is empty.
[[nodiscard]] bool SetupColourPlaneIter(ColourPlaneIter& iter, const Arry& array, int colour, int flags,
                          const SubFieldRange* section);
