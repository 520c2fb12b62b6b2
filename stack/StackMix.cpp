// Combining a stack with the master (see StackMix.h). Blend weights are
// 13-bit fixed point: t = (s - low) * 8192 / range for the darker image,
// v = 8192 - t for the scaled brighter one.
#include "stack/StackMix.h"

#include "calib/FrameAccumulator.h"

#include <algorithm>
#include <cmath>

namespace {

// Blends two accumulators cell by cell into the first, and estimates the mean brightness ratio of
// two. Mixing scales the brighter image by a factor of at most 1 and lets the darker image's
// channel sum choose between bright, blend and dark. Both loops cover the smaller of the two cell
// counts, stepping four words a cell: three colours and a weight, where weight 0 means empty.
uint64_t CellCount(const FrameAccumulator& a)
{
    return a.HasBuffer() ? uint64_t(a.Width()) * a.Height() : 0;
}

uint32_t Scaled(uint32_t v, double f)
{
    return static_cast<uint32_t>(std::trunc(v * f));
}

} // namespace

bool MixAccumulators(FrameAccumulator& stack, const FrameAccumulator& master, const MixLimits& limits,
                     bool testImage)
{
    const uint64_t n = std::min(CellCount(stack), CellCount(master));
    if (n == 0)
        return true;
    const double w = limits.weight;
    const double f = w <= 1.0 ? w : 1.0 / w;
    // Above 1 the stack is the darker image D and the master the brighter B.
    const bool stackIsDark = w > 1.0;
    uint32_t* out = stack.Cell(0, 0);
    const uint32_t* m = master.Cell(0, 0);
    const int64_t low = 3 * int64_t(limits.low);
    // The limits are tripled because they are compared with a sum of three channels. The floor of
    // 20 keeps the later division valid when the limits meet or cross.
    const int64_t range = std::max<int64_t>(
        20, static_cast<int64_t>(std::trunc(double(3 * int64_t(limits.high) - low) * f)));
    for (uint64_t k = 0; k < n; ++k, out += 4, m += 4) {
        uint32_t dCell[4], bCell[4];
        const uint32_t* d = stackIsDark ? out : m;
        const uint32_t* b = stackIsDark ? m : out;
        // out is the same cell as d or b, so both are copied before the first write.
        std::copy(d, d + 4, dCell);
        std::copy(b, b + 4, bCell);
        const bool bEmpty = bCell[3] == 0;
        auto takeBright = [&] {
            for (int c = 0; c < 3; ++c)
                out[c] = Scaled(bCell[c], f);
            out[3] = bCell[3];
        };
        if (dCell[3] == 0 && !bEmpty) {
            takeBright();
            continue;
        }
        if (dCell[3] != 0 && !bEmpty && std::min({bCell[0], bCell[1], bCell[2]}) <= limits.high) {
            const int64_t s = int64_t(dCell[0]) + dCell[1] + dCell[2];
            if (s < low) {
                takeBright();
                continue;
            }
            // s is at least low here, so the unsigned cast is sound. With limits 1000 and 11000
            // and f 0.5, low is 3000 and range 15000; s = 10500 gives t = 4096, an even blend.
            const uint64_t t = uint64_t(s - low) * 8192u / uint64_t(range);
            if (t < 8192) {
                const uint64_t v = 8192 - t;
                for (int c = 0; c < 3; ++c) {
                    const uint64_t bright = static_cast<uint64_t>(std::trunc(double(v) * bCell[c] * f));
                    out[c] = static_cast<uint32_t>((bright + t * dCell[c]) >> 13);
                }
                // Blanking the outer two channels leaves blended cells showing only the middle
                // one.
                if (testImage)
                    out[0] = out[2] = 0;
                out[3] = static_cast<uint32_t>((v * bCell[3] + t * dCell[3]) >> 13);
                continue;
            }
        }
        // Empty or saturated brighter image, or fully in the darker range.
        std::copy(dCell, dCell + 4, out);
    }
    return true;
}

// Averages the per-cell ratios of a's channel sum to b's, skipping cells empty in either.
double EstimateMixRatio(const FrameAccumulator& a, const FrameAccumulator& b, uint32_t low, uint32_t high)
{
    const uint64_t n = std::min(CellCount(a), CellCount(b));
    const uint64_t lo = 3 * uint64_t(low), hi = 3 * uint64_t(high);
    uint64_t nIn = 0, nOut = 0;
    double sIn = 0.0, sOut = 0.0;
    const uint32_t* p = n ? a.Cell(0, 0) : nullptr;
    const uint32_t* q = n ? b.Cell(0, 0) : nullptr;
    for (uint64_t k = 0; k < n; ++k, p += 4, q += 4) {
        if (p[3] == 0 || q[3] == 0)
            continue;
        const uint32_t sa = p[0] + p[1] + p[2];
        const uint32_t sb = q[0] + q[1] + q[2];
        if (lo <= sa && sa <= hi && lo <= sb && sb <= hi) {
            ++nIn;
            sIn += double(sa) / double(sb);
        } else if (sa != 0 && sb != 0) {
            ++nOut;
            sOut += double(sa) / double(sb);
        }
    }
    // In-range cells decide alone only when they outnumber a's columns; otherwise the remaining
    // nonzero cells join the mean.
    if (nIn > a.Width())
        return sIn / double(nIn);
    if (nIn + nOut != 0)
        return (sIn + sOut) / double(nIn + nOut);
    // With no usable cell the ratio is neutral.
    return 1.0;
}
