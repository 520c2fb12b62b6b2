// Any-factor scaling of an image array by area means: the scaled size, a
// flat field staying exactly flat, and a ramp staying linear.
#include "stack/ArrayResample.h"

#include "StackImages.h"
#include "base/Arry.h"
#include "image/ImageGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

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

// Through ScaleImageArray with the resampler installed, as the program
// runs it: a uniform 40 x 30 image of 1234 stays 1234 in every pixel at
// every factor (the accumulator's footprints gave rows of 1231 to 1239 at
// 0.75 and a whole edge row of 0 at 0.9), and a ramp of one unit per pixel
// stays within one unit of the line through the pixels' centres: output
// pixel X covers source [X / f, (X + 1) / f), whose middle is source
// position (X + 0.5) / f, where the ramp 1000 + x (x the pixel's index,
// its centre at x + 0.5) has the value 1000 + (X + 0.5) / f - 0.5.
TEST(ArrayResample, UniformStaysUniformAndRampsStayLinear)
{
    SetScaleResampler(ResampleImageArray);
    for (double f : {0.75, 0.3, 0.9, 0.95, 0.6, 1.5, 2.5, 1.0 / 0.7}) {
        SCOPED_TRACE(f);
        const Arry uniform = MakeFrame(40, 30, [](int, int) { return dRGB16Pixel(1234, 1234, 1234); });
        Arry dst;
        ASSERT_EQ(ScaleImageArray(uniform, dst, f), nullptr);
        const int W = int(std::floor(40 * f + 1e-9)), H = int(std::floor(30 * f + 1e-9));
        ASSERT_EQ(int(dst.GetDimSize(0)), W);
        ASSERT_EQ(int(dst.GetDimSize(1)), H);
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                wrong += FramePixel(dst, x, y).Bits() != dRGB16Pixel(1234, 1234, 1234).Bits();
        EXPECT_EQ(wrong, 0);

        const Arry ramp = MakeFrame(40, 30, [](int x, int y) {
            return dRGB16Pixel(uint16_t(1000 + x), uint16_t(3000 + y), uint16_t(500 + x + y));
        });
        ASSERT_EQ(ScaleImageArray(ramp, dst, f), nullptr);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double cx = (x + 0.5) / f - 0.5, cy = (y + 0.5) / f - 0.5;
                const dRGB16Pixel p = FramePixel(dst, x, y);
                ASSERT_NEAR(p.Red(), 1000 + cx, 1.0) << x << "," << y;
                ASSERT_NEAR(p.Green(), 3000 + cy, 1.0) << x << "," << y;
                ASSERT_NEAR(p.Blue(), 500 + cx + cy, 1.5) << x << "," << y;
            }
    }
    SetScaleResampler(nullptr);
}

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
