/*
 * Follows clipping stacks through their passes. Begin ties the settings to an accumulator, frames
 * are added with these settings, Finish turns the sums into means and, for sigma clipping,
 * spreads, and NextPass turns those into limits and clears the sums for the same frames again.
 * Settings and accumulator share the cells: the main cells hold spread or limit, the colour buffer
 * sums and weights. What a word means therefore depends on the last call, and the tests read it at
 * the right moment. The last tests ask for the same words on different numbers of threads.
 */
#include "stack/StackCombineSettings.h"

#include "StackImages.h"
#include "image/ImageFileIter.h"
#include "image/PixelFixList.h"
#include "stack/StackAccumulator.h"
#include "stack/StackScan.h"

#include "stack/ImageListEntry.h"
#include "base/ParallelChunks.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// A uniform frame one pixel wider on every side than the output, so every
// output pixel lies inside it.
void AddGrey(StackAccumulator& acc, StackCombineSettings& cs, uint16_t v)
{
    // One call gives each output cell one sample of v. A failed ASSERT here ends this helper, not
    // the test that called it.
    const Arry frame = GreyFrame(int(acc.Width()) + 2, int(acc.Height()) + 2, v);
    ImageFileIter it;
    ASSERT_TRUE(it.SetArray(&frame));
    ASSERT_TRUE(acc.AddFrame(it, ImageListEntry{}, nullptr, 0, &cs));
}

// The first cell's reference word c, read wherever the stack holds it.
float RefFloat(StackAccumulator& acc, int c)
{
    // After Finish of a sigma pass the word holds the bits of a float, the spread, so they are
    // copied and not converted. After NextPass the same word is an integer limit and must be read
    // through Ref directly.
    const uint32_t bits = acc.Ref(0, c);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(StackCombineSettings, SigmaClippingRejectsTheOutlier)
{
    // The samples 10, 10, 10, 10, 50 have mean 18 and mean square 580, so the spread is the root
    // of 580 - 324 = 256, which is 16. With kappa 2 the limit is 18 + 32 = 50, and the sample 50
    // is rejected because a value must lie below the limit. Four samples remain: sum 40, weight
    // 1024, mean 10.
    StackAccumulator acc;
    acc.SetSizeUnit(1, 1);
    StackCombineSettings cs;
    cs.Begin(2, acc);
    cs.SetKappa(2.0f);
    const uint16_t samples[] = {10, 10, 10, 10, 50};
    for (uint16_t v : samples)
        AddGrey(acc, cs, v);
    EXPECT_EQ(cs.Finish(), 0u);
    // Finish has replaced the sum 90 by the mean 18.
    EXPECT_EQ(acc.Colour()->Sum(0, 0, 0), 18u);
    EXPECT_FLOAT_EQ(RefFloat(acc, 0), 16.0f);
    EXPECT_EQ(acc.Ref(0, 3), 5u);
    cs.NextPass();
    EXPECT_EQ(acc.Ref(0, 0), 50u);
    EXPECT_EQ(acc.frameCount, 0u);
    for (uint16_t v : samples)
        AddGrey(acc, cs, v);
    EXPECT_EQ(acc.Colour()->Sum(0, 0, 0), 40u);
    EXPECT_EQ(acc.Colour()->Weight(0, 0, 0), 4u * 256);
    Arry out;
    acc.GetResult(0, 1.0, out);
    EXPECT_EQ(FramePixel(out, 0, 0).Red(), 10);
}

TEST(StackCombineSettings, NegativeVarianceGivesSpreadZero)
{
    StackAccumulator acc;
    acc.SetSizeUnit(1, 1);
    StackCombineSettings cs;
    cs.Begin(2, acc);
    // Three samples of mean 100 whose squares (rounded) fall just short of
    // 3 x 100^2: the variance comes out below 0.
    acc.Colour()->Sum(0, 0, 0) = 300;
    acc.Colour()->Weight(0, 0, 0) = 768;
    // 29999 / 3 - 100 x 100 is about -0.33. Its square root would not be a number, so the spread
    // has to become 0 before the root is taken.
    cs.Squares(0)[0] = 29999.0;
    cs.Finish();
    EXPECT_EQ(RefFloat(acc, 0), 0.0f);
    Arry spread;
    cs.ExportSpread(spread, false, 1.0);
    EXPECT_EQ(FramePixel(spread, 0, 0).Red(), 0);
    cs.NextPass();
    // With spread 0 the limit is the mean itself, whatever the kappa.
    EXPECT_EQ(acc.Ref(0, 0), 100u);
}

// The mean of 1000 gives the upper limit 1100. The lower one is that limit times B, about 0.818,
// so close to 900. The lower end is included and the upper is not: of the four samples 900 and
// 1099 are kept, with weight 2 x 256.
TEST(StackCombineSettings, DefaultLimitsAccept900To1099)
{
    StackAccumulator acc;
    acc.SetSizeUnit(1, 1);
    StackCombineSettings cs;
    cs.Begin(0, acc);
    AddGrey(acc, cs, 1000);
    AddGrey(acc, cs, 1000);
    EXPECT_EQ(cs.Finish(), 0u);
    cs.NextPass();
    EXPECT_EQ(acc.Cell(0, 0)[0], 1100u);
    for (uint16_t v : {899, 900, 1099, 1100})
        AddGrey(acc, cs, v);
    EXPECT_EQ(acc.Colour()->Sum(0, 0, 0), 900u + 1099u);
    EXPECT_EQ(acc.Colour()->Weight(0, 0, 0), 512u);
}

// B is the lower bound as a share of the upper: (1 - 1) / 1.2 = 0, which rejects nothing from
// below. The sample 1 is kept, while 1200 equals the upper limit and is dropped.
TEST(StackCombineSettings, LowerLimitOfMinus100PercentIsUpperOnly)
{
    StackAccumulator acc;
    acc.SetSizeUnit(1, 1);
    StackCombineSettings cs;
    cs.SetDeviationLimits(0.2, -1.0);
    EXPECT_EQ(cs.B, 0.0f);
    cs.Begin(0, acc);
    AddGrey(acc, cs, 1000);
    cs.Finish();
    cs.NextPass();
    AddGrey(acc, cs, 1);
    AddGrey(acc, cs, 1200);
    EXPECT_EQ(acc.Colour()->Sum(0, 0, 0), 1u);
}

// A later pass that rejects every sample of a channel falls back to the
// previous pass's mean, not to the scaled limit.
TEST(StackCombineSettings, EmptyChannelOfLaterPassTakesPreviousMean)
{
    // The first pass gives mean 1000 and limit 1100, so 2000 is rejected and the second pass has
    // no sample. Finish then puts back the mean 1000 with the weight of one sample and counts
    // nothing as empty. Were 1100 taken as the mean, the limit would grow to 1210 with the next
    // pass.
    StackAccumulator acc;
    acc.SetSizeUnit(1, 1);
    StackCombineSettings cs;
    cs.Begin(1, acc);
    AddGrey(acc, cs, 1000);
    EXPECT_EQ(cs.Finish(), 0u);
    cs.NextPass();
    AddGrey(acc, cs, 2000);
    EXPECT_EQ(cs.Finish(), 0u);
    EXPECT_EQ(acc.Colour()->Sum(0, 0, 0), 1000u);
    EXPECT_EQ(acc.Colour()->Weight(0, 0, 0), 256u);
    cs.NextPass();
    EXPECT_EQ(acc.Cell(0, 0)[0], 1100u);
}

TEST(StackCombineSettings, FirstPassCountsEmptyChannels)
{
    StackAccumulator acc;
    acc.SetSizeUnit(2, 1);
    StackCombineSettings cs;
    cs.Begin(0, acc);
    // No frame was added, so the three channels of both cells are empty: 2 x 3 = 6. In a first
    // pass there is no earlier mean to fall back on.
    EXPECT_EQ(cs.Finish(), 6u);
}

struct DescribeCase {
    const char* name;
    int type;
    float a, b;
    const char* text;
};

void PrintTo(const DescribeCase& c, std::ostream* os) { *os << c.name; }

class CombineDescribe : public ::testing::TestWithParam<DescribeCase> {};

// Sets type, A and B directly, without Begin or an accumulator, as the text depends on these three
// alone.
TEST_P(CombineDescribe, Text)
{
    const DescribeCase& c = GetParam();
    StackCombineSettings cs;
    cs.type = c.type;
    cs.A = c.a;
    cs.B = c.b;
    cs.Describe();
    EXPECT_STREQ(cs.description.Text(), c.text);
}

// The percentages come from A - 1 and A x B - 1: 1.25 gives +25%, and 1.25 x 0.6 = 0.75 gives
// -25%. B = 0 therefore reads as -100%. For type 2, A is the kappa.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombineDescribe,
    ::testing::Values(DescribeCase{"SigmaKappa2_5", 2, 2.5f, 0.0f, "Sigma-Clipping < 2.5 Sigma\r\n"},
                      DescribeCase{"SigmaKappa3", 2, 3.0f, 0.0f, "Sigma-Clipping < 3 Sigma\r\n"},
                      DescribeCase{"Defaults", 0, 1.1f, 0.8181817f, "Mittel-Abweichung [-10% ... +10%]\r\n"},
                      DescribeCase{"Quarter", 0, 1.25f, 0.6f, "Mittel-Abweichung [-25% ... +25%]\r\n"},
                      DescribeCase{"UpperOnly", 1, 1.2f, 0.0f, "Mittel-Abweichung [-100% ... +20%]\r\n"}),
    PrintedCaseName());

TEST(StackCombineSettings, ReferenceImageMustFit)
{
    StackCombineSettings cs;
    // Refused before Begin, when there is no accumulator whose size the image could match.
    EXPECT_STREQ(cs.SetReference(GreyFrame(3, 2, 5)), "Das Referenz-Bild hat nicht die passende Größe!");
    StackAccumulator acc;
    acc.SetSizeUnit(3, 2);
    cs.Begin(0, acc);
    EXPECT_STREQ(cs.SetReference(GreyFrame(2, 3, 5)), "Das Referenz-Bild hat nicht die passende Größe!");
    Arry line;
    // Six numbers in one dimension are as many as 3 x 2 pixels, so a check of the element count
    // alone would let this through.
    const int32_t ext[1] = {6};
    line.InitN(ArryElemType::Double, 1, ext);
    EXPECT_STREQ(cs.SetReference(line), "Das Referenz-Bild hat nicht die passende Größe!");
    const Arry ref = MakeFrame(3, 2, [](int x, int y) { return dRGB16Pixel(uint16_t(100 + x), 7, 8, uint16_t(y + 3)); });
    EXPECT_EQ(cs.SetReference(ref), nullptr);
    // The pixel words arrive unchanged in the main cell, 100 + 2 in red and 1 + 3 in the fourth
    // word. They stand in for the mean of a first pass until NextPass scales them.
    EXPECT_EQ(acc.Cell(2, 1)[0], 102u);
    EXPECT_EQ(acc.Cell(2, 1)[3], 4u);
    // Started from the image, the first pass is already limited.
    cs.NextPass();
    AddGrey(acc, cs, 110);
    AddGrey(acc, cs, 100);
    // The reference of 100 gives the limit 110, so 110 is rejected and 100 remains as the sum.
    EXPECT_EQ(acc.Colour()->Cell(0, 0)[0], 100u);
}

// The five samples sum to 125895, so the mean is exactly 25179, and the spread is about 30740.8.
// As a share of the mean, times the factor 1000, this is about 1220.9. The exports are made after
// Finish and without NextPass, which would turn the spreads into limits.
TEST(StackCombineSettings, ExportMeanAndSpread)
{
    StackAccumulator acc;
    acc.SetSizeUnit(2, 1);
    StackCombineSettings cs;
    cs.Begin(2, acc);
    for (uint16_t v : {100, 120, 140, 60000, 65535})
        AddGrey(acc, cs, v);
    cs.Finish();
    Arry mean, spread, relative;
    cs.ExportMean(mean, 0, 1.0);
    cs.ExportSpread(spread, false, 1.0);
    cs.ExportSpread(relative, true, 1000.0);
    const uint32_t m = (100 + 120 + 140 + 60000 + 65535) / 5;
    EXPECT_EQ(FramePixel(mean, 1, 0).Red(), m);
    EXPECT_EQ(FramePixel(mean, 1, 0).Fourth(), 5);
    // Computed in double: the square of 65535 nearly fills 32 bits, and the sum of the squares
    // does not fit.
    const double e2 = (100.0 * 100 + 120.0 * 120 + 140.0 * 140 + 60000.0 * 60000 + 65535.0 * 65535) / 5;
    const double mm = (100.0 + 120 + 140 + 60000 + 65535) / 5;
    const double s = std::sqrt(e2 - mm * mm);
    EXPECT_NEAR(FramePixel(spread, 0, 0).Red(), s, 1.0);
    EXPECT_NEAR(FramePixel(relative, 0, 0).Green(), s * 1000 / m, 1.0);
}

} // namespace

namespace {

TEST(StackCombineSettings, FindSpreadPixelsByAbsoluteAndRelativeSpread)
{
    StackAccumulator acc;
    acc.SetSizeUnit(3, 1);
    StackCombineSettings cs;
    cs.Begin(2, acc);
    // Means 100, 1000, 60000 and spreads 50, 50, 5000 in red; green and
    // blue without spread.
    const uint32_t mean[3] = {100, 1000, 60000};
    const float spread[3] = {50.0f, 50.0f, 5000.0f};
    // A grey stack keeps a single channel of two words per cell. The cells must be widened before
    // six words are written to one of them below.
    acc.WidenColour(&cs);
    for (int x = 0; x < 3; ++x) {
        uint32_t* q = acc.Colour()->Cell(x, 0);
        q[0] = mean[x], q[1] = 7, q[2] = 7;
        q[3] = q[4] = q[5] = 256;
        // Puts the spread where Finish would leave it, as float bits in the main cell.
        std::memcpy(&acc.Cell(x, 0)[0], &spread[x], 4);
    }
    PixelFixList absolute, relative;
    // The three spreads are above 40, but the mean 60000 is over the bound of 50000, so columns 0
    // and 1 are found. Bit 1 stands for red, the one channel that has a spread.
    EXPECT_EQ(cs.FindSpreadPixels(absolute, 40.0, false, 50000.0, false), 2u);
    ASSERT_EQ(absolute.Count(), 2u);
    EXPECT_EQ(absolute.At(1).x, 1);
    EXPECT_EQ(absolute.At(1).bits, 1);
    // As shares of the mean the spreads are 0.5, 0.05 and 0.083. Column 1 sits on the threshold
    // and is not found, as a spread must be above it.
    EXPECT_EQ(cs.FindSpreadPixels(relative, 0.05, true, 70000.0, true), 2u);
    ASSERT_EQ(relative.Count(), 2u);
    EXPECT_EQ(relative.At(0).x, 0);
    EXPECT_EQ(relative.At(1).x, 2);
    // The last argument was true in the second search, so a found channel has the top bit of its
    // weight set; the weight of column 1 stays plain. Code reading such a weight must mask the
    // bit.
    EXPECT_EQ(acc.Colour()->Weight(0, 0, 0), 0x80000000u | 256);
    EXPECT_EQ(acc.Colour()->Weight(1, 0, 0), 256u);
}

} // namespace

// The pass ends and the result spread the cells over the cores: one core
// and several give the same words, with a rotated frame, an outlier frame
// and a channel left empty by the clipping.
TEST(StackCombineSettings, SigmaPassesAreTheSameOnAnyNumberOfCores)
{
    constexpr int kW = 400, kH = 300;
    struct Words {
        std::vector<uint32_t> limits, colour;
        std::vector<uint64_t> result;
    };
    // Runs a complete two-pass stack on the given number of threads and returns its words. The
    // earlier thread count is put back at the end, so the runs do not affect each other.
    auto run = [&](int threads) {
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        StackAccumulator acc;
        acc.SetSizeUnit(kW, kH);
        StackCombineSettings cs;
        cs.Begin(2, acc);
        cs.SetKappa(1.5f);
        Words w;
        for (int pass = 0; pass < 2; ++pass) {
            AddShiftedFrames(acc, cs, kW, kH, [](int f, int x, int y) {
                // The channels differ, so the stack needs three of them and six words per cell.
                // Frame 3 is the outlier. Where the blue samples are all 0, mean, spread and limit
                // are 0 and no sample lies below the limit, which leaves the channel empty.
                const uint16_t v = uint16_t(f == 3 ? 9000 : 1000 + (x * 31 + y * 17 + f * 101) % 97);
                return dRGB16Pixel(v, uint16_t(v / 2), uint16_t(x % 3 ? v : 0));
            });
            if (pass == 0) {
                cs.Finish();
                cs.NextPass();
            }
        }
        // Limits and sums are copied before GetResult, which puts means into the cells.
        w.limits.assign(acc.Cell(0, 0), acc.Cell(0, 0) + 4 * kW * kH);
        w.colour.assign(acc.Colour()->Cell(0, 0), acc.Colour()->Cell(0, 0) + 6 * kW * kH);
        Arry out;
        acc.GetResult(0, 1.0, out);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                w.result.push_back(FramePixel(out, x, y).Bits());
        omp_set_num_threads(before);
        return w;
    };
    const Words one = run(1), many = run(4);
    EXPECT_TRUE(one.limits == many.limits);
    EXPECT_TRUE(one.colour == many.colour);
    EXPECT_TRUE(one.result == many.result);
}

// Grey frames into grey sums through both sigma passes, each frame with a
// side work (as the next frame's read) taken by its resampling loop: the
// limits, sums and result are the same words on one, two, three and four
// threads, whose loops cut the frame's bands (two, as the grid is wider than
// one band) into pieces of other heights, and the side work runs once a
// frame.
struct GreyTeamCase {
    int threads;
    bool side;
};

class GreySigmaTeams : public ::testing::TestWithParam<GreyTeamCase> {};

// One thread without side work is the measure for each case. Results are compared word for word,
// as a tolerance would hide a sum that depends on how the pieces are cut.
TEST_P(GreySigmaTeams, WordsAreTheSameAsOnOneThreadWithoutSideWork)
{
    constexpr int kW = 1040, kH = 150;
    struct Words {
        std::vector<uint32_t> limits, colour;
        std::vector<uint64_t> result;
        int sideRuns = 0;
    };
    auto run = [&](int threads, bool side) {
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        StackAccumulator acc;
        acc.SetSizeUnit(kW, kH);
        StackCombineSettings cs;
        cs.Begin(2, acc);
        cs.SetKappa(1.5f);
        Words w;
        for (int pass = 0; pass < 2; ++pass) {
            for (int f = 0; f < 6; ++f) {
                // The frame reaches 4 pixels past the output on each side. The largest shift is
                // 1.5 pixels, and the turn of 0.004 moves the ends of a row by about 2, so the
                // output stays covered.
                const Arry frame = MakeFrame(kW + 8, kH + 8, [&](int x, int y) {
                    const uint16_t v = uint16_t(f == 3 ? 9000 : 1000 + (x * 31 + y * 17 + f * 101) % 97);
                    return dRGB16Pixel(v, v, v);
                });
                ImageFileIter it;
                EXPECT_TRUE(it.SetArray(&frame));
                ImageListEntry e;
                e.X = 0.3f * 256 * f;
                e.Y = -0.7f * 256;
                e.Angle = f == 2 ? 0.004f : 0.0f;
                // Made anew for each frame and before AddFrame, whose resampling loop can take it.
                // Settle comes before the next frame starts, so two offers never stand at once.
                std::optional<SideWork> offer;
                if (side)
                    offer.emplace([&] { ++w.sideRuns; });
                EXPECT_TRUE(acc.AddFrame(it, e, nullptr, 0, &cs));
                if (offer)
                    offer->Settle();
            }
            if (pass == 0) {
                cs.Finish();
                cs.NextPass();
            }
        }
        // Equal channels must keep the stack grey. The copy below relies on this, as it takes two
        // words per cell, not six.
        EXPECT_EQ(acc.Colour()->Channels(), 1);
        w.limits.assign(acc.Cell(0, 0), acc.Cell(0, 0) + 4 * kW * kH);
        w.colour.assign(acc.Colour()->Cell(0, 0), acc.Colour()->Cell(0, 0) + 2 * kW * kH);
        Arry out;
        acc.GetResult(0, 1.0, out);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                w.result.push_back(FramePixel(out, x, y).Bits());
        omp_set_num_threads(before);
        return w;
    };
    const GreyTeamCase c = GetParam();
    auto pieces = [&](int threads) {
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        const ScanPieces p(kW, kH);
        omp_set_num_threads(before);
        return p;
    };
    // Makes sure the comparison means something: the grid has two bands, each cut into more than
    // one piece, and with more threads the pieces have another height than on one.
    const ScanPieces alone = pieces(1), team = pieces(c.threads);
    EXPECT_EQ(team.bands, 2);
    EXPECT_EQ(team.bandWidth, alone.bandWidth);
    EXPECT_GT(team.perBand, 1);
    if (c.threads > 1) {
        EXPECT_NE(team.pieceRows, alone.pieceRows);
    }
    const Words one = run(1, false), other = run(c.threads, c.side);
    EXPECT_TRUE(one.limits == other.limits);
    EXPECT_TRUE(one.colour == other.colour);
    EXPECT_TRUE(one.result == other.result);
    // Six frames in two passes make 12 runs; more or fewer would mean that a side work ran twice
    // or was lost.
    EXPECT_EQ(other.sideRuns, c.side ? 12 : 0);
}

// The case of one thread with side work separates its effect from that of threading. One thread
// without it is left out, being the measure itself.
INSTANTIATE_TEST_SUITE_P(Threads, GreySigmaTeams,
                         ::testing::Values(GreyTeamCase{1, true}, GreyTeamCase{2, false}, GreyTeamCase{2, true},
                                           GreyTeamCase{3, false}, GreyTeamCase{3, true}, GreyTeamCase{4, false},
                                           GreyTeamCase{4, true}),
                         [](const ::testing::TestParamInfo<GreyTeamCase>& i) {
                             return std::to_string(i.param.threads) + (i.param.side ? "_side" : "_plain");
                         });

}  // namespace ORV_UNITY_ID
