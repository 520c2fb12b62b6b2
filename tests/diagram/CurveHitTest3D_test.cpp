// Curves of 3D diagrams under the mouse: scattered points (a point 1, the
// line between them 4, broken by NaN) and grids (a node 4, the mesh's edges
// in the directions it draws 4), bars of both 2, at page positions projected
// as drawn; and
// grids of contour diagrams (filled inside their range 4, mesh lines 4,
// nodes 1, the polynomial surface 8); projection planes drawn as areas 16,
// beside the box only those.
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DiagramHitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/ContourParams.h"
#include "diagram/Curve.h"
#include "diagram/CurvePolynomial.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

class Hit3D : public testing::Test {
protected:
    explicit Hit3D(int type = DT_3D) : d(type) { AddPlainAxes(d, 3); }
    void Draw()
    {
        window.SetCurrentDiagram(&d);
        window.Attach(d);
        DrawDiagram(d, &window.Page(), 0, false);
        // The receding axis shifts the points: the projection matters.
        if (d.Type() == DT_3D) {
            ASSERT_NE(d.Projection().depthX, 0.0);
            ASSERT_NE(d.Projection().depthY, 0.0);
        }
    }
    // The result at the page position of relative (u, v, w).
    int At(double u, double v, double w, int mode = 1)
    {
        double x = 0, y = 0;
        RelativeToPage(d, u, v, w, x, y);
        sel = CurveHitPoint();
        return DiagramHitTest(d, &window).HitTestCurve(0, mode, x, y, &sel);
    }
    Diagram d;
    RecordingWindow window;
    CurveHitPoint sel;
};

class HitContour : public Hit3D {
protected:
    HitContour() : Hit3D(DT_Contour) {}
};

}  // namespace

TEST_F(Hit3D, ScatteredPointsAndTheirLine)
{
    const double nan = std::nan("");
    Curve* c = d.AddCurve(ValuesArry({0.1, 0.5, 0.9, 0.9}).release(), ValuesArry({0.2, 0.6, 0.4, 0.4}).release(),
                          ValuesArry({0.3, 0.7, nan, 0.2}).release(), 1, true, false);
    ASSERT_EQ(c->form.dimension, 3);
    c->line.density = 30;
    Draw();
    EXPECT_EQ(At(0.5, 0.6, 0.7), 1);
    EXPECT_EQ(sel.i, 1);
    EXPECT_EQ(sel.j, -1);
    EXPECT_EQ(At(0.3, 0.4, 0.5), 4) << "halfway between points 0 and 1";
    EXPECT_EQ(At(0.9, 0.4, 0.45), 0) << "NaN at point 2 breaks the line to point 3";
    EXPECT_EQ(At(0.3, 0.4, 0.5, 4), 0) << "no projection plane";
    c->line.density = 0;
    EXPECT_EQ(At(0.3, 0.4, 0.5), 0) << "no line";
    EXPECT_EQ(At(0.1, 0.2, 0.3, 9), 1) << "points only still finds the points";
}

TEST_F(Hit3D, GridNodesAndMeshEdges)
{
    auto z = std::make_unique<Arry>();
    VectorToMatrix(*z, {0.2, 0.4, 0.6, 0.3, 0.5, 0.7}, 3, 2);
    Curve* c = d.AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0, 1}).release(), z.release(), 1, true, false);
    ASSERT_TRUE(c->HasGridZ());
    c->style.symbol = 1;
    c->SetSurfaceMode(1, false);
    Draw();
    // A node gives 4 with its indices.
    EXPECT_EQ(At(0.5, 1, 0.5), 4);
    EXPECT_EQ(sel.i, 1);
    EXPECT_EQ(sel.j, 1);
    // Edges along X (mode 1), not along Y.
    c->style.symbol = 0;
    EXPECT_EQ(At(0.25, 0, 0.3), 4) << "between nodes (0, 0) and (1, 0)";
    EXPECT_EQ(At(0, 0.5, 0.25), 0) << "between nodes (0, 0) and (0, 1)";
    c->SetSurfaceMode(2, false);
    EXPECT_EQ(At(0.25, 0, 0.3), 0);
    EXPECT_EQ(At(0, 0.5, 0.25), 4);
    // Points only: nodes without symbols still, no edges.
    EXPECT_EQ(At(1, 0, 0.6, 9), 4);
    EXPECT_EQ(At(0, 0.5, 0.25, 9), 0);
}

TEST_F(Hit3D, BarsStandOnTheirBaseAtTheirDepth)
{
    Curve* c = d.AddCurve(ValuesArry({0.1, 0.5, 0.9}).release(), ValuesArry({0.2, 0.6, 0.4}).release(),
                          ValuesArry({0.3, 0.7, 0.5}).release(), 1, true, false);
    c->line.density = 0;
    c->bars.on = 1;
    c->bars.base = 0;
    c->bars.width = 0.02;
    Draw();
    EXPECT_EQ(At(0.5, 0.6, 0.35), 2) << "halfway up the bar of point 1";
    EXPECT_EQ(sel.i, 1);
    EXPECT_EQ(At(0.5, 0.6, 0.9), 0) << "above its value";
    EXPECT_EQ(At(0.3, 0.6, 0.35), 0) << "beside it";
    c->bars.on = 0;
    EXPECT_EQ(At(0.5, 0.6, 0.35), 0);

    // The bars of a grid's nodes, held to the box.
    Diagram g(DT_3D);
    AddPlainAxes(g, 3);
    auto z = std::make_unique<Arry>();
    VectorToMatrix(*z, {0.2, 0.4, 1.6, 0.3, 0.5, 0.7}, 3, 2);
    Curve* gc = g.AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0, 1}).release(), z.release(), 1, true,
                           false);
    gc->SetSurfaceMode(0, false);
    gc->bars.on = 1;
    gc->bars.width = 0.02;
    window.SetCurrentDiagram(&g);
    window.Attach(g);
    DrawDiagram(g, &window.Page(), 0, false);
    double x = 0, y = 0;
    RelativeToPage(g, 0.5, 0, 0.2, x, y);
    CurveHitPoint hit;
    EXPECT_EQ(DiagramHitTest(g, &window).HitTestCurve(0, 1, x, y, &hit), 2);
    EXPECT_EQ(hit.i, 1);
    EXPECT_EQ(hit.j, 0);
    RelativeToPage(g, 1, 0, 1.3, x, y);
    EXPECT_EQ(DiagramHitTest(g, &window).HitTestCurve(0, 1, x, y, &hit), 0) << "the bar ends at the top of the box";
    RelativeToPage(g, 1, 0, 0.9, x, y);
    EXPECT_EQ(DiagramHitTest(g, &window).HitTestCurve(0, 1, x, y, &hit), 2);
}

TEST_F(Hit3D, FilledSurfaceBetweenItsRows)
{
    // A flat surface at height 0.5 over X 0 .. 1 and the depth 0 .. 1.
    auto z = std::make_unique<Arry>();
    VectorToMatrix(*z, {0.5, 0.5, 0.5, 0.5}, 2, 2);
    Curve* c = d.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), z.release(), 1, true, false);
    c->SetSurfaceMode(3, true);
    Draw();
    EXPECT_EQ(At(0.5, 0.5, 0.5), 4) << "on the surface between its rows";
    EXPECT_EQ(At(0.5, 1, 0.9), 0) << "above the back row";
    EXPECT_EQ(At(0.5, 0, 0.2), 0) << "below the front row";
    EXPECT_EQ(At(0.5, 0.5, 0.5, 9), 0) << "points only";
    c->SetSurfaceMode(3, false);
    EXPECT_EQ(At(0.5, 0.5, 0.5), 0) << "an open mesh is hit at its edges only";
}

TEST_F(Hit3D, ProjectionPlanesWhereTheSurfaceLiesInTheBox)
{
    // The surface at height 0.5 but above the box at X = 1.
    auto z = std::make_unique<Arry>();
    VectorToMatrix(*z, {0.5, 0.5, 2, 0.5, 0.5, 2}, 3, 2);
    Curve* c = d.AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0, 1}).release(), z.release(), 1, true, false);
    c->SetSurfaceMode(0, false);
    ContourParams p;
    p.placeFlags = 0x60;  // plane 1 on, as areas
    p.plane1Height = -0.3;
    c->SetContourParams(p);
    Draw();
    EXPECT_EQ(At(0.25, 0.5, -0.3, 5), 16) << "beside the box";
    EXPECT_EQ(At(0.25, 0.5, -0.3), 16);
    EXPECT_EQ(At(0.9, 0.5, -0.3, 5), 0) << "the surface above the box there";
    EXPECT_EQ(At(0.25, 0.5, -0.3, 9), 0) << "points only";
    // A plane inside the box is found there, but not beside it.
    p.plane1Height = 0.2;
    c->SetContourParams(p);
    EXPECT_EQ(At(0.25, 0.5, 0.2), 16);
    EXPECT_EQ(At(0.25, 0.5, 0.2, 5), 0);
    // Lines only: no areas to hit.
    p.placeFlags = 0x20;
    c->SetContourParams(p);
    EXPECT_EQ(At(0.25, 0.5, 0.2), 0);
}

TEST_F(HitContour, GridAreasMeshLinesAndNodes)
{
    // X 0.2 .. 0.8, Y 0 .. 1; the heights pass 1 at the right edge.
    auto z = std::make_unique<Arry>();
    VectorToMatrix(*z, {0.1, 0.4, 2, 0.2, 0.5, 2, 0.3, 0.6, 2}, 3, 3);
    Curve* c = d.AddCurve(ValuesArry({0.2, 0.5, 0.8}).release(), ValuesArry({0, 0.5, 1}).release(), z.release(), 1,
                          true, false);
    ASSERT_TRUE(c->HasGridZ());
    ContourParams p;
    p.placeFlags = 0x3;  // in-space lines drawn as areas
    c->SetContourParams(p);
    c->SetSurfaceMode(0, false);
    Draw();
    EXPECT_EQ(At(0.3, 0.7, 0), 4) << "inside, height in the box";
    EXPECT_EQ(At(0.1, 0.7, 0), 0) << "left of the grid";
    EXPECT_EQ(At(0.75, 0.7, 0), 0) << "the height there lies above the box";
    EXPECT_EQ(At(0.3, 0.7, 0, 9), 0) << "points only: no areas";

    // Lines only: the mesh lines near the point.
    p.placeFlags = 0x1;
    c->SetContourParams(p);
    c->SetSurfaceMode(1, false);
    EXPECT_EQ(At(0.3, 0.5, 0), 4) << "on the line at Y 0.5";
    EXPECT_EQ(At(0.3, 0.3, 0), 0);
    c->SetSurfaceMode(2, false);
    EXPECT_EQ(At(0.5, 0.3, 0), 4) << "on the line at X 0.5";
    EXPECT_EQ(At(0.3, 0.5, 0), 0);

    // Nodes with symbols, and with points only.
    c->SetSurfaceMode(0, false);
    c->style.symbol = 1;
    EXPECT_EQ(At(0.5, 0.5, 0), 1);
    EXPECT_EQ(sel.i, 1);
    EXPECT_EQ(sel.j, 1);
    EXPECT_EQ(At(0.8, 0.5, 0), 0) << "a node above the box";
    c->style.symbol = 0;
    EXPECT_EQ(At(0.2, 1, 0, 9), 1);
}

TEST_F(HitContour, PolynomialSurfaceOpaqueOrAsLines)
{
    // z = 0.2 + 0.3 x + 0.4 y on a 3 x 3 grid, fitted with order 1.
    std::vector<double> zs;
    for (double y : {0.0, 0.5, 1.0})
        for (double x : {0.0, 0.5, 1.0})
            zs.push_back(0.2 + 0.3 * x + 0.4 * y);
    auto z = std::make_unique<Arry>();
    VectorToMatrix(*z, zs, 3, 3);
    Curve* c = d.AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0, 0.5, 1}).release(), z.release(), 1,
                          true, false);
    CurvePolynomial q;
    q.kind = 3;
    q.order = 1;
    CurvePolynomial::SetRangeFromCurve(*c, q, 3);
    ASSERT_EQ(c->ComputePolynomial(q), nullptr);
    ASSERT_TRUE(c->SetPolynomial(q, 3));
    c->poly.mode = 1;
    c->poly.color = 2;
    c->poly.density = 1;
    Draw();
    EXPECT_EQ(At(0.3, 0.3, 0, 2), 8) << "opaque: anywhere in its ranges";
    c->poly.density = -20;
    EXPECT_EQ(At(0.3, 0.3, 0, 2), 0) << "as lines: away from them";
    EXPECT_EQ(At(0.3, 0.5, 0, 2), 8) << "as lines: on the grid line at Y 0.5";
    c->poly.mode = 0;
    EXPECT_EQ(At(0.3, 0.5, 0, 2), 0) << "not shown as its own curve";
}

TEST_F(HitContour, BarsSeenFromAbove)
{
    Curve* c = d.AddCurve(ValuesArry({0.2, 0.5}).release(), ValuesArry({0.2, 0.5}).release(),
                          ValuesArry({0.4, 0.6}).release(), 1, true, false);
    c->line.density = 0;
    c->bars.on = 1;
    c->bars.width = 0.1;
    Draw();
    const double w = c->bars.depth * AspectOnPage(&window.Page(), d.s.pageAspect) * 0.05 * 0.005 * 2 * std::fabs(d.Projection().sinA) *
                     d.s.boxWidth / d.Projection().height;
    ASSERT_GT(w, 0.0) << "the bar's depth shows";
    EXPECT_EQ(At(0.5 + 0.03, 0.5, 0), 2) << "within the bar's half width, beyond the point";
    EXPECT_EQ(sel.i, 1);
    EXPECT_EQ(At(0.5 + 0.03, 0.5 + 2 * w, 0), 0) << "beyond its depth";
    c->bars.on = 0;
    EXPECT_EQ(At(0.5 + 0.03, 0.5, 0), 0);
}

}  // namespace ORV_UNITY_ID
