// Extraction of a colour plane into a compact buffer (the Bayer planes, the
// two green planes, channels of packed pixels, sections) and the plane's
// statistics, including the sky level and noise that star detection uses.
#include "image/ColourPlaneIter.h"

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// A w x h image of packed pixels: channel 0 (the mosaic's sample) holds
// 100 + 10 y + x, channels 1 and 2 that plus 1000 and 2000.
Arry Packed(int32_t w, int32_t h)
{
    Arry a;
    const int32_t extents[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t x = 0; x < uint32_t(w); ++x)
        for (uint32_t y = 0; y < uint32_t(h); ++y) {
            const uint32_t index[2] = {x, y};
            const auto v = static_cast<uint16_t>(100 + 10 * y + x);
            dRGB16Pixel(v, uint16_t(v + 1000), uint16_t(v + 2000))
                .StoreTo(reinterpret_cast<double*>(a.ElemAddress(index, 1)));
        }
    return a;
}

struct ExtractCase {
    const char* name;
    int plane;
    int flags;
    uint32_t sectionX; // x start of a section over the rest of the width; 0: none
    int32_t width, height;
    PlaneAxis x, y;
    std::vector<uint16_t> values; // row by row
};

class ColourPlaneExtract : public testing::TestWithParam<ExtractCase> {};

std::vector<uint16_t> Copied(const ColourPlaneIter& it)
{
    return std::vector<uint16_t>(it.pixels.get(), it.pixels.get() + it.pixelCount);
}

} // namespace

// Bayer pattern 0 on a 5 x 4 mosaic: red at even columns of odd rows, the
// first green at odd columns of odd rows, blue at odd columns of even rows,
// the second green at even columns of even rows.
TEST_P(ColourPlaneExtract, CopiesThePlaneAndMapsItBackToTheImage)
{
    const ExtractCase& c = GetParam();
    const Arry image = Packed(5, 4);
    SubFieldRange section[2];
    section[0].start = c.sectionX;
    section[0].count = 5 - c.sectionX;
    section[1].start = 0;
    section[1].count = 4;
    ColourPlaneIter it;
    const uint16_t* buffer = it.Extract(image, c.plane, c.flags, c.sectionX ? section : nullptr);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer, it.pixels.get());
    EXPECT_EQ(it.planeIndex, c.plane);
    EXPECT_EQ(it.Width(), c.width);
    EXPECT_EQ(it.Height(), c.height);
    EXPECT_EQ(Copied(it), c.values);
    EXPECT_EQ(it.axisX.origin, c.x.origin);
    EXPECT_EQ(it.axisX.step, c.x.step);
    EXPECT_EQ(it.axisX.offset, 2.0f);
    EXPECT_EQ(it.axisY.origin, c.y.origin);
    EXPECT_EQ(it.axisY.step, c.y.step);
    EXPECT_EQ(it.axisY.offset, 2.0f);
    // The cursor walks the copy row by row.
    std::vector<uint16_t> walked;
    ASSERT_FALSE(it.cursor.Done());
    do
        walked.push_back(*reinterpret_cast<const uint16_t*>(it.cursor.Ptr()));
    while (it.cursor.Step());
    EXPECT_EQ(walked, c.values);
}

INSTANTIATE_TEST_SUITE_P(
    ColourPlaneIter, ColourPlaneExtract,
    testing::Values(
        ExtractCase{"Red", 0, 0, 0, 3, 2, {0, 2}, {1, 2}, {110, 112, 114, 130, 132, 134}},
        ExtractCase{"Blue", 2, 0, 0, 2, 2, {1, 2}, {0, 2}, {101, 103, 121, 123}},
        ExtractCase{"RedHalfSize", 0, kPlaneKeepHalfSize, 0, 2, 2, {0, 2}, {1, 2}, {110, 112, 130, 132}},
        // (first green + second green) / 2, integer: (111 + 100) / 2 = 105.
        ExtractCase{"GreenMean", kPlaneGreenMean, 0, 0, 2, 2, {1, 2}, {1, 2}, {105, 107, 125, 127}},
        // Every row's greens, starting with the second green on row 0.
        ExtractCase{"GreenRows", kPlaneGreenRows, 0, 0, 2, 4, {0, 2}, {0, 1},
                    {100, 102, 111, 113, 120, 122, 131, 133}},
        // A section from column 1 shifts the pattern: red stays on the even
        // image columns.
        ExtractCase{"RedOfOddSection", 0, 0, 1, 2, 2, {2, 2}, {1, 2}, {112, 114, 132, 134}},
        ExtractCase{"ChannelOfEveryPixel", 2, kPlaneNotMosaic, 3, 2, 4, {3, 1}, {0, 1},
                    {2103, 2104, 2113, 2114, 2123, 2124, 2133, 2134}},
        ExtractCase{"GreenChannelForANegativePlane", kPlaneGreenMean, kPlaneNotMosaic, 3, 2, 4, {3, 1}, {0, 1},
                    {1103, 1104, 1113, 1114, 1123, 1124, 1133, 1134}}),
    [](const testing::TestParamInfo<ExtractCase>& info) { return std::string(info.param.name); });

TEST(ColourPlaneIter, EmptyPlaneGivesNull)
{
    const Arry column = Packed(1, 4);
    ColourPlaneIter it;
    EXPECT_EQ(it.Extract(column, 2, 0, nullptr), nullptr); // blue starts at column 1
    EXPECT_EQ(it.Extract(column, kPlaneGreenMean, 0, nullptr), nullptr);
    EXPECT_EQ(it.pixels, nullptr);
    EXPECT_EQ(it.pixelCount, 0u);
    EXPECT_NE(it.Extract(column, 0, 0, nullptr), nullptr);
}

TEST(ColourPlaneIter, StatisticsOfTheCopyAndWeightedMeasure)
{
    const Arry image = Packed(5, 4);
    ColourPlaneIter it;
    // The format word's pattern bits 5-6 (0) with the Bayer bit: the red sites.
    ASSERT_NE(it.ExtractForFormat(image, kFormatBayer, 0, nullptr), nullptr);
    EXPECT_EQ(it.mean, 122.0);
    const double variance = (144 + 100 + 64 + 64 + 100 + 144) / 6.0;
    EXPECT_DOUBLE_EQ(it.sigma, std::sqrt(std::max(122.0, variance)));
    EXPECT_EQ(it.maxValue, 134);
    EXPECT_EQ(it.maxCount, 1);
    EXPECT_DOUBLE_EQ(it.skyLevel, 114.5); // half the values up to 114, whose step ends at 114.5
    // Half weight everywhere halves every value: 55 56 57 65 66 67.
    std::vector<uint16_t> half(it.pixelCount, 32768);
    Arr2DIter weights;
    weights.InitRaw(half.data(), 3, 2, 2, 6);
    const double noise = it.Measure(&weights);
    EXPECT_EQ(it.mean, 61.0);
    EXPECT_EQ(it.maxValue, 67);
    EXPECT_EQ(noise, it.skyNoise);
    EXPECT_GT(noise, 0.0);
    EXPECT_LE(noise, it.sigma);
    // Without a mosaic bit: channel 0 of every pixel.
    ASSERT_NE(it.ExtractForFormat(image, 0, 0, nullptr), nullptr);
    EXPECT_EQ(it.pixelCount, 20u);
}

// The sky's noise from the median absolute deviation: Gaussian noise gives
// its sigma whatever bright stars the plane holds, a plane's standard
// deviation does not.
TEST(SkyEstimate, MeasuresTheNoiseBesideTheStars)
{
    std::mt19937_64 rng(43);
    std::normal_distribution<double> sky(1000.0, 40.0);
    std::uniform_real_distribution<double> bright(2000.0, 60000.0);
    std::vector<uint16_t> values(400000);
    for (size_t k = 0; k < values.size(); ++k)
        values[k] = static_cast<uint16_t>(std::lround(k % 25 == 0 ? bright(rng) : sky(rng)));
    Arry image;
    const int32_t extents[2] = {800, 500};
    image.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t x = 0; x < 800; ++x)
        for (uint32_t y = 0; y < 500; ++y) {
            const uint32_t index[2] = {x, y};
            dRGB16Pixel(values[y * 800 + x], 0, 0).StoreTo(reinterpret_cast<double*>(image.ElemAddress(index, 1)));
        }
    ColourPlaneIter it;
    ASSERT_NE(it.Extract(image, 0, kPlaneNotMosaic | kPlaneStatistics, nullptr), nullptr);
    EXPECT_GT(it.sigma, 2000.0); // the 4 % of bright pixels
    EXPECT_NEAR(it.skyLevel, 1000.0, 2.0);
    EXPECT_NEAR(it.skyNoise, 40.0 * 1.0, 40.0 * 0.08); // the bright share widens the MAD a little
    const SkyEstimate direct = EstimateSky(values.data(), values.size());
    EXPECT_EQ(direct.level, it.skyLevel);
    EXPECT_EQ(direct.noise, it.skyNoise);

    // A quiet plane: one value everywhere spreads over its step, so its
    // noise is a quarter step times 1.4826, never 0.
    const std::vector<uint16_t> flat(1000, 500);
    const SkyEstimate quiet = EstimateSky(flat.data(), flat.size());
    EXPECT_DOUBLE_EQ(quiet.level, 500.0);
    EXPECT_NEAR(quiet.noise, 1.4826 * 0.25, 1e-5);
}

}  // namespace ORV_UNITY_ID
