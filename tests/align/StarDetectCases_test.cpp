// The rules of the detection scan on small hand-made planes: plateaus,
// thresholds, the star limit, peak-only records, plane coordinates and
// duplicates.
#include "align/StarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "align/StarPlane.h"
#include "image/ColourPlaneIter.h"
#include "StarField.h"

namespace ORV_UNITY_ID {

namespace {

// A w x h plane of `sky` with the given pixels set, statistics as detection expects.
struct HandPlane {
    HandPlane(int32_t w, int32_t h, uint16_t sky) : values(static_cast<size_t>(w) * h, sky)
    {
        plane.width = w;
        plane.height = h;
        plane.axisX = {0, 1, static_cast<float>(w / 2)};
        plane.axisY = {0, 1, static_cast<float>(h / 2)};
    }
    HandPlane& Set(int32_t x, int32_t y, uint16_t v)
    {
        values[static_cast<size_t>(y) * plane.width + x] = v;
        return *this;
    }
    const StarPlane& Plane()
    {
        double sum = 0.0, squares = 0.0;
        for (uint16_t v : values) {
            sum += v;
            squares += static_cast<double>(v) * v;
        }
        const double n = static_cast<double>(values.size());
        plane.pixels = values.data();
        plane.mean = sum / n;
        plane.sigma = std::sqrt(std::max(plane.mean, squares / n - plane.mean * plane.mean));
        const SkyEstimate sky = EstimateSky(values.data(), values.size());
        plane.skyLevel = sky.level;
        plane.skyNoise = std::min(sky.noise, plane.sigma);
        return plane;
    }
    std::vector<uint16_t> values;
    StarPlane plane;
};

StarList PeakOnly(int32_t maxStars = 1000)
{
    StarList list;
    list.settings.fitRadius = 0;
    list.settings.medianRadius = 0;
    list.settings.threshold = 3.0;
    list.settings.maxStars = maxStars;
    return list;
}

} // namespace

TEST(StarDetect, FlatPlaneHasNoStar)
{
    HandPlane p(32, 32, 1000);
    StarList list;
    list.Allocate(2);
    EXPECT_EQ(list.Detect(p.Plane(), false), 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.HasStars());
    EXPECT_EQ(list.capacity, 1001);
}

TEST(StarDetect, PlaneWithinTheMarginsKeepsTheOldStars)
{
    HandPlane p(10, 40, 100);
    p.Set(5, 20, 9000);
    StarList list; // margin 5: 5 >= 10 - 5
    list.Allocate(2);
    list.minX = 3.0;
    EXPECT_EQ(list.Detect(p.Plane(), false), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.minX, 1e22);
    EXPECT_EQ(list.maxY, -1e22);
}

TEST(StarDetect, PlateauGivesOneCandidateAtItsFirstPixel)
{
    HandPlane p(20, 20, 100);
    p.Set(8, 8, 5000).Set(9, 8, 5000).Set(8, 9, 5000).Set(9, 9, 5000);
    StarList list = PeakOnly();
    ASSERT_EQ(list.Detect(p.Plane(), false), 1);
    EXPECT_EQ(list.Star(0).x, 8.0 - 10.0);
    EXPECT_EQ(list.Star(0).y, 8.0 - 10.0);
}

TEST(StarDetect, PeakOnlyRecordsSitOnPixels)
{
    HandPlane p(30, 24, 100);
    p.Set(7, 5, 3000).Set(20, 12, 6000);
    const StarPlane& plane = p.Plane();
    StarList list = PeakOnly();
    ASSERT_EQ(list.Detect(plane, false), 2);
    const StarRecord& s = list.Star(0); // brightest first
    EXPECT_EQ(s.fwhm, 0.832555);
    EXPECT_EQ(s.eccentricity, 0.0);
    EXPECT_EQ(s.angle, 0.0);
    EXPECT_EQ(s.deformation, 0.0);
    EXPECT_DOUBLE_EQ(s.amplitude, (6000.0 - plane.mean) / 65535.0);
    EXPECT_EQ(s.sortKey, -s.amplitude);
    EXPECT_EQ(s.x, 20.0 - 15.0);
    EXPECT_EQ(s.y, 12.0 - 12.0);
    EXPECT_EQ(list.minX, 7.0 - 15.0);
    EXPECT_EQ(list.maxX, 5.0);
    EXPECT_EQ(list.minY, -7.0);
    EXPECT_EQ(list.meanFwhm, 0.0); // no mean shape without profile fits
    std::string text;
    list.AppendShapeText(text, true);
    EXPECT_EQ(text, "");
}

TEST(StarDetect, PlaneModeKeepsPlaneCoordinatesRawAmplitudesAndScanOrder)
{
    HandPlane p(30, 24, 100);
    p.Set(7, 5, 3000).Set(20, 12, 6000);
    p.plane.axisX = {1, 2, 30.0f};
    p.plane.axisY = {0, 2, 24.0f};
    const StarPlane& plane = p.Plane();
    StarList list = PeakOnly();
    ASSERT_EQ(list.Detect(plane, true), 2);
    EXPECT_DOUBLE_EQ(list.Star(0).amplitude, 3000.0 - plane.mean);
    EXPECT_EQ(list.Star(0).x, 1.0 + 2.0 * 7);
    EXPECT_EQ(list.Star(0).y, 2.0 * 5);
    EXPECT_EQ(list.Star(1).x, 1.0 + 2.0 * 20);
    // Outside plane mode the same plane's coordinates are centred.
    ASSERT_EQ(list.Detect(plane, false), 2);
    EXPECT_EQ(list.Star(0).x, 1.0 + 2.0 * 20 - 30.0);
    EXPECT_EQ(list.axisX.start, 1u);
    EXPECT_EQ(list.axisX.end, 2u);
    EXPECT_EQ(list.axisX.offset, 30.0f);
}

TEST(StarDetect, StarLimitKeepsTheHighestPeaks)
{
    HandPlane p(40, 20, 100);
    p.Set(6, 6, 3000).Set(14, 10, 5000).Set(22, 8, 4000).Set(30, 12, 4500);
    StarList one = PeakOnly(1);
    ASSERT_EQ(one.Detect(p.Plane(), false), 1);
    EXPECT_EQ(one.Star(0).x, 14.0 - 20.0);
    EXPECT_EQ(one.capacity, 2);
    StarList two = PeakOnly(2);
    ASSERT_EQ(two.Detect(p.Plane(), false), 2);
    EXPECT_EQ(two.Star(0).x, 14.0 - 20.0);
    EXPECT_EQ(two.Star(1).x, 30.0 - 20.0);
    StarList none = PeakOnly(0);
    EXPECT_EQ(none.Detect(p.Plane(), false), 0);
    EXPECT_EQ(none.capacity, 1);
    StarList unlimited = PeakOnly(INT32_MAX);
    EXPECT_EQ(unlimited.Detect(p.Plane(), false), 4);
    EXPECT_EQ(unlimited.capacity, INT32_MAX);
}

TEST(StarDetect, ThresholdCountsInSkyNoiseAboveTheSky)
{
    HandPlane p(40, 20, 100);
    // A sky of 100 with every fourth pixel 104: level 100.1667, MAD 0.3333
    // (the values spread over their 16-bit steps).
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x)
            if ((x + y) % 4 == 0)
                p.Set(x, y, 104);
    p.Set(10, 10, 400).Set(30, 10, 4000);
    const StarPlane& plane = p.Plane();
    EXPECT_NEAR(plane.skyLevel, 100.0 + 1.0 / 6.0, 0.01);
    EXPECT_NEAR(plane.skyNoise, 1.4826 / 3.0, 0.01);
    StarList list = PeakOnly();
    list.settings.threshold = (400.0 - plane.skyLevel) / plane.skyNoise - 0.01;
    ASSERT_EQ(list.Detect(plane, false), 2);
    list.settings.threshold = (400.0 - plane.skyLevel) / plane.skyNoise + 0.01;
    ASSERT_EQ(list.Detect(plane, false), 1);
    EXPECT_EQ(list.Star(0).x, 10.0);
    // Beyond the 16-bit range nothing passes.
    list.settings.threshold = 1e6;
    EXPECT_EQ(list.Detect(plane, false), 0);
}

TEST(StarDetect, CloseStarsMergeIntoTheBrighter)
{
    StarField field(48, 48, 50.0, 0.0, 1);
    field.AddStar({22.0, 24.0, 12000.0, 2.5});
    field.AddStar({26.0, 24.3, 15000.0, 2.5});
    const StarPlane plane = field.RenderExact();
    StarList list;
    list.settings.medianRadius = 0;
    ASSERT_EQ(list.Detect(plane, false), 1);
    EXPECT_GT(list.Star(0).x + 24.0, 24.0);
    // Apart by more than their width they stay two.
    StarField apart(64, 48, 50.0, 0.0, 1);
    apart.AddStar({20.0, 24.0, 12000.0, 2.0});
    apart.AddStar({40.0, 24.0, 15000.0, 2.0});
    EXPECT_EQ(list.Detect(apart.RenderExact(), false), 2);
}

namespace {

// Rows as wide as the scan's blocks of columns and a little more or less
// (margin 1 on either side): a peak just above the sky in every other
// column and a saturated one in the others, each in a row of its own
// among its neighbours.
class StarDetectScanWidths : public testing::TestWithParam<int32_t> {};

} // namespace

TEST_P(StarDetectScanWidths, FindsThePeakOfEveryColumn)
{
    const int32_t span = GetParam(), width = span + 2, height = 84;
    HandPlane p(width, height, 1000);
    // Peaks of a row 40 columns apart: one in a block at most.
    auto rowOf = [](int32_t x) { return 2 + 2 * (x % 40); };
    for (int32_t x = 1; x <= span; ++x)
        p.Set(x, rowOf(x), x % 2 ? 1001 : 65535);
    StarList list = PeakOnly(10000);
    // The threshold at the sky: a peak one step above it passes.
    list.settings.threshold = 0.0;
    ASSERT_EQ(list.Detect(p.Plane(), true), span);
    std::vector<int32_t> found(static_cast<size_t>(width), 0);
    for (int32_t k = 0; k < list.Count(); ++k) {
        const int32_t x = static_cast<int32_t>(std::lround(list.Star(k).x - p.plane.axisX.origin));
        ASSERT_GE(x, 1);
        ASSERT_LE(x, span);
        EXPECT_EQ(std::lround(list.Star(k).y - p.plane.axisY.origin), rowOf(x)) << "column " << x;
        ++found[static_cast<size_t>(x)];
    }
    for (int32_t x = 1; x <= span; ++x)
        EXPECT_EQ(found[static_cast<size_t>(x)], 1) << "column " << x;
}

INSTANTIATE_TEST_SUITE_P(Align, StarDetectScanWidths, testing::Values(1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100));

}  // namespace ORV_UNITY_ID
