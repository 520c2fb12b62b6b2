/*
 * Checks lookups by position in an Arry. FractionalIndex turns values into positions within an
 * ascending or descending table, Select reads elements at given positions, and GatherSlices picks
 * or drops whole rows or columns. Select's mode number decides how: 0 picks, 1 drops, 2
 * interpolates with clamping and 3 interpolates with extrapolation. InitSelect with 4 reaches the
 * fractional lookup.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/base/ArryTestUtil.h"

namespace ORV_UNITY_ID {

using namespace arry_test;
using E = ArryElemType;

namespace {

const double kNan = std::nan("");

struct FracCase {
    std::string name;
    std::vector<double> table;
    std::vector<double> values;
    std::vector<double> want;
};

void PrintTo(const FracCase& c, std::ostream* os) { *os << c.name; }


class ArryFractionalIndexTable : public testing::TestWithParam<FracCase> {};

}  // namespace

TEST_P(ArryFractionalIndexTable, GivesExpectedPositions)
{
    const FracCase& c = GetParam();
    Arry r;
    r.InitSelect(4, Dbl(c.table), Dbl(c.values));
    EXPECT_EQ(r.ElemType(), E::Double);
    EXPECT_TRUE(SameValues(Values(r), c.want)) << c.name;
}

// A position is the interval's index plus the fraction covered: 25 in {10, 20, 30, 40} gives 1 +
// 5/10 = 1.5. Values beyond the ends extend the nearest interval, 45 giving 3.5, unless NaN
// entries border that end, where the position stops at the outermost valid entry. Likewise 25
// inside the gap after 10 stays at 1. A table of NaN alone gives 0 even for a NaN value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArryFractionalIndexTable,
    testing::Values(
        FracCase{"Ascending", {10, 20, 30, 40}, {25, 40, 45, 5, 10}, {1.5, 3, 3.5, -0.5, 0}},
        FracCase{"LeadingNanClampsStart", {kNan, 10, 20, 30}, {5, 35, 15}, {1, 3.5, 1.5}},
        FracCase{"TrailingNanClampsEnd", {10, 20, 30, kNan}, {35}, {2}},
        FracCase{"Descending", {40, 30, 20, 10}, {25, 40, 10}, {1.5, 0, 3}},
        FracCase{"AllNanGivesZeros", {kNan, kNan}, {1, kNan}, {0, 0}},
        FracCase{"NanValueIsMissing", {1, 2}, {kNan}, {kNan}},
        FracCase{"InnerNanGapStopsAtItsStart", {0, 10, kNan, 30, 40}, {25, 35, 5}, {1, 3.5, 0.5}},
        FracCase{"EqualNeighboursGiveFractionZero", {1, 1, 2}, {1}, {1}}),
    [](const testing::TestParamInfo<FracCase>& info) { return info.param.name; });

TEST(ArryFractionalIndex, ResultKeepsItsTypeAndMayBeTheValues)
{
    Arry r = Int({0});
    r.FractionalIndex(Dbl({10, 20, 30}), Dbl({25, kNan}));
    EXPECT_EQ(r.ElemType(), E::Int);
    // The value 25 lies at 1.5, which Int storage truncates to 1; the NaN position becomes
    // INT_MIN.
    EXPECT_EQ(Values(r), (std::vector<double>{1, -2147483648.0}));
    Arry v = Dbl({15, 30});
    v.FractionalIndex(Dbl({10, 20, 30}), v);
    EXPECT_EQ(Values(v), (std::vector<double>{0.5, 2}));
}

TEST(ArryFractionalIndex, RefusesBadTables)
{
    Arry r;
    EXPECT_EQ(ErrorOf([&] { r.FractionalIndex(Make(E::Double, {2, 2}, {1, 2, 3, 4}), Dbl({1})); }),
              std::make_pair(7, 2));
    EXPECT_EQ(ErrorOf([&] { r.FractionalIndex(Make1(E::Complex, {1, 0, 2, 0}), Dbl({1})); }), std::make_pair(8, 6));
}

TEST(ArryGather, InterpolatesClampingOrExtrapolating)
{
    Arry src = Dbl({1, 3, 7});
    Arry pos = Dbl({-1, 0.5, 1.25, 5});
    Arry r;
    r.Select(src, pos, 2);
    EXPECT_EQ(Values(r), (std::vector<double>{1, 2, 4, 7}));
    // Positions outside extend the end intervals: 5 gives 7 + 3 * 4 = 19, and -1 gives 1 - 2 = -1.
    r.Select(src, pos, 3);
    EXPECT_EQ(Values(r), (std::vector<double>{-1, 2, 4, 19}));
    r.Select(Int({10, 20}), Dbl({0.25}), 2);
    EXPECT_EQ(Values(r), (std::vector<double>{12}));  // trunc(7.5) + trunc(5)
    // A NaN neighbour is ignored, leaving 4 at position 0.5, whereas a NaN position, as below,
    // gives NaN.
    r.Select(Dbl({kNan, 4, 8}), Dbl({0.5, 1.5}), 2);
    EXPECT_EQ(Values(r), (std::vector<double>{4, 6}));
    r.Select(Dbl({1, 2}), Dbl({kNan}), 2);
    EXPECT_TRUE(std::isnan(Values(r)[0]));
}

TEST(ArryGather, PicksAndDropsByIndex)
{
    Arry r;
    // Out-of-range picks are clamped: 9 reads the last element and -3 the first.
    r.Select(Dbl({5, 6, 7}), Dbl({2, 2, 0, 9, -3}), 0);
    EXPECT_EQ(Values(r), (std::vector<double>{7, 7, 5, 7, 5}));
    r.Select(Dbl({5, 6, 7, 8}), Int({0, 2}), 1);
    EXPECT_EQ(Values(r), (std::vector<double>{6, 8}));
    Arry inPlace = Dbl({5, 6, 7});
    // Indices are rounded, not truncated: 1.6 becomes 2.
    inPlace.SelectInPlace(Dbl({1.6}), 0);
    EXPECT_EQ(Values(inPlace), (std::vector<double>{7}));
}

TEST(ArryGather, RowsFollowTheOuterIndicesOfTheIndexArray)
{
    Arry src = Make(E::Double, {2, 3}, {1, 2, 3, 4, 5, 6});
    // Row i of the index array picks from row i of the source: {2, 0} takes 3 and 1 from {1 2 3},
    // then {1, 1} takes 5 twice.
    Arry idx = Make(E::Double, {2, 2}, {2, 0, 1, 1});
    Arry r;
    r.Select(src, idx, 0);
    EXPECT_EQ(Values(r), (std::vector<double>{3, 1, 5, 5}));
    EXPECT_EQ(ErrorOf([&] { r.Select(src, Dbl({1}), 0); }), std::make_pair(5, 1));
    Arry tooMany = Make(E::Double, {3, 1}, {0, 0, 0});
    EXPECT_EQ(ErrorOf([&] { r.Select(src, tooMany, 0); }).first, 1);
}

TEST(ArryGatherSlices, PicksAndDropsSlices)
{
    Arry src = Make(E::Int, {3, 2}, {1, 2, 3, 4, 5, 6});
    Arry r;
    r.GatherSlices(src, Dbl({2, 0}), 0, false);
    EXPECT_EQ(Values(r), (std::vector<double>{5, 6, 1, 2}));
    r.GatherSlices(src, Dbl({1}), 0, true);
    EXPECT_EQ(Values(r), (std::vector<double>{1, 2, 5, 6}));
    r.GatherSlices(src, Dbl({1, 1, 0}), 1, false);
    EXPECT_EQ(Values(r), (std::vector<double>{2, 2, 1, 4, 4, 3, 6, 6, 5}));
    // Unlike a pick with Select, a slice index past the end is refused, not clamped.
    EXPECT_EQ(ErrorOf([&] { r.GatherSlices(src, Dbl({3}), 0, false); }).first, 1);
    EXPECT_EQ(ErrorOf([&] { r.GatherSlices(Dbl({1, 2}), Dbl({0}), 0, false); }), std::make_pair(5, 2));
    Arry twoD = Make(E::Double, {1, 1}, {0});
    EXPECT_EQ(ErrorOf([&] { r.GatherSlices(src, twoD, 0, false); }), std::make_pair(5, 1));
    src.SelectSlicesInPlace(Dbl({0}), 1, true);
    EXPECT_EQ(Values(src), (std::vector<double>{2, 4, 6}));
}

}  // namespace ORV_UNITY_ID
