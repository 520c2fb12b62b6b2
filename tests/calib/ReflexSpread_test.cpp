// Reflex and scatter spreading: the kernels worked by hand, one bright pixel
// spreading as the formula predicts (centred and displaced), the limit, Bayer
// planes, borders and areas, the dark taking up the sums, the descriptions,
// a cancelled progress, and a naive reference matched on one and many threads.
#include "calib/ReflexSpread.h"

#include "base/ArryDim.h"
#include "base/ProgressInfo.h"
#include "image/BayerPhase.h"
#include "tests/calib/MasterImages.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

const bool kAll[3] = {true, true, true};

// The predicted sum of one source of value v (factor f) at squared distance d2.
float OneSource(const CorrectionKernel& k, double s, uint32_t v, double f, uint32_t d2)
{
    // Computed in double and narrowed to float once. The tests compare for exact equality, so
    // neither this order nor the narrowing may change.
    const float kv = float(s / 16777216.0 * v * f);
    // With strength 0.01, a value of 65535, factor 2 and full weight the sum is about 5.12. Beyond
    // the squared radius nothing arrives.
    return d2 <= k.n ? 0.0f + float(k.weight[d2]) * kv : 0.0f;
}

// Every source in serial order (row by row), every disc pixel inside the
// area: the plain statement of the spreading, sums of area pixels x-major.
std::vector<float> NaiveSums(const Arry& img, const ReflexSpreadSetup& s, const CorrectionKernel& k, int c)
{
    // Sums are stored x-major in area coordinates: pixel (x, y) is at x · height + y, the order
    // SpreadSums uses too.
    std::vector<float> sum(uint64_t(s.width) * s.height, 0.0f);
    const bool mosaic = s.pattern >= 0;
    const BayerPhase phase = BayerPhase::FromPattern(s.pattern);
    // Sources are taken row by row on purpose: float addition depends on the order, and the
    // results are compared bit for bit with those of ReflexSpread.
    for (int64_t y = 0; y < s.height; ++y)
        for (int64_t x = 0; x < s.width; ++x) {
            const dRGB16Pixel p = PixelAt(img, int(s.x0 + x), int(s.y0 + y));
            float kc = 0.0f;
            if (mosaic) {
                // The colour follows from the position in the image, not in the area, because the
                // mosaic pattern starts at the image origin.
                const int colour = phase.ColourAt(int32_t(s.x0 + x), int32_t(s.y0 + y));
                if (!s.channels[colour] || p.word[0] < s.threshold)
                    continue;
                kc = float(s.strength / 16777216.0 * p.word[0] * s.factor[colour]);
            } else {
                // In a colour image one channel at the threshold is enough to make the pixel a
                // source, and then all three channels spread, including those below it.
                if (p.word[0] < s.threshold && p.word[1] < s.threshold && p.word[2] < s.threshold)
                    continue;
                kc = float(s.strength / 16777216.0 * p.word[c] * s.factor[c]);
            }
            // The disc moves away from (cx, cy) in proportion to the distance, truncated towards
            // zero. With a centre of 500 and a shift of 0.005, x = 900 moves by 2 and x = 50 by
            // -2.25, cut to -2.
            const int64_t xc = x + int64_t(std::trunc((x - s.cx) * s.shift));
            const int64_t yc = y + int64_t(std::trunc((y - s.cy) * s.shift));
            for (int64_t tx = 0; tx < s.width; ++tx)
                for (int64_t ty = 0; ty < s.height; ++ty) {
                    const int64_t d2 = (tx - xc) * (tx - xc) + (ty - yc) * (ty - yc);
                    // In a mosaic light stays on samples with the column and row parity of the
                    // source. The parity is taken from the source, not from the displaced centre,
                    // which may fall on another colour.
                    if (d2 > k.n || (mosaic && (((tx ^ x) & 1) || ((ty ^ y) & 1))))
                        continue;
                    sum[uint64_t(tx) * s.height + ty] += float(k.weight[d2]) * kc;
                }
        }
    return sum;
}

// Walks the area in the same order as NaiveSums, so that the two vectors can be compared directly.
std::vector<float> SpreadSums(const ReflexSpread& sp, int c)
{
    std::vector<float> out;
    for (uint32_t x = 0; x < sp.Setup().width; ++x)
        for (uint32_t y = 0; y < sp.Setup().height; ++y)
            out.push_back(sp.Sum(c, x, y));
    return out;
}

class CountingProgress : public ProgressInfo {
public:
    explicit CountingProgress(int stepsBeforeClose) : left_(stepsBeforeClose) {}
    int EnsureWindow() override { return 1; }
    // The window counts as closed once SetPos has been called the given number of times.
    bool IsAborted() override { return left_ <= 0; }
    void SetRange(int lo, int hi) override { low = lo, high = hi; }
    void SetPos(int p) override
    {
        pos = p;
        --left_;
    }
    bool SetPosRel(int) override { return false; }
    // The starting values of -1 show whether SetRange was called at all.
    int low = -1, high = -1, pos = 0;

private:
    int left_;
};

}  // namespace

TEST(CorrectionKernel, ReflexDiscOfRadiusFive)
{
    // n is the squared radius, 25. The weights are indexed by squared distance and end with an
    // extra zero at n + 1, which makes 27 entries.
    const CorrectionKernel k = MakeReflexKernel(5);
    ASSERT_EQ(k.n, 25u);
    ASSERT_EQ(k.weight.size(), 27u);
    // Entry dy is the whole part of √(25 - dy²): √24 gives 4 and √9 gives 3.
    EXPECT_EQ(k.halfWidth, (std::vector<int32_t>{5, 4, 4, 4, 3, 0}));
    for (uint32_t d2 = 0; d2 <= 26; ++d2) {
        // The softened entries are three, two and one quarters of 65535, cut to whole numbers.
        const uint16_t want = d2 == 21 ? 49151 : d2 == 22 ? 32767 : d2 == 23 ? 16383 : d2 == 26 ? 0 : 65535;
        EXPECT_EQ(k.weight[d2], want) << "d² " << d2;
    }
    // Small discs: no softened rim below n = 8.
    const CorrectionKernel one = MakeReflexKernel(1);
    EXPECT_EQ(one.weight, (std::vector<uint16_t>{65535, 65535, 0}));
    EXPECT_EQ(one.halfWidth, (std::vector<int32_t>{1, 0}));
}

TEST(CorrectionKernel, ScatterConeFallsFromNothingAtTheCentreToNothingAtTheRim)
{
    const CorrectionKernel k = MakeScatterKernel(100, 4.0);
    // A source adds nothing to its own pixel. This is also why the loop for the falling weights
    // starts at 2: the step from 0 to 1 rises.
    EXPECT_EQ(k.weight[0], 0);
    EXPECT_EQ(k.weight[1], 62952); // 65535 x 0.99^4 = 62952.7
    // Squared distance 2500 is half the radius: 65535 · 0.5^4 = 4095.9, cut to 4095.
    EXPECT_EQ(k.weight[2500], 4095);
    EXPECT_EQ(k.weight[10000], 0);
    EXPECT_EQ(k.weight[10001], 0);
    for (uint32_t d2 = 2; d2 <= 10000; ++d2)
        ASSERT_LE(k.weight[d2], k.weight[d2 - 1]) << d2;
    // Exponent 0 is the reflex disc.
    EXPECT_EQ(MakeScatterKernel(5, 0.0).weight, MakeReflexKernel(5).weight);
}

TEST(ReflexSpread, OneBrightPixelSpreadsAsTheFormulaPredicts)
{
    struct Case {
        const char* name;
        bool scatter;
        double angle;
        int w, h, sx, sy;  // image size and source
        int xc, yc;        // expected disc centre
    };
    const Case cases[] = {
        {"reflex w = 0 stays centred", false, 0.0, 41, 41, 20, 20, 20, 20},
        // (900 - 500) x 0.005 = 2, (500 - 300) x 0.005 = 1
        {"reflex w = 0.005 moves off centre", false, 0.005, 1001, 601, 900, 500, 902, 501},
        {"reflex left of and below the centre", false, 0.005, 1001, 601, 50, 20, 48, 19},
        {"scatter ignores the angle", true, 0.005, 1001, 601, 900, 500, 900, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReflexParams p = c.scatter ? ReflexParams::Scatter() : ReflexParams::Reflex();
        p.radius = 5;
        p.angle = c.angle;
        // The red factor differs from the green factor of 1, so exchanged factors would be
        // noticed.
        p.redFactor = 2.0;
        // The background of 200 has to stay below the threshold, or SourceCount would not be 1 and
        // the prediction from a single source would fail.
        const Arry img = MasterImage(c.w, c.h, [&](int x, int y) {
            return (x == c.sx && y == c.sy) ? dRGB16Pixel(65535, 32768, 0) : dRGB16Pixel(200, 200, 200);
        });
        const ReflexSpreadSetup s = EveryPixelSetup(p, c.scatter, c.w, c.h, nullptr, kAll, -1);
        const CorrectionKernel k = EveryPixelKernel(p, c.scatter);
        ReflexSpread sp(img, s, k);
        ASSERT_EQ(sp.SourceCount(), 1u);
        ASSERT_TRUE(RunReflexSpread(sp, nullptr));
        Arry dark = GreyImage(c.w, c.h, 100);
        AddSpreadToDark(dark, sp);
        // The window reaches 8 pixels from the expected centre although the radius is 5, so the
        // empty surroundings of the disc are tested too. It is cut at the image border.
        for (int x = std::max(0, c.xc - 8); x < std::min(c.w, c.xc + 9); ++x)
            for (int y = std::max(0, c.yc - 8); y < std::min(c.h, c.yc + 9); ++y) {
                const uint32_t d2 = uint32_t((x - c.xc) * (x - c.xc) + (y - c.yc) * (y - c.yc));
                const float r = OneSource(k, p.strength, 65535, 2.0, d2);
                const float g = OneSource(k, p.strength, 32768, 1.0, d2);
                ASSERT_EQ(sp.Sum(0, x, y), r) << x << "," << y;
                ASSERT_EQ(sp.Sum(1, x, y), g) << x << "," << y;
                // Blue of the source is zero, so this channel stays dark although the pixel counts
                // as a source.
                ASSERT_EQ(sp.Sum(2, x, y), 0.0f);
                const dRGB16Pixel d = PixelAt(dark, x, y);
                // The sum is added to the dark, capped at 65535 and truncated. In the centre of a
                // reflex disc 100 + 5.12 becomes 105 in red and 100 + 1.28 becomes 101 in green.
                ASSERT_EQ(d.Red(), uint16_t(std::trunc(std::min(65535.0, 100.0 + r))));
                ASSERT_EQ(d.Green(), uint16_t(std::trunc(std::min(65535.0, 100.0 + g))));
                ASSERT_EQ(d.Blue(), 100);
            }
    }
}

TEST(ReflexSpread, LimitSelectsTheSourcesAndTheDescriptionNamesIt)
{
    ReflexParams p;
    p.radius = 2;
    p.limit = 256.0; // threshold 65535: only saturated pixels spread
    // One pixel lies a single count below saturation in all channels, the other is saturated in
    // blue alone. Only the second may spread, which shows that one channel suffices.
    const Arry img = MasterImage(30, 10, [](int x, int y) {
        if (y == 5 && x == 5)
            return dRGB16Pixel(65534, 65534, 65534);
        if (y == 5 && x == 20)
            return dRGB16Pixel(0, 0, 65535);
        return dRGB16Pixel(0, 0, 0);
    });
    ReflexSpread sp(img, EveryPixelSetup(p, false, 30, 10, nullptr, kAll, -1), EveryPixelKernel(p, false));
    EXPECT_EQ(sp.SourceCount(), 1u);
    sp.Rows(0, 10);
    EXPECT_EQ(sp.Sum(2, 5, 5), 0.0f);
    EXPECT_GT(sp.Sum(2, 20, 5), 0.0f);
    // With the low limit both pixels become sources; the black background still does not.
    p.limit = 1.0;
    EXPECT_EQ(ReflexSpread(img, EveryPixelSetup(p, false, 30, 10, nullptr, kAll, -1), EveryPixelKernel(p, false))
                  .SourceCount(),
              2u);

    EXPECT_EQ(ReflexDescription("", ReflexParams::Reflex(), false), "Reflex(r=20,w=0.005,s=0.01,R*1,G*1,Limit=1)");
    // Strength, red factor and limit are changed to see the short number format and the joining to
    // an existing dark description.
    ReflexParams q = ReflexParams::Scatter();
    q.strength = 2.5e-5;
    q.redFactor = 0.75;
    q.limit = 0.04;
    EXPECT_EQ(ReflexDescription("Dark 1", q, true), "Dark 1 + Streukegel(r=100,Expon=4,s=2.5e-05,R*0.75,G*1,Limit=0.04)");
}

TEST(ReflexSpread, MosaicLightStaysInTheSourcePlane)
{
    // Pattern 2; a bright sample of every colour, green switched off.
    const int w = 40, h = 40;
    const BayerPhase phase = BayerPhase::FromPattern(2);
    const Arry img = MasterImage(w, h, [&](int x, int y) {
        // Columns and rows 10 and 11 together cover the four positions of a cell; 30 adds isolated
        // sources.
        const bool star = (x == 10 || x == 11 || x == 30) && (y == 10 || y == 11 || y == 30);
        return dRGB16Pixel(star ? 60000 : 10, 0, 0);
    });
    const bool noGreen[3] = {true, false, true};
    ReflexParams p;
    p.radius = 4;
    p.angle = 0.0;
    p.redFactor = 3.0;
    const ReflexSpreadSetup s = EveryPixelSetup(p, false, w, h, nullptr, noGreen, 2);
    const CorrectionKernel k = EveryPixelKernel(p, false);
    ReflexSpread sp(img, s, k);
    RunReflexSpread(sp, nullptr);
    const std::vector<float> naive = NaiveSums(img, s, k, 0);
    EXPECT_EQ(SpreadSums(sp, 0), naive);
    // Green is switched off: its samples neither spread nor receive.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (phase.ColourAt(x, y) == 1) {
                ASSERT_EQ(sp.Sum(0, x, y), 0.0f) << x << "," << y;
            }
    // A red sample alone: blue samples around it stay dark.
    const Arry single = MasterImage(w, h, [&](int x, int y) {
        return dRGB16Pixel(phase.ColourAt(x, y) == 0 && x == 20 && y == 20 ? 60000 : 0, 0, 0);
    });
    // Checks the premise of the test: the single sample at (20, 20) must be red in this pattern.
    ASSERT_EQ(phase.ColourAt(20, 20), 0);
    ReflexSpread one(single, s, k);
    one.Rows(0, h);
    for (int x = 16; x <= 26; ++x)
        for (int y = 15; y <= 25; ++y)
            if (phase.ColourAt(x, y) != 0) {
                ASSERT_EQ(one.Sum(0, x, y), 0.0f) << x << "," << y;
            }
    // Two columns and two rows away the colour is red again, and the squared distance of 8 is
    // within the 16 of radius 4.
    EXPECT_GT(one.Sum(0, 22, 22), 0.0f);
}

TEST(ReflexSpread, DiscsAreCutAtTheAreaAndNothingWraps)
{
    const int w = 50, h = 40;
    const SubFieldRange area[2] = {{10, 20, 1}, {5, 20, 1}};
    const Arry img = MasterImage(w, h, [](int x, int y) {
        // Two stars sit in opposite corners of the area, where their discs are cut on two sides.
        // The third is in the corner of the image, outside the area.
        const bool star = (x == 10 && y == 5) || (x == 29 && y == 24) || (x == 0 && y == 0);
        return star ? dRGB16Pixel(65535, 65535, 65535) : dRGB16Pixel(0, 0, 0);
    });
    ReflexParams p;
    p.radius = 6;
    p.angle = 0.0;
    const ReflexSpreadSetup s = EveryPixelSetup(p, false, w, h, area, kAll, -1);
    // The centre is that of the image, given in area coordinates: 50 / 2 - 10 = 15 and 40 / 2 - 5
    // = 15.
    EXPECT_EQ(s.cx, 15);
    EXPECT_EQ(s.cy, 15);
    const CorrectionKernel k = EveryPixelKernel(p, false);
    ReflexSpread sp(img, s, k);
    EXPECT_EQ(sp.SourceCount(), 2u); // the corner star lies outside the area
    RunReflexSpread(sp, nullptr);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(SpreadSums(sp, c), NaiveSums(img, s, k, c));
    // The far corners of the area get nothing from the opposite corners.
    EXPECT_EQ(sp.Sum(0, 19, 0), 0.0f);
    EXPECT_EQ(sp.Sum(0, 0, 19), 0.0f);
    EXPECT_GT(sp.Sum(0, 0, 0), 0.0f);
    Arry dark = GreyImage(w, h, 7);
    AddSpreadToDark(dark, sp);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 25;
            // Outside the area the dark must keep its value of 7, although the discs would reach
            // beyond the edge if they were not cut.
            if (!inside) {
                ASSERT_EQ(PixelAt(dark, x, y).Red(), 7) << x << "," << y;
            }
        }
    EXPECT_GT(PixelAt(dark, 10, 5).Red(), 7);
}

TEST(ReflexSpread, BandsAndThreadsMatchTheNaiveReference)
{
    // Large enough discs and sources for the rows to spread over the cores.
    const int w = 160, h = 120;
    std::mt19937 rng(181);
    std::uniform_int_distribution<int> sky(0, 3000), star(0, 99);
    // The order in which the arguments of a pixel call sky(rng) is left to the compiler, so the
    // image may differ between builds. This does no harm, as the reference is computed from the
    // same image.
    const Arry img = MasterImage(w, h, [&](int, int) {
        const bool bright = star(rng) == 0;
        return bright ? dRGB16Pixel(uint16_t(40000 + sky(rng)), uint16_t(sky(rng) * 10), 65535)
                      : dRGB16Pixel(uint16_t(sky(rng)), uint16_t(sky(rng)), uint16_t(sky(rng)));
    });
    for (bool scatter : {false, true})
        for (int pattern : {-1, 1}) {
            SCOPED_TRACE(std::string(scatter ? "scatter" : "reflex") + (pattern < 0 ? " colour" : " mosaic"));
            ReflexParams p = scatter ? ReflexParams::Scatter() : ReflexParams::Reflex();
            p.radius = 40;
            // At the left and right edge the disc moves by up to 80 · 0.07 = 5.6, cut to 5 pixels,
            // so discs overlap unevenly and are cut at the borders.
            p.angle = 0.07;
            p.limit = 150.0;
            p.redFactor = 1.5;
            p.greenFactor = 0.5;
            const ReflexSpreadSetup s = EveryPixelSetup(p, scatter, w, h, nullptr, kAll, pattern);
            const CorrectionKernel k = EveryPixelKernel(p, scatter);
            // A mosaic holds one sample per pixel and therefore needs a single set of sums.
            const int channels = pattern < 0 ? 3 : 1;
            std::vector<std::vector<float>> naive;
            for (int c = 0; c < channels; ++c)
                naive.push_back(NaiveSums(img, s, k, c));
            const int before = omp_get_max_threads();
            for (int threads : {1, 8}) {
                omp_set_num_threads(threads);
                // One object processes the rows in a single call, the other in the steps of
                // RunReflexSpread. Both have to add the sources of a pixel in the same order, or
                // the float sums would differ from the reference.
                ReflexSpread whole(img, s, k);
                whole.Rows(0, h);
                ReflexSpread stepped(img, s, k);
                RunReflexSpread(stepped, nullptr);
                for (int c = 0; c < channels; ++c) {
                    EXPECT_EQ(SpreadSums(whole, c), naive[c]) << threads << " threads";
                    EXPECT_EQ(SpreadSums(stepped, c), naive[c]) << threads << " threads, stepped";
                }
            }
            // Reached even after a failed comparison, because EXPECT does not leave the test. An
            // ASSERT in the loop would skip this line and leave the thread count changed.
            omp_set_num_threads(before);
        }
}

TEST(ReflexSpread, ProgressCountsRowsAndAClosedWindowStops)
{
    EXPECT_EQ(ReflexRowsPerStep(5), 1u);
    EXPECT_EQ(ReflexRowsPerStep(50), 5u);
    EXPECT_EQ(ReflexRowsPerStep(4000), 40u);
    const Arry img = GreyImage(20, 50, 65535);
    ReflexParams p;
    p.radius = 2;
    ReflexSpread sp(img, EveryPixelSetup(p, false, 20, 50, nullptr, kAll, -1), EveryPixelKernel(p, false));
    // With 50 rows a step is 5 rows, so a window that closes after two positions stops the run at
    // row 10.
    CountingProgress progress(2);
    EXPECT_FALSE(RunReflexSpread(sp, &progress));
    // The row count is already filled in, while %d stays in the text for the current position.
    EXPECT_EQ(progress.FormatText(), "%d von 50 Bildzeilen berechnet");
    EXPECT_EQ(progress.high, 50);
    EXPECT_EQ(progress.pos, 10);
    CountingProgress open(1000);
    // A new object is needed, since the cancelled one already holds the sums of its first rows and
    // a second run would add them again.
    ReflexSpread all(img, EveryPixelSetup(p, false, 20, 50, nullptr, kAll, -1), EveryPixelKernel(p, false));
    EXPECT_TRUE(RunReflexSpread(all, &open));
    EXPECT_EQ(open.pos, 50);
}

}  // namespace ORV_UNITY_ID
