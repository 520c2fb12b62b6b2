/*
 * Checks that resizing an Arry keeps its leading values, through EnsureCapacity1D, ResizeKeeping
 * and Grow for 1-D arrays and ResizeArrayDim for one dimension of several.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Errors.h"

namespace ORV_UNITY_ID {

namespace {

// Converts to Double first, so that Int and Double arrays compare alike. Reading the count from
// the first address onward relies on the copy being contiguous.
std::vector<double> Values(const Arry& a)
{
    Arry copy;
    copy.InitCopy(a, ArryElemType::Double, 0);
    auto* p = reinterpret_cast<const double*>(copy.FirstElemAddress());
    return std::vector<double>(p, p + copy.GetElemCount());
}

}  // namespace

TEST(ArryGrowth, EnsureCapacityKeepsValuesAsDoubles)
{
    Arry a;
    EXPECT_EQ(a.EnsureCapacity1D(0), 1000u);
    EXPECT_EQ(a.GetSize1D(), 1000u);

    Arry ints;
    ints.Init1D(ArryElemType::Int, 3);
    ints.FillLinear(5, 7);
    EXPECT_EQ(ints.EnsureCapacity1D(6), 6u);
    EXPECT_EQ(ints.ElemType(), ArryElemType::Double);
    std::vector<double> v = Values(ints);
    ASSERT_EQ(v.size(), 6u);
    // Just the three old elements are compared; nothing here fixes what the added ones hold.
    EXPECT_EQ((std::vector<double>(v.begin(), v.begin() + 3)), (std::vector<double>{5, 6, 7}));

    // Large enough already: unchanged.
    uint8_t* data = ints.Data();
    EXPECT_EQ(ints.EnsureCapacity1D(4), 4u);
    EXPECT_EQ(ints.Data(), data);

    Arry kept;
    kept.Init1D(ArryElemType::Double, 4);
    kept.FillLinear(1, 4);
    kept.ResizeKeeping(8, 2);
    v = Values(kept);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);

    Arry grown;
    grown.Init1D(ArryElemType::Double, 3);
    grown.FillLinear(0, 4);
    // Grow takes an increase, not a new size: 3 + 2 = 5.
    EXPECT_EQ(grown.Grow(2), 5u);
    v = Values(grown);
    EXPECT_EQ((std::vector<double>(v.begin(), v.begin() + 3)), (std::vector<double>{0, 2, 4}));
}

TEST(ArryGrowth, ResizeDimKeepsTheCommonPart)
{
    Arry a;
    int32_t extents[2] = {2, 3};
    a.InitN(ArryElemType::Int, 2, extents);
    a.FillLinear(0, 5);  // rows {0 1 2} {3 4 5}
    // Narrowing drops the last entry of both rows, so elements must move: the value 3 goes from
    // position 3 to position 2.
    ResizeArrayDim(a, 1, 2);
    EXPECT_EQ(a.ElemType(), ArryElemType::Double);
    EXPECT_EQ(Values(a), (std::vector<double>{0, 1, 3, 4}));
    ResizeArrayDim(a, 0, 3);
    EXPECT_EQ(Values(a), (std::vector<double>{0, 1, 3, 4, 0, 0}));
    EXPECT_THROW(ResizeArrayDim(a, 2, 1), ArryError);
}

}  // namespace ORV_UNITY_ID
