// Polynomials: fits recover known coefficients, values on grids, pairs and
// arrays, radial values, derivative and integral.
#include "base/Polynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ArryTestUtil.h"

namespace ORV_UNITY_ID {

using namespace arry_test;

namespace {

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
    const double a[6] = {1, -1, 0.5, 2, 0.25, -0.75};
    std::vector<double> x{-1, 0, 1, 2}, y{-2, 0, 3}, grid;
    for (double xi : x)
        for (double yj : y)
            grid.push_back(a[0] + a[1] * xi + a[2] * xi * xi + a[3] * yj + a[4] * xi * yj + a[5] * yj * yj);
    Arry c;
    FitPoly2DArray(Dbl(x), Dbl(y), Make(ArryElemType::Double, {4, 3}, grid), 2, c);
    std::vector<double> got = Values(c);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], a[i], 1e-10) << i;

    Arry back;
    EvalPolynomial(Dbl(x), Dbl(y), back, c, false);
    int32_t counts[2];
    ASSERT_EQ(back.GetCounts(counts), 2);
    EXPECT_EQ(counts[0], 4);
    EXPECT_EQ(counts[1], 3);
    got = Values(back);
    for (size_t i = 0; i < grid.size(); ++i)
        EXPECT_NEAR(got[i], grid[i], 1e-9);

    Arry pairs;
    EvalPoly2DPairs(Dbl({2, -1}), Dbl({3, 0}), pairs, a, 2);
    EXPECT_EQ(Values(pairs), (std::vector<double>{grid[3 * 3 + 2], grid[0 * 3 + 1]}));
    Arry list;
    EvalPoly2DList(Dbl({2, -1}), Dbl({3, 0}), list, a, 2);
    EXPECT_EQ(Values(list), Values(pairs));
}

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
    EXPECT_EQ(Values(six), (std::vector<double>{1 + 4 + 12 + 12 + 30 + 54}));
    EXPECT_EQ(Values(seven), Values(six));
}

TEST(Polynomial, RadialTruncatesTheRadius)
{
    const double c[2] = {0, 1};
    EXPECT_EQ(Poly2DValue(1, 1, c, 1, true), 1.0);
    EXPECT_EQ(Poly2DValue(3, 4, c, 1, true), 5.0);
    Arry grid;
    EvalPolynomial(Dbl({3, 1}), Dbl({4, 1}), grid, Dbl({0, 1}), true);
    EXPECT_EQ(Values(grid), (std::vector<double>{5, 3, 4, 1}));
}

TEST(Polynomial, DerivativeIntegralAndValues)
{
    Arry d, i;
    PolyDerivative(Dbl({1, 2, 3}), d);
    EXPECT_EQ(Values(d), (std::vector<double>{2, 6}));
    PolyIntegral(Dbl({2, 6}), i);
    EXPECT_EQ(Values(i), (std::vector<double>{0, 2, 3}));
    PolyDerivative(Dbl({7}), d);
    EXPECT_EQ(Values(d), (std::vector<double>{0}));

    const double c[3] = {1, 2, 3};
    EXPECT_EQ(PolyValue(2, c, 2), 17.0);
    Arry on;
    EvalPolynomialOn(Make(ArryElemType::Int, {2, 2}, {0, 1, 2, -1}), c, 2, on);
    EXPECT_EQ(Values(on), (std::vector<double>{1, 6, 17, 2}));
    EXPECT_EQ(on.Rank(), 2);
    Arry arr;
    EvalPolynomialArray(Dbl({1, 2, 3}), Dbl({2, -2}), arr);
    EXPECT_EQ(Values(arr), (std::vector<double>{17, 9}));
}

}  // namespace

}  // namespace ORV_UNITY_ID
