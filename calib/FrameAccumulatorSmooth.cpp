// Smoothing of summed flats in the accumulator: running median and mean,
// and polynomial surfaces fitted to the whole image, to overlapping blended
// tiles or as a radially symmetric polynomial. Each starts by averaging.
#include "calib/FrameAccumulator.h"

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/LSqLinear2DFit.h"
#include "base/Polynomial.h"
#include "base/ProgressInfo.h"
#include "base/RadialPolynomial.h"
#include "base/RunMeanFilter.h"
#include "base/RunMedianFilter.h"
#include "base/TileGrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The dialog offers orders up to 16; far larger ones would only ask for
// huge normal matrices.
constexpr unsigned kMaxOrder = 16;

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

// Tent weights along one axis of the current tile.
void AxisWeights(const TileAxis& ax, std::vector<uint32_t>& out)
{
    out.resize(ax.length);
    for (uint32_t k = 0; k < ax.length; ++k)
        out[k] = ax.TentWeight(k);
}

// Word i of the row-major cells into a Double grid that holds y innermost,
// in blocks so that both sides are walked in short runs.
void CopyWord(const uint32_t* cells, uint32_t w, uint32_t h, int i, double* d)
{
    constexpr uint32_t kBlock = 64;
    for (uint32_t y0 = 0; y0 < h; y0 += kBlock)
        for (uint32_t x0 = 0; x0 < w; x0 += kBlock) {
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
    Arry xs, ys, data;
    WholeImageAxes(w, h, xs, ys);
    MakeGrid(data, w, h);
    const int n = int((order + 2) * (order + 1) / 2);
    std::vector<double> coeffs(size_t(3) * n, 0.0);
    double* d = reinterpret_cast<double*>(data.Data());
    for (int i = 0; i < 3; ++i) {
        if (!Selected(channelMask, i))
            continue;
        CopyWord(cells_.get(), w, h, i, d);
        try {
            LSqLinear2DFit fit(coeffs.data() + i * n, n, nullptr, nullptr);
            fit.SetData(&xs, &ys, &data, nullptr);
            fit.Solve();
        } catch (const AnyError&) {
            return kAccPolyFitFailed;
        }
    }
    const double* xv = reinterpret_cast<const double*>(xs.Data());
    const double* yv = reinterpret_cast<const double*>(ys.Data());
    for (int i = 0; i < 3; ++i) {
        if (!Selected(channelMask, i))
            continue;
        const double* c = coeffs.data() + i * n;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                Cell(x, y)[i] = ToWord(Poly2DValue(xv[x], yv[y], c, int(order), false));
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
    Arry xs, ys, tile, fitted;
    xs.Init1D(ArryElemType::Double, tw);
    xs.FillLinear(-5.0, 5.0);
    ys.Init1D(ArryElemType::Double, th);
    ys.FillLinear(-5.0, 5.0);
    MakeGrid(tile, tw, th);
    const int n = int((order + 2) * (order + 1) / 2);
    std::vector<double> coeffs(n, 0.0);
    LSqLinear2DFit fit(coeffs.data(), n, nullptr, nullptr);
    fit.SetData(&xs, &ys, &tile, nullptr);
    std::vector<double> sum(uint64_t(w) * h);
    std::vector<uint32_t> wx, wy;

    int channels = 0;
    for (int i = 0; i < 3; ++i)
        channels += Selected(channelMask, i);
    const uint64_t total = grid.Count(w, h) * uint64_t(channels);
    const int totalInt = int(std::min<uint64_t>(total, 0x7FFFFFFF));
    progress.SetTextFormat("%%d von %d Polynomen berechnet", totalInt);
    progress.SetRange(0, totalInt);
    progress.EnsureWindow();

    const uint64_t cells = uint64_t(w) * h;
    for (uint64_t k = 0; k < cells; ++k)
        cells_[4 * k + 3] = 0;
    bool first = true;
    double* t = reinterpret_cast<double*>(tile.Data());
    for (int i = 0; i < 3; ++i) {
        if (!Selected(channelMask, i))
            continue;
        std::fill(sum.begin(), sum.end(), 0.0);
        grid.Start(w, h);
        do {
            progress.SetPosRel(1);
            if (progress.IsAborted())
                return "";
            const uint32_t x0 = uint32_t(grid.x.start), y0 = uint32_t(grid.y.start);
            for (uint32_t ky = 0; ky < th; ++ky)
                for (uint32_t kx = 0; kx < tw; ++kx)
                    t[uint64_t(kx) * th + ky] = Cell(x0 + kx, y0 + ky)[i];
            std::fill(coeffs.begin(), coeffs.end(), 0.0);
            try {
                fit.Solve();
                EvalPolynomialGrid(xs, ys, fitted, coeffs.data(), int(order), false);
            } catch (const AnyError&) {
                return kAccTileFitFailed;
            }
            const double* f = reinterpret_cast<const double*>(fitted.Data());
            AxisWeights(grid.x, wx);
            AxisWeights(grid.y, wy);
            for (uint32_t ky = 0; ky < th; ++ky) {
                if (wy[ky] == 0)
                    continue;
                double* s = sum.data() + uint64_t(y0 + ky) * w + x0;
                for (uint32_t kx = 0; kx < tw; ++kx) {
                    const uint64_t weight = uint64_t(wx[kx]) * wy[ky];
                    if (weight == 0)
                        continue;
                    s[kx] += double(weight) * f[uint64_t(kx) * th + ky];
                    if (first) {
                        uint32_t& c3 = Cell(x0 + kx, y0 + ky)[3];
                        c3 = uint32_t(std::min<uint64_t>(c3 + weight, 0xFFFFFFFFu));
                    }
                }
            }
        } while (grid.Next());
        first = false;
        for (uint64_t k = 0; k < cells; ++k) {
            uint32_t* c = cells_.get() + 4 * k;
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
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                Cell(x, y)[i] = ToWord(RadialPolyValue(xv[x], yv[y], a, n));
    }
    return nullptr;
}
