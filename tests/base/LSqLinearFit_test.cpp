/*
 * Checks the linear least-squares fit on data with known coefficients. A fit is bound to the
 * caller's parameter array at construction and to the data by SetData; Solve then writes the free
 * parameters into that array, and ChiSquare judges the values standing there. Flags of 0 hold a
 * parameter fixed, and a basis function may replace the default powers of x. The later tests cover
 * points that are left out, errors and a change of flags between two solutions.
 */
#include "base/LSqLinearFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FitTestData.h"
#include "base/Errors.h"

namespace ORV_UNITY_ID {

namespace {

// Returns an empty string if Solve succeeds, so a missing error fails the comparison with the
// expected text.
std::string SolveError(LSqLinearFit& fit)
{
    try {
        fit.Solve();
    } catch (const MathError& e) {
        return e.Message();
    }
    return "";
}

// y = 2 + 3x at x = 0..n-1.
Arry LineValues(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(2.0 + 3.0 * i);
    return FitVector(v);
}

// Writes two values whatever the count says, so it fits only a fit with two parameters.
void SinCosBasis(double x, double* values, int)
{
    values[0] = std::sin(x);
    values[1] = std::cos(x);
}

} // namespace

TEST(LSqLinearFit, FitsStraightLineExactly)
{
    Arry x = FitVector(FitRamp(6));
    Arry y = LineValues(6);
    double a[2] = {0.0, 0.0};
    // Without flags both parameters are free, and without a basis function the terms are 1 and x.
    LSqLinearFit fit(a, 2, nullptr, nullptr);
    fit.SetData(&x, &y, nullptr);
    fit.Solve();
    EXPECT_NEAR(a[0], 2.0, 1e-12);
    EXPECT_NEAR(a[1], 3.0, 1e-12);
    EXPECT_EQ(fit.FreeCount(), 2);
    EXPECT_NEAR(fit.ChiSquare(0), 0.0, 1e-20);
}

TEST(LSqLinearFit, FixedParameterStaysAndSlopeFitsTheRest)
{
    Arry x = FitVector(FitRamp(6));
    Arry y = LineValues(6);
    double a[2] = {1.0, 0.0};
    int16_t flags[2] = {0, 1};
    LSqLinearFit fit(a, 2, flags, nullptr);
    fit.SetData(&x, &y, nullptr);
    fit.Solve();
    EXPECT_EQ(a[0], 1.0);
    // Least-squares slope through the origin of y - 1 = 1 + 3x.
    double sxy = 0.0, sxx = 0.0;
    // The sums run over x = 0..5: sxy = 15 + 3 * 55 = 180 and sxx = 55, so the slope is about 3.27
    // and not the 3 of the free fit.
    for (int i = 0; i < 6; ++i) {
        sxy += i * (1.0 + 3.0 * i);
        sxx += 1.0 * i * i;
    }
    EXPECT_NEAR(a[1], sxy / sxx, 1e-13);
}

TEST(LSqLinearFit, CubicWithOwnAndPowerBasis)
{
    std::vector<double> ys;
    for (int i = 0; i < 9; ++i) {
        const double t = i - 4.0;
        ys.push_back(1.0 - 2.0 * t + 0.5 * t * t + 0.25 * t * t * t);
    }
    Arry x = FitVector(FitRamp(9, -4.0));
    Arry y = FitVector(ys);
    double a[4] = {};
    LSqLinearFit fit(a, 4, nullptr, PowerBasis);
    fit.SetData(&x, &y, nullptr);
    fit.Solve();
    const double expected[4] = {1.0, -2.0, 0.5, 0.25};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[i], expected[i], 1e-12) << i;

    std::vector<double> sc;
    for (int i = 0; i < 9; ++i)
        sc.push_back(2.0 * std::sin(i - 4.0) - 0.5 * std::cos(i - 4.0));
    Arry y2 = FitVector(sc);
    double b[2] = {};
    // The same abscissas now serve a basis that is not a polynomial, which shows that the terms
    // come from the callback alone.
    LSqLinearFit own(b, 2, nullptr, SinCosBasis);
    own.SetData(&x, &y2, nullptr);
    own.Solve();
    EXPECT_NEAR(b[0], 2.0, 1e-12);
    EXPECT_NEAR(b[1], -0.5, 1e-12);
}

TEST(LSqLinearFit, NaNValuesAndZeroWeightsEnterNeitherFitNorChiSquare)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Points 2 (NaN) and 4 (weight 0) would spoil the line.
    Arry x = FitVector({0, 1, 2, 3, 4, 5});
    Arry y = FitVector({2, 5, nan, 11, 99, 17});
    Arry w = FitVector({1, 2, 1, 0.5, 0, 1});
    double a[2] = {};
    LSqLinearFit fit(a, 2, nullptr, nullptr);
    fit.SetData(&x, &y, &w);
    fit.Solve();
    EXPECT_NEAR(a[0], 2.0, 1e-12);
    EXPECT_NEAR(a[1], 3.0, 1e-12);
    // Chi-square at a line one higher: every used point is off by 1, weighted.
    a[0] = 3.0;
    a[1] = 3.0;
    // The weight multiplies the deviation before squaring, so weights 1, 2, 0.5 and 1 add 1, 4,
    // 0.25 and 1 to 6.25.
    const double chi = 1.0 + 4.0 + 0.25 + 1.0;
    EXPECT_NEAR(fit.ChiSquare(0), chi, 1e-12);
    // Mode 1 divides by the four points used, not by all six: 6.25 / 4 = 1.5625. Mode 2 halves
    // this to 0.78125.
    EXPECT_NEAR(fit.ChiSquare(1), chi / 4.0, 1e-12);
    EXPECT_NEAR(fit.ChiSquare(2), chi / 4.0 / 2.0, 1e-12);
}

TEST(LSqLinearFit, FailuresLeaveTheParametersUnchanged)
{
    Arry x = FitVector({0, 1, 2});
    // The NaN leaves two usable points, too few for the three free terms of the last case.
    Arry y = FitVector({1, std::numeric_limits<double>::quiet_NaN(), 3});
    struct Case {
        const char* name;
        int16_t flags[3];
        bool bind;
        const char* text;
    };
    const Case cases[] = {
        {"no free parameter", {0, 0, 0}, true, "LinFit: Keine Parameter anzupassen!"},
        {"no data", {1, 1, 1}, false, "LinFit: Keine Daten vorhanden!"},
        {"three terms, two points", {1, 1, 1}, true,
         "Singuläre Gauss-Jordan Matrix!\n(Zu wenige X-Werte / zu viele Parameter.)"},
    };
    for (const Case& c : cases) {
        double a[3] = {7.0, 8.0, 9.0};
        int16_t flags[3] = {c.flags[0], c.flags[1], c.flags[2]};
        LSqLinearFit fit(a, 3, flags, nullptr);
        if (c.bind)
            fit.SetData(&x, &y, nullptr);
        else
            EXPECT_EQ(fit.ChiSquare(0), -1.0);
        EXPECT_EQ(SolveError(fit), c.text) << c.name;
        EXPECT_EQ(a[0], 7.0) << c.name;
        EXPECT_EQ(a[1], 8.0) << c.name;
        EXPECT_EQ(a[2], 9.0) << c.name;
    }
}

TEST(LSqLinearFit, NaNAbscissaIsASingularSystemNotANumber)
{
    // A NaN in x is not dropped like one in y. The other three points would determine the line,
    // but the NaN reaches the equations and the solver finds no valid pivot.
    Arry x = FitVector({0, 1, std::numeric_limits<double>::quiet_NaN(), 3});
    Arry y = LineValues(4);
    double a[2] = {};
    LSqLinearFit fit(a, 2, nullptr, nullptr);
    fit.SetData(&x, &y, nullptr);
    EXPECT_THROW(fit.Solve(), MathError);
    EXPECT_EQ(a[0], 0.0);
}

TEST(LSqLinearFit, UserFunctionBlockSuppliesParameters)
{
    Arry x = FitVector(FitRamp(5));
    Arry y = LineValues(5);
    double values[2] = {0.0, 0.0};
    int16_t flags[2] = {1, 1};
    // The block carries pointers to values and flags, so the solution appears in the caller's
    // array.
    LSqLinearFit fit(UserFunctionParams{values, flags, 2, nullptr}, nullptr);
    fit.SetData(&x, &y, nullptr);
    fit.Solve();
    EXPECT_NEAR(values[0], 2.0, 1e-12);
    EXPECT_NEAR(values[1], 3.0, 1e-12);
    flags[1] = 0;
    values[1] = 2.0;
    // The changed flags are handed over again and the call returns the new number of free
    // parameters. The next Solve holds the slope at the 2.0 just stored, not at the 3 found
    // before.
    EXPECT_EQ(fit.SetFreeFlags(flags), 1);
    fit.Solve();
    EXPECT_NEAR(values[0], 4.0, 1e-12);  // mean of 2 + 3x - 2x over x = 0..4
    EXPECT_EQ(values[1], 2.0);
}

}  // namespace ORV_UNITY_ID
