// Skies as users take them: vignetting without a flat (the corners at 30 %
// or 80 % of the centre), the glow of the moon or a town from a corner, a
// steep gradient. On seeded fields of isolated stars with hot pixels the
// default detection finds nine in ten stars of matched-filter SNR 20 to 50
// wherever they stand, and no star that is not there, with the star limit
// and without it.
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
constexpr int32_t kSize = 1536;

struct SkyShape {
    const char* name;
    uint32_t seed;
    double vignetting;   // depth: corners at 1 - depth of the centre's light
    double glow;         // ADU at the corner (0, 0)
    double gradient;     // share of the sky across the frame
};

void PrintTo(const SkyShape& c, std::ostream* os) { *os << c.name; }

// The matched-filter SNR of a planted star as the frame shows it (dimmed
// by the vignetting) over the sky's noise where it stands.
double SeenSnr(const StarField& field, const FieldStar& s)
{
    const double noise2 = field.SkyAt(s.x, s.y) + kReadNoise * kReadNoise;
    const double t = field.Transmission(s.x, s.y);
    double snr2 = 0.0;
    for (int y = int(s.y) - 12; y <= int(s.y) + 12; ++y)
        for (int x = int(s.x) - 12; x <= int(s.x) + 12; ++x) {
            const double v = s.Value(x, y) * t;
            snr2 += v * v / (noise2 + v);
        }
    return std::sqrt(snr2);
}

// Stars at least 20 px from each other and from the hot pixels, peak SNR
// (over the undimmed sky's noise) log-uniform from 4 to 200, FWHM 3 to
// 4.5 px; hot pixels of 3000 to 40000 ADU.
StarField MakeSky(const SkyShape& c)
{
    StarField field(kSize, kSize, kSky, kReadNoise, c.seed);
    if (c.gradient > 0.0)
        field.AddSkyGradient(c.gradient, 0.6);
    if (c.vignetting > 0.0)
        field.Vignette(c.vignetting);
    if (c.glow > 0.0)
        field.AddCornerGlow(c.glow, 0.5 * std::hypot(kSize, kSize));
    const double noise = std::sqrt(kSky + kReadNoise * kReadNoise);
    std::uniform_real_distribution<double> pos(16.0, kSize - 16.0), unit(0.0, 1.0);
    auto clear = [&](double x, double y) {
        for (const FieldStar& s : field.stars)
            if (std::hypot(s.x - x, s.y - y) < 20.0)
                return false;
        for (const auto& h : field.hotPixels)
            if (std::hypot(h.first - x, h.second - y) < 20.0)
                return false;
        return true;
    };
    while (field.hotPixels.size() < 150) {
        const double x = std::floor(pos(field.Rng())), y = std::floor(pos(field.Rng()));
        if (clear(x, y))
            field.AddHotPixel(int32_t(x), int32_t(y), 3000.0 + 37000.0 * unit(field.Rng()));
    }
    while (field.stars.size() < 320) {
        const double x = pos(field.Rng()), y = pos(field.Rng());
        if (!clear(x, y))
            continue;
        const double snr = 4.0 * std::pow(50.0, unit(field.Rng()));
        const double fwhm = 3.0 + 1.5 * unit(field.Rng());
        field.AddStar(FieldStar{x, y, snr * noise, fwhm / 1.66511});
    }
    return field;
}

class SkyShapes : public testing::TestWithParam<SkyShape> {};

} // namespace

TEST_P(SkyShapes, FindsTheFaintStarsEverywhereAndNoGlowAsStars)
{
    const SkyShape& c = GetParam();
    StarField field = MakeSky(c);
    const StarPlane plane = field.Render();
    for (const int32_t limit : {1000, 100000}) {
        StarList list;
        list.settings.maxStars = limit;
        list.Detect(plane, false);
        std::vector<bool> found(field.stars.size(), false);
        int unplanted = 0;
        for (int32_t k = 0; k < list.Count(); ++k) {
            const double x = list.Star(k).x + kSize / 2, y = list.Star(k).y + kSize / 2;
            bool planted = false;
            for (size_t s = 0; s < field.stars.size(); ++s)
                if (std::hypot(field.stars[s].x - x, field.stars[s].y - y) < 1.5)
                    found[s] = planted = true;
            if (!planted) {
                ++unplanted;
                ADD_FAILURE() << "no star at " << x << ", " << y << " (sky " << field.SkyAt(x, y) << ")";
            }
        }
        int faint = 0, faintFound = 0, bright = 0, brightFound = 0;
        for (size_t s = 0; s < field.stars.size(); ++s) {
            const double snr = SeenSnr(field, field.stars[s]);
            if (snr >= 20.0 && snr < 50.0) {
                ++faint;
                faintFound += found[s];
            } else if (snr >= 50.0) {
                ++bright;
                brightFound += found[s];
            }
        }
        std::cout << "[ sky      ] " << c.name << ", limit " << limit << ": " << faintFound << " of " << faint
                  << " stars of SNR 20-50, " << brightFound << " of " << bright << " above, " << unplanted
                  << " not planted\n";
        ASSERT_GT(faint, 20);
        EXPECT_GE(faintFound, 0.9 * faint) << "limit " << limit;
        EXPECT_EQ(brightFound, bright) << "limit " << limit;
        EXPECT_EQ(unplanted, 0) << "limit " << limit;
    }
}

INSTANTIATE_TEST_SUITE_P(StarSkyShapes, SkyShapes,
                         testing::Values(SkyShape{"Flat", 61, 0.0, 0.0, 0.0},
                                         SkyShape{"CornersAt30Percent", 62, 0.7, 0.0, 0.0},
                                         SkyShape{"CornersAt80Percent", 63, 0.2, 0.0, 0.0},
                                         SkyShape{"Glow1500FromACorner", 64, 0.0, 1500.0, 0.0},
                                         SkyShape{"Glow6000FromACorner", 65, 0.0, 6000.0, 0.0},
                                         SkyShape{"VignettedWithGlow", 66, 0.5, 3000.0, 0.0},
                                         SkyShape{"SteepGradient", 67, 0.0, 0.0, 1.5}),
                         [](const testing::TestParamInfo<SkyShape>& info) { return std::string(info.param.name); });

}  // namespace ORV_UNITY_ID
