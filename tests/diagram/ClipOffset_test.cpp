// Offsets of error bars and vectors shortened at the box in one and in
// three directions.
#include <gtest/gtest.h>

#include <cmath>

#include "diagram/ExtraGeometry.h"

namespace ORV_UNITY_ID {

TEST(ClipOffset, AlongOneDirection)
{
    struct Case {
        double x, offset;
        int shortened;
        double end;
    };
    const Case cases[] = {
        {0.5, 0.3, 0, 0.8}, {0.5, 0.7, 1, 1.000001}, {0.2, -0.5, 1, -1e-6}, {0.5, 0, 0, 0.5}, {1.0000005, 0, 0, 1.0000005},
    };
    for (const Case& c : cases) {
        double o = c.offset;
        EXPECT_EQ(ClipOffsetToBox1D(c.x, o), c.shortened) << c.x << " " << c.offset;
        EXPECT_NEAR(c.x + o, c.end, 1e-12) << c.x << " " << c.offset;
    }
}

TEST(ClipOffset, InThreeDirectionsScalesAllComponents)
{
    struct Case {
        double at[3], offset[3];
        int shortened;
        double end[3];
    };
    const Case cases[] = {
        {{0.5, 0.5, 0.5}, {0.1, 0.2, -0.3}, 0, {0.6, 0.7, 0.2}},
        // z leaves the box first: the others follow its factor 0.5 / 1.
        {{0.5, 0.5, 0.5}, {0.2, 0.4, 1.0}, 1, {0.5 + 0.2 * 0.500001, 0.5 + 0.4 * 0.500001, 1.000001}},
        // x and then y leave it.
        {{0.9, 0.1, 0.5}, {1, -2, 0}, 2, {0.9500005, -1e-6, 0.5}},
    };
    for (const Case& c : cases) {
        double o[3] = {c.offset[0], c.offset[1], c.offset[2]};
        EXPECT_EQ(ClipOffsetToBox3D(c.at[0], c.at[1], c.at[2], o[0], o[1], o[2]), c.shortened);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c.at[k] + o[k], c.end[k], 1e-9) << k;
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(c.at[k] + o[k], -1e-6 - 1e-15);
    }
    // The 2D form agrees with the general one.
    double ox = 2, oy = 1, o[2] = {2, 1};
    const double at[2] = {0.5, 0.5};
    EXPECT_EQ(ClipOffsetToBox2D(0.5, 0.5, ox, oy), ClipOffsetToBoxN(at, o, 2));
    EXPECT_EQ(ox, o[0]);
    EXPECT_EQ(oy, o[1]);
    // A NaN offset is left as it is.
    double nx = std::nan(""), ny = 0, nz = 0;
    ClipOffsetToBox3D(0.5, 0.5, 0.5, nx, ny, nz);
    EXPECT_TRUE(std::isnan(nx));
}

}  // namespace ORV_UNITY_ID
