// Coordinate lists to grids and back.
#include "data/d2DSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/ArryBroadcastIter.h"
#include "base/ArryElem.h"
#include "support/DoubleArrays.h"

namespace ORV_UNITY_ID {

namespace {

using double_arrays::Doubles;
using double_arrays::Values;

// Point i of the list is (x[i], y[i]) with the value z[i]. The arrays are locals that end here, so
// the set must take copies, which mode 0 does.
void Fill(d2DSet& s, const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z)
{
    Arry ax = Doubles(x), ay = Doubles(y), az = Doubles(z);
    s.SetArrays(&ax, &ay, &az, 0);
}

// Each z is 10 x + y, so its place can be read off: the unsorted points come out with ascending
// axes, and Z runs through y first: 15, 16 for x = 1, then 25, 26.
TEST(d2DSetMakeGrid, RegularLattice)
{
    d2DSet s;
    Fill(s, {2, 1, 2, 1}, {6, 5, 5, 6}, {26, 15, 25, 16});
    ASSERT_EQ(s.MakeGrid(), nullptr);
    EXPECT_EQ(Values(s.X), (std::vector<double>{1, 2}));
    EXPECT_EQ(Values(s.Y), (std::vector<double>{5, 6}));
    EXPECT_EQ(s.Z.Rank(), 2);
    EXPECT_EQ(Values(s.Z), (std::vector<double>{15, 16, 25, 26}));
}

// Three x and two y values give six nodes, and node (i, j) lies at 2 i + j. The points therefore
// land at 0, 2 and 5, and the three nodes without a point become NaN.
TEST(d2DSetMakeGrid, IrregularPointsLeaveNaNNodes)
{
    d2DSet s;
    Fill(s, {1, 2, 3}, {5, 5, 6}, {1, 2, 3});
    ASSERT_EQ(s.MakeGrid(), nullptr);
    EXPECT_EQ(Values(s.X), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values(s.Y), (std::vector<double>{5, 6}));
    const std::vector<double> z = Values(s.Z);
    ASSERT_EQ(z.size(), 6u);
    EXPECT_EQ(z[0], 1);
    EXPECT_EQ(z[2], 2);
    EXPECT_EQ(z[5], 3);
    EXPECT_EQ(std::count_if(z.begin(), z.end(), [](double v) { return std::isnan(v); }), 3);
}

// Two points lie at (1, 5) with the values 10 and 20; the later one does not overwrite the
// earlier.
TEST(d2DSetMakeGrid, FirstPointWinsAndWrongShapeIsRefused)
{
    d2DSet s;
    Fill(s, {1, 1, 2}, {5, 5, 7}, {10, 20, 30});
    ASSERT_EQ(s.MakeGrid(), nullptr);
    EXPECT_EQ(Values(s.Z)[0], 10);

    d2DSet bad;
    // Three values for two points. The refusal must come before anything is changed, which the
    // check of Z confirms.
    Fill(bad, {1, 2}, {5, 6}, {1, 2, 3});
    EXPECT_STREQ(bad.MakeGrid(), "Der Datensatz hat nicht die Form einer 3D Koordinatenliste!");
    EXPECT_EQ(Values(bad.Z), (std::vector<double>{1, 2, 3}));
}

// An engine error inside the conversion comes back as text that outlives
// the error (a list of complex numbers cannot be read as doubles).
TEST(d2DSetMakeGrid, EngineErrorTextStaysReadable)
{
    d2DSet s;
    Fill(s, {1, 2}, {5, 6}, {1, 2});
    Arry complex;
    complex.InitCopy(s.Z, ArryElemType::Complex, 0);
    // Only Z is exchanged, so the lengths still fit and the shape check passes; the failure comes
    // later, when the values are read.
    s.Z.Swap(complex);
    const char* text = s.MakeGrid();
    ASSERT_NE(text, nullptr);
    // The wording comes from the engine, so only a plausible length is required.
    EXPECT_GT(std::string(text).size(), 5u);
}

// Again z = 10 x + y, so every value names its own point. Without byY, x stays fixed while y runs;
// with byY, y stays fixed while x runs.
TEST(d2DSetMakeLine, RowByRowOrColumnByColumn)
{
    for (bool byY : {false, true}) {
        d2DSet s;
        // The 2 x 3 extents match the lengths of x and y, which makes this a grid and not a list.
        Arry x = Doubles({1, 2}), y = Doubles({7, 8, 9}), z = Doubles({17, 18, 19, 27, 28, 29}, {2, 3});
        s.SetArrays(&x, &y, &z, 0);
        ASSERT_EQ(s.MakeLine(byY), nullptr);
        if (!byY) {
            EXPECT_EQ(Values(s.X), (std::vector<double>{1, 1, 1, 2, 2, 2}));
            EXPECT_EQ(Values(s.Y), (std::vector<double>{7, 8, 9, 7, 8, 9}));
            EXPECT_EQ(Values(s.Z), (std::vector<double>{17, 18, 19, 27, 28, 29}));
        } else {
            EXPECT_EQ(Values(s.X), (std::vector<double>{1, 2, 1, 2, 1, 2}));
            EXPECT_EQ(Values(s.Y), (std::vector<double>{7, 7, 8, 8, 9, 9}));
            EXPECT_EQ(Values(s.Z), (std::vector<double>{17, 27, 18, 28, 19, 29}));
        }
        // And back to the grid.
        ASSERT_EQ(s.MakeGrid(), nullptr);
        // MakeGrid orders the points by their coordinates, so both line orders lead back to the
        // same grid.
        EXPECT_EQ(Values(s.Z), (std::vector<double>{17, 18, 19, 27, 28, 29}));
    }
    d2DSet list;
    // Here Z has one dimension, so the set is already a list and cannot be unrolled again.
    Fill(list, {1, 2}, {5, 6}, {1, 2});
    EXPECT_STREQ(list.MakeLine(false), "Der Datensatz hat nicht die Form eines 3D-Rasters!");
}

}  // namespace

}  // namespace ORV_UNITY_ID
