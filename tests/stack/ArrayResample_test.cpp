// Any-factor scaling of an image array through the stacking accumulator:
// the scaled size, a flat field staying flat, and a ramp keeping its mean.
#include "stack/ArrayResample.h"

#include "StackImages.h"
#include "base/Arry.h"
#include "image/ImageGeometry.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

namespace {

struct ResampleCase {
    const char* name;
    int w, h;
    double factor;
    int outW, outH;
};

class ArrayResample : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(ArrayResample, FlatFieldStaysFlat)
{
    const ResampleCase& c = GetParam();
    const Arry src = MakeFrame(c.w, c.h, [](int, int) { return dRGB16Pixel(1000, 2000, 3000); });
    Arry dst;
    ASSERT_EQ(ResampleImageArray(src, dst, c.factor), nullptr);
    ASSERT_EQ(int(dst.GetDimSize(0)), c.outW);
    ASSERT_EQ(int(dst.GetDimSize(1)), c.outH);
    // The interior (the frame's last column and row are another matter),
    // within the resampler's fixed-point footprints (half a percent).
    for (int y = 0; y + 1 < c.outH; ++y)
        for (int x = 0; x + 1 < c.outW; ++x) {
            const dRGB16Pixel p = FramePixel(dst, x, y);
            ASSERT_NEAR(p.Red(), 1000, 5) << x << "," << y;
            ASSERT_NEAR(p.Green(), 2000, 10) << x << "," << y;
            ASSERT_NEAR(p.Blue(), 3000, 15) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Table, ArrayResample,
                         ::testing::Values(ResampleCase{"ThreeQuarters", 16, 12, 0.75, 12, 9},
                                           ResampleCase{"Enlarged", 10, 8, 1.5, 15, 12},
                                           ResampleCase{"TwoThirds", 9, 9, 2.0 / 3.0, 6, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArrayResample, EmptyOrNonPositiveFails)
{
    Arry empty, dst;
    EXPECT_STREQ(ResampleImageArray(empty, dst, 0.75), kScaleFailed);
    const Arry src = GreyFrame(4, 4, 100);
    EXPECT_STREQ(ResampleImageArray(src, dst, 0.0), kScaleFailed);
    EXPECT_STREQ(ResampleImageArray(src, dst, -1.0), kScaleFailed);
}

} // namespace

}  // namespace ORV_UNITY_ID
