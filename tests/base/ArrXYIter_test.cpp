// Pair and grid cursors: X and Y side by side, a grid with its X and Y
// vectors in either order, and single-line grids.
#include "base/ArrXYIter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "base/Arry.h"

namespace ORV_UNITY_ID {

namespace {

Arry Doubles(const std::vector<double>& v)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    std::memcpy(a.Data(), v.data(), v.size() * sizeof(double));
    return a;
}

// A grid of nx x ny doubles whose element (i, j) holds 10 i + j.
Arry Grid(int nx, int ny)
{
    Arry a;
    const int32_t ext[2] = {nx, ny};
    a.InitN(ArryElemType::Double, 2, ext);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            reinterpret_cast<double*>(a.Data())[i * ny + j] = 10 * i + j;
    return a;
}

// Copying the bytes out reads the double without relying on the pointer's alignment or declared
// type.
double At(const uint8_t* p)
{
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

using Triple = std::tuple<double, double, double>;

// Starts wherever the cursor stands and does not rewind it, so a finished cursor gives an empty
// list. The check comes first because the loop reads before it steps.
std::vector<Triple> Walk(ArrXYZIter& it, bool yFirst)
{
    std::vector<Triple> out;
    if (!it.InRange())
        return out;
    do
        out.emplace_back(At(it.X().Ptr()), At(it.Y().Ptr()), At(it.Z().Ptr()));
    while (yFirst ? it.NextYFirst() : it.Next());
    return out;
}

}  // namespace

TEST(ArrXYIter, WalksPairsUntilTheShorterEnds)
{
    Arry x = Doubles({1, 2, 3});
    Arry y = Doubles({10, 20});
    ArrXYIter it;
    it.Init(&x, &y);
    std::vector<std::pair<double, double>> seen;
    ASSERT_TRUE(it.InRange());
    do
        seen.emplace_back(At(it.ElemAddress(0)), At(it.ElemAddress(1)));
    while (it.Next());
    EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{{1, 10}, {2, 20}}));
    EXPECT_FALSE(it.Next());
    // Only 0 (X) and 1 (Y) name an element of the pair.
    EXPECT_EQ(it.ElemAddress(2), nullptr);
    it.Rewind();
    EXPECT_TRUE(it.InRange());
    EXPECT_EQ(At(it.ElemAddress(1)), 10);
    ArrXYIter empty;
    // A missing X empties the pair although Y has two elements.
    empty.Init(nullptr, &y);
    EXPECT_FALSE(empty.InRange());
}

TEST(ArrXYZIter, PairsEachGridElementWithItsXAndY)
{
    // X holds the grid's i and Y holds 100 * (j + 1), so the expected Z follows from the pair: (1,
    // 200) must come with 10 * 1 + (2 - 1) = 11. A cursor that falls out of step with the grid
    // breaks this equation.
    Arry x = Doubles({0, 1});
    Arry y = Doubles({100, 200, 300});
    Arry z = Grid(2, 3);
    ArrXYZIter it;
    it.Init(&x, &y, &z);
    const std::vector<Triple> xFirst = Walk(it, false);
    ASSERT_EQ(xFirst.size(), 6u);
    for (const auto& [vx, vy, vz] : xFirst)
        EXPECT_EQ(vz, 10 * vx + (vy / 100 - 1)) << vx << " " << vy;
    // X moves first, so the second triple is grid element (1, 0); in the other order below it is
    // (0, 1).
    EXPECT_EQ(xFirst[1], Triple(1, 100, 10));
    EXPECT_FALSE(it.InRange());
    EXPECT_FALSE(it.Next());

    // The first walk left the cursor at its end, where Walk would return nothing.
    it.Rewind();
    const std::vector<Triple> yFirst = Walk(it, true);
    ASSERT_EQ(yFirst.size(), 6u);
    EXPECT_EQ(yFirst[1], Triple(0, 200, 1));
    for (const auto& [vx, vy, vz] : yFirst)
        EXPECT_EQ(vz, 10 * vx + (vy / 100 - 1));
}

TEST(ArrXYZIter, SingleLineGridsAdvanceXAndYTogether)
{
    Arry x = Doubles({1, 2, 3});
    Arry y = Doubles({4, 5, 6});
    // Z has one dimension, so there is no second direction to step in: one step moves all three
    // cursors, giving three triples and not nine.
    Arry z = Doubles({7, 8, 9});
    ArrXYZIter it;
    it.Init(&x, &y, &z);
    EXPECT_EQ(Walk(it, false), (std::vector<Triple>{{1, 4, 7}, {2, 5, 8}, {3, 6, 9}}));
    ArrXYZIter none;
    // Without a grid there is nothing to walk, even with both vectors present.
    none.Init(&x, &y, nullptr);
    EXPECT_FALSE(none.InRange());
    EXPECT_FALSE(none.Next());
}

}  // namespace ORV_UNITY_ID
