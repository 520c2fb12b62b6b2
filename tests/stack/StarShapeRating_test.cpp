// The default rating of aligned frames on seeded fields of Moffat stars whose
// FWHM varies by up to 12 % between frames: the noise in the measured shape
// of round stars must not unmark good frames, a frame trailed by one FWHM
// must lose its mark.
#include "stack/ImageListEntryTrans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "align/MatchSettings.h"
#include "align/StarList.h"
#include "stack/ImageListEntry.h"
#include "tests/align/StarField.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kSize = 480;
constexpr double kSky = 800.0;
constexpr double kReadNoise = 6.0;
constexpr double kBeta = 3.0;
constexpr double kMasterFwhm = 3.6;

struct CatalogueStar {
    double x, y, snr;
};

// Stars at least 30 px apart and 20 px inside the frame, peak SNR 20 to 400.
std::vector<CatalogueStar> Catalogue(uint32_t seed, int count)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> pos(40.0, kSize - 40.0), unit(0.0, 1.0);
    std::vector<CatalogueStar> stars;
    while (static_cast<int>(stars.size()) < count) {
        const double x = pos(rng), y = pos(rng);
        bool clear = true;
        for (const CatalogueStar& s : stars)
            clear = clear && std::hypot(s.x - x, s.y - y) >= 30.0;
        if (clear)
            stars.push_back({x, y, 20.0 * std::pow(20.0, unit(rng))});
    }
    return stars;
}

// One frame: the catalogue shifted by (dx, dy), Moffat stars of the given
// FWHM, each drawn along a trail of `trail` px at 30° when trail > 0 (the
// same light spread over the trail).
StarPlane Frame(StarField& field, const std::vector<CatalogueStar>& stars, double dx, double dy,
                double fwhm, double trail)
{
    const double noise = std::sqrt(kSky + kReadNoise * kReadNoise);
    // Moffat (1 + r²/w²)^-beta: FWHM = 2 w sqrt(2^(1/beta) - 1).
    const double width = fwhm / (2.0 * std::sqrt(std::pow(2.0, 1.0 / kBeta) - 1.0));
    const int steps = trail > 0.0 ? 13 : 1;
    for (const CatalogueStar& c : stars)
        for (int k = 0; k < steps; ++k) {
            const double along = steps > 1 ? trail * (k / (steps - 1.0) - 0.5) : 0.0;
            FieldStar s{c.x + dx + along * std::cos(M_PI / 6), c.y + dy + along * std::sin(M_PI / 6),
                        c.snr * noise / steps, width};
            s.moffatBeta = kBeta;
            field.AddStar(s);
        }
    return field.Render();
}

struct RatingCase {
    const char* name;
    uint32_t seed;
    int stars;
};

class DefaultRating : public testing::TestWithParam<RatingCase> {};

} // namespace

TEST_P(DefaultRating, KeepsRoundFramesAndDropsATrailedOne)
{
    const RatingCase& c = GetParam();
    const std::vector<CatalogueStar> catalogue = Catalogue(c.seed, c.stars);
    StarField masterField(kSize, kSize, kSky, kReadNoise, c.seed + 100);
    StarList master;
    ASSERT_GE(master.Detect(Frame(masterField, catalogue, 0.0, 0.0, kMasterFwhm, 0.0), false), c.stars - 1);

    std::mt19937_64 rng(c.seed + 7);
    std::uniform_real_distribution<double> shift(-15.0, 15.0), spread(-1.0, 1.0);
    int marked = 0;
    double worstDrift = 0.0;
    constexpr int kFrames = 16;
    for (int f = 0; f <= kFrames; ++f) {
        const bool trailed = f == kFrames;
        const double fwhm = kMasterFwhm * (1.0 + 0.12 * spread(rng));
        StarField field(kSize, kSize, kSky, kReadNoise, c.seed + 200 + uint32_t(f));
        StarList image;
        image.Detect(Frame(field, catalogue, shift(rng), shift(rng), fwhm, trailed ? fwhm : 0.0), false);
        MatchSettings settings;
        std::string message;
        ASSERT_EQ(image.MatchToMaster(master, settings, message), 0) << "frame " << f << ": " << message;
        ImageListEntry entry = GetDefaultEntry();
        ASSERT_TRUE(StoreMatchResult(image, entry, settings, 0, 0));
        if (trailed) {
            std::cout << "[ rating   ] " << c.name << " trailed: drift " << image.drift << ", eccentricity "
                      << image.meanEccentricity << ", rating " << entry.Mismatch / 256.0 << "\n";
            EXPECT_FALSE(entry.IsMarked()) << "drift " << image.drift;
            EXPECT_GT(image.drift, 0.5);
            EXPECT_NEAR(std::remainder(image.meanAngle - M_PI / 6, M_PI), 0.0, 5.0 * M_PI / 180.0);
            continue;
        }
        marked += entry.IsMarked();
        worstDrift = std::max(worstDrift, image.drift);
        EXPECT_TRUE(entry.IsMarked()) << "frame " << f << ": drift " << image.drift << ", rating "
                                      << entry.Mismatch / 256.0 << ", " << image.Count() << " stars";
        // Round stars share no elongation.
        EXPECT_LT(image.meanEccentricity, 0.15) << "frame " << f;
    }
    std::cout << "[ rating   ] " << c.name << ": " << marked << " of " << kFrames
              << " round frames marked, worst drift " << worstDrift << "\n";
}

INSTANTIATE_TEST_SUITE_P(StarShape, DefaultRating,
                         testing::Values(RatingCase{"TwentyStars", 11, 20}, RatingCase{"TwentyStarsSeed42", 42, 20},
                                         RatingCase{"TwentyStarsSeed49", 49, 20}, RatingCase{"ThirtyFiveStars", 13, 35},
                                         RatingCase{"EightyStars", 14, 80}),
                         [](const testing::TestParamInfo<RatingCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace ORV_UNITY_ID
