// The bright-run correction of saturated-star stripes: offsets worked by
// hand along one column for the strength, decay and tolerance settings,
// clamping, restarting runs, separate planes and thresholds of mosaics and
// colour images, the walk beyond the area, brightness judged with a flat,
// and the same bits on one and on many threads.
#include "calib/BrightRuns.h"

#include "base/ArryDim.h"
#include "image/BayerPhase.h"
#include "tests/calib/MasterImages.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr int kRows = 2000;
constexpr int kBrightRow = 1900;
constexpr uint16_t kSky = 1000;

// One column of sky with one saturated pixel at kBrightRow, three columns
// wide so that neighbours show that nothing leaks.
Arry StreakColumn(uint16_t sky = kSky)
{
    return MasterImage(3, kRows, [&](int x, int y) {
        const uint16_t v = (x == 1 && y == kBrightRow) ? 60000 : sky;
        return dRGB16Pixel(v, v, v);
    });
}

AntiBloomingParams Params(int32_t s, int32_t d, int32_t t)
{
    AntiBloomingParams p;
    p.strength = s;
    p.decay = d;
    p.tolerance = t;
    return p;
}

struct ColumnCase {
    std::string name;
    int32_t s, d, t;
    bool bright;                    // the count is positive
    std::function<int(int k)> add;  // offset of the k-th pixel below the run
    uint16_t sky = kSky;
};

// trunc((1500 - k) / 1500 x 5): 4, 3, 2, 1 for 300 pixels each, then 0.
int Fading1500(int k)
{
    return k <= 1200 ? 4 - (k - 1) / 300 : 0;
}

class BrightRunColumn : public ::testing::TestWithParam<ColumnCase> {};

}  // namespace

TEST_P(BrightRunColumn, OffsetsFollowTheRunTowardsRowZero)
{
    const ColumnCase& c = GetParam();
    Arry img = StreakColumn(c.sky);
    const int64_t count = CorrectBrightRuns(img, Params(c.s, c.d, c.t), 0, kBrightRunsNoMosaic, nullptr, true, nullptr);
    EXPECT_EQ(count > 0, c.bright);
    for (int y = 0; y < kRows; ++y) {
        const int k = kBrightRow - y;
        int want = y == kBrightRow ? 60000 : c.sky;
        if (k > 0)
            want = std::clamp(want + c.add(k), 0, 65535);
        ASSERT_EQ(PixelAt(img, 1, y).Red(), want) << "row " << y;
        ASSERT_EQ(PixelAt(img, 1, y).Green(), y == kBrightRow ? 60000 : c.sky) << "other channel, row " << y;
        ASSERT_EQ(PixelAt(img, 0, y).Red(), c.sky) << "neighbour column, row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BrightRunColumn,
    ::testing::Values(
        // T = 0: the threshold is the maximum itself, nothing is brighter.
        ColumnCase{"ToleranceZeroFindsNothing", 5, 1500, 0, false, [](int) { return 0; }},
        // D = 1: the first pixel after the run already ends the correction.
        ColumnCase{"DecayOneChangesNothing", 5, 1, 15, true, [](int) { return 0; }},
        ColumnCase{"DecayZeroAddsDownToRowZero", 5, 0, 15, true, [](int) { return 5; }},
        ColumnCase{"Decay1500FadesInFourSteps", 5, 1500, 15, true, Fading1500},
        ColumnCase{"StrengthZeroChangesNothing", 0, 0, 15, true, [](int) { return 0; }},
        ColumnCase{"NegativeStrengthClampsAtZero", -2000, 0, 15, true, [](int) { return -2000; }},
        ColumnCase{"LargeStrengthClampsAtTop", 65535, 0, 15, true, [](int) { return 65535; }},
        ColumnCase{"NegativeFadingDarkens", -5, 1500, 15, true, [](int k) { return -Fading1500(k); }},
        // A tolerance above 1000 per mille makes every pixel bright.
        ColumnCase{"Tolerance1001WrapsNothing", 5, 0, 1001, true, [](int) { return 0; }},
        ColumnCase{"HugeToleranceWrapsNothing", 5, 0, 2147483647, true, [](int) { return 0; }},
        // A black sky under a black star: no division, nothing bright.
        ColumnCase{"BlackColumnAtToleranceZero", 5, 0, 0, false, [](int) { return 0; }, 0}),
    [](const ::testing::TestParamInfo<ColumnCase>& i) { return i.param.name; });

TEST(BrightRuns, BrightPixelsStayAndASecondRunRestartsAtTheStrength)
{
    Arry img = MasterImage(1, kRows, [](int, int y) {
        const uint16_t v = (y == 1900 || y == 1800) ? 60000 : kSky;
        return dRGB16Pixel(v, v, v);
    });
    EXPECT_EQ(CorrectBrightRuns(img, Params(5, 1500, 15), 0, kBrightRunsNoMosaic, nullptr, true, nullptr), 2);
    EXPECT_EQ(PixelAt(img, 0, 1900).Red(), 60000);
    EXPECT_EQ(PixelAt(img, 0, 1800).Red(), 60000);
    for (int y = 1801; y < 1900; ++y)
        ASSERT_EQ(PixelAt(img, 0, y).Red(), kSky + 4) << y;
    for (int y = 0; y < 1800; ++y)
        ASSERT_EQ(PixelAt(img, 0, y).Red(), kSky + Fading1500(1800 - y)) << y;
}

TEST(BrightRuns, MosaicPlanesAreWalkedApartWithThresholdsOfTheirOwn)
{
    // Pattern 0: every plane gets its own star, far apart in brightness, so
    // a shared threshold would miss the faint ones. D counts plane pixels.
    const int w = 8, h = 64;
    const uint16_t peak[4] = {60000, 30000, 15000, 8000};
    const BayerPhase phase = BayerPhase::FromPattern(0);
    auto planeOf = [&](int x, int y) {
        for (int p = 0; p < 4; ++p)
            if ((x & 1) == BayerPlaneColPhase(phase, p) && (y & 1) == BayerPlaneRowPhase(phase, p))
                return p;
        return -1;
    };
    auto starRow = [&](int p) { return 40 + BayerPlaneRowPhase(phase, p); };
    auto starCol = [&](int p) { return 2 + BayerPlaneColPhase(phase, p); };
    Arry img = MasterImage(w, h, [&](int x, int y) {
        const int p = planeOf(x, y);
        const uint16_t v = (x == starCol(p) && y == starRow(p)) ? peak[p] : 500;
        return dRGB16Pixel(v, 7, 9);
    });
    int64_t count = 0;
    for (int p : {3, 2, 1, 0})
        count += CorrectBrightRuns(img, Params(5, 10, 15), p, 0, nullptr, true, nullptr);
    EXPECT_EQ(count, 4);
    // trunc((10 - i) / 10 x 5) for plane rows i = 1, 2, ..: 4 4 3 3 2 2 1 1 0.
    const int fade[] = {0, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0};
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const int p = planeOf(x, y);
            const int k = (starRow(p) - y) / 2;
            int want = (x == starCol(p) && y == starRow(p)) ? peak[p] : 500;
            if (x == starCol(p) && k > 0 && k < 11)
                want += fade[k];
            ASSERT_EQ(PixelAt(img, x, y).Red(), want) << x << "," << y;
            ASSERT_EQ(PixelAt(img, x, y).Green(), 7);
            ASSERT_EQ(PixelAt(img, x, y).Fourth(), dRGB16Pixel::kTag);
        }
}

TEST(BrightRuns, ColourChannelsHaveThresholdsOfTheirOwn)
{
    Arry img = MasterImage(2, 50, [](int x, int y) {
        if (x == 0 && y == 40)
            return dRGB16Pixel(60000, 900, 900);
        if (x == 1 && y == 30)
            return dRGB16Pixel(900, 20000, 3000);
        return dRGB16Pixel(800, 800, 800);
    });
    int64_t count = 0;
    for (int c : {2, 1, 0})
        count += CorrectBrightRuns(img, Params(5, 0, 15), c, kBrightRunsNoMosaic, nullptr, true, nullptr);
    EXPECT_EQ(count, 3);
    // Red: the star of column 0; green and blue: the star of column 1 (the
    // red values of 900 there are no run against a maximum of 60000).
    EXPECT_EQ(PixelAt(img, 0, 39).Red(), 805);
    EXPECT_EQ(PixelAt(img, 1, 29).Red(), 800);
    EXPECT_EQ(PixelAt(img, 1, 29).Green(), 805);
    EXPECT_EQ(PixelAt(img, 1, 29).Blue(), 805);
    EXPECT_EQ(PixelAt(img, 0, 39).Green(), 800);
    EXPECT_EQ(PixelAt(img, 1, 31).Green(), 800);
}

TEST(BrightRuns, TheWalkPassesTheAreaDownToRowZeroWhileTheMaximumStaysInside)
{
    // Area: columns 1..2, rows 50..79.
    const SubFieldRange area[2] = {{1, 2, 1}, {50, 30, 1}};
    auto make = [] {
        return MasterImage(4, 100, [](int x, int y) {
            uint16_t v = 1000;
            if (x == 1 && y == 90)
                v = 65000; // above the area: no part of the maximum or the walk
            if (x == 1 && y == 70)
                v = 20000; // the maximum inside
            if (x == 2 && y == 20)
                v = 30000; // below the area: met by the walk only
            return dRGB16Pixel(v, v, v);
        });
    };
    Arry img = make();
    EXPECT_EQ(CorrectBrightRuns(img, Params(5, 0, 15), 0, kBrightRunsNoMosaic, area, true, nullptr), 2);
    for (int y = 0; y < 100; ++y) {
        const uint16_t c1 = y == 90 ? 65000 : y == 70 ? 20000 : y < 70 ? 1005 : 1000;
        const uint16_t c2 = y == 20 ? 30000 : y < 20 ? 1005 : 1000;
        ASSERT_EQ(PixelAt(img, 1, y).Red(), c1) << y;
        ASSERT_EQ(PixelAt(img, 2, y).Red(), c2) << y;
        ASSERT_EQ(PixelAt(img, 0, y).Red(), 1000);
        ASSERT_EQ(PixelAt(img, 3, y).Red(), 1000);
    }
    // Without the extension the walk ends at the area's first row.
    Arry inside = make();
    EXPECT_EQ(CorrectBrightRuns(inside, Params(5, 0, 15), 0, kBrightRunsNoMosaic, area, false, nullptr), 1);
    EXPECT_EQ(PixelAt(inside, 1, 50).Red(), 1005);
    EXPECT_EQ(PixelAt(inside, 1, 49).Red(), 1000);
    EXPECT_EQ(PixelAt(inside, 2, 10).Red(), 1000);
}

TEST(BrightRuns, APixelCanBeBrightThroughTheFlatAlone)
{
    const Arry flat = MasterImage(1, 60, [](int, int y) {
        const uint16_t f = y == 40 ? 65535 : 32768;
        return dRGB16Pixel(0, f, 0); // the green channel judges the green plane
    });
    auto even = [] { return MasterImage(1, 60, [](int, int) { return dRGB16Pixel(30000, 30000, 30000); }); };
    // Brightness 29999 at row 40 against 15000 elsewhere.
    Arry img = even();
    EXPECT_EQ(CorrectBrightRuns(img, Params(5, 0, 15), 1, kBrightRunsNoMosaic, nullptr, true, &flat), 1);
    EXPECT_EQ(PixelAt(img, 0, 41).Green(), 30000);
    EXPECT_EQ(PixelAt(img, 0, 40).Green(), 30000);
    EXPECT_EQ(PixelAt(img, 0, 39).Green(), 30005);
    EXPECT_EQ(PixelAt(img, 0, 0).Green(), 30005);
    // Without the flat every pixel is as bright as the maximum: runs only.
    Arry plain = even();
    EXPECT_EQ(CorrectBrightRuns(plain, Params(5, 0, 15), 1, kBrightRunsNoMosaic, nullptr, true, nullptr), 1);
    EXPECT_EQ(PixelAt(plain, 0, 0).Green(), 30000);
}

TEST(BrightRuns, ManyThreadsGiveTheBitsOfOne)
{
    auto run = [](int threads) {
        std::mt19937 rng(54);
        std::uniform_int_distribution<int> sky(800, 1200), star(0, 999);
        Arry img = MasterImage(700, 400, [&](int, int) {
            const bool bright = star(rng) == 0;
            const uint16_t v = uint16_t(bright ? 62000 + sky(rng) : sky(rng));
            return dRGB16Pixel(v, uint16_t(v / 2), uint16_t(v / 3));
        });
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        for (int c = 0; c < 3; ++c)
            CorrectBrightRuns(img, Params(-40, 300, 30), c, kBrightRunsNoMosaic, nullptr, true, nullptr);
        omp_set_num_threads(before);
        std::vector<uint64_t> bits;
        for (int x = 0; x < 700; ++x)
            for (int y = 0; y < 400; ++y)
                bits.push_back(PixelAt(img, x, y).Bits());
        return bits;
    };
    EXPECT_EQ(run(1), run(8));
}

}  // namespace ORV_UNITY_ID
