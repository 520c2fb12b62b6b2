// Global polynomial surfaces: the fit coordinates and their extension, the
// coefficients against a long-double solve of the normal equations on the
// same rejected samples, every sample rejected, the same bits on one and
// many threads, and the surface values.
#include "calib/PolySurface.h"

#include "base/Arry.h"
#include "base/Polynomial.h"
#include "base/RadialPolynomial.h"
#include "calib/FitSamples.h"
#include "tests/calib/MasterImages.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// An order-2 sky over the fit coordinates with noise and a few bright stars.
Arry SeededSky(int w, int h, uint32_t seed)
{
    std::mt19937 rng(seed);
    // One pixel in 500 becomes a star, and the noise stays within 40 counts.
    std::uniform_int_distribution<int> noise(-40, 40), star(0, 499);
    return MasterImage(w, h, [&](int i, int j) {
        // Repeats the coordinates that SetFitAxes gives: x from -1 to 1, y within ±h / w. Both
        // dimensions must exceed 1, or the division is by zero.
        const double x = -1.0 + 2.0 * i / (w - 1), y = (-1.0 + 2.0 * j / (h - 1)) * h / w;
        // For h ≤ w the sky stays between 2230 and 4570. Times 0.8 to 1.3 and with noise it
        // neither drops below zero nor comes near the star level, so the cast does not wrap and a
        // limit of 20000 separates the two.
        const double s = 3000 + 400 * x - 250 * y + 300 * x * x - 120 * x * y + 500 * y * y;
        // Noise and star are drawn in separate statements for every pixel, which fixes their order
        // in the random sequence.
        const int n = noise(rng);
        const bool bright = star(rng) == 0;
        auto ch = [&](double f) { return uint16_t(bright ? 50000 : std::lround(s * f) + n); };
        // Different factors per channel make a fit of the wrong plane visible in the coefficients.
        return dRGB16Pixel(ch(1.0), ch(0.8), ch(1.3));
    });
}

std::vector<double> Axis(const Arry& a)
{
    std::vector<double> v;
    for (uint32_t i = 0; i < a.GetDimSize(0); ++i)
        v.push_back(a.GetDouble1D(i));
    return v;
}

// The normal equations over the accepted samples in long double, solved by
// Gaussian elimination with partial pivoting.
std::vector<double> ReferenceFit(const Arry& img, const std::vector<double>& xs, const std::vector<double>& ys,
                                 int order, int plane, const ChannelSelection& sel, uint16_t limit)
{
    // Counts the terms x^p · y^q with p + q ≤ order: 6 for order 2, 21 for order 5.
    const int n = (order + 1) * (order + 2) / 2;
    std::vector<long double> a(size_t(n) * n, 0.0L), b(static_cast<size_t>(n), 0.0L), t(static_cast<size_t>(n));
    for (size_t i = 0; i < xs.size(); ++i)
        for (size_t j = 0; j < ys.size(); ++j) {
            // A rejected sample comes back as NaN and must be left out of both sides of the
            // equations; one NaN added to a sum would spoil the whole solution.
            const double v = FitSample(PixelAt(img, int(i), int(j)).Bits(), plane, sel, limit, 0);
            if (std::isnan(v))
                continue;
            // The power of x runs fastest: 1, x, x², y, xy, y² for order 2. The coefficients are
            // compared by index, so this order has to match that of FitGlobalPolynomial.
            for (int q = 0, k = 0; q <= order; ++q)
                for (int p = 0; p + q <= order; ++p, ++k)
                    t[k] = std::pow((long double)xs[i], p) * std::pow((long double)ys[j], q);
            for (int r = 0; r < n; ++r) {
                b[r] += t[r] * v;
                for (int c = 0; c < n; ++c)
                    a[size_t(r) * n + c] += t[r] * t[c];
            }
        }
    // Clears the column above the pivot as well as below it, so no back substitution is needed
    // afterwards.
    for (int col = 0; col < n; ++col) {
        int piv = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(a[size_t(r) * n + col]) > std::fabs(a[size_t(piv) * n + col]))
                piv = r;
        // Rows of the matrix and of the right side have to move together. If the pivot row is
        // already in place, the swap changes nothing.
        for (int c = 0; c < n; ++c)
            std::swap(a[size_t(col) * n + c], a[size_t(piv) * n + c]);
        std::swap(b[col], b[piv]);
        for (int r = 0; r < n; ++r) {
            if (r == col)
                continue;
            // The factor is taken before the row is changed, because the loop below overwrites the
            // element it is computed from. A zero pivot, as with too few distinct samples, is not
            // handled here; the callers supply enough.
            const long double f = a[size_t(r) * n + col] / a[size_t(col) * n + col];
            for (int c = 0; c < n; ++c)
                a[size_t(r) * n + c] -= f * a[size_t(col) * n + c];
            b[r] -= f * b[col];
        }
    }
    // The static_cast is needed: out(size_t(n)) would declare a function with a parameter n. The
    // same holds for t above.
    std::vector<double> out(static_cast<size_t>(n));
    // Only the diagonal is left by now, so each coefficient is a single division.
    for (int r = 0; r < n; ++r)
        out[r] = double(b[r] / a[size_t(r) * n + r]);
    return out;
}

// Reads one element of a two-dimensional array of doubles, the first index along x. The bytes are
// copied, so the pointer returned by the iterator needs no cast to double.
double At(const Arry& a, int i, int j)
{
    Arr2DIter it;
    it.Init(&a);
    double v;
    std::memcpy(&v, it.SetPos(uint32_t(i), uint32_t(j)), sizeof v);
    return v;
}

Arry Coefficients(std::initializer_list<double> values)
{
    Arry a;
    a.Init1D(ArryElemType::Double, uint32_t(values.size()));
    std::copy(values.begin(), values.end(), reinterpret_cast<double*>(a.Data()));
    return a;
}

ChannelSelection Selection(int mode)
{
    ChannelSelection s;
    s.mode = mode;
    return s;
}

}  // namespace

TEST(PolySurface, FitAxesHaveSquarePixelsAndExtendLinearly)
{
    Arry x, y;
    SetFitAxes(x, y, 200, 50);
    EXPECT_EQ(x.GetDimSize(0), 200u);
    EXPECT_DOUBLE_EQ(x.GetDouble1D(0), -1.0);
    EXPECT_DOUBLE_EQ(x.GetDouble1D(199), 1.0);
    // The y axis covers ±height / width, here 50 / 200 = 0.25, so that both axes share about the
    // same scale.
    EXPECT_DOUBLE_EQ(y.GetDouble1D(0), -0.25);
    EXPECT_DOUBLE_EQ(y.GetDouble1D(49), 0.25);
    // A section of 20 pixels from 10 of an axis of 50: the old points stay.
    Arry a;
    a.Init1D(ArryElemType::Double, 20);
    // Twenty points from -1 to 1 lie 2 / 19 = 1 / 9.5 apart. Index 0 of the extended axis is then
    // ten steps before -1, and index 49 is 39 steps after it.
    a.FillLinear(-1.0, 1.0);
    ExtendFitAxis(a, 10, 20, 50);
    ASSERT_EQ(a.GetDimSize(0), 50u);
    EXPECT_NEAR(a.GetDouble1D(10), -1.0, 1e-12);
    EXPECT_NEAR(a.GetDouble1D(29), 1.0, 1e-12);
    EXPECT_NEAR(a.GetDouble1D(0), -1.0 - 10 / 9.5, 1e-12);
    EXPECT_NEAR(a.GetDouble1D(49), -1.0 + 39 / 9.5, 1e-12);
}

TEST(PolySurface, CoefficientsMatchALongDoubleSolveOnTheSameMask)
{
    const int w = 160, h = 100;
    const Arry img = SeededSky(w, h, 182);
    Arry x, y;
    SetFitAxes(x, y, w, h);
    const uint16_t limit = 20000; // the stars are rejected
    struct Case {
        int mode, order;
    };
    // Mode 0 fits the three channels apart, the other two modes a single plane. The orders run
    // from a constant to 21 terms.
    for (const Case c : {Case{0, 2}, Case{1, 3}, Case{-1, 1}, Case{0, 0}, Case{0, 5}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " order " << c.order);
        const ChannelSelection sel = Selection(c.mode);
        // Declared inside the loop so that the arrays start empty; coefficients left from an
        // earlier mode would defeat the IsEmpty check below.
        Arry coeffs[3];
        ASSERT_EQ(FitGlobalPolynomial(x, y, img, c.order, coeffs, sel, limit, 0), nullptr);
        const int planes = c.mode == 0 ? 3 : 1;
        for (int p = 0; p < 3; ++p) {
            if (p >= planes) {
                EXPECT_TRUE(coeffs[p].IsEmpty());
                continue;
            }
            const std::vector<double> ref = ReferenceFit(img, Axis(x), Axis(y), c.order, p, sel, limit);
            ASSERT_EQ(coeffs[p].GetDimSize(0), ref.size());
            // The tolerance refers to the largest coefficient, as the rounding errors of large
            // terms spill over into the small ones. With a constant near 3000 it is about 3e-6.
            double scale = 0.0;
            for (double r : ref)
                scale = std::max(scale, std::fabs(r));
            for (size_t i = 0; i < ref.size(); ++i)
                EXPECT_NEAR(coeffs[p].GetDouble1D(uint32_t(i)), ref[i], 1e-9 * scale) << "plane " << p << " term " << i;
        }
    }
}

TEST(PolySurface, EveryRejectedSampleGivesTheFailureText)
{
    // The grey value of 5000 lies above the limit of 4000 in the first call, so no sample is left
    // to fit.
    const Arry img = GreyImage(30, 20, 5000);
    Arry x, y, coeffs[3];
    SetFitAxes(x, y, 30, 20);
    EXPECT_STREQ(FitGlobalPolynomial(x, y, img, 1, coeffs, Selection(0), 4000, 0), kRadialFitFailed);
    // Weights: the tag counts as the weight of an image without weights.
    EXPECT_STREQ(FitGlobalPolynomial(x, y, img, 1, coeffs, Selection(1), 65535, 65535), kRadialFitFailed);
    // Two columns cannot carry an order-2 term in x.
    const Arry narrow = GreyImage(2, 20, 5000);
    // With two columns x is either -1 or 1, so x² equals the constant term and the equations have
    // no unique solution, although no sample exceeds the limit.
    SetFitAxes(x, y, 2, 20);
    EXPECT_STREQ(FitGlobalPolynomial(x, y, narrow, 2, coeffs, Selection(0), 65535, 0), kRadialFitFailed);
}

TEST(PolySurface, ManyThreadsGiveTheBitsOfOne)
{
    const int w = 600, h = 400;
    const Arry img = SeededSky(w, h, 7);
    Arry x, y;
    SetFitAxes(x, y, w, h);
    auto fit = [&](int threads) {
        // The thread count is global to the process and is put back after the fit, so later tests
        // run with the usual number.
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        Arry coeffs[3];
        // EXPECT instead of ASSERT, because ASSERT returns without a value and this lambda returns
        // a vector.
        EXPECT_EQ(FitGlobalPolynomial(x, y, img, 4, coeffs, Selection(0), 20000, 0), nullptr);
        omp_set_num_threads(before);
        // The coefficients of the three planes follow one another, 3 · 15 = 45 values for order 4.
        std::vector<double> all;
        for (const Arry& c : coeffs)
            for (double v : Axis(c))
                all.push_back(v);
        return all;
    };
    const std::vector<double> one = fit(1), eight = fit(8);
    ASSERT_EQ(one.size(), eight.size());
    // Floating-point sums depend on the order of addition. Equal bits therefore require that
    // partial sums are formed and joined independently of the thread count; a tolerance would hide
    // a change there.
    for (size_t i = 0; i < one.size(); ++i)
        EXPECT_EQ(std::memcmp(&one[i], &eight[i], sizeof(double)), 0) << i;
}

TEST(PolySurface, SurfaceValuesFillPolynomialOrRadial)
{
    Arry x, y, out, empty;
    SetFitAxes(x, y, 7, 5);
    // Without coefficients every element takes the fill value.
    EvalPolySurface(x, y, out, empty, 1.0, false);
    ASSERT_EQ(out.GetDimSize(0), 7u);
    ASSERT_EQ(out.GetDimSize(1), 5u);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(At(out, i, j), 1.0);
    // The same numbers as in poly, kept as a plain array for the reference function; the two lists
    // must be changed together. Six terms mean order 2.
    const double pc[6] = {10, 2, -3, 4, 5, -6};
    const Arry poly = Coefficients({10, 2, -3, 4, 5, -6});
    // The output array is reused and still holds ones, so values that were not written would show
    // up.
    EvalPolySurface(x, y, out, poly, 0.0, false);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_DOUBLE_EQ(At(out, i, j), Poly2DValue(x.GetDouble1D(i), y.GetDouble1D(j), pc, 2, false));
    const double rc[4] = {0.1, -0.2, 900, -300};
    const Arry rad = Coefficients({0.1, -0.2, 900, -300});
    EvalPolySurface(x, y, out, rad, 0.0, true);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_DOUBLE_EQ(At(out, i, j), RadialPolyValue(x.GetDouble1D(i), y.GetDouble1D(j), rc, 4));
    // Column by column: the same values within rounding, the fill without
    // coefficients.
    for (int order : {0, 1, 3, 6}) {
        std::vector<double> c;
        // The sine gives coefficients of mixed sign and size, which makes exchanged terms
        // noticeable.
        for (int i = 0; i < (order + 1) * (order + 2) / 2; ++i)
            c.push_back(std::sin(1.0 + i) * 100);
        Arry coeffs;
        coeffs.Init1D(ArryElemType::Double, uint32_t(c.size()));
        std::copy(c.begin(), c.end(), reinterpret_cast<double*>(coeffs.Data()));
        std::vector<double> v;
        EvalSurfaceColumns(x, y, coeffs, 0.0, false, v);
        ASSERT_EQ(v.size(), 35u);
        // The values lie column after column, so sample (i, j) is at i · 5 + j. A tolerance is
        // allowed because the terms may be added in another order than in Poly2DValue.
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 5; ++j)
                EXPECT_NEAR(v[size_t(i) * 5 + j], Poly2DValue(x.GetDouble1D(i), y.GetDouble1D(j), c.data(), order, false),
                            1e-10)
                    << "order " << order;
    }
    std::vector<double> v;
    EvalSurfaceColumns(x, y, rad, 0.0, true, v);
    EXPECT_DOUBLE_EQ(v[3 * 5 + 2], RadialPolyValue(x.GetDouble1D(3), y.GetDouble1D(2), rc, 4));
    // v still holds the 35 radial values, so the call has to overwrite them all and not append.
    EvalSurfaceColumns(x, y, empty, 1.0, false, v);
    EXPECT_EQ(v, std::vector<double>(35, 1.0));
}

}  // namespace ORV_UNITY_ID
