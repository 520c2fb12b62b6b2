/*
 * Checks how frames are summed into cells of four 32-bit words and what is then derived from those
 * cells. Small frames with known values are added after the limits and the dark have been set, and
 * the tests read either the cells or the image written from them. In colour, words 0 to 2 are
 * channel sums and word 3 counts the frames accepted at that pixel; with limits on Bayer data,
 * words 1 and 2 hold the rejected sum and count instead. Later tests cover hot pixels, Bayer
 * planes, thread counts, reallocation and the wider accumulator with separate weights.
 */
#include "calib/FrameAccumulator.h"

#include "MasterImages.h"
#include "base/Arry.h"
#include "calib/HiResBayerIter.h"
#include "calib/WideFrameAccumulator.h"
#include "image/PixelFixList.h"
#include "image/dRGB16Pixel.h"
#include "support/CaseNames.h"
#include "support/OmpThreads.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cstring>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

Arry Uniform(int w, int h, uint16_t r, uint16_t g, uint16_t b)
{
    return MasterImage(w, h, [&](int, int) { return dRGB16Pixel(r, g, b); });
}

// Reads one element as a pixel with all four of its words, so tests can check the count stored in
// the fourth.
dRGB16Pixel PixelOf(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(&a);
    return dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y)));
}

// Copies the cell, so googletest can compare and print it as one value and later calls do not
// change it.
std::vector<uint32_t> CellOf(FrameAccumulator& acc, int x, int y)
{
    const uint32_t* c = acc.Cell(x, y);
    return {c[0], c[1], c[2], c[3]};
}

TEST(FrameAccumulator, PlainSumsAndResult)
{
    FrameAccumulator acc;
    EXPECT_EQ(acc.AddArray(Uniform(3, 2, 100, 200, 300)), nullptr);
    EXPECT_EQ(acc.AddArray(Uniform(3, 2, 101, 202, 303)), nullptr);
    EXPECT_EQ(acc.AddArray(Uniform(3, 2, 102, 205, 309)), nullptr);
    EXPECT_EQ(acc.frameCount, 3u);
    // Red is 100 + 101 + 102 = 303, and green and blue add up to 607 and 912 in the same way.
    EXPECT_EQ(CellOf(acc, 2, 1), (std::vector<uint32_t>{303, 607, 912, 3}));
    // A frame of 2 x 3 has as many pixels as one of 3 x 2, so this checks the sides and not just
    // the area. A refused frame must not raise frameCount.
    EXPECT_STREQ(acc.AddArray(Uniform(2, 3, 1, 1, 1)), "Bildgröße passt nicht!");
    EXPECT_EQ(acc.frameCount, 3u);
    Arry out;
    EXPECT_EQ(acc.WriteResult(out), 3u);
    const dRGB16Pixel p = PixelOf(out, 1, 1);
    EXPECT_EQ(p.Red(), 101);
    // Means are truncated: 607 / 3 = 202.33 becomes 202. WriteResult leaves the sums as they are,
    // since Average still finds them below.
    EXPECT_EQ(p.Green(), 202);
    EXPECT_EQ(p.Blue(), 304);
    EXPECT_EQ(p.Fourth(), 3); // the count, not the colour tag
    acc.Average();
    // A second division would turn 101 into 33, so the accumulator has to remember that it holds
    // means.
    acc.Average(); // once only
    EXPECT_EQ(CellOf(acc, 0, 0), (std::vector<uint32_t>{101, 202, 304, 3}));
}

// Far more full-scale frames than a 32-bit sum holds: the sum stops at
// 2^32 - 1 instead of wrapping, and the accumulator says so.
TEST(FrameAccumulator, SumsSaturateInsteadOfWrapping)
{
    FrameAccumulator acc;
    const Arry full = Uniform(2, 1, 65535, 65535, 1);
    // 65537 x 65535 is exactly 2^32 - 1, so a full-scale channel is filled after 65537 frames and
    // the rest must leave it there. Blue counts up to 70000 and shows that the other sums go on.
    for (int k = 0; k < 70000; ++k)
        ASSERT_EQ(acc.AddArray(full), nullptr);
    EXPECT_EQ(CellOf(acc, 1, 0), (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 70000, 70000}));
    EXPECT_TRUE(acc.saturated);
    Arry out;
    acc.WriteResult(out);
    // The sum has stopped but the count has not, so the mean comes out as 61356, below the true
    // 65535.
    EXPECT_EQ(PixelOf(out, 0, 0).Red(), 0xFFFFFFFFu / 70000);
    // Clearing has to reset the flag together with the sums, or the next stack would start out
    // marked as saturated.
    acc.Clear();
    EXPECT_FALSE(acc.saturated);
}

// pixel is the value at (1, 0) of the second frame, and accepted tells whether it should be added
// to the sums there.
struct LimitCase {
    const char* name;
    uint32_t limits[3];
    int32_t sumLimit;
    uint16_t pixel[3];
    bool accepted;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LimitedColour : public ::testing::TestWithParam<LimitCase> {};

// Dark 100 everywhere; a pixel is rejected when all channels exceed their
// limits or its channel sum exceeds 3 x sumLimit.
TEST_P(LimitedColour, AcceptsOrRejectsOneFrame)
{
    const LimitCase& c = GetParam();
    const Arry dark = Uniform(2, 2, 100, 100, 100);
    FrameAccumulator acc;
    // Limits and dark are set before the first AddArray, because pixels are judged while they are
    // being added.
    acc.sumLimit = c.sumLimit;
    std::copy(c.limits, c.limits + 3, acc.channelLimit);
    acc.dark = &dark;
    // This frame passes every case's limits, so a rejected pixel leaves the cell at 500 with a
    // count of 1.
    ASSERT_EQ(acc.AddArray(Uniform(2, 2, 500, 500, 500)), nullptr);
    ASSERT_EQ(acc.AddArray(MasterImage(2, 2, [&](int x, int y) {
                  return x == 1 && y == 0 ? dRGB16Pixel(c.pixel[0], c.pixel[1], c.pixel[2]) : dRGB16Pixel(500, 500, 500);
              })),
              nullptr);
    // frameCount rises even when a pixel is rejected, and only the count in that cell stays
    // behind. Accepted pixels are added with their raw value, without subtracting the dark.
    EXPECT_EQ(acc.frameCount, 2u);
    const auto cell = CellOf(acc, 1, 0);
    if (c.accepted)
        EXPECT_EQ(cell, (std::vector<uint32_t>{500u + c.pixel[0], 500u + c.pixel[1], 500u + c.pixel[2], 2}));
    else
        EXPECT_EQ(cell, (std::vector<uint32_t>{500, 500, 500, 1}));
    EXPECT_EQ(CellOf(acc, 0, 0), (std::vector<uint32_t>{1000, 1000, 1000, 2}));
}

// The channel sum is tested after the dark is taken off. With sumLimit 1000 the bound is 3000:
// 3400 - 300 = 3100 is rejected and 3200 - 300 = 2900 is accepted, although the raw 3200 exceeds
// the bound. In the 0xFF00 cases red stays under its limit, so only the sum decides: 3600 - 300 =
// 3300 passes 15000 but not 3000.
const LimitCase kLimited[] = {
    {"TwoOfThreeOverAccepted", {1000, 1000, 1000}, 5000, {1200, 1200, 600}, true},
    {"AllThreeOverRejected", {1000, 1000, 1000}, 5000, {1200, 1200, 1200}, false},
    {"SumOverMeanTotalRejected", {60000, 60000, 60000}, 1000, {1200, 1200, 1000}, false},
    {"SumWithinMeanTotalAccepted", {60000, 60000, 60000}, 1000, {1100, 1100, 1000}, true},
    {"LimitFF00OnlyMeanTest", {0xFF00, 10, 10}, 5000, {1200, 1200, 1200}, true},
    {"LimitFF00MeanTestRejects", {0xFF00, 10, 10}, 1000, {1200, 1200, 1200}, false},
};

INSTANTIATE_TEST_SUITE_P(All, LimitedColour, ::testing::ValuesIn(kLimited),
                         NamedCaseName());

TEST(FrameAccumulator, LimitedBayerKeepsRejectedApart)
{
    FrameAccumulator acc;
    acc.topChannel = 0;
    // A negative sumLimit carries the Bayer pattern as its complement, so here it is no limit on a
    // mean.
    acc.sumLimit = ~1; // pattern 1: column phase 1, row phase 0
    acc.channelLimit[0] = 1000; // red
    acc.channelLimit[1] = 2000; // green
    acc.channelLimit[2] = 3000; // blue
    // (0,0): c = 1, r = 0 -> blue; (1,0): green; (0,1): green; (1,1): red.
    const Arry f = MasterImage(2, 2, [](int, int) { return dRGB16Pixel(2500, 0, 0); });
    ASSERT_EQ(acc.AddArray(f), nullptr);
    EXPECT_EQ(CellOf(acc, 0, 0), (std::vector<uint32_t>{2500, 0, 0, 1}));
    // The rejected value and its count wait in words 1 and 2, which are free because a Bayer frame
    // sums only one channel.
    EXPECT_EQ(CellOf(acc, 1, 0), (std::vector<uint32_t>{0, 2500, 1, 0}));
    EXPECT_EQ(CellOf(acc, 1, 1), (std::vector<uint32_t>{0, 2500, 1, 0}));
    EXPECT_EQ(CellOf(acc, 0, 1), (std::vector<uint32_t>{0, 2500, 1, 0}));
    // The two green pixels and the red one are moved back into word 0 and word 3, which makes 3
    // restored cells.
    EXPECT_EQ(acc.RestoreRejected(0), 3u);
    EXPECT_EQ(CellOf(acc, 1, 1), (std::vector<uint32_t>{2500, 0, 0, 1}));
}

TEST(FrameAccumulator, DarkOfOtherSizeGivesItsMessage)
{
    struct Case {
        int w, h;
        const char* text;
    };
    // Against a frame of 6 x 4, only 3 x 2 is half in both directions and gets the special text.
    // Sizes that are half in one direction count as an ordinary mismatch.
    for (const Case c : {Case{3, 2, kAccDarkHalfSize}, Case{3, 3, kAccDarkSizeMismatch}, Case{6, 2, kAccDarkSizeMismatch}}) {
        const Arry dark = Uniform(c.w, c.h, 1, 1, 1);
        FrameAccumulator acc;
        acc.sumLimit = 1000;
        acc.channelLimit[0] = acc.channelLimit[1] = acc.channelLimit[2] = 500;
        acc.dark = &dark;
        EXPECT_STREQ(acc.AddArray(Uniform(6, 4, 10, 10, 10)), c.text);
        EXPECT_EQ(acc.frameCount, 0u);
        // The cells can already be read and are zero, so the size error is found before any pixel
        // is added.
        EXPECT_EQ(CellOf(acc, 0, 0), (std::vector<uint32_t>{0, 0, 0, 0}));
    }
    // The loop compares against the constants, and this line fixes the wording itself.
    EXPECT_EQ(std::string(kAccDarkHalfSize),
              "Die Dunkelbildgröße passt nicht zur Bildgröße!\n(Achtung: Darks werden nicht vorab Bayer-dekodiert!)");
}

// A cell that no frame filled is a gap: all-zero result pixel, listed.
TEST(FrameAccumulator, GapsAndDarkSubtraction)
{
    FrameAccumulator acc;
    // The bound for the channel sum is 3 x 100 = 300. The pixel with 2700 is rejected in both
    // frames, while 3 x 80 = 240 passes.
    acc.sumLimit = 100;
    acc.channelLimit[0] = acc.channelLimit[1] = acc.channelLimit[2] = 60000;
    const Arry f = MasterImage(3, 2, [](int x, int y) {
        return x == 2 && y == 1 ? dRGB16Pixel(900, 900, 900) : dRGB16Pixel(80, 80, 80);
    });
    acc.AddArray(f);
    acc.AddArray(f);
    Arry out;
    acc.WriteResult(out);
    // The cell's count is 0, so the writer must not divide by it.
    EXPECT_EQ(PixelOf(out, 2, 1).Bits(), 0u);
    PixelFixList list;
    EXPECT_EQ(acc.ListGaps(list, 1), 1u);
    EXPECT_EQ(list.At(0).x, 2);
    EXPECT_EQ(list.At(0).y, 1);
    EXPECT_EQ(list.At(0).bits, 7);

    // The dark is multiplied by 2 to match two summed frames. From 160 this leaves 160 - 80 = 80
    // and 160 - 20 = 140, while 160 - 180 stops at 0 instead of wrapping. Word 3 is 0 afterwards.
    EXPECT_EQ(acc.SubtractDark(Uniform(3, 2, 40, 90, 10), 2), nullptr);
    EXPECT_EQ(CellOf(acc, 0, 0), (std::vector<uint32_t>{80, 0, 140, 0}));
    EXPECT_STREQ(acc.SubtractDark(Uniform(2, 2, 1, 1, 1), 1), "Dunkelbildgröße passt nicht!");
}

TEST(FrameAccumulator, WeightedResultMergesWithMaster)
{
    FrameAccumulator acc;
    acc.AddArray(Uniform(2, 2, 300, 600, 900));
    acc.AddArray(Uniform(2, 2, 300, 600, 900));
    Arry master = Uniform(2, 2, 100, 100, 100);
    const uint64_t before = PixelOf(master, 1, 1).Bits();
    // A negative weight returns 0 and leaves the master alone. The sums survive too, as the next
    // call still uses them.
    EXPECT_EQ(acc.WriteWeightedResult(master, -2.0), 0.0);
    EXPECT_EQ(PixelOf(master, 1, 1).Bits(), before);
    // Two frames and weight 2 make a total of 4. Red is (600 + 200) / 4 = 200, green (1200 + 200)
    // / 4 = 350 and blue (1800 + 200) / 4 = 500.
    EXPECT_EQ(acc.WriteWeightedResult(master, 2.0), 4.0);
    EXPECT_EQ(PixelOf(master, 1, 1).Bits(), dRGB16Pixel(200, 350, 500).Bits());
}

// Hot pixels planted in a seeded series of noisy darks are found, every
// one of them and nothing else, with each reference.
TEST(FrameAccumulator, FindsPlantedHotPixels)
{
    const int w = 40, h = 30;
    // Two of these lie in opposite corners, where the window around the pixel is cut off by the
    // image edge.
    const std::set<std::pair<int, int>> hotAt = {{3, 4}, {20, 15}, {39, 29}, {0, 0}, {11, 27}};
    for (const uint32_t options : {0x00u, 0x04u, 0x08u, 0x0Cu}) {
        FrameAccumulator acc;
        std::mt19937 rng(99);
        for (int k = 0; k < 8; ++k)
            acc.AddArray(MasterImage(w, h, [&](int x, int y) {
                // The background varies by at most 99 and the hot pixels stand about 19000 above
                // it, so the tolerance of 4000 separates them clearly.
                const uint16_t v = hotAt.count({x, y}) ? 20000 : uint16_t(1000 + rng() % 100);
                return dRGB16Pixel(v, v, v);
            }));
        Arry image;
        const uint32_t found = acc.MakeHotPixelImage(image, 4000, options, 2, 65535, -1);
        // The result counts channels and not pixels, hence the factor 3.
        EXPECT_EQ(found, 3 * hotAt.size()) << options;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const dRGB16Pixel p = PixelOf(image, x, y);
                const bool hot = hotAt.count({x, y}) > 0;
                EXPECT_EQ(p.Red() > 0, hot) << options << " " << x << "," << y;
                // The fourth word holds the number of frames at each pixel, even where the colour
                // is zero.
                EXPECT_EQ(p.Fourth(), 8);
                if (hot && options == 0) {
                    // With options 0 the hot pixel keeps its full value. For the other options the
                    // test asks only that it is above 0.
                    EXPECT_EQ(p.Red(), 20000);
                }
            }
    }
}

// In a Bayer pass the window is taken within the plane; a value at or
// above saturation is kept at full value.
TEST(FrameAccumulator, BayerHotPassUsesSameColourNeighbours)
{
    FrameAccumulator acc;
    acc.topChannel = 0;
    // Plane (0,0) at 5000, others at 100; one hot pixel in plane (1,1).
    acc.AddArray(MasterImage(10, 10, [](int x, int y) {
        // The hot pixel's neighbours in its own plane are two pixels away and all at 100. If the
        // window took in other colours, the pixels at 5000 would stand 4900 above their neighbours
        // and be reported as well.
        if (x == 5 && y == 5)
            return dRGB16Pixel(9000, 0, 0);
        return dRGB16Pixel(((x | y) & 1) == 0 ? 5000 : 100, 0, 0);
    }));
    Arry image;
    // 9000 is above the saturation value 8500, so it is written whole and not as the excess over
    // 100. A Bayer pixel counts once, not three times.
    EXPECT_EQ(acc.MakeHotPixelImage(image, 2000, 0x08, 1, 8500, 0), 1u);
    EXPECT_EQ(PixelOf(image, 5, 5).Red(), 9000);
    EXPECT_EQ(PixelOf(image, 5, 5).Blue(), 9000);
}

// Means below 8 would never widen the tolerance by a/8: the search ends.
TEST(FrameAccumulator, HotToleranceWidensForSmallMeans)
{
    FrameAccumulator acc;
    acc.AddArray(MasterImage(3, 3, [](int x, int y) {
        const uint16_t v = (x + y) & 1 ? 15 : 0;
        return dRGB16Pixel(v, v, v);
    }));
    Arry image;
    // Four of the nine pixels have an odd x + y and hold 15. Each is counted in three channels.
    EXPECT_EQ(acc.MakeHotPixelImage(image, 0, 0x0C, 1, 65535, -1), 3u * 4);
}

TEST(FrameAccumulator, BayerPlanesAndTheirMeans)
{
    for (int pattern = 0; pattern < 4; ++pattern) {
        FrameAccumulator acc;
        acc.topChannel = 0;
        // Bit 0 of the pattern shifts the columns and bit 1 the rows, so the four patterns place
        // each colour at each position of the 2 x 2 cell.
        const int cp = pattern & 1, rp = pattern >> 1;
        // Colour rule: green where x + cp and y + rp have equal parity.
        auto colour = [&](int x, int y) {
            const int c = (x + cp) & 1, r = (y + rp) & 1;
            return c == r ? 1 : (r ? 0 : 2);
        };
        const uint16_t level[3] = {1000, 2000, 3000};
        acc.AddArray(MasterImage(7, 5, [&](int x, int y) { return dRGB16Pixel(level[colour(x, y)], 0, 0); }));
        HiResBayerIter it(acc, pattern);
        for (int d = 0; d < 4; ++d) {
            it.SelectPlane(d);
            EXPECT_EQ(it.planeColour, uint32_t(d));
            uint32_t n = 0;
            do {
                // Plane 3 is the second green plane, so it is expected to show colour 1.
                ASSERT_EQ(colour(it.GetPos(0), it.GetPos(1)), d == 3 ? 1 : d);
                ++n;
            } while (it.Step());
            // The odd size makes the planes unequal: 7 columns give 4 from offset 0 but 3 from
            // offset 1, and 5 rows give 3 or 2. A plane therefore has between 6 and 12 pixels.
            EXPECT_EQ(n, ((7 + 1 - it.planeColOffset) / 2) * ((5 + 1 - it.planeRowOffset) / 2));
        }
        double means[4] = {0, 0, 0, -1};
        acc.BayerPlaneMeans(means, pattern);
        EXPECT_EQ(means[0], 1000.0);
        EXPECT_EQ(means[1], 2000.0);
        EXPECT_EQ(means[2], 3000.0);

        PixelFixList list;
        // The limits are given per colour. Mask 0x5 has bits 0 and 2 set, so green must not be
        // listed.
        const uint32_t limits[3] = {500, 2500, 2500};
        acc.ListAbove(list, limits, pattern, 0x5, false); // red and blue planes
        EXPECT_GT(list.Count(), 0u);
        // Red is above its limit 500, blue (3000) above 2500.
        size_t red = 0;
        for (size_t k = 0; k < list.Count(); ++k) {
            const int col = colour(list.At(k).x, list.At(k).y);
            EXPECT_NE(col, 1);
            red += col == 0;
        }
        EXPECT_GT(red, 0u);
        // Fewer red entries than entries in all means that blue pixels were listed too.
        EXPECT_LT(red, list.Count());
    }
}

TEST(FrameAccumulator, ScalingSaturatesAndSkipsFactorOne)
{
    FrameAccumulator acc;
    acc.topChannel = 0;
    acc.AddArray(Uniform(2, 2, 40000, 0, 0));
    // The factor's index is the column parity plus twice the row parity, as the four cells below
    // show.
    const double f[4] = {1.0, 2.0, 0.5, 1e6};
    acc.ScaleBayerPlanes(f);
    EXPECT_EQ(acc.Cell(0, 0)[0], 40000u);
    // Sums are 32 bits wide, so 80000 is kept in full. The last factor would give 4 x 10^10 and
    // stops at 2^32 - 1.
    EXPECT_EQ(acc.Cell(1, 0)[0], 80000u);
    EXPECT_EQ(acc.Cell(0, 1)[0], 20000u);
    EXPECT_EQ(acc.Cell(1, 1)[0], 0xFFFFFFFFu);
    EXPECT_EQ(acc.SetHotLevel(1, 7), 4u);
    // Only the sum is replaced by 7, and the count stays 1.
    EXPECT_EQ(CellOf(acc, 1, 1), (std::vector<uint32_t>{7, 0, 0, 1}));
}

} // namespace

namespace {

// Large frames are summed on several threads; the cells are the same bits,
// plainly and with the bright-pixel limits of a master dark (colour and
// Bayer), where pixels above the limits go aside.
struct ThreadCase {
    const char* name;
    int top;           // channels summed: 0 (Bayer) or 2
    int32_t sumLimit;  // 0 plain; a mean limit; or ~pattern for a Bayer dark
    uint32_t limit;    // each channel's limit
};

void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

class FrameAccumulatorThreads : public testing::TestWithParam<ThreadCase> {};

TEST_P(FrameAccumulatorThreads, GiveIdenticalSums)
{
    const ThreadCase& c = GetParam();
    std::mt19937 rng(3);
    auto frame = [&] {
        // Keeping the low 16 bits spreads the values over the full range, so both sides of the
        // limits occur. The frames are made once and shared, so the order of the draws inside the
        // call has no influence.
        return MasterImage(700, 400, [&](int, int) { return dRGB16Pixel(uint16_t(rng()), uint16_t(rng()), uint16_t(rng())); });
    };
    const Arry f1 = frame(), f2 = frame(), f3 = frame();
    const int saved = omp_get_max_threads();
    FrameAccumulator one, many;
    for (FrameAccumulator* acc : {&one, &many}) {
        acc->topChannel = c.top;
        acc->sumLimit = c.sumLimit;
        for (uint32_t& l : acc->channelLimit)
            l = c.limit;
        // Set before the frames are added, since the summing itself is under test here.
        omp_set_num_threads(acc == &one ? 1 : 7);
        for (const Arry* f : {&f1, &f2, &f3})
            ASSERT_EQ(acc->AddArray(*f), nullptr);
    }
    omp_set_num_threads(saved);
    // Compares all cells in one block, including word 3 and, for Bayer limits, the sums set aside.
    EXPECT_EQ(0, std::memcmp(one.Cell(0, 0), many.Cell(0, 0), size_t(700) * 400 * 16));
    // The very last cell must have received a frame, which shows that the work reached the end of
    // the image.
    EXPECT_GT(one.Cell(699, 399)[3], 0u);
}

// ~2 is negative and selects Bayer pattern 2, while 30000 in the colour case limits the channel
// sum to 90000.
INSTANTIATE_TEST_SUITE_P(Cases, FrameAccumulatorThreads,
                         testing::Values(ThreadCase{"Plain", 2, 0, 0}, ThreadCase{"ColourLimits", 2, 30000, 40000},
                                         ThreadCase{"BayerLimits", 0, ~2, 30000}),
                         [](const testing::TestParamInfo<ThreadCase>& i) { return std::string(i.param.name); });

} // namespace

// A second stack in the same sums, of frames of another size, then of the
// first size again: each starts from zero sums of its own size (the blocks
// of the sums are mapped and given back whole), and grey colour sums widened
// to three channels keep what they held; on 1 and 4 threads.
class AccumulatorBlocks : public testing::TestWithParam<int> {};

TEST_P(AccumulatorBlocks, EachStackStartsFromZeroSumsOfItsSize)
{
    const OmpThreads threads(GetParam());
    // A sky gradient with one hot pixel, large enough for sums of many huge
    // pages and an end past the last.
    const auto sky = [](int w, int h) {
        // The hot pixel lies at (w / 3, h / 2), which is (400, 450) in the large frame and (233,
        // 250) in the small one.
        return MasterImage(w, h, [w, h](int x, int y) {
            const uint16_t v = uint16_t(800 + x / 4 + y / 8);
            return x == w / 3 && y == h / 2 ? dRGB16Pixel(65535, 65535, 65535)
                                            : dRGB16Pixel(v, uint16_t(v + 10), uint16_t(v + 20));
        });
    };
    FrameAccumulator acc;
    const Arry first = sky(1200, 900);
    ASSERT_EQ(acc.AddArray(first), nullptr);
    ASSERT_EQ(acc.AddArray(first), nullptr);
    // Two frames at 65535 give 131070, which no longer fits 16 bits.
    EXPECT_EQ(CellOf(acc, 400, 450), (std::vector<uint32_t>{131070, 131070, 131070, 2}));

    acc.Allocate(700, 500);
    EXPECT_EQ(acc.Width(), 700u);
    EXPECT_EQ(acc.Height(), 500u);
    EXPECT_EQ(acc.frameCount, 0u);
    ASSERT_EQ(acc.AddArray(sky(700, 500)), nullptr);
    // The integer divisions give 800 + 174 + 62 = 1036 for the last pixel of the small frame.
    const uint32_t v = 800 + 699 / 4 + 499 / 8;
    EXPECT_EQ(CellOf(acc, 699, 499), (std::vector<uint32_t>{v, v + 10, v + 20, 1}));
    EXPECT_EQ(CellOf(acc, 233, 250), (std::vector<uint32_t>{65535, 65535, 65535, 1}));

    acc.Allocate(1200, 900);
    size_t written = 0;
    for (uint32_t y = 0; y < 900; ++y)
        for (uint32_t x = 0; x < 1200; ++x) {
            const uint32_t* c = acc.Cell(x, y);
            // Cells that are not zero are counted and checked once after the loop, which avoids an
            // assertion for each of the 1080000 cells.
            written += (c[0] | c[1] | c[2] | c[3]) != 0;
        }
    EXPECT_EQ(written, 0u);

    WideFrameAccumulator colour;
    // With one channel a cell has two words, the sum and its weight.
    colour.Allocate(1200, 900, 1);
    for (uint32_t y = 0; y < 900; y += 7)
        for (uint32_t x = 0; x < 1200; x += 5) {
            // The sum differs between neighbouring filled cells and is never 0, so a cell moved to
            // the wrong place would be noticed.
            colour.Cell(x, y)[0] = x + y + 1;
            colour.Cell(x, y)[1] = 256;
        }
    // Cells grow from two words to six. The sum has to be repeated in words 0 to 2 and the weight
    // in words 3 to 5.
    colour.Widen();
    ASSERT_EQ(colour.Channels(), 3);
    size_t wrong = 0;
    for (uint32_t y = 0; y < 900; ++y)
        for (uint32_t x = 0; x < 1200; ++x) {
            const bool held = x % 5 == 0 && y % 7 == 0;
            // The cells skipped above must still be zero after widening, so both kinds are
            // checked.
            const uint32_t s = held ? x + y + 1 : 0, wt = held ? 256 : 0;
            const uint32_t* c = colour.Cell(x, y);
            wrong += c[0] != s || c[1] != s || c[2] != s || c[3] != wt || c[4] != wt || c[5] != wt;
        }
    EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Threads, AccumulatorBlocks, testing::Values(1, 4));

namespace {

TEST(WideFrameAccumulator, SixWordCellsZeroedAndWalked)
{
    WideFrameAccumulator acc;
    Arr2DIter it;
    acc.GetIter(it, true);
    // Before any allocation there is nothing to walk, and the iterator says so at once.
    EXPECT_TRUE(it.Done());
    acc.Allocate(3, 2);
    acc.Cell(2, 1)[5] = 9;
    acc.frameCount = 4;
    acc.GetIter(it, true);
    it.SetPos(2, 1);
    // The iterator points into the accumulator's own memory, so it sees the 9 written through
    // Cell. Word 5 is the last of the six.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(it.Ptr())[5], 9u);
    acc.Clear();
    EXPECT_EQ(acc.Cell(2, 1)[5], 0u);
    EXPECT_EQ(acc.frameCount, 0u);
    acc.Allocate(0, 5); // keeps the old buffer
    EXPECT_EQ(acc.Width(), 3u);
}

} // namespace

}  // namespace ORV_UNITY_ID
