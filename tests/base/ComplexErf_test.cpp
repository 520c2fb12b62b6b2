/*
 * Checks ComplexErf and the evaluators declared with it against references computed in long
 * double. ErfSeries sums up from zero and serves small arguments or those near the imaginary axis;
 * ErfcFraction serves larger arguments with a positive real part. Where a test needs the other
 * function, it takes one minus the reference. The differences go through ScaledError and are held
 * to one tolerance, kTol, while symmetries are compared for exact equality.
 */
#include "base/ComplexErf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace ORV_UNITY_ID {

namespace {

using Lx = std::complex<long double>;

// erf(z) by its Maclaurin series in long double. The terms reach about
// e^|z|^2, so the sum is good to 1e-19 e^|z|^2 absolute.
Lx ErfSeries(Lx z)
{
    // t holds z(-z^2)^n / n! and is carried from step to step; the division by 2n + 1 goes into
    // term alone, so it never builds up in t.
    const Lx mz2 = -z * z;
    Lx t = z;
    Lx sum = z;
    for (int n = 1; n < 4000; ++n) {
        t *= mz2 / static_cast<long double>(n);
        const Lx term = t / static_cast<long double>(2 * n + 1);
        sum += term;
        // Terms can grow until n is about |z|^2, which is what std::norm returns, so smallness
        // counts only after that. For z = 0 the strict comparison never holds; the loop runs out
        // and the sum stays 0.
        if (n > std::norm(z) && std::abs(term) < 1e-24L * std::abs(sum))
            break;
    }
    return sum * (2.0L / std::sqrt(3.14159265358979323846264338327950288L));
}

// erfc(z) for Re z > 0 by Laplace's continued fraction, evaluated backward:
// erfc(z) = e^(-z^2) / sqrt(pi) / (z + (1/2) / (z + 1 / (z + (3/2) / (z + ...)))).
Lx ErfcFraction(Lx z)
{
    // The fraction is cut off at depth 6000 with z as its innermost value and worked outward, so
    // the last step, k = 1, adds the outermost (1/2) / f.
    Lx f = z;
    for (int k = 6000; k >= 1; --k)
        f = z + (static_cast<long double>(k) / 2) / f;
    return std::exp(-z * z) / std::sqrt(3.14159265358979323846264338327950288L) / f;
}

// Mode 0 asks for erf and mode 1 for erfc; the result comes back as a pair of real and imaginary
// part.
std::complex<double> Erf(double x, double y, int mode)
{
    const double z[2] = {x, y};
    double r[2];
    ComplexErf(r, z, mode);
    return {r[0], r[1]};
}

// The error of got against ref scaled by max(|ref|, floor): relative away
// from zeros, absolute (floor 1) where the function passes near zero.
double ScaledError(std::complex<double> got, Lx ref, long double floor)
{
    // The result is widened before subtracting, so the reference is not rounded to double first.
    // With floor 0 the error is purely relative, which needs a reference other than zero.
    const Lx g(got.real(), got.imag());
    return static_cast<double>(std::abs(g - ref) / std::max(std::abs(ref), floor));
}

// 2^-34 is about 5.8e-11.
const double kTol = std::ldexp(1.0, -34);

}  // namespace

TEST(ComplexErf, RealArgumentsMatchLongDoubleErf)
{
    // The step is 1/16, exact in binary, so the loop hits 0 and both ends without drift.
    for (double x = -12; x <= 12; x += 0.0625) {
        const std::complex<double> e = Erf(x, 0, 0);
        const std::complex<double> c = Erf(x, 0, 1);
        const long double re = std::erf(static_cast<long double>(x));
        const long double rc = std::erfc(static_cast<long double>(x));
        EXPECT_LE(std::fabs(e.real() - re), kTol * std::max(std::fabs(re), 1.0L)) << x;
        // erfc is held to a relative error, since an absolute bound would accept 0 for the tiny
        // values at large x.
        EXPECT_LE(std::fabs(c.real() - rc), kTol * std::fabs(rc)) << x;
        EXPECT_EQ(e.imag(), 0.0);
    }
    // Far in the tail erfc is tiny but not 0.
    EXPECT_NEAR(Erf(10, 0, 1).real() / 2.088487583762545e-45, 1.0, kTol);
    // erfc(26) is near 1e-295, still a normal double.
    EXPECT_NEAR(Erf(26, 0, 1).real() / static_cast<double>(std::erfc(26.0L)), 1.0, kTol);
}

TEST(ComplexErf, GridMatchesHighPrecisionReference)
{
    double worst = 0;
    for (double x = 0; x <= 9; x += 0.25) {
        for (double y = 0; y <= 9; y += 0.25) {
            const Lx z(x, y);
            const double r2 = x * x + y * y;
            const std::complex<double> e = Erf(x, y, 0);
            const std::complex<double> c = Erf(x, y, 1);
            // Here the fraction gives erfc directly, so even tiny values are checked relatively.
            // Below, erfc is one minus the series, which loses digits when erf is near 1, so that
            // branch uses floor 1.
            if (x >= 1 && r2 >= 9) {
                const Lx rc = ErfcFraction(z);
                const double errc = ScaledError(c, rc, 0);
                const double erre = ScaledError(e, 1.0L - rc, 1);
                EXPECT_LE(errc, kTol) << x << " " << y;
                EXPECT_LE(erre, kTol) << x << " " << y;
                worst = std::max({worst, errc, erre});
            } else {
                // |erf| grows along the imaginary axis and the allowed series error grows with it:
                // at (0, 4) erf is about 1.3e6, allowing 7.5e-8 against a series error near 9e-13.
                const Lx re = ErfSeries(z);
                // The series is exact to 1e-19 e^|z|^2; use it where that is
                // far below the tolerance.
                if (1e-19 * std::exp(r2) > 1e-3 * kTol * std::max(1.0L, std::abs(re)))
                    continue;
                const double erre = ScaledError(e, re, 1);
                const double errc = ScaledError(c, 1.0L - re, 1);
                EXPECT_LE(erre, kTol) << x << " " << y;
                EXPECT_LE(errc, kTol) << x << " " << y;
                worst = std::max({worst, erre, errc});
            }
        }
    }
    RecordProperty("WorstScaledError", std::to_string(worst));
}

TEST(ComplexErf, LargeArgumentsMatchContinuedFraction)
{
    // Results of e^(x^2 - y^2) magnitude, all within the double range.
    const double pts[][2] = {{26, 0.5}, {12, 20}, {40, 40}, {5, 25}, {25, 5}, {1.5, 15}, {100, 99.5}, {0.2, 12}};
    // At (100, 99.5) the squares are near 10000 and their exponentials alone leave the double
    // range, yet they differ by only 99.75.
    for (const auto& p : pts) {
        const Lx rc = ErfcFraction(Lx(p[0], p[1]));
        EXPECT_LE(ScaledError(Erf(p[0], p[1], 1), rc, 0), kTol) << p[0] << " " << p[1];
    }
}

TEST(ComplexErf, SymmetriesAreExact)
{
    const double pts[][2] = {{0.3, 0.7}, {2.5, 1.5}, {4, 6}, {0.01, 5}, {7, 0.2}};
    for (const auto& p : pts) {
        const std::complex<double> e = Erf(p[0], p[1], 0);
        EXPECT_EQ(Erf(-p[0], -p[1], 0), -e);
        EXPECT_EQ(Erf(p[0], -p[1], 0), std::conj(e));
        const std::complex<double> c = Erf(p[0], p[1], 1);
        EXPECT_EQ(Erf(p[0], -p[1], 1), std::conj(c));
        // erfc(-z) = 2 - erfc(z) with z = x - iy, which is why the right side takes the negated
        // imaginary part.
        EXPECT_EQ(Erf(-p[0], p[1], 1).real(), 2 - Erf(p[0], -p[1], 1).real());
    }
}

TEST(ComplexErf, SpecialValues)
{
    EXPECT_EQ(Erf(0, 0, 0), std::complex<double>(0, 0));
    EXPECT_EQ(Erf(0, 0, 1), std::complex<double>(1, 0));
    // erf(1 + 8i) is of order e^63.
    const std::complex<double> big = Erf(1, 8, 0);
    // e^63 is about 2.3e27; divided by sqrt(pi) |z|, about 14.3, it leaves roughly 1.6e26.
    EXPECT_GT(std::abs(big), 1e26);
    const Lx ref = ErfSeries(Lx(1, 8));
    EXPECT_LE(ScaledError(big, ref, 0), kTol);
    const std::complex<double> nan = Erf(NAN, 1, 0);
    EXPECT_TRUE(std::isnan(nan.real()) && std::isnan(nan.imag()));
    // An infinite argument gives NaN in both parts, even on the real axis where erfc has a limit.
    const std::complex<double> inf = Erf(INFINITY, 0, 1);
    EXPECT_TRUE(std::isnan(inf.real()) && std::isnan(inf.imag()));
    // A mode other than 0 or 1 is answered with NaN.
    EXPECT_TRUE(std::isnan(Erf(1, 1, 2).real()));
}

TEST(ComplexErf, EvaluatorsMatchReferenceInTheirRegions)
{
    const double pts[][2] = {{0.5, 0.2}, {1.5, 0.5}, {2, 1}, {2.9, 0.3}};
    for (const auto& p : pts) {
        const Lx ref = 1.0L - ErfSeries(Lx(p[0], p[1]));
        double r[2];
        // Called directly, so both evaluators are tested at the same points whichever one
        // ComplexErf would choose there.
        ComplexErfcExpSeries(r, p);
        EXPECT_LE(ScaledError({r[0], r[1]}, ref, 1), kTol) << p[0] << " " << p[1];
        ComplexErfcTaylor(r, p);
        EXPECT_LE(ScaledError({r[0], r[1]}, ref, 1), kTol) << p[0] << " " << p[1];
    }
    const double w[2] = {3.2, 1.1};
    const double s[2] = {5.6, 1.1};
    double d[2];
    // The result is erfc(w) - erfc(s). The second term is about 4e-10 of the first, above the
    // tolerance, so leaving it out would fail.
    ComplexErfcShifted(d, w, s);
    const Lx ref = ErfcFraction(Lx(w[0], w[1])) - ErfcFraction(Lx(s[0], s[1]));
    EXPECT_LE(ScaledError({d[0], d[1]}, ref, 0), kTol);
    double a[2];
    const double small[2] = {2, 0.5};
    EXPECT_FALSE(ComplexErfcAsymptotic(a, small));  // diverges before it converges
}

}  // namespace ORV_UNITY_ID
