#include "align/StarProfileFit.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A hot pixel beside a bright star, as a sensor has them wherever the star
// falls: the centre comes out where the star is, not pulled toward it (a fit
// through the hot pixel errs by up to a tenth of a pixel and more), and the
// star's misfit stays that of a clean star.
struct HotBesideCase {
    const char* name;
    int32_t dx, dy; // from the star's pixel
    double value;   // above the sky, ADU
};

void PrintTo(const HotBesideCase& c, std::ostream* os) { *os << c.name; }

class HotPixelBesideStar : public testing::TestWithParam<HotBesideCase> {};

TEST_P(HotPixelBesideStar, LeavesTheCentreWhereTheStarIs)
{
    const HotBesideCase& c = GetParam();
    double worst = 0.0, cleanMisfit = 0.0, misfit = 0.0;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        const double x = 20.0 + 0.1 * seed - 0.4, y = 20.0 - 0.07 * seed + 0.3;
        StarField clean(40, 40, 1000.0, 5.0, seed), hot(40, 40, 1000.0, 5.0, seed);
        for (StarField* f : {&clean, &hot})
            f->AddStar({x, y, 15000.0, 2.0});
        hot.AddHotPixel(20 + c.dx, 20 + c.dy, c.value);
        StarRecord rc, rh;
        ASSERT_TRUE(MeasureAt(clean.Render(), 20, 20, rc));
        ASSERT_TRUE(MeasureAt(hot.Render(), 20, 20, rh));
        worst = std::max(worst, std::hypot(rh.x - (x - 20.0), rh.y - (y - 20.0)));
        cleanMisfit = std::max(cleanMisfit, rc.deformation);
        misfit = std::max(misfit, rh.deformation);
    }
    // A centre of this star errs by about 0.005 px per axis.
    EXPECT_LT(worst, 0.025);
    EXPECT_LT(misfit, 2.0 * cleanMisfit);
}

INSTANTIATE_TEST_SUITE_P(StarProfileFit, HotPixelBesideStar,
                         testing::Values(HotBesideCase{"CloseFaint", 2, 0, 2000.0},
                                         HotBesideCase{"CloseBright", -1, 1, 25000.0},
                                         HotBesideCase{"Diagonal", 2, -2, 8000.0},
                                         HotBesideCase{"OnTheWing", 0, 3, 40000.0},
                                         HotBesideCase{"AtTheEdge", -4, -1, 20000.0}),
                         NamedCaseName());

// The centre's variance a fit tells against what the centres scatter by
// over many noisy stars: a faint star's (the sky's noise), a bright one's
// (its own light's noise on top, which the window's mean residual tells only
// in part: the refit's floor makes that up) and a blend's (its misfit, many
// times a lone star's and more than its noise: how far a blend's centre
// strays as it falls on the pixels is no noise of one place).
TEST(StarProfileFit, CentreVarianceTellsTheCentresScatter)
{
    struct Kind {
        double amplitude, companion; // the companion's peak, 3 px away
        double low, high;            // bounds of told / scatter (standard deviations)
    };
    double lone8000 = 0.0;
    for (const Kind k : {Kind{400.0, 0.0, 0.7, 1.3}, Kind{3000.0, 0.0, 0.6, 1.3}, Kind{30000.0, 0.0, 0.4, 1.3},
                         Kind{8000.0, 0.0, 0.5, 1.3}, Kind{8000.0, 4000.0, 1.0, HUGE_VAL}}) {
        double told = 0.0, sum = 0.0, squares = 0.0;
        int n = 0;
        for (uint32_t seed = 1; seed <= 120; ++seed) {
            const double x = 20.0 + 0.0137 * seed - 0.8, y = 20.0 + 0.0091 * seed - 0.55;
            StarField field(40, 40, 1000.0, 5.0, seed);
            field.AddStar({x, y, k.amplitude, 2.0});
            if (k.companion > 0.0)
                field.AddStar({x + 2.4, y - 1.8, k.companion, 2.0});
            StarRecord r;
            if (!MeasureAt(field.Render(), 20, 20, r))
                continue;
            told += StarProfileFit::CentreVariance(r, 5);
            // About the mean: a blend's centre lies between its stars.
            const double d = r.x - (x - 20.0);
            sum += d;
            squares += d * d;
            ++n;
        }
        ASSERT_GT(n, 100) << k.amplitude;
        const double toldSpread = std::sqrt(told / n), scatter = std::sqrt(squares / n - (sum / n) * (sum / n));
        std::cout << "[ centre   ] amplitude " << k.amplitude << ", companion " << k.companion << ": told "
                  << toldSpread << " px, scatter " << scatter << " px\n";
        EXPECT_GT(toldSpread, k.low * scatter) << k.amplitude << " " << k.companion;
        EXPECT_LT(toldSpread, k.high * scatter) << k.amplitude << " " << k.companion;
        if (k.amplitude == 8000.0 && k.companion == 0.0) {
            lone8000 = toldSpread;
        } else if (k.companion > 0.0) {
            EXPECT_GT(toldSpread, 5.0 * lone8000);
        }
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
