/*
 * Checks how frames become sums and how sums become an image. A frame enters through an
 * ImageFileIter and lands in the main cells, four words of red, green, blue and count, or in a
 * clipping pass in the colour buffer, whose weights count 256 for a full sample. Whole-pixel
 * placements are copied, others resampled, and several tests take both ways by setting an angle of
 * 1e-9. Sums too large for 32 bits move to wide cells, read through WideCell. GetResult leaves
 * means in the cells, so raw sums have to be read before it.
 */
#include "stack/StackAccumulator.h"

#include "StackImages.h"
#include "calib/CorrIter.h"
#include "image/ImageFileIter.h"
#include "stack/StackCombineSettings.h"

#include "stack/ImageListEntry.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Entry positions are held in 1/256 pixel: Shift(0.5, 0.25) stores 128 and 64. Arguments here are
// whole pixels or fractions of them, and the row scan test divides by 256 again to get them back.
ImageListEntry Shift(double dx, double dy)
{
    ImageListEntry e;
    e.X = float(dx * 256);
    e.Y = float(dy * 256);
    return e;
}

// Reads the frame through an iterator made for this one call and hands back what AddFrame returns,
// so the caller decides whether a refusal is fatal. With combine left null the sums are read from
// the main cells afterwards.
bool Add(StackAccumulator& acc, const Arry& frame, const ImageListEntry& e, uint16_t limit = 0,
         CorrIter* corr = nullptr, StackCombineSettings* combine = nullptr)
{
    ImageFileIter it;
    EXPECT_TRUE(it.SetArray(&frame));
    return acc.AddFrame(it, e, corr, limit, combine);
}

bool AddWeighted(StackAccumulator& acc, const Arry& frame, const ImageListEntry& e)
{
    ImageFileIter it;
    EXPECT_TRUE(it.SetArray(&frame));
    return acc.AddWeightedFrame(it, e);
}

// Copies the four words, so a failed comparison prints the whole cell and a later change of the
// accumulator does not reach the copy.
std::vector<uint32_t> CellOf(StackAccumulator& acc, int x, int y)
{
    const uint32_t* c = acc.Cell(x, y);
    return {c[0], c[1], c[2], c[3]};
}

// The seed is fixed, so a test sees the same frame on each run. The exact values may differ
// between standard libraries, which does no harm because both sides of a comparison are built from
// the same frame.
Arry RandomFrame(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, 65535);
    return MakeFrame(w, h, [&](int, int) { return dRGB16Pixel(uint16_t(d(rng)), uint16_t(d(rng)), uint16_t(d(rng))); });
}

// For whole-pixel shifts the direct copy and the resampler (reached through
// the colour buffer, which always resamples) add the same pixels, the
// frame's last column and row included, with and without the edge flag.
TEST(StackAccumulator, WholePixelPathEqualsResampledPath)
{
    // The output is larger than the frame, so some cells stay empty and must match as well. Odd
    // and even sizes are mixed to bring in the rounding of the halves: 13 / 2 = 6 and 17 / 2 = 8,
    // which puts frame column x + dx - 2 under output column x.
    const int fw = 13, fh = 9, ow = 17, oh = 12;
    const Arry frame = RandomFrame(fw, fh, 99);
    int lastEdges = 0;
    for (int dx = -5; dx <= 5; dx += 2)
        for (int dy = -4; dy <= 4; dy += 4)
            for (bool edge : {true, false}) {
                const ImageListEntry e = Shift(dx, dy);
                StackAccumulator direct, resampled;
                direct.SetSizeUnit(ow, oh);
                resampled.SetSizeUnit(ow, oh);
                resampled.edgeFlag = edge;
                StackCombineSettings plain;
                // The buffer and the colour mode are set by hand, since the settings passed along
                // were never begun. Together they lead the frame into the colour buffer and so
                // through the resampler.
                resampled.EnsureColourBuffer();
                resampled.colourMode = true;
                ASSERT_TRUE(Add(direct, frame, e));
                ASSERT_TRUE(Add(resampled, frame, e, 0, nullptr, &plain));
                for (int y = 0; y < oh; ++y)
                    for (int x = 0; x < ow; ++x) {
                        const uint32_t* a = direct.Cell(x, y);
                        const uint32_t* b = resampled.Colour()->Cell(x, y);
                        // The direct copy counts 1 for a pixel where the colour buffer weighs it
                        // 256, hence the factor. A cell that no frame pixel reached has 0 on both
                        // sides.
                        const bool same = a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] * 256 == b[3];
                        // Frame column under output x, as the direct copy places it.
                        const int fx = x + fw / 2 + dx - ow / 2, fy = y + fh / 2 + dy - oh / 2;
                        // Counts the compared cells that lie on the frame's last column or row.
                        // With dx = 1 the last column, 12, falls on output column 13, inside the
                        // 17; with dx = -5 it would be column 19 and is not seen.
                        lastEdges += a[3] == 1 && (fx == fw - 1 || fy == fh - 1);
                        EXPECT_TRUE(same) << dx << "," << dy << " at " << x << "," << y;
                    }
            }
    // Without such a cell the comparison would pass and say nothing about the frame's last column
    // and row.
    EXPECT_GT(lastEdges, 0);
}

// One pixel colour with a gain and a limit. The fields added and red hold for the direct copy,
// resampledAdded for the resampler; the two can differ because the copy compares the raw value
// with the limit divided by the gain. A limit of 0 means no limit.
struct LimitCase {
    const char* name;
    float preamp;
    uint16_t limit;
    dRGB16Pixel pixel;
    bool added;
    uint32_t red;
    // The resampler compares the sample after the gain with the limit.
    bool resampledAdded;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class StackLimitGain : public ::testing::TestWithParam<LimitCase> {};

// Runs each case once as a direct copy and once resampled on a 4 x 4 frame. It looks at cell (1,
// 1), which lies inside the frame, so the limit alone decides whether the count becomes 1 or stays
// 0.
TEST_P(StackLimitGain, WholePixelAndResampled)
{
    const LimitCase& c = GetParam();
    for (bool whole : {true, false}) {
        const Arry frame = MakeFrame(4, 4, [&](int, int) { return c.pixel; });
        StackAccumulator acc;
        acc.SetSizeUnit(4, 4);
        ImageListEntry e;
        e.Preamp = c.preamp;
        // A vanishing rotation keeps the mapping whole but takes the resampler.
        if (!whole)
            e.Angle = 1e-9f;
        ASSERT_TRUE(Add(acc, frame, e, c.limit));
        const bool added = whole ? c.added : c.resampledAdded;
        EXPECT_EQ(acc.Cell(1, 1)[3], added ? 1u : 0u) << (whole ? "whole" : "resampled");
        // The exact red is compared for the direct copy alone; for the resampler the case fixes no
        // more than whether the pixel was added.
        if (added && whole) {
            EXPECT_EQ(acc.Cell(1, 1)[0], c.red);
        }
    }
}

// With gain 1.7 and limit 3000 the raw bound is 3000 / 1.7 = 1764.7, so the copy takes 1764 and
// refuses 1765. The gain works as 435 / 256: 1764 becomes 2997 and 1765 becomes 2999. The latter
// is still within 3000, which is why the resampler adds what the copy refuses. A value equal to
// the limit is added, as 1200 at limit 1200 shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, StackLimitGain,
    ::testing::Values(LimitCase{"AboveLimitNotAdded", 1.0f, 1000, dRGB16Pixel(900, 1200, 800), false, 0, false},
                      LimitCase{"NoLimitAdded", 1.0f, 0, dRGB16Pixel(900, 1200, 800), true, 900, true},
                      LimitCase{"AtLimitAdded", 1.0f, 1200, dRGB16Pixel(900, 1200, 800), true, 900, true},
                      LimitCase{"PreampComparesRawAgainstLimitOverPreamp", 1.5f, 3000, dRGB16Pixel(2000, 10, 10),
                                true, 3000, true},
                      LimitCase{"PreampRawAboveScaledLimit", 1.7f, 3000, dRGB16Pixel(1765, 10, 10), false, 0, true},
                      LimitCase{"PreampRawBelowScaledLimit", 1.7f, 3000, dRGB16Pixel(1764, 10, 10), true,
                                (435 * 1764) >> 8, true},
                      LimitCase{"PreampWithoutLimit", 2.0f, 0, dRGB16Pixel(40000, 10, 10), true, 80000, true}),
    PrintedCaseName());

// Two frames of 100 and 301 sum to 401, and the mean is cut to 200, not rounded up. GetResult
// writes the means back into the cells and keeps the count beside them.
TEST(StackAccumulator, NormaliseAndExport)
{
    StackAccumulator acc;
    acc.SetSizeUnit(3, 2);
    ASSERT_TRUE(Add(acc, GreyFrame(3, 2, 100), ImageListEntry{}));
    ASSERT_TRUE(Add(acc, GreyFrame(3, 2, 301), ImageListEntry{}));
    EXPECT_EQ(acc.frameCount, 2u);
    // A cell past 16 bits and a count past 16 bits saturate in the export.
    uint32_t* big = acc.Cell(2, 1);
    // Set directly to reach values that two frames cannot give. Red becomes the mean 70000 and is
    // exported as 65535, while green 5 / 3 is cut to 1.
    big[0] = 70000u * 3, big[1] = 5, big[2] = 6, big[3] = 3;
    uint32_t* many = acc.Cell(0, 1);
    // The mean is 1 in each colour, so what saturates here is the count, exported in the fourth
    // word.
    many[0] = 70000, many[1] = 70000, many[2] = 70000, many[3] = 70000;
    Arry out;
    EXPECT_EQ(acc.GetResult(0, 1.0, out), 2u);
    EXPECT_EQ(CellOf(acc, 0, 0), (std::vector<uint32_t>{200, 200, 200, 2}));
    EXPECT_EQ(FramePixel(out, 0, 0).Red(), 200);
    EXPECT_EQ(FramePixel(out, 2, 1).Red(), 65535);
    EXPECT_EQ(FramePixel(out, 2, 1).Green(), 1);
    EXPECT_EQ(FramePixel(out, 0, 1).Fourth(), 65535);
    // A second normalisation changes nothing.
    acc.Normalize(0, 1.0);
    // The count is still 2, so a division carried out again would show 100 here.
    EXPECT_EQ(CellOf(acc, 0, 0), (std::vector<uint32_t>{200, 200, 200, 2}));
}

// Sums in the colour buffer are divided by their weight in full samples: 200 with weight 512 is
// two samples, hence 100. The mean goes into the main cell, and the buffer is gone afterwards, so
// a pointer into it must not be kept across Normalize.
TEST(StackAccumulator, ColourBufferNormalisesBySampleWeights)
{
    StackAccumulator acc;
    acc.SetSizeUnit(1, 1);
    acc.EnsureColourBuffer();
    uint32_t* q = acc.Colour()->Cell(0, 0);
    q[0] = 200, q[3] = 512;
    // The words were written by hand, so both frame counts are set by hand too, as adding two
    // frames would have left them.
    acc.frameCount = 2;
    acc.Colour()->frameCount = 2;
    acc.Normalize(0, 1.0);
    EXPECT_EQ(acc.Cell(0, 0)[0], 100u);
    EXPECT_EQ(acc.Cell(0, 0)[3], 1u);
    EXPECT_EQ(acc.Colour(), nullptr);
}

// The two weights lie on either side of one and a half: 383 / 256 = 1.496 becomes 1 and 384 / 256
// = 1.5 becomes 2. Cutting off instead of rounding would give 1 for both.
TEST(StackAccumulator, ScaleWeightsRoundsToWholeWeights)
{
    StackAccumulator acc;
    acc.SetSizeUnit(2, 1);
    acc.Cell(0, 0)[3] = 383;
    acc.Cell(1, 0)[3] = 384;
    acc.ScaleWeights(1.0);
    EXPECT_EQ(acc.Cell(0, 0)[3], 1u);
    EXPECT_EQ(acc.Cell(1, 0)[3], 2u);
}

// In a weighted frame the fourth word of the pixel is its weight. One product 65535 x 65535 still
// fits in 32 bits, two do not, so ten bright frames need the wide cells. The test runs as a direct
// copy and resampled, and both must give the same sum.
TEST(StackAccumulator, WeightedBrightFramesDoNotWrap)
{
    for (bool whole : {true, false}) {
        StackAccumulator acc;
        acc.SetSizeUnit(4, 4);
        ImageListEntry e;
        if (!whole)
            e.Angle = 1e-9f;
        const Arry bright = MakeFrame(4, 4, [](int, int) { return dRGB16Pixel(65535, 65535, 65535, 65535); });
        const Arry dim = MakeFrame(4, 4, [](int, int) { return dRGB16Pixel(1000, 2000, 3000, 65535); });
        for (int k = 0; k < 20; ++k)
            ASSERT_TRUE(AddWeighted(acc, k % 2 ? dim : bright, e));
        ASSERT_TRUE(acc.IsWide());
        // The ten bright frames add 65535 x 65535 each and the ten dim ones 1000 x 65535. The
        // product starts from int64_t so that the expected value itself does not overflow.
        EXPECT_EQ(acc.WideCell(1, 1)[0], int64_t(10) * 65535 * 65535 + int64_t(10) * 1000 * 65535);
        acc.ScaleWeights(1.0);
        Arry out;
        acc.GetResult(0, 1.0, out);
        // Bright and dim frames carry equal weight, so the mean is the plain one: (65535 + 1000) /
        // 2 = 33267.
        EXPECT_EQ(FramePixel(out, 1, 1).Red(), (65535 + 1000) / 2) << whole;
        EXPECT_EQ(FramePixel(out, 1, 1).Blue(), (65535 + 3000) / 2) << whole;
        EXPECT_EQ(FramePixel(out, 1, 1).Fourth(), 65535) << whole;
    }
}

// 65537 frames of 65535 sum to 4294967295, the largest 32-bit value, so the 65538th would wrap a
// narrow cell. 65540 frames go just beyond that point.
TEST(StackAccumulator, ManyFramesSwitchToWideSums)
{
    StackAccumulator acc;
    acc.SetSizeUnit(1, 1);
    const Arry frame = GreyFrame(1, 1, 65535);
    const int frames = 65540;
    for (int k = 0; k < frames; ++k)
        ASSERT_TRUE(Add(acc, frame, ImageListEntry{}));
    ASSERT_TRUE(acc.IsWide());
    EXPECT_EQ(acc.WideCell(0, 0)[0], int64_t(frames) * 65535);
    Arry out;
    acc.GetResult(0, 1.0, out);
    EXPECT_EQ(FramePixel(out, 0, 0).Red(), 65535);
    // After the result the count is read through the ordinary cell again. It is above 65535, and
    // the narrow word still holds it in full.
    EXPECT_EQ(acc.Cell(0, 0)[3], uint32_t(frames));
}

// Frame and output are both 8 x 6, so a move of 8 columns or 6 rows takes the frame just outside.
// AddFrame still returns true, as this is no failure, but frameCount must stay 0, or a frame that
// added nothing would count as part of the stack.
TEST(StackAccumulator, FrameWithoutOverlapIsNotCounted)
{
    const Arry frame = GreyFrame(8, 6, 500);
    struct Case {
        ImageListEntry e;
        const char* name;
    };
    ImageListEntry rotated = Shift(8.25, 0);
    rotated.Angle = 0.001f;
    // 1e7 pixels are 2.56e9 in 1/256 pixel, past the range of a signed 32-bit integer.
    ImageListEntry far = Shift(1e7, -1e7);
    far.Scaling = 0.5f;
    for (const Case& c : {Case{Shift(8, 0), "oneWidthRight"}, Case{Shift(-8, 0), "oneWidthLeft"},
                          Case{Shift(0, 6), "oneHeightDown"}, Case{Shift(8.5, 0), "fractionalBeyond"},
                          Case{rotated, "rotatedBeyond"}, Case{far, "farAway"}}) {
        StackAccumulator acc;
        acc.SetSizeUnit(8, 6);
        ASSERT_TRUE(Add(acc, frame, c.e)) << c.name;
        EXPECT_EQ(acc.frameCount, 0u) << c.name;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(acc.Cell(x, y)[3], 0u) << c.name;
    }
}

// A 5 x 5 dark cannot be laid over a 4 x 4 frame. AddFrame returns false, leaves its message with
// the iterator rather than with the accumulator, and counts nothing.
TEST(StackAccumulator, CorrectionOfAnotherSizeIsRefused)
{
    const Arry dark = GreyFrame(5, 5, 10);
    CorrIter corr;
    corr.SetFrame(0, &dark, nullptr);
    corr.SetMode(1);
    StackAccumulator acc;
    acc.SetSizeUnit(4, 4);
    const Arry frame = GreyFrame(4, 4, 100);
    ImageFileIter it;
    ASSERT_TRUE(it.SetArray(&frame));
    EXPECT_FALSE(acc.AddFrame(it, ImageListEntry{}, &corr, 0, nullptr));
    EXPECT_STREQ(it.ErrorText(), "Die Bildgröße passt nicht zum Korrekturbild!");
    EXPECT_EQ(acc.frameCount, 0u);
}

// The dark rises by 1 per column and 10 per row, so a dark read at a wrong place shows in the sum:
// cell (3, 2) must hold 1000 - 3 - 20 = 977. Row and column 5, the frame's last, are not compared.
TEST(StackAccumulator, DarkSubtractedOnBothPaths)
{
    const Arry dark = MakeFrame(6, 6, [](int x, int y) { return dRGB16Pixel(uint16_t(x + 10 * y), 0, 0); });
    const Arry frame = GreyFrame(6, 6, 1000);
    for (bool whole : {true, false}) {
        CorrIter corr;
        corr.SetFrame(0, &dark, nullptr);
        corr.SetMode(1);
        StackAccumulator acc;
        acc.SetSizeUnit(6, 6);
        ImageListEntry e;
        if (!whole)
            e.Angle = 1e-9f;
        ImageFileIter it;
        ASSERT_TRUE(it.SetArray(&frame));
        ASSERT_TRUE(acc.AddFrame(it, e, &corr, 0, nullptr));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(acc.Cell(x, y)[0], uint32_t(1000 - x - 10 * y)) << whole << " " << x << "," << y;
    }
}

// Resampling spreads pieces of column bands over the cores; the sums must
// not depend on how many there are.
TEST(StackAccumulator, SumsIndependentOfThreadCount)
{
    const Arry frame = RandomFrame(300, 200, 5);
    // Shift, turn and the scale of 1.3 make the first frame's samples fall between pixels, and the
    // second frame adds onto those sums, so the order in which cells are written would show if
    // pieces overlapped.
    ImageListEntry e = Shift(3.3, -2.7);
    e.Angle = 0.05f;
    std::vector<std::vector<uint32_t>> sums;
    const int saved = omp_get_max_threads();
    for (int threads : {1, 2, 3, 8}) {
        omp_set_num_threads(threads);
        StackAccumulator acc;
        acc.SetSize(300, 200, 1.3);
        acc.edgeFlag = true;
        ASSERT_TRUE(Add(acc, frame, e));
        ASSERT_TRUE(Add(acc, frame, Shift(0.5, 0.25)));
        const uint32_t* c = acc.Cell(0, 0);
        // Takes the cells of the whole output as one run of four words each, starting at cell (0,
        // 0). The count is computed in 64 bits.
        sums.emplace_back(c, c + 4 * uint64_t(acc.Width()) * acc.Height());
    }
    // The thread count is a setting that outlives the test, so it is put back for the tests that
    // follow.
    omp_set_num_threads(saved);
    EXPECT_EQ(sums[0], sums[1]);
    EXPECT_EQ(sums[0], sums[2]);
    EXPECT_EQ(sums[0], sums[3]);
}

// Tiny frames and placements far outside the output: every combination of
// scale, turn, polynomial, edge flag and interpolation runs clean under the
// sanitizers and adds only values that the frame holds.
TEST(StackAccumulator, TinyFramesAndExtremePlacements)
{
    // Entries that no alignment gives, read from a damaged list.
    const float nan = std::nanf("");
    // Each bad value goes in turn into X, Y, Scaling and Preamp. The frame is added with a limit
    // of 500 below its 700, without a limit and weighted, then exported. What is asked for is that
    // the calls accept the entry and return, not a certain picture.
    const Arry small = GreyFrame(3, 2, 700);
    for (float bad : {nan, 0.0f, -2.0f, 1e30f, -1e30f}) {
        for (int field = 0; field < 4; ++field) {
            ImageListEntry e;
            (field == 0 ? e.X : field == 1 ? e.Y : field == 2 ? e.Scaling : e.Preamp) = bad;
            StackAccumulator acc;
            acc.SetSize(4, 4, 1.0);
            ASSERT_TRUE(Add(acc, small, e, 500));
            ASSERT_TRUE(Add(acc, small, e));
            ASSERT_TRUE(AddWeighted(acc, small, e));
            Arry out;
            acc.GetResult(0, 1.0, out);
        }
    }

    // Besides small shifts around 0 there are some that leave the frame far outside. 3e9 pixels do
    // not fit a signed 32-bit integer even before the factor of 256.
    const double shifts[] = {0.0, 0.5, -0.5, 3.75, -1e5, 1e5, 3e9, -3e9};
    const float angles[] = {0.0f, 0.7f, 3.14159f};
    const double scales[] = {0.25, 0.5, 1.0, 1.02, 4.0};
    for (int fw : {1, 2})
        for (int fh : {1, 3}) {
            const Arry frame = MakeFrame(fw, fh, [](int, int) { return dRGB16Pixel(4000, 5000, 6000, 40000); });
            for (double s : shifts)
                for (float a : angles)
                    for (double sc : scales)
                        for (int poly = 0; poly < 2; ++poly)
                            for (int interp = -1; interp <= 1; ++interp) {
                                ImageListEntry e = Shift(s, -s / 3);
                                e.Angle = a;
                                if (poly) {
                                    e.Trans.order = 3;
                                    e.Trans.B = e.Trans.K = 1.0 / sc;
                                    e.Trans.G = 1e-3, e.Trans.P = -1e-3;
                                }
                                StackAccumulator acc;
                                acc.SetSize(3, 3, sc);
                                // Interpolation -1 and 1 run with the edge flag on, 0 with it off.
                                acc.edgeFlag = interp != 0;
                                acc.interpolation = interp;
                                ASSERT_TRUE(Add(acc, frame, e));
                                ASSERT_TRUE(AddWeighted(acc, frame, e));
                                // The limit of 3000 is below the frame's red of 4000, so this call
                                // takes the path that compares samples with a limit after the two
                                // that do not.
                                ASSERT_TRUE(Add(acc, frame, e, 3000));
                                for (uint32_t y = 0; y < acc.Height(); ++y)
                                    for (uint32_t x = 0; x < acc.Width(); ++x) {
                                        const uint32_t* c = acc.Cell(x, y);
                                        // No sample can be brighter than the frame's red of 4000,
                                        // so the sum is at most 4000 per unit of count. An empty
                                        // cell has to be 0, as its count allows nothing else.
                                        ASSERT_LE(c[0], 4000u * c[3]);
                                    }
                            }
        }
}

} // namespace

namespace {

// A scale, a shift in pixels and the edge flag. The flag goes to the accumulator and also picks
// the threshold of the reference scan, so both sides follow the same rule.
struct ScanCase {
    const char* name;
    double scale;
    double dx, dy;
    bool edge;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class StackRowScan : public ::testing::TestWithParam<ScanCase> {};

// The accumulator maps rows and columns once per frame and spreads the
// columns over the cores; it must add exactly the samples of a plain row
// scan that maps every row and then its columns from the first one not left
// of the frame, ending a row at the first failing column after one whose
// footprint reaches past the frame.
TEST_P(StackRowScan, SameSamplesAsSerialRowScan)
{
    const ScanCase& c = GetParam();
    const int fw = 23, fh = 17;
    const Arry frame = RandomFrame(fw, fh, 31);
    const ImageListEntry e = Shift(c.dx, c.dy);
    StackAccumulator acc;
    acc.SetSize(fw, fh, c.scale);
    acc.edgeFlag = c.edge;
    ASSERT_TRUE(Add(acc, frame, e));

    FrameResampler r;
    // The reference gets the same entry and scale as the accumulator, and the centre that SetSize
    // worked out. A centre computed here separately could differ and move each sample.
    r.Init(e, c.scale, false);
    r.SetSource(&frame, e.X / 256.0, e.Y / 256.0);
    r.SetTarget(acc.cx, acc.cy, true);
    // A code of 7 has its three low bits set and is asked for when edges are off. With edges on, a
    // code of 1 or more is enough.
    const int threshold = c.edge ? 1 : 7;
    const int w = int(acc.Width()), h = int(acc.Height());
    std::vector<uint32_t> want(size_t(w) * h * 4, 0);
    // Found once, at the first row that maps, and kept for the later rows. This holds because the
    // entry has no turn: a column falls on the same frame column in each row.
    int first = -1;
    for (int y = 0; y < h; ++y) {
        if (r.MapRow(y) < threshold)
            continue;
        if (first < 0) {
            first = 0;
            while (first < w && r.IsLeftOfSource(first))
                ++first;
        }
        bool pastEdge = false;
        for (int x = first; x < w; ++x) {
            const int code = r.MapColumn(x);
            if (code >= threshold) {
                int32_t v[3];
                // SampleRGB takes no position; it reads where MapRow and MapColumn were last set,
                // so both must come before it. The cell is assigned, not added to, because one
                // frame reaches it at most once.
                r.SampleRGB(v);
                uint32_t* cell = &want[(size_t(y) * w + x) * 4];
                cell[0] = uint32_t(v[0]), cell[1] = uint32_t(v[1]), cell[2] = uint32_t(v[2]), cell[3] = 1;
            } else if (pastEdge) {
                break;
            }
            // Set after the test above, so the column that first reaches past the frame does not
            // end its own row; a later failing column does.
            if (!(code & 4))
                pastEdge = true;
        }
    }
    const uint32_t* got = acc.Cell(0, 0);
    EXPECT_EQ(std::vector<uint32_t>(got, got + want.size()), want);
    EXPECT_EQ(acc.frameCount, 1u);
}

// The shifts have fractions and the scales lie below, at and above 1, so the frames go through the
// resampling scan. A whole shift at scale 1 would be copied directly and not test it.
INSTANTIATE_TEST_SUITE_P(Cases, StackRowScan,
                         ::testing::Values(ScanCase{"ShiftFraction", 1.0, 2.3, -1.6, false},
                                           ScanCase{"ShiftFractionEdges", 1.0, -2.7, 1.2, true},
                                           ScanCase{"Reduce0_5", 0.5, 1.25, 0.5, false},
                                           ScanCase{"Reduce0_5Edges", 0.5, -3.4, 2.2, true},
                                           ScanCase{"Reduce0_3Edges", 0.3, 0.4, -0.9, true},
                                           ScanCase{"Magnify1_6", 1.6, 0.7, 0.2, false},
                                           ScanCase{"Magnify3Edges", 3.0, -1.3, 4.1, true}),
                         PrintedCaseName());

} // namespace

namespace {

// Copying multiplies nothing again: 10 x 8 at scale 2 is 20 x 16 with the centre at 9 and 6, in
// source and copy alike. Signedness, colour mode, interpolation, colour buffer and sums start
// afresh, so a copy is an empty accumulator of the same shape.
TEST(StackAccumulator, CopyTakesGeometryNotState)
{
    StackAccumulator acc;
    acc.SetSizeCentred(10, 8, 4.5, 3.0, 2.0);
    acc.isSigned = true;
    acc.colourMode = true;
    acc.interpolation = 1;
    acc.EnsureColourBuffer();
    acc.Cell(1, 1)[0] = 77;
    const StackAccumulator copy(acc);
    EXPECT_EQ(copy.Width(), 20u);
    EXPECT_EQ(copy.Height(), 16u);
    EXPECT_EQ(copy.scale, 2.0);
    EXPECT_EQ(copy.cx, 9.0);
    EXPECT_EQ(copy.cy, 6.0);
    EXPECT_FALSE(copy.unitScale);
    EXPECT_FALSE(copy.isSigned);
    EXPECT_FALSE(copy.colourMode);
    EXPECT_EQ(copy.interpolation, 0);
    EXPECT_EQ(copy.Colour(), nullptr);
    EXPECT_EQ(copy.Cell(1, 1)[0], 0u);
}

} // namespace

namespace {

// Frames of a clipping pass go to the colour buffer: however many there are,
// the main cells keep the reference of the pass in 32 bits.
TEST(StackAccumulator, ClippingPassesLeaveTheMainCellsNarrow)
{
    // 70000 x 65535 is about 4.59e9, past 32 bits, so the main cells would have had to widen if
    // these frames went into them. The frames are counted in the colour buffer instead.
    StackAccumulator acc;
    acc.SetSizeUnit(1, 1);
    acc.edgeFlag = true;
    StackCombineSettings cs;
    cs.Begin(1, acc);
    const Arry frame = GreyFrame(1, 1, 65535);
    ImageListEntry e;
    for (int k = 0; k < 70000; ++k) {
        ImageFileIter it;
        ASSERT_TRUE(it.SetArray(&frame));
        ASSERT_TRUE(acc.AddFrame(it, e, nullptr, 0, &cs));
    }
    EXPECT_FALSE(acc.IsWide());
    EXPECT_EQ(acc.Colour()->frameCount, 70000u);
}

// Signed sums past 32 bits: cells that no frame reached keep 0 and do not
// take the offset.
TEST(StackAccumulator, WideSignedSumsOffsetOnlyReachedCells)
{
    // Each frame adds 40 - 100 = -60, kept below 0 by allowNegative. After 33000 frames the sum is
    // just -1980000, yet the cells are wide: the switch does not wait for the sum itself to grow
    // large.
    const Arry dark = GreyFrame(3, 3, 100);
    const Arry frame = GreyFrame(3, 3, 40);
    CorrIter corr;
    corr.SetFrame(0, &dark, nullptr);
    corr.SetMode(1);
    corr.allowNegative = true;
    StackAccumulator acc;
    acc.SetSizeUnit(3, 3);
    ImageListEntry e;
    e.X = 256; // one column right: output column 2 stays empty
    for (int k = 0; k < 33000; ++k) {
        ImageFileIter it;
        ASSERT_TRUE(it.SetArray(&frame));
        ASSERT_TRUE(acc.AddFrame(it, e, &corr, 0, nullptr));
    }
    ASSERT_TRUE(acc.IsWide());
    EXPECT_EQ(acc.WideCell(0, 0)[0], -60 * 33000);
    Arry out;
    acc.GetResult(1000, 1.0, out);
    // The mean of -60 plus the offset of 1000 gives 940. Column 2 has no samples and must stay 0;
    // if it took the offset it would show 1000, as though a frame had been there.
    EXPECT_EQ(FramePixel(out, 0, 0).Red(), 940);
    EXPECT_EQ(FramePixel(out, 2, 0).Red(), 0);
    EXPECT_EQ(FramePixel(out, 2, 0).Fourth(), 0);
}

} // namespace

}  // namespace ORV_UNITY_ID
