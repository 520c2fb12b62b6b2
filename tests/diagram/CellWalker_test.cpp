// Walking a grid's cells and the colour map's sub-cells with their centre
// values, colour steps and skipped values.
#include "diagram/CellWalker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "diagram/ContourLevels.h"

namespace ORV_UNITY_ID {

namespace {

struct SubCell {
    double xy[8];
    double value;
};

std::vector<SubCell> Map(CellWalker& w, double density, const std::vector<double>* levels)
{
    std::vector<SubCell> out;
    ColorMapCells(w, 10, 0, 1, density, levels, [&](const double xy[8], double value) {
        SubCell s;
        std::copy(xy, xy + 8, s.xy);
        s.value = value;
        out.push_back(s);
    });
    return out;
}

}  // namespace

TEST(CellWalker, DeliversEveryCellWithItsCorners)
{
    const double x[] = {0, 1, 2, 0, 1, 2}, y[] = {0, 0, 0, 5, 5, 5}, z[] = {1, 2, 3, 4, 5, 6};
    CellWalker w(x, y, z, 3, 2);
    CellCorner c[4];
    std::vector<double> seen;
    while (w.Next(c))
        for (const CellCorner& k : c)
            seen.push_back(k.z);
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 4, 5, 2, 3, 5, 6}));
    w.Start();
    ASSERT_TRUE(w.Next(c));
    EXPECT_EQ(c[3].x, 1);
    EXPECT_EQ(c[3].y, 5);
    // Grids without cells deliver nothing.
    CellWalker row(x, y, z, 3, 1), column(x, y, z, 1, 3), none(x, y, z, 0, 0);
    EXPECT_FALSE(row.Next(c));
    EXPECT_FALSE(column.Next(c));
    EXPECT_FALSE(none.Next(c));
}

TEST(CellWalker, ColourMapSubCellsCarryTheirCentreValue)
{
    // One cell 3.2 x 1.6 page units at density 2: 7 x 4 sub-cells.
    const double x[] = {0, 3.2, 0, 3.2}, y[] = {0, 0, 1.6, 1.6}, z[] = {0, 0.4, 0.8, 1.0};
    CellWalker w(x, y, z, 2, 2);
    const std::vector<SubCell> cells = Map(w, 2, nullptr);
    ASSERT_EQ(cells.size(), 28u);
    for (const SubCell& s : cells) {
        // Centre of the sub-cell from its corners, back to cell fractions.
        const double cx = (s.xy[0] + s.xy[2] + s.xy[4] + s.xy[6]) / 4, cy = (s.xy[1] + s.xy[3] + s.xy[5] + s.xy[7]) / 4;
        const double u = cx / 3.2, v = (cy - 10) / 1.6;
        EXPECT_NEAR(s.value, BilinearAt(z, u, v), 1e-12);
    }
    // With levels each value is the middle of its step.
    const std::vector<double> levels = {0.5};
    for (const SubCell& s : Map(w, 2, &levels))
        EXPECT_TRUE(s.value == 0.25 || s.value == 0.75) << s.value;
    // Small cells: one sub-cell each.
    const double sx[] = {0, 0.01, 0, 0.01}, sy[] = {0, 0, 0.01, 0.01};
    CellWalker small(sx, sy, z, 2, 2);
    const std::vector<SubCell> one = Map(small, 2, nullptr);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_DOUBLE_EQ(one[0].value, 0.55);
}

TEST(CellWalker, ValuesOutsideTheBoxOrInvalidAreSkipped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double x[] = {0, 0.01, 0, 0.01}, y[] = {0, 0, 0.01, 0.01};
    struct Case {
        double z[4];
        size_t cells;
    };
    const Case cases[] = {
        {{1.5, 1.5, 1.5, 1.5}, 0}, {{-0.5, -0.5, -0.5, -0.5}, 0}, {{nan, 0, 0, 0}, 0}, {{0, 1, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        CellWalker w(x, y, c.z, 2, 2);
        EXPECT_EQ(Map(w, 2, nullptr).size(), c.cells);
    }
    // Beyond the sub-cell cap the density drops: 41 x 41 at density 20 on a
    // 2 x 2 cell becomes 31 x 31 at density 15; a huge one stays bounded.
    const double bx[] = {0, 2, 0, 2}, by[] = {0, 0, 2, 2};
    const double z[] = {0.2, 0.2, 0.2, 0.2};
    CellWalker w(bx, by, z, 2, 2);
    EXPECT_EQ(Map(w, 20, nullptr).size(), 961u);
    const size_t n = Map(w, 65535, nullptr).size();
    EXPECT_GE(n, 1u);
    EXPECT_LE(static_cast<long>(n), ContourSubCells::kMaxSubCells);
}

}  // namespace ORV_UNITY_ID
