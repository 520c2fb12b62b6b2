// The resampling path of the transformation: sizes, flat fields kept with
// and without colour-shift passes, a red star moved by its shift alone, and
// a resampled quarter turn agreeing with the exact one.
#include "imagedoc/ImageTransform.h"

#include "base/Arry.h"
#include "image/dRGB16Pixel.h"

#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace ORV_UNITY_ID {

namespace {

// Centroid of channel c above a background of 100.
void Centroid(const Arry& a, int c, double& cx, double& cy)
{
    double s = 0, sx = 0, sy = 0;
    for (int32_t y = 0; y < int32_t(a.GetDimSize(1)); ++y)
        for (int32_t x = 0; x < int32_t(a.GetDimSize(0)); ++x) {
            const double v = DocPixel(a, x, y).word[c] - 100.0;
            if (v > 0) {
                s += v;
                sx += v * x;
                sy += v * y;
            }
        }
    cx = sx / s;
    cy = sy / s;
}

// A star at (16, 12) in all three channels on a background of 100.
Arry Star()
{
    return DocImage(32, 24, [](int32_t x, int32_t y) {
        const double r2 = (x - 16.0) * (x - 16.0) + (y - 12.0) * (y - 12.0);
        const uint16_t v = uint16_t(100 + std::lround(20000 * std::exp(-r2 / 4.0)));
        return dRGB16Pixel(v, v, v);
    });
}

} // namespace

struct NonFiniteCase {
    const char* name;
    void (*set)(TransformSettings& s, double& level);
};

// Settings that no dialog clamped (the command language hands them on as
// they are): any NaN or infinite value is refused with the scaling text and
// returns at once (a NaN angle used to keep the resampler busy for good).
TEST(TransformResample, NonFiniteSettingsAreRefused)
{
    const NonFiniteCase cases[] = {
        {"NanAngle", [](TransformSettings& s, double&) { s.angle = std::nan(""); }},
        {"InfiniteAngle", [](TransformSettings& s, double&) { s.angle = -HUGE_VAL; }},
        {"NanScale", [](TransformSettings& s, double&) { s.scale = std::nan(""); }},
        {"InfiniteScale", [](TransformSettings& s, double&) { s.scale = HUGE_VAL; }},
        {"NanRedShift", [](TransformSettings& s, double&) { s.redShift = std::nan(""); }},
        {"InfiniteBlueShift", [](TransformSettings& s, double&) { s.blueShift = HUGE_VAL; }},
        {"NanShiftDirection",
         [](TransformSettings& s, double&) {
             s.redShift = 1.0;
             s.shiftDirection = std::nan("");
         }},
        {"NanLevel", [](TransformSettings&, double& level) { level = std::nan(""); }},
    };
    const Arry star = Star();
    for (const NonFiniteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TransformSettings s;
        s.angle = 30.0;
        double level = 1.0;
        c.set(s, level);
        Arry out;
        EXPECT_STREQ(ResampleTransform(star, s, level, out), "Fehler bei der Skalierung des Bildes");
    }
}

TEST(TransformResample, FlatFieldsStayFlatWithAndWithoutShifts)
{
    const Arry flat = DocImage(20, 20, [](int32_t, int32_t) { return dRGB16Pixel(1000, 2000, 3000); });
    for (double red : {0.0, 2.0}) {
        TransformSettings s;
        s.scale = 0.4;
        s.redShift = red;
        s.blueShift = red == 0.0 ? 0.0 : -1.0;
        Arry out;
        ASSERT_EQ(ResampleTransform(flat, s, 1.0, out), nullptr);
        ASSERT_EQ(out.GetDimSize(0), 8u);
        ASSERT_EQ(out.GetDimSize(1), 8u);
        for (int32_t y = 2; y < 6; ++y)
            for (int32_t x = 2; x < 6; ++x) {
                const dRGB16Pixel p = DocPixel(out, x, y);
                EXPECT_NEAR(p.Red(), 1000, 1) << x << "," << y << " red shift " << red;
                EXPECT_NEAR(p.Green(), 2000, 1);
                EXPECT_NEAR(p.Blue(), 3000, 1);
                EXPECT_TRUE(p.IsColour());
            }
    }
}

TEST(TransformResample, FreeAngleGrowsTheFrame)
{
    const Arry a = DocImage(100, 50, [](int32_t, int32_t) { return dRGB16Pixel(1, 2, 3); });
    TransformSettings s;
    s.angle = 45;
    Arry out;
    ASSERT_EQ(ResampleTransform(a, s, 1.0, out), nullptr);
    EXPECT_EQ(out.GetDimSize(0), 107u);
    EXPECT_EQ(out.GetDimSize(1), 107u);
    // A corner outside the turned image is black.
    EXPECT_EQ(DocPixel(out, 0, 0).Bits(), dRGB16Pixel(0, 0, 0).Bits());
    EXPECT_EQ(DocPixel(out, 53, 53).Bits(), dRGB16Pixel(1, 2, 3).Bits());
}

TEST(TransformResample, RedShiftMovesOnlyTheRedStar)
{
    TransformSettings s;
    s.redShift = 2;
    Arry out;
    ASSERT_EQ(ResampleTransform(Star(), s, 1.0, out), nullptr);
    double rx, ry, gx, gy, bx, by;
    Centroid(out, 0, rx, ry);
    Centroid(out, 1, gx, gy);
    Centroid(out, 2, bx, by);
    EXPECT_NEAR(gx, 16.0, 0.02);
    EXPECT_NEAR(gy, 12.0, 0.02);
    EXPECT_NEAR(bx, gx, 0.02);
    EXPECT_NEAR(by, gy, 0.02);
    EXPECT_NEAR(rx, gx, 0.02);
    EXPECT_NEAR(std::fabs(ry - gy), 2.0, 0.02) << ry;
}

TEST(TransformResample, ResampledQuarterTurnAgreesWithTheExactOne)
{
    const Arry star = Star();
    TransformSettings s;
    s.angle = 90;
    Arry resampled, exact;
    ASSERT_EQ(ResampleTransform(star, s, 1.0, resampled), nullptr);
    exact.InitCopy(star, star.ElemType(), 0);
    TurnAndMirror(exact, 1, 0);
    ASSERT_EQ(resampled.GetDimSize(0), exact.GetDimSize(0));
    ASSERT_EQ(resampled.GetDimSize(1), exact.GetDimSize(1));
    double rx, ry, ex, ey;
    Centroid(resampled, 1, rx, ry);
    Centroid(exact, 1, ex, ey);
    // Both turn the same way. The accumulator turns about the frame's
    // centre in pixel-corner coordinates, the exact turn maps pixel centres:
    // for an even width that differs by one output column.
    EXPECT_NEAR(ry, ey, 0.02);
    EXPECT_NEAR(rx, ex + 1.0, 0.02);
}

}  // namespace ORV_UNITY_ID
