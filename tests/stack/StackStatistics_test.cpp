// Stacking seeded synthetic frames: the noise falls with the number of
// frames, and sigma clipping removes hot pixels and a satellite trail while
// the background keeps the mean of the Gaussian cut above at kappa sigma.
#include "stack/StackAccumulator.h"

#include "StackImages.h"
#include "image/ImageFileIter.h"
#include "stack/StackCombineSettings.h"

#include "stack/ImageListEntry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr double kLevel = 1000.0;
constexpr double kSigma = 10.0;

// Integer samples of a Gaussian (rounded, so their mean stays kLevel).
std::vector<uint16_t> Noise(int n, std::mt19937& rng)
{
    std::normal_distribution<double> g(kLevel, kSigma);
    std::vector<uint16_t> v(n);
    for (uint16_t& s : v)
        s = uint16_t(std::lround(g(rng)));
    return v;
}

Arry FrameOf(int w, int h, const std::vector<uint16_t>& v)
{
    return MakeFrame(w, h, [&](int x, int y) {
        const uint16_t s = v[size_t(y) * w + x];
        return dRGB16Pixel(s, s, s);
    });
}

bool AddFrame(StackAccumulator& acc, const Arry& frame, const ImageListEntry& e, StackCombineSettings* cs)
{
    ImageFileIter it;
    EXPECT_TRUE(it.SetArray(&frame));
    return acc.AddFrame(it, e, nullptr, 0, cs);
}

double StdDev(const std::vector<double>& v)
{
    double m = 0, q = 0;
    for (double x : v)
        m += x;
    m /= v.size();
    for (double x : v)
        q += (x - m) * (x - m);
    return std::sqrt(q / (v.size() - 1));
}

TEST(StackStatistics, MeanOfNFramesReducesNoiseBySqrtN)
{
    const int w = 96, h = 80, frames = 16;
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> shift(-3, 3);
    StackAccumulator acc;
    acc.SetSizeUnit(w - 8, h - 8);
    double single = 0;
    for (int k = 0; k < frames; ++k) {
        const std::vector<uint16_t> v = Noise(w * h, rng);
        if (k == 0)
            single = StdDev(std::vector<double>(v.begin(), v.end()));
        ImageListEntry e;
        e.X = float(shift(rng) * 256);
        e.Y = float(shift(rng) * 256);
        ASSERT_TRUE(AddFrame(acc, FrameOf(w, h, v), e, nullptr));
    }
    Arry out;
    ASSERT_EQ(acc.GetResult(0, 1.0, out), uint32_t(frames));
    std::vector<double> result;
    for (uint32_t y = 0; y < acc.Height(); ++y)
        for (uint32_t x = 0; x < acc.Width(); ++x) {
            ASSERT_EQ(FramePixel(out, x, y).Fourth(), frames);
            result.push_back(FramePixel(out, x, y).Red());
        }
    EXPECT_GE(single / StdDev(result), 0.95 * std::sqrt(double(frames)));
}

TEST(StackStatistics, SigmaClippingRejectsHotPixelsAndTrail)
{
    const int w = 128, h = 128, frames = 16;
    const float kappa = 3.0f;
    std::mt19937 rng(777);
    std::vector<std::vector<uint16_t>> data;
    for (int k = 0; k < frames; ++k)
        data.push_back(Noise(w * h, rng));
    // A trail of +500 across frame 5 (two pixels wide), then hot pixels at
    // random places of random frames, one outlier per pixel.
    std::set<std::pair<int, int>> planted;
    for (int x = 0; x < w; ++x)
        for (int t = 0; t < 2; ++t) {
            const int y = 10 + (x * 3) / 4 + t;
            if (y >= h)
                continue;
            uint16_t& s = data[5][size_t(y) * w + x];
            s = uint16_t(s + 500);
            planted.insert({x, y});
        }
    std::uniform_int_distribution<int> px(0, w - 1), py(0, h - 1), pf(0, frames - 1), hot(20000, 65535);
    for (int n = 0; n < 60; ++n) {
        const int x = px(rng), y = py(rng);
        if (!planted.insert({x, y}).second)
            continue;
        data[pf(rng)][size_t(y) * w + x] = uint16_t(hot(rng));
    }
    std::vector<Arry> arrays;
    for (const auto& v : data)
        arrays.push_back(FrameOf(w + 2, h + 2, [&] {
            // One pixel of border around the field, so the whole output is
            // inside every frame.
            std::vector<uint16_t> b(size_t(w + 2) * (h + 2), uint16_t(kLevel));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    b[size_t(y + 1) * (w + 2) + x + 1] = v[size_t(y) * w + x];
            return b;
        }()));

    StackAccumulator acc;
    acc.SetSizeCentred(w, h, (w + 2) / 2 - 1, (h + 2) / 2 - 1, 1.0);
    StackCombineSettings cs;
    cs.Begin(2, acc);
    cs.SetKappa(kappa);
    for (const Arry& a : arrays)
        ASSERT_TRUE(AddFrame(acc, a, ImageListEntry{}, &cs));
    EXPECT_EQ(cs.Finish(), 0u);
    cs.NextPass();
    for (const Arry& a : arrays)
        ASSERT_TRUE(AddFrame(acc, a, ImageListEntry{}, &cs));

    double sum = 0, weight = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t s = acc.Colour()->Sum(x, y, 0), wt = acc.Colour()->Weight(x, y, 0);
            if (planted.count({x, y})) {
                // The planted sample is gone: the rest of the stack is
                // plain background.
                ASSERT_LE(wt, uint32_t(frames - 1) * 256) << x << "," << y;
                const double mean = s / (wt / 256.0);
                ASSERT_NEAR(mean, kLevel, 5 * kSigma / std::sqrt(frames - 1.0)) << x << "," << y;
                continue;
            }
            sum += s;
            weight += wt / 256.0;
        }
    // Mean of a Gaussian cut above at kappa sigma.
    const double z = kappa;
    const double phi = std::exp(-z * z / 2) / std::sqrt(2 * M_PI);
    const double cdf = 0.5 * std::erfc(-z / std::sqrt(2.0));
    EXPECT_NEAR(sum / weight, kLevel - kSigma * phi / cdf, 0.1);
}

} // namespace

}  // namespace ORV_UNITY_ID
