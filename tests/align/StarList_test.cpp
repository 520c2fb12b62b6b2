#include "align/StarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/ArryDim.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

StarRecord Star(double amplitude, double x, double y)
{
    StarRecord r;
    r.amplitude = amplitude;
    r.fwhm = 2.0;
    r.x = x;
    r.y = y;
    r.sortKey = -amplitude;
    return r;
}

// Three stars, brightest first, on a 100 x 80 image (offsets 50 and 40).
StarList ThreeStars()
{
    StarList list;
    list.Allocate(3);
    list.Star(0) = Star(0.9, -40.0, -30.0); // pixel (10, 10)
    list.Star(1) = Star(0.5, 0.0, 0.0);     // pixel (50, 40)
    list.Star(2) = Star(0.2, 9.5, 5.0);     // pixel (59.5, 45)
    list.axisX.offset = 50.0f;
    list.axisY.offset = 40.0f;
    return list;
}

} // namespace

TEST(StarList, AllocateAndFreeKeepCountButNotStars)
{
    StarList list = ThreeStars();
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.capacity, 4);
    list.FreeStars();
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.Count(), 0);
    int32_t pos = list.count;
    EXPECT_EQ(list.NextStar(pos), nullptr);
    EXPECT_EQ(list.SetSectionFilter(nullptr), 0);
    SubFieldRange section[2] = {{0, 100, 1}, {0, 80, 1}};
    EXPECT_EQ(list.SetSectionFilter(section), 0);
    EXPECT_EQ(list.sectionCount, 0);
    EXPECT_FALSE(list.AddStar(Star(1.0, 0, 0)));
}

TEST(StarList, AssignCopiesEveryRecordAndField)
{
    StarList source = ThreeStars();
    source.meanFwhm = 3.5;
    source.settings.maxStars = 17;
    StarList target;
    target.Allocate(1);
    target.Star(0) = Star(0.1, 1.0, 1.0);
    target.Assign(source);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target.capacity, 4);
    EXPECT_EQ(target.meanFwhm, 3.5);
    EXPECT_EQ(target.settings.maxStars, 17);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(target.Star(i).amplitude, source.Star(i).amplitude);
        EXPECT_EQ(target.Star(i).x, source.Star(i).x);
    }
    // A source whose stars were dropped leaves the target without records.
    source.FreeStars();
    target.Assign(source);
    EXPECT_FALSE(target.HasStars());
    EXPECT_EQ(target.Count(), 0);
}

TEST(StarList, NextStarRunsFaintestFirstThroughTheSection)
{
    StarList list = ThreeStars();
    int32_t pos = list.Count();
    std::vector<double> seen;
    while (const StarRecord* s = list.NextStar(pos))
        seen.push_back(s->amplitude);
    EXPECT_EQ(seen, (std::vector<double>{0.2, 0.5, 0.9}));

    // Section x 40..57 and y 30..49: only the middle star lies inside.
    SubFieldRange section[2] = {{40, 18, 1}, {30, 20, 1}};
    EXPECT_EQ(list.SetSectionFilter(section), 1);
    pos = list.Count();
    seen.clear();
    while (const StarRecord* s = list.NextStar(pos))
        seen.push_back(s->amplitude);
    EXPECT_EQ(seen, (std::vector<double>{0.5}));
    EXPECT_EQ(pos, -1);

    // One pixel past the last pixel of the section still counts (59.5 < 60).
    section[0].count = 19;
    EXPECT_EQ(list.SetSectionFilter(section), 2);
    SubFieldRange back[2] = {{0, 0, 7}, {0, 0, 7}};
    ASSERT_TRUE(list.GetSectionFilter(back));
    EXPECT_EQ(back[0].start, 40u);
    EXPECT_EQ(back[0].count, 19u);
    EXPECT_EQ(back[1].count, 20u);
    EXPECT_EQ(back[0].step, 7u);

    EXPECT_EQ(list.SetSectionFilter(nullptr), 3);
    EXPECT_FALSE(list.GetSectionFilter(back));
}

TEST(StarList, AddStarFillsUpToCapacity)
{
    StarList list;
    list.Allocate(0);
    EXPECT_TRUE(list.AddStar(Star(0.3, 1.0, 2.0)));
    EXPECT_FALSE(list.AddStar(Star(0.4, 1.0, 2.0)));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Star(0).y, 2.0);
}

// FWHM and deformation are plain means; the eccentricity is the one the
// stars share.
TEST(StarList, MeanShapeAveragesWidthAndDeformationAndSharesTheEccentricity)
{
    StarList list;
    list.Allocate(2);
    list.Star(0) = Star(1.0, 0, 0);
    list.Star(0).fwhm = 3.0;
    list.Star(0).eccentricity = 0.4;
    list.Star(0).deformation = 1.0;
    list.Star(1) = Star(0.5, 10, 0);
    list.Star(1).fwhm = 5.0;
    list.Star(1).eccentricity = 0.4;
    list.Star(1).deformation = 3.0;
    list.ComputeMeanShape();
    EXPECT_DOUBLE_EQ(list.meanFwhm, 4.0);
    EXPECT_DOUBLE_EQ(list.meanEccentricity, 0.4);
    EXPECT_DOUBLE_EQ(list.meanDeformation, 2.0);
}

namespace {

struct ShapeOfStar {
    double angleDeg, eccentricity, fwhm;
};

struct DriftCase {
    const char* name;
    std::vector<ShapeOfStar> stars;
    double directionDeg; // NaN: the stars share no direction
    double drift;
};

void PrintTo(const DriftCase& c, std::ostream* os) { *os << c.name; }

class MeanDirection : public testing::TestWithParam<DriftCase> {};

} // namespace

// Orientations are axes: directions half a turn apart are one, a quarter
// turn apart are opposite, so elongations spread every way leave no drift.
// The drift is half the elongation (eccentricity x FWHM) the stars share:
// from the products of two different stars' vectors on the doubled angle,
// so what one star's noise adds to itself does not count, less three standard
// errors of what their spread leaves uncertain (none where the stars agree).
TEST_P(MeanDirection, DriftIsTheCommonElongationWhateverItsDirection)
{
    const DriftCase& c = GetParam();
    StarList list;
    list.Allocate(static_cast<int32_t>(c.stars.size()));
    for (size_t k = 0; k < c.stars.size(); ++k) {
        StarRecord& r = list.Star(static_cast<int32_t>(k));
        r = Star(1.0, double(k), 0.0);
        r.angle = c.stars[k].angleDeg * M_PI / 180.0;
        r.eccentricity = c.stars[k].eccentricity;
        r.fwhm = c.stars[k].fwhm;
    }
    list.ComputeMeanShape();
    EXPECT_NEAR(list.drift, c.drift, 1e-12);
    EXPECT_GE(list.meanAngle, 0.0);
    EXPECT_LT(list.meanAngle, M_PI);
    if (!std::isnan(c.directionDeg)) {
        EXPECT_NEAR(std::remainder(list.meanAngle - c.directionDeg * M_PI / 180.0, M_PI), 0.0, 1e-9)
            << list.meanAngle * 180.0 / M_PI;
    }
}

INSTANTIATE_TEST_SUITE_P(
    StarList, MeanDirection,
    testing::Values(
        DriftCase{"OneAxisAt60", {{60, 0.5, 3}, {60, 0.3, 5}}, 60.0, 0.5 * (1.5 + 1.5) / 2},
        DriftCase{"AlongXAcrossTheSeam", {{0, 0.4, 3}, {180, 0.4, 3}}, 0.0, 0.5 * 1.2},
        DriftCase{"AlongY", {{90, 0.4, 3}, {-90, 0.4, 3}}, 90.0, 0.5 * 1.2},
        // Three pairs agree, three disagree as much: nothing is common.
        DriftCase{"MajorityAgainstOneAcross", {{20, 0.6, 3}, {20, 0.6, 3}, {20, 0.6, 3}, {110, 0.6, 3}}, 20.0, 0.0},
        // Mean 1.35 along 20°: pairs (5.4² - 3 x 1.8²) / 12 = 1.62, less three
        // standard errors of sqrt(2.43² - (3 x 0.45⁴ + 1.35⁴)) / 12 = 0.13071.
        DriftCase{"MajorityAgainstOneRound", {{20, 0.6, 3}, {20, 0.6, 3}, {20, 0.6, 3}, {0, 0.0, 3}}, 20.0,
                  0.5 * std::sqrt(1.62 - std::sqrt(2.43 * 2.43 - (3 * std::pow(0.45, 4) + std::pow(1.35, 4))) / 4)},
        DriftCase{"FourWaysCancel", {{0, 0.3, 3}, {45, 0.3, 3}, {90, 0.3, 3}, {135, 0.3, 3}}, NAN, 0.0},
        DriftCase{"CrossedCancel", {{30, 0.5, 4}, {120, 0.5, 4}}, NAN, 0.0},
        DriftCase{"Round", {{0, 0.0, 3}, {0, 0.0, 3}}, NAN, 0.0}),
    NamedCaseName());

TEST(StarList, ShapeTextsAreTheLogTexts)
{
    StarList list;
    list.meanFwhm = 3.14159;
    list.meanEccentricity = 0.123456;
    list.meanAngle = M_PI / 4.0;
    list.drift = 0.26;
    list.meanDeformation = 1.5;
    std::string text = "x";
    list.AppendShapeText(text, true);
    EXPECT_EQ(text, "x.\r\nMittlerer Stern-Durchmesser: 3.14 Pixel\r\nMittlere Exzentrizität: 0.123,"
                    " Richtung: 45°, Drift: 0.3,\r\nMittlere Stern-Deformation: 1.5");
    text.clear();
    list.AppendShapeText(text, false);
    EXPECT_EQ(text, "Stern-Mittel: FWHM=3.14, Exz.=0.123 (45°), Deform.: 1.5, Drift: 0.3");
    list.settings.fitRadius = 0;
    text.clear();
    list.AppendShapeText(text, true);
    list.AppendShapeText(text, false);
    EXPECT_EQ(text, "");
}

TEST(StarDetectSettings, DefaultsAreTheProgramDefaults)
{
    const StarDetectSettings d = GetDefaultStarList();
    EXPECT_EQ(d.fitRadius, 5);
    EXPECT_EQ(d.medianRadius, 1);
    EXPECT_EQ(d.threshold, 7.0);
    EXPECT_EQ(d.maxStars, 1000);
    EXPECT_EQ(d.planeMask, 1);
    EXPECT_EQ(StarList().settings, d);
}

}  // namespace ORV_UNITY_ID
