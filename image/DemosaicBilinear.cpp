// Border fill and bilinear interpolation of a Bayer mosaic, and the view the
// demosaicing kernels share. Each interior pixel reads only the own-colour
// samples of its neighbours, which no step writes, so columns may be spread
// over threads in any order with the same result.
#include "image/Demosaic.h"
#include "image/DemosaicFrame.h"

#include "base/Arr2DIter.h"

#ifdef _OPENMP
#include <omp.h>
#endif

DemosaicFrame::DemosaicFrame(BayerPhase ph, Arr2DIter& frame)
    : phase(ph)
{
    base = frame.SetPos(0, 0);
    stepX = frame.Lane(0).byteStep;
    stepY = frame.Lane(1).byteStep;
    width = static_cast<int32_t>(frame.Lane(0).count);
    height = static_cast<int32_t>(frame.Lane(1).count);
    if (!base || frame.Done()) {
        width = 0;
        height = 0;
    }
}

int DemosaicThreads()
{
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}

namespace {

void FillBorderPixel(const DemosaicFrame& f, int32_t x, int32_t y)
{
    int32_t sum[3] = {0, 0, 0};
    int32_t count[3] = {0, 0, 0};
    for (int32_t dy = -1; dy <= 1; ++dy) {
        const int32_t yy = y + dy;
        if (yy < 0 || yy >= f.height)
            continue;
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t xx = x + dx;
            if (xx < 0 || xx >= f.width)
                continue;
            const int c = f.Colour(xx, yy);
            sum[c] += GetWord(f.At(xx, yy), c);
            ++count[c];
        }
    }
    uint8_t* p = f.At(x, y);
    const int own = f.Colour(x, y);
    for (int c = 0; c < 3; ++c) {
        if (c != own && count[c] > 0)
            SetWord(p, c, sum[c] / count[c]);
    }
}

void FillBorder(const DemosaicFrame& f, int32_t border)
{
    for (int32_t y = 0; y < f.height; ++y) {
        const bool inner = y >= border && y < f.height - border;
        for (int32_t x = 0; x < f.width; ++x) {
            // Rows inside the ring only visit its left and right parts.
            if (inner && x == border && f.width - border > x)
                x = f.width - border;
            FillBorderPixel(f, x, y);
        }
    }
}

} // namespace

void DemosaicBorder(BayerPhase phase, Arr2DIter& frame, int border)
{
    FillBorder(DemosaicFrame(phase, frame), border);
}

void DemosaicBilinear(BayerPhase phase, Arr2DIter& frame)
{
    const DemosaicFrame f(phase, frame);
    FillBorder(f, 1);
    const int64_t sx = f.stepX;
    const int64_t sy = f.stepY;
    // Same-row and same-column neighbours weigh 2, diagonal ones 1; a sum S
    // of weight T becomes (S x floor(256 / T)) >> 8.
#pragma omp parallel for schedule(static) if (f.Parallel())
    for (int32_t x = 1; x < f.width - 1; ++x) {
        uint8_t* p = f.At(x, 1);
        for (int32_t y = 1; y < f.height - 1; ++y, p += sy) {
            const int own = f.Colour(x, y);
            if (own == 1) {
                const int hc = f.Colour(x + 1, y);
                const int vc = 2 - hc;
                SetWord(p, hc, (2 * (GetWord(p - sx, hc) + GetWord(p + sx, hc)) * 64) >> 8);
                SetWord(p, vc, (2 * (GetWord(p - sy, vc) + GetWord(p + sy, vc)) * 64) >> 8);
            } else {
                const int opp = 2 - own;
                const int32_t edges = GetWord(p - sx, 1) + GetWord(p + sx, 1) + GetWord(p - sy, 1) +
                                      GetWord(p + sy, 1);
                const int32_t diagonals = GetWord(p - sx - sy, opp) + GetWord(p + sx - sy, opp) +
                                          GetWord(p - sx + sy, opp) + GetWord(p + sx + sy, opp);
                SetWord(p, 1, (2 * edges * 32) >> 8);
                SetWord(p, opp, (diagonals * 64) >> 8);
            }
        }
    }
}

void Demosaic(int method, BayerPhase phase, Arr2DIter& frame)
{
    switch (method) {
    case 1:
        DemosaicVNG(phase, frame);
        break;
    case 2:
        DemosaicPPG(phase, frame);
        break;
    case 3:
        DemosaicAHD(phase, frame);
        break;
    default:
        DemosaicBilinear(phase, frame);
        break;
    }
}
