/*
 * Checks the arithmetic on image format words, the rules for Bayer patterns and the guess of an
 * image's kind from its raw doubles. The format and pattern tests compare single calls with tables
 * worked out by hand, where one pattern code is read both in raw-frame row order and in bottom-up
 * array order. The guess is tested first on short lists fed to an ImageFormatGuess element by
 * element. Whole arrays then go through GuessImageDataFormat, whose answer must match both the
 * expected kind and a serial walk over the same array.
 */
#include "image/ImageDataFormat.h"

#include "image/dRGB16Pixel.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

TEST(DecodeModeToMethod, MapsChoicesIgnoringMaxFilterBits)
{
    // Only the low seven bits choose: 0x85 acts as 5, and (4 << 7) | 1 acts as 1. Choices 2 to 5
    // give the choice less 2, and from 6 on the result is 3 less the choice, so 0x7F gives 3 - 127
    // = -124.
    const struct { int choice, method; } cases[] = {
        {0, -1}, {1, -2}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, -3}, {7, -4},
        {0x7F, -124}, {0x85, 3}, {0x80, -1}, {(4 << 7) | 1, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeModeToMethod(c.choice), c.method) << c.choice;
}

TEST(ImageListFormat, ConvertsListCodeToFormatWord)
{
    // Traced for 0x17: bit 0 makes the code valid and gives 0x0201, bit 1 adds 0x0010, the pattern
    // in bits 2 and 3 moves up to 0x0020, and the set bit 4 keeps 0x1000 out, which makes 0x0231.
    const struct { int code; uint16_t fallback, word; } cases[] = {
        {0x17, 0x0060, 0x0231}, // valid, Bayer, pattern 1, calibration applies
        {0x07, 0x0060, 0x1231}, // the same without calibration
        {0x01, 0x0060, 0x1201},
        {0x1F, 0x0000, 0x0271},
        {0x16, 0x0042, 0x0042}, // not valid: fallback
        {0x00, 0x0011, 0x0011},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageListFormatToDataFormat(c.code, c.fallback), c.word) << c.code;
}

TEST(ImageListFormat, EffectiveFormatAddsViewFlags)
{
    // A valid list code replaces the view's format before the flags are added. In the sixth row
    // 0x07 gives 0x1231 and the balance flag adds 0x0800, while the dark and flat flags add
    // nothing because 0x1000 is set: 0x1A31.
    const struct { uint16_t format, flags; int list; uint16_t word; } cases[] = {
        {0x0060, 0x0000, 0, 0x0060},
        {0x0060, 0x0280, 0, 0x6060},          // dark and flat
        {0x0071, 0x0000, 0, 0x0471},          // Bayer without debayer flag
        {0x0071, 0x0020, 0, 0x0071},          // debayered
        {0x0060, 0x0040, 0, 0x0860},          // balance
        {0x0060, 0x02C0, 0x07, 0x1A31},       // no calibration suppresses dark, flat
        {0x0060, 0x0280, 0x17, 0x6231},
        {0x0011, 0x0000, 0x03, 0x1611},       // view Bayer decides 0x400, not w
        {0x0001, 0x0000, 0x03, 0x1211},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetImageDataFormat(c.format, c.flags, c.list), c.word)
            << std::hex << c.format << " " << c.flags << " " << c.list;
}

TEST(ImageListFormat, SampleKindOfBayerWords)
{
    // Bit 0x10 turns low bits 0 into kind 2 and low bits 1 into kind 7, but leaves 2 at 2. The
    // last word shows that pattern bits may be set as well.
    EXPECT_EQ(GetSampleKind(0x0000), 0);
    EXPECT_EQ(GetSampleKind(0x0001), 1);
    EXPECT_EQ(GetSampleKind(0x0002), 2);
    EXPECT_EQ(GetSampleKind(0x0010), 2);
    EXPECT_EQ(GetSampleKind(0x0011), 7);
    EXPECT_EQ(GetSampleKind(0x0012), 2);
    EXPECT_EQ(GetSampleKind(0x0073), 3);
}

TEST(BayerPattern, NamesFollowImageHeight)
{
    // An odd height swaps the two rows of the name. An index outside 0 to 3 gives an empty string,
    // not null.
    EXPECT_STREQ(BayerPatternName(BayerDisplayIndex(0, 100)), "RG/GB");
    EXPECT_STREQ(BayerPatternName(BayerDisplayIndex(0, 101)), "GB/RG");
    EXPECT_STREQ(BayerPatternName(BayerDisplayIndex(3, 100)), "BG/GR");
    EXPECT_STREQ(BayerPatternName(4), "");
    EXPECT_STREQ(BayerPatternName(-1), "");
}

// The raw-frame rule written out as rows (first line = even y).
TEST(BayerPattern, RawFrameRuleGivesDocumentedRows)
{
    const char* rows[4][2] = {{"RG", "GB"}, {"GR", "BG"}, {"GB", "RG"}, {"BG", "GR"}};
    // Both greens share a letter, so the row comparison cannot tell colour 1 from 3; the check
    // inside the loop does.
    const char letter[4] = {'R', 'G', 'B', 'G'};
    for (int code = 0; code < 4; ++code)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const int colour = RawBayerColour(code, y, x);
                EXPECT_EQ(letter[colour], rows[code][y & 1][x & 1])
                    << code << " " << y << " " << x;
                // Green on the blue row is colour 3.
                if (colour == 1 || colour == 3) {
                    // x ^ 1 is the other column of the same 2 x 2 cell, where a green's row holds
                    // its red or blue. Code 0 at y 1, x 0 is green beside blue, so it must be 3.
                    const bool blueRow = RawBayerColour(code, y, x ^ 1) == 2;
                    EXPECT_EQ(colour, blueRow ? 3 : 1);
                }
            }
}

// Bottom-up array rows: code 0 holds red at column 0 of array row 1.
TEST(BayerPattern, ArrayRuleStartsPlanesAndFollowsSectionOrigin)
{
    // The second argument is the colour number, 0 red to 3 green on the blue row. Code 0 has GB in
    // array row 0 and RG in row 1, so blue starts at column 1, row 0.
    EXPECT_EQ(BayerPlaneStartColumn(0, 0), 0);
    EXPECT_EQ(BayerPlaneStartRow(0, 0), 1);
    EXPECT_EQ(BayerPlaneStartColumn(0, 2), 1);
    EXPECT_EQ(BayerPlaneStartRow(0, 2), 0);
    EXPECT_EQ(BayerPlaneStartColumn(1, 0), 1);
    EXPECT_EQ(BayerPlaneStartRow(2, 0), 0);
    EXPECT_EQ(BayerPlaneStartColumn(3, 3), 1);
    EXPECT_EQ(BayerPlaneStartRow(3, 3), 1);
    // Only the parity of the origin counts: an odd column flips bit 0 of the code and an odd row
    // flips bit 1. Code 3 at (5, 7) flips both and becomes 0.
    EXPECT_EQ(BayerPatternAtOrigin(0, 1, 0), 1);
    EXPECT_EQ(BayerPatternAtOrigin(0, 0, 3), 2);
    EXPECT_EQ(BayerPatternAtOrigin(3, 5, 7), 0);
    EXPECT_EQ(BayerPatternAtOrigin(2, 4, 6), 2);
}

TEST(BayerPattern, RowPhaseFollowsHeightChange)
{
    // Bit 0x0100 is compared with the parity of the height, and where they differ the pattern's
    // row bit 0x0040 flips: 0x0120 at height 100 becomes 0x0160. Bit 0x0100 itself is kept.
    EXPECT_EQ(AdaptPatternToHeight(0x0060, 100), 0x0060);
    EXPECT_EQ(AdaptPatternToHeight(0x0060, 101), 0x0020);
    EXPECT_EQ(AdaptPatternToHeight(0x0160, 101), 0x0160);
    EXPECT_EQ(AdaptPatternToHeight(0x0120, 100), 0x0160);
}

TEST(BayerPattern, CheckerCountCountsCornerColour)
{
    // Half of n * n, rounded up: for n = 3 that is 5 of 9.
    const int expected[] = {0, 1, 2, 5, 8, 13};
    for (int n = 0; n <= 5; ++n)
        EXPECT_EQ(CheckerCount(n), expected[n]) << n;
}

int Guess(const std::vector<double>& values)
{
    ImageFormatGuess g;
    for (const double& v : values)
        g.Add(&v);
    return g.Result();
}

TEST(ImageFormatGuess, ClassifiesImagesByValueRanges)
{
    EXPECT_EQ(Guess(std::vector<double>(64, 4000.0)), kKindRGB8);
    EXPECT_EQ(Guess(std::vector<double>(64, 128.0)), kKindGrey88);
    EXPECT_EQ(Guess(std::vector<double>(64, 0.0)), -1);
    EXPECT_EQ(Guess({}), -1);

    // More than one in sixteen colour-like elements wins.
    std::vector<double> mixed(32, 4000.0);
    SetElementBits(&mixed[0], 0xBF8D000100020003ull);
    EXPECT_EQ(Guess(mixed), kKindRGB8);
    // One sixteenth of 32 is 2, so the single tagged element above was not enough. The NaN and the
    // 0.5 both count as colour-like and raise the number to 3.
    mixed[1] = std::numeric_limits<double>::quiet_NaN();
    mixed[2] = 0.5;
    EXPECT_EQ(Guess(mixed), kKindRGB16);

    std::vector<double> alpha(8);
    for (double& v : alpha)
        SetElementBits(&v, 0x3FF0000000000000ull); // fourth word as alpha: 1.0
    EXPECT_EQ(Guess(alpha), kKindRGB16);

    // Half the elements grey, half zero: not more than half.
    std::vector<double> half(8, 0.0);
    for (int i = 0; i < 4; ++i)
        half[i] = 100.0;
    EXPECT_EQ(Guess(half), -1);
    half[4] = 100.0;
    EXPECT_EQ(Guess(half), kKindGrey88);
}

// A W x H image of doubles whose first `small` elements (in storage order)
// lie in (1, 255], the next `large` above 255 and the rest at 0; the last
// `tagged` elements are colour pixels.
Arry GuessImage(int32_t w, int32_t h, int64_t small, int64_t large, int64_t tagged)
{
    Arry a;
    const int32_t ext[2] = {w, h};
    // A height of 0 asks for a one-dimensional array of w elements; a height of 1 still makes two
    // dimensions.
    a.InitN(ArryElemType::Double, h > 0 ? 2 : 1, ext);
    auto* d = reinterpret_cast<double*>(a.Data());
    const int64_t n = int64_t(w) * (h > 0 ? h : 1);
    for (int64_t i = 0; i < n; ++i)
        d[i] = i < small ? 100.0 : i < small + large ? 4000.0 : 0.0;
    // Tagged elements overwrite the values set above: 64 large with 4 tagged leaves 60 large.
    for (int64_t i = n - tagged; i < n; ++i)
        dRGB16Pixel(1, 2, 3).StoreTo(&d[i]);
    return a;
}

// The guess element by element, in the cursor's order.
int SerialGuess(const Arry& a)
{
    Arr2DIter it;
    it.Init(&a);
    ImageFormatGuess g;
    // Add reads the element before Step moves on, so an empty array must be kept out of the loop.
    if (!it.Done()) {
        do
            g.Add(reinterpret_cast<const double*>(it.Ptr()));
        while (it.Step());
    }
    return g.Result();
}

struct GuessCase {
    const char* name;
    int32_t w, h;
    int64_t small, large;
    int64_t tagged;
    int kind;
};

std::ostream& operator<<(std::ostream& os, const GuessCase& c) { return os << c.name; }

class WholeImageGuess : public testing::TestWithParam<GuessCase> {};

TEST_P(WholeImageGuess, CountsEveryElementOnceAsTheSerialWalkDoes)
{
    const GuessCase& c = GetParam();
    const Arry a = GuessImage(c.w, c.h, c.small, c.large, c.tagged);
    // The cases sit at a limit or one past it, so an element missed or counted twice would change
    // the kind.
    EXPECT_EQ(GuessImageDataFormat(a), c.kind);
    EXPECT_EQ(GuessImageDataFormat(a), SerialGuess(a));
}

// 600 x 400 = 240000 elements: a majority needs 120001.
INSTANTIATE_TEST_SUITE_P(
    ImageFormatGuess, WholeImageGuess,
    testing::Values(GuessCase{"HalfSmallIsNoMajority", 600, 400, 120000, 0, 0, -1},
                    GuessCase{"OneMoreSmallIsGrey", 600, 400, 120001, 0, 0, kKindGrey88},
                    GuessCase{"HalfLargeIsNoMajority", 600, 400, 0, 120000, 0, -1},
                    GuessCase{"OneMoreLargeIsRgb8", 600, 400, 100, 120001, 0, kKindRGB8},
                    GuessCase{"SixteenthColourIsNotEnough", 64, 1, 0, 64, 4, kKindRGB8},
                    GuessCase{"MoreThanASixteenthColour", 64, 1, 0, 64, 5, kKindRGB16},
                    GuessCase{"ColourInALargeImage", 600, 400, 0, 0, 15001, kKindRGB16},
                    GuessCase{"OneLaneArray", 5001, 0, 2501, 0, 0, kKindGrey88},
                    GuessCase{"TallNarrowImage", 3, 50001, 75002, 0, 0, kKindGrey88}),
    [](const testing::TestParamInfo<GuessCase>& info) { return std::string(info.param.name); });

} // namespace

}  // namespace ORV_UNITY_ID
