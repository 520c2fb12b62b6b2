// Scaling of the Levenberg-Marquardt sums (see LevenMarqFit.h): residuals
// and derivative columns far from 1 (data of 1e-170 or 1e300) are scaled by
// powers of two so that their squares neither underflow nor overflow; the
// steps are scaled back, so the fit is the same.
#include "base/LevenMarqFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

void LevenMarqFit::ResetScales()
{
    scaled_ = false;
    residualScale_ = 1.0;
    residualExponent_ = 0;
    for (int i = 0; i <= count_; ++i) {
        derivScale_[static_cast<size_t>(i)] = 1.0;
        stepScale_[static_cast<size_t>(i)] = 1.0;
    }
}

namespace {

// Sums of squares inside this range keep their digits; outside it the
// residuals or derivatives are scaled.
const double kSafeLow = std::ldexp(1.0, -600);
const double kSafeHigh = std::ldexp(1.0, 600);

bool OutOfRange(double v)
{
    return !(v >= kSafeLow && v <= kSafeHigh);
}

// 2^e for an exponent kept inside the range of a double.
int ClampExponent(int e)
{
    return e < -1000 ? -1000 : (e > 1000 ? 1000 : e);
}

}  // namespace

bool LevenMarqFit::SumsOutOfRange(int nf) const
{
    if (walkSummed_)
        return false;
    if (walkNonZero_ && OutOfRange(chiSquare_))
        return true;
    for (int j = 1; j <= nf; ++j)
        if (OutOfRange(alpha_.get()[j][j]))
            return true;
    return false;
}

void LevenMarqFit::ChooseScales(int nf)
{
    // The largest weighted residual and derivative of each free parameter
    // at the start values.
    const int* idx = freeIdx_.get();
    std::vector<double> largest(static_cast<size_t>(nf), 0.0);
    double largestR = 0.0;
    double* d = derivs_.get();
    Rewind();
    BeginWalk(params_);
    for (;;) {
        double r = 0.0;
        double w2 = 1.0;
        const FitPointCode code = NextPoint(&r, d, params_, &w2);
        if (code == FitPointEnd)
            break;
        if (code == FitPointSkipped)
            continue;
        const double w = code == FitPointWeighted ? std::sqrt(w2) : 1.0;
        if (std::isfinite(r))
            largestR = std::max(largestR, std::fabs(r) * w);
        for (int j = 0; j < nf; ++j) {
            const double v = std::fabs(d[idx[j]]) * w;
            if (std::isfinite(v))
                largest[static_cast<size_t>(j)] = std::max(largest[static_cast<size_t>(j)], v);
        }
    }
    ResetScales();
    // The residuals when their sum left the range, else none.
    int er = 0;
    if (walkNonZero_ && OutOfRange(chiSquare_) && largestR > 0.0 && std::isfinite(largestR))
        er = ClampExponent(std::ilogb(largestR));
    residualExponent_ = -er;
    residualScale_ = std::ldexp(1.0, -er);
    // Each column out of the range, or every column once the residuals are
    // scaled, to derivatives of about 1; a column of zeros stays as it is.
    for (int j = 0; j < nf; ++j) {
        const size_t k = static_cast<size_t>(idx[j]);
        int ed = er;
        const double v = largest[static_cast<size_t>(j)];
        if ((er != 0 || OutOfRange(alpha_.get()[j + 1][j + 1])) && v > 0.0 && std::isfinite(v))
            ed = ClampExponent(std::ilogb(v));
        derivScale_[k] = std::ldexp(1.0, -ed);
        stepScale_[k] = std::ldexp(1.0, ClampExponent(er - ed));
        scaled_ = scaled_ || ed != 0;
    }
    scaled_ = scaled_ || er != 0;
}

void LevenMarqFit::Rescale(int k, int nf)
{
    const double f = std::ldexp(1.0, k);
    const double f2 = std::ldexp(1.0, 2 * k);
    residualScale_ *= f;
    residualExponent_ += k;
    for (int i = 0; i < count_; ++i)
        derivScale_[static_cast<size_t>(i)] *= f;
    scaled_ = true;
    bestChiSquare_ *= f2;
    double** alpha = alpha_.get();
    for (int j = 1; j <= nf; ++j) {
        for (int l = 1; l <= nf; ++l)
            alpha[j][l] *= f2;
        beta_.get()[j] *= f2;
    }
}

bool LevenMarqFit::TrialSumUnderflowed() const
{
    return !walkSummed_ && walkNonZero_ && chiSquare_ < kSafeLow;
}
