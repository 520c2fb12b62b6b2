// The grid fit and the row-wise values of a two-dimensional polynomial (see
// PolyGridFit.h).
#include "base/PolyGridFit.h"

#include "base/Errors.h"
#include "base/FitMatrix.h"
#include "base/Polynomial.h"

namespace {

// x^0 .. x^(m - 1) of every coordinate, m per coordinate, by repeated
// multiplication as the polynomial basis forms them.
void PowerTable(const double* v, uint32_t n, int m, std::vector<double>& out)
{
    // The cast widens the size before multiplying; n * m alone would be formed in 32 bits and
    // could wrap for a large grid.
    out.resize(size_t(n) * m);
    for (uint32_t i = 0; i < n; ++i) {
        double p = 1.0;
        for (int a = 0; a < m; ++a) {
            out[size_t(i) * m + a] = p;
            p *= v[i];
        }
    }
}

// Sums of v^p for p = 0 .. 2k over all coordinates.
void PowerSums(const double* v, uint32_t n, int order, std::vector<double>& out)
{
    // The product of two basis terms can reach the power 2k, so 2k + 1 sums are needed: order 2
    // keeps the powers 0 to 4. Entry 0 is the number of coordinates.
    out.assign(size_t(2 * order + 1), 0.0);
    for (uint32_t i = 0; i < n; ++i) {
        double p = 1.0;
        for (double& s : out) {
            s += p;
            p *= v[i];
        }
    }
}

}  // namespace

void PolyGridFit::Init(const double* xs, uint32_t nx, const double* ys, uint32_t ny, int order)
{
    // Checked before a member is touched, so a refused order leaves the previous setup intact. The
    // upper bound also keeps the fixed sums array of RowMomentsOf large enough.
    if (order < 0 || order > kMaxOrder)
        throw ArryError(ArryErrorCode::BadSize, order);
    order_ = order;
    nx_ = nx;
    ny_ = ny;
    PowerTable(xs, nx, order + 1, xPow_);
    PowerTable(ys, ny, order + 1, yPow_);
    PowerSums(xs, nx, order, xSum_);
    PowerSums(ys, ny, order, ySum_);
}

void PolyGridFit::RowMoments(const double* z, double* m) const
{
    RowMomentsOf(z, 1, m);
}

// Sample x is read from words[x * stride], so stride counts words, not bytes.
void PolyGridFit::RowMoments(const uint32_t* words, uint32_t stride, double* m) const
{
    RowMomentsOf(words, stride, m);
}

template <class T>
void PolyGridFit::RowMomentsOf(const T* z, uint32_t stride, double* m) const
{
    // The template argument is order + 1, the width of one xPow_ entry. A case paired with another
    // number would step through the table out of phase. Orders 6 to kMaxOrder use the loop below.
    switch (order_) {
    case 0: return Moments<1>(z, stride, m);
    case 1: return Moments<2>(z, stride, m);
    case 2: return Moments<3>(z, stride, m);
    case 3: return Moments<4>(z, stride, m);
    case 4: return Moments<5>(z, stride, m);
    case 5: return Moments<6>(z, stride, m);
    default: break;
    }
    const int k = order_ + 1;
    double sums[kMaxTerms1D] = {};
    const double* p = xPow_.data();
    for (uint32_t x = 0; x < nx_; ++x, p += k, z += stride) {
        const double v = double(*z);
        for (int a = 0; a < k; ++a)
            sums[a] += v * p[a];
    }
    for (int a = 0; a < k; ++a)
        m[a] = sums[a];
}

// The common low orders with the sums held in registers.
template <int K, class T>
void PolyGridFit::Moments(const T* z, uint32_t stride, double* m) const
{
    // The sums start at zero here and m is only assigned at the end, so the caller need not clear
    // m.
    double sums[K] = {};
    const double* p = xPow_.data();
    for (uint32_t x = 0; x < nx_; ++x, p += K, z += stride) {
        const double v = double(*z);
#pragma GCC unroll 8
        for (int a = 0; a < K; ++a)
            sums[a] += v * p[a];
    }
    for (int a = 0; a < K; ++a)
        m[a] = sums[a];
}

// Order 2 gives the pairs (a, b) = (0,0), (1,0), (2,0), (0,1), (1,1), (0,2). Solve numbers its
// unknowns by this sequence, so it fixes the layout of the coefficients.
void PolyTermExponents(int order, std::vector<int>& ax, std::vector<int>& by)
{
    ax.clear();
    by.clear();
    for (int b = 0; b <= order; ++b)
        for (int a = 0; a + b <= order; ++a) {
            ax.push_back(a);
            by.push_back(b);
        }
}

void PolyGridFit::Solve(const double* moments, double* coeffs) const
{
    const int k = order_ + 1;
    const int n = Count();
    // r[b·k + a] = sum over the rows of y^b times the row's moment a.
    std::vector<double> r(size_t(k) * k, 0.0);
    // Only entries with a + b < k are summed. The rest of r stays zero and is never read, because
    // no term has a higher total power.
    for (uint32_t y = 0; y < ny_; ++y) {
        const double* yp = yPow_.data() + size_t(y) * k;
        const double* m = moments + size_t(y) * k;
        for (int b = 0; b < k; ++b)
            for (int a = 0; a + b < k; ++a)
                r[size_t(b) * k + a] += yp[b] * m[a];
    }
    std::vector<int> ax, by;
    PolyTermExponents(order_, ax, by);
    // The matrix and vector are indexed from 1, hence the + 1 on each access below, while ax, by
    // and coeffs count from 0.
    FitMatrixPtr normal(AllocMatrix(n, n));
    FitVectorPtr rhs(AllocVector(n));
    double** nm = normal.get();
    for (int j = 0; j < n; ++j) {
        // Multiplying two terms adds their exponents, and over a full grid the sum splits by axis.
        // For the terms x and y the entry is xSum_[1] * ySum_[1].
        for (int l = 0; l < n; ++l)
            nm[j + 1][l + 1] = xSum_[ax[j] + ax[l]] * ySum_[by[j] + by[l]];
        rhs.get()[j + 1] = r[size_t(by[j]) * k + ax[j]];
    }
    // The solution replaces the right-hand side. coeffs is written only afterwards, so an
    // exception here leaves the caller's values alone.
    GaussJordan(nm, n, rhs.get());
    for (int j = 0; j < n; ++j)
        coeffs[j] = rhs.get()[j + 1];
}

void PolyRowValues::Init(const double* xs, uint32_t nx, const double* coeffs, int order)
{
    order_ = order;
    nx_ = nx;
    // A negative order leaves the table empty and coeffs unread; Row then answers with zeros.
    groups_.assign(size_t(order < 0 ? 0 : order + 1) * nx, 0.0);
    const double* group = coeffs;
    for (int g = 0; g <= order; ++g) {
        double* out = groups_.data() + size_t(g) * nx;
        for (uint32_t x = 0; x < nx; ++x)
            out[x] = PolyValue(xs[x], group, order - g);
        // Each group is one coefficient shorter than the one before: for order 2 they start at 0,
        // 3 and 5.
        group += order - g + 1;
    }
}

void PolyRowValues::Row(double y, double* out) const
{
    if (order_ < 0) {
        for (uint32_t x = 0; x < nx_; ++x)
            out[x] = 0.0;
        return;
    }
    for (uint32_t x = 0; x < nx_; ++x)
        out[x] = groups_[x];
    // yg is multiplied up before use, so group g gets y^g, and the groups are added in the same
    // sequence as in Poly2DValue.
    double yg = 1.0;
    for (int g = 1; g <= order_; ++g) {
        yg *= y;
        const double* p = groups_.data() + size_t(g) * nx_;
        for (uint32_t x = 0; x < nx_; ++x)
            out[x] += yg * p[x];
    }
}
