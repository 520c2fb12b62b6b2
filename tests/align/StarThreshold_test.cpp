// The detection threshold in the sky's noise: on seeded fields of Gaussian
// and Moffat stars with hot pixels, the default settings find nearly every
// isolated star above SNR 20 and no hot pixel, also where the sky rises
// across the frame; where more such stars exist than the star limit, the
// list is full and holds none below SNR 20.
#include "align/StarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "StarField.h"

namespace ORV_UNITY_ID {

namespace {

constexpr double kSky = 1000.0;
constexpr double kReadNoise = 5.0;

struct ThresholdField {
    StarField field;
    std::vector<double> snr; // peak SNR of each planted star
    StarPlane plane;
};

// Stars at least `apart` px from each other and from hot pixels, peak SNR
// log-uniform from 5 to 300, FWHM 3 to 4.5 px, every third a Moffat; hot
// pixels of 3000 to 40000 ADU; an optional nebula (a broad glow) and sky
// gradient (a share of the sky across the frame, rising along angle).
ThresholdField MakeField(uint32_t seed, int32_t size, size_t stars, size_t hot, double apart, double nebula,
                         double gradient = 0.0, double angle = 0.0)
{
    ThresholdField t{StarField(size, size, kSky, kReadNoise, seed), {}, {}};
    StarField& field = t.field;
    if (gradient > 0.0)
        field.AddSkyGradient(gradient, angle);
    const double noise = std::sqrt(kSky + kReadNoise * kReadNoise);
    std::uniform_real_distribution<double> pos(16.0, size - 16.0), unit(0.0, 1.0);
    if (nebula > 0.0) {
        FieldStar glow{size * 0.4, size * 0.6, nebula, size * 0.25};
        field.AddStar(glow);
        field.stars.pop_back(); // not a star to find
    }
    auto clear = [&](double x, double y) {
        for (const FieldStar& s : field.stars)
            if (std::hypot(s.x - x, s.y - y) < apart)
                return false;
        for (const auto& h : field.hotPixels)
            if (std::hypot(h.first - x, h.second - y) < apart)
                return false;
        return true;
    };
    while (field.hotPixels.size() < hot) {
        const double x = std::floor(pos(field.Rng())), y = std::floor(pos(field.Rng()));
        if (clear(x, y))
            field.AddHotPixel(int32_t(x), int32_t(y), 3000.0 + 37000.0 * unit(field.Rng()));
    }
    while (field.stars.size() < stars) {
        const double x = pos(field.Rng()), y = pos(field.Rng());
        if (!clear(x, y))
            continue;
        const double snr = 5.0 * std::pow(60.0, unit(field.Rng()));
        const double fwhm = 3.0 + 1.5 * unit(field.Rng());
        FieldStar s{x, y, snr * noise, fwhm / 1.66511};
        if (field.stars.size() % 3 == 0) {
            s.moffatBeta = 3.0;
            s.width = fwhm / (2.0 * std::sqrt(std::pow(2.0, 1.0 / 3.0) - 1.0));
        }
        field.AddStar(s);
        t.snr.push_back(snr);
    }
    t.plane = field.Render();
    return t;
}

// Index of the planted star within 1.5 px of a detected one, or -1.
int PlantedAt(const ThresholdField& t, const StarRecord& r)
{
    const double x = r.x + t.field.Width() / 2, y = r.y + t.field.Height() / 2;
    for (size_t k = 0; k < t.field.stars.size(); ++k)
        if (std::hypot(t.field.stars[k].x - x, t.field.stars[k].y - y) < 1.5)
            return static_cast<int>(k);
    return -1;
}

struct SparseCase {
    const char* name;
    uint32_t seed;
    double nebula; // peak of the glow, ADU
};

class SparseField : public testing::TestWithParam<SparseCase> {};

} // namespace

TEST_P(SparseField, FindsNineTenthsOfTheStarsAboveSnr20AndNoHotPixel)
{
    const SparseCase& c = GetParam();
    const ThresholdField t = MakeField(c.seed, 1024, 160, 150, 20.0, c.nebula);
    // The sky's noise, not the stars' and hot pixels' spread; a glow over
    // the field widens it (its light is part of the plane's sky).
    const double noise = std::sqrt(kSky + kReadNoise * kReadNoise);
    if (c.nebula > 0.0)
        EXPECT_LT(t.plane.skyNoise, 1.5 * noise);
    else
        EXPECT_NEAR(t.plane.skyNoise, noise, 1.0);
    StarList list;
    list.Detect(t.plane, false);
    std::vector<bool> found(t.snr.size(), false);
    for (int32_t k = 0; k < list.Count(); ++k) {
        const StarRecord& r = list.Star(k);
        const int planted = PlantedAt(t, r);
        if (planted >= 0)
            found[size_t(planted)] = true;
        for (const auto& h : t.field.hotPixels)
            EXPECT_GT(std::hypot(r.x + 512.0 - h.first, r.y + 512.0 - h.second), 2.0)
                << "hot pixel at " << h.first << ", " << h.second << " reported as a star";
    }
    int bright = 0, brightFound = 0;
    for (size_t k = 0; k < t.snr.size(); ++k)
        if (t.snr[k] >= 20.0) {
            ++bright;
            brightFound += found[k];
        }
    std::cout << "[ sparse   ] " << c.name << ": " << brightFound << " of " << bright
              << " stars above SNR 20 found, " << list.Count() << " reported; sky noise " << t.plane.skyNoise
              << ", plane sigma " << t.plane.sigma << "\n";
    EXPECT_GE(brightFound, 0.9 * bright);
}

INSTANTIATE_TEST_SUITE_P(StarThreshold, SparseField,
                         testing::Values(SparseCase{"Plain", 21, 0.0}, SparseCase{"OtherSeed", 22, 0.0},
                                         SparseCase{"FaintGlow", 23, 150.0}),
                         [](const testing::TestParamInfo<SparseCase>& info) {
                             return std::string(info.param.name);
                         });

// The matched-filter SNR of a planted star over the sky's noise where it
// stands.
double MatchedSnr(const StarField& field, const FieldStar& s)
{
    const double noise2 = field.SkyAt(s.x, s.y) + kReadNoise * kReadNoise;
    double snr2 = 0.0;
    for (int y = int(s.y) - 12; y <= int(s.y) + 12; ++y)
        for (int x = int(s.x) - 12; x <= int(s.x) + 12; ++x) {
            const double v = s.Value(x, y);
            snr2 += v * v / (noise2 + v);
        }
    return std::sqrt(snr2);
}

struct SkyCase {
    const char* name;
    uint32_t seed;
    double gradient, angle; // share of the sky across the frame; direction, radians
};

class SkyAcrossTheFrame : public testing::TestWithParam<SkyCase> {};

// Light pollution, moonlight or vignetting make the sky rise across the
// frame. The same stars and noise on a flat sky and on the sloping one: on
// the flat sky every isolated star above a matched-filter SNR of 20 is
// found, on the slope at least nine in ten, on neither a star that is not
// there or a hot pixel, and the centres are as close on the slope.
TEST_P(SkyAcrossTheFrame, FindsTheStarsWhereverTheSkyLies)
{
    const SkyCase& c = GetParam();
    struct Outcome {
        int bright = 0, found = 0, unplanted = 0;
        double centre2 = 0.0;
    } flat, sloping;
    for (Outcome* o : {&flat, &sloping}) {
        const bool slope = o == &sloping;
        const ThresholdField t = MakeField(c.seed, 1536, 260, 150, 20.0, 0.0, slope ? c.gradient : 0.0, c.angle);
        StarList list;
        list.settings.maxStars = 100000;
        list.Detect(t.plane, false);
        std::vector<const StarRecord*> found(t.snr.size(), nullptr);
        for (int32_t k = 0; k < list.Count(); ++k) {
            const int planted = PlantedAt(t, list.Star(k));
            if (planted >= 0)
                found[size_t(planted)] = &list.Star(k);
            else
                ++o->unplanted;
        }
        for (size_t k = 0; k < t.snr.size(); ++k) {
            const FieldStar& s = t.field.stars[k];
            if (MatchedSnr(t.field, s) < 20.0)
                continue;
            ++o->bright;
            if (const StarRecord* r = found[k]) {
                ++o->found;
                o->centre2 += std::pow(r->x + 768.0 - s.x, 2) + std::pow(r->y + 768.0 - s.y, 2);
            }
        }
    }
    const double flatRms = std::sqrt(flat.centre2 / flat.found), slopeRms = std::sqrt(sloping.centre2 / sloping.found);
    std::cout << "[ sky      ] " << c.name << ": flat " << flat.found << " of " << flat.bright << ", sloping "
              << sloping.found << " of " << sloping.bright << " above SNR 20, " << flat.unplanted << " / "
              << sloping.unplanted << " not planted; centre RMS " << flatRms << " / " << slopeRms << " px\n";
    EXPECT_EQ(flat.found, flat.bright);
    EXPECT_GE(sloping.found, 0.9 * sloping.bright);
    EXPECT_EQ(flat.unplanted, 0);
    EXPECT_EQ(sloping.unplanted, 0);
    EXPECT_LT(slopeRms, 1.1 * flatRms);
}

INSTANTIATE_TEST_SUITE_P(StarThreshold, SkyAcrossTheFrame,
                         testing::Values(SkyCase{"RisingAlongX", 51, 0.15, 0.0},
                                         SkyCase{"RisingToACorner", 52, 0.15, 0.8},
                                         SkyCase{"SteepFromBelow", 53, 0.3, -1.7}),
                         [](const testing::TestParamInfo<SkyCase>& info) {
                             return std::string(info.param.name);
                         });

// More stars above SNR 20 than the star limit of 1000: the brightest fill
// the list.
TEST(StarThreshold, DenseFieldFillsTheListWithStarsAboveSnr20)
{
    const ThresholdField t = MakeField(31, 1600, 2000, 100, 18.0, 0.0);
    StarList list;
    ASSERT_EQ(list.Detect(t.plane, false), 1000);
    int faint = 0, unplanted = 0;
    for (int32_t k = 0; k < list.Count(); ++k) {
        const int planted = PlantedAt(t, list.Star(k));
        if (planted < 0)
            ++unplanted;
        else if (t.snr[size_t(planted)] < 20.0)
            ++faint;
    }
    EXPECT_EQ(unplanted, 0);
    EXPECT_EQ(faint, 0);
}

// After the median the threshold counts in the smoothed plane's noise: the
// default settings reach stars of peak SNR 5 to 10 (a matched-filter SNR of
// about 12 to 30), still without a hot pixel or a star that is not there.
TEST(StarThreshold, FindsFaintStarsInTheSmoothedPlanesNoise)
{
    for (uint32_t seed : {41u, 42u}) {
        const ThresholdField t = MakeField(seed, 1024, 160, 150, 20.0, 0.0);
        StarList list;
        list.Detect(t.plane, false);
        std::vector<bool> found(t.snr.size(), false);
        int unplanted = 0;
        for (int32_t k = 0; k < list.Count(); ++k) {
            const int planted = PlantedAt(t, list.Star(k));
            if (planted >= 0)
                found[size_t(planted)] = true;
            else
                ++unplanted;
        }
        int faint = 0, faintFound = 0;
        for (size_t k = 0; k < t.snr.size(); ++k)
            if (t.snr[k] < 10.0) {
                ++faint;
                faintFound += found[k];
            }
        EXPECT_GE(faintFound, 0.9 * faint) << "seed " << seed;
        EXPECT_EQ(unplanted, 0) << "seed " << seed;
    }
}

}  // namespace ORV_UNITY_ID
