// Two-dimensional Levenberg-Marquardt fit (see LevenMarq2DFit.h): the point
// walk over the value grid with x fastest; the iteration is the one of
// LevenMarqFit.
#include "base/LevenMarq2DFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"

namespace {

// Points summed per band, and the fewest points worth spreading (a star
// profile keeps the plain walk). The bands depend on the grid alone, never on
// the number of threads.
constexpr uint64_t kBandPoints = 65536;
constexpr uint64_t kParallelPoints = 65536;

// The address of the grid's first value; a one-dimensional value array is
// one row (its cursor has no second lane to set).
const uint8_t* GridStart(Arr2DIter walk)
{
    return walk.Lane(1).count ? walk.SetPos(0, 0) : walk.SetPos0(0);
}

}  // namespace

LevenMarq2DFit::LevenMarq2DFit(double* params, int count, int16_t* freeFlags, FitModel2DFn model,
                               FitConstraintFn constraint, void* user)
    : LevenMarqFit(params, count, freeFlags, model, constraint, user)
{
    valueIter_.Clear();
}

void LevenMarq2DFit::SetData(const Arry* x, const Arry* y, const Arry* values,
                             const Arry* weights)
{
    if (!x) {
        xIter_.Clear();
        yIter_.Clear();
        valueIter_.Clear();
        weightIter_.Clear();
        return;
    }
    FitRequireDouble(x);
    FitRequireDouble(y);
    FitRequireDouble(values);
    FitRequireDouble(weights);
    Arr1DIter xi;
    Arr1DIter yi;
    Arr2DIter vi;
    xi.Init(x);
    yi.Init(y);
    vi.Init(values);
    // The walk wraps x at its count and then steps y: x must match the rows
    // exactly, or x and the grid drift apart and y runs past its end.
    const uint32_t columns = vi.Lane(0).count;
    const uint32_t rows = vi.Lane(1).count ? vi.Lane(1).count : 1;
    if (!values || xi.Count() != columns)
        throw ArryError(ArryErrorCode::SizeMismatch, x, static_cast<int32_t>(xi.Count()));
    if (yi.Count() < rows)
        throw ArryError(ArryErrorCode::SizeMismatch, y, static_cast<int32_t>(yi.Count()));
    BindWeights(weights, FitCursorElems(vi));
    xIter_ = xi;
    yIter_ = yi;
    valueIter_ = vi;
}

void LevenMarq2DFit::ReadGrid(uint32_t columns, uint32_t rows, std::vector<double>& xs, std::vector<double>& ys)
{
    xs.resize(columns);
    ys.resize(rows);
    xIter_.Rewind();
    yIter_.Rewind();
    for (uint32_t c = 0; c < columns; ++c, xIter_.Advance())
        xs[c] = FitLoad(xIter_.Ptr());
    for (uint32_t r = 0; r < rows; ++r, yIter_.Advance())
        ys[r] = FitLoad(yIter_.Ptr());
}

bool LevenMarq2DFit::Rewind()
{
    walked_ = 0;
    if (!CoeffFit::Rewind())
        return false;
    valueIter_.Rewind();
    return true;
}

int LevenMarq2DFit::NextBlock(const double* params, const int* idx, int nf, double* residuals, double* derivs)
{
    if (!blockModel_ || weightIter_.Ptr() || !valueIter_.Ptr())
        return -1;
    const uint32_t columns = valueIter_.Lane(0).count;
    const uint32_t rows = valueIter_.Lane(1).count ? valueIter_.Lane(1).count : 1;
    const uint64_t total = uint64_t(columns) * rows;
    if (walked_ == 0) {
        // The same cursors the point walk reads, once for the walk.
        ReadGrid(columns, rows, gridX_, gridY_);
        blockX_.resize(kBlockPoints);
        blockY_.resize(kBlockPoints);
        blockAt_.resize(kBlockPoints);
        spareDerivs_.resize(size_t(count_) * kBlockPoints);
        blockColumns_.resize(size_t(count_));
    }
    const uint8_t* base = GridStart(valueIter_);
    const int64_t s0 = valueIter_.Lane(0).byteStep, s1 = rows > 1 ? valueIter_.Lane(1).byteStep : 0;
    uint32_t x = uint32_t(walked_ % columns), y = uint32_t(walked_ / columns);
    int n = 0;
    // The walk in locals: stores through the block's pointers could
    // otherwise alias the vectors' own members, which would be read again
    // at every point.
    const double* gridX = gridX_.data();
    const double* gridY = gridY_.data();
    double* blockX = blockX_.data();
    double* blockY = blockY_.data();
    uint32_t* blockAt = blockAt_.data();
    uint64_t walked = walked_;
    const uint8_t* line = base + int64_t(y) * s1;
    // Line by line; each point is written where the next counted one goes
    // and counted unless its value is NaN (no branch on the values).
    while (walked < total && n < kBlockPoints) {
        const double gy = gridY[y];
        uint32_t at = uint32_t(walked);
        for (; x < columns && n < kBlockPoints; ++x, ++at) {
            const double v = FitLoad(line + int64_t(x) * s0);
            blockX[n] = gridX[x];
            blockY[n] = gy;
            blockAt[n] = at;
            residuals[n] = v;
            n += !std::isnan(v);
        }
        walked = uint64_t(y) * columns + x;
        if (x == columns) {
            x = 0;
            ++y;
            line += s1;
        }
    }
    walked_ = walked;
    if (n == 0)
        return 0;
    // Fixed parameters' derivatives go to a column of their own.
    for (int k = 0; k < count_; ++k)
        blockColumns_[size_t(k)] = spareDerivs_.data() + size_t(k) * kBlockPoints;
    for (int j = 0; j < nf; ++j)
        blockColumns_[size_t(idx[j])] = derivs + size_t(j) * kBlockPoints;
    blockModel_(blockX_.data(), blockY_.data(), blockAt_.data(), n, params, residuals, blockColumns_.data(),
                user_);
    return n;
}

FitPointCode LevenMarq2DFit::NextPoint(double* value, double* derivatives, const double* params,
                                       double* weight2)
{
    if (valueIter_.Done())
        return FitPointEnd;
    *value = FitLoad(valueIter_.Ptr());
    const bool skipped = std::isnan(*value);
    if (!skipped)
        model2D_(FitLoad(xIter_.Ptr()), FitLoad(yIter_.Ptr()), params, value, derivatives, count_,
                 user_);
    xIter_.Advance();
    if (xIter_.AtEnd()) {
        xIter_.Rewind();
        yIter_.Advance();
    }
    valueIter_.Step();
    const bool weighted = weightIter_.Ptr() != nullptr;
    if (skipped) {
        if (weighted)
            weightIter_.Step();
        return FitPointSkipped;
    }
    return weighted ? WeightedPoint(weight2) : FitPointPlain;
}

bool LevenMarq2DFit::SumInBlocks(const double* params, const int* idx, int nf, double** matrix, double* vector,
                                 double& chi, uint64_t& points)
{
    if (!pure_ || weightIter_.Ptr() || !valueIter_.Ptr())
        return false;
    const uint32_t columns = valueIter_.Lane(0).count;
    const uint32_t rows = valueIter_.Lane(1).count ? valueIter_.Lane(1).count : 1;
    const uint64_t total = uint64_t(columns) * rows;
    if (total < kParallelPoints)
        return false;
    std::vector<double> xs, ys;
    ReadGrid(columns, rows, xs, ys);
    const uint8_t* base = GridStart(valueIter_);
    const int64_t s0 = valueIter_.Lane(0).byteStep, s1 = rows > 1 ? valueIter_.Lane(1).byteStep : 0;

    // The grid is cut into bands of whole lines across its inner (contiguous)
    // dimension. Each band sums its points in order into sums of its own:
    // alpha(j, l) of df_j·df_l (lower triangle, row after row), beta_j of
    // r·df_j, then chi-square of r·r. The bands' sums are then added in band
    // order, so the result is the same on any number of threads; it differs
    // from the point walk by rounding only.
    const bool yInner = rows > 1 && std::llabs(s1) < std::llabs(s0);
    const uint32_t inner = yInner ? rows : columns, outer = yInner ? columns : rows;
    const uint32_t bandLines = uint32_t(std::max<uint64_t>(1, kBandPoints / inner));
    const int64_t bands = (int64_t(outer) + bandLines - 1) / bandLines;
    const int n = count_;
    const int sums = nf * (nf + 1) / 2 + nf + 1;
    std::vector<double> partial(size_t(bands) * size_t(sums), 0.0);
    std::vector<uint64_t> used(size_t(bands), 0);
#pragma omp parallel
    {
        // Each thread sums in its own buffer and stores a band's sums at its
        // end: bands next to each other share cache lines in partial.
        std::vector<double> row(size_t(n) + 1), g(size_t(nf) + 1), own(static_cast<size_t>(sums));
#pragma omp for schedule(dynamic, 1)
        for (int64_t b = 0; b < bands; ++b) {
            double* acc = own.data();
            std::fill(own.begin(), own.end(), 0.0);
            uint64_t m = 0;
            const uint32_t o0 = uint32_t(b) * bandLines, o1 = std::min(outer, o0 + bandLines);
            for (uint32_t o = o0; o < o1; ++o)
                for (uint32_t i = 0; i < inner; ++i) {
                    const uint32_t x = yInner ? o : i, y = yInner ? i : o;
                    double* d = row.data();
                    d[n] = FitLoad(base + x * s0 + int64_t(y) * s1);
                    if (std::isnan(d[n]))
                        continue;
                    model2D_(xs[x], ys[y], params, d + n, d, n, user_);
                    ++m;
                    for (int j = 0; j < nf; ++j)
                        g[size_t(j)] = d[idx[j]];
                    const double r = d[n];
                    double* a = acc;
                    for (int j = 0; j < nf; ++j) {
                        const double gj = g[size_t(j)];
                        for (int l = 0; l <= j; ++l)
                            *a++ += gj * g[size_t(l)];
                        *a++ += r * gj;
                    }
                    *a += r * r;
                }
            std::copy(own.begin(), own.end(), partial.begin() + b * sums);
            used[size_t(b)] = m;
        }
    }
    for (int64_t b = 0; b < bands; ++b) {
        const double* a = partial.data() + size_t(b) * size_t(sums);
        for (int j = 0; j < nf; ++j) {
            double* target = matrix[j + 1] + 1;
            for (int l = 0; l <= j; ++l)
                target[l] += *a++;
            vector[j + 1] += *a++;
        }
        chi += *a;
        points += used[size_t(b)];
    }
    return true;
}
