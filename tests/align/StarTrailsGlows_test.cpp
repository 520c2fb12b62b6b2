// Satellite trails of every width and brightness a camera records, and
// steep glows from a corner or a side, on seeded frames of Moffat stars;
// a trailed frame against the same frame without the trail (the same
// stars, the same noise drawn pixel by pixel). A trail takes no star
// beside it: the stars 15 px and more from its line are found as often as
// without it. A glow gives no star of its own, with the list's cap and
// without it, and the stars under it are found (in every band of its
// brightness, next to the frame's edge too).
#include "align/StarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "StarField.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kWidth = 2000, kHeight = 1500;
constexpr double kSky = 650.0;
constexpr double kReadNoise = 5.0;
const double kNoise = std::sqrt(kSky + kReadNoise * kReadNoise);
constexpr double kBeta = 3.0;
constexpr double kFwhm = 3.0;
constexpr double kFwhmPerWidth = 1.66511; // of a Gaussian: FWHM over its 1/e half width

// The Moffat star of FWHM kFwhm whose matched-filter SNR over the sky's
// noise is snr.
FieldStar MoffatStar(double x, double y, double snr)
{
    FieldStar s;
    s.x = x, s.y = y;
    s.moffatBeta = kBeta;
    s.width = kFwhm / (2.0 * std::sqrt(std::pow(2.0, 1.0 / kBeta) - 1.0));
    // The profile's squares summed over the pixels (of a unit peak).
    double sum2 = 0.0;
    FieldStar unit = s;
    unit.x = unit.y = 0.0, unit.amplitude = 1.0;
    for (int j = -20; j <= 20; ++j)
        for (int i = -20; i <= 20; ++i)
            sum2 += unit.Value(i, j) * unit.Value(i, j);
    s.amplitude = snr * kNoise / std::sqrt(sum2);
    return s;
}

// SNR log-uniform from 10 to 800.
double AnySnr(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    return 10.0 * std::pow(80.0, unit(rng));
}

struct Planted {
    FieldStar star;
    double snr = 0.0;
    double fromTrail = 0.0; // px from the trail's line
};

// A straight trail across the frame, from beyond its left side to beyond
// its right one.
struct TrailLine {
    double x0 = -20.0, y0 = 0.27 * kHeight, x1 = kWidth + 20.0, y1 = 0.71 * kHeight;
    double Length() const { return std::hypot(x1 - x0, y1 - y0); }
    double Distance(double x, double y) const
    {
        return std::fabs((x - x0) * (y1 - y0) - (y - y0) * (x1 - x0)) / Length();
    }
};

// A trail through the frame's middle at degrees to its rows (the angle
// decides where the line's middle falls between the pixels along it).
TrailLine LineThroughMiddle(double degrees)
{
    const double a = degrees * M_PI / 180.0, reach = std::hypot(0.5 * kWidth, 0.5 * kHeight) + 20.0;
    TrailLine line;
    line.x0 = 0.5 * kWidth - reach * std::cos(a), line.y0 = 0.5 * kHeight - reach * std::sin(a);
    line.x1 = 0.5 * kWidth + reach * std::cos(a), line.y1 = 0.5 * kHeight + reach * std::sin(a);
    return line;
}

bool ClearOf(const std::vector<Planted>& stars, double x, double y, double apart)
{
    for (const Planted& p : stars)
        if (std::hypot(p.star.x - x, p.star.y - y) < apart)
            return false;
    return true;
}

// Stars 0 to 100 px either side of the trail every 14 px along it, and
// others over the whole frame, at least 20 px apart.
std::vector<Planted> StarsAboutATrail(uint32_t seed, const TrailLine& line)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Planted> stars;
    const double len = line.Length(), ux = (line.x1 - line.x0) / len, uy = (line.y1 - line.y0) / len;
    int side = 1;
    for (double t = 20.0; t < len - 20.0; t += 14.0) {
        side = -side;
        const double d = 100.0 * unit(rng) * side;
        const double x = line.x0 + ux * t - uy * d, y = line.y0 + uy * t + ux * d;
        const double snr = AnySnr(rng);
        if (x < 20 || y < 20 || x > kWidth - 21 || y > kHeight - 21 || !ClearOf(stars, x, y, 20.0))
            continue;
        stars.push_back({MoffatStar(x, y, snr), snr, line.Distance(x, y)});
    }
    for (int k = 0; k < 300; ++k) {
        const double x = 20.0 + (kWidth - 41) * unit(rng), y = 20.0 + (kHeight - 41) * unit(rng);
        const double snr = AnySnr(rng);
        if (ClearOf(stars, x, y, 20.0))
            stars.push_back({MoffatStar(x, y, snr), snr, line.Distance(x, y)});
    }
    return stars;
}

// Whether each planted star is found (within 1.5 px), and the detections
// farther than 2.5 px from every planted star.
std::vector<bool> FoundStars(const StarList& list, const std::vector<Planted>& stars, int& strays)
{
    std::vector<bool> found(stars.size(), false);
    strays = 0;
    for (int32_t k = 0; k < list.Count(); ++k) {
        const double x = PixelX(list, k), y = PixelY(list, k);
        bool near = false;
        for (size_t s = 0; s < stars.size(); ++s) {
            const double d = std::hypot(stars[s].star.x - x, stars[s].star.y - y);
            found[s] = found[s] || d < 1.5;
            near = near || d < 2.5;
        }
        strays += !near;
    }
    return found;
}

struct TrailCase {
    const char* name;
    double fwhm;      // of the trail's profile across, px
    double amplitude; // its peak above the sky, ADU (beyond 64,885 the frame saturates)
    int strays;       // detections at no star the trail may add (see the rows)
    double degrees = NAN; // of a trail through the frame's middle; NAN: TrailLine's
};

void PrintTo(const TrailCase& c, std::ostream* os) { *os << c.name; }

class TrailsOfAnyWidth : public testing::TestWithParam<TrailCase> {};

} // namespace

TEST_P(TrailsOfAnyWidth, HideNoStarBesideThem)
{
    const TrailCase& c = GetParam();
    const TrailLine line = std::isnan(c.degrees) ? TrailLine{} : LineThroughMiddle(c.degrees);
    const uint32_t seed = 71;
    const std::vector<Planted> stars = StarsAboutATrail(seed, line);
    StarField control(kWidth, kHeight, kSky, kReadNoise, seed), trailed(kWidth, kHeight, kSky, kReadNoise, seed);
    for (const Planted& p : stars) {
        control.AddStar(p.star);
        trailed.AddStar(p.star);
    }
    trailed.AddTrail(line.x0, line.y0, line.x1, line.y1, c.amplitude, c.fwhm / kFwhmPerWidth);
    StarList without, with;
    without.Detect(control.RenderSharedNoise(seed), false);
    with.Detect(trailed.RenderSharedNoise(seed), false);
    int straysWithout = 0, straysWith = 0;
    const std::vector<bool> a = FoundStars(without, stars, straysWithout);
    const std::vector<bool> b = FoundStars(with, stars, straysWith);
    int stars15 = 0, found15Without = 0, found15With = 0, lost15 = 0, near = 0, nearWithout = 0, nearWith = 0;
    for (size_t s = 0; s < stars.size(); ++s) {
        if (stars[s].snr < 20.0)
            continue;
        if (stars[s].fromTrail >= 15.0) {
            ++stars15;
            found15Without += a[s];
            found15With += b[s];
            lost15 += a[s] && !b[s];
        } else if (stars[s].fromTrail >= 3.0 * kFwhm) {
            ++near;
            nearWithout += a[s];
            nearWith += b[s];
        }
    }
    std::cout << "[ trail    ] " << c.name << ": SNR 20+ at 15 px and more " << found15With << " of " << stars15
              << " (without the trail " << found15Without << ", " << lost15 << " of those lost); at 3 FWHM to 15 px "
              << nearWith << " of " << near << " (without " << nearWithout << "); " << straysWith
              << " detections at no star (without the trail " << straysWithout << ")\n";
    ASSERT_GT(stars15, 100);
    EXPECT_LE(found15Without - found15With, 0.02 * found15Without);
    EXPECT_LE(lost15, 0.02 * found15Without);
    EXPECT_LE(straysWith, straysWithout + c.strays);
}

INSTANTIATE_TEST_SUITE_P(StarTrailsGlows, TrailsOfAnyWidth,
                         testing::Values(
                             TrailCase{"OnePxFaint", 1.0, 300.0, 0}, TrailCase{"OnePxBright", 1.0, 15000.0, 0},
                             TrailCase{"TwoPxSaturated", 2.0, 65000.0, 0}, TrailCase{"ThreePx2500", 3.0, 2500.0, 0},
                             TrailCase{"FourPx15000", 4.0, 15000.0, 0}, TrailCase{"SixPxFaint", 6.0, 400.0, 0},
                             TrailCase{"SixPx6000", 6.0, 6000.0, 0}, TrailCase{"SixPx15000", 6.0, 15000.0, 0},
                             TrailCase{"SixPxSaturated", 6.0, 65000.0, 0}, TrailCase{"EightPx15000", 8.0, 15000.0, 0},
                             TrailCase{"EightPxSaturated", 8.0, 65000.0, 0},
                             // At these angles a lump of a bright line's noise stood out of the
                             // spread of the few sums beside it along the line.
                             TrailCase{"TwoPx15000At75", 2.0, 15000.0, 0, 75.0},
                             TrailCase{"TwoPx40000At75", 2.0, 40000.0, 0, 75.0},
                             TrailCase{"ThreePx15000At165", 3.0, 15000.0, 0, 165.0},
                             TrailCase{"FourPx15000At165", 4.0, 15000.0, 0, 165.0},
                             TrailCase{"SixPx6000At75", 6.0, 6000.0, 0, 75.0},
                             TrailCase{"SixPx15000At30", 6.0, 15000.0, 0, 30.0},
                             // A line wider than the window fills its border: its light's
                             // noise is known from the plane's sky.
                             TrailCase{"EightPx15000At30", 8.0, 15000.0, 0, 30.0},
                             TrailCase{"EightPx40000At30", 8.0, 40000.0, 0, 30.0},
                             TrailCase{"EightPx40000At75", 8.0, 40000.0, 0, 75.0},
                             // On the ridge of a narrow line, or of a wide one along the pixel
                             // rows or columns, the medians of the window's half-pixel strips
                             // across the line miss its light by more than its noise: the
                             // lumps left over passed as stars, dozens along the line.
                             TrailCase{"TwoPx8000At30", 2.0, 8000.0, 0, 30.0},
                             TrailCase{"TwoPx15000At60", 2.0, 15000.0, 0, 60.0},
                             TrailCase{"TwoPx40000At150", 2.0, 40000.0, 0, 150.0},
                             TrailCase{"ThreePx15000At150", 3.0, 15000.0, 0, 150.0},
                             TrailCase{"FourPx15000At15", 4.0, 15000.0, 0, 15.0},
                             TrailCase{"EightPx40000At0", 8.0, 40000.0, 0, 0.0},
                             TrailCase{"EightPx40000At90", 8.0, 40000.0, 0, 90.0},
                             // A star 4 px beside a line a pixel wide, which the window keeps
                             // (too narrow to be told from a star's wing): its fit went to the
                             // line's light and ended on the line, at no star.
                             TrailCase{"OnePx1500At30", 1.0, 1500.0, 0, 30.0},
                             TrailCase{"OnePx1500At150", 1.0, 1500.0, 0, 150.0},
                             TrailCase{"OnePx15000At0", 1.0, 15000.0, 0, 0.0},
                             TrailCase{"OnePx15000At15", 1.0, 15000.0, 0, 15.0},
                             TrailCase{"OnePx15000At60", 1.0, 15000.0, 0, 60.0},
                             TrailCase{"OnePx15000At120", 1.0, 15000.0, 0, 120.0},
                             TrailCase{"OnePx15000At150", 1.0, 15000.0, 0, 150.0},
                             // A faint line a pixel or so wide (a faint satellite or an
                             // aircraft) stands out of the noise by its light summed along
                             // it, though hardly by a pixel: the lumps of its noise on its
                             // ridge were fitted as narrow stars.
                             TrailCase{"OnePx200At115", 1.0, 200.0, 0, 115.0},
                             TrailCase{"OnePx200At150", 1.0, 200.0, 0, 150.0},
                             TrailCase{"OnePx250At20", 1.0, 250.0, 0, 20.0},
                             TrailCase{"OnePx300At170", 1.0, 300.0, 0, 170.0},
                             TrailCase{"OneAndHalfPx200At0", 1.5, 200.0, 0, 0.0},
                             TrailCase{"OneAndHalfPx200At80", 1.5, 200.0, 0, 80.0},
                             TrailCase{"OneAndHalfPx200At150", 1.5, 200.0, 0, 150.0}),
                         NamedCaseName());

namespace {

struct GlowCase {
    const char* name;
    double amplitude; // ADU at the corner (0, 0) or the side x = 0
    double length;    // px over which it falls by 1/e
    bool fromSide;
};

void PrintTo(const GlowCase& c, std::ostream* os) { *os << c.name; }

class SteepGlows : public testing::TestWithParam<GlowCase> {};

} // namespace

// Stars over the whole frame, SNR 10 to 800 over the dark sky's noise; the
// glow falls steeply from its corner or side. No detection where no star
// is, with the cap and without it; the stars of SNR 20 and more over the
// noise where they stand (the glow's included) found nine in ten under the
// glow.
TEST_P(SteepGlows, GiveNoStarOfTheirOwn)
{
    const GlowCase& c = GetParam();
    const uint32_t seed = 79;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Planted> stars;
    for (int k = 0; k < 900; ++k) {
        const double x = 20.0 + (kWidth - 41) * unit(rng), y = 20.0 + (kHeight - 41) * unit(rng);
        const double snr = AnySnr(rng);
        if (ClearOf(stars, x, y, 20.0))
            stars.push_back({MoffatStar(x, y, snr), snr, 0.0});
    }
    StarField field(kWidth, kHeight, kSky, kReadNoise, seed);
    for (const Planted& p : stars)
        field.AddStar(p.star);
    field.AddSteepGlow(c.amplitude, c.length, c.fromSide);
    const StarPlane plane = field.RenderSharedNoise(seed);
    for (const int32_t cap : {1000, 1000000}) {
        StarList list;
        list.settings.maxStars = cap;
        list.Detect(plane, false);
        int strays = 0;
        const std::vector<bool> found = FoundStars(list, stars, strays);
        int glowStars = 0, glowFound = 0;
        for (size_t s = 0; s < stars.size(); ++s) {
            const double sky = field.SkyAt(stars[s].star.x, stars[s].star.y);
            const double snr = stars[s].snr * kNoise / std::sqrt(sky + kReadNoise * kReadNoise);
            if (snr < 20.0 || sky < kSky + 100.0)
                continue;
            ++glowStars;
            glowFound += found[s];
        }
        std::cout << "[ glow     ] " << c.name << ", cap " << cap << ": " << strays << " detections at no star, "
                  << glowFound << " of " << glowStars << " stars of SNR 20+ under the glow\n";
        EXPECT_EQ(strays, 0) << "cap " << cap;
        EXPECT_GE(glowFound, 0.9 * glowStars) << "cap " << cap;
    }
}

INSTANTIATE_TEST_SUITE_P(StarTrailsGlows, SteepGlows,
                         testing::Values(GlowCase{"Corner2000", 2000.0, 300.0, false},
                                         GlowCase{"Corner8000", 8000.0, 300.0, false},
                                         GlowCase{"Corner12000", 12000.0, 250.0, false},
                                         GlowCase{"Corner20000", 20000.0, 300.0, false},
                                         GlowCase{"Corner20000Short", 20000.0, 150.0, false},
                                         GlowCase{"Corner60000", 60000.0, 400.0, false},
                                         GlowCase{"Side4000", 4000.0, 300.0, true},
                                         GlowCase{"Side20000", 20000.0, 200.0, true}),
                         NamedCaseName());

namespace {

// Stars over the whole frame, SNR 10 to 800 over the dark sky's noise, and
// as many again within reach px of the glow's side (x = 0) or corner
// (0, 0), at least 20 px apart.
std::vector<Planted> StarsUnderAGlow(uint32_t seed, double reach, bool fromSide)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Planted> stars;
    auto plant = [&](double x, double y) {
        const double snr = AnySnr(rng);
        if (x >= 20 && y >= 20 && x <= kWidth - 21 && y <= kHeight - 21 && ClearOf(stars, x, y, 20.0))
            stars.push_back({MoffatStar(x, y, snr), snr, 0.0});
    };
    for (int k = 0; k < 900; ++k)
        plant(20.0 + (kWidth - 41) * unit(rng), 20.0 + (kHeight - 41) * unit(rng));
    for (int k = 0; k < 900; ++k) {
        if (fromSide) {
            plant(20.0 + (reach - 20.0) * unit(rng), 20.0 + (kHeight - 41) * unit(rng));
        } else {
            const double r = reach * std::sqrt(unit(rng)), a = 0.5 * M_PI * unit(rng);
            plant(20.0 + r * std::cos(a), 20.0 + r * std::sin(a));
        }
    }
    return stars;
}

struct GlowBandCase {
    const char* name;
    double amplitude; // ADU at the side x = 0 or the corner (0, 0)
    double length;    // px over which it falls by 1/e
    bool fromSide;
    uint32_t seed;
};

void PrintTo(const GlowBandCase& c, std::ostream* os) { *os << c.name; }

class GlowBands : public testing::TestWithParam<GlowBandCase> {};

} // namespace

// A steep glow from a side over stars of every brightness: the
// stars of SNR 20 and more over the noise where they stand (the glow's
// included) are found nine in ten in every band of the glow's brightness,
// the brightest next to the frame's edge too, and no detection is at no
// star, with the list's cap and without it.
TEST_P(GlowBands, KeepTheirStarsAtEveryBrightness)
{
    const GlowBandCase& c = GetParam();
    const std::vector<Planted> stars = StarsUnderAGlow(c.seed, c.length * std::log(c.amplitude / 100.0), c.fromSide);
    StarField field(kWidth, kHeight, kSky, kReadNoise, c.seed);
    for (const Planted& p : stars)
        field.AddStar(p.star);
    field.AddSteepGlow(c.amplitude, c.length, c.fromSide);
    const StarPlane plane = field.RenderSharedNoise(c.seed);
    constexpr double kBands[] = {100.0, 1000.0, 4000.0, 12000.0, 30000.0, HUGE_VAL};
    constexpr size_t kBandCount = std::size(kBands) - 1;
    for (const int32_t cap : {1000, 1000000}) {
        StarList list;
        list.settings.maxStars = cap;
        list.Detect(plane, false);
        int strays = 0;
        const std::vector<bool> found = FoundStars(list, stars, strays);
        int inBand[kBandCount] = {}, foundInBand[kBandCount] = {};
        for (size_t s = 0; s < stars.size(); ++s) {
            const double sky = field.SkyAt(stars[s].star.x, stars[s].star.y);
            const double snr = stars[s].snr * kNoise / std::sqrt(sky + kReadNoise * kReadNoise);
            for (size_t b = 0; b < kBandCount; ++b) {
                if (snr >= 20.0 && sky - kSky >= kBands[b] && sky - kSky < kBands[b + 1]) {
                    ++inBand[b];
                    foundInBand[b] += found[s];
                }
            }
        }
        std::cout << "[ glow     ] " << c.name << ", cap " << cap << ": " << strays << " detections at no star;";
        for (size_t b = 0; b < kBandCount; ++b)
            std::cout << " " << foundInBand[b] << "/" << inBand[b];
        std::cout << "\n";
        EXPECT_EQ(strays, 0) << "cap " << cap;
        for (size_t b = 0; b < kBandCount; ++b) {
            if (inBand[b] >= 10) {
                EXPECT_GE(foundInBand[b], 0.9 * inBand[b]) << "cap " << cap << ", glow from " << kBands[b];
            }
        }
    }
}

// Side glows falling by 1/e over 60 to 170 px: the mesh's cells are 64 px
// wide, so the glow rises by a factor of up to three across one, and the
// bright edge lies beyond the outer cells' middles. A star's window there
// rises by hundreds of ADU from side to side.
INSTANTIATE_TEST_SUITE_P(StarTrailsGlows, GlowBands,
                         testing::Values(GlowBandCase{"Side25000Falling60", 25000.0, 60.0, true, 7},
                                         GlowBandCase{"Side40000Falling80", 40000.0, 80.0, true, 5},
                                         GlowBandCase{"Side50000Falling100", 50000.0, 100.0, true, 6},
                                         GlowBandCase{"Side40000Falling120", 40000.0, 120.0, true, 5},
                                         GlowBandCase{"Side45000Falling170", 45000.0, 170.0, true, 7}),
                         NamedCaseName());

namespace {

struct WideGlowCase {
    const char* name;
    double amplitude; // ADU at the corner (0, 0)
    double reach;     // px at which it falls by 1/e (as a Gaussian)
};

void PrintTo(const WideGlowCase& c, std::ostream* os) { *os << c.name; }

class WideCornerGlows : public testing::TestWithParam<WideGlowCase> {};

} // namespace

// A bright glow from a corner, wide enough to curve over several cells,
// gives no star of its own on any of four seeds, with the list's cap and
// without it.
TEST_P(WideCornerGlows, GiveNoStarOnAnySeed)
{
    const WideGlowCase& c = GetParam();
    for (const uint32_t seed : {11u, 12u, 13u, 14u}) {
        const std::vector<Planted> stars = StarsUnderAGlow(seed, 2.0 * c.reach, false);
        StarField field(kWidth, kHeight, kSky, kReadNoise, seed);
        for (const Planted& p : stars)
            field.AddStar(p.star);
        field.AddCornerGlow(c.amplitude, c.reach);
        const StarPlane plane = field.RenderSharedNoise(seed);
        for (const int32_t cap : {1000, 1000000}) {
            StarList list;
            list.settings.maxStars = cap;
            list.Detect(plane, false);
            int strays = 0;
            FoundStars(list, stars, strays);
            std::cout << "[ wide     ] " << c.name << ", seed " << seed << ", cap " << cap << ": " << strays
                      << " detections at no star\n";
            EXPECT_EQ(strays, 0) << "seed " << seed << ", cap " << cap;
        }
    }
}

// Gaussian glows whose top, flat at the corner, curves down over several
// hundred px: a line between the mesh's cells runs below it there.
INSTANTIATE_TEST_SUITE_P(StarTrailsGlows, WideCornerGlows,
                         testing::Values(WideGlowCase{"Corner25000Reach500", 25000.0, 500.0},
                                         WideGlowCase{"Corner18000Reach650", 18000.0, 650.0},
                                         WideGlowCase{"Corner25000Reach800", 25000.0, 800.0}),
                         NamedCaseName());

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

namespace {

struct OnTrailCase {
    const char* name;
    double fwhm;      // of the trail's profile across, px
    double amplitude; // its peak above the sky, ADU
    double least;     // share of the stars on it to be found
    int strays;       // detections at no star the trail may give
    std::vector<double> more = {}; // further angles of lines through the middle
    // Each star on the trail with a neighbour 10 to 25 px away in any
    // direction, of any SNR from 10 to 800 (on most skies a star has one).
    bool neighbours = false;
    // Each star on the trail with a brighter one on the trail 12 to 16 px
    // along it.
    bool brighterAlong = false;
};

void PrintTo(const OnTrailCase& c, std::ostream* os) { *os << c.name; }

class StarsOnTrails : public testing::TestWithParam<OnTrailCase> {};

} // namespace

// Stars on the trail's middle every 40 px along it, their peaks 5 to 12
// times the noise of the trail's light where they stand (the sky's, the
// trail's and the read noise together), over a frame of other stars; on
// the first line and on two through the frame's middle at 45 and 135
// degrees, and at the case's further angles.
TEST_P(StarsOnTrails, StandingFiveSigmaOutOfItAreFound)
{
    const OnTrailCase& c = GetParam();
    std::vector<double> angles = {double(NAN), 45.0, 135.0};
    angles.insert(angles.end(), c.more.begin(), c.more.end());
    for (const double degrees : angles) {
        const std::string at = std::isnan(degrees) ? "" : " at " + std::to_string(int(degrees)) + " degrees";
        SCOPED_TRACE(c.name + at);
        const TrailLine line = std::isnan(degrees) ? TrailLine{} : LineThroughMiddle(degrees);
        const uint32_t seed = 83;
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<Planted> stars;
        const double len = line.Length(), ux = (line.x1 - line.x0) / len, uy = (line.y1 - line.y0) / len;
        const double localNoise = std::sqrt(kSky + std::min(c.amplitude, 65535.0 - kSky) + kReadNoise * kReadNoise);
        std::vector<size_t> onTrail;
        for (double t = 40.0; t < len - 40.0; t += 40.0) {
            const double d = unit(rng) - 0.5;
            const double x = line.x0 + ux * t - uy * d, y = line.y0 + uy * t + ux * d;
            if (x < 20 || y < 20 || x > kWidth - 21 || y > kHeight - 21)
                continue;
            Planted p{MoffatStar(x, y, 20.0), 0.0, std::fabs(d)};
            p.star.amplitude = (5.0 + 7.0 * unit(rng)) * localNoise;
            onTrail.push_back(stars.size());
            stars.push_back(p);
            if (c.brighterAlong) {
                const double along = (unit(rng) < 0.5 ? -1.0 : 1.0) * (12.0 + 4.0 * unit(rng));
                Planted b{MoffatStar(x + ux * along, y + uy * along, 20.0), 0.0, std::fabs(d)};
                b.star.amplitude = (2.0 + 3.0 * unit(rng)) * p.star.amplitude;
                stars.push_back(b);
                t += 20.0;
            }
            if (!c.neighbours)
                continue;
            const double r = 10.0 + 15.0 * unit(rng), a = 2.0 * M_PI * unit(rng);
            const double nx = x + r * std::cos(a), ny = y + r * std::sin(a), snr = AnySnr(rng);
            if (nx >= 20 && ny >= 20 && nx <= kWidth - 21 && ny <= kHeight - 21)
                stars.push_back({MoffatStar(nx, ny, snr), snr, line.Distance(nx, ny)});
        }
        for (int k = 0; k < 300; ++k) {
            const double x = 20.0 + (kWidth - 41) * unit(rng), y = 20.0 + (kHeight - 41) * unit(rng);
            const double snr = AnySnr(rng);
            if (line.Distance(x, y) > 20.0 && ClearOf(stars, x, y, 20.0))
                stars.push_back({MoffatStar(x, y, snr), snr, line.Distance(x, y)});
        }
        StarField field(kWidth, kHeight, kSky, kReadNoise, seed);
        for (const Planted& p : stars)
            field.AddStar(p.star);
        field.AddTrail(line.x0, line.y0, line.x1, line.y1, c.amplitude, c.fwhm / kFwhmPerWidth);
        StarList list;
        list.settings.maxStars = 1000000;
        list.Detect(field.RenderSharedNoise(seed), false);
        int strays = 0;
        const std::vector<bool> found = FoundStars(list, stars, strays);
        int onFound = 0;
        for (const size_t s : onTrail)
            onFound += found[s];
        std::cout << "[ on trail ] " << c.name << at << ": " << onFound << " of " << onTrail.size()
                  << " stars on the trail found, " << strays << " detections at no star\n";
        ASSERT_GT(onTrail.size(), 30u);
        EXPECT_GE(onFound, c.least * static_cast<double>(onTrail.size()));
        EXPECT_LE(strays, c.strays);
    }
}

INSTANTIATE_TEST_SUITE_P(StarTrailsGlows, StarsOnTrails,
                         testing::Values(// Along the pixel columns or rows a line a pixel wide
                                         // may run a pixel beside the candidate (the
                                         // median-smoothed copy's maximum lies on the star's
                                         // side of it).
                                         OnTrailCase{"OnePx1500", 1.0, 1500.0, 0.9, 0, {0.0, 90.0, 105.0}},
                                         // A bright line a pixel wide is known between its pixels
                                         // only to a share of its light: the fit passes over its
                                         // middle and measures the star by its sides. Its light
                                         // in a box along it changes with its place between the
                                         // pixels, at most angles more than its noise unless the
                                         // box is read densely along the line too; and the star
                                         // may lie across the line's middle from the candidate.
                                         OnTrailCase{"OnePx15000", 1.0, 15000.0, 0.85, 0, {30.0, 60.0, 150.0, 165.0}},
                                         // A narrow line's light changes steeply within a
                                         // pixel across it: it is taken out by the pixels at
                                         // the same distance across beside the star.
                                         OnTrailCase{"TwoPx8000", 2.0, 8000.0, 0.9, 0},
                                         OnTrailCase{"TwoPx15000", 2.0, 15000.0, 0.85, 0},
                                         // Beside the star that distance is known only as well
                                         // as the line's direction, straightened by where its
                                         // middle lies along it.
                                         OnTrailCase{"TwoPx40000", 2.0, 40000.0, 0.85, 0, {105.0, 165.0}},
                                         OnTrailCase{"ThreePx2500", 3.0, 2500.0, 0.9, 0},
                                         OnTrailCase{"ThreePx15000", 3.0, 15000.0, 0.9, 0},
                                         OnTrailCase{"FourPx15000", 4.0, 15000.0, 0.9, 0},
                                         OnTrailCase{"SixPx600", 6.0, 600.0, 0.9, 0},
                                         OnTrailCase{"SixPx6000", 6.0, 6000.0, 0.9, 0},
                                         OnTrailCase{"SixPx15000", 6.0, 15000.0, 0.9, 0},
                                         OnTrailCase{"EightPx15000", 8.0, 15000.0, 0.9, 0},
                                         OnTrailCase{"EightPx40000", 8.0, 40000.0, 0.9, 0},
                                         // On a saturated trail a star has no light to show: none
                                         // is found, and the trail gives no star of its own.
                                         OnTrailCase{"SixPxSaturated", 6.0, 65000.0, 0.0, 0},
                                         // A neighbour 10 to 25 px away lies in the window or
                                         // along the line beside it (a fit drawn between a
                                         // neighbour and a narrow line may leave one detection
                                         // at no star).
                                         OnTrailCase{"TwoPx8000Neighboured", 2.0, 8000.0, 0.85, 1, {}, true},
                                         OnTrailCase{"ThreePx2500Neighboured", 3.0, 2500.0, 0.85, 1, {}, true},
                                         OnTrailCase{"FourPx15000Neighboured", 4.0, 15000.0, 0.85, 0, {}, true},
                                         OnTrailCase{"SixPx6000Neighboured", 6.0, 6000.0, 0.85, 0, {}, true},
                                         OnTrailCase{"EightPx15000Neighboured", 8.0, 15000.0, 0.85, 0, {}, true},
                                         // A brighter star on the line 12 to 16 px along it lights
                                         // a run of the sums beside the candidate, whose spread
                                         // hid its light.
                                         OnTrailCase{"TwoPx8000BrighterAlong", 2.0, 8000.0, 0.85, 0, {}, false, true},
                                         OnTrailCase{"FourPx15000BrighterAlong", 4.0, 15000.0, 0.85, 0, {}, false, true},
                                         OnTrailCase{"SixPx6000BrighterAlong", 6.0, 6000.0, 0.85, 0, {}, false, true}),
                         NamedCaseName());

}  // namespace ORV_UNITY_ID
