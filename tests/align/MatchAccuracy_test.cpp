// End to end on seeded synthetic frames: stars detected in a master and a
// transformed frame with the same noise model, matched through the front
// end; the recovered order-1 transform against the generator's, and the
// residual scatter of the pairs against the scatter of the centroids; and
// the same on frames like users' (sky gradient, blends, hot pixels).
#include "align/MatchToMaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "StarField.h"
#include "align/StarList.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kSize = 1024;
constexpr double kSky = 1000.0, kReadNoise = 5.0;

struct AccuracyCase {
    const char* name;
    double dx, dy, degrees;
    double stretch; // x axis enlarged by this factor on top of the similarity
    int scalingMode;
    uint32_t seed;
    double maxMeanError;     // pixels
    double maxResidualRatio; // residual rms / centroid noise
};

void PrintTo(const AccuracyCase& c, std::ostream* os) { *os << c.name; }

// Catalogue positions, centred, at least 16 px apart; peak SNR 50 to 400.
std::vector<FieldStar> Catalogue(uint32_t seed, size_t n)
{
    return StarCatalogue(seed, n, 480.0, kSky, kReadNoise);
}

// The detected star nearest to a centred position, within 1 px.
const StarRecord* Nearest(const StarList& list, double x, double y)
{
    const StarRecord* best = nullptr;
    double bestD = 1.0;
    for (int32_t k = 0; k < list.Count(); ++k) {
        const double d = std::hypot(list.Star(k).x - x, list.Star(k).y - y);
        if (d < bestD) {
            bestD = d;
            best = &list.Star(k);
        }
    }
    return best;
}

class MatchAccuracy : public testing::TestWithParam<AccuracyCase> {};

} // namespace

TEST_P(MatchAccuracy, RecoversTheGeneratorsTransform)
{
    const AccuracyCase& c = GetParam();
    TRANS truth;
    truth.SetRotScale(c.dx, c.dy, c.degrees * M_PI / 180.0, 1.0);
    truth.B *= c.stretch;
    truth.J *= c.stretch;
    const std::vector<FieldStar> catalogue = Catalogue(c.seed, 360);
    const double half = kSize / 2;

    StarField masterField(kSize, kSize, kSky, kReadNoise, c.seed + 1);
    StarField imageField(kSize, kSize, kSky, kReadNoise, c.seed + 2);
    std::vector<std::pair<FieldStar, FieldStar>> truePairs; // centred positions
    for (const FieldStar& s : catalogue) {
        FieldStar m = s, i = s;
        TransApply(truth, i.x, i.y, 1);
        m.x += half, m.y += half;
        masterField.AddStar(m);
        if (std::fabs(i.x) > half - 12 || std::fabs(i.y) > half - 12)
            continue;
        truePairs.push_back({s, i});
        i.x += half, i.y += half;
        imageField.AddStar(i);
    }
    ASSERT_GE(truePairs.size(), 300u);
    StarList master, image;
    ASSERT_GE(master.Detect(masterField.Render(), false), 300);
    ASSERT_GE(image.Detect(imageField.Render(), false), 300);

    MatchSettings settings;
    settings.scalingMode = static_cast<int16_t>(c.scalingMode);
    std::string message;
    ASSERT_EQ(image.MatchToMaster(master, settings, message), 0) << message;
    const TRANS& found = settings.result.trans;
    EXPECT_EQ(found.order, 1);

    // Mean position error over a grid of the frame.
    double errorSum = 0.0;
    int points = 0;
    for (double x = -half; x <= half; x += kSize / 16.0)
        for (double y = -half; y <= half; y += kSize / 16.0) {
            double fx = x, fy = y, tx = x, ty = y;
            TransApply(found, fx, fy, 1);
            TransApply(truth, tx, ty, 1);
            errorSum += std::hypot(fx - tx, fy - ty);
            ++points;
        }
    const double meanError = errorSum / points;

    // What the centroids allow: the scatter of (image error - master error)
    // over the detected pairs, measured against the generator's positions.
    double centroid2 = 0.0;
    int pairs = 0;
    for (const auto& [m, i] : truePairs) {
        const StarRecord* rm = Nearest(master, m.x, m.y);
        const StarRecord* ri = Nearest(image, i.x, i.y);
        if (!rm || !ri)
            continue;
        double mx = rm->x, my = rm->y;
        TransApply(truth, mx, my, 1);
        const double ex = (ri->x - i.x) - (mx - i.x), ey = (ri->y - i.y) - (my - i.y);
        centroid2 += ex * ex + ey * ey;
        ++pairs;
    }
    const double allowed = std::sqrt(centroid2 / (2.0 * pairs));
    const double residual = std::sqrt((found.sx * found.sx + found.sy * found.sy) / 2.0);
    std::cout << "[ accuracy ] " << c.name << ": " << found.nm << " pairs, mean grid error "
              << meanError << " px, residual rms " << residual << " px, centroid noise "
              << allowed << " px, ratio " << residual / allowed << "\n";
    RecordProperty("meanError", std::to_string(meanError));
    EXPECT_GE(found.nm, 300);
    EXPECT_LE(meanError, c.maxMeanError);
    EXPECT_LE(residual, c.maxResidualRatio * allowed);
}

// The least-squares linear fit (scaling mode 3) reaches the centroid noise.
// The similarity modes estimate rotation and scale as plain means over
// consecutive pairs, which weighs short, noisy difference vectors fully:
// their error is a few times larger, so they get the wider bounds.
INSTANTIATE_TEST_SUITE_P(
    EndToEnd, MatchAccuracy,
    testing::Values(AccuracyCase{"shifted", 13.37, -7.81, 0.35, 1.0, 3, 101, 0.005, 1.1},
                    AccuracyCase{"rotated", -40.2, 25.6, -1.2, 1.0, 3, 202, 0.005, 1.1},
                    AccuracyCase{"stretched", 5.5, 61.25, 2.0, 1.0005, 3, 303, 0.005, 1.1},
                    AccuracyCase{"similaritySnapped", -40.2, 25.6, -1.2, 1.0, 2, 202, 0.01, 1.3},
                    AccuracyCase{"similarityFree", 13.37, -7.81, 0.35, 1.0, 1, 404, 0.01, 1.3}),
    NamedCaseName());

// Frames as users take them: a sky rising 15 % across the sensor, stars at
// every separation with blended pairs, hot pixels beside the master's
// brightest stars and beside bright stars of the frame (all of them in both
// frames, as a sensor has them). On a rich field and on a sparse one, where
// the brightest star with a hot pixel beside it would carry the fit if it
// weighed by its SNR squared, the transform lands near the generator's.
struct UsersSkyCase {
    const char* name;
    uint32_t seed;
    double dx, dy, degrees;
    int32_t width, height;
    size_t stars, hotBeside;
    double maxMeanError; // px, over the frame
};

void PrintTo(const UsersSkyCase& c, std::ostream* os) { *os << c.name; }

class AlignmentOnUsersSkies : public testing::TestWithParam<UsersSkyCase> {};

TEST_P(AlignmentOnUsersSkies, LandsNearTheTrueTransform)
{
    const UsersSkyCase& c = GetParam();
    const int32_t kW = c.width, kH = c.height;
    TRANS truth;
    truth.SetRotScale(c.dx, c.dy, c.degrees * M_PI / 180.0, 1.0);
    const double noise = std::sqrt(kSky + kReadNoise * kReadNoise);
    const std::vector<FieldStar> catalogue =
        RealisticCatalogue(c.seed, c.stars, kW / 2 + 60, kH / 2 + 60, noise, 5.0, 500.0, 1.0 / 6);
    std::vector<FieldStar> seen; // as the frame shows them, centred
    for (FieldStar s : catalogue) {
        TransApply(truth, s.x, s.y, 1);
        seen.push_back(s);
    }
    std::vector<std::pair<int32_t, int32_t>> hot = HotPixelsBeside(catalogue, c.hotBeside, kW / 2, kH / 2, c.seed + 3);
    for (const auto& p : HotPixelsBeside(seen, c.hotBeside, kW / 2, kH / 2, c.seed + 4))
        hot.push_back(p);
    std::mt19937_64 rng(c.seed + 5);
    while (hot.size() < c.stars / 12)
        hot.push_back({int32_t(rng() % kW), int32_t(rng() % kH)});

    auto render = [&](const std::vector<FieldStar>& stars, uint32_t seed) {
        auto field = std::make_unique<StarField>(kW, kH, kSky, kReadNoise, seed);
        field->AddSkyGradient(0.15, 0.5);
        for (FieldStar s : stars) {
            s.x += kW / 2, s.y += kH / 2;
            if (s.x > -12 && s.y > -12 && s.x < kW + 12 && s.y < kH + 12)
                field->AddStar(s);
        }
        std::mt19937_64 values(seed);
        for (const auto& p : hot)
            if (p.first >= 0 && p.second >= 0 && p.first < kW && p.second < kH)
                field->AddHotPixel(p.first, p.second, 2000.0 * std::pow(20.0, double(values() % 1000) / 1000.0));
        return field;
    };
    const auto masterField = render(catalogue, c.seed + 1), imageField = render(seen, c.seed + 2);
    StarList master, image;
    ASSERT_GT(master.Detect(masterField->Render(), false), int32_t(c.stars / 3));
    ASSERT_GT(image.Detect(imageField->Render(), false), int32_t(c.stars / 3));
    MatchSettings settings;
    std::string message;
    ASSERT_EQ(image.MatchToMaster(master, settings, message), 0) << message;

    double errorSum = 0.0;
    int points = 0;
    for (double x = -kW / 2; x <= kW / 2; x += kW / 16.0)
        for (double y = -kH / 2; y <= kH / 2; y += kH / 16.0) {
            double fx = x, fy = y, tx = x, ty = y;
            TransApply(settings.result.trans, fx, fy, 1);
            TransApply(truth, tx, ty, 1);
            errorSum += std::hypot(fx - tx, fy - ty);
            ++points;
        }
    std::cout << "[ users    ] " << c.name << ": " << settings.result.trans.nr << " of " << settings.result.trans.nm
              << " pairs kept, mean grid error " << errorSum / points << " px\n";
    EXPECT_LE(errorSum / points, c.maxMeanError);
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, AlignmentOnUsersSkies,
    testing::Values(UsersSkyCase{"RichDithered", 611, 13.37, -7.81, 0.05, 2048, 1536, 1000, 6, 0.002},
                    UsersSkyCase{"RichTurned", 612, -40.2, 25.6, -0.9, 2048, 1536, 1000, 6, 0.002},
                    UsersSkyCase{"RichFarShifted", 613, 48.5, 31.25, 0.6, 2048, 1536, 1000, 6, 0.002},
                    UsersSkyCase{"SparseDithered", 621, 13.37, -7.81, 0.05, 1024, 768, 60, 1, 0.0074},
                    UsersSkyCase{"SparseTurned", 622, -40.2, 25.6, -0.9, 1024, 768, 60, 1, 0.0074},
                    UsersSkyCase{"SparseFarShifted", 623, 48.5, 31.25, 0.6, 1024, 768, 60, 1, 0.0074}),
    NamedCaseName());

}  // namespace ORV_UNITY_ID
