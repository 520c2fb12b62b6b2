/*
 * Walks one dimension of an array with Arr1DIter and compares the doubles met with the elements
 * the array's view shows. The tests cover a strided view, a grid with one index fixed, and null or
 * empty arrays.
 */
#include "base/Arr1DIter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FitTestData.h"
#include "base/Arry.h"

namespace ORV_UNITY_ID {

namespace {

double Load(const uint8_t* p)
{
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::vector<double> Walk(Arr1DIter& it)
{
    std::vector<double> out;
    for (it.Rewind(); !it.AtEnd(); it.Advance())
        out.push_back(Load(it.Ptr()));
    return out;
}

} // namespace

TEST(Arr1DIter, WalksTheVisibleElementsOfAView)
{
    Arry a = FitVector(FitRamp(10));
    // Starts at index 1 and takes every third element, as many as fit: 1, 4 and 7 of the ten.
    a.NarrowDim(SubFieldRange{1, 0xFFFFFFFFu, 3}, 0);
    Arr1DIter it;
    it.Init(&a);
    EXPECT_EQ(it.Count(), 3u);
    EXPECT_EQ(Walk(it), (std::vector<double>{1, 4, 7}));
    // Advance stops at the count; SetPos refuses positions beyond the end.
    it.Advance();
    EXPECT_EQ(it.Pos(), 3u);
    EXPECT_EQ(it.SetPos(3), nullptr);
    ASSERT_NE(it.SetPos(1), nullptr);
    EXPECT_EQ(Load(it.Ptr()), 4.0);
    // Walk rewinds first, so the position SetPos left behind does not shorten it.
    EXPECT_EQ(Walk(it), (std::vector<double>{1, 4, 7}));
}

TEST(Arr1DIter, TakesTheInnermostActiveDimension)
{
    Arry g = FitGrid(3, 4, [](int i, int j) { return 10.0 * i + j; });
    // Row 2 remains, whose elements are 10 * 2 + j.
    g.FixIndex(2, 0);
    Arr1DIter it;
    it.Init(&g);
    EXPECT_EQ(Walk(it), (std::vector<double>{20, 21, 22, 23}));
}

TEST(Arr1DIter, NullOrEmptyArrayGivesEmptyCursor)
{
    Arr1DIter it;
    it.Init(nullptr);
    EXPECT_TRUE(it.AtEnd());
    EXPECT_FALSE(it.IsBound());
    Arry empty;
    it.Init(&empty);
    EXPECT_EQ(it.Count(), 0u);
    EXPECT_EQ(it.SetPos(0), nullptr);
}

}  // namespace ORV_UNITY_ID
