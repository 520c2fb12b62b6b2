#include "align/StarImagePlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <omp.h>

#include "align/StarList.h"
#include "base/Arry.h"
#include "base/ArryDim.h"
#include "base/Arr2DIter.h"
#include "base/ParallelChunks.h"
#include "image/ColourPlaneIter.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "StarField.h"
#include "support/CaseNames.h"
#include "support/OmpThreads.h"

namespace ORV_UNITY_ID {

namespace {

double Gauss(double x, double y, double cx, double cy, double w)
{
    return std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (w * w));
}

// A w x h image of packed pixels whose channels come from fn(x, y, channel).
Arry Image(int32_t w, int32_t h, const std::function<double(int, int, int)>& fn)
{
    Arry a;
    const int32_t extents[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t x = 0; x < static_cast<uint32_t>(w); ++x)
        for (uint32_t y = 0; y < static_cast<uint32_t>(h); ++y) {
            const uint32_t index[2] = {x, y};
            auto c = [&](int k) { return static_cast<uint16_t>(std::lround(fn(x, y, k))); };
            dRGB16Pixel(c(0), c(1), c(2)).StoreTo(reinterpret_cast<double*>(a.ElemAddress(index, 1)));
        }
    return a;
}

} // namespace

TEST(StarImagePlane, PlaneMaskChoosesGreenThenRedThenBlue)
{
    const int expected[8] = {1, 0, 1, 1, 2, 0, 1, 1};
    for (int mask = 0; mask < 8; ++mask)
        EXPECT_EQ(StarPlaneIndex(mask), expected[mask]) << mask;
}

TEST(StarImagePlane, ColourImageIsSearchedInTheChosenChannel)
{
    // A green star and, elsewhere, a red one.
    const Arry image = Image(64, 48, [](int x, int y, int k) {
        return 100.0 + (k == 1 ? 20000.0 * Gauss(x, y, 40.3, 20.6, 2.0) : 0.0) +
               (k == 0 ? 15000.0 * Gauss(x, y, 15.0, 30.0, 2.0) : 0.0);
    });
    StarList list;
    list.settings.planeMask = 2;
    ASSERT_EQ(list.DetectInImage(image, 0, nullptr, false), 1);
    EXPECT_NEAR(list.Star(0).x, 40.3 - 32.0, 1e-3);
    EXPECT_NEAR(list.Star(0).y, 20.6 - 24.0, 1e-3);
    EXPECT_NEAR(list.Star(0).amplitude, 20000.0 / 65535.0, 1e-3);
    list.settings.planeMask = 1;
    ASSERT_EQ(list.DetectInImage(image, 0, nullptr, false), 1);
    EXPECT_NEAR(list.Star(0).x, 15.0 - 32.0, 1e-3);
}

// Star coordinates in a Bayer plane refer to the whole image, also inside a
// section that starts at an odd column and row.
TEST(StarImagePlane, MosaicStarKeepsImageCoordinates)
{
    const Arry image = Image(96, 80, [](int x, int y, int k) {
        return k == 0 ? 200.0 + 20000.0 * Gauss(x, y, 50.6, 41.3, 3.0) : 0.0;
    });
    const int32_t format = kFormatBayer | (1 << 5);
    const SubFieldRange section[2] = {{13, 70, 1}, {7, 66, 1}};
    for (const SubFieldRange* s : {static_cast<const SubFieldRange*>(nullptr), section}) {
        StarList list;
        ASSERT_EQ(list.DetectInImage(image, format, s, false), 1);
        EXPECT_NEAR(list.Star(0).x, 50.6 - 48.0, 0.01);
        EXPECT_NEAR(list.Star(0).y, 41.3 - 40.0, 0.01);
        EXPECT_NEAR(list.Star(0).fwhm, 1.66511 * 3.0, 0.01);
        EXPECT_EQ(list.axisX.end, 2u); // the plane's step until a section filter is set
    }
}

TEST(StarImagePlane, StatisticsOfThePlane)
{
    const Arry image = Image(4, 2, [](int x, int y, int k) { return k == 1 ? 50000.0 + x : 7.0; });
    ColourPlaneIter iter;
    StarPlane plane;
    ASSERT_TRUE(ExtractStarPlane(image, 0, 1, nullptr, iter, plane));
    EXPECT_EQ(std::vector<uint16_t>(iter.pixels.get(), iter.pixels.get() + iter.pixelCount),
              (std::vector<uint16_t>{50000, 50001, 50002, 50003, 50000, 50001, 50002, 50003}));
    EXPECT_EQ(plane.mean, 50001.5);
    // Values above 46340 square beyond 32 bits; the variance 1.25 is below
    // the Poisson floor.
    EXPECT_EQ(plane.sigma, std::sqrt(50001.5));
    // The blue sites of pattern 0 start at column 1: a one-column mosaic has none.
    const Arry column = Image(1, 4, [](int, int, int) { return 9.0; });
    EXPECT_FALSE(ExtractStarPlane(column, kFormatBayer, 2, nullptr, iter, plane));
    StarList list;
    list.settings.planeMask = 4;
    EXPECT_EQ(list.DetectInImage(column, kFormatBayer, nullptr, false), 0);
}

// The plane's sums are taken in parallel; they must be the numbers the
// pixel-order double sums give, also where squares pass 2^53 and the
// double sums round.
struct PlaneSumCase {
    const char* name;
    int32_t width, height;
    int base;   // value of the darkest pixel
    int spread; // values base .. base + spread - 1
};

static void PrintTo(const PlaneSumCase& c, std::ostream* os) { *os << c.name; }

class StarImagePlaneSums : public testing::TestWithParam<PlaneSumCase> {};

TEST_P(StarImagePlaneSums, EqualPixelOrderDoubleSums)
{
    const PlaneSumCase c = GetParam();
    auto value = [&](int x, int y) { return double(c.base + (x * 7919 + y * 104729) % c.spread); };
    const Arry image = Image(c.width, c.height, [&](int x, int y, int) { return value(x, y); });
    ColourPlaneIter iter;
    StarPlane plane;
    ASSERT_TRUE(ExtractStarPlane(image, 0, 1, nullptr, iter, plane));
    const uint16_t* pixels = iter.pixels.get();
    double sum = 0.0, squares = 0.0;
    size_t k = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x, ++k) {
            ASSERT_EQ(pixels[k], uint16_t(value(x, y))) << x << "," << y;
            sum += value(x, y);
            squares += value(x, y) * value(x, y);
        }
    const double n = double(c.width) * c.height, mean = sum / n;
    EXPECT_EQ(plane.mean, mean);
    EXPECT_EQ(plane.sigma, std::sqrt(std::max(mean, squares / n - mean * mean)));
}

INSTANTIATE_TEST_SUITE_P(Planes, StarImagePlaneSums,
                         testing::Values(PlaneSumCase{"Small", 37, 11, 900, 300},
                                         PlaneSumCase{"SpreadOverCores", 401, 299, 900, 5000},
                                         // 2.4 million squares near 2^32 pass 2^53.
                                         PlaneSumCase{"SquaresRound", 1601, 1501, 60000, 5536}),
                         NamedCaseName());

// Grey samples in the file's row order are read in place by a detection: the
// strips are only counted. The plane's statistics must be those of a copy,
// figure for figure, on one thread and on four; column order and a section
// (rows no longer back to back) are copied.
TEST(StarImagePlane, GreyRowsAreReadInPlaceWithTheStatisticsOfACopy)
{
    // A sky rising across the frame, saturated stars and an odd count of
    // values over several strips.
    const uint32_t w = 1001, h = 523;
    std::vector<uint16_t> rows(size_t(w) * h), columns(rows.size());
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 25.0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            double v = 900.0 + 0.4 * x + noise(rng);
            if ((x / 37 + y / 41) % 23 == 0 && x % 37 < 4 && y % 41 < 4)
                v = 65535.0;
            rows[size_t(y) * w + x] = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
            columns[size_t(x) * h + y] = rows[size_t(y) * w + x];
        }
    Arr2DIter inRows, inColumns;
    inRows.InitRaw(rows.data(), w, h, 2, 2 * w);
    inColumns.InitRaw(columns.data(), w, h, 2 * h, 2);
    for (const int threads : {1, 4}) {
        const OmpThreads team(threads);
        ColourPlaneIter copied;
        ASSERT_NE(copied.ExtractForFormat(PlaneSource::GreySamples(inColumns), 0, 1, nullptr), nullptr);
        for (const bool inPlace : {true, false}) {
            ColourPlaneIter iter;
            PlaneStripCopy copy;
            ASSERT_TRUE(copy.BeginForFormat(iter, PlaneSource::GreySamples(inRows), 0, 1, nullptr, inPlace));
            EXPECT_EQ(copy.InPlace(), inPlace);
            EXPECT_EQ(copy.Pixels() == rows.data(), inPlace);
            ForSlotChunks(copy.Strips(), true, [&](int64_t s, int slot) { copy.CopyStrip(s, slot); });
            copy.Conclude();
            ASSERT_EQ(std::memcmp(copy.Pixels(), copied.pixels.get(), rows.size() * 2), 0);
            EXPECT_EQ(iter.mean, copied.mean) << threads;
            EXPECT_EQ(iter.sigma, copied.sigma) << threads;
            EXPECT_EQ(iter.skyLevel, copied.skyLevel) << threads;
            EXPECT_EQ(iter.skyNoise, copied.skyNoise) << threads;
            EXPECT_EQ(iter.maxValue, 65535);
            EXPECT_EQ(iter.maxCount, copied.maxCount);
            EXPECT_GT(iter.maxCount, 100);
        }
        // Column order, and rows cut by a section, are copied.
        ColourPlaneIter iter;
        PlaneStripCopy copy;
        ASSERT_TRUE(copy.BeginForFormat(iter, PlaneSource::GreySamples(inColumns), 0, 1, nullptr, true));
        EXPECT_FALSE(copy.InPlace());
        const SubFieldRange section[2] = {{10, 500}, {3, 400}};
        ASSERT_TRUE(copy.BeginForFormat(iter, PlaneSource::GreySamples(inRows), 0, 1, section, true));
        EXPECT_FALSE(copy.InPlace());
    }
}

// A detection in an image copies its plane, measures the sky, searches and
// fits in one loop shared by the team: the list must be the one a plane
// extracted first and searched on one thread gives, star for star, on any
// number of threads.
struct TeamCase {
    const char* name;
    int32_t width, height;
    int stars;
    int32_t maxStars;
    double threshold;
    int32_t medianRadius, fitRadius;
};

static void PrintTo(const TeamCase& c, std::ostream* os) { *os << c.name; }

class StarImagePlaneTeams : public testing::TestWithParam<TeamCase> {};

TEST_P(StarImagePlaneTeams, SameStarsOnAnyTeam)
{
    const TeamCase c = GetParam();
    StarField field(c.width, c.height, 1000.0, 5.0, 4242);
    field.AddSkyGradient(0.15, 0.6); // the sky's mesh takes part
    std::uniform_real_distribution<double> x(8.0, c.width - 8.0), y(8.0, c.height - 8.0), unit(0.0, 1.0);
    for (int i = 0; i < c.stars; ++i)
        field.AddStar({x(field.Rng()), y(field.Rng()), 160.0 * std::pow(40.0, unit(field.Rng())),
                       1.5 + unit(field.Rng())});
    const StarPlane rendered = field.Render();
    const Arry image = Image(c.width, c.height, [&](int px, int py, int) { return rendered.At(px, py); });
    auto settle = [&](StarList& list) {
        list.settings.maxStars = c.maxStars;
        list.settings.threshold = c.threshold;
        list.settings.medianRadius = c.medianRadius;
        list.settings.fitRadius = c.fitRadius;
        list.settings.planeMask = 2;
    };
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    StarList one;
    settle(one);
    ColourPlaneIter iter;
    StarPlane plane;
    ASSERT_TRUE(ExtractStarPlane(image, 0, 1, nullptr, iter, plane));
    one.Detect(plane, false);
    ASSERT_GT(one.Count(), 0);
    // Eight members on a few stars: most wait for the candidates and the
    // fits; a lost wake-up would hang the test.
    for (int threads : {1, 2, 3, 4, 8}) {
        omp_set_num_threads(threads);
        StarList inImage, onPlane;
        settle(inImage);
        settle(onPlane);
        inImage.DetectInImage(image, 0, nullptr, false);
        onPlane.Detect(plane, false);
        for (const StarList* list : {&inImage, &onPlane}) {
            const bool copied = list == &inImage;
            ASSERT_EQ(list->Count(), one.Count()) << threads << " threads, copied " << copied;
            for (int32_t k = 0; k < one.Count(); ++k)
                ASSERT_EQ(std::memcmp(&list->Star(k), &one.Star(k), sizeof(StarRecord)), 0)
                    << "star " << k << ", " << threads << " threads, copied " << copied;
            EXPECT_EQ(list->meanFwhm, one.meanFwhm);
            EXPECT_EQ(list->drift, one.drift);
            EXPECT_EQ(list->skyNoise, one.skyNoise);
            EXPECT_EQ(list->minX, one.minX);
            EXPECT_EQ(list->maxY, one.maxY);
        }
    }
    omp_set_num_threads(saved);
    std::cout << "[ field    ] " << c.name << ": " << one.Count() << " stars kept\n";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, StarImagePlaneTeams,
    testing::Values(
        // More candidates than the fit ring holds, and more than the list
        // keeps: replacements and merges take part.
        TeamCase{"ManyStars", 1500, 1100, 2400, 500, 3.0, 1, 5},
        TeamCase{"ManyStarsUnfiltered", 1500, 1100, 2400, 500, 4.0, 0, 5},
        TeamCase{"PeakOnly", 1500, 1100, 2400, 500, 3.0, 1, 0},
        // Below the size a search spreads over the cores; the fits do.
        TeamCase{"Small", 320, 200, 90, 1000, 3.0, 1, 4},
        // Spread over the cores with fewer candidates than members.
        TeamCase{"FewStarsManyMembers", 640, 480, 5, 50, 5.0, 1, 5}),
    NamedCaseName());

}  // namespace ORV_UNITY_ID
