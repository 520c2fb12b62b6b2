// One-dimensional linear least squares (see LSqLinearFit.h). Points whose y is
// NaN or whose squared weight is 0 enter neither the sums nor the chi-square.
#include "base/LSqLinearFit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/FitMatrix.h"
#include "base/LSqCentredPowers.h"
#include "base/LSqNormalEq.h"

void PowerBasis(double x, double* values, int count)
{
    double v = 1.0;
    for (int i = 0; i < count; ++i) {
        values[i] = v;
        v *= x;
    }
}

LSqLinearFit::LSqLinearFit(double* params, int count, int16_t* freeFlags, FitBasisFn basis)
    : CoeffFit(params, count, freeFlags), basis_(basis ? basis : PowerBasis)
{
}

LSqLinearFit::LSqLinearFit(const UserFunctionParams& function, FitBasisFn basis)
    : CoeffFit(function), basis_(basis ? basis : PowerBasis)
{
}

bool LSqLinearFit::NextUsable(double* x, double* y, double* w2)
{
    const bool weighted = weightIter_.Ptr() != nullptr;
    while (!xIter_.AtEnd()) {
        double ww = 1.0;
        if (weighted) {
            const double w = NextWeight();
            ww = w * w;
        }
        *x = FitLoad(xIter_.Ptr());
        *y = FitLoad(yIter_.Ptr());
        xIter_.Advance();
        yIter_.Advance();
        if (ww == 0.0 || std::isnan(*y))
            continue;
        *w2 = ww;
        return true;
    }
    return false;
}

void LSqLinearFit::Solve()
{
    LSqNormalEq eq(*this, normal_.get());
    freeCount_ = eq.FreeCount();
    if (!Rewind())
        ThrowMathError(kLinFitNoDataText);
    double* f = eq.Values();
    double x = 0.0;
    double y = 0.0;
    double w2 = 1.0;
    // The distinct x values met so far, as many as there are free
    // parameters at most: points of one x add one row of the system.
    const size_t needed = static_cast<size_t>(eq.FreeCount());
    std::vector<double> distinct;
    while (NextUsable(&x, &y, &w2)) {
        basis_(x, f, count_);
        eq.Add(y, w2);
        if (refuseUnderdetermined_ && distinct.size() < needed &&
            std::find(distinct.begin(), distinct.end(), x) == distinct.end())
            distinct.push_back(x);
    }
    if (refuseUnderdetermined_ && distinct.size() < needed)
        ThrowMathError(kSingularMatrixText);
    if (SolveCentred(eq.FreeCount()))
        return;
    if (refuseUnderdetermined_ && eq.SumsOutOfRange())
        SolveScaled(eq);
    eq.Solve();
}

bool LSqLinearFit::SolveCentred(int freeCount)
{
    // The power series with every coefficient free; the other bases, and
    // fixed coefficients (whose powers of t are no powers of x), are solved
    // by the normal equations.
    if (basis_ != PowerBasis || freeCount != count_)
        return false;
    double x = 0.0;
    double y = 0.0;
    double w2 = 1.0;
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    const size_t needed = static_cast<size_t>(count_);
    std::vector<double> distinct;
    Rewind();
    while (NextUsable(&x, &y, &w2)) {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w2))
            return false;
        low = std::min(low, x);
        high = std::max(high, x);
        if (distinct.size() < needed && std::find(distinct.begin(), distinct.end(), x) == distinct.end())
            distinct.push_back(x);
    }
    // Fewer distinct abscissae than coefficients: no single solution, which
    // the normal equations' solver tells as it always did.
    if (distinct.size() < needed)
        return false;
    const double centre = 0.5 * low + 0.5 * high;
    const double half = 0.5 * high - 0.5 * low;
    if (!(half > 0.0) || !std::isfinite(half))
        return false;
    CentredPowerFit fit(count_, centre, half);
    Rewind();
    while (NextUsable(&x, &y, &w2))
        fit.Add(x, y, w2);
    std::vector<double> coeffs(static_cast<size_t>(count_));
    if (!fit.Solve(coeffs.data()))
        return false;
    std::copy(coeffs.begin(), coeffs.end(), params_);
    return true;
}

void LSqLinearFit::SolveScaled(LSqNormalEq& eq)
{
    // Abscissae near 1e300 (or basis values near 1e-170): each free basis
    // value is summed scaled to about 1, by its largest weighted size.
    const int nf = eq.FreeCount();
    const int* idx = eq.FreeIndices();
    std::vector<double> largest(static_cast<size_t>(nf), 0.0);
    double* f = eq.Values();
    double x = 0.0;
    double y = 0.0;
    double w2 = 1.0;
    Rewind();
    while (NextUsable(&x, &y, &w2)) {
        basis_(x, f, count_);
        const double w = std::sqrt(w2);
        for (int j = 0; j < nf; ++j) {
            const double v = std::fabs(f[idx[j]]) * w;
            if (std::isfinite(v))
                largest[static_cast<size_t>(j)] = std::max(largest[static_cast<size_t>(j)], v);
        }
    }
    eq.ScaleColumns(largest.data());
    Rewind();
    while (NextUsable(&x, &y, &w2)) {
        basis_(x, f, count_);
        eq.Add(y, w2);
    }
}

double LSqLinearFit::ChiSquare(int mode)
{
    if (!Rewind())
        return -1.0;
    std::unique_ptr<double[]> f(new double[static_cast<size_t>(count_) + 1]());
    double chi = 0.0;
    uint64_t points = 0;
    double x = 0.0;
    double y = 0.0;
    double w2 = 1.0;
    while (NextUsable(&x, &y, &w2)) {
        basis_(x, f.get(), count_);
        double model = 0.0;
        for (int i = 0; i < count_; ++i)
            model += params_[i] * f[i];
        const double r = y - model;
        chi += r * r * w2;
        ++points;
    }
    if (points != 0 && (mode == 1 || mode == 2)) {
        chi /= static_cast<double>(points);
        if (mode == 2 && count_ > 0)
            chi /= count_;
    }
    return chi;
}
