// Normal equations of the linear fits (see LSqNormalEq.h).
#include "base/LSqNormalEq.h"

#include <cmath>
#include <cstddef>

#include "base/FitMatrix.h"

const char* const kLinFitNoParamsText = "LinFit: Keine Parameter anzupassen!";
const char* const kLinFitNoDataText = "LinFit: Keine Daten vorhanden!";

LSqNormalEq::LSqNormalEq(CoeffFit& fit, double** normal)
    : fit_(fit), normal_(normal), count_(fit.Count())
{
    const size_t n = static_cast<size_t>(count_) + 1;
    values_.reset(new double[n]());
    rhs_.reset(new double[n]());
    freeIdx_.reset(new int[n]());
    fixedIdx_.reset(new int[n]());
    for (int i = 0; i < count_; ++i) {
        if (fit.IsFree(i))
            freeIdx_[free_++] = i;
        else
            fixedIdx_[fixed_++] = i;
    }
    if (free_ == 0)
        ThrowMathError(kLinFitNoParamsText);
    for (int j = 1; j <= free_; ++j)
        for (int l = 1; l <= free_; ++l)
            normal_[j][l] = 0.0;
}

void LSqNormalEq::Add(double m, double w2)
{
    const double* f = values_.get();
    const double* a = fit_.Params();
    for (int k = 0; k < fixed_; ++k)
        m -= f[fixedIdx_[k]] * a[fixedIdx_[k]];
    double* r = rhs_.get();
    const int* idx = freeIdx_.get();
    if (scales_) {
        double* scaled = values_.get();
        for (int j = 0; j < free_; ++j)
            scaled[idx[j]] *= scales_[static_cast<size_t>(j)];
    }
    for (int j = 0; j < free_; ++j) {
        const double wj = f[idx[j]] * w2;
        double* row = normal_[j + 1] + 1;
        for (int l = 0; l <= j; ++l)
            row[l] += wj * f[idx[l]];
        r[j + 1] += m * wj;
    }
}

namespace {

// Sums of squares inside this range keep their digits.
const double kSumLow = std::ldexp(1.0, -600);
const double kSumHigh = std::ldexp(1.0, 600);

}  // namespace

bool LSqNormalEq::SumsOutOfRange() const
{
    // A sum of 0 is out of range too: over points of distinct x (the caller
    // has counted them) a column of the basis is not 0 everywhere, so its
    // squares underflowed (x near 1e-165); a column that is 0 is singular
    // scaled or not.
    for (int j = 1; j <= free_; ++j) {
        const double v = normal_[j][j];
        if (!(v >= kSumLow && v <= kSumHigh))
            return true;
    }
    return false;
}

void LSqNormalEq::ScaleColumns(const double* largest)
{
    scales_.reset(new double[static_cast<size_t>(free_) + 1]());
    for (int j = 0; j < free_; ++j) {
        const double v = largest[j];
        int e = v > 0.0 && std::isfinite(v) ? std::ilogb(v) : 0;
        e = e < -1000 ? -1000 : (e > 1000 ? 1000 : e);
        scales_[static_cast<size_t>(j)] = std::ldexp(1.0, -e);
    }
    for (int j = 1; j <= free_; ++j) {
        for (int l = 1; l <= free_; ++l)
            normal_[j][l] = 0.0;
        rhs_[j] = 0.0;
    }
}

void LSqNormalEq::Solve()
{
    for (int j = 2; j <= free_; ++j)
        for (int l = 1; l < j; ++l)
            normal_[l][j] = normal_[j][l];
    GaussJordan(normal_, free_, rhs_.get());
    // Sums that overflowed solve to no number: that is no fit either.
    for (int j = 1; j <= free_; ++j)
        if (!std::isfinite(rhs_[j]))
            ThrowMathError(kSingularMatrixText);
    if (scales_) {
        for (int j = 1; j <= free_; ++j) {
            rhs_[j] *= scales_[static_cast<size_t>(j - 1)];
            if (!std::isfinite(rhs_[j]))
                ThrowMathError(kSingularMatrixText);
        }
    }
    double* a = fit_.Params();
    for (int j = 0; j < free_; ++j)
        a[freeIdx_[j]] = rhs_[j + 1];
}
