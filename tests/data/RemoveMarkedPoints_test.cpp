// Removal of marked points: pairs, points in space with Z as values, grids
// losing slices, index arrays of the original positions, and the result when
// every point would go.
#include "data/RemoveMarkedPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Arry.h"
#include "base/ArryCodes.h"

namespace ORV_UNITY_ID {

namespace {

// kNaN is the code that tells the removal what to look for, while kNan below is the value placed
// in the data. The names differ only in the case of one letter.
const int32_t kNaN = static_cast<int32_t>(ArryUnaryOp::ClassMask) + static_cast<int32_t>(ArryElemClass::NaN);
const double kNan = std::nan("");

Arry Of(const std::vector<double>& v)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
        reinterpret_cast<double*>(a.Data())[i] = v[i];
    return a;
}

std::vector<double> Values(const Arry& a)
{
    if (a.RecordCount() == 0)
        return {};
    // The copy converts to double, so index arrays can be compared with the same lists as the
    // data, and a grid comes out as one flat list, row after row.
    Arry c;
    c.InitCopy(a, ArryElemType::Double, 0);
    const double* d = reinterpret_cast<const double*>(c.Data());
    return std::vector<double>(d, d + c.GetElemCount());
}

// Equal values, NaN matching NaN.
bool SameValues(const std::vector<double>& a, const std::vector<double>& b)
{
    // This form of std::equal also compares the lengths. The vectors' own == would not do, because
    // NaN is unequal to itself.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double u, double v) { return u == v || (std::isnan(u) && std::isnan(v)); });
}

}  // namespace

TEST(RemoveMarkedPoints, DropsNaNPointsFromPairsAndKeepsPositions)
{
    Arry x = Of({0, 1, 2, 3, 4, 5, 6, 7});
    Arry y = Of({0, 1, kNan, 3, 4, kNan, 6, 7});
    Arry z;
    Arry index;
    Arry* indices[1] = {&index};
    // The flags 3 test X and Y. The result has a bit for each array in which a marked point was
    // found: only Y holds NaN, hence 2. Points 2 and 5 leave both arrays so that the pairs stay
    // together, and index receives the zero-based positions of the points kept.
    EXPECT_EQ(RemoveMarkedPoints(kNaN, x, y, z, 3, indices), 2u);
    EXPECT_EQ(Values(x), (std::vector<double>{0, 1, 3, 4, 6, 7}));
    EXPECT_EQ(Values(y), (std::vector<double>{0, 1, 3, 4, 6, 7}));
    EXPECT_EQ(Values(index), (std::vector<double>{0, 1, 3, 4, 6, 7}));
    // Only X tested: nothing to remove.
    Arry y2 = Of({kNan, 1});
    Arry x2 = Of({0, 1});
    // The flag 1 leaves Y untested, so its NaN stays and the result is 0.
    EXPECT_EQ(RemoveMarkedPoints(kNaN, x2, y2, z, 1, nullptr), 0u);
    EXPECT_TRUE(SameValues(Values(y2), {kNan, 1}));
    EXPECT_EQ(Values(x2), (std::vector<double>{0, 1}));
}

TEST(RemoveMarkedPoints, PointsInSpaceCarryTheirZ)
{
    Arry x = Of({kNan, 1, 2, 3});
    Arry y = Of({0, 1, 2, kNan});
    Arry z = Of({10, 11, 12, 13});
    // Point 0 is marked through X and point 3 through Y, which gives 1 + 2 = 3. Z has one value
    // per point here, so it loses the same two positions.
    EXPECT_EQ(RemoveMarkedPoints(kNaN, x, y, z, 0, nullptr), 3u);
    EXPECT_EQ(Values(z), (std::vector<double>{11, 12}));
}

TEST(RemoveMarkedPoints, GridLosesSlicesOfEachDimension)
{
    Arry x = Of({0, kNan, 2});
    Arry y = Of({kNan, 1, 2, 3});
    Arry z;
    const int32_t e[2] = {3, 4};
    z.InitN(ArryElemType::Double, 2, e);
    for (int k = 0; k < 12; ++k)
        reinterpret_cast<double*>(z.Data())[k] = k;   // z[i][j] = 4 i + j
    Arry ix, iy;
    Arry* indices[2] = {&ix, &iy};
    // In a grid X and Y mark whole slices, not points. Row 1 goes because of X and column 0
    // because of Y, leaving 1, 2, 3 from row 0 and 9, 10, 11 from row 2. Each dimension has its
    // own index array.
    EXPECT_EQ(RemoveMarkedPoints(kNaN, x, y, z, 0, indices), 3u);
    EXPECT_EQ(z.GetDimSize(0), 2u);
    EXPECT_EQ(z.GetDimSize(1), 3u);
    EXPECT_EQ(Values(z), (std::vector<double>{1, 2, 3, 9, 10, 11}));
    EXPECT_EQ(Values(ix), (std::vector<double>{0, 2}));
    EXPECT_EQ(Values(iy), (std::vector<double>{1, 2, 3}));
}

TEST(RemoveMarkedPoints, EveryPointMarkedGivesMinusOne)
{
    Arry x = Of({kNan, kNan});
    Arry y = Of({1, 2});
    Arry z;
    // The result has to be compared with kRemovedAll before the arrays are used, since they still
    // hold the marked points after this call.
    EXPECT_EQ(RemoveMarkedPoints(kNaN, x, y, z, 1, nullptr), kRemovedAll);
    // Without the flag to empty them the arrays keep every point.
    EXPECT_EQ(Values(y), (std::vector<double>{1, 2}));
    EXPECT_TRUE(SameValues(Values(x), {kNan, kNan}));
    // The same arrays serve again because the first call left them whole. With kRemoveEmptyAll
    // both are emptied, including Y, which held no NaN.
    EXPECT_EQ(RemoveMarkedPoints(kNaN, x, y, z, 1 | kRemoveEmptyAll, nullptr), kRemovedAll);
    EXPECT_EQ(x.RecordCount(), 0);
    EXPECT_EQ(y.RecordCount(), 0);

    // With b = 1 only the bit is recorded.
    Arry a = Of({1, kNan, 3});
    Arry* arrays[1] = {&a};
    EXPECT_EQ(RemoveMarkedPointsN(kNaN, arrays, 1, 1, 0, nullptr), 1u);
    EXPECT_TRUE(SameValues(Values(a), {1, kNan, 3}));
}

}  // namespace ORV_UNITY_ID
