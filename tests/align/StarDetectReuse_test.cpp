// What one detection leaves for the next: each thread keeps its sky
// histograms and filtered rows from frame to frame, so a frame detected
// after a harsh one (saturated stars, an empty border, a larger frame)
// gives the list and sky noise it gives after an ordinary one. And the
// search, which passes over runs of sky below their threshold whole, finds
// a star at either end of such a run and in the short run at the frame's
// right edge.
#include "align/StarList.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "StarField.h"

namespace ORV_UNITY_ID {

namespace {

constexpr double kSky = 1000.0;
constexpr double kReadNoise = 5.0;

// A frame as the alignment sees one: stars of every brightness, blended
// pairs and hot pixels on a sky rising across it.
struct OrdinaryFrame {
    OrdinaryFrame() : field(900, 700, kSky, kReadNoise, 41)
    {
        field.AddSkyGradient(0.3, 0.4);
        const double noise = std::sqrt(kSky + kReadNoise * kReadNoise);
        for (const FieldStar& s : RealisticCatalogue(42, 160, 430.0, 330.0, noise, 8.0, 400.0, 0.15))
            field.AddStar({s.x + 450.0, s.y + 350.0, s.amplitude, s.width});
        for (const auto& [x, y] : HotPixelsBeside(field.stars, 12, 0.0, 0.0, 43))
            if (x > 0 && y > 0 && x < 899 && y < 699)
                field.AddHotPixel(x, y, 20000.0);
        plane = field.Render();
    }
    StarField field;
    StarPlane plane;
};

// The harsh frames detected between two detections of the ordinary one.
enum class Harsh { SaturatedStars, EmptyBorder, LargerFrame };

struct HarshCase {
    const char* name;
    Harsh kind;
    int threads; // 0: all
};

void PrintTo(const HarshCase& c, std::ostream* os) { *os << c.name; }

// Holds the harsh frame's pixels (an empty border is cut into a copy).
struct HarshFrame {
    explicit HarshFrame(Harsh kind)
        : field(kind == Harsh::LargerFrame ? 2100 : 800, kind == Harsh::LargerFrame ? 1300 : 600, kSky, kReadNoise, 7)
    {
        std::mt19937_64& rng = field.Rng();
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const double w = field.Width(), h = field.Height();
        if (kind == Harsh::SaturatedStars) {
            // Cores far past the value range beside a strong glow: cells
            // whose values reach from the sky to 65535.
            field.AddCornerGlow(20000.0, 500.0);
            for (int k = 0; k < 40; ++k)
                field.AddStar({20.0 + unit(rng) * (w - 40.0), 20.0 + unit(rng) * (h - 40.0), 300000.0, 2.5});
        }
        for (int k = 0; k < 300; ++k)
            field.AddStar({20.0 + unit(rng) * (w - 40.0), 20.0 + unit(rng) * (h - 40.0), 200.0 + 4000.0 * unit(rng),
                           2.0});
        plane = field.Render();
        if (kind == Harsh::EmptyBorder) {
            // A mapped frame's empty border: the left third and top rows 0.
            pixels.assign(plane.pixels, plane.pixels + static_cast<size_t>(plane.width) * plane.height);
            for (int32_t y = 0; y < plane.height; ++y)
                for (int32_t x = 0; x < plane.width; ++x)
                    if (x < plane.width / 3 || y < 40)
                        pixels[static_cast<size_t>(y) * plane.width + x] = 0;
            plane.pixels = pixels.data();
        }
    }
    StarField field;
    StarPlane plane;
    std::vector<uint16_t> pixels;
};

class DetectionReuse : public testing::TestWithParam<HarshCase> {};

void ExpectSameList(const StarList& a, const StarList& b)
{
    ASSERT_EQ(a.Count(), b.Count());
    EXPECT_EQ(a.skyNoise, b.skyNoise);
    for (int32_t k = 0; k < a.Count(); ++k)
        EXPECT_EQ(std::memcmp(&a.Star(k), &b.Star(k), sizeof(StarRecord)), 0) << "star " << k;
}

} // namespace

TEST_P(DetectionReuse, AFrameAfterAHarshOneGivesTheSameList)
{
    const HarshCase& c = GetParam();
    static const OrdinaryFrame ordinary;
    const HarshFrame harsh(c.kind);
    const int saved = omp_get_max_threads();
    omp_set_num_threads(c.threads > 0 ? c.threads : std::max(saved, 4));
    StarList before, between, after;
    before.settings.maxStars = after.settings.maxStars = 200;
    before.Detect(ordinary.plane, false);
    between.Detect(harsh.plane, false);
    after.Detect(ordinary.plane, false);
    omp_set_num_threads(saved);
    ASSERT_GT(before.Count(), 100);
    ExpectSameList(before, after);
}

INSTANTIATE_TEST_SUITE_P(
    StarDetect, DetectionReuse,
    testing::Values(HarshCase{"SaturatedStarsOneThread", Harsh::SaturatedStars, 1},
                    HarshCase{"SaturatedStarsAllThreads", Harsh::SaturatedStars, 0},
                    HarshCase{"EmptyBorderOneThread", Harsh::EmptyBorder, 1},
                    HarshCase{"EmptyBorderAllThreads", Harsh::EmptyBorder, 0},
                    HarshCase{"LargerFrameOneThread", Harsh::LargerFrame, 1},
                    HarshCase{"LargerFrameAllThreads", Harsh::LargerFrame, 0}),
    [](const testing::TestParamInfo<HarshCase>& info) { return std::string(info.param.name); });

// Stars on the columns where the search's runs of 16 begin and end (from
// the margin, the fit radius 5), and in the short run at the right edge of
// a frame whose searched width is no multiple of 16.
TEST(StarDetectRuns, FindsAStarAtEitherEndOfARunAndAtTheEdge)
{
    StarField field(1000, 300, kSky, kReadNoise, 5);
    field.AddSkyGradient(0.2, 0.0);
    const std::vector<int32_t> columns = {5 + 16 * 3, 5 + 16 * 10 - 1, 5 + 16 * 20, 5 + 16 * 31 - 1,
                                          5 + 16 * 45, 5 + 16 * 61 + 3, 990, 993};
    for (size_t k = 0; k < columns.size(); ++k)
        field.AddStar({static_cast<double>(columns[k]), 40.0 + 30.0 * k, 2500.0, 1.8});
    const StarPlane plane = field.Render();
    StarList list;
    list.Detect(plane, false);
    for (size_t k = 0; k < columns.size(); ++k) {
        bool found = false;
        for (int32_t s = 0; s < list.Count(); ++s)
            found = found || (std::fabs(PixelX(list, s) - columns[k]) < 0.5 &&
                              std::fabs(PixelY(list, s) - (40.0 + 30.0 * k)) < 0.5);
        EXPECT_TRUE(found) << "star at column " << columns[k];
    }
    EXPECT_EQ(list.Count(), static_cast<int32_t>(columns.size()));
}

}  // namespace ORV_UNITY_ID
