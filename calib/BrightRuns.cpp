// The bright-run correction of one plane (see BrightRuns.h). Columns are
// independent, so they spread over the cores with the same result.
#include "calib/BrightRuns.h"

#include "base/ArryDim.h"
#include "calib/PackedBits.h"
#include "calib/PackedGrid.h"
#include "image/BayerPhase.h"

#include <algorithm>
#include <cmath>

namespace {

struct PlaneWalk {
    PackedGrid img, flat;
    bool withFlat = false;
    int word = 0;      // channel word of the plane
    int flatWord = 0;  // channel word of the flat
    uint32_t x0 = 0, x1 = 0, xStep = 1;  // plane columns x0, x0 + step, .. < x1
    uint32_t yArea0 = 0, yArea1 = 0;     // rows of the area, first plane row and end
    uint32_t yWalk0 = 0, yStep = 1;      // lowest row of the walk

    uint32_t Value(uint32_t x, uint32_t y) const { return Field(LoadBits(img.At(x, y)), word); }
    int64_t Brightness(uint32_t x, uint32_t y) const
    {
        const uint64_t v = Value(x, y);
        if (!withFlat)
            return int64_t(v);
        return int64_t((v * Field(LoadBits(flat.At(x, y)), flatWord)) >> 16);
    }
};

// First index >= start with the parity of phase, for a step of 2.
uint32_t AlignUp(uint32_t start, uint32_t phase, uint32_t step)
{
    if (step == 1)
        return start;
    return start + ((start & 1) != (phase & 1) ? 1 : 0);
}

} // namespace

int64_t CorrectBrightRuns(Arry& image, const AntiBloomingParams& params, int plane, int pattern,
                       const SubFieldRange* area, bool extend, const Arry* flat)
{
    PlaneWalk pw;
    pw.img = PackedGrid(image);
    const uint32_t w = pw.img.width, h = pw.img.height;
    if (!pw.img.base || w == 0 || h == 0)
        return 0;
    const bool mosaic = pattern >= 0 && pattern < kBrightRunsNoMosaic;
    uint32_t colPhase = 0, rowPhase = 0;
    if (mosaic) {
        const BayerPhase phase = BayerPhase::FromPattern(pattern);
        colPhase = uint32_t(BayerPlaneColPhase(phase, plane));
        rowPhase = uint32_t(BayerPlaneRowPhase(phase, plane));
        pw.xStep = pw.yStep = 2;
    } else {
        pw.word = pw.flatWord = std::clamp(plane, 0, 2);
    }
    if (flat) {
        pw.flat = PackedGrid(*flat);
        pw.withFlat = pw.flat.base && pw.flat.width == w && pw.flat.height == h;
    }

    uint32_t ax0 = 0, ax1 = w, ay0 = 0, ay1 = h;
    if (area) {
        ax0 = std::min(area[0].start, w);
        ax1 = ax0 + std::min(area[0].count, w - ax0);
        ay0 = std::min(area[1].start, h);
        ay1 = ay0 + std::min(area[1].count, h - ay0);
    }
    pw.x0 = AlignUp(ax0, colPhase, pw.xStep);
    pw.x1 = ax1;
    pw.yArea0 = AlignUp(ay0, rowPhase, pw.yStep);
    pw.yArea1 = ay1;
    pw.yWalk0 = extend ? AlignUp(0, rowPhase, pw.yStep) : pw.yArea0;
    if (pw.x0 >= pw.x1 || pw.yArea0 >= pw.yArea1)
        return 0;
    const int64_t columns = (pw.x1 - pw.x0 - 1) / pw.xStep + 1;
    // The last plane row of the area.
    const uint32_t yLast = pw.yArea0 + (pw.yArea1 - 1 - pw.yArea0) / pw.yStep * pw.yStep;

    int64_t maxValue = 0;
#pragma omp parallel for schedule(static) reduction(max : maxValue) if (columns * (yLast - pw.yArea0) >= 100000)
    for (int64_t c = 0; c < columns; ++c) {
        const uint32_t x = pw.x0 + uint32_t(c) * pw.xStep;
        for (uint32_t y = pw.yArea0; y <= yLast; y += pw.yStep)
            maxValue = std::max(maxValue, pw.Brightness(x, y));
    }
    // The threshold in single precision; a tolerance above 1000 per mille
    // makes it negative, so every pixel counts as bright.
    const float d = std::trunc((1.0f - float(params.tolerance) / 1000.0f) * float(maxValue));
    const int32_t s = params.strength;
    const int64_t decay = params.decay;
    const float decayF = float(params.decay);

    int64_t count = 0;
#pragma omp parallel for schedule(static) reduction(+ : count) if (columns * (yLast - pw.yWalk0) >= 100000)
    for (int64_t c = 0; c < columns; ++c) {
        const uint32_t x = pw.x0 + uint32_t(c) * pw.xStep;
        int64_t i = 1;
        int32_t m = 0;
        for (int64_t y = yLast; y >= int64_t(pw.yWalk0); y -= pw.yStep) {
            const uint32_t yy = uint32_t(y);
            if (float(pw.Brightness(x, yy)) > d) {
                if (i > 0)
                    ++count;
                i = std::min<int64_t>(i, 0);
                m = s;
                continue;
            }
            if (m == 0)
                continue;
            int32_t add = m;
            if (decay > 0) {
                ++i;
                add = int32_t(std::trunc(float(decay - i) / decayF * float(m)));
                if (add == 0) {
                    m = 0;
                    continue;
                }
            }
            uint8_t* p = pw.img.At(x, yy);
            const int64_t v = std::clamp<int64_t>(int64_t(Field(LoadBits(p), pw.word)) + add, 0, 65535);
            StoreBits(p, WithField(LoadBits(p), pw.word, uint32_t(v)));
        }
    }
    return count;
}
