// Complex error function: the entry reduces z to the first quadrant w, picks
// an evaluator of erfc(w) by |w| and the position of w, and maps the result
// back by sign changes. Term counts are derived from the precision in bits so
// that every truncated series stays below 2^-(P + 2) relative.
#include "base/ComplexErf.h"

#include <cmath>
#include <complex>

#include "base/ArryEngineRules.h"

namespace {

using Cx = std::complex<double>;

constexpr int kP = kErfPrecisionBits;
constexpr double kTwoOverSqrtPi = 1.1283791670955126;
constexpr double kOneOverSqrtPi = 0.5641895835477563;
// Radius beyond which the asymptotic expansion (or the shift onto it) pays:
// d = sqrt(0.7 (P + 1)).
const double kRadius = std::sqrt(0.7 * (kP + 1));
// Newton iterations are capped so that a NaN can never keep them running.
constexpr int kMaxNewton = 100;

Cx Div(const Cx& x, const Cx& y)
{
    const ArryCplx q = arry_rules::CplxDiv({x.real(), x.imag()}, {y.real(), y.imag()});
    return {q.re, q.im};
}

Cx Exp(const Cx& z)
{
    const ArryCplx e = arry_rules::CplxExp({z.real(), z.imag()});
    return {e.re, e.im};
}

Cx Load(const double* p) { return {p[0], p[1]}; }

void Store(double* p, const Cx& z)
{
    p[0] = z.real();
    p[1] = z.imag();
}

// The number of series terms for |w|^2 = q: the n where the terms of the
// series fall below 2^-P, found by Newton's method on
//   n ln(q / n) - ... = 0 (with g = 2n + 1, h = ln(2.9524924 / g * q / n)).
int TermCount(double q, double n, double l)
{
    for (int it = 0; it < kMaxNewton; ++it) {
        const double g = 2 * n + 1;
        const double h = std::log(2.9524924 / g * q / n);
        const double next = (n - g * n * (h + 2 * n + l)) / (std::log(q / n) * g * 2 * n - 2 * n - g);
        if (!(std::fabs(next - n) >= 0.001)) {
            n = next;
            break;
        }
        n = next;
    }
    if (!(n >= 0))
        return 0;
    return n > 1e6 ? 1000000 : static_cast<int>(n);
}

}  // namespace

void ComplexErfcTaylor(double* result, const double* wp)
{
    const Cx w = Load(wp);
    const double a = w.real(), b = w.imag();
    const double q = std::norm(w);
    const int n = TermCount(q, kP / 8 + 5.6 * q, (kP - 1.4 * (b * b - a * a)) * 1.3862944) + 4;
    // Maclaurin series of erf times sqrt(pi) / 2:
    //   T_k = T_(k-1) (-w^2) (2k - 1) / (k (2k + 1)).
    const Cx mw2 = -w * w;
    Cx t = w;
    Cx sum = w;
    for (int k = 1; k < n; ++k) {
        t = t * mw2 * (static_cast<double>(2 * k - 1) / (static_cast<double>(k) * (2 * k + 1)));
        sum += t;
    }
    Store(result, 1.0 - kTwoOverSqrtPi * sum);
}

void ComplexErfcExpSeries(double* result, const double* wp)
{
    const Cx w = Load(wp);
    const double q = std::norm(w);
    const int n = TermCount(q, kP / 8 + 5.6 * q, kP * 1.3862944) + 14;
    // erf(w) = 2/sqrt(pi) e^(-w^2) sum 2^k w^(2k+1) / (2k + 1)!!.
    const Cx w2 = 2.0 * w * w;
    Cx t = w;
    Cx sum = w;
    for (int k = 1; k < n; ++k) {
        t = t * w2 / static_cast<double>(2 * k + 1);
        sum += t;
    }
    Store(result, 1.0 - kTwoOverSqrtPi * Exp(-w * w) * sum);
}

bool ComplexErfcAsymptotic(double* result, const double* wp)
{
    const Cx w = Load(wp);
    const double twoQ = 2 * std::norm(w);
    // Count the terms until their bound t falls below 2^-(P + 2); the terms
    // grow again once (2k - 1) exceeds 2|w|^2, and then there is no result.
    double t = 1.8 * std::abs(w);
    int n = 1;
    int j = 1;
    const double tol = std::ldexp(1.0, -(kP + 2));
    while (t > tol) {
        if (j > twoQ)
            return false;
        t = t * j / twoQ;
        ++n;
        j += 2;
    }
    // erfc(w) ~ e^(-w^2) / (sqrt(pi) w) sum (2k - 1)!! q^k, q = -1 / (2 w^2):
    // term k is term k - 1 times (2k - 1) q, so the factors run 3, 5, 7, ...
    const Cx q = Div(-1.0, 2.0 * w * w);
    Cx sum = 1.0 + q;
    Cx term = q;
    for (int i = 0, k = 3; i < n - 2; ++i, k += 2) {
        term = term * static_cast<double>(k) * q;
        sum += term;
    }
    Store(result, Div(kOneOverSqrtPi, w * Exp(w * w)) * sum);
    return true;
}

void ComplexErfcShifted(double* result, const double* wp, const double* sp)
{
    const Cx w = Load(wp);
    const Cx s = Load(sp);
    // erfc(w) - erfc(s) = 2/sqrt(pi) e^(-m^2) J, J = integral over u from -H
    // to H of e^(-2mu - u^2) = sum_k (-1)^k G_2k / k!, G_n = the integral of
    // u^n e^(-2mu), with m = (w + s) / 2 and 2H = s - w.
    const double h = (s.real() - w.real()) / 2;
    const Cx m = (w + s) / 2.0;
    const double kk = h * h;
    const Cx z = {(w.real() + s.real()) * h, (w.imag() + s.imag()) * h};
    const Cx qq = z * z / 2.0;
    const Cx ep = Exp(z);
    const Cx em = Div(1.0, ep);
    const Cx d = ep - em;
    const Cx sPlus = ep + em;
    const Cx q = Div(d, 2.0 * m);
    const Cx g = h * (d * m);

    // Highest order N from Newton's method, lowest backward order L.
    const double extra = m.real() * (2.776 * h);
    const int pp = kP + (extra > 0 && extra < 1e6 ? static_cast<int>(extra) : 0);
    const double v = 2 * m.real() * h + 0.7 * kP + 0.1;
    double big = 2 * kk + static_cast<int>((pp + 16) / 2);
    for (int it = 0; it < kMaxNewton; ++it) {
        const double next = big * (std::log(big) - big - v) / (big * std::log(kk / big) - 1);
        const bool done = !(std::fabs(next - big) >= 0.01);
        big = next;
        if (done)
            break;
    }
    const int nMax = (big >= 0 && big < 1e6 ? static_cast<int>(big) : 0) + 2;
    const int low = static_cast<int>(std::fmin(nMax, std::norm(m)));

    // Backward recurrence from order N down to L + 1 (T = G_2j / H^(2j+1)).
    Cx a = static_cast<double>(nMax + 1) * sPlus - g;
    Cx t = a / (static_cast<double>(2 * nMax + 1) * (nMax + 1));
    Cx u = t / static_cast<double>(nMax) * kk;
    for (int j = nMax - 1; j > low; --j) {
        a -= sPlus;
        t = (t * qq + a) / (static_cast<double>(2 * j + 1) * (j + 1));
        u = ((nMax - j) % 2 ? u - t : u + t) * kk / static_cast<double>(j);
    }

    // Forward recurrence for orders 0 to L (F = G_2k / k!).
    const Cx r = Div(1.0, 2.0 * m * m);
    Cx f = q;
    Cx sum = q;
    double c = h;
    Cx b = g;
    for (int k = 1; k <= low; ++k) {
        b -= sPlus;
        c /= k;
        f = (c * b + static_cast<double>(2 * k - 1) * f) * r;
        sum = k % 2 ? sum - f : sum + f;
        c *= kk;
    }
    const Cx j = nMax % 2 == 0 ? sum + u * c : sum - u * c;
    Store(result, kTwoOverSqrtPi * Exp(-m * m) * j);
}

void ComplexErf(double* result, const double* z, int mode)
{
    const double x = z[0], y = z[1];
    if (!std::isfinite(x) || !std::isfinite(y) || (mode != 0 && mode != 1)) {
        result[0] = result[1] = NAN;
        return;
    }
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double w[2] = {ax, ay};
    const double r = std::hypot(ax, ay);
    double res[2] = {1.0, 0.0};
    // The Taylor series sums terms of up to e^(r^2) to a result of order 1,
    // and erfc = 1 - (series) cancels where erfc is small: both lose the
    // 32 bits for r >= 3 and, for erfc, where Re w dominates beyond 2.5.
    // There erfc(w) is the expansion at s = w + a real shift plus the
    // integral from w to s, which involves no cancellation.
    if (r < 1e-13) {
        // erfc(w) = 1 to double precision.
    } else if (r < 3 && !(ax > 2.5 && ax > ay)) {
        ComplexErfcTaylor(res, w);
    } else {
        bool done = false;
        if (r >= 3 && r - 0.5 * std::log(25 * r) >= kRadius)
            done = ComplexErfcAsymptotic(res, w);
        if (!done) {
            // |s|^2 = 0.5 ln(8r) + 0.5 r^2 + d^2 is at least 29, where the
            // expansion always converges.
            const double radicand = 0.5 * std::log(8 * r) + 0.5 * (ax * ax - ay * ay) + kRadius * kRadius;
            if (radicand >= 0) {
                const double s[2] = {std::sqrt(radicand), ay};
                double shifted[2];
                (void)ComplexErfcAsymptotic(res, s);  // converges there (see above)
                ComplexErfcShifted(shifted, w, s);
                res[0] += shifted[0];
                res[1] += shifted[1];
            } else {
                // Far above the diagonal: the series terms share the sign
                // of the (huge) result.
                ComplexErfcTaylor(res, w);
            }
        }
    }
    const double g = res[0], f = res[1];
    if (mode == 1) {
        result[0] = x < 0 ? 2 - g : g;
        result[1] = y < 0 ? -f : f;
    } else {
        result[0] = x < 0 ? g - 1 : 1 - g;
        result[1] = y >= 0 ? -f : f;
    }
}
