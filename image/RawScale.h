// The per-colour scale of raw sensor samples onto 0..65535. Frames of other
// formats scale by a float factor from black to white; camera RAW files
// scale each colour by its exact factor made from the camera's daylight
// multipliers, and block means enter the scale unrounded.
#pragma once

#include <cstdint>

struct RawScale {
    // Float factors: v = trunc((sample - black) x factor).
    void SetFloat(const float black[4], const float factor[4]);
    // Factors from the daylight multipliers (the largest of them maps
    // black..black + range onto 0..65535), also handed out as gains. A zero
    // green multiplier counts as 1, a zero second green as the first green
    // (colours 3 or fewer) or 1.
    void SetDaylight(const float daylight[4], int colours, int32_t black, int32_t range, float gains[4]);

    // The scaled level of a sample of colour c, not yet limited.
    int64_t Level(int32_t sample, int c) const;
    // The scaled level of the mean of count samples summing to sum.
    int64_t Mean(int64_t sum, int32_t count, int c) const;

    bool exact = false;
    float black[4] = {0, 0, 0, 0};
    float factor[4] = {1, 1, 1, 1};
    double exactFactor[4] = {1, 1, 1, 1};
};
