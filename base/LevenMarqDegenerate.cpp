// Whether a run of the Levenberg-Marquardt engine (see LevenMarqFit.h) ended
// where the data no longer determine some of its free parameters: a fit
// that drifted to absurd values (a sigmoid whose step left the data far
// behind, a peak a million widths away) is a flat line there, and the
// derivative columns of its parameters are collinear (an offset and an
// amplitude both 1 at every point) or vanish together, by one factor that
// underflows towards 0 (a position and a width whose step or peak left the
// data). Columns of exact zeros are those held (HeldParams). Such an end is
// no fit of those parameters, however small its last change.
//
// Collinear columns alone do not make such an end: a line on Julian dates,
// a cubic over the years 1990..2020 or an order-5 curve over 300..400 nm
// have columns as nearly collinear as a flat line's, and their parameters
// are well determined all the same. What tells the ends apart is the
// standard error of the parameters taking part: at a flat end it dwarfs
// the parameter's value (the data cannot tell the value from 0, nor from
// a value many times its own), at a fit it is a small share of it.
#include "base/LevenMarqFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/Errors.h"
#include "base/FitMatrix.h"

namespace {

// The directions of the free parameters examined: eigenvalues of the
// curvature matrix scaled to a unit diagonal (the derivative columns scaled
// to length 1, so that no unit of a parameter matters) below this, the
// square of the smallest singular value of the scaled columns (a condition
// number of about 3e6). Above it every parameter is determined to the
// precision of its sums, and no end is examined further.
constexpr double kCollinearLimit = 1e-13;
// A parameter takes part in a small eigenvalue's eigenvector when its
// component is at least this share of the largest.
constexpr double kTakesPart = 0.1;
// A parameter taking part is not determined by the data when its standard
// error exceeds its value this many times. Measured at the ends of runs:
// the flat ends of sigmoids and peaks left far from the data and of NIST's
// MGH17 from its first start give 1e10 to 1e16; fits of offset abscissae
// (dates, years, wavelengths, temperatures, peaks with a baseline at 6563)
// give 0.1 and less, and a parameter whose true value is 0 exceeds 1000
// once in more than a thousand fits only.
constexpr double kUndetermined = 1000.0;
// The eigenvalues (into w) and eigenvectors (the columns of v) of the
// symmetric n x n matrix a (row-major, destroyed), by cyclic Jacobi
// rotations: accurate to the rounding of a's entries for any n up to the
// engine's parameter count.
void SymmetricEigen(std::vector<double>& a, int n, std::vector<double>& w, std::vector<double>& v)
{
    const auto at = [n](int r, int c) { return static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c); };
    v.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        v[at(i, i)] = 1.0;
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = 0.0;
        double diag = 0.0;
        for (int p = 0; p < n; ++p) {
            diag += a[at(p, p)] * a[at(p, p)];
            for (int q = p + 1; q < n; ++q)
                off += a[at(p, q)] * a[at(p, q)];
        }
        if (!(off > 1e-36 * diag))
            break;
        for (int p = 0; p < n; ++p) {
            for (int q = p + 1; q < n; ++q) {
                const double apq = a[at(p, q)];
                if (apq == 0.0)
                    continue;
                const double theta = (a[at(q, q)] - a[at(p, p)]) / (2.0 * apq);
                const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (int k = 0; k < n; ++k) {
                    const double akp = a[at(k, p)];
                    const double akq = a[at(k, q)];
                    a[at(k, p)] = c * akp - s * akq;
                    a[at(k, q)] = s * akp + c * akq;
                }
                for (int k = 0; k < n; ++k) {
                    const double apk = a[at(p, k)];
                    const double aqk = a[at(q, k)];
                    a[at(p, k)] = c * apk - s * aqk;
                    a[at(q, k)] = s * apk + c * aqk;
                }
                for (int k = 0; k < n; ++k) {
                    const double vkp = v[at(k, p)];
                    const double vkq = v[at(k, q)];
                    v[at(k, p)] = c * vkp - s * vkq;
                    v[at(k, q)] = s * vkp + c * vkq;
                }
            }
        }
    }
    w.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        w[static_cast<size_t>(i)] = a[at(i, i)];
}

}  // namespace

std::vector<int> LevenMarqFit::CollinearParams(int nf)
{
    // The free parameters whose columns are not exactly 0 (those are held),
    // their curvature scaled to a unit diagonal.
    double** alpha = alpha_.get();
    std::vector<int> rows;
    for (int j = 1; j <= nf; ++j)
        if (alpha[j][j] != 0.0)
            rows.push_back(j);
    const int n = static_cast<int>(rows.size());
    std::vector<int> named;
    if (n < 2)
        return named;
    const auto un = static_cast<size_t>(n);
    std::vector<double> scale(un);
    for (size_t r = 0; r < un; ++r) {
        const double d = alpha[rows[r]][rows[r]];
        if (!(d > 0.0) || !std::isfinite(d))
            return named;
        scale[r] = 1.0 / std::sqrt(d);
    }
    std::vector<double> c(un * un);
    for (size_t r = 0; r < un; ++r)
        for (size_t k = 0; k < un; ++k) {
            const int jr = rows[r];
            const int jk = rows[k];
            // Only the lower triangle is summed; the upper one mirrors it.
            const double value = jr >= jk ? alpha[jr][jk] : alpha[jk][jr];
            c[r * un + k] = value * scale[r] * scale[k];
        }
    std::vector<double> w;
    std::vector<double> v;
    SymmetricEigen(c, n, w, v);
    std::vector<bool> takesPart(un, false);
    bool small = false;
    for (size_t e = 0; e < un; ++e) {
        if (!(w[e] < kCollinearLimit))
            continue;
        small = true;
        double largest = 0.0;
        for (size_t r = 0; r < un; ++r)
            largest = std::max(largest, std::fabs(v[r * un + e]));
        for (size_t r = 0; r < un; ++r)
            if (std::fabs(v[r * un + e]) >= kTakesPart * largest)
                takesPart[r] = true;
    }
    if (!small)
        return named;
    // The variance of each parameter over the residual variance, from the
    // derivative rows; failing that, from the scaled matrix's eigenvectors,
    // where an eigenvalue that is not above 0 leaves the parameters in its
    // eigenvector without bound.
    std::vector<int> idx(un);
    for (size_t r = 0; r < un; ++r)
        idx[r] = freeIdx_[static_cast<size_t>(rows[r] - 1)];
    std::vector<double> variance;
    double residual = 0.0;
    const bool fromRows = ParameterVariances(idx, nf, variance, residual);
    if (!fromRows) {
        variance.assign(un, 0.0);
        for (size_t e = 0; e < un; ++e)
            for (size_t r = 0; r < un; ++r) {
                const double component = v[r * un + e];
                if (component != 0.0)
                    variance[r] += w[e] > 0.0 ? component * component / w[e] : HUGE_VAL;
            }
        const double freedom = static_cast<double>(bestPoints_) - static_cast<double>(nf);
        residual = bestChiSquare_ / (freedom > 0.0 ? freedom : 1.0);
    }
    bool undetermined = false;
    for (size_t r = 0; r < un && !undetermined; ++r) {
        if (!takesPart[r])
            continue;
        const int p = freeIdx_[static_cast<size_t>(rows[r] - 1)];
        // The standard error and the value, in the parameter's units or,
        // from the scaled matrix, both in the units of the sums (a scaled
        // run steps each parameter by its own power of two).
        const double error = std::sqrt(residual * variance[r]) * (fromRows ? 1.0 : scale[r]);
        const double value =
            std::fabs(params_[p]) / (scaled_ && !fromRows ? stepScale_[static_cast<size_t>(p)] : 1.0);
        undetermined = !(error <= kUndetermined * value);
    }
    if (!undetermined)
        return named;
    for (size_t r = 0; r < un; ++r)
        if (takesPart[r])
            named.push_back(freeIdx_[static_cast<size_t>(rows[r] - 1)]);
    return named;
}

bool LevenMarqFit::ParameterVariances(const std::vector<int>& idx, int nf, std::vector<double>& variance,
                                      double& residual)
{
    const size_t n = idx.size();
    std::vector<double> r(n * n, 0.0);
    std::vector<double> row(n);
    double chi = 0.0;
    uint64_t points = 0;
    double* d = derivs_.get();
    try {
        Rewind();
        BeginPointWalk();
        for (;;) {
            double value = 0.0;
            double w2 = 1.0;
            const FitPointCode code = NextPoint(&value, d, params_, &w2);
            if (code == FitPointEnd)
                break;
            if (code == FitPointSkipped)
                continue;
            if (code != FitPointWeighted)
                w2 = 1.0;
            const double w = std::sqrt(w2);
            chi += value * value * w2;
            ++points;
            for (size_t j = 0; j < n; ++j)
                row[j] = d[idx[j]] * w;
            RotateRowIntoTriangle(r.data(), row.data(), n);
        }
    } catch (const AnyError&) {
        return false;
    }
    if (!std::isfinite(chi) || points == 0)
        return false;
    // The rows of the inverse triangle, by back substitution: the variance
    // of parameter j is the sum of the squares of row j of R^-1.
    std::vector<double> inverse(n * n, 0.0);
    for (size_t col = 0; col < n; ++col) {
        for (size_t j = col + 1; j-- > 0;) {
            double sum = j == col ? 1.0 : 0.0;
            for (size_t k = j + 1; k <= col; ++k)
                sum -= r[j * n + k] * inverse[k * n + col];
            inverse[j * n + col] = r[j * n + j] != 0.0 ? sum / r[j * n + j] : HUGE_VAL;
        }
    }
    variance.assign(n, 0.0);
    for (size_t j = 0; j < n; ++j)
        for (size_t k = j; k < n; ++k) {
            const double e = inverse[j * n + k];
            variance[j] += std::isnan(e) ? HUGE_VAL : e * e;
        }
    const double freedom = static_cast<double>(points) - static_cast<double>(nf);
    residual = chi / (freedom > 0.0 ? freedom : 1.0);
    return true;
}
