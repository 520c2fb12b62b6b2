// Whether a run of the Levenberg-Marquardt engine (see LevenMarqFit.h) ended
// where its free parameters no longer act on the model each in a way of its
// own: a fit that drifted to absurd values (a sigmoid whose step left the
// data far behind, a peak a million widths away) is a flat line there, and
// the derivative columns of its parameters are collinear: an offset and an
// amplitude both 1 at every point, or columns that vanish together, by one
// factor that underflows towards 0 (a position and a width whose step or
// peak left the data). Columns of exact zeros are those held (HeldParams).
// Such an end is no fit of those parameters, however small its last change.
#include "base/LevenMarqFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A free parameter counts as without influence of its own when the
// curvature matrix scaled to a unit diagonal (the derivative columns scaled
// to length 1, so that no unit of a parameter matters) has an eigenvalue
// below this, the parameter taking part in its eigenvector. The eigenvalue
// is the square of the smallest singular value of the scaled columns, so
// 1e-13 is a condition number of about 3e6 of those columns. Measured at
// the ends of runs: collinear columns of runs that drifted to a flat line
// (sigmoids and peaks from far starts) give 1e-16 to 8e-16, the rounding of
// the matrix's sums; NIST's reference problems give 1.1e-9 (Bennett5) and
// more at their certified values, 5.9e-11 and more where the runs from
// their starts end a press on the way (MGH10 from its first start).
constexpr double kCollinearLimit = 1e-13;
// A parameter takes part in a small eigenvalue's eigenvector when its
// component is at least this share of the largest.
constexpr double kTakesPart = 0.1;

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

std::vector<int> LevenMarqFit::CollinearParams(int nf) const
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
    std::vector<double> scale(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        const double d = alpha[rows[static_cast<size_t>(r)]][rows[static_cast<size_t>(r)]];
        if (!(d > 0.0) || !std::isfinite(d))
            return named;
        scale[static_cast<size_t>(r)] = 1.0 / std::sqrt(d);
    }
    std::vector<double> c(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < n; ++k) {
            const int jr = rows[static_cast<size_t>(r)];
            const int jk = rows[static_cast<size_t>(k)];
            // Only the lower triangle is summed; the upper one mirrors it.
            const double value = jr >= jk ? alpha[jr][jk] : alpha[jk][jr];
            c[static_cast<size_t>(r * n + k)] = value * scale[static_cast<size_t>(r)] * scale[static_cast<size_t>(k)];
        }
    std::vector<double> w;
    std::vector<double> v;
    SymmetricEigen(c, n, w, v);
    std::vector<bool> takesPart(static_cast<size_t>(n), false);
    for (int e = 0; e < n; ++e) {
        if (!(w[static_cast<size_t>(e)] < kCollinearLimit))
            continue;
        double largest = 0.0;
        for (int r = 0; r < n; ++r)
            largest = std::max(largest, std::fabs(v[static_cast<size_t>(r * n + e)]));
        for (int r = 0; r < n; ++r)
            if (std::fabs(v[static_cast<size_t>(r * n + e)]) >= kTakesPart * largest)
                takesPart[static_cast<size_t>(r)] = true;
    }
    for (int r = 0; r < n; ++r)
        if (takesPart[static_cast<size_t>(r)])
            named.push_back(freeIdx_[static_cast<size_t>(rows[static_cast<size_t>(r)] - 1)]);
    return named;
}
