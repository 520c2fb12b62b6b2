// Sorting data-set arrays together, grid axes with their matrix, and
// equidistant resampling.
#include "base/DataSetSort.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ArryTestUtil.h"

namespace ORV_UNITY_ID {

using namespace arry_test;

namespace {

// The third argument counts the arrays from 0, and the last one chooses ascending order.
TEST(SortDataSetBy, AllArraysFollowTheKey)
{
    Arry x = Dbl({3, 1, 2}), y = Dbl({30, 10, 20}), z = Int({-3, -1, -2});
    // Key y in descending order, 30, 20, 10, pulls x to 3, 2, 1 and z to -3, -2, -1.
    SortDataSetBy(x, y, z, 1, false);
    EXPECT_EQ(Values(x), (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(Values(y), (std::vector<double>{30, 20, 10}));
    EXPECT_EQ(Values(z), (std::vector<double>{-3, -2, -1}));
    SortDataSetBy(x, y, z, 2, true);
    EXPECT_EQ(Values(x), (std::vector<double>{3, 2, 1}));
    // No such key, and an empty key: nothing happens.
    SortDataSetBy(x, y, z, 3, true);
    Arry none;
    SortDataSetBy(x, y, none, 2, true);
    EXPECT_EQ(Values(x), (std::vector<double>{3, 2, 1}));
}

TEST(SortDataSetBy, NaNGoesLast)
{
    // The 99 marks the NaN row, so its place can be read from y, as a NaN never compares equal to
    // itself.
    Arry x = Dbl({2, NAN, 1}), y = Dbl({20, 99, 10}), z;
    SortDataSetBy(x, y, z, 0, true);
    EXPECT_EQ(Values(y), (std::vector<double>{10, 20, 99}));
    Arry a = Dbl({2, NAN, 5});
    // Descending order must keep the NaN last too, so it cannot simply rank as the largest or
    // smallest value.
    SortArray(a, false);
    EXPECT_EQ(Values(a)[0], 5);
    EXPECT_TRUE(std::isnan(Values(a)[2]));
}

TEST(SortGridAxes, MatrixFollowsBothAxes)
{
    Arry x = Dbl({2, 1}), y = Dbl({9, 7, 8});
    // Each element is ten times its x plus its y, as 29 for (2, 9), so a row or column moved
    // without its axis shows.
    Arry z = Make(ArryElemType::Double, {2, 3}, {29, 27, 28, 19, 17, 18});
    SortGridAxes(x, y, z, true);
    EXPECT_EQ(Values(x), (std::vector<double>{1, 2}));
    EXPECT_EQ(Values(y), (std::vector<double>{7, 8, 9}));
    EXPECT_EQ(Values(z), (std::vector<double>{17, 18, 19, 27, 28, 29}));
}

TEST(MakeEquidistant, ResamplesTheOtherArraysLinearly)
{
    Arry x = Dbl({4, 0, 1}), y = Dbl({8, 0, 4}), z;
    // Five points span 0 to 4. Between (1, 4) and (4, 8) the slope is 4/3, so x = 2 gives 5.333.
    MakeEquidistant(x, y, z, 0, 5, false);
    EXPECT_EQ(Values(x), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Values(y), (std::vector<double>{0, 4, 5.333333333333333, 6.666666666666666, 8}));
}

}  // namespace

}  // namespace ORV_UNITY_ID
