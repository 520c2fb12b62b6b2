// Global polynomial surfaces (see PolySurface.h). The fit sums the normal
// equations column by column: over the accepted samples of a column the
// power sums of y and the moments of z, so a sample costs about 3k + 2
// products whatever is rejected; the columns' sums are combined in column
// order, so the result is the same on any number of threads.
#include "calib/PolySurface.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/Errors.h"
#include "base/FitMatrix.h"
#include "base/PolyGridFit.h"
#include "base/Polynomial.h"
#include "base/RadialPolynomial.h"
#include "calib/FitSamples.h"
#include "calib/PackedBits.h"
#include "calib/PackedGrid.h"

#include <cmath>
#include <cstring>
#include <vector>

// Gives both axes nearly the same step per pixel: for 3000 x 2000 pixels x runs from -1 to 1 and y
// from -0.667 to 0.667, both in steps of about 0.000667.
void SetFitAxes(Arry& x, Arry& y, uint32_t w, uint32_t h)
{
    x.Init1D(ArryElemType::Double, w);
    x.FillLinear(-1.0, 1.0);
    y.Init1D(ArryElemType::Double, h);
    const double e = w ? double(h) / double(w) : 0.0;
    y.FillLinear(-e, e);
}

// k is the number of pixels per axis unit. With a0 = -1, a1 = 1, start 100, count 201 and n =
// 1001, k is 100 and the new ends are -2 and 8; points 100 and 300 then lie at -1 and 1 as before,
// so coefficients fitted on the section stay valid.
void ExtendFitAxis(Arry& axis, uint32_t start, uint32_t count, uint32_t n)
{
    const uint32_t len = axis.GetDimSize(0);
    // One point gives no spacing to extend from, so the axis then keeps its old length instead of
    // getting n points.
    if (len < 2 || count < 2)
        return;
    const double a0 = axis.GetDouble1D(0), a1 = axis.GetDouble1D(len - 1);
    const double k = double(count - 1) / (a1 - a0);
    axis.Init1D(ArryElemType::Double, n);
    axis.FillLinear(a0 - double(start) / k, a0 + double(n - start - 1) / k);
}

namespace {

// The normal equations of the terms 1, x, .., x^k, y, .., y^k over the
// accepted samples of one plane: per column the power sums of y (2k + 1)
// and the moments of z (k + 1).
void SolveMasked(const std::vector<double>& xs, const std::vector<double>& ys, const PackedGrid& z, int plane,
                 const ChannelSelection& sel, uint16_t limit, uint16_t weightLimit, int order, double* coeffs)
{
    // The product of two terms reaches the power 2·order, hence p power sums, while the right-hand
    // side needs only k moments. A column's slice holds the sums first, then the moments: 5 + 3
    // doubles for order 2.
    const int k = order + 1, p = 2 * order + 1;
    const uint32_t w = z.width, h = z.height;
    std::vector<double> colSums(uint64_t(w) * (p + k), 0.0);
#pragma omp parallel for schedule(static) if (uint64_t(w) * h >= 200000)
    for (int64_t cx = 0; cx < int64_t(w); ++cx) {
        double* s = colSums.data() + uint64_t(cx) * (p + k);
        double* m = s + p;
        for (uint32_t cy = 0; cy < h; ++cy) {
            const double v = FitSample(LoadBits(z.At(uint32_t(cx), cy)), plane, sel, limit, weightLimit);
            // NaN marks a rejected sample. It has to be skipped before both sums, or it would
            // spoil the moments and still count in the power sums.
            if (std::isnan(v))
                continue;
            double yp = 1.0;
            for (int q = 0; q < p; ++q) {
                s[q] += yp;
                if (q < k)
                    m[q] += v * yp;
                yp *= ys[cy];
            }
        }
    }
    const int n = k * (k + 1) / 2;
    std::vector<int> ax, by;
    PolyTermExponents(order, ax, by);
    // The matrix and the right-hand side are indexed from 1, the term lists and coeffs from 0,
    // hence the shifts by one below.
    FitMatrixPtr normal(AllocMatrix(n, n));
    FitVectorPtr rhs(AllocVector(n));
    double** nm = normal.get();
    for (int j = 1; j <= n; ++j) {
        rhs.get()[j] = 0.0;
        for (int l = 1; l <= n; ++l)
            nm[j][l] = 0.0;
    }
    std::vector<double> xp(static_cast<size_t>(p));
    // x is constant within a column, so the entry of terms j and l grows by a power of x times one
    // of the column's power sums; for xy with y² that is x·Σy³.
    for (uint32_t cx = 0; cx < w; ++cx) {
        const double* s = colSums.data() + uint64_t(cx) * (p + k);
        const double* m = s + p;
        xp[0] = 1.0;
        for (int q = 1; q < p; ++q)
            xp[q] = xp[q - 1] * xs[cx];
        for (int j = 0; j < n; ++j) {
            rhs.get()[j + 1] += xp[ax[j]] * m[by[j]];
            for (int l = 0; l < n; ++l)
                nm[j + 1][l + 1] += xp[ax[j] + ax[l]] * s[by[j] + by[l]];
        }
    }
    GaussJordan(nm, n, rhs.get());
    for (int j = 0; j < n; ++j)
        coeffs[j] = rhs.get()[j + 1];
}

} // namespace

// Each plane is solved into a temporary array first, so a MathError leaves the failing plane's
// coefficients as they were. Planes solved before it already hold new values, and a skipped
// plane's array is not touched.
const char* FitGlobalPolynomial(const Arry& x, const Arry& y, const Arry& z, int order, Arry coeffs[3],
                                const ChannelSelection& sel, uint16_t limit, uint16_t weightLimit)
{
    const PackedGrid grid(z);
    // SolveMasked indexes the axes with the grid's extents, so their lengths must match exactly.
    // The highest order, 16, has 17·18/2 = 153 terms.
    if (order < 0 || order > 16 || !grid.base || x.GetDimSize(0) != grid.width || y.GetDimSize(0) != grid.height)
        return kRadialFitFailed;
    std::vector<double> xs(grid.width), ys(grid.height);
    for (uint32_t i = 0; i < grid.width; ++i)
        xs[i] = x.GetDouble1D(i);
    for (uint32_t i = 0; i < grid.height; ++i)
        ys[i] = y.GetDouble1D(i);
    const int m = (order + 1) * (order + 2) / 2;
    try {
        for (int plane = 0; plane < 3; ++plane) {
            // Modes other than 0 ignore the analysis flags and make a single pass, stored in
            // coeffs[0].
            if (sel.mode == 0 && !sel.analysis[plane])
                continue;
            Arry& c = coeffs[sel.mode == 0 ? plane : 0];
            std::vector<double> solved(size_t(m), 0.0);
            SolveMasked(xs, ys, grid, plane, sel, limit, weightLimit, order, solved.data());
            c.Init1D(ArryElemType::Double, uint32_t(m));
            double* out = reinterpret_cast<double*>(c.Data());
            for (int j = 0; j < m; ++j)
                out[j] = solved[size_t(j)];
            if (sel.mode != 0)
                break;
        }
    } catch (const MathError&) {
        return kRadialFitFailed;
    }
    return nullptr;
}

void EvalPolySurface(const Arry& x, const Arry& y, Arry& out, const Arry& coeffs, double fill, bool radial)
{
    const uint32_t w = x.GetDimSize(0), h = y.GetDimSize(0);
    // An array of the right shape is reused without a check of its element type, so it must
    // already hold doubles.
    if (out.Rank() != 2 || out.GetDimSize(0) != w || out.GetDimSize(1) != h) {
        const int32_t ext[2] = {int32_t(w), int32_t(h)};
        out.InitN(ArryElemType::Double, 2, ext);
    }
    if (coeffs.IsEmpty() || coeffs.GetDimSize(0) == 0) {
        Arr2DIter it;
        it.Init(&out);
        if (!it.Done())
            do {
                std::memcpy(it.Ptr(), &fill, sizeof fill);
            } while (it.Step());
        return;
    }
    if (radial)
        EvalRadialPolynomial(x, y, out, coeffs);
    else
        EvalPolynomial(x, y, out, coeffs, false);
}

void EvalSurfaceColumns(const Arry& x, const Arry& y, const Arry& coeffs, double fill, bool radial,
                        std::vector<double>& v)
{
    const uint32_t nx = x.GetDimSize(0), ny = y.GetDimSize(0);
    v.assign(uint64_t(nx) * ny, fill);
    const uint32_t n = coeffs.IsEmpty() ? 0 : coeffs.GetDimSize(0);
    if (n == 0)
        return;
    std::vector<double> xs(nx), ys(ny), c(n);
    for (uint32_t i = 0; i < nx; ++i)
        xs[i] = x.GetDouble1D(i);
    for (uint32_t j = 0; j < ny; ++j)
        ys[j] = y.GetDouble1D(j);
    for (uint32_t i = 0; i < n; ++i)
        c[i] = coeffs.GetDouble1D(i);
    const bool big = uint64_t(nx) * ny >= 200000;
    if (radial) {
#pragma omp parallel for schedule(static) if (big)
        for (int64_t i = 0; i < int64_t(nx); ++i)
            for (uint32_t j = 0; j < ny; ++j)
                v[uint64_t(i) * ny + j] = RadialPolyValue(xs[size_t(i)], ys[j], c.data(), int(n));
        return;
    }
    // The polynomial with x and y exchanged, so that one run of values is a
    // column: the term x^a y^b becomes the term x^b y^a.
    const int order = Poly2DOrder(int(n));
    std::vector<double> swapped;
    // For order 2, c0 to c5 belong to 1, x, x², y, xy, y². The index of y^a is 0, 3 and 5 for a =
    // 0, 1 and 2, and swapped becomes c0, c3, c5, c1, c4, c2.
    for (int b = 0; b <= order; ++b)
        for (int a = 0; a + b <= order; ++a) {
            // Index of x^b y^a in the original order: rows of y powers.
            int index = 0;
            for (int q = 0; q < a; ++q)
                index += order + 1 - q;
            swapped.push_back(c[size_t(index + b)]);
        }
    PolyRowValues columns;
    columns.Init(ys.data(), ny, swapped.data(), order);
#pragma omp parallel for schedule(static) if (big)
    // With ys as the row axis, one call fills the ny consecutive values of column i, so no two
    // threads write the same part of v.
    for (int64_t i = 0; i < int64_t(nx); ++i)
        columns.Row(xs[size_t(i)], v.data() + uint64_t(i) * ny);
}
