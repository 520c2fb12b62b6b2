/*
 * Compares the image computation with small reference formulas written out in the tests: reading
 * of the pixel formats, preamp, dark and flat, levels, gradation, saturation, star-fringe
 * moderation, and the handling of targets and errors. A test sets up a Computer, changes its
 * parameters or input, runs ToArray or ToDib and checks the pixels. The references repeat the
 * integer and floating-point steps in a fixed order, because the comparison is mostly exact and
 * another rounding would fail it. Parameters, input and fringe map persist between runs within a
 * test, and some checks rely on that.
 */
#include "calib/ImageCompute.h"

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "base/Errors.h"
#include "calib/CorrIter.h"
#include "calib/DebayerIter.h"
#include "calib/TransferTables.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"

#include "ComputeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

using namespace compute_test;

TEST(ImageComputeRead, DefaultParametersCopy16BitImage)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    Arry img = Random16(13, 9, 1);
    // A stored tag is carried over.
    SetElementBits(reinterpret_cast<double*>(img.Data()), 0xBF9D000100020003ull);
    // The comparison uses the full 64 bits of an element, since Words gives just the three colour
    // values and would not show a lost tag in the fourth word.
    const Arry out = r.Array(img);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(Bits(out, x, y), Bits(img, x, y)) << x << "," << y;
    const auto dib = r.ToDib(img);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->BitCount(), 24);
    ExpectDibIsArrayHighBytes(*dib, out);
    // 129 and 65408 as high bytes.
    Arry edge = Image(2, 1, [](int x, int, double* e) {
        // High bytes are cut off, not rounded: with rounding, 129 would give 1 and 65408 would
        // overflow to 256.
        dRGB16Pixel(x ? 65408 : 129, 255, 256).StoreTo(e);
    });
    const auto d2 = r.ToDib(edge);
    // A DIB pixel is stored blue, green, red, so index 2 is the red of the first pixel and index 5
    // that of the second.
    EXPECT_EQ(d2->Row(0)[2], 0);
    EXPECT_EQ(d2->Row(0)[5], 255);
    EXPECT_EQ(d2->Row(0)[1], 0);
    EXPECT_EQ(d2->Row(0)[0], 1);
}

TEST(ImageComputeRead, EightBitColourAndGreyFormats)
{
    Computer r;
    Plain(r.params, kKindRGB8);
    // The three bytes are packed into one number, red lowest, and that number is stored as a plain
    // double.
    Arry rgb8 = Image(4, 3, [](int x, int y, double* e) { *e = double((x * 40 + 3) + 256 * (y * 70 + 1) + 65536 * 200); });
    // A byte is widened by a factor of 256, so 200 becomes 51200 and the low byte stays 0.
    ExpectEach(rgb8, r.Array(rgb8), [](int x, int y) { return Px{(x * 40 + 3) << 8, (y * 70 + 1) << 8, 200 << 8}; });

    Plain(r.params, kKindGrey88);
    // A grey value is scaled by 256: 1.5 gives 384, 255.99 gives 65533, 300.0 is capped at 65535,
    // and -4.0 reaches Clamp16 as -1024.
    const double values[] = {0.0, 1.5, 100.25, 255.99, 300.0, -4.0};
    Arry grey = Image(6, 1, [&](int x, int, double* e) { *e = values[x]; });
    ExpectEach(grey, r.Array(grey), [&](int x, int) {
        const int32_t v = Clamp16(int64_t(std::min(65535.0, values[x] * 256.0)));
        return Px{v, v, v};
    });
}

TEST(ImageComputeRead, PreampScalesThroughGainsOrBeforeTheDark)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    Arry img = Random16(7, 5, 2, 0, 40000);
    Arry dark = Random16(7, 5, 3, 0, 3000);
    for (double preamp : {2.0, 0.5, 0.0, 20000.0}) {
        // The factor is limited to 0.001 to 10000, so 0.0 acts as 0.001 and 20000.0 as 10000.
        const double p = std::min(10000.0, std::max(0.001, preamp));
        r.in.preamp = preamp;
        // Removes the dark that the previous round left in the input, which would move the factor
        // ahead of the subtraction.
        r.in.correction = {};
        // Without a dark the factor is a channel gain.
        ExpectEach(img, r.Array(img), [&](int x, int y) {
            Px v = Words(img, x, y);
            for (auto& c : v)
                c = Clamp16(int64_t(std::min(65535.0, c * p)));
            return v;
        });
        // With a dark it acts before the subtraction in 8.8 fixed point.
        r.in.correction.dark = &dark;
        // The fraction is cut off: 2.0 gives 512, but 0.001 gives 0, so with a dark the smallest
        // preamp turns the image black, while without one 40000 still yields 40.
        const uint32_t P = uint32_t(p * 256);
        ExpectEach(img, r.Array(img), [&](int x, int y) {
            Px v = Words(img, x, y);
            const Px d = Words(dark, x, y);
            // The product needs 64 bits, as 40000 * 2560000 is about 1e11. The dark is taken off
            // after scaling and the difference stops at 0.
            for (int c = 0; c < 3; ++c)
                v[c] = Clamp16(std::max<int64_t>(0, ((int64_t(v[c]) * P) >> 8) - d[c]));
            return v;
        });
    }
}

TEST(ImageComputeCalibration, DarkFlatAndNoCalibration)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    Arry img = Random16(9, 6, 4);
    Arry dark = Random16(9, 6, 5, 0, 5000);
    Arry flat = Random16(9, 6, 6, 20000, 30000);
    std::vector<float> table;
    // The factor table is indexed by the flat's own 16-bit value, and the input takes the flat and
    // its table separately.
    BuildFlatFactorTable(flat, table);
    r.in.correction.dark = &dark;
    r.in.correction.flat = &flat;
    r.in.correction.flatTable = table.data();
    r.in.correction.offset[0] = 100;
    r.in.correction.offset[1] = 200;
    r.in.correction.offset[2] = 300;
    ExpectEach(img, r.Array(img), [&](int x, int y) {
        Px v = Words(img, x, y);
        const Px d = Words(dark, x, y), f = Words(flat, x, y);
        const int32_t o[3] = {100, 200, 300};
        for (int c = 0; c < 3; ++c) {
            // The offset is taken off before the flat factor and put back after it. With sample
            // 1000, dark 200, offset 100 and factor 2 this gives 700 * 2 + 100 = 1500. The
            // difference may be negative here; the floor at 0 comes last.
            const int32_t e = v[c] - d[c] - o[c];
            const int32_t t = int32_t(float(e) * table[f[c]]) + o[c];
            v[c] = std::max(0, t);
        }
        return v;
    });
    // Dark, flat and offsets stay set, so the unchanged pixels show that the flag alone, or the
    // list code alone, switches the calibration off.
    for (uint32_t flags : {uint32_t(kComputeNoCalibration), 0u}) {
        r.in.listCode = flags ? 0 : 0x01; // a list frame whose code says calibration does not apply
        ExpectEach(img, r.Array(img, flags), [&](int x, int y) { return Words(img, x, y); });
    }
    // With the code still at 0x01 calibration would be off anyway, and the size check below would
    // prove nothing.
    r.in.listCode = 0;
    // A master of another size is not applied.
    Arry small = Random16(8, 6, 7, 0, 5000);
    r.in.correction = {};
    r.in.correction.dark = &small;
    ExpectEach(img, r.Array(img), [&](int x, int y) { return Words(img, x, y); });
}

TEST(ImageComputeLevels, BackgroundOffsetAndGainPerChannel)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    r.params.gain = 1.5;
    r.params.gainFactorR = 0.8;
    r.params.gainFactorG = 1.25;
    r.params.offset = -1000;
    r.params.offsetDeltaR = 400;
    r.params.offsetDeltaG = -300;
    Arry img = Random16(11, 4, 8);
    // Red and green multiply the common gain by their factor, 1.5 * 0.8 = 1.2 and 1.5 * 1.25 =
    // 1.875; blue uses the gain alone. The offsets add up in the same way, -1000 + 400 = -600 for
    // red.
    const double g[3] = {1.2, 1.875, 1.5};
    const int32_t o[3] = {-600, -1300, -1000};
    ExpectEach(img, r.Array(img), [&](int x, int y) {
        Px v = Words(img, x, y);
        // The offset acts before the gain: a red sample of 2000 gives (2000 - 600) * 1.2 = 1680,
        // and one of 600 or less gives 0.
        for (int c = 0; c < 3; ++c)
            v[c] = v[c] + o[c] <= 0 ? 0 : int32_t(std::min(65535.0, (v[c] + o[c]) * g[c]));
        return v;
    });
    // An inactive channel is 0.
    r.params.correctionFlags = 0x0014;
    // Bits 0x04 and 0x10 keep red and blue active; 0x08 for green is missing.
    ExpectEach(img, r.Array(img), [&](int x, int y) {
        Px v = Words(img, x, y);
        for (int c : {0, 2})
            v[c] = v[c] + o[c] <= 0 ? 0 : int32_t(std::min(65535.0, (v[c] + o[c]) * g[c]));
        v[1] = 0;
        return v;
    });
}

TEST(ImageComputeCalibration, NegativeSumsKeepTheOffsetsInThePixel)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    r.params.offset = 500;
    Arry img = Random16(8, 5, 30, 0, 4000);
    Arry dark = Random16(8, 5, 31, 0, 4000);
    r.in.correction.dark = &dark;
    for (bool negative : {false, true}) {
        r.in.correction.allowNegative = negative;
        ExpectEach(img, r.Array(img), [&](int x, int y) {
            Px v = Words(img, x, y);
            const Px d = Words(dark, x, y);
            // With sample 100 and dark 300 the negative sum survives until the offset is added,
            // -200 + 500 = 300. Without allowNegative the difference stops at 0 first and the
            // result is 500.
            for (int c = 0; c < 3; ++c)
                v[c] = negative ? Clamp16(v[c] - d[c] + 500) : Clamp16(std::max(0, v[c] - d[c]) + 500);
            return v;
        });
    }
    // Negative sums need a positive offset.
    r.params.offset = 0;
    // allowNegative is still true from the last round of the loop, yet with offset 0 the
    // difference stops at 0.
    ExpectEach(img, r.Array(img), [&](int x, int y) {
        Px v = Words(img, x, y);
        const Px d = Words(dark, x, y);
        for (int c = 0; c < 3; ++c)
            v[c] = std::max(0, v[c] - d[c]);
        return v;
    });
}

TEST(ImageComputeCalibration, GreyValuesWithDarkAndFlat)
{
    Computer r;
    Plain(r.params, kKindGrey88);
    std::mt19937 rng(32);
    // The values are multiples of 1/256, so scaling by 256 gives whole numbers and no fraction is
    // lost in the reference.
    Arry img = Image(7, 4, [&](int, int, double* e) { *e = (rng() % 60000) / 256.0; });
    Arry dark = Random16(7, 4, 33, 0, 3000);
    Arry flat = Random16(7, 4, 34, 30000, 20000);
    std::vector<float> table;
    BuildFlatFactorTable(flat, table);
    r.in.correction.dark = &dark;
    r.in.correction.flat = &flat;
    r.in.correction.flatTable = table.data();
    // Grey pixels take the first offset and the first word of dark and flat.
    r.in.correction.offset[0] = 120;
    ExpectEach(img, r.Array(img), [&](int x, int y) {
        Arr2DIter it;
        it.Init(&img);
        double xv;
        std::memcpy(&xv, it.SetPos(x, y), 8);
        int32_t v = int32_t(std::min(65535.0, xv * 256));
        const int32_t d = Words(dark, x, y)[0];
        // Unlike the RGB case, the dark difference stops at 0 before the flat step. A sample below
        // its dark then gives -120 * factor + 120, which is 60 for a factor of 0.5.
        v = v >= d ? v - d : 0;
        v = int32_t(float(v - 120) * table[Words(flat, x, y)[0]]) + 120;
        v = Clamp16(v);
        return Px{v, v, v};
    });
}

// A flat whose fourth word carries the Bayer colour's value.
Arry BayerFlat(int w, int h, uint32_t seed)
{
    std::mt19937 rng(seed);
    return Image(w, h, [&](int, int, double* e) {
        const uint16_t v = uint16_t(30000 + rng() % 20000);
        // The three colour words are 1, for which the table in the next test holds 30000, so a
        // factor taken from the wrong word would be obvious.
        dRGB16Pixel(1, 1, 1, v).StoreTo(e);
    });
}

TEST(ImageComputeCalibration, MosaicSamplesWithDarkAndFlat)
{
    Computer r;
    Plain(r.params, 0x11 | (3 << 5));
    // The height is even, so the row phase of the stored pattern 3 stays as it is.
    const int w = 6, h = 4;
    Arry img = Mosaic(w, h, 35);
    Arry dark = Random16(w, h, 36, 0, 3000);
    Arry flat = BayerFlat(w, h, 37);
    std::vector<float> table(65536);
    // Starts at 1 because entry 0 would divide by zero; it gets the neutral factor 1 below. A flat
    // value of 40000 gives 0.75.
    for (uint32_t i = 1; i < 65536; ++i)
        table[i] = 30000.0f / float(i);
    table[0] = 1.0f;
    r.in.correction.dark = &dark;
    r.in.correction.flat = &flat;
    r.in.correction.flatTable = table.data();
    // Mosaic samples use the fourth offset, matching the fourth word of the flat.
    r.in.correction.offset[3] = 50;
    const BayerPhase ph = BayerPhase::FromPattern(3);
    for (bool negative : {false, true}) {
        r.in.correction.allowNegative = negative;
        // The offset must be positive for negative sums to be kept, so the two settings change
        // together.
        r.params.offset = negative ? 700 : 0;
        ExpectEach(img, r.Array(img), [&](int x, int y) {
            const int32_t v = Words(img, x, y)[0], d = Words(dark, x, y)[0];
            // The top 16 bits of the element are its fourth word.
            const float t = table[Bits(flat, x, y) >> 48];
            int32_t m = int32_t(float(v - d - 50) * t) + 50;
            if (!negative)
                m = std::max(0, m);
            const int S = ph.ColourAt(x, y);
            Px out{0, 0, 0};
            if (negative) {
                // The offset belongs to the whole pixel here, so the two channels without a sample
                // show 700 instead of 0.
                out = {700, 700, 700};
                out[S] = Clamp16(m + 700);
            } else {
                out[S] = Clamp16(m);
            }
            return out;
        });
    }
}

TEST(ImageComputeLevels, AllChannelsFromOneActiveChannelGradeEachChannel)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    r.params.gamma = 1.8;
    r.params.displayFlags = 0x41E; // joint and keep hue, when they apply
    Arry img = Random16(6, 5, 38);
    r.params.correctionFlags = 0x1C;
    r.params.displayFlags = 0x1C;
    const Arry perChannel = r.Array(img);
    // Joint gradation and keep hue are requested and just red is active, yet kComputeAllChannels
    // must give the per-channel result with three active channels.
    r.params.displayFlags = 0x41E;
    r.params.correctionFlags = 0x04;
    const Arry all = r.Array(img, kComputeAllChannels);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(Bits(all, x, y), Bits(perChannel, x, y));
    // One channel alone: joint gradation of red, the others 0.
    std::vector<uint16_t> G(65536);
    BuildGradationTable(G.data(), 65536, 1.0 / 65535, r.params);
    ExpectEach(img, r.Array(img), [&](int x, int y) {
        const int32_t v = Words(img, x, y)[0];
        // Value 0 gets the factor 1, as there is nothing to divide by. The product is formed from
        // the quotient and then cut, because rounding could put it one below G[v].
        const double f = v >= 1 ? double(G[v]) / v : 1.0;
        return Px{int32_t(std::min(65535.0, v * f)), 0, 0};
    });
}

struct GradCase {
    const char* name;
    // Bits 0x04, 0x08 and 0x10 select the graded channels, 0x400 grades them jointly and 0x02
    // keeps the hue.
    uint16_t displayFlags;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const GradCase& c, std::ostream* os) { *os << c.name; }

class ImageComputeGradation : public testing::TestWithParam<GradCase> {};

TEST_P(ImageComputeGradation, MatchesTableReference)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    r.params.gamma = 2.0;
    r.params.black = 2000;
    r.params.white = 60000;
    r.params.displayFlags = GetParam().displayFlags;
    r.params.gain = 1.1;
    Arry img = Random16(10, 7, 9);
    img = Image(10, 7, [&](int x, int y, double* e) {
        // Some saturated, some dark pixels.
        const Px v = Words(Random16(10, 7, 9), x, y);
        // Pixel (2, 1), for example, gives 15 % 5 == 0 and gets a red of 65535, which exercises
        // the upper limits.
        const uint16_t k = uint16_t((x * 7 + y) % 5 == 0 ? 65535 : v[0]);
        dRGB16Pixel(k, uint16_t(v[1] / ((x % 3) + 1)), uint16_t(v[2] >> (y % 4))).StoreTo(e);
    });
    std::vector<uint16_t> G(65536);
    BuildGradationTable(G.data(), 65536, 1.0 / 65535, r.params);
    std::vector<uint16_t> T(65536);
    BuildLevelTable(T.data(), 16, 0, 1.1);
    const uint16_t df = GetParam().displayFlags;
    const bool graded[3] = {(df & 4) != 0, (df & 8) != 0, (df & 16) != 0};
    const int nGraded = graded[0] + graded[1] + graded[2];
    const bool joint = (df & 0x400) != 0;
    // Keeping the hue needs at least two graded channels, since a ratio between channels is what
    // it preserves.
    const bool hue = nGraded >= 2 && (df & 2);
    ExpectEach(img, r.Array(img), [&](int x, int y) {
        Px v = Words(img, x, y);
        // The gain table comes first; the gradation then sees levelled values.
        for (auto& c : v)
            c = T[c];
        if (!joint) {
            for (int c = 0; c < 3; ++c)
                if (graded[c])
                    v[c] = G[v[c]];
            return v;
        }
        // The mean takes in the three channels, including those not graded. A mean of 20000 with G
        // = 30000 gives the factor 1.5. A sum below 3 has mean 0 and uses 1.
        const uint32_t sum = v[0] + v[1] + v[2];
        double f = sum >= 3 ? double(G[sum / 3]) / (sum / 3) : 1.0;
        // The factor is lowered until the largest graded channel just fits: for 60000 and 1.5 the
        // product would be 90000, so the factor becomes 65535 / 60000, about 1.092. The channels
        // share it and keep their ratios.
        if (hue && f > 1) {
            int32_t M = 0;
            for (int c = 0; c < 3; ++c)
                if (graded[c])
                    M = std::max(M, v[c]);
            if (M * f >= 65535)
                f = 65535.0 / M;
        }
        // Without keep hue each channel is capped on its own, which may change the ratios of
        // bright pixels.
        for (int c = 0; c < 3; ++c)
            if (graded[c])
                v[c] = int32_t(hue ? v[c] * f : std::min(65535.0, v[c] * f));
        return v;
    });
    if (hue) {
        // A bright saturated pixel keeps its ratios and ends at or below 65535.
        Arry one = Image(1, 1, [](int, int, double* e) { dRGB16Pixel(50000, 10000, 5000).StoreTo(e); });
        const Px out = Words(r.Array(one), 0, 0);
        EXPECT_LE(out[0], 65535);
        // The channels enter at 5 to 1 and share one factor; the tolerance covers the cut-off
        // fractions.
        EXPECT_NEAR(double(out[0]) / out[1], 5.0, 0.01);
    }
}

const GradCase kGradCases[] = {
    {"PerChannel", 0x1C},
    {"PerChannelRedOnly", 0x04},
    {"Joint", 0x41C},
    {"JointKeepHue", 0x41E},
};
// The name generator must return unique names made of letters and digits, so the case names
// contain no spaces.
INSTANTIATE_TEST_SUITE_P(Modes, ImageComputeGradation, testing::ValuesIn(kGradCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageComputeSaturation, GreyAndNonLinear)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    r.params.saturation = -99;
    Arry img = Random16(6, 5, 17);
    ExpectEach(img, r.Array(img), [&](int x, int y) {
        const Px v = Words(img, x, y);
        // Multiplied by 256, the weights come to about 0.299, 0.587 and 0.114. The order of the
        // products is kept as the result is cut to an integer.
        const int32_t g = int32_t(256.0 * (v[0] * 0.00116796875 + v[1] * 0.002292879184406859 + v[2] * 0.0004453125));
        return Px{g, g, g};
    });
    r.params.correctionFlags |= kCorrNonLinearSaturation;
    Arry withZero = Image(2, 1, [](int x, int, double* e) {
        dRGB16Pixel(x ? 0 : 40000, 2000, 30000).StoreTo(e);
    });
    // The non-linear form brings the channels down to the smallest one, 2000 in the first pixel
    // and 0 in the second.
    ExpectEach(withZero, r.Array(withZero), [](int x, int) { return x ? Px{0, 0, 0} : Px{2000, 2000, 2000}; });
    // More saturation keeps the sum (linear form).
    r.params.correctionFlags &= ~kCorrNonLinearSaturation;
    r.params.saturation = 50;
    int32_t b;
    const int32_t s = r.params.SaturationParams(&b);
    // More saturation means a negative s, and the formula below is written for that sign.
    ASSERT_LT(s, 0);
    ExpectEach(img, r.Array(img), [&](int x, int y) {
        Px v = Words(img, x, y);
        const int64_t m = std::min({v[0], v[1], v[2]}), M = std::max({v[0], v[1], v[2]});
        if (M == m)
            return v;
        // The shift rounds a negative product down, so k is 0 just when the smallest channel is 0,
        // and such a pixel stays as it is.
        const int64_t k = (m * s) >> 8;
        if (k == 0)
            return v;
        const int64_t sum = v[0] + v[1] + v[2];
        // With channels 1000, 2000, 3000 and s = -128, k is -500, D is 4500 and F is 341. The
        // result is 666, 1998, 3330: further apart, with the sum still close to 6000.
        const int64_t D = 3 * k + sum;
        const int64_t F = D > 0 ? sum * 256 / D : sum * 256;
        for (auto& c : v)
            c = int32_t(std::min<int64_t>(65535, ((c + k) * F) >> 8));
        return v;
    });
    // Two channels active: a positive saturation leaves colours alone.
    r.params.correctionFlags = 0x0C;
    r.params.saturation = 60;
    // Blue is inactive and becomes 0; red and green must come through unchanged.
    ExpectEach(img, r.Array(img), [&](int x, int y) {
        Px v = Words(img, x, y);
        v[2] = 0;
        return v;
    });
}

TEST(ImageComputeFringe, FlatImageEqualsNoModeration)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    r.params.gradationType = kGradationAsinh;
    r.params.gamma = 3.0;
    Arry flat = Image(12, 9, [](int, int, double* e) { dRGB16Pixel(9000, 12000, 7000).StoreTo(e); });
    const Arry plain = r.Array(flat);
    r.params.starFringeWidth = 3;
    r.params.intensityThreshold = 0.1;
    const Arry moderated = r.Array(flat);
    ASSERT_FALSE(r.map.Empty());
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            ASSERT_EQ(Bits(moderated, x, y), Bits(plain, x, y));
            const uint8_t* e = r.map.At(x, y);
            // Equal first and second bytes mean that the neighbourhood has no brightness step, so
            // there is no flank to moderate.
            EXPECT_EQ(e[0], e[1]);
            EXPECT_EQ(e[1], e[2]);
            // The third byte is the pixel's own mean level as a high byte: 28000 / 768 = 36, where
            // 768 is 3 * 256.
            EXPECT_EQ(e[2], (9000 + 12000 + 7000) / 768);
        }
    // A damaged record's negative threshold reaches the flat pixels too;
    // they keep their own gain.
    r.params.intensityThreshold = -5.0;
    // The flank formula divides by the difference of the first two map bytes, which is 0 here, so
    // these pixels must bypass it whatever the threshold is.
    const Arry negative = r.Array(flat);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(Bits(negative, x, y), Bits(plain, x, y));
}

class ImageComputeStarFlank : public testing::TestWithParam<bool> {};

TEST_P(ImageComputeStarFlank, TakesTheCoreSlope)
{
    const bool joint = GetParam();
    Computer r;
    Plain(r.params, kKindRGB16);
    if (joint)
        r.params.displayFlags |= kDisplayChannelsTogether;
    r.params.gradationType = kGradationAsinh;
    r.params.gamma = 4.0;
    r.params.starFringeWidth = 3;
    // A threshold of 0 leaves no flank out because it is too faint.
    r.params.intensityThreshold = 0.0;
    const int w = 11, h = 9;
    auto level = [](int x, int y) {
        const int d2 = (x - 5) * (x - 5) + (y - 4) * (y - 4);
        // A grey star with a one-pixel core and two rings. As high bytes the levels are 234, 117,
        // 35 and 10, the values the map works with.
        return uint16_t(d2 == 0 ? 60000 : d2 == 1 ? 30000 : d2 <= 4 ? 9000 : 2560);
    };
    Arry img = Image(w, h, [&](int x, int y, double* e) {
        const uint16_t v = level(x, y);
        dRGB16Pixel(v, v, v).StoreTo(e);
    });
    const Arry out = r.Array(img);
    ASSERT_TRUE(r.map.Matches(3, 0, w, h));
    std::vector<uint16_t> G(65536);
    BuildGradationTable(G.data(), 65536, 1.0 / 65535, r.params);
    uint16_t A[256];
    BuildSlopeTable(A, 8, r.params, 0, 1.0);
    // Records whether some pixel differs from plain gradation; otherwise the test could pass with
    // the moderation doing nothing.
    bool moderated = false;
    ExpectEach(img, out, [&](int x, int y) {
        const uint8_t* e = r.map.At(x, y);
        const int32_t v = level(x, y);
        // No step around the pixel: plain gradation applies, and the division by e[0] - e[1] below
        // is avoided.
        if (e[0] <= e[1]) {
            const int32_t gv = joint ? int32_t(std::min(65535.0, v * (double(G[v]) / v))) : G[v];
            return Px{gv, gv, gv};
        }
        // q places the pixel between the bright end (0) and the dark end (256). For bytes 234, 10
        // and 117 it is 117 * 256 / 224 = 133.
        const int64_t q = (int64_t(e[0] - e[2]) * 256) / (e[0] - e[1]);
        // a is 256 at both ends and near 0 halfway; q = 133 gives 10. At the ends rr is therefore
        // 256 and changes nothing, while halfway it is mostly the ratio of the core's slope to the
        // pixel's own.
        const int64_t a = std::abs(2 * q - 256);
        const int64_t rr = ((256 - a) * A[e[0]]) / A[e[2]] + a;
        // Joint gradation scales the whole factor: v = 30000, G = 40000 and rr = 128 give 20000.
        if (joint) {
            const double f = double(G[v]) / v * double(rr) / 256.0;
            const int32_t c = int32_t(std::min(65535.0, v * f));
            moderated = moderated || c != G[v];
            return Px{c, c, c};
        }
        const int32_t L = G[v];
        // Per channel just the brightening is scaled, so the same numbers give 30000 + 5000 =
        // 35000, and a value the gradation does not raise is left alone.
        const int32_t c = L <= v ? L : int32_t(std::min<int64_t>(65535, v + (((L - v) * rr) >> 8)));
        moderated = moderated || c != L;
        return Px{c, c, c};
    });
    EXPECT_TRUE(moderated);
    // Changing the radius rebuilds the map; the same key keeps it.
    const uint8_t* before = r.map.Data();
    r.Array(img);
    EXPECT_EQ(r.map.Data(), before);
    r.params.starFringeWidth = 2;
    r.Array(img);
    EXPECT_TRUE(r.map.Matches(2, 0, w, h));
}

INSTANTIATE_TEST_SUITE_P(Gradation, ImageComputeStarFlank, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Joint" : "PerChannel"); });

TEST(ImageComputeFringe, WholeImageWhileASectionIsShownKeepsTheSectionsMap)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    r.params.gamma = 2.0;
    r.params.starFringeWidth = 2;
    r.params.intensityThreshold = 0.2;
    Arry img = Random16(12, 8, 40);
    // Columns 2 to 7 and rows 1 to 5, hence the 6 x 5 map expected below.
    SubFieldRange sec[2] = {{2, 6, 1}, {1, 5, 1}};
    r.in.section = sec;
    r.Array(img);
    ASSERT_TRUE(r.map.Matches(2, 0, 6, 5));
    const uint8_t* kept = r.map.Data();
    // This run needs a 12 x 8 map but must not put it in place of the kept one, or the section
    // would need a new map afterwards.
    const Arry whole = r.Array(img, kComputeWholeImage);
    EXPECT_EQ(whole.GetDimSize(0), 12u);
    EXPECT_TRUE(r.map.Matches(2, 0, 6, 5));
    EXPECT_EQ(r.map.Data(), kept);
    // The whole image computed with its own temporary map equals a
    // computation without a section.
    r.in.section = nullptr;
    // The comparison image starts without a map, so nothing from the section can enter it.
    r.map.Free();
    const Arry plain = r.Array(img);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(Bits(whole, x, y), Bits(plain, x, y));
}

TEST(ImageComputeTarget, InPlaceWithASectionComputesTheSectionOnly)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    r.params.gain = 0.5;
    const Arry original = Random16(9, 7, 41);
    Arry target;
    // The target starts with the source pixels; the original stays untouched for the expected
    // values.
    target.InitCopy(original, original.ElemType(), 0);
    SubFieldRange sec[2] = {{3, 4, 1}, {2, 3, 1}};
    r.in.section = sec;
    ImageComputation c(r.in);
    ASSERT_TRUE(c.ToArray(target, kComputeInPlace));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            Px want = Words(original, x, y);
            // Columns 3 to 6 and rows 2 to 4 are halved, with odd values cut down; the pixels
            // around them must keep their values.
            if (x >= 3 && x < 7 && y >= 2 && y < 5)
                for (auto& v : want)
                    v /= 2;
            ASSERT_EQ(Words(target, x, y), want) << x << "," << y;
        }
}

// Parameters from damaged records, on every data format and flag
// combination: the computation finishes with a full-size result (the
// sanitizer build checks the arithmetic on the way).
TEST(ImageComputeRobustness, DamagedParametersNeverBreakTheComputation)
{
    // The fixed seed repeats the same sequence in each run, so the round printed on failure
    // identifies the case.
    std::mt19937 rng(42);
    Arry colour = Random16(9, 7, 43);
    // Plain doubles of every kind: NaN, infinities, huge and negative values.
    const double specials[] = {std::nan(""), INFINITY, -INFINITY, 1e300, -1e300, -3.5, 0.0, 255.75, 70000.0};
    // A row is 9 pixels wide and there are 9 values, so each row contains each of them once.
    Arry doubles = Image(9, 7, [&](int x, int y, double* e) { *e = specials[(x + 2 * y) % 9]; });
    Arry dark = Random16(9, 7, 44, 0, 8000);
    Arry flat = Random16(9, 7, 45);
    std::vector<float> table;
    BuildFlatFactorTable(flat, table);
    for (int round = 0; round < 300; ++round) {
        Computer r;
        uint8_t record[ImageViewParams::kRecordSize];
        for (auto& b : record)
            b = uint8_t(rng());
        r.params.DecodeRecord(record);
        // Keep the doubles finite half of the time so the formulas run.
        if (round & 1) {
            r.params.gamma = 0.1 + (rng() % 400) / 100.0;
            // The cast to int comes before the subtraction, as unsigned arithmetic would wrap
            // instead of reaching -1.0.
            r.params.intensityThreshold = (int(rng() % 300) - 100) / 100.0;
            r.params.gain = (rng() % 500) / 100.0;
            r.params.starFringeWidth = int16_t(rng() % 5);
        }
        r.in.preamp = (rng() % 3) == 0 ? 1e300 : (rng() % 1000) / 100.0;
        r.in.listCode = int(rng() % 32);
        r.in.correction.dark = rng() & 1 ? &dark : nullptr;
        r.in.correction.flat = rng() & 1 ? &flat : nullptr;
        r.in.correction.flatTable = table.data();
        r.in.correction.allowNegative = rng() & 1;
        // Adding 1 keeps the tile size from being 0.
        r.in.tileRows = 1 + rng() % 8;
        r.in.tileColumns = 1 + rng() % 8;
        const uint32_t flags = rng() & 0x3F;
        r.in.image = round % 3 == 2 ? &doubles : &colour;
        Arry out;
        ImageComputation c(r.in);
        ASSERT_TRUE(c.ToArray(out, flags)) << c.Error() << " round " << round;
        // No section is set, so the result has 9 * 7 = 63 pixels under any flags.
        EXPECT_EQ(out.GetDimSize(0) * out.GetDimSize(1), 63u);
        std::unique_ptr<Dib> dib;
        ASSERT_TRUE(c.ToDib(dib, flags)) << c.Error() << " round " << round;
    }
}

TEST(ImageComputeTarget, DibReusedInPlaceAndFailures)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    r.params.gain = 2.0;
    // Values up to 30000 can be doubled without passing 65535, so the references below need no
    // cap.
    Arry img = Random16(6, 4, 18, 0, 30000);
    std::unique_ptr<Dib> dib;
    r.in.image = &img;
    ImageComputation c(r.in);
    ASSERT_TRUE(c.ToDib(dib, 0));
    const Dib* first = dib.get();
    ASSERT_TRUE(c.ToDib(dib, 0));
    EXPECT_EQ(dib.get(), first);

    // In place: the target's values are the source.
    Arry target = Random16(6, 4, 18, 0, 30000);
    // The target was made from the same seed as img, which stays unchanged and serves as the
    // reference after the target is overwritten.
    ASSERT_TRUE(c.ToArray(target, kComputeInPlace));
    ExpectEach(img, target, [&](int x, int y) {
        Px v = Words(img, x, y);
        for (auto& ch : v)
            ch *= 2;
        return v;
    });

    // A target of the right shape keeps its buffer; the image itself as the
    // target gets the result.
    Arry reused;
    ASSERT_TRUE(c.ToArray(reused, 0));
    const uint8_t* buffer = reused.Data();
    ASSERT_TRUE(c.ToArray(reused, 0));
    EXPECT_EQ(reused.Data(), buffer);
    Arry self = Random16(6, 4, 18, 0, 30000);
    // A copy of the input is redirected to self, so r.in still points at img for the later checks.
    ComputeInput selfInput = r.in;
    selfInput.image = &self;
    ImageComputation s(selfInput);
    ASSERT_TRUE(s.ToArray(self, 0));
    ExpectEach(img, self, [&](int x, int y) {
        Px v = Words(img, x, y);
        for (auto& ch : v)
            ch *= 2;
        return v;
    });

    // Nothing to compute: false without a message.
    ComputeInput none = r.in;
    none.image = nullptr;
    ImageComputation n(none);
    Arry out;
    EXPECT_FALSE(n.ToArray(out, 0));
    EXPECT_TRUE(n.Error().empty());
    // A refused computation must leave the caller's DIB in place, which the pointer comparison
    // confirms.
    EXPECT_FALSE(n.ToDib(dib, 0));
    EXPECT_EQ(dib.get(), first);

    // The noise filter runs on the computed pixels with its threshold;
    // its failures are reported with their own text.
    struct RecordingFilter : ComputeNoiseFilter {
        int mode = 0;
        uint32_t threshold = 0;
        uint32_t pixels = 0;
        void Filter(Arr2DIter& t, uint32_t thr) override
        {
            // The arguments are stored before a throw, so they can be read in the failing modes
            // too.
            threshold = thr;
            pixels = t.Lane(0).count * t.Lane(1).count;
            if (mode == 1)
                throw AnyError("Filter kaputt");
            if (mode == 2)
                throw std::bad_alloc();
        }
    } filter;
    r.in.noiseFilter = &filter;
    r.params.noiseThreshold = 0x0305;
    ImageComputation f(r.in);
    ASSERT_TRUE(f.ToDib(dib, 0));
    // The low byte of 0x0305 is the threshold, brought to the 16-bit scale as 5 * 256 = 1280; the
    // high byte does not enter it.
    EXPECT_EQ(filter.threshold, 5u * 256);
    EXPECT_EQ(filter.pixels, 24u);
    filter.mode = 1;
    EXPECT_FALSE(f.ToArray(out, 0));
    EXPECT_EQ(f.Error(), "Filter kaputt");
    filter.mode = 2;
    EXPECT_FALSE(f.ToArray(out, 0));
    // An allocation failure inside the filter must not escape as an exception: it becomes a false
    // result with this message.
    EXPECT_EQ(f.Error(), "Nicht ausreichend Speicher verfügbar!");
    filter.mode = 0;
    EXPECT_TRUE(f.ToArray(out, 0));
    // The same object was used for the failures, so a successful run has to clear the earlier
    // message.
    EXPECT_TRUE(f.Error().empty());
}

} // namespace

}  // namespace ORV_UNITY_ID
