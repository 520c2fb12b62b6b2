// The centred power series fit (see LSqCentredPowers.h).
#include "base/LSqCentredPowers.h"

#include <cmath>
#include <cstddef>

#include "base/FitMatrix.h"

CentredPowerFit::CentredPowerFit(int n, double c, double s)
    : n_(n), c_(c), s_(s), r_(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0),
      z_(static_cast<size_t>(n), 0.0), row_(static_cast<size_t>(n), 0.0)
{
}

void CentredPowerFit::Add(double x, double y, double w2)
{
    const auto n = static_cast<size_t>(n_);
    const double w = std::sqrt(w2);
    const double t = (x - c_) / s_;
    double p = w;
    for (size_t j = 0; j < n; ++j) {
        row_[j] = p;
        p *= t;
    }
    RotateRowIntoTriangle(r_.data(), row_.data(), n, z_.data(), y * w);
}

bool CentredPowerFit::Solve(double* coeffs) const
{
    const auto n = static_cast<size_t>(n_);
    // The coefficients of the powers of t, by back substitution.
    std::vector<double> b(n, 0.0);
    for (size_t j = n; j-- > 0;) {
        const double* rj = &r_[j * n];
        if (rj[j] == 0.0 || !std::isfinite(rj[j]))
            return false;
        double sum = z_[j];
        for (size_t k = j + 1; k < n; ++k)
            sum -= rj[k] * b[k];
        b[j] = sum / rj[j];
    }
    // t = x/s - c/s: the polynomial in v = x/s by shifting its argument
    // (Horner's scheme, once per degree), then divided by s^k.
    const double shift = -c_ / s_;
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = n - 1; j > i; --j)
            b[j - 1] += shift * b[j];
    double scale = 1.0;
    for (size_t k = 0; k < n; ++k) {
        if (!(scale > 0.0) || !std::isfinite(scale))
            return false;
        b[k] /= scale;
        if (!std::isfinite(b[k]))
            return false;
        scale *= s_;
    }
    for (size_t k = 0; k < n; ++k)
        coeffs[k] = b[k];
    return true;
}
