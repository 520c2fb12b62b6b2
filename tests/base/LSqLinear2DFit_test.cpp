#include "base/LSqLinear2DFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "FitTestData.h"
#include "base/Errors.h"

namespace ORV_UNITY_ID {

namespace {

// Reference value of the term of total degree py + px in the documented order.
std::vector<double> Terms(double x, double y, int k)
{
    std::vector<double> v;
    for (int py = 0; py <= k; ++py)
        for (int px = 0; px <= k - py; ++px)
            v.push_back(std::pow(x, px) * std::pow(y, py));
    return v;
}

} // namespace

TEST(Poly2DBasis, OrdersTermsByPowerOfYThenX)
{
    struct Case { int count; int k; };
    const Case cases[] = {{1, 0}, {3, 1}, {6, 2}, {10, 3}, {15, 4}, {21, 5}};
    for (const Case& c : cases) {
        std::vector<double> values(static_cast<size_t>(c.count), -1.0);
        Poly2DBasis(2.0, 3.0, values.data(), c.count);
        EXPECT_EQ(values, Terms(2.0, 3.0, c.k)) << c.count;
    }
    // 1, x, x², y, xy, y² at (2, 3).
    double six[6];
    Poly2DBasis(2.0, 3.0, six, 6);
    EXPECT_EQ(std::vector<double>(six, six + 6), (std::vector<double>{1, 2, 4, 3, 6, 9}));
    // A count between two triangle numbers writes only the smaller set.
    double four[4] = {-1, -1, -1, -1};
    Poly2DBasis(2.0, 3.0, four, 4);
    EXPECT_EQ(four[3], -1.0);
}

TEST(LSqLinear2DFit, ReproducesQuadraticSurfaceOnGrid)
{
    Arry x = FitVector(FitRamp(5, -2.0));
    Arry y = FitVector(FitRamp(4, -1.0));
    Arry z = FitGrid(5, 4, [](int i, int j) {
        const double xv = i - 2.0, yv = j - 1.0;
        return 1.0 + xv + yv * yv;
    });
    double a[6] = {};
    LSqLinear2DFit fit(a, 6, nullptr, nullptr);
    fit.SetData(&x, &y, &z, nullptr);
    fit.Solve();
    const double expected[6] = {1, 1, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a[i], expected[i], 1e-12) << i;
}

TEST(LSqLinear2DFit, CubicSurfaceWithFixedTerm)
{
    // z = 2 - x + 0.5·x²y + 0.25·y³ with the y³ coefficient held at its value.
    auto f = [](double xv, double yv) { return 2.0 - xv + 0.5 * xv * xv * yv + 0.25 * yv * yv * yv; };
    Arry x = FitVector(FitRamp(6, -3.0));
    Arry y = FitVector(FitRamp(5, -2.0));
    Arry z = FitGrid(6, 5, [&](int i, int j) { return f(i - 3.0, j - 2.0); });
    double a[10] = {};
    a[9] = 0.25;
    int16_t flags[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    LSqLinear2DFit fit(a, 10, flags, nullptr);
    fit.SetData(&x, &y, &z, nullptr);
    fit.Solve();
    // Order: 1, x, x², x³, y, xy, x²y, y², xy², y³.
    const double expected[10] = {2, -1, 0, 0, 0, 0, 0.5, 0, 0, 0.25};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(a[i], expected[i], 1e-11) << i;
    EXPECT_EQ(a[9], 0.25);
}

TEST(LSqLinear2DFit, CoordinateListPairsTheIthPoints)
{
    // Scattered points: z one row parallel to x and y; a NaN and a zero weight drop out.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> xs = {0, 3, 1, 4, 2, 5, 0.5};
    const std::vector<double> ys = {2, 0, 5, 1, 3, 4, 0.5};
    std::vector<double> zs;
    for (size_t i = 0; i < xs.size(); ++i)
        zs.push_back(4.0 - 2.0 * xs[i] + 0.5 * ys[i]);
    zs[3] = nan;
    zs[5] = 1000.0;
    Arry x = FitVector(xs), y = FitVector(ys), z = FitVector(zs);
    Arry w = FitVector({1, 2, 1, 1, 3, 0, 1});
    double a[3] = {};
    LSqLinear2DFit fit(a, 3, nullptr, nullptr);
    fit.SetData(&x, &y, &z, &w);
    fit.Solve();
    EXPECT_NEAR(a[0], 4.0, 1e-12);
    EXPECT_NEAR(a[1], -2.0, 1e-12);
    EXPECT_NEAR(a[2], 0.5, 1e-12);
}

TEST(LSqLinear2DFit, TooFewPointsAndBadShapesAreErrors)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Arry x = FitVector({0, 1, 2});
    Arry y = FitVector({0, 1, 2});
    Arry z = FitVector({1, nan, 3});  // two usable points for three terms
    double a[3] = {5, 6, 7};
    LSqLinear2DFit fit(a, 3, nullptr, nullptr);
    fit.SetData(&x, &y, &z, nullptr);
    try {
        fit.Solve();
        FAIL() << "no error";
    } catch (const MathError& e) {
        EXPECT_STREQ(e.Message(),
                     "Singuläre Gauss-Jordan Matrix!\n(Zu wenige X-Werte / zu viele Parameter.)");
    }
    EXPECT_EQ(a[0], 5.0);

    Arry x2 = FitVector({0, 1});
    Arry grid = FitGrid(3, 2, [](int, int) { return 0.0; });
    Arry y1 = FitVector({0});
    EXPECT_THROW(fit.SetData(&x2, &y, &z, nullptr), ArryError);     // list longer than x
    EXPECT_THROW(fit.SetData(&x2, &y, &grid, nullptr), ArryError);  // x against grid rows
    EXPECT_THROW(fit.SetData(&x, &y1, &grid, nullptr), ArryError);  // y against grid columns
    fit.SetData(nullptr, nullptr, nullptr, nullptr);
    EXPECT_THROW(fit.Solve(), MathError);
}

}  // namespace ORV_UNITY_ID
