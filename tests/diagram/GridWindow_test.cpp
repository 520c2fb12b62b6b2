// Restriction of grid coordinates to an axis range with and without edge
// interpolation, and dependent values and grids cut by the same windows:
// linear data must land exactly on the moved ends.
#include "diagram/GridWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ORV_UNITY_ID {

TEST(GridWindow, RestrictToRangeTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> x;
        double a, b;
        bool noInterpolation;
        std::vector<double> kept;
        uint32_t start;
        double f, g;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4}, 0.5, 2.5, true, {1, 2}, 1, 0, 0},
        {{0, 1, 2, 3, 4}, 0.5, 2.5, false, {0.5, 1, 2, 2.5}, 0, 0.5, 0.5},
        {{0, 1, 2, 3, 4}, 2.5, 0.5, false, {0.5, 1, 2, 2.5}, 0, 0.5, 0.5},
        {{0, 1, 2, 3, 4}, 1, 3, false, {1, 2, 3}, 1, 0, 0},
        {{0, 1, 2, 3, 4}, 0.75, 10, false, {0.75, 1, 2, 3, 4}, 0, 0.25, 0},
        {{4, 3, 2, 1, 0}, 0.5, 2.5, false, {2.5, 2, 1, 0.5}, 1, 0.5, 0.5},
        {{0, 1, 2, 3, 4}, 5, 6, false, {}, 0, 0, 0},
        {{0, 1, 2, 3, 4}, 1.2, 1.8, false, {}, 0, 0, 0},
        {{nan, 1, 2, nan}, 0, 5, false, {1, 2}, 1, 0, 0},
        {{}, 0, 1, false, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<double> x = c.x;
        GridWindow w;
        EXPECT_EQ(RestrictToRange(x, c.a, c.b, w, c.noInterpolation), c.kept.size()) << c.a << " " << c.b;
        EXPECT_EQ(x, c.kept) << c.a << " " << c.b;
        if (!c.kept.empty()) {
            EXPECT_EQ(w.start, c.start) << c.a;
        }
        EXPECT_DOUBLE_EQ(w.startFraction, c.f) << c.a;
        EXPECT_DOUBLE_EQ(w.endFraction, c.g) << c.a;
        // Values linear in x land on the moved ends.
        std::vector<double> v;
        for (double e : c.x)
            v.push_back(10 * e + 1);
        ApplyWindowToValues(v, w);
        ASSERT_EQ(v.size(), x.size());
        for (size_t i = 0; i < v.size(); ++i)
            EXPECT_NEAR(v[i], 10 * x[i] + 1, 1e-12) << c.a << " " << i;
    }
}

TEST(GridWindow, GridCutsWholeRowsAndColumns)
{
    std::vector<double> xs = {0, 1, 2, 3}, ys = {10, 20, 30};
    std::vector<double> z;
    for (double y : ys)
        for (double x : xs)
            z.push_back(x + 100 * y);
    GridWindow cw, rw;
    ASSERT_EQ(RestrictToRange(xs, 0.25, 2.5, cw, false), 4u);
    ASSERT_EQ(RestrictToRange(ys, 15, 30, rw, false), 3u);
    ApplyWindowToGrid(z, 4, 3, cw, rw);
    ASSERT_EQ(z.size(), 12u);
    for (size_t j = 0; j < ys.size(); ++j)
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(z[j * xs.size() + i], xs[i] + 100 * ys[j], 1e-9) << i << " " << j;
    // A grid shorter than its shape says comes back empty.
    std::vector<double> shortGrid = {1, 2, 3};
    ApplyWindowToGrid(shortGrid, 4, 3, cw, rw);
    EXPECT_TRUE(shortGrid.empty());
}

}  // namespace ORV_UNITY_ID
