// Lines of light starting at or crossing a frame's stars, on seeded skies as
// users' frames hold them: the diffraction-spike arms of the bright stars
// (even or fading along their length) and a satellite trail with stars
// beside it and on it. The lines make no star, with the list's default cap
// and with it lifted; the stars beside them are found where they are.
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

// The peak of a star of the field's width for a matched-filter SNR over the
// sky's noise (a star of 2 px width gathers about 2.5 times its peak's).
double PeakForSnr(double snr)
{
    return snr * kNoise / 2.5;
}

struct SpikeCase {
    const char* name;
    bool fading;      // the arms fade to nothing at their ends, else even
    int32_t maxStars; // the list's cap
    double length;    // of an arm at the brightest star, px (shorter for fainter ones)
};

void PrintTo(const SpikeCase& c, std::ostream* os) { *os << c.name; }

class SpikeArms : public testing::TestWithParam<SpikeCase> {};

} // namespace

// Sixteen bright stars with four arms each, 2 % of the star's light per
// arm, turned as a camera's spider turns them, on a field of ordinary stars
// and a sky that rises across it. No detection on an arm; the faint stars
// placed 12 to 30 px from the bright ones, between their arms, are kept.
TEST_P(SpikeArms, MakeNoStarAndLeaveTheNeighboursFound)
{
    const SpikeCase& c = GetParam();
    int falseStars = 0, neighbours = 0, neighboursFound = 0, brightFound = 0;
    for (uint32_t seed = 31; seed <= 33; ++seed) {
        StarField field(900, 900, kSky, kReadNoise, seed);
        field.AddSkyGradient(0.3, 0.6);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<FieldStar> bright, near;
        for (int k = 0; k < 16; ++k) {
            const double x = 110.0 + 220.0 * (k % 4) + 9.0 * unit(field.Rng());
            const double y = 110.0 + 220.0 * (k / 4) + 9.0 * unit(field.Rng());
            const FieldStar b{x, y, 20000.0 + 38000.0 * unit(field.Rng()), 2.0};
            bright.push_back(b);
            // A faint star between two arms, at SNR 20 to 60.
            const double a = 0.35 + M_PI / 4 + (k % 4) * M_PI / 2 + 0.3 * (unit(field.Rng()) - 0.5);
            const double d = 12.0 + 18.0 * unit(field.Rng());
            near.push_back({x + d * std::cos(a), y + d * std::sin(a), PeakForSnr(20.0 + 40.0 * unit(field.Rng())),
                            2.0});
        }
        // Ordinary stars clear of the bright ones' arms.
        for (FieldStar s : RealisticCatalogue(seed, 250, 450.0, 450.0, kNoise, 10.0, 300.0, 1.0 / 6)) {
            s.x += 450.0, s.y += 450.0;
            bool clear = s.x > 12 && s.y > 12 && s.x < 888 && s.y < 888;
            for (const FieldStar& b : bright)
                clear = clear && std::hypot(s.x - b.x, s.y - b.y) > c.length + 10.0;
            if (clear)
                field.AddStar(s);
        }
        for (const FieldStar& s : near)
            field.AddStar(s);
        for (const FieldStar& b : bright) {
            field.AddStar(b);
            const double length = c.length * (0.4 + 0.6 * b.amplitude / 58000.0);
            for (int a = 0; a < 4; ++a)
                field.AddSpike(b, 0.35 + a * M_PI / 2, length, 0.02, c.fading);
        }
        StarList list;
        list.settings.maxStars = c.maxStars;
        list.Detect(field.Render(), false);
        falseStars += FalseStars(list, field, 2.5);
        for (const FieldStar& s : near) {
            ++neighbours;
            neighboursFound += NearestStar(list, s.x, s.y, 1.5) >= 0;
        }
        for (const FieldStar& b : bright)
            brightFound += NearestStar(list, b.x, b.y, 1.0) >= 0;
    }
    std::cout << "[ spikes   ] " << falseStars << " false, " << neighboursFound << " of " << neighbours
              << " neighbours, " << brightFound << " of 48 bright stars\n";
    EXPECT_EQ(falseStars, 0);
    EXPECT_EQ(neighboursFound, neighbours);
    EXPECT_EQ(brightFound, 48);
}

INSTANTIATE_TEST_SUITE_P(StarSpikesTrails, SpikeArms,
                         testing::Values(SpikeCase{"FadingCapped", true, 1000, 70.0},
                                         SpikeCase{"FadingUncapped", true, 1000000, 70.0},
                                         SpikeCase{"EvenCapped", false, 1000, 70.0},
                                         SpikeCase{"EvenUncapped", false, 1000000, 70.0},
                                         SpikeCase{"ShortEvenUncapped", false, 1000000, 30.0},
                                         SpikeCase{"LongFadingUncapped", true, 1000000, 110.0}),
                         NamedCaseName());

namespace {

struct TrailStarCase {
    const char* name;
    double distance; // of the stars' centres from the trail's middle line, px
    double snr;      // matched-filter SNR of each star
    double trail;    // the trail's amplitude above the sky, ADU
    double share;    // of the stars found at least
    int strays;      // detections at no star allowed (see the rows)
};

void PrintTo(const TrailStarCase& c, std::ostream* os) { *os << c.name; }

class StarsBesideATrail : public testing::TestWithParam<TrailStarCase> {};

} // namespace

// A trail of 1.5 px half width crosses the field; stars stand every 45 px
// along it, alternately on either side, at one distance and SNR. Those
// whose own peak stands out of the trail's profile are found with their
// centres where they are (a faint star 3 px from a bright trail is no
// maximum of the frame: its light falls on into the trail's), and the trail
// itself makes no star. With the cap lifted, as the bench counts them.
TEST_P(StarsBesideATrail, FindsTheStarsButNotTheTrail)
{
    const TrailStarCase& c = GetParam();
    int placed = 0, found = 0, onTrail = 0;
    double worst = 0.0;
    for (uint32_t seed = 41; seed <= 43; ++seed) {
        StarField field(720, 560, kSky, kReadNoise, seed);
        field.AddSkyGradient(0.2, 1.1);
        const double x0 = -10.0, y0 = 430.0 - 20.0 * (seed % 3), x1 = 730.0, y1 = 120.0 + 17.0 * (seed % 3);
        const double len = std::hypot(x1 - x0, y1 - y0);
        const double ux = (x1 - x0) / len, uy = (y1 - y0) / len;
        auto fromTrail = [&](double x, double y) { return std::fabs((x - x0) * uy - (y - y0) * ux); };
        std::vector<FieldStar> beside;
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (double t = 40.0; t < len - 40.0; t += 45.0) {
            const double side = beside.size() % 2 ? 1.0 : -1.0;
            const double x = x0 + ux * t - uy * side * c.distance + 0.3 * unit(field.Rng());
            const double y = y0 + uy * t + ux * side * c.distance + 0.3 * unit(field.Rng());
            if (x < 14 || y < 14 || x > 706 || y > 546)
                continue;
            beside.push_back({x, y, PeakForSnr(c.snr), 2.0});
            field.AddStar(beside.back());
        }
        // Ordinary stars away from it.
        for (FieldStar s : RealisticCatalogue(seed, 120, 360.0, 280.0, kNoise, 10.0, 300.0, 1.0 / 6)) {
            s.x += 360.0, s.y += 280.0;
            if (fromTrail(s.x, s.y) > 14.0 && s.x > 12 && s.y > 12 && s.x < 708 && s.y < 548)
                field.AddStar(s);
        }
        field.AddTrail(x0, y0, x1, y1, c.trail, 1.5);
        StarList list;
        list.settings.maxStars = 1000000;
        list.Detect(field.Render(), false);
        for (const FieldStar& s : beside) {
            ++placed;
            const int32_t k = NearestStar(list, s.x, s.y, 2.0);
            if (k >= 0) {
                ++found;
                worst = std::max(worst, std::hypot(PixelX(list, k) - s.x, PixelY(list, k) - s.y));
            }
        }
        for (int32_t k = 0; k < list.Count(); ++k) {
            bool star = false;
            for (const FieldStar& s : field.stars)
                star = star || std::hypot(PixelX(list, k) - s.x, PixelY(list, k) - s.y) < 3.0;
            onTrail += !star;
        }
    }
    std::cout << "[ trail    ] " << found << " of " << placed << " found, worst centre " << worst << " px, "
              << onTrail << " not at a star\n";
    EXPECT_LE(onTrail, c.strays);
    EXPECT_GE(found, c.share * placed);
    EXPECT_LT(worst, 0.5);
}

INSTANTIATE_TEST_SUITE_P(StarSpikesTrails, StarsBesideATrail,
                         testing::Values(TrailStarCase{"EightPxSnr50", 8.0, 50.0, 2500.0, 0.9, 0},
                                         TrailStarCase{"FivePxSnr50", 5.0, 50.0, 2500.0, 0.4, 0},
                                         TrailStarCase{"FivePxSnr100", 5.0, 100.0, 2500.0, 0.9, 0},
                                         TrailStarCase{"FivePxSnr200", 5.0, 200.0, 2500.0, 0.9, 0},
                                         // A few fits between such a star and the trail still end
                                         // off both.
                                         TrailStarCase{"FourPxSnr200", 4.0, 200.0, 2500.0, 0.9, 3},
                                         TrailStarCase{"ThreePxSnr400", 3.0, 400.0, 2500.0, 0.9, 0},
                                         TrailStarCase{"OnItSnr200", 0.0, 200.0, 2500.0, 0.9, 0},
                                         TrailStarCase{"OnItSnr400", 0.0, 400.0, 2500.0, 0.9, 0},
                                         TrailStarCase{"OnAFaintOneSnr50", 0.0, 50.0, 300.0, 0.9, 0},
                                         TrailStarCase{"FourPxOfAFaintOneSnr20", 4.0, 20.0, 300.0, 0.75, 3}),
                         NamedCaseName());

}  // namespace ORV_UNITY_ID
