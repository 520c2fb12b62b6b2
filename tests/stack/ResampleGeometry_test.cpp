// Where the resampled frames land: star fields turned by up to one degree,
// stacked one by one through the accumulator with the very transform they
// were drawn with, show their stars where the master has them; and a frame
// that covers the output reaches its last column and row.
#include "stack/StackAccumulator.h"

#include "StackImages.h"
#include "image/ImageFileIter.h"
#include "stack/ImageListEntry.h"
#include "stack/StackCombineSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr int kSize = 256;
constexpr double kHalf = kSize / 2;
constexpr double kSky = 1000.0;

struct Star {
    double x, y; // centred master coordinates
};

std::vector<Star> Catalogue(uint32_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> jitter(-3.0, 3.0);
    std::vector<Star> stars;
    for (double y = -96.0; y <= 96.0; y += 24.0)
        for (double x = -96.0; x <= 96.0; x += 24.0)
            stars.push_back({x + jitter(rng), y + jitter(rng)});
    return stars;
}

// Round Gaussian stars (1/e radius 2 px) on a flat sky, sampled at pixel
// centres (pixel i at coordinate i), at the positions the transform maps
// the catalogue to.
Arry Render(const std::vector<Star>& stars, const TRANS& t)
{
    std::vector<std::pair<double, double>> at;
    for (const Star& s : stars) {
        double u = s.x, v = s.y;
        TransApply(t, u, v, 1);
        at.push_back({u + kHalf, v + kHalf});
    }
    return MakeFrame(kSize, kSize, [&](int x, int y) {
        double v = kSky;
        for (const auto& [sx, sy] : at) {
            const double d2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
            if (d2 < 100.0)
                v += 20000.0 * std::exp(-d2 / 4.0);
        }
        const uint16_t p = uint16_t(std::lround(v));
        return dRGB16Pixel(p, p, p);
    });
}

// The mean of one frame added alone, by output pixel (-1 where nothing
// was added).
std::vector<double> Resampled(const Arry& frame, const ImageListEntry& e)
{
    StackAccumulator acc;
    acc.SetSizeUnit(kSize, kSize);
    ImageFileIter it;
    EXPECT_TRUE(it.SetArray(&frame));
    EXPECT_TRUE(acc.AddFrame(it, e, nullptr, 0, nullptr));
    std::vector<double> out(size_t(kSize) * kSize, -1.0);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint32_t* c = acc.Cell(x, y);
            if (c[3])
                out[size_t(y) * kSize + x] = double(c[0]) / c[3];
        }
    return out;
}

// Background-subtracted centroid within reach px of a guess.
bool Centroid(const std::vector<double>& img, double gx, double gy, double& cx, double& cy, int reach = 6)
{
    double sw = 0.0, sx = 0.0, sy = 0.0;
    const int x0 = int(std::lround(gx)), y0 = int(std::lround(gy));
    for (int y = y0 - reach; y <= y0 + reach; ++y)
        for (int x = x0 - reach; x <= x0 + reach; ++x) {
            if (x < 0 || y < 0 || x >= kSize || y >= kSize)
                return false;
            const double v = img[size_t(y) * kSize + x];
            if (v < 0.0)
                return false;
            const double w = v - kSky;
            sw += w, sx += w * x, sy += w * y;
        }
    cx = sx / sw, cy = sy / sw;
    return true;
}

TEST(ResampleGeometry, TurnedFramesLandOnTheMastersStars)
{
    const std::vector<Star> stars = Catalogue(17);
    const TRANS identity;
    const Arry masterFrame = Render(stars, identity);
    const std::vector<double> master = Resampled(masterFrame, GetDefaultEntry());
    std::vector<std::pair<double, double>> reference;
    for (const Star& s : stars) {
        double x = 0, y = 0;
        ASSERT_TRUE(Centroid(master, s.x + kHalf, s.y + kHalf, x, y));
        reference.push_back({x, y});
    }
    std::mt19937_64 rng(2027);
    std::uniform_real_distribution<double> turn(-1.0, 1.0), shift(-4.0, 4.0);
    const int frames = 12;
    double sumRms = 0.0;
    for (int f = 0; f < frames; ++f) {
        ImageListEntry e = GetDefaultEntry();
        e.X = float(shift(rng) * 256.0);
        e.Y = float(shift(rng) * 256.0);
        // Every other frame turns by at least half a degree.
        const double degrees = f % 2 ? turn(rng) : (turn(rng) > 0 ? 0.5 : -0.5) + turn(rng) * 0.5;
        e.SetRotation(degrees * M_PI / 180.0);
        e.UpdateTrans();
        const std::vector<double> out = Resampled(Render(stars, e.Trans), e);
        double sum2 = 0.0;
        int n = 0;
        for (size_t k = 0; k < stars.size(); ++k) {
            double x = 0, y = 0;
            if (!Centroid(out, reference[k].first, reference[k].second, x, y))
                continue;
            sum2 += (x - reference[k].first) * (x - reference[k].first) +
                    (y - reference[k].second) * (y - reference[k].second);
            ++n;
        }
        ASSERT_GE(n, 60) << f;
        const double rms = std::sqrt(sum2 / n);
        sumRms += rms;
        EXPECT_LT(rms, 0.006) << "frame " << f << " turned " << degrees << " degrees";
    }
    const double mean = sumRms / frames;
    std::cout << "[ accuracy ] resampled star positions: mean RMS " << mean << " px\n";
    EXPECT_LE(mean, 0.004);
}

// The field as a camera binned k x k takes it, shifted by (dx, dy) master
// pixels: each frame pixel the mean of k x k pixels of the master's grid.
Arry RenderBinned(const std::vector<Star>& stars, int k, double dx, double dy)
{
    TRANS shift;
    shift.SetRotScale(dx, dy, 0.0, 1.0);
    const Arry fine = Render(stars, shift);
    return MakeFrame(kSize / k, kSize / k, [&](int x, int y) {
        double sum = 0.0;
        for (int j = 0; j < k; ++j)
            for (int i = 0; i < k; ++i)
                sum += FramePixel(fine, k * x + i, k * y + j).Red();
        const uint16_t p = uint16_t(std::lround(sum / (k * k)));
        return dRGB16Pixel(p, p, p);
    });
}

struct BinnedCase {
    const char* name;
    int k;
    double dx, dy;
};

void PrintTo(const BinnedCase& c, std::ostream* os) { *os << c.name; }

class BinnedFrames : public testing::TestWithParam<BinnedCase> {};

// A binned camera's frame in a list of the master's: the matcher finds its
// scale k and the shift that holds the binning's half pixel (a frame pixel's
// centre lies (k - 1) / 2 master pixels from the first master pixel it
// covers); stacked through that entry, its stars land on the master's.
TEST_P(BinnedFrames, LandOnTheMastersStars)
{
    const BinnedCase& c = GetParam();
    const std::vector<Star> stars = Catalogue(23);
    const std::vector<double> master = Resampled(Render(stars, TRANS()), GetDefaultEntry());
    ImageListEntry e = GetDefaultEntry();
    e.X = float((c.dx - 0.5 * (c.k - 1)) / c.k * 256.0);
    e.Y = float((c.dy - 0.5 * (c.k - 1)) / c.k * 256.0);
    e.Scaling = float(c.k);
    e.UpdateTrans();
    const std::vector<double> out = Resampled(RenderBinned(stars, c.k, c.dx, c.dy), e);
    double sum2 = 0.0, meanX = 0.0, meanY = 0.0;
    int n = 0;
    for (const Star& s : stars) {
        double mx = 0, my = 0, x = 0, y = 0;
        if (!Centroid(master, s.x + kHalf, s.y + kHalf, mx, my, 8) || !Centroid(out, mx, my, x, y, 8))
            continue;
        sum2 += (x - mx) * (x - mx) + (y - my) * (y - my);
        meanX += x - mx, meanY += y - my;
        ++n;
    }
    ASSERT_GE(n, 50);
    const double rms = std::sqrt(sum2 / n);
    std::cout << "[ accuracy ] " << c.name << ": RMS " << rms << " px, mean " << meanX / n << ", " << meanY / n
              << " px\n";
    EXPECT_LT(std::hypot(meanX / n, meanY / n), 0.002);
    EXPECT_LT(rms, 0.002);
}

INSTANTIATE_TEST_SUITE_P(ResampleGeometry, BinnedFrames,
                         testing::Values(BinnedCase{"TwoByTwo", 2, 0.0, 0.0},
                                         BinnedCase{"TwoByTwoShifted", 2, 1.3, -2.6},
                                         BinnedCase{"TwoByTwoFarShifted", 2, -7.7, 5.4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame of the output's size placed exactly (through the resampler, as
// in a combined stack or with a shift far below 1/512 pixel) fills every
// output pixel, the last column and row too.
struct CoverCase {
    const char* name;
    float x, y;
    bool combined;
};

class ResampleCoverage : public testing::TestWithParam<CoverCase> {};

TEST_P(ResampleCoverage, LastColumnAndRowAreSampled)
{
    const CoverCase& c = GetParam();
    StackAccumulator acc;
    acc.SetSizeUnit(7, 5);
    StackCombineSettings cs;
    if (c.combined)
        cs.Begin(0, acc);
    const Arry frame = GreyFrame(7, 5, 1000);
    ImageFileIter it;
    ASSERT_TRUE(it.SetArray(&frame));
    ImageListEntry e = GetDefaultEntry();
    e.X = c.x, e.Y = c.y;
    e.UpdateTrans();
    ASSERT_TRUE(acc.AddFrame(it, e, nullptr, 0, c.combined ? &cs : nullptr));
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 7; ++x) {
            if (c.combined) {
                EXPECT_EQ(acc.Colour()->Sum(x, y, 0), 1000u) << x << "," << y;
                EXPECT_EQ(acc.Colour()->Weight(x, y, 0), 256u) << x << "," << y;
            } else {
                const uint32_t* q = acc.Cell(x, y);
                EXPECT_EQ(q[0], 1000u) << x << "," << y;
                EXPECT_EQ(q[3], 1u) << x << "," << y;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(StackAccumulator, ResampleCoverage,
                         testing::Values(CoverCase{"CombinedInPlace", 0.0f, 0.0f, true},
                                         CoverCase{"TinyShift", 0.25f, -0.25f, false},
                                         CoverCase{"CombinedTinyShift", -0.25f, 0.25f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

}  // namespace ORV_UNITY_ID
