// Block reduction: means and sums of each sample kind worked by hand, the
// weight lane, calibration with negative values, saturation of sums and the
// block side limited to the image.
#include "image/BlockReduce.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <functional>

namespace ORV_UNITY_ID {

namespace {

Arry Image(int32_t w, int32_t h, const std::function<void(double*, int32_t, int32_t)>& fill)
{
    const int32_t ext[2] = {w, h};
    Arry a;
    a.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&a);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            fill(reinterpret_cast<double*>(it.SetPos(uint32_t(x), uint32_t(y))), x, y);
    return a;
}

dRGB16Pixel Pixel(const Arry& a, uint32_t x, uint32_t y)
{
    Arr2DIter it;
    it.Init(&a);
    return dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y)));
}

Arry Reduced(const Arry& src, int32_t n, double scale, int kind, bool weights = false,
             const BlockCalibrateFn& calibrate = {})
{
    Arr2DIter it;
    it.Init(&src);
    Arry out;
    EXPECT_TRUE(BlockReduce(it, BlockReduceParams{n, scale, kind, weights}, calibrate, out));
    return out;
}

} // namespace

TEST(BlockReduce, MeansAndSumsOfColourPixels)
{
    // Pixel (x, y): red 100 x + 10 y, green 1 + x, blue 7 (the mean of an odd
    // and an even value is truncated), weight 2 x.
    const Arry src = Image(5, 4, [](double* e, int32_t x, int32_t y) {
        dRGB16Pixel(uint16_t(100 * x + 10 * y), uint16_t(1 + x), 7, uint16_t(2 * x)).StoreTo(e);
    });
    Arry out = Reduced(src, 2, 1.0, 1);
    ASSERT_EQ(out.GetDimSize(0), 2u);
    ASSERT_EQ(out.GetDimSize(1), 2u);
    // Block (1, 1): x 2..3, y 2..3: red (220 + 230 + 320 + 330) / 4 = 275,
    // green (3 + 3 + 4 + 4) / 4 = 3.5 -> 3.
    EXPECT_EQ(Pixel(out, 1, 1).Bits(), dRGB16Pixel(275, 3, 7).Bits());
    EXPECT_EQ(Pixel(out, 0, 0).Bits(), dRGB16Pixel(55, 1, 7).Bits());

    // Sums (scale n²) and the weight lane.
    out = Reduced(src, 2, 4.0, 1, true);
    EXPECT_EQ(Pixel(out, 1, 1).Bits(), dRGB16Pixel(1100, 14, 28, 20).Bits());
    // The weight lane belongs to 16-bit colour data only.
    out = Reduced(src, 2, 4.0, 7, true);
    EXPECT_EQ(Pixel(out, 1, 1).Bits(), dRGB16Pixel(1100, 1100, 1100).Bits());
}

TEST(BlockReduce, SumsSaturateAtSixteenBits)
{
    const Arry src = Image(2, 2, [](double* e, int32_t, int32_t) { dRGB16Pixel(40000, 16383, 16384).StoreTo(e); });
    const Arry out = Reduced(src, 2, 4.0, 1);
    EXPECT_EQ(Pixel(out, 0, 0).Bits(), dRGB16Pixel(65535, 65532, 65535).Bits());
}

TEST(BlockReduce, SampleKindsOfBytesAndGrey)
{
    // Kind 0: the value R + 256 G + 65536 B (as a data set holds an 8-bit
    // colour picture), each byte times 256; NaN reads as black.
    const Arry bytes = Image(2, 2, [](double* e, int32_t x, int32_t) {
        *e = double(0x10 + 2 * x) + 256.0 * (0x20 + 2 * x) + 65536.0 * (0x30 + 2 * x);
    });
    EXPECT_EQ(Pixel(Reduced(bytes, 2, 1.0, 0), 0, 0).Bits(),
              dRGB16Pixel(0x11 * 256, 0x21 * 256, 0x31 * 256).Bits());
    const Arry mixed = Image(2, 1, [](double* e, int32_t x, int32_t) { *e = x == 0 ? 200.0 + 256.0 * 100 : NAN; });
    const Arry m = Reduced(mixed, 1, 1.0, 0);
    EXPECT_EQ(Pixel(m, 0, 0).Bits(), dRGB16Pixel(200 * 256, 100 * 256, 0).Bits());
    EXPECT_EQ(Pixel(m, 1, 0).Bits(), dRGB16Pixel(0, 0, 0).Bits());
    // Kind 2: grey 8.8 values times 256, capped, in all three channels.
    const Arry grey = Image(2, 1, [](double* e, int32_t x, int32_t) { *e = x == 0 ? 10.0 : 300.0; });
    const Arry g = Reduced(grey, 1, 1.0, 2);
    EXPECT_EQ(Pixel(g, 0, 0).Bits(), dRGB16Pixel(2560, 2560, 2560).Bits());
    EXPECT_EQ(Pixel(g, 1, 0).Bits(), dRGB16Pixel(65535, 65535, 65535).Bits());
}

TEST(BlockReduce, CalibrationMayGoNegativeAndTheBlockFitsTheImage)
{
    const Arry src = Image(3, 5, [](double* e, int32_t x, int32_t y) {
        dRGB16Pixel(uint16_t(1000 + x + y), 300, 100).StoreTo(e);
    });
    // Minus 200 per sample: blue -100 clips at 0 only after summing.
    const BlockCalibrateFn dark = [](uint32_t, uint32_t, int32_t ch[3]) {
        for (int c = 0; c < 3; ++c)
            ch[c] -= 200;
    };
    const Arry out = Reduced(src, 10, 1.0, 1, false, dark);
    ASSERT_EQ(out.GetDimSize(0), 1u);
    ASSERT_EQ(out.GetDimSize(1), 1u);
    // n limited to 3: the 3 x 3 block's red mean is 1002 - 200.
    EXPECT_EQ(Pixel(out, 0, 0).Bits(), dRGB16Pixel(802, 100, 0).Bits());
}

TEST(BlockReduce, OneThreadAndManyGiveTheSameBits)
{
    uint32_t r = 777;
    const Arry src = Image(53, 41, [&r](double* e, int32_t, int32_t) {
        r = r * 1103515245u + 12345u;
        const uint64_t hi = r;
        r = r * 1103515245u + 12345u;
        SetElementBits(e, (hi << 32) | r);
    });
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const Arry one = Reduced(src, 3, 1.0, 1, true);
    omp_set_num_threads(8);
    const Arry many = Reduced(src, 3, 1.0, 1, true);
    omp_set_num_threads(threads);
    ASSERT_EQ(one.GetDimSize(0), 17u);
    for (uint32_t y = 0; y < one.GetDimSize(1); ++y)
        for (uint32_t x = 0; x < one.GetDimSize(0); ++x)
            ASSERT_EQ(Pixel(one, x, y).Bits(), Pixel(many, x, y).Bits()) << x << "," << y;
}

}  // namespace ORV_UNITY_ID
