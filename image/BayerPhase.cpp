// Bayer phase helpers: colour planes, sections and the phase carried along
// with quarter turns and mirrors of an image.
#include "image/BayerPhase.h"

#include "base/Arry.h"
#include "base/ArryDim.h"

#include <cmath>
#include <utility>

namespace {

// Plane i starts at column (C[i] + cp) & 1 and row (R[i] + rp) & 1.
constexpr int kPlaneCol[4] = {0, 1, 1, 0};
constexpr int kPlaneRow[4] = {1, 1, 0, 0};

} // namespace

BayerPhase BayerPhase::FromPattern(int pattern)
{
    if (pattern < 0)
        return BayerPhase{kNone, 0};
    return BayerPhase{static_cast<uint8_t>(pattern & 1), static_cast<uint8_t>((pattern >> 1) & 1)};
}

int BayerPlaneColPhase(BayerPhase phase, int plane)
{
    return (kPlaneCol[plane & 3] + phase.col) & 1;
}

int BayerPlaneRowPhase(BayerPhase phase, int plane)
{
    return (kPlaneRow[plane & 3] + phase.row) & 1;
}

void NarrowToBayerPlane(BayerPhase phase, Arry& array, int plane)
{
    array.NarrowDimArgs(static_cast<uint32_t>(BayerPlaneColPhase(phase, plane)), 0xFFFFFFFFu, 2, 0);
    array.NarrowDimArgs(static_cast<uint32_t>(BayerPlaneRowPhase(phase, plane)), 0xFFFFFFFFu, 2, 1);
}

int ShiftBayerPattern(int pattern, const SubFieldRange* section)
{
    if (!section || pattern < 0)
        return pattern;
    return pattern ^ static_cast<int>(section[0].start & 1) ^ static_cast<int>((section[1].start & 1) << 1);
}

BayerPhase TransformBayerPhase(BayerPhase phase, double angle, int mirror, int32_t width,
                               int32_t height)
{
    double turns = std::floor(angle / 90.0 + 0.5);
    if (!std::isfinite(turns))
        turns = 0.0;
    const int k = static_cast<int>(std::fmod(turns, 4.0)) & 3;
    int t = mirror & 3;
    // A half turn reverses both directions.
    if (k & 2)
        t ^= 3;
    // Reversing an odd count keeps every position's parity.
    if (width & 1)
        t &= ~1;
    if (height & 1)
        t &= ~2;
    if (k & 1) {
        std::swap(phase.col, phase.row);
        t ^= (width & 1) ? 3 : 2;
    }
    if (t & 1)
        phase.col ^= 1;
    if (t & 2)
        phase.row ^= 1;
    return phase;
}
