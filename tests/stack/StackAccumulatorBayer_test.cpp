// Bayer mosaics in the stack sums: a known colour scene seen through shifted
// mosaic frames comes back per channel, whole-pixel copies keep the colour
// phase, the colour factors and the phase balance, sums past 32 bits, one
// thread against many, and the start image of a mean.
#include "stack/StackAccumulator.h"

#include "StackImages.h"
#include "calib/CorrIter.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "stack/ImageListEntry.h"
#include "stack/StackCombineSettings.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// The scene every frame shows: a colour with gentle gradients.
double Truth(int c, double x, double y)
{
    static const double base[3] = {20000.0, 30000.0, 10000.0};
    static const double gx[3] = {6.0, -4.0, 3.0}, gy[3] = {2.0, 5.0, -3.0};
    return base[c] + gx[c] * x + gy[c] * y;
}

// Colour of a mosaic pixel: green where column phase, column and row parity
// add up even, else red in rows of parity 1 and blue in rows of parity 0.
int ColourAt(int pattern, int x, int y)
{
    const int parity = (y + (pattern >> 1)) & 1;
    if (((pattern & 1) + x + parity) % 2 == 0)
        return 1;
    return parity ? 0 : 2;
}

// The grey mosaic of the scene shifted by (dx, dy): frame pixel (x, y) shows
// the scene at output position (x - dx, y - dy).
Arry MosaicFrame(int w, int h, int pattern, double dx, double dy)
{
    return MakeFrame(w, h, [&](int x, int y) {
        const auto v = uint16_t(std::lround(Truth(ColourAt(pattern, x, y), x - dx, y - dy)));
        return dRGB16Pixel(v, v, v);
    });
}

void SetBayer(ImageViewParams& p, int pattern, bool balance)
{
    p.format = uint16_t(0x10 | 1 | (pattern << 5));
    if (balance)
        p.correctionFlags |= kCorrBayerBalance;
    else
        p.correctionFlags &= uint16_t(~kCorrBayerBalance);
}

ImageListEntry Shift(double dx, double dy)
{
    ImageListEntry e;
    e.X = float(dx * 256);
    e.Y = float(dy * 256);
    return e;
}

bool Add(StackAccumulator& acc, const Arry& frame, const ImageListEntry& e, uint16_t limit = 0,
         CorrIter* corr = nullptr)
{
    ImageFileIter it;
    EXPECT_TRUE(it.SetArray(&frame));
    return acc.AddFrame(it, e, corr, limit, nullptr);
}

std::vector<uint32_t> CellOf(StackAccumulator& acc, int x, int y)
{
    const uint32_t* c = acc.Cell(x, y);
    return {c[0], c[1], c[2], c[3]};
}

// Largest per-channel distance from the truth times factor over the
// interior (margin m) of a normalised accumulator.
double WorstError(StackAccumulator& acc, int m, const double factor[3])
{
    double worst = 0.0;
    for (int y = m; y < int(acc.Height()) - m; ++y)
        for (int x = m; x < int(acc.Width()) - m; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(double(acc.Cell(x, y)[c]) - Truth(c, x, y) * factor[c]));
    return worst;
}

const double kOnes[3] = {1.0, 1.0, 1.0};

} // namespace

// Sub-pixel shifted mosaic frames drizzled into the colour sums: every
// channel comes back within a few units of the truth, for every pattern.
TEST(StackBayerDrizzle, ShiftedMosaicsGiveTheSceneBack)
{
    for (int pattern = 0; pattern < 4; ++pattern) {
        ImageViewParams p;
        SetBayer(p, pattern, false);
        StackAccumulator acc(&p);
        acc.debayer.sizeMode = 0;
        ASSERT_TRUE(acc.IsBayerDrizzle());
        acc.SetSizeUnit(40, 30);
        acc.Clear(false);
        acc.colourMode = true;
        std::mt19937 rng(7 + pattern);
        std::uniform_real_distribution<double> d(-3.0, 3.0);
        for (int f = 0; f < 24; ++f) {
            const double dx = std::round(d(rng) * 256) / 256, dy = std::round(d(rng) * 256) / 256;
            ASSERT_TRUE(Add(acc, MosaicFrame(40, 30, pattern, dx, dy), Shift(dx, dy)));
        }
        EXPECT_EQ(acc.frameCount, 24u);
        ASSERT_NE(acc.Colour(), nullptr);
        EXPECT_EQ(acc.Colour()->frameCount, 24u);
        acc.Normalize(0, 1.0);
        EXPECT_LE(WorstError(acc, 5, kOnes), 15.0) << "pattern " << pattern;
    }
}

// Whole-pixel shifts copy each frame's own colours; the Bayer-cell factors
// then give every channel its exact value, odd shifts included, with the
// colour balance on top when it is on.
struct WholeCase {
    const char* name;
    std::vector<std::pair<int, int>> shifts;
    bool balance;
    int evenness; // PhaseBalance of the shifts
};

static void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }

class StackBayerWhole : public testing::TestWithParam<WholeCase> {};

TEST_P(StackBayerWhole, OddShiftsKeepTheColourPhase)
{
    const WholeCase& c = GetParam();
    for (bool factorsFirst : {false, true}) {
        ImageViewParams p;
        SetBayer(p, 2, c.balance);
        StackAccumulator acc(&p);
        acc.debayer.sizeMode = 0;
        acc.SetSizeUnit(24, 20);
        acc.Clear(false);
        for (const auto& [dx, dy] : c.shifts)
            ASSERT_TRUE(Add(acc, MosaicFrame(24, 20, 2, dx, dy), Shift(dx, dy)));
        EXPECT_EQ(acc.PhaseBalance(), c.evenness);
        if (factorsFirst) {
            EXPECT_TRUE(acc.ApplyColourFactors());
        }
        EXPECT_EQ(acc.colourMode, false);
        acc.Normalize(0, 1.0);
        EXPECT_EQ(acc.PhaseBalance(), -1) << "the factors are marked applied";
        const double balance[3] = {c.balance ? 0.8 : 1.0, c.balance ? 0.7 : 1.0, 1.0};
        // Factors of the form T / n: a few units of truncation at most.
        EXPECT_LE(WorstError(acc, 4, balance), 2.0) << (factorsFirst ? "factors first" : "normalised");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StackBayerWhole,
                         testing::Values(WholeCase{"EvenPhases", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, false, 100},
                                         WholeCase{"OddShiftsBalanced", {{-1, 2}, {3, -1}, {2, 2}, {1, 3}, {0, -1}, {-3, -3}}, true, 33},
                                         WholeCase{"UnevenPhases", {{0, 0}, {2, 0}, {0, 2}, {1, 0}, {0, 1}, {2, -1}, {1, 1}, {-1, -1}}, false, 33}),
                         NamedCaseName());

TEST(StackBayerWhole, PhaseBalanceAndFactorsOutsideTheDrizzle)
{
    StackAccumulator plain;
    plain.SetSizeUnit(8, 8);
    plain.Clear(false);
    EXPECT_EQ(plain.PhaseBalance(), -1);
    EXPECT_FALSE(plain.ApplyColourFactors());
    // A mosaic that is interpolated has no phases to balance either.
    ImageViewParams p;
        SetBayer(p, 0, false);
    StackAccumulator interpolated(&p);
    EXPECT_FALSE(interpolated.IsBayerDrizzle());
    EXPECT_EQ(interpolated.PhaseBalance(), -1);
    // One frame only: no answer yet.
    StackAccumulator drizzle(&p);
    drizzle.debayer.sizeMode = 0;
    drizzle.SetSizeUnit(8, 8);
    drizzle.Clear(false);
    ASSERT_TRUE(Add(drizzle, MosaicFrame(8, 8, 0, 0, 0), Shift(0, 0)));
    EXPECT_EQ(drizzle.PhaseBalance(), 0);
}

// An interpolated mosaic equals the frame interpolated by the Bayer
// iterator row by row over the full width, whether it is copied whole-pixel
// (bands of columns) or prepared in place for the resampler (which then
// reads each pixel as it is at fraction 0), on one thread and on many.
TEST(StackBayerWhole, InterpolatedBandsEqualTheWholeRows)
{
    const int w = 600, h = 200;
    ImageViewParams p;
    SetBayer(p, 1, true);
    const Arry frame = MosaicFrame(w, h, 1, 0.3, -0.6);
    for (bool resampled : {false, true})
        for (int threads : {1, std::max(4, omp_get_num_procs())}) {
            omp_set_num_threads(threads);
            StackAccumulator acc(&p);
            acc.SetSizeUnit(w, h);
            acc.Clear(false);
            acc.colourMode = resampled;
            acc.edgeFlag = true;
            ASSERT_TRUE(Add(acc, frame, Shift(0, 0)));
            DebayerIter ref;
            ref.SetMode(acc.debayer.GetMode());
            ref.flags = uint8_t((ref.flags & ~DebayerIter::kSourceKindMask) | DebayerIter::kSourceWord16);
            ref.SetBalanceFactors(0.8, 0.7);
            Arr2DIter src;
            src.Init(&frame);
            ref.Begin(src, nullptr);
            int y = 0, mismatches = 0;
            do {
                for (int x = 0; x < w; ++x) {
                    ref.x = x;
                    ref.Interpolate();
                    const uint32_t* c = acc.Cell(x, y);
                    mismatches += c[0] != uint32_t(ref.R) || c[1] != uint32_t(ref.G) || c[2] != uint32_t(ref.B);
                }
                ++y;
            } while (ref.NextRow(src, nullptr));
            EXPECT_EQ(y, h);
            EXPECT_EQ(mismatches, 0) << (resampled ? "resampled" : "whole pixels") << ", " << threads << " threads";
        }
    omp_set_num_threads(omp_get_num_procs());
}

// The sums of every Bayer path are the same on one thread and on many.
TEST(StackBayerThreads, SumsIdenticalOnOneAndManyThreads)
{
    const int w = 520, h = 300;
    std::vector<ImageListEntry> entries = {Shift(1, -2), Shift(0.37, 1.62), Shift(-2.5, 0.25)};
    entries[2].Angle = 0.01f;
    auto run = [&](int threads, int sizeMode, bool colourMode) {
        omp_set_num_threads(threads);
        ImageViewParams p;
        SetBayer(p, 3, false);
        StackAccumulator acc(&p);
        acc.debayer.sizeMode = int8_t(sizeMode);
        acc.SetSizeUnit(w, h);
        acc.Clear(false);
        acc.colourMode = colourMode;
        for (const ImageListEntry& e : entries)
            EXPECT_TRUE(Add(acc, MosaicFrame(w, h, 3, e.X / 256.0, e.Y / 256.0), e));
        std::vector<uint32_t> sums(acc.Cell(0, 0), acc.Cell(0, 0) + 4 * w * h);
        if (acc.Colour())
            sums.insert(sums.end(), acc.Colour()->Cell(0, 0), acc.Colour()->Cell(0, 0) + 6 * w * h);
        return sums;
    };
    const int many = std::max(4, omp_get_num_procs());
    for (int sizeMode : {0, 1, -1})
        for (bool colourMode : {false, true}) {
            const auto one = run(1, sizeMode, colourMode);
            const auto all = run(many, sizeMode, colourMode);
            EXPECT_TRUE(one == all) << "size mode " << sizeMode << (colourMode ? ", colour mode" : "");
        }
    omp_set_num_threads(omp_get_num_procs());
}

// More frames than 32-bit sums can take (each adds a full 65535 to its
// pixel's own colour), drizzled into the colour sums or copied whole-pixel
// into the main sums: the mean stays the frames' value, not wrapping.
TEST(StackBayerDrizzle, SumsBeyond65537FramesDoNotWrap)
{
    for (bool colourMode : {true, false}) {
        ImageViewParams p;
        SetBayer(p, 0, false);
        StackAccumulator acc(&p);
        acc.debayer.sizeMode = 0;
        acc.SetSizeUnit(4, 4);
        acc.Clear(false);
        acc.colourMode = colourMode;
        const Arry frame = GreyFrame(5, 5, 65535);
        const ImageListEntry e = Shift(0, 0);
        const uint32_t frames = 70000;
        for (uint32_t f = 0; f < frames; ++f)
            ASSERT_TRUE(Add(acc, frame, e));
        EXPECT_EQ(acc.frameCount, frames);
        acc.Normalize(0, 1.0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // One phase only: the main sums take the plain factors 4, 2
                // and 4 of a mosaic.
                const int c = ColourAt(0, x, y);
                const uint32_t factor = colourMode ? 1 : c == 1 ? 2 : 4;
                EXPECT_EQ(acc.Cell(x, y)[c], 65535 * factor)
                    << x << "," << y << (colourMode ? " colour sums" : " main sums");
                // (weight 256 x frames + 384) / 768 from the colour sums.
                EXPECT_EQ(acc.Cell(x, y)[3], colourMode ? frames / 3 : frames);
            }
    }
}

// The start image of a mean: one frame's pixels with count 1, calibrated;
// a mosaic sampled by colour keeps each pixel's own colour only.
TEST(StackBayerStart, SetFromFrameReplacesEveryCell)
{
    const Arry frame = MosaicFrame(10, 8, 2, 0, 0);
    ImageViewParams p;
        SetBayer(p, 2, false);
    StackAccumulator acc(&p);
    acc.debayer.sizeMode = 0;
    acc.SetSizeUnit(10, 8);
    acc.Clear(false);
    ASSERT_TRUE(Add(acc, frame, Shift(1, 0)));
    ImageFileIter it;
    ASSERT_TRUE(it.SetArray(&frame));
    ASSERT_TRUE(acc.SetFromFrame(it, nullptr));
    EXPECT_EQ(acc.frameCount, 1u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t* c = acc.Cell(x, y);
            const int own = ColourAt(2, x, y);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(c[k], k == own ? FramePixel(frame, x, y).Red() : 0u) << x << "," << y;
            EXPECT_EQ(c[3], 1u);
        }
    // An RGB start image through the dark: the dark is subtracted.
    StackAccumulator rgb;
    rgb.SetSizeUnit(10, 8);
    const Arry image = GreyFrame(10, 8, 1000);
    const Arry dark = GreyFrame(10, 8, 150);
    CorrIter corr;
    corr.SetFrame(0, &dark, nullptr);
    corr.hasDark = true;
    corr.UpdateMode();
    ImageFileIter rgbIt;
    ASSERT_TRUE(rgbIt.SetArray(&image));
    ASSERT_TRUE(rgb.SetFromFrame(rgbIt, &corr));
    EXPECT_EQ(rgb.Cell(3, 4)[0], 850u);
    EXPECT_EQ(rgb.Cell(9, 7)[2], 850u);
    // A frame of another size changes nothing.
    const Arry small = GreyFrame(9, 8, 5);
    ImageFileIter smallIt;
    ASSERT_TRUE(smallIt.SetArray(&small));
    EXPECT_FALSE(rgb.SetFromFrame(smallIt, nullptr));
    EXPECT_EQ(rgb.Cell(3, 4)[0], 850u);
}

// The combiner's start reference and exported mean carry the colour balance
// of the Bayer iterator (red 0.8, green 0.7 in 16.16: 52428, 45875).
TEST(StackBayerDrizzle, CombinerMeansCarryTheColourBalance)
{
    ImageViewParams p;
    SetBayer(p, 0, true);
    StackAccumulator acc(&p);
    acc.debayer.sizeMode = 0;
    acc.SetSizeUnit(3, 2);
    acc.Clear(false);
    StackCombineSettings cs;
    cs.Begin(0, acc);
    ASSERT_EQ(cs.SetReference(MakeFrame(3, 2, [](int, int) { return dRGB16Pixel(8000, 7000, 10000, 5); })), nullptr);
    EXPECT_EQ(CellOf(acc, 1, 1), (std::vector<uint32_t>{10000, 10000, 10000, 5}));
    for (int c = 0; c < 3; ++c)
        acc.Colour()->Sum(2, 1, c) = 10000;
    Arry mean;
    cs.ExportMean(mean, 0, 1.0);
    const dRGB16Pixel m = FramePixel(mean, 2, 1);
    EXPECT_EQ(m.word[0], 7999);
    EXPECT_EQ(m.word[1], 6999);
    EXPECT_EQ(m.word[2], 10000);
}

}  // namespace ORV_UNITY_ID
