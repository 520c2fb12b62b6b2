// Bayer encoding: every pattern at even and odd heights keeps the right
// colour at each place (checked against the pattern's name from the top row
// and by decoding the mosaic again), and the pattern question presets the
// last choice and keeps it only when answered.
#include "imagedoc/BayerMosaic.h"

#include "DocTestSupport.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

constexpr uint16_t kR = 1000, kG = 2000, kB = 3000;

uint16_t ValueOf(char colour)
{
    return colour == 'R' ? kR : colour == 'G' ? kG : kB;
}

struct MosaicCase {
    int pattern;
    int height;
};

void PrintTo(const MosaicCase& c, std::ostream* os) { *os << "Pattern " << c.pattern << " Height " << c.height; }

class BayerEncode : public ::testing::TestWithParam<MosaicCase> {};

TEST_P(BayerEncode, TopRowsReadAsThePatternName)
{
    const MosaicCase& c = GetParam();
    Arry image = DocImage(6, c.height, [](int, int) { return dRGB16Pixel(kR, kG, kB, 0x1234); });
    const int stored = MakeBayerMosaic(image, c.pattern);
    EXPECT_EQ(stored, (c.height & 1) ? c.pattern : c.pattern ^ 2);
    // The name is read from the top row, which is the array's last row.
    const std::string name = BayerPatternName(c.pattern); // e.g. "RG/GB"
    ASSERT_EQ(name.size(), 5u);
    const int top = c.height - 1;
    for (int x = 0; x < 6; ++x) {
        const dRGB16Pixel a = DocPixel(image, x, top), b = DocPixel(image, x, top - 1);
        EXPECT_EQ(a.Red(), ValueOf(name[x & 1])) << x;
        EXPECT_EQ(b.Red(), ValueOf(name[3 + (x & 1)])) << x;
        EXPECT_EQ(a.Green(), a.Red());
        EXPECT_EQ(a.Blue(), a.Red());
        EXPECT_EQ(a.Fourth(), 0x1234);
    }
}

TEST_P(BayerEncode, DecodesBackToTheColour)
{
    const MosaicCase& c = GetParam();
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    Arry image = DocImage(8, c.height, [](int, int) { return dRGB16Pixel(kR, kG, kB); });
    const int stored = MakeBayerMosaic(image, c.pattern);
    const uint16_t format =
        static_cast<uint16_t>(int(kKindRGB16) | int(kFormatBayer) | int(kFormatNoCalibration) | (stored << 5));
    Arry decoded;
    ASSERT_TRUE(doc.DecodeBayer(image, decoded, -1, 2, 0, format, false));
    const dRGB16Pixel p = DocPixel(decoded, 1, 1);
    EXPECT_EQ(p.Red(), kR);
    EXPECT_EQ(p.Green(), kG);
    EXPECT_EQ(p.Blue(), kB);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, BayerEncode,
    ::testing::Values(MosaicCase{0, 4}, MosaicCase{1, 4}, MosaicCase{2, 4}, MosaicCase{3, 4}, MosaicCase{0, 5},
                      MosaicCase{1, 5}, MosaicCase{2, 5}, MosaicCase{3, 5}),
    NamedCaseName());

TEST(BayerEncodeLimits, TooSmallImagesAreRefused)
{
    Arry line = GreyDocImage(1, 5, 7);
    EXPECT_EQ(MakeBayerMosaic(line, 2), -1);
    Arry empty;
    EXPECT_EQ(MakeBayerMosaic(empty, 2), -1);
    Arry fine = GreyDocImage(2, 2, 7);
    EXPECT_EQ(MakeBayerMosaic(fine, 4), -1);
}

TEST(BayerQuestion, PresetsTheLastChoiceAndKeepsItOnlyWhenAnswered)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    q.bayerAnswers = {1};
    EXPECT_EQ(doc.AskBayerPattern(-1, nullptr, 5), 1);
    EXPECT_EQ(q.bayerPresets.back(), 2); // RG/GB to begin with
    EXPECT_TRUE(q.bayerOddNotices.back());
    EXPECT_EQ(doc.AskBayerPattern(-1, nullptr, 4), -1); // cancelled
    EXPECT_EQ(q.bayerPresets.back(), 1);
    EXPECT_FALSE(q.bayerOddNotices.back());
    EXPECT_EQ(doc.AskBayerPattern(3, nullptr, 4), -1);
    EXPECT_EQ(q.bayerPresets.back(), 3);
    BayerEncodeOptions options;
    q.bayerAnswers = {0};
    EXPECT_EQ(doc.AskBayerPattern(-1, &options, 4), 0);
    EXPECT_EQ(q.bayerPresets.back(), 1);
    EXPECT_FALSE(options.newWindow); // the scripted dialog switched it off
}

} // namespace

}  // namespace ORV_UNITY_ID
