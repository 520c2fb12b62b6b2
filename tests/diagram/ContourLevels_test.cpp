// Contour levels from lists and steps, their order, and the sub-cells of a
// colour map with their centre values and colour steps.
#include "diagram/ContourLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "diagram/ContourParams.h"

namespace ORV_UNITY_ID {

// Tables of inputs are run through the level list, the drawing order, the sub-cell split and the
// colour steps, without any diagram or window. The functions share no state here, so each row
// stands alone and a new edge case needs only another row. Expected values are exact for
// well-formed input, while extreme input is held to bounds.
TEST(ContourLevels, ListAndStepLevels)
{
    struct Case {
        int mode;
        int count;
        // In mode 2 these are the levels themselves; in mode 3 the first is the start and the
        // second the step.
        std::vector<double> stored;
        double axisMin, axisMax;
        bool ascending;
        std::vector<double> expected;
    };
    std::vector<double> many(20);
    // All 20 values lie inside the axis range used below, so only the stored count can shorten the
    // result.
    for (int i = 0; i < 20; ++i)
        many[i] = i;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Start 0 and step 0.25 fill the range 0 to 1 with five levels, reversed when descending.
    // Lists drop repeats and values outside the axis. A zero step leaves the start alone, a NaN
    // step nothing, and mode 1 yields no levels here.
    const Case cases[] = {
        {3, 9, {0, 0.25}, 0, 1, true, {0, 0.25, 0.5, 0.75, 1}},
        {3, 9, {0, 0.25}, 1, 0, false, {1, 0.75, 0.5, 0.25, 0}},
        {2, 3, {1, 1, 2}, 0, 5, true, {1, 2}},
        {2, 3, {1, 7, -1}, 0, 5, true, {1}},
        // A stored count beyond the 20 values uses those 20.
        {2, 30000, many, -100, 100, true, many},
        {3, 30000, {0, 0}, -1, 1, true, {0}},
        {3, 5, {0, nan}, -1, 1, true, {}},
        {1, 5, {0, 1}, -1, 1, true, {}},
    };
    for (const Case& c : cases) {
        ContourParams p;
        p.levelMode = static_cast<int16_t>(c.mode);
        p.levelCount = static_cast<int16_t>(std::min(c.count, 32767));
        for (size_t i = 0; i < c.stored.size(); ++i)
            p.levels[i] = c.stored[i];
        EXPECT_EQ(ContourListLevels(p, c.axisMin, c.axisMax, c.ascending), c.expected) << c.mode << " " << c.count;
    }
    // Far side first: by the sign of dy and the direction of the axis.
    EXPECT_TRUE(ContourLevelsAscending(1, false));
    // A dy of zero counts as positive.
    EXPECT_TRUE(ContourLevelsAscending(0, false));
    EXPECT_FALSE(ContourLevelsAscending(-1, false));
    EXPECT_FALSE(ContourLevelsAscending(1, true));
    EXPECT_TRUE(ContourLevelsAscending(-1, true));
}

TEST(ContourLevels, SubCellsStayWithinTheCap)
{
    struct Case {
        double density, width, height, sinA;
        int nx, ny;
    };
    // Each count is floor(density * size) + 1, with sinA shortening the height only: 2 * 3.2 = 6.4
    // gives 7, and 2 * 1.6 * 0.5 = 1.6 gives 2. For -6.4 the floor is -7, so the result is 8.
    const Case cases[] = {
        {2, 0.01, 0.01, 1, 1, 1},    // one sub-cell per small cell
        {2, 3.2, 1.6, 1, 7, 4},
        {2, 3.2, 1.6, 0.5, 7, 2},
        {2, -3.2, -1.6, 1, 8, 5},   // the floor comes before the magnitude
        {0, 50, 50, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const ContourSubCells s = ContourSubCells::For(c.density, c.width, c.height, c.sinA);
        EXPECT_EQ(s.nx, c.nx) << c.width;
        EXPECT_EQ(s.ny, c.ny) << c.width;
    }
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double big[][4] = {{2, 1000, 1000, 1}, {65535, 1, 1, 1}, {65535, 300, 2, 1}, {2, inf, 1, 1},
                             {nan, 5, 5, 1},     {2, nan, 5, 1},    {1e300, 1e300, 1e300, 1}};
    for (const auto& b : big) {
        const ContourSubCells s = ContourSubCells::For(b[0], b[1], b[2], b[3]);
        EXPECT_GE(s.nx, 1);
        EXPECT_GE(s.ny, 1);
        // The cap applies to the product of both counts, not to either side.
        EXPECT_LE(long(s.nx) * s.ny, ContourSubCells::kMaxSubCells) << b[0] << " " << b[1];
    }
}

TEST(ContourLevels, CentreValuesAndColourSteps)
{
    // A 2 x 2 map: each sub-cell carries the bilinear value at its centre.
    const double corners[4] = {0, 1, 2, 4};
    EXPECT_DOUBLE_EQ(BilinearAt(corners, 0, 0), 0);
    EXPECT_DOUBLE_EQ(BilinearAt(corners, 1, 0), 1);
    EXPECT_DOUBLE_EQ(BilinearAt(corners, 0, 1), 2);
    EXPECT_DOUBLE_EQ(BilinearAt(corners, 1, 1), 4);
    EXPECT_DOUBLE_EQ(BilinearAt(corners, 0.5, 0.5), 1.75);
    // The corners run along x first, then y. The weighted sum is 0.0625 + 1.125 + 0.75 = 1.9375.
    EXPECT_DOUBLE_EQ(BilinearAt(corners, 0.25, 0.75), 0.25 * 0.25 * 0 + 0.25 * 0.25 * 1 + 0.75 * 0.75 * 2 + 0.25 * 0.75 * 4);

    // Deliberately unsorted: the result must not depend on the order of the levels.
    const std::vector<double> levels = {0.8, 0.2, 0.5};
    struct Case {
        double z, expected;
    };
    // A value takes the middle of its step, with 0 and 1 as the outer bounds: 0.3 lies between 0.2
    // and 0.5 and gives 0.35. A value equal to a level belongs to the step below it, so 0.2 gives
    // 0.1.
    for (const Case& c : {Case{0.1, 0.1}, Case{0.2, 0.1}, Case{0.3, 0.35}, Case{0.5, 0.35}, Case{0.6, 0.65},
                          Case{0.9, 0.9}}) {
        EXPECT_DOUBLE_EQ(ColorStepValue(c.z, levels), c.expected) << c.z;
    }
    // Without levels the whole range from 0 to 1 is one step.
    EXPECT_DOUBLE_EQ(ColorStepValue(0.4, {}), 0.5);
}

}  // namespace ORV_UNITY_ID
