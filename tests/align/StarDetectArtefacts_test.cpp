// What users' frames hold beside their stars, on seeded fields: a satellite
// trail crossing the field, the structure in a bright star's wing (a ring,
// lumps of its halo) and hot pixels beside stars. None of it enters the
// star list, and the stars beside it are found where they are.
#include "align/StarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <vector>

#include "StarField.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

constexpr double kSky = 1000.0;
constexpr double kReadNoise = 5.0;
const double kNoise = std::sqrt(kSky + kReadNoise * kReadNoise);

struct TrailCase {
    const char* name;
    double x0, y0, x1, y1; // the trail's ends, beyond the field's edges
    double amplitude;      // above the sky, ADU
};

void PrintTo(const TrailCase& c, std::ostream* os) { *os << c.name; }

class TrailThroughField : public testing::TestWithParam<TrailCase> {};

} // namespace

// A trail crosses the field as a line of light; the search finds maxima of
// its noise all along it. None becomes a star, so the list holds the
// field's stars as a frame without the trail does.
TEST_P(TrailThroughField, LeavesTheTrailOutOfTheList)
{
    const TrailCase& c = GetParam();
    StarField field(640, 480, kSky, kReadNoise, 11);
    const double length = std::hypot(c.x1 - c.x0, c.y1 - c.y0);
    auto fromTrail = [&](double x, double y) {
        return std::fabs((x - c.x0) * (c.y1 - c.y0) - (y - c.y0) * (c.x1 - c.x0)) / length;
    };
    std::uniform_real_distribution<double> px(16.0, 624.0), py(16.0, 464.0), unit(0.0, 1.0);
    while (field.stars.size() < 80) {
        const double x = px(field.Rng()), y = py(field.Rng());
        bool clear = fromTrail(x, y) > 10.0;
        for (const FieldStar& s : field.stars)
            clear = clear && std::hypot(s.x - x, s.y - y) > 14.0;
        if (clear)
            field.AddStar({x, y, kNoise * 10.0 * std::pow(30.0, unit(field.Rng())), 2.0});
    }
    field.AddTrail(c.x0, c.y0, c.x1, c.y1, c.amplitude, 1.5);
    const StarPlane plane = field.Render();
    StarList list;
    list.Detect(plane, false);
    int onTrail = 0, found = 0;
    for (int32_t k = 0; k < list.Count(); ++k)
        onTrail += fromTrail(PixelX(list, k), PixelY(list, k)) < 4.0;
    for (const FieldStar& s : field.stars)
        found += NearestStar(list, s.x, s.y, 1.0) >= 0;
    std::cout << "[ trail    ] " << list.Count() << " stars, " << onTrail << " on the trail, " << found
              << " of 80 found\n";
    EXPECT_EQ(onTrail, 0);
    EXPECT_GE(found, 78);
}

INSTANTIATE_TEST_SUITE_P(StarDetectArtefacts, TrailThroughField,
                         testing::Values(TrailCase{"Shallow", -10.0, 120.0, 650.0, 300.0, 2500.0},
                                         TrailCase{"Diagonal", -10.0, -5.0, 650.0, 490.0, 1500.0},
                                         TrailCase{"Steep", 250.0, -10.0, 330.0, 490.0, 800.0},
                                         TrailCase{"AlongTheRows", -10.0, 240.3, 650.0, 240.3, 1000.0},
                                         TrailCase{"Faint", 600.0, -10.0, 40.0, 490.0, 300.0}),
                         NamedCaseName());

// The wing of a bright star holds structure of its own: a ring and wide
// lumps of its halo a few pixels out. Fits there end wide or stay on their
// pixel; none is a star. Faint stars of the field's width beside the bright
// ones are kept.
TEST(StarDetectArtefacts, BrightStarsWingHoldsNoStar)
{
    int inWings = 0, falseStars = 0, companions = 0;
    for (uint32_t seed = 21; seed <= 24; ++seed) {
        StarField field(520, 420, kSky, kReadNoise, seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<FieldStar> bright;
        for (int k = 0; k < 12; ++k) {
            const double x = 60.0 + 120.0 * (k % 4) + 0.37 * k, y = 50.0 + 80.0 * (k / 4) + 0.23 * k;
            const FieldStar core{x, y, 40000.0 + 1500.0 * k, 2.0};
            field.AddStar(core);
            bright.push_back(core);
            // A Moffat halo beneath, a ring and two wide lumps in the wing,
            // none of them a star to find.
            FieldStar halo{x, y, 3000.0, 4.0};
            halo.moffatBeta = 1.5;
            field.AddStar(halo);
            field.stars.pop_back();
            field.AddRing(x, y, 4.5 + 0.15 * k, 700.0, 1.2);
            for (int l = 0; l < 2; ++l) {
                const double a = 2.0 * M_PI * unit(field.Rng()), d = 5.0 + 1.5 * unit(field.Rng());
                field.AddStar({x + d * std::cos(a), y + d * std::sin(a), 1500.0 + 1500.0 * unit(field.Rng()),
                               3.5 + unit(field.Rng())});
                field.stars.pop_back();
            }
            // A faint star of its own 17 px away.
            field.AddStar({x + 15.0, y - 8.0, 900.0, 2.0});
        }
        // Ordinary stars below them, so that the median width is a star's.
        while (field.stars.size() < 84) {
            const double x = 20.0 + 480.0 * unit(field.Rng()), y = 270.0 + 130.0 * unit(field.Rng());
            field.AddStar({x, y, kNoise * 10.0 * std::pow(30.0, unit(field.Rng())), 2.0});
        }
        StarList list;
        list.settings.maxStars = 100000;
        list.Detect(field.Render(), false);
        for (const FieldStar& b : bright) {
            for (int32_t k = 0; k < list.Count(); ++k) {
                const double d = std::hypot(PixelX(list, k) - b.x, PixelY(list, k) - b.y);
                inWings += d > 1.0 && d < 8.5;
            }
            companions += NearestStar(list, b.x + 15.0, b.y - 8.0, 1.0) >= 0;
        }
        falseStars += FalseStars(list, field, 3.0);
    }
    std::cout << "[ wings    ] " << inWings << " stars in the wings, " << falseStars << " not at a star, "
              << companions << " of 48 companions\n";
    EXPECT_EQ(inWings, 0);
    EXPECT_EQ(falseStars, 0);
    EXPECT_EQ(companions, 48);
}

namespace {

struct HotCase {
    const char* name;
    double distance; // of the hot pixel from the star's centre, px
    double value;    // above the sky, ADU
    double peak;     // the star's, above the sky
    double worst;    // px: about three times the centre's scatter without the hot pixel
};

void PrintTo(const HotCase& c, std::ostream* os) { *os << c.name; }

class HotPixelBesideAStar : public testing::TestWithParam<HotCase> {};

} // namespace

// A hot pixel 1.5 to 5 px from a star (the sensor has them wherever the star
// falls): the star is found, its centre where it is, and the hot pixel is
// no star.
TEST_P(HotPixelBesideAStar, FindsTheStarWithItsCentre)
{
    const HotCase& c = GetParam();
    int found = 0;
    double worst = 0.0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        StarField field(96, 96, kSky, kReadNoise, seed);
        const double x = 48.0 + 0.09 * seed - 0.5, y = 48.0 - 0.07 * seed + 0.4;
        field.AddStar({x, y, c.peak, 2.0});
        const double a = 0.52 * seed;
        const int32_t hx = static_cast<int32_t>(std::lround(x + c.distance * std::cos(a)));
        const int32_t hy = static_cast<int32_t>(std::lround(y + c.distance * std::sin(a)));
        field.AddHotPixel(hx, hy, c.value);
        StarList list;
        list.Detect(field.Render(), false);
        const int32_t k = NearestStar(list, x, y, 1.0);
        if (k >= 0) {
            ++found;
            worst = std::max(worst, std::hypot(PixelX(list, k) - x, PixelY(list, k) - y));
        }
        EXPECT_LT(NearestStar(list, hx, hy, 0.7), 0) << "seed " << seed;
    }
    std::cout << "[ hot      ] " << found << " of 12 found, worst centre " << worst << " px\n";
    EXPECT_EQ(found, 12);
    EXPECT_LT(worst, c.worst);
}

INSTANTIATE_TEST_SUITE_P(StarDetectArtefacts, HotPixelBesideAStar,
                         testing::Values(HotCase{"OnePointFivePx", 1.5, 20000.0, 4000.0, 0.06},
                                         HotCase{"OnePointFivePxFaint", 1.5, 8000.0, 800.0, 0.2},
                                         HotCase{"ThreePx", 3.0, 20000.0, 4000.0, 0.06},
                                         HotCase{"ThreePxFaint", 3.0, 5000.0, 600.0, 0.25},
                                         HotCase{"FivePx", 5.0, 30000.0, 3000.0, 0.06},
                                         HotCase{"FivePxFaint", 5.0, 4000.0, 500.0, 0.25}),
                         NamedCaseName());

}  // namespace ORV_UNITY_ID
