// PPG (patterned pixel grouping) interpolation in three passes: green at the
// red and blue pixels along the flatter direction, red and blue at the green
// pixels, then the opposite colour at the red and blue pixels along the
// flatter diagonal. Each pass reads only values that it does not write, so
// the columns of a pass may be spread over threads in any order.
#include "image/Demosaic.h"
#include "image/DemosaicFrame.h"

#include "base/Arr2DIter.h"

#include <cstdlib>

namespace {

// Green at a red or blue pixel; d is one column or one row in bytes.
inline void GreenAt(uint8_t* p, int own, int64_t sx, int64_t sy)
{
    int32_t guess[2];
    int32_t diff[2];
    const int64_t steps[2] = {sx, sy};
    const int32_t c0 = GetWord(p, own);
    for (int i = 0; i < 2; ++i) {
        const int64_t d = steps[i];
        const int32_t gm = GetWord(p - d, 1);
        const int32_t gp = GetWord(p + d, 1);
        const int32_t cm2 = GetWord(p - 2 * d, own);
        const int32_t cp2 = GetWord(p + 2 * d, own);
        guess[i] = (gm + c0 + gp) * 2 - cm2 - cp2;
        diff[i] = (std::abs(cm2 - c0) + std::abs(cp2 - c0) + std::abs(gm - gp)) * 3 +
                  (std::abs(GetWord(p + 3 * d, 1) - gp) + std::abs(GetWord(p - 3 * d, 1) - gm)) * 2;
    }
    // A tie takes the horizontal estimate.
    const int i = diff[0] > diff[1] ? 1 : 0;
    const int64_t d = steps[i];
    SetWord(p, 1, LimitBetween(guess[i] >> 2, GetWord(p + d, 1), GetWord(p - d, 1)));
}

// Red and blue at a green pixel: the colour c of the row neighbours over the
// row, the other one over the column.
inline void RedBlueAtGreen(uint8_t* p, int c, int64_t sx, int64_t sy)
{
    const int32_t g2 = 2 * GetWord(p, 1);
    SetWord(p, c, Clip16((GetWord(p - sx, c) + GetWord(p + sx, c) + g2 - GetWord(p - sx, 1) -
                          GetWord(p + sx, 1)) >> 1));
    const int v = 2 - c;
    SetWord(p, v, Clip16((GetWord(p - sy, v) + GetWord(p + sy, v) + g2 - GetWord(p - sy, 1) -
                          GetWord(p + sy, 1)) >> 1));
}

// The opposite colour c at a red or blue pixel along the flatter diagonal.
inline void OppositeAt(uint8_t* p, int c, int64_t sx, int64_t sy)
{
    const int64_t diagonals[2] = {sx + sy, sy - sx};
    const int32_t g0 = GetWord(p, 1);
    int32_t diff[2];
    int32_t guess[2];
    for (int i = 0; i < 2; ++i) {
        const int64_t d = diagonals[i];
        const int32_t cm = GetWord(p - d, c);
        const int32_t cp = GetWord(p + d, c);
        const int32_t gm = GetWord(p - d, 1);
        const int32_t gp = GetWord(p + d, 1);
        diff[i] = std::abs(cm - cp) + std::abs(gm - g0) + std::abs(gp - g0);
        guess[i] = cm + cp + 2 * g0 - gm - gp;
    }
    if (diff[0] != diff[1])
        SetWord(p, c, Clip16(guess[diff[0] > diff[1] ? 1 : 0] >> 1));
    else
        SetWord(p, c, Clip16((guess[0] + guess[1]) >> 2));
}

} // namespace

void DemosaicPPG(BayerPhase phase, Arr2DIter& frame)
{
    DemosaicBorder(phase, frame, 3);
    const DemosaicFrame f(phase, frame);
    const int64_t sx = f.stepX;
    const int64_t sy = f.stepY;
#pragma omp parallel for schedule(static) if (f.Parallel())
    for (int32_t x = 3; x < f.width - 3; ++x) {
        uint8_t* p = f.At(x, 3);
        for (int32_t y = 3; y < f.height - 3; ++y, p += sy) {
            const int own = f.Colour(x, y);
            if (own != 1)
                GreenAt(p, own, sx, sy);
        }
    }
#pragma omp parallel for schedule(static) if (f.Parallel())
    for (int32_t x = 1; x < f.width - 1; ++x) {
        uint8_t* p = f.At(x, 1);
        for (int32_t y = 1; y < f.height - 1; ++y, p += sy) {
            if (f.Colour(x, y) == 1)
                RedBlueAtGreen(p, f.Colour(x + 1, y), sx, sy);
        }
    }
#pragma omp parallel for schedule(static) if (f.Parallel())
    for (int32_t x = 1; x < f.width - 1; ++x) {
        uint8_t* p = f.At(x, 1);
        for (int32_t y = 1; y < f.height - 1; ++y, p += sy) {
            const int own = f.Colour(x, y);
            if (own != 1)
                OppositeAt(p, 2 - own, sx, sy);
        }
    }
}
