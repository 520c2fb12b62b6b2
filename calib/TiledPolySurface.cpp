// The tiled polynomial surface: one least-squares fit per tile in tile-local
// coordinates, blended with weights that fall off from each tile's centre.
#include "calib/TiledPolySurface.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/Errors.h"
#include "base/LSqLinear2DFit.h"
#include "base/PolyGridFit.h"
#include "base/ProgressInfo.h"
#include "base/RadialPolynomial.h"
#include "base/TileGrid.h"
#include "calib/FitSamples.h"
#include "calib/PackedGrid.h"
#include "calib/PackedBits.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Weights are limited so that the sum of the few tiles over a pixel stays
// within 16 bits.
constexpr uint32_t kMaxWeight = 8191;

// Turns the weighted sums into the blended surface. Pixels that no fitted
// tile reached take the nearest blended pixel of their row, or in a row
// without any, the same column of the nearest row that has one; the failure
// value only when no tile of the plane was fitted.
void BlendAndFillGaps(std::vector<double>& sum, const std::vector<uint32_t>& weights, uint32_t w, uint32_t h,
                      double failure)
{
    // Stays -1 for a row without a blended pixel. The second pass fills such rows but does not
    // mark them, so copies are taken only from rows that had blended pixels of their own.
    std::vector<int64_t> rowSource(h, -1);
    for (uint32_t py = 0; py < h; ++py) {
        const uint64_t at = uint64_t(py) * w;
        int64_t last = -1;
        for (uint32_t px = 0; px < w; ++px)
            if (weights[at + px]) {
                // The division comes before the gap is filled, because the fill copies this
                // pixel's finished value. Values 10 and 20 with weights 3 and 1 arrive as 50 and
                // leave as 12.5.
                sum[at + px] /= weights[at + px];
                // The gap before this pixel: its left half from the pixel
                // before it, the rest from this one.
                const int64_t from = last < 0 ? 0 : last + 1;
                // A tie goes to the left pixel: between blended pixels 2 and 6, pixels 3 and 4
                // take the value of 2 and pixel 5 that of 6. Before the first blended pixel there
                // is only the right one to take.
                for (int64_t g = from; g < int64_t(px); ++g)
                    sum[at + g] = (last >= 0 && g - last <= int64_t(px) - g) ? sum[at + last] : sum[at + px];
                last = px;
            }
        if (last < 0)
            continue;
        for (uint32_t px = uint32_t(last) + 1; px < w; ++px)
            sum[at + px] = sum[at + last];
        rowSource[py] = py;
    }
    // Rows without a blended pixel from the nearest row with one.
    int64_t prev = -1;
    for (uint32_t py = 0; py < h; ++py) {
        if (rowSource[py] >= 0) {
            prev = py;
            continue;
        }
        int64_t next = -1;
        for (uint32_t q = py + 1; q < h && next < 0; ++q)
            if (rowSource[q] == int64_t(q))
                next = q;
        // The nearer row wins and a tie goes to the upper one. src is -1 only when no row of the
        // plane has a blended pixel.
        const int64_t src = prev < 0 ? next : (next < 0 || py - prev <= next - py ? prev : next);
        for (uint32_t px = 0; px < w; ++px)
            sum[uint64_t(py) * w + px] = src < 0 ? failure : sum[uint64_t(src) * w + px];
    }
}

} // namespace

// The eighth is an integer division: t = 100 gives margin 12 and overlap 36, so neighbouring tiles
// start 64 apart.
void TileFitParams::Set(int32_t k, uint32_t t, bool isFlat)
{
    order = k;
    tile = t;
    margin = t / 8;
    overlap = 3 * (t / 8);
    flat = isFlat;
    failure = isFlat ? 1.0 : 0.0;
}

// Runs one pass per plane: sample each tile, fit it, add its weighted values to sum and weights,
// then blend and store the plane in s. Returns null on success, an empty string when the user
// aborts and a message when the input does not allow a fit. After an abort s holds only the planes
// finished so far.
const char* FitTiledPolynomial(Arry& x, Arry& y, const Arry& z, TileFitParams& params, Arry& s,
                               const ChannelSelection& sel, uint16_t limit, uint16_t weightLimit,
                               ProgressInfo* progress)
{
    if (z.Rank() != 2 || params.order < 0 || params.order > 16)
        return kRadialFitFailed;
    const uint32_t w = z.GetDimSize(0), h = z.GetDimSize(1);
    TileGrid grid;
    // Derives margin and advance from the tile size by the same eighths as TileFitParams::Set; the
    // two places have to be changed together.
    for (TileAxis* ax : {&grid.x, &grid.y}) {
        ax->nominal = params.tile;
        ax->margin = params.tile / 8;
        ax->advance = params.tile - 3 * (params.tile / 8);
    }
    grid.x.Fit(w);
    grid.y.Fit(h);
    const uint32_t order = uint32_t(params.order);
    // Tested after Fit, on the tile size that the rest of the function uses.
    if (grid.x.nominal < order || grid.y.nominal < order)
        return kTileShorterThanOrder;
    const uint32_t tw = grid.x.nominal, th = grid.y.nominal;
    x.Init1D(ArryElemType::Double, tw);
    // Tile-local coordinates from -5 to 5 keep the powers bounded whatever the tile size: the
    // highest, 5 to the 16th, is about 1.5e11.
    x.FillLinear(-5.0, 5.0);
    y.Init1D(ArryElemType::Double, th);
    y.FillLinear(-5.0, 5.0);

    // The number of terms whose exponents of x and y add up to at most the order; order 3 gives 4
    // x 5 / 2 = 10.
    const int n = int((order + 1) * (order + 2) / 2);
    std::vector<double> coeffs(n, 0.0);
    Arry tile;
    const int32_t ext[2] = {int32_t(tw), int32_t(th)};
    tile.InitN(ArryElemType::Double, 2, ext);
    // Holds the address of the coefficients and is bound to the axes and the tile once. The loop
    // below refills these buffers in place, so they must not be reallocated while fit is in use.
    LSqLinear2DFit fit(coeffs.data(), n, nullptr, nullptr);
    fit.SetData(&x, &y, &tile, nullptr);
    const double* xv = reinterpret_cast<const double*>(x.Data());
    const double* yv = reinterpret_cast<const double*>(y.Data());
    PolyGridFit gridFit;
    // One setup serves every full tile, since all tiles share the same axes.
    gridFit.Init(xv, tw, yv, th, int(order));
    PolyRowValues surface;
    std::vector<double> row(tw), moments(uint64_t(th) * (order + 1));
    std::vector<double> sum(uint64_t(w) * h);
    std::vector<uint32_t> weights(uint64_t(w) * h);

    const int32_t shape[2] = {int32_t(w), int32_t(h)};
    // The elements are declared as doubles for their eight bytes, each of which holds one packed
    // pixel of four 16-bit fields.
    s.InitN(ArryElemType::Double, 2, shape);
    const PackedGrid out(s), in(z);
    // Later passes replace only the fields of the planes they compute; the remaining fields keep
    // the value of the black pixel.
    for (uint32_t px = 0; px < w; ++px)
        for (uint32_t py = 0; py < h; ++py)
            StoreBits(out.At(px, py), dRGB16Pixel::kBlackBits);
    // Reversed limits, so that the first stored value sets both. They are updated only for a flat
    // and stay 65535 and 0 for a dark.
    params.smallest = 65535;
    params.largest = 0;

    std::vector<int> planes;
    if (sel.mode == 0) {
        for (int p = 0; p < 3; ++p)
            if (sel.analysis[p])
                planes.push_back(p);
    } else {
        // Outside mode 0 a single surface is fitted for all channels together, so one pass is
        // enough.
        planes.push_back(0);
    }
    const uint64_t total = grid.Count(w, h) * planes.size();
    if (progress) {
        const int t = int(std::min<uint64_t>(total, 0x7FFFFFFF));
        progress->SetTextFormat("%%d von %d Polynomen berechnet", t);
        progress->SetRange(0, t);
        progress->EnsureWindow();
    }
    const int analysed = std::max(1, sel.AnalysisCount());
    double* t = reinterpret_cast<double*>(tile.Data());
    std::vector<uint32_t> wx, wy;
    for (int p : planes) {
        // The two buffers span the whole image and are reused, so nothing of the previous plane
        // may remain in them.
        std::fill(sum.begin(), sum.end(), 0.0);
        std::fill(weights.begin(), weights.end(), 0u);
        grid.Start(w, h);
        do {
            if (progress) {
                progress->SetPosRel(1);
                if (progress->IsAborted())
                    return "";
            }
            const uint32_t x0 = uint32_t(grid.x.start), y0 = uint32_t(grid.y.start);
            // Becomes false with the first NaN, the mark of a skipped sample; the moment method
            // needs a value at every grid point.
            bool complete = true;
            for (uint32_t kx = 0; kx < tw; ++kx)
                for (uint32_t ky = 0; ky < th; ++ky) {
                    const double v = FitSample(LoadBits(in.At(x0 + kx, y0 + ky)), p, sel, limit, weightLimit);
                    t[uint64_t(kx) * th + ky] = v;
                    complete = complete && !std::isnan(v);
                }
            std::fill(coeffs.begin(), coeffs.end(), 0.0);
            // Stays true only if the solver and surface.Init both pass. Otherwise the loop over ky
            // below does not run, and the tile adds nothing to sum or weights.
            bool fitted = true;
            try {
                // A tile without skipped samples is a full grid: its normal
                // equations come from row moments.
                if (complete) {
                    // The samples lie column by column in t, but RowMoments takes rows, so each
                    // row is gathered first: with th = 50, sample (2, 3) comes from index 103.
                    for (uint32_t ky = 0; ky < th; ++ky) {
                        for (uint32_t kx = 0; kx < tw; ++kx)
                            row[kx] = t[uint64_t(kx) * th + ky];
                        gridFit.RowMoments(row.data(), moments.data() + uint64_t(ky) * (order + 1));
                    }
                    gridFit.Solve(moments.data(), coeffs.data());
                } else {
                    fit.Solve();
                }
                // The surface is linear in its coefficients, so dividing these divides every value
                // of it.
                if (sel.mode > 0)
                    for (double& c : coeffs)
                        c /= analysed;
                surface.Init(xv, tw, coeffs.data(), int(order));
            } catch (const AnyError&) {
                // Too few samples or a singular system: the tile still blends in.
                fitted = false;
            }
            wx.resize(tw);
            wy.resize(th);
            for (uint32_t k = 0; k < tw; ++k)
                wx[k] = grid.x.TentWeight(k);
            for (uint32_t k = 0; k < th; ++k)
                wy[k] = grid.y.TentWeight(k);
            // A tile whose fit failed stays out of the blend: its pixels
            // take the fitted tiles around it.
            for (uint32_t ky = 0; fitted && ky < th; ++ky) {
                if (wy[ky] == 0)
                    continue;
                surface.Row(yv[ky], row.data());
                const uint64_t at = uint64_t(y0 + ky) * w + x0;
                for (uint32_t kx = 0; kx < tw; ++kx) {
                    // The same capped weight enters sum and weights, so their quotient remains a
                    // weighted mean. Tent weights 100 and 90 would give 9000 and count as 8191.
                    const uint32_t wt = uint32_t(std::min<uint64_t>(uint64_t(wx[kx]) * wy[ky], kMaxWeight));
                    if (wt == 0)
                        continue;
                    sum[at + kx] += wt * row[kx];
                    weights[at + kx] += wt;
                }
            }
        } while (grid.Next());
        BlendAndFillGaps(sum, weights, w, h, params.failure);
        for (uint32_t py = 0; py < h; ++py)
            for (uint32_t px = 0; px < w; ++px) {
                const uint64_t k = uint64_t(py) * w + px;
                const double v = sum[k];
                // The negated comparison also sends NaN to 0, which the conversion to an integer
                // could not take. 12.9 becomes 12 and 70000 becomes 65535.
                const uint32_t c = !(v > 0.0) ? 0u : uint32_t(std::floor(std::min(65535.0, v)));
                uint8_t* o = out.At(px, py);
                uint64_t bits = LoadBits(o);
                if (sel.mode == 0) {
                    bits = WithField(bits, p, c);
                } else {
                    // The common surface goes to the channels marked as corrected, which need not
                    // be the ones it was measured on.
                    for (int q = 0; q < 3; ++q)
                        if (sel.corrected[q])
                            bits = WithField(bits, q, c);
                }
                StoreBits(o, bits);
                // Not reset between planes, so the range covers all planes computed.
                if (params.flat) {
                    params.smallest = uint16_t(std::min<uint32_t>(params.smallest, c));
                    params.largest = uint16_t(std::max<uint32_t>(params.largest, c));
                }
            }
    }
    return nullptr;
}
