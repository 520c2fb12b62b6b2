// Star detection on frames beside their controls: the same stars, hot
// pixels and noise drawn pixel by pixel, once with a steep glow from a side
// or a corner, once with a faint narrow line of light across the stars.
// A glow adds no detection the control lacks, from whichever side of the
// frame it comes, on frames whose size the sky's mesh does not divide; a
// star standing on a faint line is found as often as without the line.
#include "align/StarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "StarField.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

constexpr double kSky = 650.0;
constexpr double kReadNoise = 5.0;
const double kNoise = std::sqrt(kSky + kReadNoise * kReadNoise);
constexpr double kBeta = 3.0;
constexpr double kFwhm = 3.0;
constexpr double kFwhmPerWidth = 1.66511; // of a Gaussian: FWHM over its 1/e half width

// A Moffat star of FWHM kFwhm whose peak stands peak above the sky.
FieldStar Moffat(double x, double y, double peak)
{
    FieldStar s;
    s.x = x, s.y = y;
    s.moffatBeta = kBeta;
    s.width = kFwhm / (2.0 * std::sqrt(std::pow(2.0, 1.0 / kBeta) - 1.0));
    s.amplitude = peak;
    return s;
}

bool ClearOf(const std::vector<FieldStar>& stars, double x, double y, double apart)
{
    for (const FieldStar& s : stars)
        if (std::hypot(s.x - x, s.y - y) < apart)
            return false;
    return true;
}

// Stars over the whole frame at least 20 px apart, their peaks 5 to 400
// times the dark sky's noise (log-uniform), and a hot pixel every few
// hundred px.
void PlantSky(StarField& field, std::vector<FieldStar>& stars, int32_t width, int32_t height, uint32_t seed,
              int count)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < count; ++k) {
        const double x = 20.0 + (width - 41) * unit(rng), y = 20.0 + (height - 41) * unit(rng);
        const double peak = 5.0 * kNoise * std::pow(80.0, unit(rng));
        if (ClearOf(stars, x, y, 20.0))
            stars.push_back(Moffat(x, y, peak));
    }
    for (int k = 0; k < 40; ++k) {
        const int32_t x = 10 + static_cast<int32_t>((width - 20) * unit(rng));
        const int32_t y = 10 + static_cast<int32_t>((height - 20) * unit(rng));
        field.AddHotPixel(x, y, 3000.0 + 20000.0 * unit(rng));
    }
    for (const FieldStar& s : stars)
        field.AddStar(s);
}

// The detections farther than 2.5 px from every planted star.
std::vector<std::pair<double, double>> Strays(const StarList& list, const std::vector<FieldStar>& stars)
{
    std::vector<std::pair<double, double>> out;
    for (int32_t k = 0; k < list.Count(); ++k) {
        const double x = PixelX(list, k), y = PixelY(list, k);
        if (ClearOf(stars, x, y, 2.5))
            out.push_back({x, y});
    }
    return out;
}

// Whether each planted star is found within 1.5 px.
std::vector<bool> Found(const StarList& list, const std::vector<FieldStar>& stars)
{
    std::vector<bool> found(stars.size(), false);
    for (int32_t k = 0; k < list.Count(); ++k) {
        const double x = PixelX(list, k), y = PixelY(list, k);
        for (size_t s = 0; s < stars.size(); ++s)
            found[s] = found[s] || std::hypot(stars[s].x - x, stars[s].y - y) < 1.5;
    }
    return found;
}

using GlowFrom = StarField::GlowFrom;

const char* GlowName(GlowFrom from)
{
    switch (from) {
    case GlowFrom::Left: return "left";
    case GlowFrom::Right: return "right";
    case GlowFrom::Top: return "top";
    case GlowFrom::Bottom: return "bottom";
    case GlowFrom::TopLeft: return "top left";
    case GlowFrom::TopRight: return "top right";
    case GlowFrom::BottomLeft: return "bottom left";
    case GlowFrom::BottomRight: return "bottom right";
    }
    return "";
}

struct EdgeGlowCase {
    const char* name;
    int32_t width, height;
    double amplitude; // ADU at the side or the corner
    double length;    // px over which it falls by 1/e
    uint32_t seed;
};

void PrintTo(const EdgeGlowCase& c, std::ostream* os) { *os << c.name; }

class GlowsFromEveryEdge : public testing::TestWithParam<EdgeGlowCase> {};

} // namespace

// The glow from each side and each corner in turn over the same stars, hot
// pixels and noise: no detection the control frame lacks, with the list's
// cap and without it.
TEST_P(GlowsFromEveryEdge, AddNoDetectionToTheControl)
{
    const EdgeGlowCase& c = GetParam();
    StarField control(c.width, c.height, kSky, kReadNoise, c.seed);
    std::vector<FieldStar> stars;
    PlantSky(control, stars, c.width, c.height, c.seed, 700);
    const StarPlane controlPlane = control.RenderSharedNoise(c.seed);
    int controlStrays[2] = {};
    for (int capped = 0; capped < 2; ++capped) {
        StarList list;
        list.settings.maxStars = capped ? 1000 : 1000000;
        list.Detect(controlPlane, false);
        controlStrays[capped] = static_cast<int>(Strays(list, stars).size());
    }
    for (const GlowFrom from : {GlowFrom::Left, GlowFrom::Right, GlowFrom::Top, GlowFrom::Bottom,
                                GlowFrom::TopLeft, GlowFrom::TopRight, GlowFrom::BottomLeft, GlowFrom::BottomRight}) {
        StarField glowed(c.width, c.height, kSky, kReadNoise, c.seed);
        std::vector<FieldStar> same;
        PlantSky(glowed, same, c.width, c.height, c.seed, 700);
        glowed.AddEdgeGlow(c.amplitude, c.length, from);
        const StarPlane plane = glowed.RenderSharedNoise(c.seed);
        for (int capped = 0; capped < 2; ++capped) {
            StarList list;
            list.settings.maxStars = capped ? 1000 : 1000000;
            list.Detect(plane, false);
            const auto strays = Strays(list, stars);
            std::cout << "[ edge glow] " << c.name << " from the " << GlowName(from) << ", cap "
                      << list.settings.maxStars << ": " << strays.size() << " detections at no star (control "
                      << controlStrays[capped] << ")";
            for (const auto& s : strays)
                std::cout << " (" << s.first << ", " << s.second << ")";
            std::cout << "\n";
            EXPECT_LE(static_cast<int>(strays.size()), controlStrays[capped])
                << "from the " << GlowName(from) << ", cap " << list.settings.maxStars;
        }
    }
}

// Frames of heights the mesh's 64 px bands do not divide: on the first
// the last band measuring the sky holds 18 rows, on the others the last
// mesh row's middle lies 37 and 38 rows above the last row searched (the
// last frame's size is a multiple of 64 both ways). The glow from the
// bottom gave 12, 2 and 9 detections at no star, from the right 2 and 3.
INSTANTIATE_TEST_SUITE_P(StarControlFrames, GlowsFromEveryEdge,
                         testing::Values(EdgeGlowCase{"Glow25000Falling200", 2000, 1500, 25000.0, 200.0, 3},
                                         EdgeGlowCase{"Glow12000Falling150", 2000, 1470, 12000.0, 150.0, 5},
                                         EdgeGlowCase{"Glow25000Falling200Even", 2048, 1536, 25000.0, 200.0, 3}),
                         NamedCaseName());

namespace {

constexpr int32_t kLineWidth = 2000, kLineHeight = 1500;

struct FaintLineCase {
    const char* name;
    double fwhm;      // of the line's profile across, px
    double amplitude; // its peak above the sky, ADU
    double degrees;   // to the pixel rows, through the frame's middle
    uint32_t seed;
};

void PrintTo(const FaintLineCase& c, std::ostream* os) { *os << c.name; }

class StarsOnFaintLines : public testing::TestWithParam<FaintLineCase> {};

} // namespace

// Stars within 3 px of a faint narrow line every 30 px along it, their
// peaks 5 to 40 times the noise where they stand, over a frame of other
// stars and hot pixels: those the control frame finds are found with the
// line too, and the line adds no detection the control lacks.
TEST_P(StarsOnFaintLines, AreFoundAsWithoutTheLine)
{
    const FaintLineCase& c = GetParam();
    const double a = c.degrees * M_PI / 180.0, ux = std::cos(a), uy = std::sin(a);
    const double reach = std::hypot(0.5 * kLineWidth, 0.5 * kLineHeight) + 20.0;
    const double x0 = 0.5 * kLineWidth - reach * ux, y0 = 0.5 * kLineHeight - reach * uy;
    std::mt19937_64 rng(c.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<FieldStar> onLine;
    const double localNoise = std::sqrt(kNoise * kNoise + c.amplitude);
    for (double t = 30.0; t < 2.0 * reach - 30.0; t += 30.0) {
        const double d = 6.0 * unit(rng) - 3.0;
        const double x = x0 + ux * t - uy * d, y = y0 + uy * t + ux * d;
        const double peak = localNoise * 5.0 * std::pow(8.0, unit(rng));
        if (x >= 20 && y >= 20 && x <= kLineWidth - 21 && y <= kLineHeight - 21)
            onLine.push_back(Moffat(x, y, peak));
    }
    auto render = [&](StarField& field, std::vector<FieldStar>& stars) {
        stars = onLine;
        // Other stars away from the line.
        std::mt19937_64 others(c.seed + 1000);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int k = 0; k < 400; ++k) {
            const double x = 20.0 + (kLineWidth - 41) * u(others), y = 20.0 + (kLineHeight - 41) * u(others);
            const double across = std::fabs((x - x0) * uy - (y - y0) * ux);
            const double peak = 5.0 * kNoise * std::pow(80.0, u(others));
            if (across > 20.0 && ClearOf(stars, x, y, 20.0))
                stars.push_back(Moffat(x, y, peak));
        }
        for (const FieldStar& s : stars)
            field.AddStar(s);
    };
    StarField control(kLineWidth, kLineHeight, kSky, kReadNoise, c.seed);
    StarField lined(kLineWidth, kLineHeight, kSky, kReadNoise, c.seed);
    std::vector<FieldStar> stars, same;
    render(control, stars);
    render(lined, same);
    lined.AddTrail(x0, y0, x0 + 2.0 * reach * ux, y0 + 2.0 * reach * uy, c.amplitude, c.fwhm / kFwhmPerWidth);
    StarList without, with;
    without.settings.maxStars = with.settings.maxStars = 1000000;
    without.Detect(control.RenderSharedNoise(c.seed), false);
    with.Detect(lined.RenderSharedNoise(c.seed), false);
    const std::vector<bool> a0 = Found(without, onLine), a1 = Found(with, onLine);
    int foundWithout = 0, foundWith = 0, lost = 0;
    for (size_t s = 0; s < onLine.size(); ++s) {
        foundWithout += a0[s];
        foundWith += a1[s];
        lost += a0[s] && !a1[s];
    }
    const size_t straysWithout = Strays(without, stars).size(), straysWith = Strays(with, stars).size();
    std::cout << "[ on faint ] " << c.name << ": " << foundWith << " of " << onLine.size()
              << " stars on the line found (without it " << foundWithout << ", " << lost << " of those lost); "
              << straysWith << " detections at no star (without the line " << straysWithout << ")\n";
    ASSERT_GT(onLine.size(), 40u);
    ASSERT_GE(foundWithout, 0.95 * static_cast<double>(onLine.size()));
    EXPECT_LE(lost, 0.05 * foundWithout);
    EXPECT_LE(straysWith, straysWithout);
}

INSTANTIATE_TEST_SUITE_P(StarControlFrames, StarsOnFaintLines,
                         testing::Values(FaintLineCase{"Px07Adu120At10", 0.7, 120.0, 10.0, 21},
                                         FaintLineCase{"Px1Adu200At35", 1.0, 200.0, 35.0, 22},
                                         FaintLineCase{"Px1Adu300At95", 1.0, 300.0, 95.0, 23},
                                         FaintLineCase{"Px15Adu250At0", 1.5, 250.0, 0.0, 24},
                                         FaintLineCase{"Px15Adu400At125", 1.5, 400.0, 125.0, 25},
                                         FaintLineCase{"Px2Adu600At60", 2.0, 600.0, 60.0, 26},
                                         FaintLineCase{"Px2Adu150At160", 2.0, 150.0, 160.0, 27}),
                         NamedCaseName());

namespace {

struct DashedLineCase {
    const char* name;
    double fwhm;      // of the dashes' profile across, px
    double amplitude; // their peak above the sky, ADU
    double degrees;   // to the pixel rows, through the frame's middle
    double dash, gap; // lengths along the line, px
    uint32_t seed;
};

void PrintTo(const DashedLineCase& c, std::ostream* os) { *os << c.name; }

class StarsOnDashedLines : public testing::TestWithParam<DashedLineCase> {};

} // namespace

// A faint dashed line (a blinking satellite or an aircraft) across a frame
// of stars and hot pixels, beside its control without the dashes: the
// dashes' ends add at most one detection the control lacks in five dashes
// (there were one in two), while stars at a dash's end, in its middle and
// beside it are found as without the dashes, but for a few of the faintest.
TEST_P(StarsOnDashedLines, AddNoStarAtTheDashEnds)
{
    const DashedLineCase& c = GetParam();
    const double a = c.degrees * M_PI / 180.0, ux = std::cos(a), uy = std::sin(a);
    const double reach = std::hypot(0.5 * kLineWidth, 0.5 * kLineHeight) + 20.0;
    const double x0 = 0.5 * kLineWidth - reach * ux, y0 = 0.5 * kLineHeight - reach * uy;
    const double period = c.dash + c.gap;
    const double localNoise = std::sqrt(kNoise * kNoise + c.amplitude);
    std::mt19937_64 rng(c.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Every third dash has a star at one of its ends, every third one in
    // its middle and every third one 4 to 6 px beside it.
    std::vector<FieldStar> planted;
    int k = 0;
    for (double t = period; t < 2.0 * reach - period; t += period, ++k) {
        double along = t, across = 0.0;
        if (k % 3 == 0)
            along = t + (unit(rng) < 0.5 ? 0.0 : c.dash) + 2.0 * unit(rng) - 1.0;
        else if (k % 3 == 1)
            along = t + 0.5 * c.dash;
        else
            along = t + c.dash * unit(rng), across = (unit(rng) < 0.5 ? -1.0 : 1.0) * (4.0 + 2.0 * unit(rng));
        const double x = x0 + ux * along - uy * across, y = y0 + uy * along + ux * across;
        const double peak = localNoise * 5.0 * std::pow(8.0, unit(rng));
        if (x >= 20 && y >= 20 && x <= kLineWidth - 21 && y <= kLineHeight - 21)
            planted.push_back(Moffat(x, y, peak));
    }
    auto render = [&](StarField& field, std::vector<FieldStar>& stars) {
        stars = planted;
        std::mt19937_64 others(c.seed + 1000);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int n = 0; n < 400; ++n) {
            const double x = 20.0 + (kLineWidth - 41) * u(others), y = 20.0 + (kLineHeight - 41) * u(others);
            const double across = std::fabs((x - x0) * uy - (y - y0) * ux);
            const double peak = 5.0 * kNoise * std::pow(80.0, u(others));
            if (across > 20.0 && ClearOf(stars, x, y, 20.0))
                stars.push_back(Moffat(x, y, peak));
        }
        for (int n = 0; n < 40; ++n)
            field.AddHotPixel(10 + static_cast<int32_t>((kLineWidth - 20) * u(others)),
                              10 + static_cast<int32_t>((kLineHeight - 20) * u(others)), 3000.0 + 20000.0 * u(others));
        for (const FieldStar& s : stars)
            field.AddStar(s);
    };
    StarField control(kLineWidth, kLineHeight, kSky, kReadNoise, c.seed);
    StarField dashed(kLineWidth, kLineHeight, kSky, kReadNoise, c.seed);
    std::vector<FieldStar> stars, same;
    render(control, stars);
    render(dashed, same);
    int dashes = 0;
    for (double t = 0.0; t < 2.0 * reach; t += period) {
        const double x = x0 + (t + 0.5 * c.dash) * ux, y = y0 + (t + 0.5 * c.dash) * uy;
        dashes += x >= 0 && y >= 0 && x < kLineWidth && y < kLineHeight;
        dashed.AddTrail(x0 + t * ux, y0 + t * uy, x0 + (t + c.dash) * ux, y0 + (t + c.dash) * uy, c.amplitude,
                        c.fwhm / kFwhmPerWidth);
    }
    StarList without, with;
    without.settings.maxStars = with.settings.maxStars = 1000000;
    without.Detect(control.RenderSharedNoise(c.seed), false);
    with.Detect(dashed.RenderSharedNoise(c.seed), false);
    const std::vector<bool> a0 = Found(without, planted), a1 = Found(with, planted);
    int foundWithout = 0, foundWith = 0, lost = 0;
    for (size_t s = 0; s < planted.size(); ++s) {
        foundWithout += a0[s];
        foundWith += a1[s];
        lost += a0[s] && !a1[s];
    }
    const auto straysWithout = Strays(without, stars), straysWith = Strays(with, stars);
    std::cout << "[ dashed   ] " << c.name << ": " << foundWith << " of " << planted.size()
              << " stars at, on and beside the dashes found (without them " << foundWithout << ", " << lost
              << " of those lost); " << straysWith.size() << " detections at no star (without the dashes "
              << straysWithout.size() << ") on " << dashes << " dashes";
    for (const auto& s : straysWith)
        std::cout << " (" << s.first << ", " << s.second << ")";
    std::cout << "\n";
    ASSERT_GT(planted.size(), 20u);
    ASSERT_GE(foundWithout, 0.95 * static_cast<double>(planted.size()));
    // The faintest stars at a dash's end are judged against the dash's
    // light and may be lost (a few in a hundred, as beside unbroken lines);
    // a lump of the dashes' noise next to an end now and then still passes
    // as a star (before, one at every second dash).
    EXPECT_LE(lost, 0.1 * foundWithout);
    EXPECT_LE(static_cast<double>(straysWith.size()), static_cast<double>(straysWithout.size()) + dashes / 5.0);
}

INSTANTIATE_TEST_SUITE_P(StarControlFrames, StarsOnDashedLines,
                         testing::Values(DashedLineCase{"Px1Adu200At20Dash30Gap20", 1.0, 200.0, 20.0, 30.0, 20.0, 41},
                                         DashedLineCase{"Px15Adu300At70Dash40Gap30", 1.5, 300.0, 70.0, 40.0, 30.0, 42},
                                         DashedLineCase{"Px2Adu150At135Dash25Gap25", 2.0, 150.0, 135.0, 25.0, 25.0, 43},
                                         DashedLineCase{"Px1Adu400At0Dash60Gap15", 1.0, 400.0, 0.0, 60.0, 15.0, 44},
                                         DashedLineCase{"Px07Adu250At100Dash20Gap40", 0.7, 250.0, 100.0, 20.0, 40.0, 45}),
                         NamedCaseName());

}  // namespace ORV_UNITY_ID
