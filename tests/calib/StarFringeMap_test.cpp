/*
 * Checks a map of three bytes per pixel against hand-worked values and a slow reference. Byte 0 is
 * an envelope: the pixel's brightness, raised towards brighter neighbours in a disc, less so the
 * farther away they lie. Byte 1 is the mean of the pixel and its darker neighbours, byte 2 the
 * pixel itself. The tests fill a row-major Sky, pass its buffer to Build with a radius and a key
 * number, and read the result through At. The last test covers when a built map still fits a
 * request.
 */
#include "calib/StarFringeMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

struct Sky {
    uint32_t w, h;
    std::vector<uint8_t> b;
    Sky(uint32_t w_, uint32_t h_, uint8_t level) : w(w_), h(h_), b(size_t(w_) * h_, level) {}
    uint8_t& At(uint32_t x, uint32_t y) { return b[size_t(y) * w + x]; }
};

// The map of one pixel by the definition: the disc of rows |dy| <= r with
// columns |dx| <= floor(sqrt(r^2 - dy^2)), clipped to the image.
void Reference(const Sky& s, int r, uint32_t x, uint32_t y, int out[3])
{
    const int D = s.b[size_t(y) * s.w + x];
    int sum = D, count = 1, L = D;
    for (int dy = -r; dy <= r; ++dy) {
        const int M = int(std::floor(std::sqrt(double(r * r - dy * dy))));
        for (int dx = -M; dx <= M; ++dx) {
            // Signed 64 bit lets x + dx go below zero at the left and top borders, where unsigned
            // arithmetic would wrap round.
            const int64_t nx = int64_t(x) + dx, ny = int64_t(y) + dy;
            if (nx < 0 || ny < 0 || nx >= s.w || ny >= s.h || (dx == 0 && dy == 0))
                continue;
            const int N = s.b[size_t(ny) * s.w + nx];
            if (N < D) {
                sum += N;
                ++count;
            } else if (N > L) {
                // K is 1 at distance 1 and falls to 1/r at distance r. Since K never exceeds 1, a
                // neighbour no brighter than L could not raise L, so skipping it loses nothing.
                const double K = 1.0 + (1.0 - std::sqrt(double(dx * dx + dy * dy))) / r;
                L = std::max(L, D + int(std::floor((N - D) * K)));
            }
        }
    }
    out[0] = L;
    // The division truncates; count starts at 1 for the pixel itself, so it cannot be zero.
    out[1] = sum / count;
    out[2] = D;
}

TEST(StarFringeMap, SingleStarOnFlatSky)
{
    Sky s(15, 11, 10);
    s.At(7, 5) = 255;
    StarFringeMap m;
    m.Build(s.b.data(), s.w, s.h, 3, 0);
    ASSERT_EQ(m.Width(), 15u);
    ASSERT_EQ(m.Height(), 11u);
    const uint8_t* core = m.At(7, 5);
    EXPECT_EQ(core[0], 255);
    EXPECT_EQ(core[1], (255 + 10 * 28) / 29); // the pixel and the 28 darker ones of the disc
    EXPECT_EQ(core[2], 255);
    for (auto [x, y] : {std::pair{6u, 5u}, {8u, 5u}, {7u, 4u}, {7u, 6u}}) {
        EXPECT_EQ(m.At(x, y)[0], 255);
        EXPECT_EQ(m.At(x, y)[1], 10);
        EXPECT_EQ(m.At(x, y)[2], 10);
    }
    // Distance 2 at radius 3 gives K = 2/3: 10 + floor(245 * 2/3) = 10 + 163. Distance 3 gives K =
    // 1/3: 10 + 81 = 91.
    EXPECT_EQ(m.At(5, 5)[0], 173);
    EXPECT_EQ(m.At(9, 5)[0], 173);
    EXPECT_EQ(m.At(4, 5)[0], 91);
    EXPECT_EQ(m.At(7, 8)[0], 91);
    EXPECT_EQ(m.At(3, 5)[0], 10); // outside the disc
    // Distance sqrt(8): row 2 of the disc covers |dx| <= 2.
    EXPECT_EQ(m.At(9, 7)[0], 10 + int(std::floor(245 * (1.0 + (1.0 - std::sqrt(8.0)) / 3))));
    EXPECT_EQ(m.At(10, 7)[0], 10);
}

TEST(StarFringeMap, RadiusOneIsTheFourNeighbours)
{
    Sky s(5, 5, 20);
    s.At(2, 2) = 200;
    StarFringeMap m;
    m.Build(s.b.data(), 5, 5, 1, 0);
    EXPECT_EQ(m.At(1, 2)[0], 200);
    EXPECT_EQ(m.At(2, 3)[0], 200);
    // For r = 1 the rows dy = -1 and +1 have a half width of floor(sqrt(0)) = 0, which leaves the
    // diagonals out.
    EXPECT_EQ(m.At(1, 1)[0], 20);
    EXPECT_EQ(m.At(2, 2)[1], (200 + 4 * 20) / 5);
}

TEST(StarFringeMap, FlatImageEnvelopeEqualsBackgroundEqualsBrightness)
{
    Sky s(9, 7, 77);
    StarFringeMap m;
    m.Build(s.b.data(), 9, 7, 4, 0);
    for (uint32_t y = 0; y < 7; ++y)
        for (uint32_t x = 0; x < 9; ++x) {
            EXPECT_EQ(m.At(x, y)[0], 77);
            EXPECT_EQ(m.At(x, y)[1], 77);
            EXPECT_EQ(m.At(x, y)[2], 77);
        }
}

TEST(StarFringeMap, RandomFieldMatchesTheDefinitionAtBordersToo)
{
    std::mt19937 rng(3);
    for (int r : {1, 2, 5}) {
        Sky s(23, 17, 0);
        for (auto& v : s.b)
            v = uint8_t(rng() % 60 + (rng() % 13 == 0 ? 150 : 0));
        StarFringeMap m;
        m.Build(s.b.data(), s.w, s.h, int16_t(r), 0);
        for (uint32_t y = 0; y < s.h; ++y)
            for (uint32_t x = 0; x < s.w; ++x) {
                int want[3];
                Reference(s, r, x, y, want);
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(m.At(x, y)[k], want[k]) << "r " << r << " x " << x << " y " << y << " byte " << k;
            }
    }
}

TEST(StarFringeMap, KeyAndSizeDecideReuse)
{
    Sky s(4, 3, 5);
    StarFringeMap m;
    EXPECT_FALSE(m.Matches(2, 0, 4, 3));
    m.Build(s.b.data(), 4, 3, 2, 7);
    EXPECT_TRUE(m.Matches(2, 7, 4, 3));
    EXPECT_FALSE(m.Matches(3, 7, 4, 3));
    EXPECT_FALSE(m.Matches(2, 8, 4, 3));
    // Swapped sides have the same 12 pixels, so comparing the pixel count alone would not do.
    EXPECT_FALSE(m.Matches(2, 7, 3, 4));
    m.Free();
    EXPECT_TRUE(m.Empty());
    EXPECT_FALSE(m.Matches(2, 7, 4, 3));
}

} // namespace

}  // namespace ORV_UNITY_ID
