// Which colour planes of an image take part in a background or illumination
// fit, and the fit samples made from its packed pixels: a channel, the
// minimum or the sum of the analysis channels, NaN where a pixel is too
// bright or carries too little weight, so the fit engines skip it.
#pragma once

#include <cstdint>

class Arry;

struct ChannelSelection {
    int32_t current = 0;
    uint8_t analysis[3] = {1, 1, 1};   // planes R, G, B that are analysed
    uint8_t corrected[3] = {1, 1, 1};  // planes that receive the surface
    // 0 each analysis plane alone, +1 their sum, -1 their minimum (white share).
    int32_t mode = 0;

    int AnalysisCount() const { return analysis[0] + analysis[1] + analysis[2]; }
};

// The sample of one packed pixel for plane (mode 0) or the combination;
// limit L and weight limit W (the pixel's fourth word) in 16-bit units.
double FitSample(uint64_t bits, int plane, const ChannelSelection& sel, uint32_t limit, uint32_t weightLimit);

// Rewrites a Double copy of the image's packed pixels in place into samples.
// Returns -1 in mode 0 for a plane that is not analysed (nothing changed),
// else the plane in mode 0 and 0 in the combined modes.
int PrepareFitSamples(Arry& samples, int plane, const ChannelSelection& sel, uint16_t limit,
                      uint16_t weightLimit);
