// Smoothing of summed flats in the accumulator: running median and mean,
// and polynomial surfaces fitted to the whole image, to overlapping blended
// tiles or as a radially symmetric polynomial. Each starts by averaging.
#include "calib/FrameAccumulator.h"

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/PolyGridFit.h"
#include "base/ProgressInfo.h"
#include "base/RadialPolynomial.h"
#include "base/RunMeanFilter.h"
#include "base/RunMedianFilter.h"
#include "base/TileGrid.h"
#include "calib/TileSurfaces.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The dialog offers orders up to 16; far larger ones would only ask for
// huge normal matrices.
constexpr unsigned kMaxOrder = 16;

// Below this many cells the rows stay on one core.
constexpr uint64_t kParallelCells = 65536;

inline uint32_t ToWord(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return 0xFFFFFFFFu;
    return uint32_t(v);
}

bool Selected(int mask, int i)
{
    return (mask & (1 << i)) != 0;
}

// X from -1 to 1 over the width, Y over the height with the same unit.
void WholeImageAxes(uint32_t w, uint32_t h, Arry& xs, Arry& ys)
{
    xs.Init1D(ArryElemType::Double, w);
    xs.FillLinear(-1.0, 1.0);
    const double r = double(h) / double(w);
    ys.Init1D(ArryElemType::Double, h);
    ys.FillLinear(-r, r);
}

void MakeGrid(Arry& a, uint32_t w, uint32_t h)
{
    const int32_t ext[2] = {int32_t(w), int32_t(h)};
    a.InitN(ArryElemType::Double, 2, ext);
}

// Word i of the row-major cells into a Double grid that holds y innermost,
// in blocks so that both sides are walked in short runs.
void CopyWord(const uint32_t* cells, uint32_t w, uint32_t h, int i, double* d)
{
    constexpr uint32_t kBlock = 64;
    const int64_t bands = (int64_t(h) + kBlock - 1) / kBlock;
#pragma omp parallel for schedule(static) if (uint64_t(w) * h >= kParallelCells)
    for (int64_t band = 0; band < bands; ++band)
        for (uint32_t x0 = 0; x0 < w; x0 += kBlock) {
            const uint32_t y0 = uint32_t(band) * kBlock;
            const uint32_t y1 = std::min(h, y0 + kBlock), x1 = std::min(w, x0 + kBlock);
            for (uint32_t x = x0; x < x1; ++x)
                for (uint32_t y = y0; y < y1; ++y)
                    d[uint64_t(x) * h + y] = cells[4 * (uint64_t(y) * w + x) + i];
        }
}

} // namespace

void FrameAccumulator::Smooth(int channelMask, int width, int height, bool median, int meanCount)
{
    Average();
    if (!cells_ || width < 1 || height < 1)
        return;
    Arr2DIter cursor;
    GetIter(cursor, true);
    for (int i = 0; i < 3; ++i) {
        if (!Selected(channelMask, i))
            continue;
        if (median) {
            RunMedianFilter32 f;
            f.Init(uint32_t(width), uint32_t(height), cursor, i);
            f.Run(meanCount, -1);
        } else {
            RunMeanFilter32 f;
            f.Init(uint32_t(width), uint32_t(height), cursor, i);
            f.Run(-1);
        }
    }
}

const char* FrameAccumulator::FitPolynomial(int channelMask, unsigned order)
{
    Average();
    if (!cells_)
        return nullptr;
    if (order > kMaxOrder)
        return kAccPolyFitFailed;
    const uint32_t w = Width(), h = Height();
    Arry xs, ys;
    WholeImageAxes(w, h, xs, ys);
    const double* xv = reinterpret_cast<const double*>(xs.Data());
    const double* yv = reinterpret_cast<const double*>(ys.Data());
    PolyGridFit fit;
    fit.Init(xv, w, yv, h, int(order));
    const int n = fit.Count(), m = int(order) + 1;
    std::vector<double> coeffs(size_t(3) * n, 0.0);
    std::vector<double> moments(size_t(h) * m);
    const uint32_t* cells = cells_.get();
    for (int i = 0; i < 3; ++i) {
        if (!Selected(channelMask, i))
            continue;
        // Each row's moments come from one thread; Solve adds them in row order.
#pragma omp parallel for schedule(static) if (uint64_t(w) * h >= kParallelCells)
        for (int64_t y = 0; y < int64_t(h); ++y)
            fit.RowMoments(cells + 4 * uint64_t(y) * w + i, 4, moments.data() + y * m);
        try {
            fit.Solve(moments.data(), coeffs.data() + i * n);
        } catch (const AnyError&) {
            return kAccPolyFitFailed;
        }
    }
    PolyRowValues surfaces[3];
    for (int i = 0; i < 3; ++i)
        if (Selected(channelMask, i))
            surfaces[i].Init(xv, w, coeffs.data() + i * n, int(order));
    uint32_t* out = cells_.get();
#pragma omp parallel if (uint64_t(w) * h >= kParallelCells)
    {
        std::vector<double> row(w);
#pragma omp for schedule(static)
        for (int64_t y = 0; y < int64_t(h); ++y)
            for (int i = 0; i < 3; ++i) {
                if (!Selected(channelMask, i))
                    continue;
                surfaces[i].Row(yv[y], row.data());
                uint32_t* c = out + 4 * uint64_t(y) * w + i;
                for (uint32_t x = 0; x < w; ++x)
                    c[4 * uint64_t(x)] = ToWord(row[x]);
            }
    }
    return nullptr;
}

const char* FrameAccumulator::FitPolynomialTiled(int channelMask, unsigned order, unsigned tileSize,
                                                 ProgressInfo& progress)
{
    if (tileSize == 0)
        return FitPolynomial(channelMask, order);
    Average();
    if (!cells_)
        return nullptr;
    if (order > kMaxOrder)
        return kAccPolyFitFailed;
    const uint32_t w = Width(), h = Height();
    TileGrid grid;
    for (TileAxis* ax : {&grid.x, &grid.y}) {
        ax->nominal = tileSize;
        ax->margin = tileSize / 8;
        ax->advance = tileSize - 3 * ax->margin;
    }
    grid.x.Fit(w);
    grid.y.Fit(h);
    for (const TileAxis* ax : {&grid.x, &grid.y})
        if (ax->nominal - 2 * ax->margin <= order)
            return kAccInnerTileTooSmall;

    const uint32_t tw = grid.x.nominal, th = grid.y.nominal;
    Arry xs, ys;
    xs.Init1D(ArryElemType::Double, tw);
    xs.FillLinear(-5.0, 5.0);
    ys.Init1D(ArryElemType::Double, th);
    ys.FillLinear(-5.0, 5.0);
    const double* xv = reinterpret_cast<const double*>(xs.Data());
    const double* yv = reinterpret_cast<const double*>(ys.Data());
    const std::vector<TileSpan> cols = TileSpans(grid.x, w), rows = TileSpans(grid.y, h);
    TileSurfaces tiles(xv, tw, yv, th, int(order), cols, rows);

    int channels = 0;
    for (int i = 0; i < 3; ++i)
        channels += Selected(channelMask, i);
    const uint64_t total = grid.Count(w, h) * uint64_t(channels);
    const int totalInt = int(std::min<uint64_t>(total, 0x7FFFFFFF));
    progress.SetTextFormat("%%d von %d Polynomen berechnet", totalInt);
    progress.SetRange(0, totalInt);
    progress.EnsureWindow();

    // Blend clears every row itself; the rows are first touched by the
    // threads that fill them.
    const std::unique_ptr<double[]> sum(new double[uint64_t(w) * h]);
    bool first = true;
    for (int i = 0; i < 3; ++i) {
        if (!Selected(channelMask, i))
            continue;
        // A whole band of tiles is fitted at once; progress and failures are
        // then reported tile by tile, in walking order. The image rows that
        // no later band reaches are blended as soon as they are complete.
        uint32_t blended = 0;
        for (size_t ty = 0; ty < rows.size(); ++ty) {
            tiles.FitRow(ty, cells_.get(), w, i);
            for (size_t tx = 0; tx < cols.size(); ++tx) {
                progress.SetPosRel(1);
                if (progress.IsAborted())
                    return "";
                if (!tiles.Fitted(ty, tx))
                    return kAccTileFitFailed;
            }
            const uint32_t complete = tiles.CompleteRows(ty, h);
            tiles.Blend(sum.get(), w, blended, complete, first ? cells_.get() : nullptr);
            blended = complete;
        }
        first = false;
        uint32_t* cells = cells_.get();
        const int64_t count = int64_t(w) * h;
#pragma omp parallel for schedule(static) if (uint64_t(count) >= kParallelCells)
        for (int64_t k = 0; k < count; ++k) {
            uint32_t* c = cells + 4 * k;
            // A pixel that no tent reaches (tiles too small to overlap)
            // keeps its mean.
            if (c[3] != 0)
                c[i] = ToWord(sum[k] / c[3]);
        }
    }
    return nullptr;
}

const char* FrameAccumulator::FitRadialPolynomial(int channelMask, int order, ProgressInfo& progress)
{
    Average();
    if (!cells_)
        return nullptr;
    if (order > int(kMaxOrder))
        return kRadialFitFailed;
    const uint32_t w = Width(), h = Height();
    Arry xs, ys, data;
    WholeImageAxes(w, h, xs, ys);
    MakeGrid(data, w, h);
    double* d = reinterpret_cast<double*>(data.Data());
    Arry params[3];
    for (int i = 0; i < 3; ++i) {
        if (!Selected(channelMask, i))
            continue;
        CopyWord(cells_.get(), w, h, i, d);
        if (const char* text = ::FitRadialPolynomial(xs, ys, data, params[i], order, 0, &progress))
            return text;
    }
    const double* xv = reinterpret_cast<const double*>(xs.Data());
    const double* yv = reinterpret_cast<const double*>(ys.Data());
    for (int i = 0; i < 3; ++i) {
        if (!Selected(channelMask, i))
            continue;
        const double* a = reinterpret_cast<const double*>(params[i].Data());
        const int n = int(params[i].GetSize1D());
        uint32_t* cells = cells_.get();
#pragma omp parallel for schedule(static) if (uint64_t(w) * h >= kParallelCells)
        for (int64_t y = 0; y < int64_t(h); ++y) {
            uint32_t* c = cells + 4 * uint64_t(y) * w + i;
            for (uint32_t x = 0; x < w; ++x)
                c[4 * uint64_t(x)] = ToWord(RadialPolyValue(xv[x], yv[y], a, n));
        }
    }
    return nullptr;
}
