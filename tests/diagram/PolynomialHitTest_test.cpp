// Polynomials under the mouse in 3D and contour diagrams, at page positions
// projected as drawn: the line of 2D data standing at its section (along X
// and, exchanged, along the receding axis), the surface over a grid opaque
// or as lines, the line through scattered points; in contour diagrams 2D
// data along their section line and scattered points.
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DiagramHitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Curve.h"
#include "diagram/DiagObjRef.h"
#include "support/DiagramFixtures.h"
#include "support/GridFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

class PolyHit : public testing::Test {
protected:
    explicit PolyHit(int type = DT_3D) : d(type) { AddPlainAxes(d, 3); }
    void Draw()
    {
        window.SetCurrentDiagram(&d);
        window.Attach(d);
        DrawDiagram(d, &window.Page(), 0, false);
        ty = DiagramPainter(d, &window.Page()).GetMetric(7) * 0.001 / d.Projection().height;
        if (d.Type() == DT_3D) {
            ASSERT_NE(d.Projection().depthX, 0.0);
            ASSERT_NE(d.Projection().depthY, 0.0);
        }
    }
    // The result of the polynomial test at the page position of relative
    // (u, v, w).
    int At(double u, double v, double w, int mode = 2)
    {
        double x = 0, y = 0;
        RelativeToPage(d, u, v, w, x, y);
        return DiagramHitTest(d, &window).HitTestCurve(0, mode, x, y, nullptr);
    }
    // Shows the curve's polynomial as its own curve, the data hidden.
    static void ShowPolynomialOnly(Curve& c, const std::vector<double>& coeffs, double from, double to)
    {
        ShowPolynomial(c, coeffs, from, to, 2);
        c.style.colorNumber = 0;
    }
    Curve* AddLine()
    {
        return d.AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0.3, 0.6, 0.2}).release(), nullptr, 1, true,
                          false);
    }
    Diagram d;
    RecordingWindow window;
    double ty = 0;
};

class PolyHitContour : public PolyHit {
protected:
    PolyHitContour() : PolyHit(DT_Contour) {}
};

}  // namespace

TEST_F(PolyHit, TwoDimensionalDataStandAtTheirSection)
{
    // y = 0.2 + 0.5 x over 0.1 .. 0.9 at depth 0.5.
    Curve* c = AddLine();
    ASSERT_EQ(c->form.dimension, 2);
    c->SetSection(-1, 0.5);
    ShowPolynomialOnly(*c, {0.2, 0.5}, 0.1, 0.9);
    Draw();
    EXPECT_EQ(At(0.5, 0.5, 0.45), 8);
    EXPECT_EQ(At(0.8, 0.5, 0.6), 8);
    EXPECT_EQ(At(0.5, 0.5, 0.45 + 2 * ty), 0) << "above it by twice the tolerance";
    EXPECT_EQ(At(0.95, 0.5, 0.675), 0) << "beyond its range";
    EXPECT_EQ(At(0.5, 0.5, 0.45, 1), 0) << "the data only";
    EXPECT_EQ(At(0.5, 0.5, 0.45, 10), 0) << "points only";
    c->poly.mode = 2;
    EXPECT_EQ(At(0.5, 0.5, 0.45), 0) << "not its own curve";

    // Exchanged: along the receding axis at X = 0.3.
    c->poly.mode = 1;
    c->form.exchanged = 1;
    c->SetSection(-1, 0.3);
    EXPECT_EQ(At(0.3, 0.6, 0.5), 8);
    EXPECT_EQ(At(0.3, 0.2, 0.3), 8);
    EXPECT_EQ(At(0.3, 0.6, 0.5 + 2 * ty), 0);
    EXPECT_EQ(At(0.3, 0.05, 0.225), 0) << "before its range";
}

TEST_F(PolyHit, GridSurfaceOpaqueOrAsLines)
{
    // A flat surface at 0.2; the polynomial z = 0.6 over the whole grid.
    Curve* c = AddGridCurve(d, {0, 0.5, 1}, {0, 0.5, 1}, [](double, double) { return 0.2; });
    ShowPolynomialOnly(*c, {0.6}, 0, 1);
    c->poly.density = 1;
    Draw();
    const double ky = d.Projection().depthY / d.Projection().height;
    ASSERT_GT(ky, 0.0);
    ASSERT_LT(ky, 0.5);
    EXPECT_EQ(At(0.3, 0.4, 0.6), 8) << "opaque: anywhere on it";
    EXPECT_EQ(At(0.4, 0.6, 0.6), 8);
    // Its highest point on the page is 0.6 + ky, its lowest 0.6.
    EXPECT_EQ(At(0.3, 0.4, 0.95), 0) << "above the surface";
    EXPECT_EQ(At(0.3, 0.4, 0.3), 0) << "below it";

    // As lines: on the grid's lines only.
    c->poly.density = -20;
    EXPECT_EQ(At(0.3, 0.5, 0.6), 8) << "on the line at Y 0.5";
    EXPECT_EQ(At(0.5, 0.3, 0.6), 8) << "on the line at X 0.5";
    EXPECT_EQ(At(0.3, 0.3, 0.6), 0) << "inside a cell";

    // Cut to its X range 0 .. 0.4.
    c->poly.rangeB[1] = 0.4;
    c->poly.density = 1;
    EXPECT_EQ(At(0.3, 0.4, 0.6), 8);
    EXPECT_EQ(At(0.7, 0.4, 0.6), 0);
}

TEST_F(PolyHit, ClicksStepFromSurfaceToItsPolynomialToTheNextCurve)
{
    // Two opaque flat surfaces at 0.6, the first with its polynomial there too.
    const auto flat = [](double, double) { return 0.6; };
    Curve* a = AddGridCurve(d, {0, 1}, {0, 1}, flat);
    Curve* b = AddGridCurve(d, {0, 1}, {0, 1}, flat);
    a->SetSurfaceMode(3, true);
    b->SetSurfaceMode(3, true);
    ShowPolynomialOnly(*a, {0.6}, 0, 1);
    a->style.colorNumber = 1;
    a->poly.density = 1;
    Draw();
    double x = 0, y = 0;
    RelativeToPage(d, 0.4, 0.5, 0.6, x, y);
    DiagObjRef ref, prev;
    const struct {
        int kind, index;
    } steps[] = {{DOK_Curve, 0}, {DOK_Polynomial, 0}, {DOK_Curve, 1}, {DOK_Curve, 0}};
    for (const auto& step : steps) {
        DiagramHitTest(d, &window).HitTest(x, y, &ref, &prev, 0);
        EXPECT_EQ(ref.kind, step.kind) << step.kind << " " << step.index;
        EXPECT_EQ(ref.index, step.index) << step.kind << " " << step.index;
        prev = ref;
    }
}

TEST_F(PolyHit, ScatteredPointsJoinTheirValues)
{
    Curve* c = d.AddCurve(ValuesArry({0.2, 0.8}).release(), ValuesArry({0.2, 0.8}).release(),
                          ValuesArry({0.1, 0.9}).release(), 1, true, false);
    ASSERT_FALSE(c->HasGridZ());
    ShowPolynomialOnly(*c, {0.5}, 0, 1);
    Draw();
    EXPECT_EQ(At(0.5, 0.5, 0.5), 8) << "halfway between the polynomial's points";
    EXPECT_EQ(At(0.5, 0.5, 0.5 + 3 * ty), 0);
    EXPECT_EQ(At(0.1, 0.1, 0.5), 0) << "before the first point";
}

TEST_F(PolyHitContour, SectionLinesAndScatteredPoints)
{
    // y(x) = 0.2 + 0.5 x along the section line at Y = 0.4.
    Curve* c = AddLine();
    c->SetSection(-1, 0.4);
    ShowPolynomialOnly(*c, {0.2, 0.5}, 0.1, 0.9);
    Draw();
    EXPECT_EQ(At(0.5, 0.4, 0), 8);
    EXPECT_EQ(At(0.5, 0.4 + 2 * ty, 0), 0) << "beside the line";
    EXPECT_EQ(At(0.95, 0.4, 0), 0) << "beyond its range";
    c->poly.coeffs[0] = 1.2;
    EXPECT_EQ(At(0.5, 0.4, 0), 0) << "its value above the Z axis";

    // Scattered points: on the line between them where the value lies in
    // the box.
    Diagram& s = d;
    s.DeleteCurve(0);
    Curve* p = s.AddCurve(ValuesArry({0.2, 0.8}).release(), ValuesArry({0.2, 0.8}).release(),
                          ValuesArry({0.1, 0.9}).release(), 1, true, false);
    ShowPolynomialOnly(*p, {0.5}, 0, 1);
    Draw();
    EXPECT_EQ(At(0.5, 0.5, 0), 8);
    EXPECT_EQ(At(0.5, 0.6, 0), 0);
    p->poly.rangeB[1] = 0.4;
    EXPECT_EQ(At(0.5, 0.5, 0), 0) << "beyond its X range";
}

}  // namespace ORV_UNITY_ID
