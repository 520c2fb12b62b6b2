// The display histogram over every DIB depth, the level stretch from a
// chosen range and the text naming the stretched range.
#include "imagedoc/HistoLevels.h"

#include <gtest/gtest.h>

#include <memory>
#include <omp.h>
#include <random>
#include <string>
#include <vector>

#include "image/Dib.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/GradationCurveEdit.h"

namespace ORV_UNITY_ID {

namespace {

// A DIB of the given pixels (one row, left to right) written as raw bytes.
std::unique_ptr<Dib> RowDib(int bits, int32_t width, const std::vector<uint8_t>& bytes)
{
    std::unique_ptr<Dib> dib = Dib::Create(width, 1, bits);
    // Copies without a check, so the bytes must not exceed the row that Dib::Create made for this
    // width and depth.
    std::copy(bytes.begin(), bytes.end(), dib->Row(0));
    return dib;
}

// The counts are doubles, but whole numbers, so the sum is exact and may be compared with
// EXPECT_EQ.
double Sum(const std::array<double, 256>& h)
{
    double s = 0.0;
    for (double v : h)
        s += v;
    return s;
}

// All three channels counted; tests that switch a channel off build their own mask.
const uint16_t kAll = kCorrRedActive | kCorrGreenActive | kCorrBlueActive;

}  // namespace

TEST(DisplayHistogram, GreyImageGivesFourEqualHistograms)
{
    // 3 x 2 pixels of grey levels 0, 10, 10, 200, 255, 10.
    std::unique_ptr<Dib> dib = Dib::Create(3, 2, 24);
    const uint8_t levels[2][3] = {{0, 10, 10}, {200, 255, 10}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c)
                dib->Row(y)[3 * x + c] = levels[y][x];
    DisplayHistogram h;
    CountDisplayHistogram(*dib, kAll, h);
    // The count is the number of channels that took part, not of pixels: this image has six pixels
    // and the answer is 3.
    EXPECT_EQ(h.count, 3);
    EXPECT_EQ(h.total[10], 3);
    EXPECT_EQ(h.total[0], 1);
    EXPECT_EQ(h.total[255], 1);
    // Compares all 256 entries. For grey levels g the mean (1 + 3 * g) / 3 is g again in integer
    // division, so the total has to match each channel.
    EXPECT_EQ(h.total, h.red);
    EXPECT_EQ(h.total, h.green);
    EXPECT_EQ(h.total, h.blue);
}

TEST(DisplayHistogram, EveryDepthGivesThePixelColours)
{
    // Each case: one pixel of red 40, green 80, blue 120 and one of red 8,
    // green 16, blue 255 in its depth's own coding.
    const struct {
        int bits;
        // Pixels as they lie in memory. The 24 and 32 bit rows store blue, green, red; the palette
        // rows store indices with the left pixel in the higher bits, so 0x31 is index 3 followed
        // by index 1. The 16 bit values have their low byte first: 0x4F, 0x15 is 0x154F, which
        // splits into 5, 10 and 15.
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> palette;
        bool rgb565;
    } cases[] = {
        {24, {120, 80, 40, 255, 16, 8}, {}, false},
        {32, {120, 80, 40, 0, 255, 16, 8, 0}, {}, false},
        {8, {3, 1}, {0, PackColour(8, 16, 255), 0, PackColour(40, 80, 120)}, false},
        {4, {0x31}, {0, PackColour(8, 16, 255), 0, PackColour(40, 80, 120)}, false},
        {1, {0x40}, {PackColour(40, 80, 120), PackColour(8, 16, 255)}, false},
        // 5-5-5: (5, 10, 15) and (1, 2, 31) widen to (41, 82, 123) and (8, 16, 255).
        {16, {0x4F, 0x15, 0x5F, 0x04}, {}, false},
        // 5-6-5: (5, 20, 15) and (1, 4, 31) widen to (41, 81, 123) and (8, 16, 255).
        {16, {0x8F, 0x2A, 0x9F, 0x08}, {}, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Dib> dib = RowDib(c.bits, 2, c.bytes);
        if (!c.palette.empty())
            dib->SetPalette(c.palette);
        // The depth is 16 in both of the last cases, so only this flag tells 5-6-5 from 5-5-5. It
        // has to be set before counting.
        dib->rgb565 = c.rgb565;
        DisplayHistogram h;
        CountDisplayHistogram(*dib, kAll, h);
        // Five bits cannot hold 40, 80 and 120 exactly, so the first pixel comes back slightly off
        // in the 16 bit cases. The second pixel is chosen to return the same values at each depth.
        const bool widened = c.bits == 16;
        const uint8_t r = widened ? 41 : 40;
        const uint8_t g = widened ? (c.rgb565 ? 81 : 82) : 80;
        const uint8_t b = widened ? 123 : 120;
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(h.red[r], 1);
        EXPECT_EQ(h.green[g], 1);
        EXPECT_EQ(h.blue[b], 1);
        EXPECT_EQ(h.red[8], 1);
        EXPECT_EQ(h.green[16], 1);
        EXPECT_EQ(h.blue[255], 1);
        // The added 1 turns the integer division by 3 into rounding. For 40, 80, 120 this is 241 /
        // 3 = 80, for the 5-5-5 values 247 / 3 = 82.
        EXPECT_EQ(h.total[(1 + r + g + b) / 3], 1);
        EXPECT_EQ(h.total[(1 + 8 + 16 + 255) / 3], 1);
        // Two pixels and nothing else: neither padding nor unused bits of the last byte may be
        // counted.
        EXPECT_EQ(Sum(h.total), 2);
    }
}

TEST(DisplayHistogram, CountsDoNotDependOnTheThreads)
{
    // 101 x 203 pixels of random colours: the bands do not divide the rows
    // evenly.
    std::unique_ptr<Dib> dib = Dib::Create(101, 203, 24);
    // A fixed seed, so a failure can be repeated with the same pixels.
    std::mt19937 random(56);
    // Fills the whole buffer, including the padding: a row has 303 bytes of pixels and is padded
    // to 304. If the padding were counted, the sum below would exceed 101 * 203 = 20503.
    for (uint64_t i = 0; i < dib->BitsSize(); ++i)
        dib->Bits()[i] = static_cast<uint8_t>(random());
    // The thread setting outlives this test, so the old value is kept and put back before the
    // checks.
    const int threads = omp_get_max_threads();
    DisplayHistogram one, many;
    omp_set_num_threads(1);
    CountDisplayHistogram(*dib, kAll, one);
    // With 8 threads 203 rows leave a remainder of 3, so a band split that forgets the last rows
    // loses counts.
    omp_set_num_threads(8);
    CountDisplayHistogram(*dib, kAll, many);
    omp_set_num_threads(threads);
    EXPECT_EQ(Sum(one.total), 101 * 203);
    EXPECT_EQ(one.total, many.total);
    EXPECT_EQ(one.red, many.red);
    EXPECT_EQ(one.green, many.green);
    EXPECT_EQ(one.blue, many.blue);
}

TEST(DisplayHistogram, TotalIsTheRoundedMeanOfTheCountedChannels)
{
    // Red off: the display has red 0, and the total is (1 + g + b) / 2.
    std::unique_ptr<Dib> dib = RowDib(24, 1, {7, 100, 0});
    DisplayHistogram h;
    CountDisplayHistogram(*dib, kCorrGreenActive | kCorrBlueActive, h);
    EXPECT_EQ(h.count, 2);
    // The bytes are blue 7, green 100, red 0, so the total is (1 + 100 + 7) / 2 = 54.
    EXPECT_EQ(h.total[54], 1);
    // No channel: nothing is counted.
    CountDisplayHistogram(*dib, 0, h);
    // The histogram is reused from the count above, so a sum of 0 also shows that old counts are
    // cleared first.
    EXPECT_EQ(Sum(h.total) + Sum(h.red), 0);
    // Runs once on an empty histogram, where there is nothing to take away.
    ClearBayerZeros(h);
    CountDisplayHistogram(*dib, kAll, h);
    ClearBayerZeros(h);
    // Red 0 had been counted once and is taken out again, while the total at (1 + 0 + 100 + 7) / 3
    // = 36 stays.
    EXPECT_EQ(h.red[0], 0);
    EXPECT_EQ(h.total[36], 1);
}

TEST(DisplayHistogram, ChannelsFollowTheSaturationSetting)
{
    ImageViewParams p;
    p.correctionFlags = kCorrGreenActive | kCorrBlueActive;
    p.saturation = 0;
    // With saturation 0 the channel flags come through unchanged, so red stays off.
    EXPECT_EQ(HistogramChannels(p), kCorrGreenActive | kCorrBlueActive);
}

TEST(DisplayHistogram, ChannelCurvesShowUnlessTotalOnlyPendingOrGrey)
{
    const struct {
        uint16_t histogramFlags;
        uint16_t format;
        bool pending;
        bool shown;
    } cases[] = {
        {0, kKindRGB8, false, true},
        {0, kKindRGB16, false, true},
        {0x2, kKindRGB8, false, false},
        {0, kKindRGB8, true, false},
        {0, kKindGrey88, false, false},
        {0, uint16_t(kKindGrey88) | kFormatBayer, false, true},
        {0x2, uint16_t(kKindGrey88) | kFormatBayer, false, false},
    };
    for (const auto& c : cases) {
        ImageViewParams p;
        p.histogramFlags = c.histogramFlags;
        // The format is passed separately and not set in the parameters. A grey format hides the
        // channel curves unless the Bayer flag is added, and the 0x2 flag hides them even then.
        EXPECT_EQ(ShowsChannelCurves(p, c.format, c.pending), c.shown) << c.histogramFlags << " " << c.format;
    }
}

TEST(LevelStretch, RepeatedRangesZoomInAndAbsoluteRangesDoNot)
{
    // Each step: range, absolute (Ctrl), the levels after it.
    const struct {
        double x0, x1;
        bool absolute;
        uint32_t black, white;
    } steps[] = {
        {64, 192, false, 16448, 49344},
        {64, 192, false, 24704, 41217},
        {64, 192, true, 16448, 49344},
        {192, 64, true, 16448, 49344},
        {192, 64, false, 24704, 41217},
        {-20, 300, true, 0, 65535},
    };
    // One set of parameters runs through all steps, so each relative step starts from the levels
    // left by the one before. The order of the table therefore matters.
    ImageViewParams p;
    for (const auto& s : steps) {
        // One display level is 65535 / 255 = 257, so 64 and 192 give 16448 and 49344. The second
        // step applies the range within these levels: 16448 + 64 * 32896 / 255 is 24704.3, rounded
        // to 24704. Reversed ends are exchanged, and -20 to 300 is held to the full range.
        EXPECT_FALSE(StretchLevelsToRange(p, s.x0, s.x1, s.absolute));
        EXPECT_EQ(p.black, s.black) << s.x0 << " " << s.absolute;
        EXPECT_EQ(p.white, s.white) << s.x0 << " " << s.absolute;
    }
}

TEST(LevelStretch, EdgeCompressionOneStillSetsTheLevelsAndAsksForTheWarning)
{
    ImageViewParams p;
    p.edgeCompression = 1;
    // The ends come in reversed order, 25600 and 5248, and the smaller one becomes black. True
    // asks the caller for the warning; it does not mean that the levels were refused.
    EXPECT_TRUE(StretchLevels(p, 100.0 * 256, 20.5 * 256));
    EXPECT_EQ(p.black, 5248u);
    EXPECT_EQ(p.white, 25600u);
}

TEST(LevelStretch, RangeTextDigitsAndColours)
{
    const struct {
        uint32_t black, white;
        uint16_t displayFlags;
        const char* text;
    } cases[] = {
        {0, 12800, 0x1D, "Stretch-Bereich: 0.0 - 50.0"},
        {0, 12801, 0x1D, "Stretch-Bereich: 0 - 50"},
        {0, 128, 0x1D, "Stretch-Bereich: 0.000 - 0.500"},
        {256, 1536, 0x1D, "Stretch-Bereich: 1.00 - 6.00"},
        {0, 65535, 0x15, "Stretch-Bereich: 0 - 256 (rot,  - , blau)"},
        {0, 65535, 0x00, "Stretch-Bereich: 0 - 256 ( - ,  - ,  - )"},
    };
    for (const auto& c : cases) {
        ImageViewParams p;
        p.black = c.black;
        p.white = c.white;
        p.displayFlags = c.displayFlags;
        // Levels are shown divided by 256, and the wider the range the fewer the decimals: 0.5
        // gets three, 50.0 gets one, and 12801 / 256 = 50.004 already gets none. The colour list
        // is missing with 0x1D; clearing 0x08 from it brings the list up with a dash in place of
        // green.
        EXPECT_EQ(StretchRangeText(p), c.text);
    }
}

TEST(LevelStretch, ResetLeavesAFreeCurveToThePopup)
{
    ImageViewParams p;
    p.black = 100;
    p.white = 200;
    // The x values are deliberately unsorted, so that a reset or a mere sort would show in the
    // comparison after the double click.
    PutCurvePoints(p, CurvePoints{{0.3, 0.1, 0.8}, {0.9, 0.2, 0.4}});
    p.gradationType = kGradationCurve;
    // The double click does nothing while the curve is in use.
    EXPECT_FALSE(ResetHistogram(p, false));
    EXPECT_EQ(GetCurvePoints(p).x, (std::vector<double>{0.3, 0.1, 0.8}));
    EXPECT_EQ(p.black, 100u);
    // The popup spreads its points on the diagonal, levels untouched.
    EXPECT_TRUE(ResetHistogram(p, true));
    // Three points stay three points, now at 0, 0.5 and 1, with the stored order replaced by a
    // rising one.
    EXPECT_EQ(GetCurvePoints(p).x, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(GetCurvePoints(p).y, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(p.white, 200u);
    // Without a curve in use both reset the levels.
    p.gradationType = kGradationGamma;
    // The points are still stored; only the gradation type has changed. It is the type that
    // decides between curve and levels, not whether a curve exists.
    EXPECT_TRUE(ResetHistogram(p, false));
    EXPECT_EQ(p.black, 0u);
    EXPECT_EQ(p.white, 65535u);
}

}  // namespace ORV_UNITY_ID
