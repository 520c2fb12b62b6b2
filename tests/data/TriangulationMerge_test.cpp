// Merging of coincident and close points before the triangulation: identical
// points are merged whatever the tolerances, a tolerance of 0 asks for equal
// coordinates on its axis, and points further apart than a tolerance stay.
#include "data/Triangulation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/d2DSet.h"

namespace ORV_UNITY_ID {

namespace {

Arry Dbl(const std::vector<double>& v)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    std::memcpy(a.Data(), v.data(), sizeof(double) * v.size());
    return a;
}

struct MergeCase {
    const char* name;
    double tolX, tolY;
    uint32_t points;  // after merging
    double mergedY;   // y and z of the point the two at (1, 0) became
    double mergedZ;
};

class TriangulationMerge : public testing::TestWithParam<MergeCase> {};

// The corners of a unit square, (1, 0) twice (z 2 and 4), and a point
// 0.05 above (1, 0) in y (z 9).
TEST_P(TriangulationMerge, IdenticalPointsAlwaysMerge)
{
    const MergeCase& c = GetParam();
    Arry x = Dbl({0, 1, 1, 0, 1, 1}), y = Dbl({0, 0, 1, 1, 0, 0.05}), z = Dbl({0, 2, 5, 7, 4, 9});
    d2DSet s;
    s.SetArrays(&x, &y, &z, 0);
    Triangulation t;
    ASSERT_EQ(t.FromDataSet(s, c.tolX, c.tolY), nullptr);
    EXPECT_EQ(t.PointCount(), c.points);
    // Sorted by x, then y: the lowest point with x = 1 is the merged one.
    uint32_t at = 0;
    while (at < t.PointCount() && t.PointAt(at).x < 1.0)
        ++at;
    ASSERT_LT(at, t.PointCount());
    EXPECT_EQ(t.PointAt(at).x, 1.0);
    EXPECT_DOUBLE_EQ(t.PointAt(at).y, c.mergedY);
    EXPECT_DOUBLE_EQ(t.PointAt(at).z, c.mergedZ);
}

const MergeCase kMerges[] = {
    {"BothZero", 0, 0, 5, 0, 3},
    {"XZeroYSmall", 0, 0.01, 5, 0, 3},
    {"XSmallYZero", 0.01, 0, 5, 0, 3},
    {"BothSmall", 0.01, 0.01, 5, 0, 3},
    // The point 0.05 above is within the y tolerance and joins the two.
    {"XZeroYWide", 0, 0.1, 4, 0.05 / 3, 5},
    {"BothWide", 0.1, 0.1, 4, 0.05 / 3, 5},
};

INSTANTIATE_TEST_SUITE_P(Tolerances, TriangulationMerge, testing::ValuesIn(kMerges),
                         [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

}  // namespace

}  // namespace ORV_UNITY_ID
