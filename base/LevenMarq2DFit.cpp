// Two-dimensional Levenberg-Marquardt fit (see LevenMarq2DFit.h): the point
// walk over the value grid with x fastest; the iteration is the one of
// LevenMarqFit.
#include "base/LevenMarq2DFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <omp.h>

#include "base/Arry.h"
#include "base/Errors.h"

namespace {

// Points evaluated per block, and the fewest points worth spreading (a star
// profile keeps the plain walk).
constexpr uint64_t kBlockPoints = 65536;
constexpr uint64_t kParallelPoints = 65536;

// Adds to each of N sums the products row[a]·row[b] of the used rows in
// order; a few sums at a time are held in registers.
template <int N>
void SumProductsOf(const double* rows, int width, const uint8_t* used, int64_t count, const int* a,
                   const int* b, double* const* target)
{
    double s[N];
    int ai[N], bi[N];
    for (int e = 0; e < N; ++e) {
        s[e] = *target[e];
        ai[e] = a[e];
        bi[e] = b[e];
    }
    for (int64_t k = 0; k < count; ++k, rows += width) {
        if (!used[k])
            continue;
#pragma GCC unroll 4
        for (int e = 0; e < N; ++e)
            s[e] += rows[ai[e]] * rows[bi[e]];
    }
    for (int e = 0; e < N; ++e)
        *target[e] = s[e];
}

void SumProducts(const double* rows, int width, const uint8_t* used, int64_t count, const int* a,
                 const int* b, double* const* target, int sums)
{
    switch (sums) {
    case 1: return SumProductsOf<1>(rows, width, used, count, a, b, target);
    case 2: return SumProductsOf<2>(rows, width, used, count, a, b, target);
    case 3: return SumProductsOf<3>(rows, width, used, count, a, b, target);
    default: return SumProductsOf<4>(rows, width, used, count, a, b, target);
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

    // A block is a run of whole rows. Its points may be evaluated in any
    // order: along the grid's inner dimension, so that a grid holding y
    // innermost is not read across.
    if (columns > 4 * kBlockPoints)
        return false;
    const uint32_t blockRows = uint32_t(std::max<uint64_t>(1, kBlockPoints / columns));
    const size_t blockSize = size_t(blockRows) * columns;
    const bool yInner = rows > 1 && std::llabs(s1) < std::llabs(s0);
    // Two buffers: while the points of one block are evaluated, the sums run
    // through the block before, so that no thread waits for the slowest sum.
    std::vector<double> values[2] = {std::vector<double>(blockSize * width), std::vector<double>(blockSize * width)};
    std::vector<uint8_t> used[2] = {std::vector<uint8_t>(blockSize), std::vector<uint8_t>(blockSize)};
    int64_t filled[2] = {0, 0};
    uint64_t counted = points;
    const uint32_t blocks = (rows + blockRows - 1) / blockRows;
    for (uint32_t b = 0; b <= blocks; ++b) {
        const int cur = int(b % 2), prev = 1 - cur;
        const uint32_t y0 = b * blockRows;
        const uint32_t nrows = b < blocks ? std::min(blockRows, rows - y0) : 0;
        const int64_t count = int64_t(nrows) * columns;
        double* vals = values[cur].data();
        uint8_t* use = used[cur].data();
        uint64_t m = 0;
#pragma omp parallel reduction(+ : m)
        {
            // The sums are shared out in runs; each runs through the block's
            // points in order on one thread, whatever the number of threads.
            if (b > 0) {
                const int parts = omp_get_num_threads(), part = omp_get_thread_num();
                const int lo = sums * part / parts, hi = sums * (part + 1) / parts;
                for (int e = lo; e < hi; e += 4)
                    SumProducts(values[prev].data(), width, used[prev].data(), filled[prev], ia.data() + e,
                                ib.data() + e, target.data() + e, std::min(4, hi - e));
            }
            // Every point is evaluated by one thread, as the walk would.
#pragma omp for schedule(dynamic, 1024)
            for (int64_t q = 0; q < count; ++q) {
                const uint32_t r = yInner ? uint32_t(q % nrows) : uint32_t(q / columns);
                const uint32_t x = yInner ? uint32_t(q / nrows) : uint32_t(q % columns);
                const uint32_t y = y0 + r;
                const int64_t k = int64_t(r) * columns + x;
                double* row = vals + k * width;
                row[n] = FitLoad(base + x * s0 + int64_t(y) * s1);
                use[k] = !std::isnan(row[n]);
                if (use[k]) {
                    model2D_(xs[x], ys[y], params, row + n, row, n, user_);
                    ++m;
                }
            }
        }
        filled[cur] = count;
        counted += m;
    }
    points = counted;
    return true;
}
