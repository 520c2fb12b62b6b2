// A grey frame's samples give the same colour plane as the packed pixels they
// stand for: every plane of a mosaic and every colour word, with and without
// a section, copied and measured alike; the fourth word, which the samples do
// not hold, gives no plane.
#include "image/ColourPlaneIter.h"

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr uint32_t kW = 97, kH = 70;

// Samples column after column (x times kH + y), every value different and
// some above 32767, with a bright patch for the statistics.
std::vector<uint16_t> Samples()
{
    std::vector<uint16_t> s(size_t(kW) * kH);
    for (uint32_t x = 0; x < kW; ++x)
        for (uint32_t y = 0; y < kH; ++y)
            s[size_t(x) * kH + y] = uint16_t((x * 7919u + y * 104729u) % 50000u + (x > 40 && y < 9 ? 15000u : 0u));
    return s;
}

// The same frame as packed pixels, each sample in the three colour words.
Arry Packed(const std::vector<uint16_t>& samples)
{
    Arry a;
    const int32_t extents[2] = {int32_t(kW), int32_t(kH)};
    a.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t x = 0; x < kW; ++x)
        for (uint32_t y = 0; y < kH; ++y) {
            const uint32_t index[2] = {x, y};
            SetElementBits(reinterpret_cast<double*>(a.ElemAddress(index, 1)),
                           dRGB16Pixel::GreyBits(samples[size_t(x) * kH + y]));
        }
    return a;
}

struct GreyCase {
    const char* name;
    int plane;
    int flags;
    bool section;
};

} // namespace

TEST(ColourPlaneIter, GreySamplesGiveThePlaneOfTheirPackedPixels)
{
    const GreyCase cases[] = {
        {"RedWord", 0, kPlaneNotMosaic, false},
        {"GreenWordOfASection", 1, kPlaneNotMosaic, true},
        {"BlueWord", 2, kPlaneNotMosaic, false},
        {"NegativePlaneIsGreenWord", kPlaneGreenMean, kPlaneNotMosaic, true},
        {"MosaicRedPattern0", 0, 0, false},
        {"MosaicBluePattern3", 2, 3, true},
        {"MosaicSecondGreen", 3, 1, false},
        {"MosaicGreenMean", kPlaneGreenMean, 2, true},
        {"MosaicGreenRows", kPlaneGreenRows, 0, true},
        {"MosaicHalfSize", 2, 1 | kPlaneKeepHalfSize, false},
    };
    std::vector<uint16_t> samples = Samples();
    const Arry packed = Packed(samples);
    Arr2DIter grey;
    grey.InitRaw(samples.data(), kW, kH, 2 * kH, 2);
    SubFieldRange section[2];
    section[0].start = 5;
    section[0].count = 61;
    section[1].start = 3;
    section[1].count = 50;
    for (const GreyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int flags = c.flags | kPlaneStatistics;
        ColourPlaneIter fromPacked, fromGrey;
        ASSERT_NE(fromPacked.Extract(packed, c.plane, flags, c.section ? section : nullptr), nullptr);
        ASSERT_NE(fromGrey.Extract(PlaneSource::GreySamples(grey), c.plane, flags, c.section ? section : nullptr),
                  nullptr);
        ASSERT_EQ(fromGrey.Width(), fromPacked.Width());
        ASSERT_EQ(fromGrey.Height(), fromPacked.Height());
        ASSERT_EQ(fromGrey.pixelCount, fromPacked.pixelCount);
        EXPECT_EQ(std::vector<uint16_t>(fromGrey.pixels.get(), fromGrey.pixels.get() + fromGrey.pixelCount),
                  std::vector<uint16_t>(fromPacked.pixels.get(), fromPacked.pixels.get() + fromPacked.pixelCount));
        EXPECT_EQ(fromGrey.axisX.origin, fromPacked.axisX.origin);
        EXPECT_EQ(fromGrey.axisX.step, fromPacked.axisX.step);
        EXPECT_EQ(fromGrey.axisX.offset, fromPacked.axisX.offset);
        EXPECT_EQ(fromGrey.axisY.origin, fromPacked.axisY.origin);
        EXPECT_EQ(fromGrey.axisY.step, fromPacked.axisY.step);
        EXPECT_EQ(fromGrey.axisY.offset, fromPacked.axisY.offset);
        EXPECT_EQ(fromGrey.mean, fromPacked.mean);
        EXPECT_EQ(fromGrey.sigma, fromPacked.sigma);
        EXPECT_EQ(fromGrey.skyLevel, fromPacked.skyLevel);
        EXPECT_EQ(fromGrey.skyNoise, fromPacked.skyNoise);
        EXPECT_EQ(fromGrey.maxValue, fromPacked.maxValue);
    }
    // The fourth word of a packed pixel is its tag: samples have none.
    ColourPlaneIter fourth;
    EXPECT_NE(fourth.Extract(packed, 3, kPlaneNotMosaic, nullptr), nullptr);
    EXPECT_EQ(fourth.Extract(PlaneSource::GreySamples(grey), 3, kPlaneNotMosaic, nullptr), nullptr);
    EXPECT_EQ(fourth.pixelCount, 0u);
}

}  // namespace ORV_UNITY_ID
