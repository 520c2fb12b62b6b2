// A crowded field, on a seeded sky as users' frames have it: the isolated
// stars are found as in a sparse one, and no star that is not there.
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
const double kNoise = std::sqrt(kSky + kReadNoise * kReadNoise);

// The matched-filter SNR of a star over the sky's noise.
double MatchedSnr(const FieldStar& s)
{
    const double noise2 = kSky + kReadNoise * kReadNoise;
    double snr2 = 0.0;
    for (int y = int(s.y) - 12; y <= int(s.y) + 12; ++y)
        for (int x = int(s.x) - 12; x <= int(s.x) + 12; ++x) {
            const double v = s.Value(x, y);
            snr2 += v * v / (noise2 + v);
        }
    return std::sqrt(snr2);
}

} // namespace

// A field as crowded as 5000 stars in 12 megapixels, a sixth of them with a
// close companion: nine in ten isolated stars of SNR 20 to 50 are found
// (blends need not be split), and no star that is not there.
TEST(StarCrowded, FindsTheIsolatedStarsAsInASparseField)
{
    constexpr int32_t kSize = 1536;
    StarField field(kSize, kSize, kSky, kReadNoise, 91);
    const size_t n = size_t(5000.0 * kSize * kSize / 12e6);
    for (FieldStar s : RealisticCatalogue(92, n, kSize / 2.0, kSize / 2.0, kNoise, 5.0, 500.0, 1.0 / 6)) {
        s.x += kSize / 2.0, s.y += kSize / 2.0;
        field.AddStar(s);
    }
    const StarPlane plane = field.Render();
    for (const int32_t limit : {1000, 100000}) {
        StarList list;
        list.settings.maxStars = limit;
        list.Detect(plane, false);
        std::vector<bool> found(field.stars.size(), false);
        int unexplained = 0;
        for (int32_t k = 0; k < list.Count(); ++k) {
            const double x = list.Star(k).x + kSize / 2, y = list.Star(k).y + kSize / 2;
            bool star = false;
            for (size_t s = 0; s < field.stars.size(); ++s)
                if (std::hypot(field.stars[s].x - x, field.stars[s].y - y) < 2.0)
                    found[s] = star = true;
            // A blended pair may be found as one star between its two.
            for (size_t s = 0; s < field.stars.size() && !star; ++s)
                for (size_t o = 0; o < field.stars.size() && !star; ++o)
                    star = o != s &&
                           std::hypot(field.stars[s].x - field.stars[o].x, field.stars[s].y - field.stars[o].y) < 8.0 &&
                           std::hypot(field.stars[s].x - x, field.stars[s].y - y) < 4.0;
            unexplained += !star;
        }
        int isolated = 0, isolatedFound = 0;
        for (size_t s = 0; s < field.stars.size(); ++s) {
            const FieldStar& f = field.stars[s];
            if (f.x < 12 || f.y < 12 || f.x > kSize - 13 || f.y > kSize - 13)
                continue;
            const double snr = MatchedSnr(f);
            if (snr < 20.0 || snr >= 50.0)
                continue;
            bool alone = true;
            for (size_t o = 0; o < field.stars.size() && alone; ++o)
                alone = o == s || std::hypot(f.x - field.stars[o].x, f.y - field.stars[o].y) >= 10.0;
            if (!alone)
                continue;
            ++isolated;
            isolatedFound += found[s];
        }
        std::cout << "[ crowded  ] limit " << limit << ": " << isolatedFound << " of " << isolated
                  << " isolated stars of SNR 20-50, " << list.Count() << " listed, " << unexplained
                  << " not planted\n";
        if (limit > 1000) {
            EXPECT_GE(isolatedFound, 0.9 * isolated);
        }
        EXPECT_EQ(unexplained, 0) << "limit " << limit;
    }
}

}  // namespace ORV_UNITY_ID
