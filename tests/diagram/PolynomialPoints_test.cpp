// The points a curve's polynomial is drawn through in every view (its range
// cut to the axes, exchanged axes, sections, a 2D curve standing in 3D),
// the modes that combine it with the data in a 3D view, the overlay of a 2D
// diagram and the polynomial surface before or after the curve.
#include "diagram/Diagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/CurvePolynomial.h"
#include "diagram/GridWindow.h"
#include "support/DiagramFixtures.h"
#include "support/GridFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

void ExpectValues(const std::vector<double>& got, const std::vector<double>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(got[k], want[k], 1e-12) << what << " [" << k << "]";
}

// A diagram with one axis per direction over the given limits.
void SetLimits(Diagram& d, const std::vector<std::pair<double, double>>& limits)
{
    AddPlainAxes(d, static_cast<int>(limits.size()));
    for (size_t dir = 0; dir < limits.size(); ++dir)
        d.GetAxisAt(static_cast<int>(dir), 0)->SetLimits(limits[dir].first, limits[dir].second, 5);
}

// y(x) = c0 + c1 x (+ c2 x²) on a 2D curve.
void SetLine(Curve& c, std::vector<double> coeffs, double from, double to)
{
    c.poly.order = static_cast<int16_t>(coeffs.size() - 1);
    std::copy(coeffs.begin(), coeffs.end(), c.poly.coeffs);
    c.poly.rangeA[0] = from;
    c.poly.rangeA[1] = to;
}

// z = 1 + 2x + 3y + 4x² + 5xy + 6y².
double Quadric(double x, double y)
{
    return 1 + 2 * x + 3 * y + 4 * x * x + 5 * x * y + 6 * y * y;
}

void SetQuadric(Curve& c, double x0, double x1, double y0, double y1)
{
    const double q[6] = {1, 2, 4, 3, 5, 6};
    c.poly.order = 2;
    std::copy(q, q + 6, c.poly.coeffs);
    c.poly.rangeB[0] = x0, c.poly.rangeB[1] = x1;
    c.poly.rangeA[0] = y0, c.poly.rangeA[1] = y1;
}

}  // namespace

TEST(PolynomialPoints, TwoDimensionalViewsSpreadTheRangeEvenly)
{
    // y = 1 + 2x over X 0 .. 4 on axes X 0 .. 10 and Y 0 .. 10.
    Diagram d(DT_2D);
    SetLimits(d, {{0, 10}, {0, 10}});
    Curve* c = d.AddCurve(ValuesArry({0, 1, 2, 3, 4}).release(), ValuesArry({1, 3, 5, 7, 9}).release(), nullptr, 1,
                          true, false);
    ASSERT_NE(c, nullptr);
    SetLine(*c, {1, 2}, 0, 4);
    std::vector<double> xyz[3];
    ASSERT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 5), 5);
    ExpectValues(xyz[0], {0, 0.1, 0.2, 0.3, 0.4}, "X");
    ExpectValues(xyz[1], {0.1, 0.3, 0.5, 0.7, 0.9}, "Y");

    // Exchanged axes: the argument runs up the view's Y, the values across.
    c->form.exchanged = 1;
    ASSERT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 3), 3);
    ExpectValues(xyz[0], {0.1, 0.5, 0.9}, "exchanged X");
    ExpectValues(xyz[1], {0, 0.2, 0.4}, "exchanged Y");
    c->form.exchanged = 0;

    // Without a count: the diagram's density per box width, truncated.
    d.s.polyDensity = 25;
    d.s.boxWidth = 0.65;
    EXPECT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 0), 16);
    EXPECT_NEAR(xyz[0].back(), 0.4, 1e-12);

    // No usable polynomial: nothing.
    c->poly.order = 11;
    EXPECT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 5), 0);
    EXPECT_TRUE(xyz[0].empty());
}

TEST(PolynomialPoints, SectionsOfGridsInTwoDimensions)
{
    Diagram d(DT_2D);
    SetLimits(d, {{0, 10}, {0, 100}});
    Curve* c = AddGridCurve(d, {0, 1, 2, 3, 4}, {0, 1, 2}, Quadric);
    ASSERT_NE(c, nullptr);
    SetQuadric(*c, 0.5, 3.5, 0, 2);
    // A section by value through z(x, y): z(x, 1) from where the range cuts
    // the grid's X (edges moved to the range) to its other end.
    c->SetSection(-1, 1.0);
    ASSERT_EQ(c->PolynomialKind(2), 3);
    std::vector<double> xyz[3];
    ASSERT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 4), 4);
    ExpectValues(xyz[0], {0.05, 0.15, 0.25, 0.35}, "X");
    std::vector<double> want;
    for (double x : {0.5, 1.5, 2.5, 3.5})
        want.push_back(Quadric(x, 1) / 100);
    ExpectValues(xyz[1], want, "z(x, 1)");

    // The same section of exchanged axes: z(1, t) along the data's Y.
    c->form.exchanged = 1;
    c->poly.rangeA[0] = 0.5;
    ASSERT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 3), 3);
    ExpectValues(xyz[0], {0.05, 0.125, 0.2}, "exchanged X");
    ExpectValues(xyz[1], {Quadric(1, 0.5) / 100, Quadric(1, 1.25) / 100, Quadric(1, 2) / 100}, "z(1, y)");
    c->form.exchanged = 0;

    // A section at a grid index takes a y(x) polynomial over range A.
    c->SetSection(1, 0);
    SetLine(*c, {2, 10}, 1, 3);
    ASSERT_EQ(c->PolynomialKind(2), 2);
    ASSERT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 3), 3);
    ExpectValues(xyz[0], {0.1, 0.2, 0.3}, "index section X");
    ExpectValues(xyz[1], {0.12, 0.22, 0.32}, "index section Y");
}

TEST(PolynomialPoints, ThreeDimensionalGridsAreCutToRangeAndAxes)
{
    for (const int type : {DT_3D, DT_Contour}) {
        Diagram d(type);
        SetLimits(d, {{0, 4}, {0, 2}, {0, 100}});
        Curve* c = AddGridCurve(d, {0, 1, 2, 3, 4}, {0, 1, 2}, Quadric);
        ASSERT_NE(c, nullptr);
        // X range 0.5 .. 3 (3 is a grid value), Y range -1 .. 1.5 (the axis
        // starts at 0).
        SetQuadric(*c, 0.5, 3, -1, 1.5);
        std::vector<double> xyz[3];
        ASSERT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 0), 4) << type;
        ExpectValues(xyz[0], {0.125, 0.25, 0.5, 0.75}, "X");
        ExpectValues(xyz[1], {0, 0.5, 0.75}, "Y");
        ASSERT_EQ(xyz[2].size(), 12u);
        EXPECT_NEAR(xyz[2][0], Quadric(0.5, 0) / 100, 1e-12);
        EXPECT_NEAR(xyz[2][3 + 2 * 4], Quadric(3, 1.5) / 100, 1e-12) << "node (3, 2) row by row";

        // Edge interpolation off for all curves: only the grid values inside.
        d.s.mapOptions = 2;
        ASSERT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 0), type == DT_3D ? 3 : 4) << type;
        if (type == DT_3D) {
            ExpectValues(xyz[0], {0.25, 0.5, 0.75}, "X without interpolation");
            ExpectValues(xyz[1], {0, 0.5}, "Y without interpolation");
        }
        d.s.mapOptions = 0;

        // A range beside the axis leaves nothing to draw.
        c->poly.rangeB[0] = 5, c->poly.rangeB[1] = 6;
        EXPECT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 0), 0);
        GridWindow w;
        std::vector<double> xs = {0, 1, 2, 3, 4};
        EXPECT_EQ(d.RestrictToPolynomialRange(d.error, xs, 0, *c, w, false), 0u);
    }
}

TEST(PolynomialPoints, ExchangedGridsAndScatteredPointsInThreeDimensions)
{
    Diagram d(DT_3D);
    SetLimits(d, {{0, 2}, {0, 4}, {0, 100}});
    Curve* c = AddGridCurve(d, {0, 1, 2, 3, 4}, {0, 1, 2}, Quadric);
    SetQuadric(*c, 0, 4, 0, 2);
    // Exchanged: the view's X is the data's Y, and z(x, y) turns with it.
    c->form.exchanged = 1;
    std::vector<double> xyz[3];
    ASSERT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 0), 3);
    ExpectValues(xyz[0], {0, 0.5, 1}, "X");
    ASSERT_EQ(xyz[1].size(), 5u);
    EXPECT_NEAR(xyz[2][1 + 3 * 3], Quadric(3, 1) / 100, 1e-12) << "view (1, 3) is data (3, 1)";

    // Scattered points: the polynomial at each pair.
    Diagram s(DT_3D);
    SetLimits(s, {{0, 4}, {0, 2}, {0, 100}});
    Curve* p = s.AddCurve(ValuesArry({0, 2, 4}).release(), ValuesArry({2, 0, 1}).release(),
                          ValuesArry({5, 5, 5}).release(), 1, true, false);
    ASSERT_NE(p, nullptr);
    SetQuadric(*p, 0, 4, 0, 2);
    ASSERT_EQ(s.PreparePolynomialPoints(s.error, *p, xyz, 0), 3);
    ExpectValues(xyz[0], {0, 0.5, 1}, "scattered X");
    ExpectValues(xyz[1], {1, 0, 0.5}, "scattered Y");
    ExpectValues(xyz[2], {Quadric(0, 2) / 100, Quadric(2, 0) / 100, Quadric(4, 1) / 100}, "scattered Z");
}

TEST(PolynomialPoints, TwoDimensionalCurveStandsAtItsSectionInThreeDimensions)
{
    Diagram d(DT_3D);
    SetLimits(d, {{0, 4}, {0, 1}, {0, 10}});
    Curve* c = d.AddCurve(ValuesArry({0, 1, 2, 3, 4}).release(), ValuesArry({1, 3, 5, 7, 9}).release(), nullptr, 1,
                          true, false);
    ASSERT_EQ(c->form.dimension, 2);
    c->SetSection(-1, 0.25);
    SetLine(*c, {1, 2}, 1, 3);
    std::vector<double> xyz[3];
    ASSERT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 0), 3);
    ExpectValues(xyz[0], {0.25, 0.5, 0.75}, "along X");
    ExpectValues(xyz[1], {0.25}, "at the section");
    ExpectValues(xyz[2], {0.3, 0.5, 0.7}, "y(x)");
    EXPECT_NEAR(c->PolynomialValueAtXY(2, 0.25), 5, 1e-12);

    // Exchanged: it runs along Y at X = 0.25, its heights over the values
    // the view places along Y.
    Diagram e(DT_3D);
    SetLimits(e, {{0, 1}, {0, 4}, {0, 10}});
    Curve* x = e.AddCurve(ValuesArry({1, 3, 5, 7, 9}).release(), ValuesArry({0, 1, 2, 3, 4}).release(), nullptr, 1,
                          true, false);
    x->form.exchanged = 1;
    x->SetSection(-1, 0.25);
    SetLine(*x, {1, 2}, 1, 3);
    ASSERT_EQ(e.PreparePolynomialPoints(e.error, *x, xyz, 0), 1);
    ExpectValues(xyz[0], {0.25}, "at the section");
    ASSERT_EQ(xyz[1].size(), 3u);
    ExpectValues(xyz[2], {0.3, 0.5, 0.7}, "y(t) along Y");
    EXPECT_NEAR(x->PolynomialValueAtXY(0.25, 2), 5, 1e-12);

    // At a relative section position the view places it at the value in
    // use, and so does the polynomial's range across it.
    c->SetSection(-2, 0.5);
    c->SetSectionValue(0.75);
    ASSERT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 0), 3);
    ExpectValues(xyz[1], {0.75}, "at the section value in use");
    EXPECT_EQ(c->PolynomialRange(1, 3), 0.75);
    EXPECT_EQ(c->PolynomialRange(1 | 4, 3), 0.75);
    EXPECT_EQ(c->PolynomialRange(4, 3), 3.0);

    // A section outside the axis: nothing.
    c->SetSection(-1, 1.5);
    EXPECT_EQ(d.PreparePolynomialPoints(d.error, *c, xyz, 0), 0);
}

TEST(PolynomialPoints, ModesShapeATwoDimensionalCurveInThreeDimensions)
{
    // Data y = 1 at x = 0 .. 3, polynomial p(x) = x; the heights the 3D
    // view shows.
    const double nan = std::nan("");
    struct Case {
        int mode;
        std::vector<double> z;
    };
    const Case cases[] = {
        {2, {1, 1, 2, 3}}, {3, {0, 1, 1, 1}},       {4, {1, 1, nan, nan}}, {5, {nan, 1, 1, 1}},
        {6, {1, 0, -1, -2}}, {7, {0, 1, 2, 3}}, {0, {1, 1, 1, 1}},
    };
    for (const Case& k : cases) {
        Curve c(DT_3D);
        c.SetData(ValuesArry({0, 1, 2, 3}).release(), ValuesArry({1, 1, 1, 1}).release(), nullptr, true, false);
        c.SetSection(-1, 0.5);
        c.poly.order = 1;
        c.poly.coeffs[1] = 1;
        c.poly.mode = static_cast<int16_t>(k.mode);
        Arry out[3];
        ASSERT_TRUE(c.GetValues(out, 3)) << k.mode;
        const std::vector<double> z = ArryToVector(out[2]);
        ASSERT_EQ(z.size(), k.z.size()) << k.mode;
        for (size_t i = 0; i < z.size(); ++i) {
            if (std::isnan(k.z[i]))
                EXPECT_TRUE(std::isnan(z[i])) << k.mode << " " << i;
            else
                EXPECT_EQ(z[i], k.z[i]) << k.mode << " " << i;
        }
    }
}

}  // namespace ORV_UNITY_ID
