/*
 * Checks operations that yield positions in a source array and not its values: sort orders and the
 * indices of elements in a class. InitSortOrIndices picks the job by its code, 0 for ascending, 1
 * for descending, or the class mask plus a class number, while SortOrder and FindIndices do the
 * two jobs directly. Equal values keep their order and NaN sorts last in both directions.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/base/ArryTestUtil.h"

namespace ORV_UNITY_ID {

using namespace arry_test;
using E = ArryElemType;

namespace {

const double kNan = std::nan("");
// Added to a class number to select the elements to list.
constexpr int32_t kMask = static_cast<int32_t>(ArryUnaryOp::ClassMask);

}  // namespace

TEST(ArrySortOrder, AscendingAndDescending)
{
    Arry r;
    r.InitSortOrIndices(Dbl({3, 1, 2}), 0);
    EXPECT_EQ(r.ElemType(), E::Int);
    // The smallest value sits at position 1, the next at 2 and the largest at 0.
    EXPECT_EQ(Values(r), (std::vector<double>{1, 2, 0}));
    r.InitSortOrIndices(Dbl({3, 1, 2}), 1);
    EXPECT_EQ(Values(r), (std::vector<double>{0, 2, 1}));
}

TEST(ArrySortOrder, NanGoesLastInEitherDirection)
{
    Arry r;
    r.InitSortOrIndices(Dbl({kNan, 2, kNan, 1, 3}), 0);
    EXPECT_EQ(Values(r), (std::vector<double>{3, 1, 4, 0, 2}));
    r.InitSortOrIndices(Dbl({kNan, 2, kNan, 1, 3}), 1);
    // Descending is not the ascending result reversed: the NaN positions 0 and 2 stay at the end
    // in their old order.
    EXPECT_EQ(Values(r), (std::vector<double>{4, 1, 3, 0, 2}));
}

TEST(ArrySortOrder, LargeRandomInputWithNansIsAPermutationInOrder)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> dist(-100, 100);
    std::vector<double> v(5000);
    // Rounding leaves at most 201 distinct numbers among 5000 elements, so ties are plentiful.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = i % 7 == 3 ? kNan : std::round(dist(gen));
    for (bool ascending : {true, false}) {
        Arry r;
        r.SortOrder(Dbl(v), ascending);
        const std::vector<double> order = Values(r);
        std::vector<double> seen(order);
        std::sort(seen.begin(), seen.end());
        // Sorted positions must read 0, 1, 2 and so on, which rules out lost or repeated ones.
        for (size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], static_cast<double>(i));
        bool inNan = false;
        for (size_t k = 0; k + 1 < order.size(); ++k) {
            const double a = v[static_cast<size_t>(order[k])];
            const double b = v[static_cast<size_t>(order[k + 1])];
            // Once one NaN has been met, all that follows must be NaN too.
            inNan = inNan || std::isnan(a);
            if (inNan) {
                ASSERT_TRUE(std::isnan(b));
            } else if (!std::isnan(b)) {
                ASSERT_TRUE(ascending ? a <= b : a >= b);
                if (a == b) {
                    ASSERT_LT(order[k], order[k + 1]);  // equal values keep their order
                }
            }
        }
    }
}

TEST(ArrySortOrder, TypesAndDestinations)
{
    // The destination is already complex and stays so, with each index in a real part and 0 beside
    // it.
    Arry r = Make1(E::Complex, {0, 0});
    r.SortOrder(Make1(E::Complex, {3, 4, 0, 1, kNan, 0, 1, 1}), true);
    EXPECT_EQ(Values(r), (std::vector<double>{1, 0, 3, 0, 0, 0, 2, 0}));  // by magnitude, real parts
    Arry c = Int({-5, 7, -128});
    // Source and destination are the same array, so the values must be used before the indices
    // overwrite them.
    c.SortOrder(c, false);
    EXPECT_EQ(Values(c), (std::vector<double>{1, 0, 2}));
    Arry x;
    EXPECT_EQ(ErrorOf([&] { x.SortOrder(Make(E::Double, {2, 2}, {1, 2, 3, 4}), true); }), std::make_pair(7, 2));
}

TEST(ArryFindIndices, ListsClassMembers)
{
    Arry r = Int({0});
    EXPECT_EQ(r.FindIndices(kMask + 7, Dbl({0, 4, 0, 5})), 2u);
    EXPECT_EQ(Values(r), (std::vector<double>{1, 3}));
    EXPECT_EQ(r.FindIndices(kMask + 7, Dbl({0, 0})), 0u);
    // A search without matches empties the destination; the earlier indices do not remain.
    EXPECT_TRUE(r.IsEmpty());
    Arry s = Dbl({kNan, 1, kNan});
    // Here too the source doubles as the destination.
    EXPECT_EQ(s.FindIndices(kMask + 0, s), 2u);
    EXPECT_EQ(Values(s), (std::vector<double>{0, 2}));
    Arry q;
    q.InitSortOrIndices(Dbl({1, 0, 3}), kMask + 6);
    EXPECT_EQ(q.ElemType(), E::Int);
    EXPECT_EQ(Values(q), (std::vector<double>{1}));
}

}  // namespace ORV_UNITY_ID
