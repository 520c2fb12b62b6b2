// Fit samples from packed pixels (see FitSamples.h).
#include "calib/FitSamples.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/PackedBits.h"

#include <algorithm>
#include <cstring>
#include <limits>

// Reduces packed pixels to one double each for a surface fit. PrepareFitSamples walks the array
// and replaces each pixel by the result of FitSample, NaN marking those to be left out.
double FitSample(uint64_t bits, int plane, const ChannelSelection& sel, uint32_t limit, uint32_t weightLimit)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (Field(bits, 3) < weightLimit)
        return nan;
    uint32_t v = 0;
    uint32_t top = limit;
    if (sel.mode == 0) {
        v = Field(bits, std::clamp(plane, 0, 2));
    } else if (sel.mode < 0) {
        v = 65535;
        for (int c = 0; c < 3; ++c)
            if (sel.analysis[c])
                v = std::min(v, Field(bits, c));
    } else {
        for (int c = 0; c < 3; ++c)
            if (sel.analysis[c])
                v += Field(bits, c);
        // The limit applies per plane, so a sum is held against a multiple of it: limit 60000 with
        // two planes accepts sums up to 120000.
        top = limit * uint32_t(sel.AnalysisCount());
    }
    return v <= top ? double(v) : nan;
}

int PrepareFitSamples(Arry& samples, int plane, const ChannelSelection& sel, uint16_t limit,
                      uint16_t weightLimit)
{
    if (sel.mode == 0 && (plane < 0 || plane > 2 || !sel.analysis[plane]))
        return -1;
    Arr2DIter it;
    it.Init(&samples);
    if (!it.Done()) {
        do {
            uint8_t* p = it.Ptr();
            const double s = FitSample(LoadBits(p), plane, sel, limit, weightLimit);
            // A sample takes the same 8 bytes as the packed pixel, so the array is rewritten in
            // place and cannot be prepared twice.
            std::memcpy(p, &s, sizeof s);
        } while (it.StepYFirst());
    }
    return sel.mode == 0 ? plane : 0;
}
