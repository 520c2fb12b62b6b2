// Combining a stack with the master image cell by cell: where the darker of
// the two accumulated images is dark, the brighter one (brought to the
// darker one's level by the brightness ratio) is taken; where it is bright
// or the brighter one saturates, the darker one stays; in between the two
// are blended linearly. Also the estimate of that brightness ratio.
#pragma once

#include <cstdint>

class FrameAccumulator;

// Limits in 1/256 of the 16-bit range (the list's MixLimitLow and
// MixLimitHigh) and the brightness ratio weight (MixWeight, stack over
// master: above 1 the master is the brighter image).
struct MixLimits {
    uint32_t low = 0;
    uint32_t high = 0;
    double weight = 1.0;
};

// Blends master into stack, which receives the result; with testImage red
// and blue of the blended cells are 0, so the transition zone shows green.
// The walk ends with the shorter of the two buffers. Always true.
bool MixAccumulators(FrameAccumulator& stack, const FrameAccumulator& master, const MixLimits& limits,
                     bool testImage);

// The mean ratio a / b of the cell sums R + G + B of two accumulators over
// the cells where both lie within 3 x low .. 3 x high (all cells where both
// are non-zero when too few lie inside); 1 when no cell counts.
double EstimateMixRatio(const FrameAccumulator& a, const FrameAccumulator& b, uint32_t low, uint32_t high);
