// Fitting and blending the tiles of a tiled polynomial surface (see
// TileSurfaces.h).
#include "calib/TileSurfaces.h"

#include "base/Errors.h"

#include <algorithm>
#include <new>

namespace {

// Below this many tile pixels a tile row or image stays on one core.
constexpr uint64_t kParallelPixels = 65536;

}  // namespace

// kept_ has to be final before surfaces_ and fitted_ are sized, because Slot maps a tile row to
// its place modulo kept_.
TileSurfaces::TileSurfaces(const double* xs, uint32_t tw, const double* ys, uint32_t th, int order,
                           const std::vector<TileSpan>& cols, const std::vector<TileSpan>& rows)
    : xs_(xs), ys_(ys), tw_(tw), th_(th), order_(order), cols_(cols), rows_(rows)
{
    // When tile row t is fitted, rows from its start on are blended next:
    // the tile rows reaching past that start must still be kept.
    size_t oldest = 0;
    for (size_t t = 0; t < rows.size(); ++t) {
        // With th = 64 and starts 0, 40 and 80, tile row 0 ends at 64 and is dropped when t = 2,
        // while row 1 reaches to 104 and stays. So kept_ becomes 2 and tile row 2 reuses the slots
        // of row 0.
        while (rows[oldest].start + th <= rows[t].start)
            ++oldest;
        kept_ = std::max(kept_, t - oldest + 1);
    }
    surfaces_.resize(kept_ * cols.size());
    fitted_.assign(kept_ * cols.size(), 0);
    fit_.Init(xs, tw, ys, th, order);
    // The value tables are allocated here, outside the parallel fits.
    const std::vector<double> zero(size_t(fit_.Count()), 0.0);
    for (PolyRowValues& s : surfaces_)
        s.Init(xs, tw, zero.data(), order);
}

// From ty = kept_ on, this overwrites the slots of tile row ty - kept_, so the image rows which
// that tile row reaches must be blended before the call.
void TileSurfaces::FitRow(size_t ty, const uint32_t* cells, uint32_t w, int word)
{
    const int m = order_ + 1;
    const int64_t tiles = int64_t(cols_.size());
    const uint32_t y0 = rows_[ty].start;
    bool outOfMemory = false;
#pragma omp parallel if (uint64_t(tiles) * tw_ * th_ >= kParallelPixels)
    {
        std::vector<double> moments(size_t(th_) * m), coeffs(size_t(fit_.Count()));
#pragma omp for schedule(dynamic) reduction(|| : outOfMemory)
        for (int64_t tx = 0; tx < tiles; ++tx) {
            const size_t t = Slot(ty, size_t(tx));
            const uint32_t x0 = cols_[size_t(tx)].start;
            // Each tile row of pixels is reduced to order + 1 moments. The stride of 4 keeps to
            // the same word of successive cells: with w = 100, x0 = 10 and image row 2, reading
            // starts at index 840 + word.
            for (uint32_t ky = 0; ky < th_; ++ky)
                fit_.RowMoments(cells + 4 * (uint64_t(y0 + ky) * w + x0) + word, 4, moments.data() + ky * m);
            // The slot may still carry the mark of an older tile row, so it is cleared first and
            // set again only after both Solve and Init have passed.
            fitted_[t] = 0;
            try {
                fit_.Solve(moments.data(), coeffs.data());
                surfaces_[t].Init(xs_, tw_, coeffs.data(), order_);
                fitted_[t] = 1;
            } catch (const AnyError&) {
            } catch (const std::bad_alloc&) {
                // An exception must not leave an OpenMP loop, so this one is noted, merged over
                // the threads by the reduction and thrown again after the region.
                outOfMemory = true;
            }
        }
    }
    if (outOfMemory)
        throw std::bad_alloc();
}

// Leaves plain weighted sums; dividing by the weights is up to the caller. Both sum and cells
// start at image row 0, not at y0.
void TileSurfaces::Blend(double* sum, uint32_t w, uint32_t y0, uint32_t y1, uint32_t* cells) const
{
    const size_t across = cols_.size();
#pragma omp parallel if (uint64_t(w) * (y1 - y0) >= kParallelPixels)
    {
        std::vector<double> values(tw_);
#pragma omp for schedule(static)
        for (int64_t y = y0; y < int64_t(y1); ++y) {
            double* s = sum + uint64_t(y) * w;
            std::fill(s, s + w, 0.0);
            uint32_t* counts = cells ? cells + 4 * uint64_t(y) * w + 3 : nullptr;
            if (counts)
                for (uint32_t x = 0; x < w; ++x)
                    counts[4 * uint64_t(x)] = 0;
            for (size_t ty = 0; ty < rows_.size(); ++ty) {
                const TileSpan& row = rows_[ty];
                // The first test guards the second, whose unsigned subtraction would wrap for an
                // image row above the tile.
                if (uint32_t(y) < row.start || uint32_t(y) - row.start >= th_)
                    continue;
                const uint32_t ky = uint32_t(y) - row.start;
                const uint64_t wy = row.weights[ky];
                if (wy == 0)
                    continue;
                for (size_t tx = 0; tx < across; ++tx) {
                    const TileSpan& col = cols_[tx];
                    surfaces_[Slot(ty, tx)].Row(ys_[ky], values.data());
                    double* st = s + col.start;
                    for (uint32_t kx = 0; kx < tw_; ++kx) {
                        const uint64_t weight = col.weights[kx] * wy;
                        if (weight == 0)
                            continue;
                        st[kx] += double(weight) * values[kx];
                        if (counts) {
                            uint32_t& c3 = counts[4 * uint64_t(col.start + kx)];
                            // Added in 64 bits and then capped: 0xFFFFFFFE plus 5 stores
                            // 0xFFFFFFFF instead of wrapping to 3.
                            c3 = uint32_t(std::min<uint64_t>(c3 + weight, 0xFFFFFFFFu));
                        }
                    }
                }
            }
        }
    }
}
