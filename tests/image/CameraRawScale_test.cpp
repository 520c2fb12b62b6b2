// Camera RAW levels: each colour of a kept mosaic, a superpixel or a binned
// block scales by its own daylight multiplier in integer steps, block means
// are taken to the nearest integer, and a block larger than the frame is
// refused.
#include "image/DCLibRaw.h"

#include "DngFixture.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/ImageFileIter.h"
#include "image/RawDark.h"
#include "image/RawDecodeParams.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

using namespace dngtest;

struct ScaleCase {
    const char* name;
    uint16_t choice;
    uint16_t flags;
    float daylight[4];
    // Samples of the four cells of every 2 x 2 block (x & 1, y & 1).
    uint16_t cells[4];
    bool mosaic;     // want: the grey of a red, a green and a blue cell
    int32_t want[3]; // else: R, G, B of the bottom-left output pixel
};

void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class CameraRawScale : public ::testing::TestWithParam<ScaleCase> {};

// Black 512, white 16383: a sample 8000 above black scales to 33033 in the
// colour of the largest multiplier (2), to 16516 and 20646 in the colours of
// 1 and 1.25.
TEST_P(CameraRawScale, EachColourByItsDaylightMultiplier)
{
    const ScaleCase& c = GetParam();
    OpenedDng f(c.name, kRggb, c.choice, c.flags);
    for (int y = 0; y < f.dng.h; ++y)
        for (int x = 0; x < f.dng.w; ++x)
            f.dng.At(x, y) = c.cells[(y & 1) * 2 + (x & 1)];
    ASSERT_TRUE(WriteDng(f.path, f.dng));
    DCLibRaw lr(&f.it);
    ASSERT_TRUE(lr.Open(f.path.c_str(), 0));
    ASSERT_EQ(lr.unpack(), 0);
    std::copy(c.daylight, c.daylight + 4, lr.imgdata.color.pre_mul);
    ASSERT_TRUE(lr.Decode(true)) << f.it.ErrorText();
    const int top = int(f.it.Rows()) - 1;
    if (c.mosaic) {
        // RGGB: file row 0 (red, green) is the last output row.
        EXPECT_EQ(Pixel(f.it, 0, top).Red(), c.want[0]);
        EXPECT_EQ(Pixel(f.it, 1, top).Red(), c.want[1]);
        EXPECT_EQ(Pixel(f.it, 0, top - 1).Red(), c.want[1]);
        EXPECT_EQ(Pixel(f.it, 1, top - 1).Red(), c.want[2]);
    } else {
        const dRGB16Pixel p = Pixel(f.it, 0, 0);
        EXPECT_EQ(p.Red(), c.want[0]);
        EXPECT_EQ(p.Green(), c.want[1]);
        EXPECT_EQ(p.Blue(), c.want[2]);
    }
}

constexpr uint16_t kMaxFilter1 = 1 << 7;

const ScaleCase kScaleCases[] = {
    {"Superpixel", 1, 0, {2, 1, 1.25f, 0}, {8512, 8512, 8512, 8512}, false, {33033, 16516, 20646}},
    {"SuperpixelSecondGreenGiven", 1, 0, {2, 1, 1.25f, 1}, {8512, 8512, 8512, 8512}, false, {33033, 16516, 20646}},
    {"KeptMosaic", 0, 0, {2, 1, 1.25f, 0}, {8512, 8512, 8512, 8512}, true, {33033, 16516, 20646}},
    {"Superpixel3x3MaxFilter", 6 | kMaxFilter1, 0, {2, 1, 1.25f, 0}, {8512, 8512, 8512, 8512}, false,
     {33033, 16516, 20646}},
    {"WhiteBalanceOff", 1, kRawNoCameraWhiteBalance, {2, 1, 1.25f, 0}, {8512, 8512, 8512, 8512}, false,
     {33033, 33033, 33033}},
    // The block's mean 8512.75 enters the scale whole, not truncated to
    // 8512 first.
    {"MonoBinningRoundsTheMean", 1, kRawMonochrome, {2, 1, 1.25f, 0}, {8512, 8513, 8513, 8513}, false,
     {33036, 33036, 33036}},
    {"SuperpixelMeanOfGreens", 6, 0, {1, 1, 1, 0}, {8512, 8512, 8513, 8512}, false, {33033, 33037, 33033}},
};

INSTANTIATE_TEST_SUITE_P(Table, CameraRawScale, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The total colour gains of the description are the exact factors.
TEST(CameraRawScale, GainsAreTheExactFactors)
{
    OpenedDng f("gains", kRggb, 1);
    DCLibRaw lr(&f.it);
    ASSERT_TRUE(lr.Open(f.path.c_str(), 0));
    ASSERT_EQ(lr.unpack(), 0);
    const float daylight[4] = {2, 1, 1.25f, 0};
    std::copy(daylight, daylight + 4, lr.imgdata.color.pre_mul);
    ASSERT_TRUE(lr.Decode(true));
    const float range = 16383 - 512;
    EXPECT_FLOAT_EQ(f.it.wbMul[0], 65535.0f / range);
    EXPECT_FLOAT_EQ(f.it.wbMul[1], 0.5f * 65535.0f / range);
    EXPECT_FLOAT_EQ(f.it.wbMul[2], 0.625f * 65535.0f / range);
    EXPECT_FLOAT_EQ(f.it.wbMul[3], 0.5f * 65535.0f / range);
}

// A superpixel or binning block larger than the frame gives no picture but
// the decoder's error.
TEST(CameraRawScale, BlockLargerThanTheFrameIsRefused)
{
    for (const uint16_t flags : {uint16_t(0), uint16_t(kRawMonochrome)}) {
        OpenedDng f("huge", kRggb, 40, flags);
        EXPECT_FALSE(f.Open()) << flags;
        EXPECT_STREQ(f.it.ErrorText(), kCannotReadRaw) << flags;
    }
}

// A raw dark that carries a black level of its own: the description says
// which black was applied instead of the file's.
class DarkWithBlack : public RawDarkSource {
public:
    DarkWithBlack(int w, int h, int32_t black) : black_(black)
    {
        const int32_t ext[2] = {w, h};
        image.InitN(ArryElemType::Double, 2, ext);
        Arr2DIter it;
        it.Init(&image);
        do
            dRGB16Pixel(0, 0, 0).StoreTo(reinterpret_cast<double*>(it.Ptr()));
        while (it.Step());
    }
    const Arry* RawDarkImage() const override { return &image; }
    void AdjustToBlack(int32_t) override {}
    int32_t AppliedBlack() const override { return black_; }

    Arry image;

private:
    int32_t black_;
};

TEST(CameraRawScale, DescriptionNamesTheRawDarksBlack)
{
    struct Case {
        int32_t darkBlack;
        const char* want;
    };
    for (const Case c : {Case{600, "Raw Black level: 512 (600 applied),"},
                         Case{0, "Raw Black level: 512 (not applied),"}}) {
        OpenedDng f("darkblack", kRggb, 0, kRawDarkIsRaw);
        DarkWithBlack dark(24, 22, c.darkBlack);
        f.it.rawDark = &dark;
        ASSERT_TRUE(f.Open()) << f.it.ErrorText();
        EXPECT_EQ(f.it.formatCode, uint32_t(kFormatCameraRawDark));
        const std::string text = f.text.Text() ? f.text.Text() : "";
        EXPECT_NE(text.find(c.want), std::string::npos) << text;
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
