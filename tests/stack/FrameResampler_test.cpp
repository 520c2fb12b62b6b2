#include "stack/FrameResampler.h"

#include "ResampleProbe.h"
#include "StackImages.h"

#include "stack/ImageListEntry.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace ORV_UNITY_ID {

namespace {

struct RegimeCase {
    const char* name;
    double scale;
    bool wide;
    int regime;
    double footprint;
    int32_t norm;
};

void PrintTo(const RegimeCase& c, std::ostream* os) { *os << c.name; }

class ResampleRegime : public ::testing::TestWithParam<RegimeCase> {};

TEST_P(ResampleRegime, FromTotalScale)
{
    const RegimeCase& c = GetParam();
    FrameResampler r;
    r.SetScaleRegime(c.scale, c.wide);
    EXPECT_EQ(r.regime, c.regime);
    EXPECT_NEAR(r.footprint, c.footprint, 5e-4);
    if (c.regime >= 1) {
        EXPECT_EQ(r.norm, c.norm);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResampleRegime,
    ::testing::Values(RegimeCase{"Bayer1_02IsBilinear", 1.02, true, 0, 0.980, 0},
                      RegimeCase{"Plain1_02Magnifies", 1.02, false, -1, 0.980, 0},
                      RegimeCase{"Unity", 1.0, false, 0, 1.0, 0},
                      RegimeCase{"Plain0_996IsUnity", 0.996, false, 0, 1.004, 0},
                      RegimeCase{"Bayer0_96IsUnity", 0.96, true, 0, 1.0417, 0},
                      RegimeCase{"Plain0_99Reduces", 0.99, false, 1, 1.0101, 261},
                      RegimeCase{"HalfIsRegime2", 0.5, false, 2, 2.0, 1024},
                      RegimeCase{"ThirdIsRegime3", 0.3, false, 3, 3.3333, 2844}),
    PrintedCaseName());

// One axis of an output pixel whose footprint starts at a given position.
struct AxisCase {
    const char* name;
    double scale;
    int interpolation;
    double position;
    int32_t length;
    int code;
    int32_t i, frac, first, interior; // first and interior only for reductions
};

void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

class ResampleAxisEdges : public ::testing::TestWithParam<AxisCase> {};

TEST_P(ResampleAxisEdges, CodeAndWeights)
{
    const AxisCase& c = GetParam();
    FrameResampler r;
    r.SetScaleRegime(c.scale, false);
    r.interpolation = c.interpolation;
    r.mode = FrameResampler::kScale;
    r.m[8] = 1.0;
    r.cx = -c.position; // column 0 maps to the position
    r.ax.length = c.length;
    const int code = r.MapColumn(0);
    EXPECT_EQ(code, c.code);
    if (code == 0)
        return;
    EXPECT_EQ(r.ax.i, c.i);
    EXPECT_EQ(r.ax.frac, c.frac);
    if (r.regime >= 1) {
        EXPECT_EQ(r.ax.first, c.first);
        EXPECT_EQ(r.ax.interior, c.interior);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResampleAxisEdges,
    ::testing::Values(AxisCase{"MagnifyFourAt2_9", 4.0, 0, 2.9, 10, 7, 2, 39322, 0, 0},
                      AxisCase{"MagnifyFourAt2_9LimitedMovesOn", 4.0, 1, 2.9, 10, 7, 3, 0, 0, 0},
                      AxisCase{"MagnifyFourInsideOnePixel", 4.0, 0, 2.5, 10, 7, 2, 0, 0, 0},
                      AxisCase{"UnityMinus0_4SnapsToFirst", 1.0, 0, -0.4, 10, 4, 0, 0, 0, 0},
                      AxisCase{"UnityMinus0_6Rejected", 1.0, 0, -0.6, 10, 0, 0, 0, 0, 0},
                      AxisCase{"LastColumnFraction100Copies", 1.0, 0, 9.0 + 100.0 / 256, 10, 1, 9, 0, 0, 0},
                      AxisCase{"LastColumnFraction128Rejected", 1.0, 0, 9.5, 10, 0, 0, 0, 0, 0},
                      AxisCase{"LastColumnExactlyIsInside", 1.0, 0, 9.0, 10, 7, 9, 0, 0, 0},
                      AxisCase{"FractionRoundsToTheNextPixel", 1.0, 0, 3.999995, 10, 7, 4, 0, 0, 0},
                      AxisCase{"FractionRoundsToNearest", 1.0, 0, 3.0 + 25753.6 / 65536, 10, 7, 3, 25754, 0, 0},
                      AxisCase{"NearlyTheLastColumnIsInside", 1.0, 0, 8.999995, 10, 7, 9, 0, 0, 0},
                      AxisCase{"PastTheEndRejected", 1.0, 0, 10.0, 10, 0, 0, 0, 0, 0},
                      AxisCase{"OnePixelAxis", 1.0, 0, 0.25, 1, 1, 0, 0, 0, 0},
                      AxisCase{"HalfFrom3CoversTwo", 0.5, 0, 3.0, 10, 7, 3, 0, 256, 1},
                      AxisCase{"HalfFromMinus0_5ClippedAtStart", 0.5, 0, -0.5, 10, 6, 0, 128, 256, 0},
                      AxisCase{"HalfFromMinus1_5KeepsLastHalf", 0.5, 0, -1.5, 10, 6, 0, 0, 128, 0},
                      AxisCase{"HalfFromMinus2_5Rejected", 0.5, 0, -2.5, 10, 0, 0, 0, 0, 0},
                      AxisCase{"HalfFrom8_5ClippedAtEnd", 0.5, 0, 8.5, 10, 3, 8, 0, 128, 1},
                      AxisCase{"HalfFrom9_5LastHalfKept", 0.5, 0, 9.5, 10, 3, 9, 0, 128, 0},
                      AxisCase{"HalfFrom9_6Rejected", 0.5, 0, 9.6, 10, 0, 0, 0, 0, 0}),
    PrintedCaseName());

TEST(FrameResampler, HalfPixelShiftAveragesNeighbours)
{
    const Arry frame = MakeFrame(40, 8, [](int x, int) { return dRGB16Pixel(uint16_t(100 * x), 7, 9); });
    ImageListEntry e;
    e.X = -10.5f * 256;
    FrameResampler r;
    r.Init(e, 1.0, false);
    r.SetSource(&frame, e.X / 256.0, e.Y / 256.0);
    r.SetTarget(20, 4, true);
    EXPECT_EQ(r.mode, FrameResampler::kShiftX);
    EXPECT_EQ(r.ax.first, 32768);
    int sampled = 0;
    for (int x = 0; x < 40; ++x) {
        if (r.MapPixel(x, 3) < 7)
            continue;
        int32_t v[3];
        r.SampleRGB(v);
        EXPECT_EQ(v[0], 100 * (x - 11) + 50) << x;
        EXPECT_EQ(v[1], 7);
        ++sampled;
    }
    // Output columns 11 to 39 start their pair at frame columns 0 to 28.
    EXPECT_EQ(sampled, 29);
}

TEST(FrameResampler, SignedChannelsReadNegativeMarks)
{
    const uint16_t tag = dRGB16Pixel::kTag | dRGB16Pixel::kNegativeRed;
    const Arry frame = MakeFrame(1, 1, [&](int, int) { return dRGB16Pixel(0xFF00, 5, 6, tag); });
    FrameResampler r;
    r.Init(ImageListEntry{}, 1.0, false);
    r.SetSource(&frame, 0, 0);
    r.SetTarget(0, 0, true);
    ASSERT_GE(r.MapPixel(0, 0), 1);
    int32_t v[3];
    r.SampleRGB(v);
    EXPECT_EQ(v[0], 0xFF00);
    r.isSigned = true;
    r.SampleRGB(v);
    EXPECT_EQ(v[0], -256);
    EXPECT_EQ(v[1], 5);
}

TEST(FrameResampler, ReductionSumsDoNotOverflowForLargeFootprints)
{
    // A footprint of 40 x 40 pixels at 65535: 32-bit sums would wrap.
    const Arry frame = GreyFrame(200, 200, 65535);
    ImageListEntry e;
    FrameResampler r;
    r.Init(e, 1.0 / 40.0, false);
    r.SetSource(&frame, 0, 0);
    r.SetTarget(2.5, 2.5, true);
    ASSERT_GE(r.regime, 39);
    ASSERT_EQ(r.MapPixel(2, 2), 7);
    int32_t v[3];
    r.SampleRGB(v);
    EXPECT_NEAR(v[0], 65535, 65535 / 200);
}

// Independent reference: the source position of an output pixel from the
// placement, the footprint's first pixel and 1/65536 fraction per axis with the
// edge rules written out, and the bilinear value in double.
struct Reference {
    int regime;
    double footprint;
    int32_t w, h;

    // -1 rejected, else the snapped index; frac in 1/65536.
    bool Axis(double p, int32_t n, int32_t& i, int32_t& frac, int& code) const
    {
        i = int32_t(std::floor(p));
        if (regime == 0) {
            frac = int32_t(std::lround((p - i) * 65536.0));
        } else {
            const double t = p - i + footprint;
            frac = t > 1.0 ? int32_t(std::lround((t - 1.0) / footprint * 65536.0)) : 0;
        }
        if (frac == 65536)
            ++i, frac = 0;
        // Within 1/512 of the first or last pixel: on it.
        if (i == -1 && frac >= 32768) {
            code = frac >= 65536 - 128 ? 7 : 4;
            i = 0, frac = 0;
            return true;
        }
        if (i == n - 1 && frac < 128)
            frac = 0;
        if (i < 0 || i >= n || (i == n - 1 && frac >= 32768))
            return false;
        if (i == n - 1 && frac != 0) {
            frac = 0, code = 1;
            return true;
        }
        code = 7;
        return true;
    }
};

double Smooth(int x, int y)
{
    return 20000.0 + 90.0 * x + 55.0 * y + 40.0 * std::sin(0.3 * x + 0.2 * y);
}

struct ReferenceCase {
    const char* name;
    double accScale; // output pixels per master pixel
    bool polynomial;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

class ResampleAgainstReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ResampleAgainstReference, WithinOneLsb)
{
    const ReferenceCase& rc = GetParam();
    const int fw = 37, fh = 29;
    const Arry frame = MakeFrame(fw, fh, [](int x, int y) {
        const uint16_t v = uint16_t(Smooth(x, y));
        return dRGB16Pixel(v, uint16_t(v / 2), uint16_t(65535 - v));
    });
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int compared = 0;
    for (int trial = 0; trial < 40; ++trial) {
        ImageListEntry e;
        e.X = float(u(rng) * 6.0 * 256);
        e.Y = float(u(rng) * 6.0 * 256);
        e.Angle = float(u(rng) * 0.4);
        e.Scaling = float(1.0 + u(rng) * 0.001);
        const double s = double(e.Scaling) * rc.accScale;
        const double co = std::cos(double(e.Angle)), si = std::sin(double(e.Angle));
        if (rc.polynomial) {
            TRANS& t = e.Trans;
            t.order = 2 + trial % 2;
            t.A = e.X / 256.0, t.I = e.Y / 256.0;
            t.B = co / e.Scaling, t.C = -si / e.Scaling * 1.01, t.J = si / e.Scaling, t.K = co / e.Scaling;
            t.D = u(rng) * 2e-4, t.E = u(rng) * 2e-4, t.F = u(rng) * 2e-4;
            t.L = u(rng) * 2e-4, t.M = u(rng) * 2e-4, t.N = u(rng) * 2e-4;
            if (t.order == 3)
                t.G = u(rng) * 1e-6, t.H = u(rng) * 1e-6, t.O = u(rng) * 1e-6, t.P = u(rng) * 1e-6;
        }
        const int ow = int(fw * rc.accScale) + 6, oh = int(fh * rc.accScale) + 6;
        const double ocx = ow / 2 + u(rng), ocy = oh / 2 + u(rng);
        FrameResampler r;
        r.Init(e, rc.accScale, false);
        r.SetSource(&frame, e.X / 256.0, e.Y / 256.0);
        r.SetTarget(ocx, ocy, true);
        ASSERT_LE(r.regime, 0);
        Reference ref{r.regime, r.footprint, fw, fh};
        // The transform maps pixel centres; a frame whose pixels are not the
        // master's size (frame step: frame pixels per master pixel) samples
        // at the output pixel's centre, or from half a footprint before it.
        const double step = rc.polynomial ? r.footprint * rc.accScale : 1.0 / double(e.Scaling);
        const double centre = r.regime == 0 ? 0.5 * (r.footprint - step) : 0.5 * (1.0 - step);
        const double scx = fw / 2 + e.X / 256.0 + centre, scy = fh / 2 + e.Y / 256.0 + centre;
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) {
                double g, f;
                if (rc.polynomial) {
                    // Master coordinates relative to the master centre.
                    const double mx = (x - ocx) / rc.accScale, my = (y - ocy) / rc.accScale;
                    const TRANS& t = e.Trans;
                    const double r2 = mx * mx + my * my;
                    g = t.B * mx + t.C * my + t.D * mx * mx + t.E * mx * my + t.F * my * my + t.G * mx * r2 +
                        t.H * my * r2 + scx;
                    f = t.J * mx + t.K * my + t.L * mx * mx + t.M * mx * my + t.N * my * my + t.O * mx * r2 +
                        t.P * my * r2 + scy;
                } else {
                    // Rows count downwards: the turn is taken with y up, and
                    // the output pixel's own position is mapped.
                    const double dx = x - ocx, up = ocy - y;
                    g = (co * dx + si * up) / s + scx;
                    f = scy - (-si * dx + co * up) / s;
                }
                int32_t i = 0, j = 0, fx = 0, fy = 0;
                int cx = 0, cy = 0;
                const bool inside = g < fw && g > -r.footprint && f < fh && f > -r.footprint;
                const bool ok = inside && ref.Axis(g, fw, i, fx, cx) && ref.Axis(f, fh, j, fy, cy);
                const int code = r.MapPixel(x, y);
                ASSERT_EQ(ok, code >= 1) << rc.name << " trial " << trial << " at " << x << "," << y;
                if (!ok)
                    continue;
                ASSERT_EQ(std::min(cx, cy), code);
                int32_t v[3];
                r.SampleRGB(v);
                auto at = [&](int px, int py) { return double(uint16_t(Smooth(px, py))); };
                const double a = fx / 65536.0, b = fy / 65536.0;
                const double p10 = fx ? at(i + 1, j) : at(i, j), p01 = fy ? at(i, j + 1) : at(i, j);
                const double p11 = fx && fy ? at(i + 1, j + 1) : fx ? p10 : p01;
                const double want = (1 - a) * (1 - b) * at(i, j) + a * (1 - b) * p10 + (1 - a) * b * p01 + a * b * p11;
                ASSERT_LE(std::fabs(v[0] - want), 1.0) << rc.name << " trial " << trial << " at " << x << "," << y;
                ++compared;
            }
    }
    EXPECT_GT(compared, 1000);
}

INSTANTIATE_TEST_SUITE_P(Transforms, ResampleAgainstReference,
                         ::testing::Values(ReferenceCase{"SimilarityUnity", 1.0, false},
                                           ReferenceCase{"SimilarityMagnified", 2.5, false},
                                           ReferenceCase{"PolynomialUnity", 1.0, true},
                                           ReferenceCase{"PolynomialMagnified", 3.0, true}),
                         PrintedCaseName());

TEST(FrameResampler, BayerBlockByPhaseAndEdge)
{
    // Mosaic values: every channel carries 1000 + 10 x + y.
    const Arry frame = MakeFrame(6, 4, [](int x, int y) {
        const uint16_t v = uint16_t(1000 + 10 * x + y);
        return dRGB16Pixel(v, v, v);
    });
    FrameResampler r;
    r.Init(ImageListEntry{}, 1.0, true);
    r.SetSource(&frame, 0, 0);
    r.SetTarget(3, 2, true);
    ASSERT_EQ(r.MapPixel(2, 1), 7);
    int32_t s[6];
    // Phase 2 at an even column and odd row with row phase 0: R G / G B.
    r.SampleBayer(s, 0, 0);
    EXPECT_EQ(s[0], 1021);        // R from p00 = (2, 1) at full weight
    EXPECT_EQ(s[3], 256);
    EXPECT_EQ(s[4], 0);
    EXPECT_EQ(s[5], 0);
    // Half a pixel to the right: red and the green beside it share the block.
    ImageListEntry half;
    half.X = 128.0f;
    FrameResampler h;
    h.Init(half, 1.0, true);
    h.SetSource(&frame, 0.5, 0);
    h.SetTarget(3, 2, true);
    ASSERT_EQ(h.MapPixel(2, 1), 7);
    h.SampleBayer(s, 0, 0);
    EXPECT_EQ(s[0], (1021 * 128) >> 8);
    EXPECT_EQ(s[1], (1031 * 128) >> 8);
    EXPECT_EQ(s[3], 128);
    EXPECT_EQ(s[4], 128);
    EXPECT_EQ(s[5], 0);
    // The last column taken exactly needs nothing beyond it: its green (phase
    // 3: G R / B G) at full weight.
    ASSERT_EQ(r.MapPixel(5, 1), 7);
    r.SampleBayer(s, 0, 0);
    EXPECT_EQ(s[1], 1051);
    EXPECT_EQ(s[4], 256);
    EXPECT_EQ(s[3] + s[5], 0);
    // With a fraction the block would leave the frame: nothing.
    h.ax = r.ax;
    h.ay = r.ay;
    h.ax.frac = 100;
    h.SampleBayer(s, 0, 0);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(s[k], 0);
}

} // namespace

namespace {

// A footprint clipped at the frame's corner keeps the divisor of the whole
// footprint: the missing part counts as black.
TEST(FrameResampler, ClippedReductionKeepsFullNorm)
{
    const Arry frame = GreyFrame(8, 8, 1000);
    FrameResampler r;
    r.Init(ImageListEntry{}, 0.5, false);
    r.SetSource(&frame, 0, 0);
    ASSERT_EQ(r.norm, 1024);
    r.mode = FrameResampler::kScale;
    r.cx = 0.5, r.cy = 0.5; // output pixel 0 starts at -0.5 on both axes
    ASSERT_EQ(r.MapPixel(0, 0), 6);
    int32_t v[3];
    r.SampleRGB(v);
    // Pixels 0 and 1 per axis with weights 256 and 128.
    EXPECT_EQ(v[0], 1000 * 384 * 384 / 256 / 1024);
}

} // namespace

namespace {

struct PlacementCase {
    const char* name;
    double degrees;
    bool bayer;
    double rmsBound; // pixels
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class ResamplePlacement : public ::testing::TestWithParam<PlacementCase> {};

// Stars of a frame turned and shifted by fractions that fall half-way
// between two 1/256 steps land where the transform puts them: the centroids
// of the resampled stars within a thousandth of a pixel (RMS), also when the
// turn is too small for the fractions to vary across a star, and when it is
// too small for its cosine to differ from 1. At 5 degrees bilinear
// interpolation itself moves a star by up to 0.003 pixel, by its phase on
// the turned grid (the mean stays near 0). The drizzle's colour sums hold
// their weights in 1/256, so its samples keep that step: up to 1/512 pixel
// per axis, the same for every star of an unturned frame.
TEST_P(ResamplePlacement, StarsLandOnTheTransform)
{
    const PlacementCase& pc = GetParam();
    const int w = 420, h = 300;
    ImageListEntry e;
    e.X = 3.0f * 256 + 77.5f;
    e.Y = -2.0f * 256 - 181.5f;
    e.Angle = float(pc.degrees * M_PI / 180.0);
    ResampleProbe probe(w, h);
    const ResampleProbeFigures f =
        probe.Measure(e, pc.bayer, [&](double& x, double& y) { EntryToSource(e, w, h, w, h, x, y); });
    ASSERT_GT(f.stars, 40);
    EXPECT_LT(f.rms, pc.rmsBound) << "worst " << f.worst;
    EXPECT_LT(std::hypot(f.meanX, f.meanY), pc.bayer ? 0.003 : 0.0003);
}

INSTANTIATE_TEST_SUITE_P(Angles, ResamplePlacement,
                         ::testing::Values(PlacementCase{"Unturned", 0.0, false, 0.001},
                                           PlacementCase{"Turned0_02Degrees", 0.02, false, 0.001},
                                           PlacementCase{"Turned0_05Degrees", 0.05, false, 0.001},
                                           PlacementCase{"Turned0_5Degrees", 0.5, false, 0.001},
                                           PlacementCase{"Turned5Degrees", 5.0, false, 0.0025},
                                           PlacementCase{"BayerUnturned", 0.0, true, 0.003},
                                           PlacementCase{"BayerTurned0_02Degrees", 0.02, true, 0.003},
                                           PlacementCase{"BayerTurned0_05Degrees", 0.05, true, 0.003},
                                           PlacementCase{"BayerTurned0_5Degrees", 0.5, true, 0.003},
                                           PlacementCase{"BayerTurned5Degrees", 5.0, true, 0.003}),
                         PrintedCaseName());

// A frame of another scale than the master's (a camera binned 2 x 2 or
// 3 x 3, or a frame of twice the master's resolution): the transform maps
// pixel centres at whole numbers in both, and the resampled stars land where
// it puts them, as closely as on a frame of the master's scale. (A reduced
// frame's footprint weights are 1/256: unturned, every star moves by the
// same rounding, up to 1/1024 output pixel per axis.)
struct ScaledCase {
    const char* name;
    double scale;   // the entry's: frame pixels are this many master pixels
    double degrees;
    double rmsBound; // pixels
};

void PrintTo(const ScaledCase& c, std::ostream* os) { *os << c.name; }

class ResampleScaledPlacement : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(ResampleScaledPlacement, StarsLandOnTheTransform)
{
    const ScaledCase& c = GetParam();
    const int w = 840, h = 600;
    const int fw = int(std::lround(w / c.scale)), fh = int(std::lround(h / c.scale));
    ImageListEntry e;
    e.X = -0.25f * 256 + 37.5f;
    e.Y = -0.25f * 256 - 91.5f;
    e.Angle = float(c.degrees * M_PI / 180.0);
    e.Scaling = float(c.scale);
    e.UpdateTrans();
    ResampleProbe probe(w, h, fw, fh);
    const ResampleProbeFigures f =
        probe.Measure(e, false, [&](double& x, double& y) { EntryToSource(e, w, h, fw, fh, x, y); });
    ASSERT_GT(f.stars, 20);
    EXPECT_LT(f.rms, c.rmsBound) << "worst " << f.worst << ", mean " << f.meanX << ", " << f.meanY;
    EXPECT_LT(std::hypot(f.meanX, f.meanY), c.scale < 1.0 ? 0.0015 : 0.0005);
}

INSTANTIATE_TEST_SUITE_P(Scales, ResampleScaledPlacement,
                         ::testing::Values(ScaledCase{"Binned2x2", 2.0, 0.0, 0.001},
                                           ScaledCase{"Binned2x2Turned", 2.0, 0.5, 0.001},
                                           ScaledCase{"Binned3x3", 3.0, 0.0, 0.001},
                                           ScaledCase{"TwiceTheResolution", 0.5, 0.0, 0.002},
                                           ScaledCase{"TwiceTheResolutionTurned", 0.5, 0.3, 0.001}),
                         PrintedCaseName());

} // namespace

}  // namespace ORV_UNITY_ID
