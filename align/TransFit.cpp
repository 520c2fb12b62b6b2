// Least-squares fits of the matcher's transforms from star pairs: normal
// equations of the polynomial bases solved by Gaussian elimination, and the
// similarity forms (one rotation, one scale) the alignment usually asks for.
#include "align/TransFit.h"

#include <cmath>
#include <numbers>

#include "align/MatchMessage.h"
#include "align/MatchStar.h"

namespace {

constexpr double kTiny = 1e-12;

// The angle plus a multiple of 2 pi that lies nearest to ref. Averages of
// angles are taken around the first one: a rotation near 180 degrees gives
// angles near +pi and -pi, whose plain mean would be near 0.
double WrapNear(double angle, double ref)
{
    constexpr double twoPi = 2.0 * std::numbers::pi;
    return angle - twoPi * std::round((angle - ref) / twoPi);
}

// The inverse scale, snapped to the nearest integer within 0.1 % of it.
double SnapFitScale(double s)
{
    const double r = std::round(s);
    return std::fabs(1.0 - r / s) < 0.001 ? r : s;
}

// Similarity by least squares: u = A + a x - b y, v = I + b x + a y with
// a = cos t / s and b = sin t / s. About the centroids of both star sets
// the normal equations decouple:
//   a = sum(x' u' + y' v') / sum(x'^2 + y'^2),
//   b = sum(x' v' - y' u') / sum(x'^2 + y'^2),
// and the offsets follow from the centroids. The inverse scale s may be
// snapped to an integer (mode 1). False when the master stars all lie on
// one point.
bool FitSimilarity(std::span<const FitPair> p, TRANS& t, int mode)
{
    if (p.empty())
        return false;
    double n = 0.0, mx = 0.0, my = 0.0, mu = 0.0, mv = 0.0;
    for (const FitPair& q : p) {
        n += q.w;
        mx += q.w * q.x, my += q.w * q.y, mu += q.w * q.u, mv += q.w * q.v;
    }
    if (!(n > 0.0))
        return false;
    mx /= n, my /= n, mu /= n, mv /= n;
    double norm = 0.0, sa = 0.0, sb = 0.0;
    for (const FitPair& q : p) {
        const double x = q.x - mx, y = q.y - my, u = q.u - mu, v = q.v - mv;
        norm += q.w * (x * x + y * y);
        sa += q.w * (x * u + y * v);
        sb += q.w * (x * v - y * u);
    }
    if (!(norm > 0.0) || (sa == 0.0 && sb == 0.0))
        return false;
    double a = sa / norm, b = sb / norm;
    if (mode & MatchModeRoundScale) {
        const double scale = 1.0 / std::hypot(a, b);
        const double snapped = SnapFitScale(scale);
        a *= scale / snapped;
        b *= scale / snapped;
    }
    t.B = t.K = a;
    t.C = -b;
    t.J = b;
    t.A = mu - a * mx + b * my;
    t.I = mv - b * mx - a * my;
    return true;
}

// Normal equations of a polynomial basis: matrix of sums f_i f_j and the
// right sides f_i u and f_i v.
template <size_t Size, typename Basis>
struct NormalSums {
    double matrix[Size][Size] = {};
    double rhsU[Size] = {};
    double rhsV[Size] = {};

    NormalSums(std::span<const FitPair> pairs, Basis basis)
    {
        double f[Size];
        for (const FitPair& p : pairs) {
            basis(p.x, p.y, f);
            for (size_t i = 0; i < Size; ++i) {
                const double wf = p.w * f[i];
                for (size_t j = 0; j < Size; ++j)
                    matrix[i][j] += wf * f[j];
                rhsU[i] += wf * p.u;
                rhsV[i] += wf * p.v;
            }
        }
    }

    // Solves for the coefficients marked free, the others held at their
    // values in coeff (their columns moved to the right side).
    bool Solve(const double (&rhs)[Size], const bool (&isFree)[Size], double (&coeff)[Size],
               std::string& message) const
    {
        std::vector<size_t> index;
        for (size_t i = 0; i < Size; ++i)
            if (isFree[i])
                index.push_back(i);
        const int k = static_cast<int>(index.size());
        std::vector<double> a(static_cast<size_t>(k * k));
        std::vector<double> b(static_cast<size_t>(k));
        for (int r = 0; r < k; ++r) {
            const size_t i = index[static_cast<size_t>(r)];
            double right = rhs[i];
            for (size_t j = 0; j < Size; ++j)
                if (!isFree[j])
                    right -= matrix[i][j] * coeff[j];
            b[static_cast<size_t>(r)] = right;
            for (int c = 0; c < k; ++c)
                a[static_cast<size_t>(r * k + c)] = matrix[i][index[static_cast<size_t>(c)]];
        }
        if (gauss_matrix(a, k, b, message) != 0)
            return false;
        for (int r = 0; r < k; ++r)
            coeff[index[static_cast<size_t>(r)]] = b[static_cast<size_t>(r)];
        return true;
    }
};

void LinearBasis(double x, double y, double* f)
{
    f[0] = x;
    f[1] = y;
    f[2] = 1.0;
}

void QuadraticFitBasis(double x, double y, double* f)
{
    f[0] = 1.0;
    f[1] = x;
    f[2] = y;
    f[3] = x * x;
    f[4] = x * y;
    f[5] = y * y;
}

void CubicBasis(double x, double y, double* f)
{
    QuadraticFitBasis(x, y, f);
    const double r2 = x * x + y * y;
    f[6] = x * r2;
    f[7] = y * r2;
}

} // namespace

int gauss_matrix(std::vector<double>& a, int n, std::vector<double>& b, std::string& message)
{
    const auto at = [&](int r, int c) -> double& { return a[static_cast<size_t>(r * n + c)]; };
    std::vector<double> scale(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j)
            big = std::fmax(big, std::fabs(at(i, j)));
        if (big == 0.0) {
            SetMatchMessage(message, "gauss_matrix: biggest val in row %d is zero", i);
            return 1;
        }
        scale[static_cast<size_t>(i)] = big;
    }
    for (int i = 0; i + 1 < n; ++i) {
        int pivot = i;
        double best = std::fabs(at(i, i)) / scale[static_cast<size_t>(i)];
        for (int k = i + 1; k < n; ++k) {
            const double q = std::fabs(at(k, i)) / scale[static_cast<size_t>(k)];
            if (q > best) {
                best = q;
                pivot = k;
            }
        }
        if (pivot != i) {
            for (int j = i; j < n; ++j)
                std::swap(at(i, j), at(pivot, j));
            std::swap(b[static_cast<size_t>(i)], b[static_cast<size_t>(pivot)]);
            std::swap(scale[static_cast<size_t>(i)], scale[static_cast<size_t>(pivot)]);
        }
        if (std::fabs(at(i, i)) / scale[static_cast<size_t>(i)] < kTiny) {
            SetMatchMessage(message, "gauss_matrix: Y: row %d has tiny value %f / %f", i, at(i, i),
                            scale[static_cast<size_t>(i)]);
            return 1;
        }
        for (int k = i + 1; k < n; ++k) {
            const double factor = at(k, i) / at(i, i);
            for (int j = i + 1; j < n; ++j)
                at(k, j) -= factor * at(i, j);
            b[static_cast<size_t>(k)] -= factor * b[static_cast<size_t>(i)];
        }
    }
    const double last = std::fabs(at(n - 1, n - 1)) / scale[static_cast<size_t>(n - 1)];
    if (last < kTiny) {
        SetMatchMessage(message, "gauss_matrix: Z: row %d has tiny value %f / %f", n,
                        at(n - 1, n - 1), scale[static_cast<size_t>(n - 1)]);
        return 1;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[static_cast<size_t>(i)];
        for (int j = i + 1; j < n; ++j)
            sum -= at(i, j) * b[static_cast<size_t>(j)];
        b[static_cast<size_t>(i)] = sum / at(i, i);
    }
    return 0;
}

void ForceSimilarity(double& B, double& C, double& J, double& K, bool round)
{
    const double first = std::atan2(-C, B);
    const double angle = (first + WrapNear(std::atan2(J, K), first)) / 2.0;
    double l = std::sqrt((1.0 / (B * B + C * C) + 1.0 / (J * J + K * K)) / 2.0);
    if (round)
        l = SnapFitScale(l);
    B = std::cos(angle) / l;
    C = -std::sin(angle) / l;
    J = std::sin(angle) / l;
    K = std::cos(angle) / l;
}

int calc_trans_linear(std::span<const FitPair> pairs, TRANS& t, int mode, std::string& message)
{
    if ((mode & MatchModeSimilarity) && FitSimilarity(pairs, t, mode))
        return 0;
    const NormalSums<3, decltype(&LinearBasis)> sums(pairs, &LinearBasis);
    const bool allFree[3] = {true, true, true};
    double cu[3] = {}, cv[3] = {};
    if (!sums.Solve(sums.rhsU, allFree, cu, message)) {
        SetMatchMessage(message, "calc_trans_linear: can't solve for coeffs A,B,C ");
        return 1;
    }
    if (!sums.Solve(sums.rhsV, allFree, cv, message)) {
        SetMatchMessage(message, "calc_trans_linear: can't solve for coeffs D,E,F ");
        return 1;
    }
    t.B = cu[0];
    t.C = cu[1];
    t.A = cu[2];
    t.J = cv[0];
    t.K = cv[1];
    t.I = cv[2];
    if (mode & (MatchModeRoundScale | MatchModeSimilarity)) {
        ForceSimilarity(t.B, t.C, t.J, t.K, (mode & MatchModeRoundScale) != 0);
        // The offsets that go with the new linear part: the sums of x, y,
        // u and v sit in the basis' constant row.
        const double n = sums.matrix[2][2];
        t.A = (sums.rhsU[2] - t.B * sums.matrix[2][0] - t.C * sums.matrix[2][1]) / n;
        t.I = (sums.rhsV[2] - t.J * sums.matrix[2][0] - t.K * sums.matrix[2][1]) / n;
    }
    return 0;
}

int calc_trans_quadratic(std::span<const FitPair> pairs, TRANS& t, std::string& message)
{
    const NormalSums<6, decltype(&QuadraticFitBasis)> sums(pairs, &QuadraticFitBasis);
    const bool allFree[6] = {true, true, true, true, true, true};
    double cu[6] = {}, cv[6] = {};
    if (!sums.Solve(sums.rhsU, allFree, cu, message)) {
        SetMatchMessage(message, "calc_trans_quadratic: can't solve for coeffs A,B,C,D,E,F ");
        return 1;
    }
    if (!sums.Solve(sums.rhsV, allFree, cv, message)) {
        SetMatchMessage(message, "calc_trans_quadratic: can't solve for coeffs G,H,I,J,K,L ");
        return 1;
    }
    double* xs[6] = {&t.A, &t.B, &t.C, &t.D, &t.E, &t.F};
    double* ys[6] = {&t.I, &t.J, &t.K, &t.L, &t.M, &t.N};
    for (int i = 0; i < 6; ++i) {
        *xs[i] = cu[i];
        *ys[i] = cv[i];
    }
    return 0;
}

int calc_trans_cubic(std::span<const FitPair> pairs, TRANS& t, int mode, std::string& message)
{
    const NormalSums<8, decltype(&CubicBasis)> sums(pairs, &CubicBasis);
    bool isFree[8] = {true, true, true, true, true, true, true, true};
    double cu[8] = {}, cv[8] = {};
    bool solved = true;
    if (mode & (MatchModeFixedLinear | MatchModeSimilarity)) {
        // The linear part is held: the identity, or a linear fit's.
        TRANS linear = t;
        linear.A = linear.C = linear.I = linear.J = 0.0;
        linear.B = linear.K = 1.0;
        if (!(mode & MatchModeFixedLinear) && calc_trans_linear(pairs, linear, mode, message) != 0)
            solved = false;
        cu[0] = linear.A, cu[1] = linear.B, cu[2] = linear.C;
        cv[0] = linear.I, cv[1] = linear.J, cv[2] = linear.K;
        isFree[0] = isFree[1] = isFree[2] = false;
        solved = solved && sums.Solve(sums.rhsU, isFree, cu, message) &&
                 sums.Solve(sums.rhsV, isFree, cv, message);
    } else {
        solved = sums.Solve(sums.rhsU, isFree, cu, message) &&
                 sums.Solve(sums.rhsV, isFree, cv, message);
        if (solved && (mode & MatchModeRoundScale)) {
            // Snap the linear part to a similarity and fit the rest again.
            ForceSimilarity(cu[1], cu[2], cv[1], cv[2], true);
            isFree[1] = isFree[2] = false;
            solved = sums.Solve(sums.rhsU, isFree, cu, message) &&
                     sums.Solve(sums.rhsV, isFree, cv, message);
        }
    }
    if (!solved) {
        SetMatchMessage(message, "calc_trans_cubic: can't solve for coeffs A..P ");
        return 1;
    }
    double* xs[8] = {&t.A, &t.B, &t.C, &t.D, &t.E, &t.F, &t.G, &t.H};
    double* ys[8] = {&t.I, &t.J, &t.K, &t.L, &t.M, &t.N, &t.O, &t.P};
    for (int i = 0; i < 8; ++i) {
        *xs[i] = cu[i];
        *ys[i] = cv[i];
    }
    return 0;
}

int calc_trans(int n, std::span<const MatchStar> masters, std::span<const MatchStar> images,
               std::span<const int> winnersA, std::span<const int> winnersB, TRANS& trans,
               int mode, std::string& message)
{
    std::vector<FitPair> pairs(static_cast<size_t>(n));
    bool weighed = true;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const MatchStar& a = masters[static_cast<size_t>(winnersA[i])];
        const MatchStar& b = images[static_cast<size_t>(winnersB[i])];
        pairs[i] = FitPair{a.x, a.y, b.x, b.y};
        weighed = weighed && a.spread > 0.0 && b.spread > 0.0;
    }
    if (weighed)
        for (size_t i = 0; i < pairs.size(); ++i)
            pairs[i].w = 1.0 / (masters[static_cast<size_t>(winnersA[i])].spread +
                                images[static_cast<size_t>(winnersB[i])].spread);
    switch (trans.order) {
    case 1:
        if (calc_trans_linear(pairs, trans, mode, message) == 0)
            return 0;
        SetMatchMessage(message, "calc_trans: calc_trans_linear returns with error");
        return 1;
    case 2:
        if (calc_trans_quadratic(pairs, trans, message) == 0)
            return 0;
        SetMatchMessage(message, "calc_trans: calc_trans_quadratic returns with error");
        return 1;
    case 3:
        if (calc_trans_cubic(pairs, trans, mode, message) == 0)
            return 0;
        SetMatchMessage(message, "calc_trans: calc_trans_cubic returns with error");
        return 1;
    default:
        return 1;
    }
}
