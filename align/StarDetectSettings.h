// The settings of a star detection: a value record filled alike by the
// alignment dialog, the command language and the settings store, and copied
// into a star list before it is detected.
#pragma once

#include <cstdint>

struct StarDetectSettings {
    int32_t fitRadius = 5;    // profile window half size and border margin; <= 0: no fit
    int32_t medianRadius = 1; // running-median half width before the search; 0: none
    double threshold = 7.0;   // detection threshold in sky noise units above the sky level
    int32_t maxStars = 1000;  // the brightest this many are kept
    int32_t planeMask = 1;    // colour planes: bit 0 red, bit 1 green, bit 2 blue

    bool operator==(const StarDetectSettings&) const = default;
};

// The program-wide default detection settings (5, 1, 7.0, 1000, 1).
inline StarDetectSettings GetDefaultStarList()
{
    return StarDetectSettings{};
}
