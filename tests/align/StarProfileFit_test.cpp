#include "align/StarProfileFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "StarField.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

constexpr double kFwhmPerWidth = 1.66511;

// Measures the candidate at the field's brightest pixel near (cx, cy).
bool MeasureAt(const StarPlane& plane, int32_t cx, int32_t cy, StarRecord& r, int32_t radius = 5)
{
    StarProfileFit fit(radius, plane.axisX.step, plane.axisY.step);
    return fit.Measure(plane, cx, cy, plane.At(cx, cy), r);
}

struct ShapeCase {
    const char* name;
    double angleDeg;
    double major, minor;
    double angleTolerance; // degrees
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ElongatedStar : public testing::TestWithParam<ShapeCase> {};

} // namespace

TEST(StarProfileFit, NoiseFreeStarGivesCentreWidthAndNoShape)
{
    StarField field(40, 40, 200.0, 0.0, 1);
    field.AddStar({20.3, 19.8, 20000.0, 2.0});
    StarRecord r;
    ASSERT_TRUE(MeasureAt(field.RenderExact(), 20, 20, r));
    EXPECT_NEAR(r.x, 0.3, 1e-3);
    EXPECT_NEAR(r.y, -0.2, 1e-3);
    EXPECT_NEAR(r.amplitude, 20000.0, 5.0);
    EXPECT_NEAR(r.fwhm, kFwhmPerWidth * 2.0, 1e-3);
    EXPECT_LT(r.deformation, 1e-4);
    // Centred on a pixel the core is symmetric: a round ellipse.
    StarField centred(40, 40, 200.0, 0.0, 1);
    centred.AddStar({20.0, 20.0, 20000.0, 2.0});
    ASSERT_TRUE(MeasureAt(centred.RenderExact(), 20, 20, r));
    EXPECT_LT(r.eccentricity, 0.01);
}

TEST(StarProfileFit, HotPixelIsNoStar)
{
    for (double value : {300.0, 3000.0, 40000.0}) {
        StarField field(40, 40, 1000.0, 5.0, 3);
        field.AddHotPixel(20, 20, value);
        StarRecord r;
        EXPECT_FALSE(MeasureAt(field.Render(), 20, 20, r)) << value;
    }
}

TEST(StarProfileFit, StarWiderThanTheWindowIsNoStar)
{
    StarField field(60, 60, 200.0, 0.0, 1);
    field.AddStar({30.0, 30.0, 20000.0, 6.0});
    StarRecord r;
    EXPECT_FALSE(MeasureAt(field.RenderExact(), 30, 30, r, 5));
    EXPECT_TRUE(MeasureAt(field.RenderExact(), 30, 30, r, 12));
}

// The background is no lower bound of the amplitude: a star fainter than
// the sky is measured like any other.
TEST(StarProfileFit, FaintStarOnBrightSky)
{
    StarField field(40, 40, 20000.0, 0.0, 1);
    field.AddStar({20.4, 20.0, 1500.0, 2.0});
    StarRecord r;
    ASSERT_TRUE(MeasureAt(field.RenderExact(), 20, 20, r));
    EXPECT_NEAR(r.amplitude, 1500.0, 2.0);
    EXPECT_NEAR(r.x, 0.4, 2e-3);
    EXPECT_NEAR(r.fwhm, kFwhmPerWidth * 2.0, 0.01);
}

TEST(StarProfileFit, NarrowStarKeepsNoShapeValues)
{
    StarField field(40, 40, 200.0, 0.0, 1);
    field.AddStar({20.0, 20.0, 20000.0, 0.8, 0.76});
    StarRecord r;
    ASSERT_TRUE(MeasureAt(field.RenderExact(), 20, 20, r));
    EXPECT_EQ(r.eccentricity, 0.0);
    EXPECT_EQ(r.angle, 0.0);
}

// A Bayer plane samples every second image pixel: offsets and width come
// out in image pixels.
TEST(StarProfileFit, PlaneStepsScaleToImagePixels)
{
    StarField image(80, 80, 100.0, 0.0, 1);
    image.AddStar({41.0 + 0.6, 40.0 - 0.8, 20000.0, 3.0});
    image.RenderExact();
    StarField half(40, 40, 100.0, 0.0, 1);
    half.AddStar({(41.0 + 0.6 - 1.0) / 2.0, (40.0 - 0.8) / 2.0, 20000.0, 1.5});
    StarPlane plane = half.RenderExact();
    plane.axisX = {1, 2, 40.0f};
    plane.axisY = {0, 2, 40.0f};
    StarRecord r;
    ASSERT_TRUE(MeasureAt(plane, 20, 20, r));
    EXPECT_NEAR(r.x, 0.6, 2e-3);
    EXPECT_NEAR(r.y, -0.8, 2e-3);
    EXPECT_NEAR(r.fwhm, kFwhmPerWidth * 3.0, 0.01);
}

TEST(StarProfileFit, DeformationGrowsAwayFromTheGaussProfile)
{
    StarField gauss(40, 40, 200.0, 0.0, 1), moffat(40, 40, 200.0, 0.0, 1);
    gauss.AddStar({20.0, 20.0, 20000.0, 2.0});
    FieldStar m{20.0, 20.0, 20000.0, 2.0 * std::sqrt(3.0)};
    m.moffatBeta = 2.0;
    moffat.AddStar(m);
    StarRecord rg, rm;
    ASSERT_TRUE(MeasureAt(gauss.RenderExact(), 20, 20, rg));
    ASSERT_TRUE(MeasureAt(moffat.RenderExact(), 20, 20, rm));
    EXPECT_GT(rm.deformation, 1e-3);
    EXPECT_GT(rm.deformation, 100.0 * rg.deformation);
}

TEST_P(ElongatedStar, AngleAndEccentricityOfTheCore)
{
    const ShapeCase& c = GetParam();
    StarField field(48, 48, 200.0, 0.0, 1);
    field.AddStar({24.2, 23.9, 30000.0, c.major, c.minor, c.angleDeg * M_PI / 180.0});
    StarRecord r;
    ASSERT_TRUE(MeasureAt(field.RenderExact(), 24, 24, r, 7));
    std::cout << "[ shape    ] " << c.name << ": eccentricity " << r.eccentricity << ", angle "
              << r.angle * 180.0 / M_PI << "\n";
    // The eccentricity of the profile's contours, sqrt(1 - (b/a)²).
    const double expected = std::sqrt(1.0 - (c.minor / c.major) * (c.minor / c.major));
    EXPECT_NEAR(r.eccentricity, expected, 0.005);
    // Orientations are equal modulo half a turn, never mirrored about 45°.
    const double turn = std::remainder(r.angle - c.angleDeg * M_PI / 180.0, M_PI);
    EXPECT_LT(std::fabs(turn), c.angleTolerance * M_PI / 180.0) << r.angle * 180.0 / M_PI;
    EXPECT_GE(r.angle, 0.0);
    EXPECT_LT(r.angle, M_PI);
}

INSTANTIATE_TEST_SUITE_P(
    StarProfileFit, ElongatedStar,
    testing::Values(ShapeCase{"AlongX", 0.0, 2.6, 1.7, 6.0}, ShapeCase{"AlongY", 90.0, 2.6, 1.7, 6.0},
                    ShapeCase{"Rising30", 30.0, 2.6, 1.7, 6.0}, ShapeCase{"Rising10", 10.0, 2.4, 2.0, 12.0},
                    ShapeCase{"Falling45", 135.0, 2.6, 1.7, 6.0},
                    ShapeCase{"Falling20", 160.0, 3.0, 1.6, 6.0}),
    NamedCaseName());

}  // namespace ORV_UNITY_ID
