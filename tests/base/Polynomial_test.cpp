// Polynomials: fits recover known coefficients, values on grids, pairs and
// arrays, radial values, derivative and integral.
#include "base/Polynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ArryTestUtil.h"
#include "support/LeastSquaresReference.h"

namespace ORV_UNITY_ID {

using namespace arry_test;

namespace {

// Nine points from x = -3.5 to 4.5 on the cubic 1.5 - 2x + 0.25x³. The coefficients come back by
// ascending power, and the missing x² term must come back as 0 in its own place.
TEST(Polynomial, FitRecoversKnownCoefficients)
{
    std::vector<double> x, y;
    for (int i = 0; i < 9; ++i) {
        x.push_back(i - 3.5);
        y.push_back(1.5 - 2 * x.back() + 0.25 * x.back() * x.back() * x.back());
    }
    Arry c;
    FitPolynomialArray(Dbl(x), Dbl(y), 3, c);
    const std::vector<double> got = Values(c);
    const std::vector<double> want{1.5, -2, 0, 0.25};
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-10);
}

// Terms ordered by the power of y, then x: 1, x, x², y, xy, y².
TEST(Polynomial, Fit2DOnGridAndOnPairs)
{
    // Small multiples of 1/4, so with the integer coordinates below every value of the surface is
    // exact in binary.
    const double a[6] = {1, -1, 0.5, 2, 0.25, -0.75};
    std::vector<double> x{-1, 0, 1, 2}, y{-2, 0, 3}, grid;
    // x is the outer loop and y runs fastest, so the value at (x[i], y[j]) is at index i * 3 + j,
    // as the extents {4, 3} require.
    for (double xi : x)
        for (double yj : y)
            grid.push_back(a[0] + a[1] * xi + a[2] * xi * xi + a[3] * yj + a[4] * xi * yj + a[5] * yj * yj);
    Arry c;
    FitPoly2DArray(Dbl(x), Dbl(y), Make(ArryElemType::Double, {4, 3}, grid), 2, c);
    std::vector<double> got = Values(c);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], a[i], 1e-10) << i;

    Arry back;
    // Evaluation crosses the two axes: 4 x values and 3 y values give a 4 by 3 array in the layout
    // the fit read.
    EvalPolynomial(Dbl(x), Dbl(y), back, c, false);
    int32_t counts[2];
    ASSERT_EQ(back.GetCounts(counts), 2);
    EXPECT_EQ(counts[0], 4);
    EXPECT_EQ(counts[1], 3);
    got = Values(back);
    for (size_t i = 0; i < grid.size(); ++i)
        EXPECT_NEAR(got[i], grid[i], 1e-9);

    Arry pairs;
    // Here x and y are matched element by element instead of crossed. The point (2, 3) is x[3],
    // y[2], grid index 11, and (-1, 0) is x[0], y[1], grid index 1. The values are exact, so they
    // can be compared without a tolerance.
    EvalPoly2DPairs(Dbl({2, -1}), Dbl({3, 0}), pairs, a, 2);
    EXPECT_EQ(Values(pairs), (std::vector<double>{grid[3 * 3 + 2], grid[0 * 3 + 1]}));
    Arry list;
    EvalPoly2DList(Dbl({2, -1}), Dbl({3, 0}), list, a, 2);
    EXPECT_EQ(Values(list), Values(pairs));
}

// Fits on abscissae far from 0 (day numbers, pixel positions): exact data
// come back to 1e-9 of the data's size, and data with a wobble of 1e-8 of
// their size give the fitted values of an independent QR fit. (Powers of x
// far from 0 cannot carry a finer wobble: the coefficients of a polynomial
// that bends within a narrow window there have terms far larger than its
// values.)
const double kOffsets[] = {0, 1e3, 45283, 1e5, 1e6};

// Repeats -0.74, -0.37, 0, 0.37, 0.74 as i grows. The remainder is cast to int before 2 is
// subtracted, since an unsigned 0 or 1 would wrap to a huge number.
double Wobble(size_t i)
{
    return 0.37 * static_cast<double>(static_cast<int>(i % 5) - 2);
}

// Largest magnitude in v, 0 for an empty vector; it sets the scale of the tolerances.
double MaxAbs(const std::vector<double>& v)
{
    double m = 0;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

// Each offset and degree is fitted twice into the same c: first to exact samples, which must be
// reproduced, then to wobbled ones, which must match the reference fit. Fitted values are compared
// rather than coefficients, because far from 0 quite different coefficients can describe nearly
// the same curve.
TEST(Polynomial, FitsFarFromZeroReproduceTheData)
{
    for (double offset : kOffsets) {
        for (int degree : {2, 3}) {
            const lsq_reference::Samples s =
                lsq_reference::SamplesAt(offset, degree == 2 ? std::vector<long double>{3, -2, 0.5L}
                                                             : std::vector<long double>{1, 0.5L, -0.25L, 0.125L});
            std::vector<double> c(static_cast<size_t>(degree) + 1);
            FitPolynomial(Dbl(s.x), Dbl(s.exact), degree, c.data());
            for (size_t i = 0; i < s.x.size(); ++i)
                ASSERT_NEAR(PolyValue(s.x[i], c.data(), degree), s.exact[i], 1e-9 * s.size)
                    << "offset " << offset << ", degree " << degree << ", x " << s.x[i];
            FitPolynomial(Dbl(s.x), Dbl(s.wobbled), degree, c.data());
            const auto ref = lsq_reference::FittedValues(s.x, {}, s.wobbled, lsq_reference::Powers1D(degree));
            for (size_t i = 0; i < s.x.size(); ++i)
                ASSERT_NEAR(PolyValue(s.x[i], c.data(), degree), static_cast<double>(ref[i]), 1e-9 * s.size)
                    << "offset " << offset << ", degree " << degree << ", x " << s.x[i];
        }
    }
}

TEST(Polynomial, Fit2DFarFromZeroReproducesTheData)
{
    // Computed in long double and rounded to double once at the end, because at offset 1e6 the
    // three quadratic terms each reach about 5e11.
    const auto surface = [](double x, double y) {
        const long double u = x, v = y;
        return static_cast<double>(1 + 2 * u - 3 * v + 0.5L * u * u + 0.25L * u * v + 0.125L * v * v);
    };
    for (double offset : kOffsets) {
        // px and py repeat the coordinates of every grid element in grid order, so the same 11 by
        // 9 surface can be fitted as a grid and as 99 separate points.
        std::vector<double> x, y, grid, px, py, noisy;
        for (int i = 0; i <= 10; ++i)
            x.push_back(offset + i);
        for (int j = 0; j <= 8; ++j)
            y.push_back(2 * offset + 2 * j);
        for (size_t i = 0; i < x.size(); ++i)
            for (size_t j = 0; j < y.size(); ++j) {
                grid.push_back(surface(x[i], y[j]));
                px.push_back(x[i]), py.push_back(y[j]);
                // The wobble grows with the data: at values near 1.5e12 its factor is about 15000,
                // while the 1 keeps it noticeable around offset 0. The index i * 3 + j shifts the
                // pattern from one x to the next.
                noisy.push_back(grid.back() + Wobble(i * 3 + j) * (1 + grid.back() * 1e-8));
            }
        const double size = MaxAbs(grid);
        const int32_t nx = static_cast<int32_t>(x.size()), ny = static_cast<int32_t>(y.size());
        double c[6];
        FitPoly2D(Dbl(x), Dbl(y), Make(ArryElemType::Double, {nx, ny}, grid), 2, c);
        for (size_t k = 0; k < grid.size(); ++k)
            ASSERT_NEAR(Poly2DValue(px[k], py[k], c, 2, false), grid[k], 1e-9 * size) << "offset " << offset;
        // With three arrays of equal length each element is a sample of its own, unlike the grid
        // call above, where the values span both axes.
        FitPoly2D(Dbl(px), Dbl(py), Dbl(noisy), 2, c);
        const auto ref = lsq_reference::FittedValues(px, py, noisy, lsq_reference::Powers2D(2));
        for (size_t k = 0; k < grid.size(); ++k)
            ASSERT_NEAR(Poly2DValue(px[k], py[k], c, 2, false), static_cast<double>(ref[k]), 1e-9 * size)
                << "offset " << offset;
    }
}

// The order is the largest one whose (order + 1)(order + 2) / 2 terms are all present: 7
// coefficients cover the 6 of order 2 but not the 10 of order 3.
TEST(Polynomial, OrderFollowsCoefficientCount)
{
    EXPECT_EQ(Poly2DOrder(1), 0);
    EXPECT_EQ(Poly2DOrder(3), 1);
    EXPECT_EQ(Poly2DOrder(6), 2);
    EXPECT_EQ(Poly2DOrder(7), 2);
    EXPECT_EQ(Poly2DOrder(10), 3);
    // The seventh coefficient is ignored.
    Arry six, seven;
    EvalPolynomial(Dbl({2}), Dbl({3}), six, Dbl({1, 2, 3, 4, 5, 6}), false);
    EvalPolynomial(Dbl({2}), Dbl({3}), seven, Dbl({1, 2, 3, 4, 5, 6, 1000}), false);
    // The terms at x = 2, y = 3 in the order 1, x, x², y, xy, y²; they add up to 113.
    EXPECT_EQ(Values(six), (std::vector<double>{1 + 4 + 12 + 12 + 30 + 54}));
    EXPECT_EQ(Values(seven), Values(six));
}

TEST(Polynomial, RadialTruncatesTheRadius)
{
    // As a polynomial in the radius, 0 + 1 * r returns the radius used. At (1, 1) that is 1.414
    // cut to 1, and at (3, 4) it is exactly 5.
    const double c[2] = {0, 1};
    EXPECT_EQ(Poly2DValue(1, 1, c, 1, true), 1.0);
    EXPECT_EQ(Poly2DValue(3, 4, c, 1, true), 5.0);
    Arry grid;
    EvalPolynomial(Dbl({3, 1}), Dbl({4, 1}), grid, Dbl({0, 1}), true);
    // The radii for (3,4), (3,1), (1,4), (1,1) are 5, 3.16, 4.12 and 1.41 before truncation, with
    // y again running fastest.
    EXPECT_EQ(Values(grid), (std::vector<double>{5, 3, 4, 1}));
}

TEST(Polynomial, DerivativeIntegralAndValues)
{
    Arry d, i;
    PolyDerivative(Dbl({1, 2, 3}), d);
    EXPECT_EQ(Values(d), (std::vector<double>{2, 6}));
    // Integrating 2 + 6x gives back 2x + 3x²; the constant lost by the derivative returns as 0.
    PolyIntegral(Dbl({2, 6}), i);
    EXPECT_EQ(Values(i), (std::vector<double>{0, 2, 3}));
    // A constant has the derivative 0, held as one coefficient and not as an empty array. d still
    // has two elements from above and must shrink.
    PolyDerivative(Dbl({7}), d);
    EXPECT_EQ(Values(d), (std::vector<double>{0}));

    const double c[3] = {1, 2, 3};
    EXPECT_EQ(PolyValue(2, c, 2), 17.0);
    Arry on;
    // Evaluates element by element and keeps the 2 by 2 shape of the input; for -1 the value is 1
    // - 2 + 3 = 2.
    EvalPolynomialOn(Make(ArryElemType::Int, {2, 2}, {0, 1, 2, -1}), c, 2, on);
    EXPECT_EQ(Values(on), (std::vector<double>{1, 6, 17, 2}));
    EXPECT_EQ(on.Rank(), 2);
    Arry arr;
    // The coefficients come first here, the positions second: at -2 the value is 1 - 4 + 12 = 9.
    EvalPolynomialArray(Dbl({1, 2, 3}), Dbl({2, -2}), arr);
    EXPECT_EQ(Values(arr), (std::vector<double>{17, 9}));
}

}  // namespace

}  // namespace ORV_UNITY_ID
