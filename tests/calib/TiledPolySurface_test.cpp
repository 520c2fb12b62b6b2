#include "calib/TiledPolySurface.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/ProgressInfo.h"
#include "calib/FitSamples.h"
#include "calib/PackedBits.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 120, kH = 80;

template <class F>
Arry Image(F fn)
{
    Arry a;
    const int32_t ext[2] = {kW, kH};
    a.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&a);
    for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y)
            StoreBits(it.SetPos(x, y), fn(x, y));
    return a;
}

uint64_t Pixel(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(&a);
    return LoadBits(it.SetPos(x, y));
}

uint64_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t fourth = dRGB16Pixel::kTag)
{
    return uint64_t(r) | uint64_t(g) << 16 | uint64_t(b) << 32 | uint64_t(fourth) << 48;
}

// A cubic background: every tile's polynomial can follow it exactly.
double Background(int x, int y)
{
    const double u = x / 60.0 - 1.0, v = y / 60.0;
    return 12000.0 + 3000.0 * u - 2000.0 * v + 1500.0 * u * u * u - 900.0 * u * v * v + 700.0 * v * v;
}

class StopAfter : public ProgressInfo {
public:
    explicit StopAfter(int n) : left_(n) {}
    int EnsureWindow() override { return 1; }
    bool IsAborted() override { return left_ <= 0; }
    void SetRange(int, int hi) override { high = hi; }
    void SetPos(int) override {}
    bool SetPosRel(int) override
    {
        ++steps;
        --left_;
        return false;
    }
    int high = 0, steps = 0;

private:
    int left_;
};

ChannelSelection Select(bool r, bool g, bool b, int mode)
{
    ChannelSelection s;
    s.analysis[0] = s.corrected[0] = r;
    s.analysis[1] = s.corrected[1] = g;
    s.analysis[2] = s.corrected[2] = b;
    s.mode = mode;
    return s;
}

TEST(FitSamples, ChannelsLimitsAndWeights)
{
    const ChannelSelection each = Select(true, true, false, 0);
    const ChannelSelection sum = Select(true, true, false, +1);
    const ChannelSelection white = Select(false, true, true, -1);
    const uint64_t p = Pack(1000, 3000, 500, 200);
    EXPECT_EQ(FitSample(p, 1, each, 4000, 100), 3000.0);
    EXPECT_TRUE(std::isnan(FitSample(p, 1, each, 2999, 100)));  // too bright
    EXPECT_TRUE(std::isnan(FitSample(p, 1, each, 4000, 201)));  // too little weight
    EXPECT_EQ(FitSample(p, 0, sum, 2000, 0), 4000.0);           // limit times two planes
    EXPECT_TRUE(std::isnan(FitSample(p, 0, sum, 1999, 0)));
    EXPECT_EQ(FitSample(p, 0, white, 65535, 0), 500.0);         // red is not analysed

    Arry copy = Image([&](int, int) { return p; });
    EXPECT_EQ(PrepareFitSamples(copy, 2, each, 65535, 0), -1);
    EXPECT_EQ(Pixel(copy, 3, 4), p);  // untouched
    EXPECT_EQ(PrepareFitSamples(copy, 0, sum, 65535, 0), 0);
    double v;
    const uint64_t bits = Pixel(copy, 3, 4);
    std::memcpy(&v, &bits, 8);
    EXPECT_EQ(v, 4000.0);
}

// Each analysed plane gets its own blended surface within 1 LSB of a smooth
// background; the plane not analysed stays black and every pixel is tagged.
TEST(TiledPolySurface, FollowsBackgroundPerPlane)
{
    const Arry z = Image([](int x, int y) {
        const double v = Background(x, y);
        return Pack(uint32_t(std::lround(v)), uint32_t(std::lround(v / 2)), 7);
    });
    TileFitParams params;
    params.Set(3, 40, false);
    Arry xs, ys, s;
    StopAfter progress(1 << 30);
    ASSERT_EQ(FitTiledPolynomial(xs, ys, z, params, s, Select(true, true, false, 0), 65535, 0, &progress),
              nullptr);
    // 120 = 5 tiles of 36 (advance 21), 80 = 3 tiles of 37 (advance 22); two planes.
    EXPECT_EQ(xs.GetSize1D(), 36u);
    EXPECT_EQ(ys.GetSize1D(), 37u);
    EXPECT_EQ(reinterpret_cast<const double*>(xs.Data())[0], -5.0);
    EXPECT_EQ(reinterpret_cast<const double*>(xs.Data())[35], 5.0);
    EXPECT_EQ(progress.high, 30);
    EXPECT_EQ(progress.steps, 30);
    EXPECT_EQ(progress.FormatText(), "%d von 30 Polynomen berechnet");
    double worst = 0.0;
    for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y) {
            const uint64_t p = Pixel(s, x, y);
            ASSERT_EQ(Field(p, 3), dRGB16Pixel::kTag);
            ASSERT_EQ(Field(p, 2), 0u);
            // Against the rounded samples.
            worst = std::max(worst, std::fabs(Field(p, 0) - double(std::lround(Background(x, y)))));
            worst = std::max(worst, std::fabs(Field(p, 1) - double(std::lround(Background(x, y) / 2))));
        }
    EXPECT_LE(worst, 1.0);
    EXPECT_EQ(params.largest, 0);  // only a flat keeps its range
}

// The sum of the analysed planes is fitted once, divided by their number
// and written into every corrected plane; a flat keeps its range.
TEST(TiledPolySurface, CombinedPlanesAndFlatRange)
{
    const Arry z = Image([](int x, int y) {
        const uint32_t v = uint32_t(10000 + 30 * x + 20 * y);
        return Pack(v + 100, v - 100, 60000);
    });
    TileFitParams params;
    params.Set(1, 32, true);
    ChannelSelection sel = Select(true, true, false, +1);
    sel.corrected[2] = 1;
    Arry xs, ys, s;
    ASSERT_EQ(FitTiledPolynomial(xs, ys, z, params, s, sel, 65535, 0, nullptr), nullptr);
    for (int x = 0; x < kW; x += 7)
        for (int y = 0; y < kH; y += 5) {
            const uint64_t p = Pixel(s, x, y);
            const double expected = 10000 + 30 * x + 20 * y;
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(double(Field(p, c)), expected, 1.0) << x << "," << y << " plane " << c;
        }
    EXPECT_NEAR(params.smallest, 10000, 1);
    EXPECT_NEAR(params.largest, 10000 + 30 * 119 + 20 * 79, 1);
}

// Pixels below the weight limit and above the intensity limit are skipped:
// planted stars with low weight leave no trace; tiles without any sample
// take the failure value and the surface is still made.
TEST(TiledPolySurface, RejectedSamplesAndFailedTiles)
{
    const Arry z = Image([](int x, int y) {
        if ((x * 7 + y * 3) % 23 == 0)
            return Pack(60000, 60000, 60000, 5);
        return Pack(5000, 5000, 5000, 900);
    });
    TileFitParams params;
    params.Set(2, 32, false);
    Arry xs, ys, s;
    const ChannelSelection green = Select(false, true, false, 0);
    ASSERT_EQ(FitTiledPolynomial(xs, ys, z, params, s, green, 65535, 10, nullptr), nullptr);
    for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y)
            ASSERT_NEAR(double(Field(Pixel(s, x, y), 1)), 5000.0, 1.0) << x << "," << y;

    // Limit below every value: no tile has a sample.
    params.Set(2, 32, true);
    ASSERT_EQ(FitTiledPolynomial(xs, ys, z, params, s, green, 100, 0, nullptr), nullptr);
    EXPECT_EQ(Field(Pixel(s, 50, 40), 1), 1u);
    params.Set(2, 32, false);
    ASSERT_EQ(FitTiledPolynomial(xs, ys, z, params, s, green, 100, 0, nullptr), nullptr);
    EXPECT_EQ(Field(Pixel(s, 50, 40), 1), 0u);
}

// A tile whose samples are all rejected is not fitted: it takes its fitted
// neighbours instead of the failure value, so a flat of 2130 stays 2130
// there and its range is not stretched down to 1.
TEST(TiledPolySurface, FailedTileTakesItsNeighbours)
{
    struct Hole {
        const char* name;
        int x0, x1, y0, y1; // rejected pixels (weight 0)
    };
    const Hole holes[] = {
        {"Inner", 36, 84, 20, 60},
        {"Corner", 0, 44, 0, 40},
        {"FullRows", 0, kW, 24, 56},
    };
    for (const Hole& hole : holes)
        for (const bool flat : {true, false}) {
            const Arry z = Image([&](int x, int y) {
                const bool out = x >= hole.x0 && x < hole.x1 && y >= hole.y0 && y < hole.y1;
                return Pack(2130, 2130, 2130, out ? 0 : 900);
            });
            TileFitParams params;
            params.Set(2, 32, flat);
            Arry xs, ys, s;
            ASSERT_EQ(FitTiledPolynomial(xs, ys, z, params, s, Select(false, true, false, 0), 65535, 10, nullptr),
                      nullptr);
            for (int x = 0; x < kW; ++x)
                for (int y = 0; y < kH; ++y)
                    ASSERT_NEAR(double(Field(Pixel(s, x, y), 1)), 2130.0, 1.0) << hole.name << " " << x << "," << y;
            if (flat) {
                EXPECT_GE(params.smallest, 2129) << hole.name;
                EXPECT_LE(params.largest, 2130) << hole.name;
            }
        }
}

TEST(TiledPolySurface, RefusalsAndCancel)
{
    const Arry z = Image([](int, int) { return Pack(100, 100, 100); });
    TileFitParams params;
    params.Set(3, 2, false);
    Arry xs, ys, s;
    const ChannelSelection all = Select(true, true, true, 0);
    EXPECT_STREQ(FitTiledPolynomial(xs, ys, z, params, s, all, 65535, 0, nullptr),
                 "Die Kachelgröße muss die Polynomordnung übertreffen");
    params.Set(1, 2, false);
    StopAfter progress(5);
    const char* text = FitTiledPolynomial(xs, ys, z, params, s, all, 65535, 0, &progress);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(progress.steps, 5);
}

} // namespace

}  // namespace ORV_UNITY_ID
