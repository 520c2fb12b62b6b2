// End to end on seeded synthetic frames: stars detected in a master and a
// transformed frame with the same noise model, matched through the front
// end; the recovered order-1 transform against the generator's, and the
// residual scatter of the pairs against the scatter of the centroids.
#include "align/MatchToMaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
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

}  // namespace ORV_UNITY_ID
