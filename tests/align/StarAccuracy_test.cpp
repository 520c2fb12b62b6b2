// Accuracy of detection and profile fits on seeded synthetic fields: centre
// errors against the Cramér-Rao bound of the field's own noise model, bias,
// widths, the drift of round and stretched stars, completeness among hot
// pixels and a satellite trail, and the same list whatever the number of
// threads.
#include "align/StarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

#include <omp.h>

#include "StarField.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

constexpr double kFwhmPerWidth = 1.66511;

// The smallest variance of an unbiased centre estimate (x, then y) for a
// Gaussian star on a flat sky, from the Fisher information of the five
// profile parameters; pixel variance = expected count (Poisson, gain 1) +
// read noise² + rounding (1/12).
std::pair<double, double> CramerRaoCentre(const FieldStar& s, double sky, double readNoise)
{
    double f[5][5] = {};
    const int cx = static_cast<int>(std::lround(s.x)), cy = static_cast<int>(std::lround(s.y));
    const double w2 = s.width * s.width;
    for (int j = cy - 12; j <= cy + 12; ++j)
        for (int i = cx - 12; i <= cx + 12; ++i) {
            const double dx = i - s.x, dy = j - s.y;
            const double e = std::exp(-(dx * dx + dy * dy) / w2);
            const double mu = sky + s.amplitude * e;
            const double var = mu + readNoise * readNoise + 1.0 / 12.0;
            const double d[5] = {1.0, e, s.amplitude * e * 2.0 * dx / w2,
                                 s.amplitude * e * 2.0 * dy / w2,
                                 s.amplitude * e * 2.0 * (dx * dx + dy * dy) / (w2 * s.width)};
            for (int a = 0; a < 5; ++a)
                for (int b = 0; b < 5; ++b)
                    f[a][b] += d[a] * d[b] / var;
        }
    // Inverse by Gauss-Jordan elimination (the matrix is positive definite).
    double inv[5][5] = {};
    for (int a = 0; a < 5; ++a)
        inv[a][a] = 1.0;
    for (int c = 0; c < 5; ++c) {
        const double p = f[c][c];
        for (int k = 0; k < 5; ++k) {
            f[c][k] /= p;
            inv[c][k] /= p;
        }
        for (int r = 0; r < 5; ++r) {
            if (r == c)
                continue;
            const double m = f[r][c];
            for (int k = 0; k < 5; ++k) {
                f[r][k] -= m * f[c][k];
                inv[r][k] -= m * inv[c][k];
            }
        }
    }
    return {inv[2][2], inv[3][3]};
}

// The detected star nearest to a planted one, within `reach` pixels.
const StarRecord* Nearest(const StarList& list, const StarField& field, const FieldStar& s,
                          double reach)
{
    const StarRecord* best = nullptr;
    double bestD = reach;
    for (int32_t k = 0; k < list.Count(); ++k) {
        const StarRecord& r = list.Star(k);
        const double d = std::hypot(r.x + field.Width() / 2 - s.x, r.y + field.Height() / 2 - s.y);
        if (d < bestD) {
            bestD = d;
            best = &r;
        }
    }
    return best;
}

struct CentreCase {
    const char* name;
    double sky;
    double readNoise;
    double amplitude;
    double limit; // RMS error / Cramér-Rao bound
};

void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.name; }

class CentreAccuracy : public testing::TestWithParam<CentreCase> {};

} // namespace

// 400 isolated Gaussian stars (FWHM 3.3 px) at random sub-pixel positions.
TEST_P(CentreAccuracy, ReachesTheCramerRaoBoundWithoutBias)
{
    const CentreCase& c = GetParam();
    StarField field(980, 980, c.sky, c.readNoise, 4711);
    std::uniform_real_distribution<double> phase(-0.5, 0.5);
    for (int gy = 0; gy < 20; ++gy)
        for (int gx = 0; gx < 20; ++gx)
            field.AddStar({34.0 + 48.0 * gx + phase(field.Rng()), 34.0 + 48.0 * gy + phase(field.Rng()),
                           c.amplitude, 2.0});
    const StarPlane plane = field.Render();
    StarList list;
    ASSERT_EQ(list.Detect(plane, false), 400);

    double err2 = 0.0, bound = 0.0, biasX = 0.0, biasY = 0.0, fwhm = 0.0;
    int found = 0;
    for (const FieldStar& s : field.stars) {
        const StarRecord* r = Nearest(list, field, s, 1.0);
        ASSERT_NE(r, nullptr);
        const double dx = r->x + 490.0 - s.x, dy = r->y + 490.0 - s.y;
        err2 += dx * dx + dy * dy;
        biasX += dx;
        biasY += dy;
        fwhm += r->fwhm;
        const auto crb = CramerRaoCentre(s, c.sky, c.readNoise);
        bound += crb.first + crb.second;
        ++found;
    }
    const double ratio = std::sqrt(err2 / bound);
    biasX /= found;
    biasY /= found;
    std::cout << "[ centre   ] " << c.name << ": RMS error " << std::sqrt(err2 / found / 2)
              << " px, bound " << std::sqrt(bound / found / 2) << " px, ratio " << ratio
              << ", bias " << biasX << ", " << biasY << ", mean FWHM " << fwhm / found << "\n";
    RecordProperty("ratio", std::to_string(ratio));
    EXPECT_LE(ratio, c.limit);
    EXPECT_LT(std::fabs(biasX), 0.01);
    EXPECT_LT(std::fabs(biasY), 0.01);
    EXPECT_NEAR(fwhm / found, kFwhmPerWidth * 2.0, 0.02 * kFwhmPerWidth * 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    StarAccuracy, CentreAccuracy,
    testing::Values(CentreCase{"SkyNoiseDominates", 20000.0, 5.0, 3500.0, 1.15},
                    CentreCase{"StarPhotonNoiseDominates", 10.0, 3.0, 30000.0, 1.35}),
    NamedCaseName());

namespace {

struct DriftFieldCase {
    const char* name;
    double minorWidth; // 0: round stars of 1/e radius 2 px
    double angleDeg;   // direction of the major axis (2.4 px)
    double snr;
};

void PrintTo(const DriftFieldCase& c, std::ostream* os) { *os << c.name; }

class FieldDrift : public testing::TestWithParam<DriftFieldCase> {};

} // namespace

// 300 stars at random sub-pixel positions. Round stars share no
// elongation: no drift. Stars stretched alike give the same drift along x,
// along y or obliquely, half their true eccentricity times their FWHM, and
// its direction.
TEST_P(FieldDrift, RoundStarsDoNotDriftStretchedOnesDoInTheirDirection)
{
    const DriftFieldCase& c = GetParam();
    const double noise = std::sqrt(1000.0 + 25.0);
    StarField field(1000, 800, 1000.0, 5.0, 2612);
    std::uniform_real_distribution<double> phase(-0.5, 0.5);
    for (int gy = 0; gy < 15; ++gy)
        for (int gx = 0; gx < 20; ++gx) {
            FieldStar s{25.0 + 50.0 * gx + phase(field.Rng()), 25.0 + 50.0 * gy + phase(field.Rng()),
                        c.snr * noise, c.minorWidth > 0.0 ? 2.4 : 2.0};
            s.minorWidth = c.minorWidth;
            s.angle = c.angleDeg * M_PI / 180.0;
            field.AddStar(s);
        }
    const StarPlane plane = field.Render();
    StarList list;
    ASSERT_EQ(list.Detect(plane, false), 300);
    std::cout << "[ drift    ] " << c.name << ": eccentricity " << list.meanEccentricity << ", direction "
              << list.meanAngle * 180.0 / M_PI << ", drift " << list.drift << "\n";
    if (c.minorWidth == 0.0) {
        EXPECT_LT(std::fabs(list.drift), 0.05);
        return;
    }
    const double eccentricity = std::sqrt(1.0 - std::pow(c.minorWidth / 2.4, 2));
    EXPECT_NEAR(list.meanEccentricity, eccentricity, 0.02);
    EXPECT_NEAR(list.drift, 0.5 * eccentricity * list.meanFwhm, 0.03);
    EXPECT_NEAR(std::remainder(list.meanAngle - c.angleDeg * M_PI / 180.0, M_PI), 0.0, 3.0 * M_PI / 180.0);
}

INSTANTIATE_TEST_SUITE_P(StarAccuracy, FieldDrift,
                         testing::Values(DriftFieldCase{"RoundFaint", 0.0, 0.0, 20.0},
                                         DriftFieldCase{"RoundBright", 0.0, 0.0, 500.0},
                                         DriftFieldCase{"AlongX", 2.0, 0.0, 100.0},
                                         DriftFieldCase{"NearlyAlongX", 2.0, 176.0, 100.0},
                                         DriftFieldCase{"AlongY", 2.0, 90.0, 100.0},
                                         DriftFieldCase{"Oblique", 2.0, 135.0, 100.0}),
                         NamedCaseName());

namespace {

// Stars of peak SNR 15 and above (Gaussian, every fifth a Moffat, FWHM 3.7
// to 4.5 px), optionally with hot pixels and a satellite trail, none of them
// closer than 14 px to another.
struct BusyField {
    BusyField(uint32_t seed, size_t stars, double snrSpan, size_t hot, bool trail)
        : field(1024, 1024, 1000.0, 5.0, seed)
    {
        const double noise = std::sqrt(1000.0 + 25.0);
        std::uniform_real_distribution<double> pos(20.0, 1004.0), unit(0.0, 1.0);
        if (trail)
            field.AddTrail(0.0, 130.0, 1023.0, 900.0, 400.0, 1.5);
        auto offTrail = [&](double x, double y) {
            // Distance from the trail's line through (0, 130) and (1023, 900).
            return !trail || std::fabs((y - 130.0) * 1023.0 - x * 770.0) / std::hypot(1023.0, 770.0) > 14.0;
        };
        auto clear = [&](double x, double y) {
            for (const FieldStar& s : field.stars)
                if (std::hypot(s.x - x, s.y - y) < 14.0)
                    return false;
            for (const auto& h : field.hotPixels)
                if (std::hypot(h.first - x, h.second - y) < 14.0)
                    return false;
            return offTrail(x, y);
        };
        while (field.stars.size() < stars) {
            const double x = pos(field.Rng()), y = pos(field.Rng());
            if (!clear(x, y))
                continue;
            FieldStar s{x, y, noise * 15.0 * std::pow(snrSpan, unit(field.Rng())),
                        2.2 + 0.5 * unit(field.Rng())};
            if (field.stars.size() % 5 == 0) {
                s.moffatBeta = 3.0;
                s.width *= std::sqrt(3.0); // about the same FWHM as the Gaussians
            }
            field.AddStar(s);
        }
        while (field.hotPixels.size() < hot) {
            const double x = std::floor(pos(field.Rng())), y = std::floor(pos(field.Rng()));
            if (clear(x, y))
                field.AddHotPixel(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                  3000.0 + 37000.0 * unit(field.Rng()));
        }
        plane = field.Render();
    }
    StarField field;
    StarPlane plane;
};

struct Found {
    int stars = 0, moffats = 0, moffatsFound = 0, all = 0;
    double moffatRms = 0.0;
};

Found Match(const StarList& list, const StarField& field)
{
    Found f;
    double err2 = 0.0;
    for (const FieldStar& s : field.stars) {
        const StarRecord* r = Nearest(list, field, s, 1.0);
        f.stars += r != nullptr;
        if (s.moffatBeta > 0.0) {
            ++f.moffats;
            if (r) {
                ++f.moffatsFound;
                err2 += std::pow(r->x + 512.0 - s.x, 2) + std::pow(r->y + 512.0 - s.y, 2);
            }
        }
    }
    f.moffatRms = std::sqrt(err2 / std::max(f.moffatsFound, 1) / 2);
    return f;
}

} // namespace

// The threshold counts the plane's own sigma, which stars and hot pixels
// raise; on a field of faint stars it is the sky's.
TEST(StarAccuracy, FindsFaintStarsAtTheDefaultSettings)
{
    BusyField busy(99, 100, 2.0, 0, false);
    StarList list;
    list.Detect(busy.plane, false);
    const Found f = Match(list, busy.field);
    std::cout << "[ field    ] " << f.stars << " of 100 stars of SNR 15 to 30, " << list.Count()
              << " reported, plane sigma " << busy.plane.sigma << ", Moffat RMS error "
              << f.moffatRms << " px\n";
    EXPECT_GE(f.stars, 95);
    EXPECT_GE(f.moffatsFound, 19);
    EXPECT_LT(f.moffatRms, 0.1);
}

class BusyFieldDetection : public testing::TestWithParam<int> {};

TEST_P(BusyFieldDetection, TakesNoHotPixelForAStar)
{
    BusyField busy(7, 300, 20.0, 150, true);
    StarList list;
    list.settings.medianRadius = GetParam();
    list.settings.threshold = 3.0;
    list.Detect(busy.plane, false);
    const Found f = Match(list, busy.field);
    std::cout << "[ field    ] median " << GetParam() << ": " << f.stars << " of 300 stars of SNR 15 to 300, "
              << list.Count() << " reported\n";
    EXPECT_GT(f.stars, 150);
    for (const auto& h : busy.field.hotPixels) {
        FieldStar at{static_cast<double>(h.first), static_cast<double>(h.second), 0.0};
        EXPECT_EQ(Nearest(list, busy.field, at, 3.0), nullptr)
            << "hot pixel at " << h.first << ", " << h.second;
    }
}

INSTANTIATE_TEST_SUITE_P(StarAccuracy, BusyFieldDetection, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Median" + std::to_string(info.param);
                         });

TEST(StarAccuracy, SameListWhateverTheThreads)
{
    BusyField busy(5, 300, 20.0, 150, true);
    StarList one, all;
    one.settings.maxStars = all.settings.maxStars = 120; // replacements and merges take part
    one.settings.threshold = all.settings.threshold = 3.0;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    one.Detect(busy.plane, false);
    omp_set_num_threads(std::max(threads, 4));
    all.Detect(busy.plane, false);
    omp_set_num_threads(threads);
    ASSERT_EQ(one.Count(), 120);
    ASSERT_EQ(all.Count(), one.Count());
    for (int32_t k = 0; k < one.Count(); ++k)
        EXPECT_EQ(std::memcmp(&one.Star(k), &all.Star(k), sizeof(StarRecord)), 0) << k;
    EXPECT_EQ(one.meanFwhm, all.meanFwhm);
    EXPECT_EQ(one.drift, all.drift);
}

}  // namespace ORV_UNITY_ID
