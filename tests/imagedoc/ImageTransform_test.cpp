// The image transformation's decisions and helpers: reductions, quarter turns
// and their texts for a table of settings, the turned size, quarter turns
// against an index mapping and the Bayer phase rule, the colour-shift
// passes, and the channel filters with their texts.
#include "imagedoc/ImageTransform.h"

#include "base/Arry.h"
#include "image/BayerPhase.h"
#include "image/dRGB16Pixel.h"

#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>


namespace ORV_UNITY_ID {

namespace {

// Each test builds a small input, runs one stage of the transformation and compares the result
// exactly. Settings go through PlanTransform, and the plan goes with them to TransformText, so a
// plan and its wording are checked as a pair. TurnAndMirror and FilterChannels change the image
// they are given, so the tests work on copies or freshly built images and keep the original for
// comparison. Pixel values are chosen so that a misplaced pixel shows up as a wrong value.
Arry Copy(const Arry& a)
{
    Arry c;
    c.InitCopy(a, a.ElemType(), 0);
    return c;
}

// Dimension 0 is the width and dimension 1 the height. Read them again after a turn, since an odd
// number of quarter turns swaps them.
int32_t W(const Arry& a) { return int32_t(a.GetDimSize(0)); }
int32_t H(const Arry& a) { return int32_t(a.GetDimSize(1)); }

bool Same(const Arry& a, const Arry& b)
{
    // The loop below uses a's bounds for both images, so a differing size has to be ruled out
    // before any pixel of b is read.
    if (W(a) != W(b) || H(a) != H(b))
        return false;
    for (int32_t y = 0; y < H(a); ++y)
        for (int32_t x = 0; x < W(a); ++x)
            if (DocPixel(a, x, y).Bits() != DocPixel(b, x, y).Bits())
                return false;
    return true;
}

// Every pixel its own value.
Arry Numbered(int32_t w, int32_t h)
{
    // Red holds the column and green the row, so a pixel names the place it came from: the one at
    // (4, 2) is (4, 2, 5) wherever a turn puts it.
    return DocImage(w, h, [](int32_t x, int32_t y) { return dRGB16Pixel(uint16_t(x), uint16_t(y), 5); });
}

struct PlanCase {
    double scale;
    double angle;
    bool sum;
    // 1 for no reduction, 2 for a scale of 1/2, and 0 where the scale is no whole reduction and
    // the image has to be resampled, as with 0.4 or 2.0.
    int32_t reduction;
    // The brightness factor of summing, 1 / scale²: 4 for 0.5 and 6.25 for 0.4. It stays 1 without
    // summing and also when enlarging.
    double level;
    // The nearest multiple of 90 degrees, not brought into 0..3: -90 gives -1 and 270 gives 3. The
    // tie at 45 goes up to 1, while 10 gives 0.
    int quarterTurns;
    // Set by a scale that is no whole reduction or by an angle that is no multiple of 90; either
    // one is enough.
    bool resample;
    const char* text;
};

const PlanCase kPlans[] = {
    {1.0, 0.0, false, 1, 1.0, 0, false, "\r\n"},
    {0.5, 0.0, false, 2, 1.0, 0, false, "\r\n x 1/2\r\n"},
    {0.5, 0.0, true, 2, 4.0, 0, false, "\r\nSum(2x2)\r\n"},
    {0.4, 0.0, false, 0, 1.0, 0, true, "\r\n / 2.5\r\n"},
    {0.4, 0.0, true, 0, 6.25, 0, true, "\r\nSum(2.5 x 2.5)\r\n"},
    {2.0, 0.0, true, 0, 1.0, 0, true, "\r\n x2\r\n"},
    {1.0, 90.0, false, 1, 1.0, 1, false, "\r\nRot. 90°\r\n"},
    {1.0, -90.0, false, 1, 1.0, -1, false, "\r\nRot. -90°\r\n"},
    {0.5, 270.0, false, 2, 1.0, 3, false, "\r\n x 1/2, Rot. 270°\r\n"},
    {1.0, 45.0, false, 1, 1.0, 1, true, "\r\nRot. 45°\r\n"},
    {1.0, 10.0, false, 1, 1.0, 0, true, "\r\nRot. 10°\r\n"},
};

} // namespace

TEST(ImageTransform, PlansAndTextsOfScalesAndAngles)
{
    for (const PlanCase& c : kPlans) {
        TransformSettings s;
        s.scale = c.scale;
        s.angle = c.angle;
        // Added to the default flags instead of replacing them, so the row differs from the
        // initial settings only in what it names.
        if (c.sum)
            s.flags |= TransformSettings::kSumOnReduce;
        const TransformPlan plan = PlanTransform(s);
        // Names the row in each failure message. The expectations do not abort, so the later rows
        // still run.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plan.reduction, c.reduction);
        // Compared with a tolerance of a few units in the last place, because 0.4 has no exact
        // binary form and 1 / 0.4² need not come out as exactly 6.25.
        EXPECT_DOUBLE_EQ(plan.level, c.level);
        EXPECT_EQ(plan.quarterTurns, c.quarterTurns);
        EXPECT_EQ(plan.resample, c.resample);
        EXPECT_EQ(TransformText(s, plan, ""), c.text);
    }
}

TEST(ImageTransform, TextsOfShiftsMirrorsAndDecoding)
{
    TransformSettings s;
    s.redShift = 2;
    // One shifted channel is enough to print both amounts and the direction, here the default of
    // 90 degrees.
    EXPECT_EQ(TransformText(s, PlanTransform(s), ""), "\r\nFarbshift: 90° R=2 B=0\r\n");
    s.flags |= TransformSettings::kMirrorH | TransformSettings::kMirrorV;
    s.angle = 90;
    EXPECT_EQ(TransformText(s, PlanTransform(s), ""), "\r\nRot. 90°, Farbshift: 90° R=2 B=0, Flip(H,V)\r\n");
    TransformSettings m;
    m.flags |= TransformSettings::kMirrorV;
    EXPECT_EQ(TransformText(m, PlanTransform(m), ""), "\r\nFlip(V)\r\n");
    // A decoded mosaic's text has its own line when the geometry changes.
    EXPECT_EQ(TransformText(m, PlanTransform(m), "Debayer, Matrix RG/GB"), "\r\nDebayer, Matrix RG/GB, Flip(V)\r\n");
    // With the mirror alone the decoding text shared its line; the added half turn moves the
    // geometry to a second line.
    m.angle = 180;
    EXPECT_EQ(TransformText(m, PlanTransform(m), "Debayer, Matrix RG/GB"),
              "\r\nDebayer, Matrix RG/GB\r\nRot. 180°, Flip(V)\r\n");
    TransformSettings plain;
    EXPECT_EQ(TransformText(plain, PlanTransform(plain), "AHD-Debayer, Matrix GB/RG"),
              "\r\nAHD-Debayer, Matrix GB/RG\r\n");
}

TEST(ImageTransform, DecodingChoiceAndMosaicWarning)
{
    TransformSettings s;
    // Indexed by the decoding choice. The method numbers do not follow the choices: choice 3 gives
    // method 4 and choice 4 gives method 3.
    const int methods[5] = {0, 2, 5, 4, 3};
    for (int d = 0; d < 5; ++d) {
        s.decoding = d;
        EXPECT_EQ(s.DebayerMethod(), methods[d]);
    }
    // A stored choice of 0 becomes 1 and a stored 3 is kept, but a true second argument forces 0
    // whatever was stored.
    EXPECT_EQ(PresetDecoding(0, false), 1);
    EXPECT_EQ(PresetDecoding(3, false), 3);
    EXPECT_EQ(PresetDecoding(3, true), 0);

    s.decoding = 0;
    EXPECT_FALSE(MosaicNeedsWarning(s, true));
    // A quarter turn only moves pixels, so the mosaic stays a mosaic and needs no warning; 30
    // degrees would mix neighbours of different colours.
    s.angle = 90;
    EXPECT_FALSE(MosaicNeedsWarning(s, true));
    s.angle = 30;
    EXPECT_TRUE(MosaicNeedsWarning(s, true));
    EXPECT_FALSE(MosaicNeedsWarning(s, false));
    // The angle goes back to 0 so that the mean filter alone has to cause the next warning.
    s.angle = 0;
    s.meanRadius = 1;
    EXPECT_TRUE(MosaicNeedsWarning(s, true));
    s.decoding = 1;
    EXPECT_FALSE(MosaicNeedsWarning(s, true));
}

TEST(ImageTransform, InitialValuesAndLimits)
{
    TransformSettings s;
    EXPECT_EQ(s.flags, TransformSettings::kNewWindow | TransformSettings::kApplyBefore);
    // Pins the numeric value as well as the names, so renumbering the flags does not go unnoticed.
    EXPECT_EQ(s.flags, 0x41u);
    EXPECT_EQ(s.shiftDirection, 90.0);
    EXPECT_EQ(s.scale, 1.0);
    s.scale = 0;
    s.angle = 400;
    // NaN compares false with both limits, so plain clamping would let it through; it has to fall
    // back to the default of 90.
    s.shiftDirection = std::nan("");
    s.redShift = -101;
    // Exactly on the limit, so it must come back unchanged, unlike its neighbours just outside.
    s.blueShift = 100;
    s.decoding = 7;
    s.medianRadius = 101;
    s.medianCount = -1;
    s.meanRadius = 201;
    s.flags = 0xFFFF;
    ClampToLimits(s);
    // The lower limit stays above zero, which keeps 1 / scale finite.
    EXPECT_EQ(s.scale, 0.000001);
    EXPECT_EQ(s.angle, 360.0);
    EXPECT_EQ(s.shiftDirection, 90.0);
    EXPECT_EQ(s.redShift, -100.0);
    EXPECT_EQ(s.blueShift, 100.0);
    EXPECT_EQ(s.decoding, 4);
    EXPECT_EQ(s.medianRadius, 100);
    EXPECT_EQ(s.medianCount, 0);
    EXPECT_EQ(s.meanRadius, 200);
    EXPECT_EQ(s.flags, 0x7Fu);
}

TEST(ImageTransform, TurnedSizeIsTheBoundingBox)
{
    // At 45 degrees the box is (100 + 50) * 0.7071 = 106.07, rounded up to 107. At 90 degrees the
    // cosine is not exactly zero in floating point, and a plain rounding up could give 51 instead
    // of 50.
    const struct {
        double angle;
        int32_t w, h;
    } cases[] = {{45, 107, 107}, {90, 50, 100}, {180, 100, 50}, {0, 100, 50}, {-90, 50, 100}};
    for (const auto& c : cases) {
        int32_t w = 0, h = 0;
        TurnedSize(100, 50, c.angle, w, h);
        EXPECT_EQ(w, c.w) << c.angle;
        EXPECT_EQ(h, c.h) << c.angle;
    }
}

TEST(ImageTransform, QuarterTurnMatchesTheIndexMapping)
{
    const Arry in = Numbered(5, 3);
    Arry a = Copy(in);
    TurnAndMirror(a, 1, 0);
    // Fatal checks, because the loops below read a 3 x 5 image and would leave a wrongly sized
    // one.
    ASSERT_EQ(W(a), 3);
    ASSERT_EQ(H(a), 5);
    // Transposed, then every row reversed.
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(DocPixel(a, x, y).Bits(), DocPixel(in, y, 2 - x).Bits()) << x << "," << y;
    Arry b = Copy(in);
    TurnAndMirror(b, 2, 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(DocPixel(b, x, y).Bits(), DocPixel(in, 4 - x, 2 - y).Bits());
}

TEST(ImageTransform, TurnsAndMirrorsComeBackToTheImage)
{
    const Arry in = Numbered(6, 4);
    Arry a = Copy(in);
    for (int i = 0; i < 4; ++i)
        TurnAndMirror(a, 1, 0);
    EXPECT_TRUE(Same(a, in));
    TurnAndMirror(a, 3, 0);
    TurnAndMirror(a, 1, 0);
    EXPECT_TRUE(Same(a, in));
    // The image is the original again at this point, so one turn backwards must equal the three
    // turns forwards made in c.
    TurnAndMirror(a, -1, 0);
    Arry c = Copy(in);
    TurnAndMirror(c, 3, 0);
    EXPECT_TRUE(Same(a, c));
    // The mirror argument is a two-bit mask, 3 being both directions. Checking first that the
    // image changed keeps a mirror that does nothing from passing.
    for (int mirror = 1; mirror <= 3; ++mirror) {
        Arry m = Copy(in);
        TurnAndMirror(m, 0, mirror);
        EXPECT_FALSE(Same(m, in));
        TurnAndMirror(m, 0, mirror);
        EXPECT_TRUE(Same(m, in)) << mirror;
    }
    Arry half = Copy(in), both = Copy(in);
    TurnAndMirror(half, 2, 0);
    TurnAndMirror(both, 0, 3);
    EXPECT_TRUE(Same(half, both));
}

TEST(ImageTransform, TurnedMosaicKeepsTheTurnedPhase)
{
    // One value per colour index, written to all three channels, so reading red alone tells which
    // colour the mosaic has at a pixel.
    const uint16_t value[3] = {1000, 2000, 3000};
    for (int pattern = 0; pattern < 4; ++pattern)
        for (int k = 0; k < 4; ++k)
            for (int mirror = 0; mirror < 4; ++mirror)
                for (int32_t h : {4, 5}) {
                    // Even and odd heights behave differently: mirrored vertically, row 0 comes
                    // from row 3 of 4, which shifts the pattern, but from row 4 of 5, which keeps
                    // it.
                    const BayerPhase phase = BayerPhase::FromPattern(pattern);
                    Arry a = DocImage(6, h, [&](int32_t x, int32_t y) {
                        const uint16_t v = value[phase.ColourAt(x, y)];
                        return dRGB16Pixel(v, v, v);
                    });
                    TurnAndMirror(a, k, mirror);
                    // The phase rule takes the size after the turn, so it has to be called once
                    // TurnAndMirror has changed a.
                    const BayerPhase turned = TransformBayerPhase(phase, 90.0 * k, mirror, W(a), H(a));
                    for (int32_t y = 0; y < H(a); ++y)
                        for (int32_t x = 0; x < W(a); ++x)
                            ASSERT_EQ(DocPixel(a, x, y).Red(), value[turned.ColourAt(x, y)])
                                << "pattern " << pattern << " k " << k << " mirror " << mirror << " h " << h;
                }
}

TEST(ImageTransform, ColourShiftPasses)
{
    TransformSettings s;
    std::vector<ColourShiftPass> p = ColourShiftPasses(s);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0].keep[0] && p[0].keep[1] && p[0].keep[2]);
    EXPECT_EQ(p[0].dx, 0.0);

    // Red 2 towards 90 degrees: only y moves, by -2 / s pixels in 1/256.
    s.redShift = 2;
    // Channels with the same shift share a pass: red moves alone, green and blue stay together.
    p = ColourShiftPasses(s);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(p[0].keep[0] && !p[0].keep[1] && !p[0].keep[2]);
    EXPECT_EQ(p[0].dx, 0.0);
    EXPECT_EQ(p[0].dy, -512.0);
    EXPECT_TRUE(!p[1].keep[0] && p[1].keep[1] && p[1].keep[2]);
    EXPECT_EQ(p[1].dy, 0.0);

    s.blueShift = -1;
    s.shiftDirection = 180;
    s.scale = 0.5;
    p = ColourShiftPasses(s);
    ASSERT_EQ(p.size(), 3u);
    // Half scale doubles the distance: 2 / 0.5 * 256 = 1024, and blue's -1 gives -512. The zero in
    // dy is compared exactly, so no rounding residue of the sine of 180 degrees may remain.
    EXPECT_EQ(p[0].dx, 1024.0);
    EXPECT_TRUE(!p[1].keep[0] && p[1].keep[1] && !p[1].keep[2]);
    EXPECT_TRUE(!p[2].keep[0] && !p[2].keep[1] && p[2].keep[2]);
    EXPECT_EQ(p[2].dx, -512.0);
    EXPECT_EQ(p[2].dy, 0.0);
}

TEST(ImageTransform, ChannelFiltersAndTheirTexts)
{
    // A hot green pixel in the middle of a flat field.
    auto field = [] {
        return DocImage(5, 5, [](int32_t x, int32_t y) {
            return dRGB16Pixel(100, x == 2 && y == 2 ? 1000 : 100, 7);
        });
    };
    TransformSettings s;
    Arry a = field();
    EXPECT_EQ(FilterChannels(a, s), "");
    EXPECT_EQ(DocPixel(a, 2, 2).Green(), 1000);

    s.medianRadius = 1;
    EXPECT_EQ(FilterChannels(a, s), "\r\nMedian(R=1)");
    // The 3 x 3 window holds eight values of 100 and one of 1000, so the median drops the hot
    // pixel entirely.
    EXPECT_EQ(DocPixel(a, 2, 2).Bits(), dRGB16Pixel(100, 100, 7).Bits());

    // Mean radius 1: the hot pixel's 900 above the field spreads over its
    // 3 x 3 neighbourhood; the corner's window does not reach it.
    TransformSettings mean;
    mean.meanRadius = 1;
    a = field();
    EXPECT_EQ(FilterChannels(a, mean), "\r\nMean(R=1)");
    EXPECT_EQ(DocPixel(a, 2, 2).Bits(), dRGB16Pixel(100, 200, 7).Bits());
    EXPECT_EQ(DocPixel(a, 1, 1).Green(), 200);
    EXPECT_EQ(DocPixel(a, 0, 0).Green(), 100);

    s.medianRadius = 2;
    s.medianCount = 3;
    s.meanRadius = 3;
    // The median has to run before the mean: it removes the hot pixel, and the mean then sees a
    // flat field. In the other order the 900 would already be spread. The corners also check that
    // windows reaching past the edge do not darken the result.
    a = field();
    EXPECT_EQ(FilterChannels(a, s), "\r\nMedian(R=2, [3]), Mean(R=3)");
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(DocPixel(a, x, y).Bits(), dRGB16Pixel(100, 100, 7).Bits());
}

}  // namespace ORV_UNITY_ID
