// The profile fit's records of candidates like users' frames hold, word for
// word: every figure to 17 digits against the digests the fit gave before
// its walks were evaluated in blocks and its exponentials kept for the
// measures after it. One fitter measures all candidates in turn, twice (as
// a detection's thread does), and a fresh fitter each: the same records.
#include "align/StarProfileFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "StarField.h"

namespace ORV_UNITY_ID {

namespace {

uint64_t MixText(uint64_t h, const char* text)
{
    for (; *text; ++text) {
        h ^= static_cast<unsigned char>(*text);
        h *= 1099511628211ULL;
    }
    return h;
}

// The digest of a measurement: whether it is a star, and then every figure.
uint64_t RecordDigest(bool star, const StarRecord& r)
{
    uint64_t h = MixText(14695981039346656037ULL, star ? "star;" : "none;");
    if (!star)
        return h;
    for (const double v : {r.amplitude, r.fwhm, r.eccentricity, r.angle, r.deformation, r.x, r.y}) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g;", v);
        h = MixText(h, text);
    }
    return h;
}

struct Candidate {
    const char* name;
    int32_t column, row;
};

// A frame 200 x 64 on a sky rising 15 % across it, with read and photon
// noise, and beside each other: a plain star, a blend, a star with a hot
// pixel beside it, a saturated star, stars with hot pixels inside their
// profile (left out after the first fit), an elongated star, a narrow one,
// one with wide wings, a star on a satellite trail and one beside it, sky
// alone, and a star at a plane step's half pixel.
struct DigestField {
    DigestField() : field(200, 64, 1000.0, 6.0, 11)
    {
        field.AddSkyGradient(0.15, 0.4);
        field.AddStar({20.3, 16.2, 15000.0, 1.6});
        field.AddStar({50.2, 16.4, 12000.0, 1.7});
        field.AddStar({53.1, 17.5, 6000.0, 1.6});
        field.AddStar({80.4, 15.7, 15000.0, 1.6});
        field.AddHotPixel(82, 16, 25000.0);
        field.AddStar({110.1, 16.3, 90000.0, 1.8});
        field.AddStar({140.3, 16.1, 20000.0, 2.0});
        field.AddHotPixel(141, 17, 2500.0);
        field.AddStar({170.4, 16.6, 9000.0, 1.9});
        field.AddHotPixel(169, 15, 1500.0);
        field.AddHotPixel(172, 17, 1200.0);
        FieldStar elongated{20.2, 45.3, 11000.0, 2.2};
        elongated.minorWidth = 1.4;
        elongated.angle = 0.5;
        field.AddStar(elongated);
        field.AddStar({50.3, 45.2, 7000.0, 0.9});
        FieldStar wings{80.1, 44.8, 14000.0, 1.7};
        wings.moffatBeta = 2.5;
        field.AddStar(wings);
        field.AddTrail(95.0, 30.0, 125.0, 60.0, 900.0, 1.0);
        field.AddStar({110.4, 45.1, 8000.0, 1.6});
        field.AddStar({115.6, 41.3, 5000.0, 1.6});
        field.AddStar({170.5, 45.5, 3000.0, 1.5});
        plane = field.Render();
    }

    // The brightest pixel about (x, y), as the search hands it on.
    Candidate Peak(const char* name, int32_t x, int32_t y) const
    {
        Candidate c{name, x, y};
        for (int32_t j = y - 1; j <= y + 1; ++j)
            for (int32_t i = x - 1; i <= x + 1; ++i)
                if (plane.At(i, j) > plane.At(c.column, c.row)) {
                    c.column = i;
                    c.row = j;
                }
        return c;
    }

    std::vector<Candidate> Candidates() const
    {
        return {Peak("Plain", 20, 16),     Peak("Blend", 50, 16),          Peak("BlendNeighbour", 53, 18),
                Peak("HotBeside", 80, 16), Peak("Saturated", 110, 16),    Peak("HotInside", 140, 16),
                Peak("TwoHotInside", 170, 17), Peak("Elongated", 20, 45), Peak("Narrow", 50, 45),
                Peak("Wings", 80, 45),     Peak("OnTrail", 110, 45),       Peak("BesideTrail", 116, 41),
                Peak("Faint", 170, 45),    {"SkyAlone", 150, 50},          {"TrailAlone", 100, 35}};
    }

    uint64_t Measure(StarProfileFit& fit, const Candidate& c, bool& star) const
    {
        StarRecord r;
        star = fit.Measure(plane, c.column, c.row, plane.At(c.column, c.row), r);
        return RecordDigest(star, r);
    }

    StarField field;
    StarPlane plane;
};

// The digests of the candidates, in the order of Candidates().
const uint64_t kDigests[] = {
    0x1a9d215f20bcc0dfULL, 0x834b41f331de1169ULL, 0x4e5b568b34da7180ULL, 0xcb834871a301378cULL,
    0x685f8bae8f16210aULL, 0x7d8c07e72e093ee5ULL, 0xb4581c885c7f74fdULL, 0x170f20303fb3d3bdULL,
    0xeed899ed9dc72bcdULL, 0xbca2e7a76ede11c1ULL, 0xf00f21cb830777c9ULL, 0xf0200d98a876ae2aULL,
    0x096fe5d5702cc416ULL, 0x73949271d5fbdbc0ULL, 0x73949271d5fbdbc0ULL,
};

} // namespace

TEST(StarProfileFitDigest, RecordsAsTheFitGaveThemBefore)
{
    const DigestField f;
    const std::vector<Candidate> candidates = f.Candidates();
    ASSERT_EQ(candidates.size(), std::size(kDigests));
    StarProfileFit shared(5, 1, 1);
    int stars = 0;
    for (int round = 0; round < 2; ++round)
        for (size_t k = 0; k < candidates.size(); ++k) {
            const Candidate& c = candidates[k];
            bool star = false;
            const uint64_t reused = f.Measure(shared, c, star);
            StarProfileFit fresh(5, 1, 1);
            bool freshStar = false;
            EXPECT_EQ(f.Measure(fresh, c, freshStar), reused) << c.name << ", round " << round;
            EXPECT_EQ(reused, kDigests[k]) << c.name << ": 0x" << std::hex << reused;
            stars += round == 0 && star;
        }
    // Most of them are stars; the sky, the trail and the candidates on a
    // line are not.
    EXPECT_GE(stars, 9);
}

// The same on a plane of binned steps (a step of two image pixels each way)
// and with a wider window.
TEST(StarProfileFitDigest, StepsAndWiderWindowAsBefore)
{
    const DigestField f;
    uint64_t h = 14695981039346656037ULL;
    for (const int32_t radius : {4, 7}) {
        StarProfileFit fit(radius, 2, 2);
        for (const Candidate& c : f.Candidates()) {
            if (c.column < radius + 1 || c.row < radius + 1 || c.row + radius + 1 > 64)
                continue;
            bool star = false;
            const uint64_t d = f.Measure(fit, c, star);
            char text[24];
            std::snprintf(text, sizeof text, "%llu;", static_cast<unsigned long long>(d));
            h = MixText(h, text);
        }
    }
    EXPECT_EQ(h, 0xa31dac85fc24d20fULL) << "0x" << std::hex << h;
}

}  // namespace ORV_UNITY_ID
