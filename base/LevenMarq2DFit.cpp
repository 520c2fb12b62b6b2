// Two-dimensional Levenberg-Marquardt fit (see LevenMarq2DFit.h): the point
// walk over the value grid with x fastest; the iteration is the one of
// LevenMarqFit.
#include "base/LevenMarq2DFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <omp.h>

#include "base/Arry.h"
#include "base/Errors.h"

namespace {

// Points evaluated per block, and the fewest points worth spreading (a star
// profile keeps the plain walk).
constexpr uint64_t kBlockPoints = 32768;
constexpr uint64_t kParallelPoints = 65536;

// Adds to each of up to four sums the products row[a]·row[b] of the used
// rows in order; four sums at a time keep them in registers.
void SumProducts(const double* rows, int width, const uint8_t* used, int64_t count, const int* a,
                 const int* b, double* const* target, int sums)
{
    if (sums == 4) {
        double s0 = *target[0], s1 = *target[1], s2 = *target[2], s3 = *target[3];
        for (int64_t k = 0; k < count; ++k, rows += width) {
            if (!used[k])
                continue;
            s0 += rows[a[0]] * rows[b[0]];
            s1 += rows[a[1]] * rows[b[1]];
            s2 += rows[a[2]] * rows[b[2]];
            s3 += rows[a[3]] * rows[b[3]];
        }
        *target[0] = s0;
        *target[1] = s1;
        *target[2] = s2;
        *target[3] = s3;
        return;
    }
    for (int e = 0; e < sums; ++e) {
        double sum = *target[e];
        const double* row = rows;
        for (int64_t k = 0; k < count; ++k, row += width)
            if (used[k])
                sum += row[a[e]] * row[b[e]];
        *target[e] = sum;
    }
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

bool LevenMarq2DFit::Rewind()
{
    if (!CoeffFit::Rewind())
        return false;
    valueIter_.Rewind();
    return true;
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
    std::vector<double> xs(columns), ys(rows);
    for (uint32_t c = 0; c < columns; ++c, xIter_.Advance())
        xs[c] = FitLoad(xIter_.Ptr());
    for (uint32_t r = 0; r < rows; ++r, yIter_.Advance())
        ys[r] = FitLoad(yIter_.Ptr());
    Arr2DIter walk = valueIter_;
    const uint8_t* base = walk.SetPos(0, 0);
    const int64_t s0 = walk.Lane(0).byteStep, s1 = rows > 1 ? walk.Lane(1).byteStep : 0;

    // Every sum is a product of two values of a point's row: the derivatives
    // 0 .. n - 1 and the residual at n. Unweighted points have w2 = 1, so the
    // products are those of the point walk: alpha(j, l) of df_j·df_l, beta_j
    // of r·df_j, chi-square of r·r.
    const int n = count_;
    const int width = n + 1;
    std::vector<int> ia, ib;
    std::vector<double*> target;
    for (int j = 0; j < nf; ++j) {
        for (int l = 0; l <= j; ++l) {
            ia.push_back(idx[j]);
            ib.push_back(idx[l]);
            target.push_back(matrix[j + 1] + 1 + l);
        }
        ia.push_back(n);
        ib.push_back(idx[j]);
        target.push_back(vector + j + 1);
    }
    ia.push_back(n);
    ib.push_back(n);
    target.push_back(&chi);
    const int sums = int(target.size());

    const int64_t block = int64_t(std::min(total, kBlockPoints));
    const size_t blockSize = static_cast<size_t>(block);
    std::vector<double> values(blockSize * width);
    std::vector<uint8_t> used(blockSize);
    uint64_t counted = points;
    for (uint64_t first = 0; first < total; first += uint64_t(block)) {
        const int64_t count = int64_t(std::min<uint64_t>(uint64_t(block), total - first));
        uint64_t m = 0;
        // Every point is evaluated by one thread, as the walk would.
#pragma omp parallel for schedule(static) reduction(+ : m)
        for (int64_t k = 0; k < count; ++k) {
            const uint64_t p = first + uint64_t(k);
            const uint32_t x = uint32_t(p % columns), y = uint32_t(p / columns);
            double* row = values.data() + k * width;
            row[n] = FitLoad(base + x * s0 + int64_t(y) * s1);
            used[size_t(k)] = !std::isnan(row[n]);
            if (used[size_t(k)]) {
                model2D_(xs[x], ys[y], params, row + n, row, n, user_);
                ++m;
            }
        }
        counted += m;
        // The sums are shared out in runs; each runs through the block's
        // points in order on one thread, whatever the number of threads.
#pragma omp parallel
        {
            const int parts = omp_get_num_threads(), part = omp_get_thread_num();
            const int lo = sums * part / parts, hi = sums * (part + 1) / parts;
            for (int e = lo; e < hi; e += 4)
                SumProducts(values.data(), width, used.data(), count, ia.data() + e, ib.data() + e,
                            target.data() + e, std::min(4, hi - e));
        }
    }
    points = counted;
    return true;
}
