// The outline of a marked curve or polynomial: a square at each point that
// counts, its centre the device position of the point as drawn. In 2D the
// polynomial's 4 x order + 4 points over its range; in 3D and contour
// diagrams the nodes of a grid whose height lies in the box, and scattered
// points inside the box.
#include "plot/DiagTracker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "support/DiagramFixtures.h"
#include "support/GridFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

class Marking : public testing::Test {
protected:
    explicit Marking(int type = DT_2D) : d(type)
    {
        AddPlainAxes(d, type == DT_2D ? 2 : 3);
        window.SetCurrentDiagram(&d);
    }
    void Draw()
    {
        window.Attach(d);
        DrawDiagram(d, &window.Page(), 0, false);
    }
    // Marks the object; the outline's squares as device points (the first
    // the base's centre, the others by their offsets).
    std::vector<DevPoint> Mark(int kind)
    {
        DiagObjRef ref;
        ref.Set(kind, 0, 0);
        EXPECT_TRUE(window.MarkObject(ref, true));
        const TrackerRect& b = t.outline.base;
        const DevPoint centre{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        std::vector<DevPoint> out;
        for (const DevPoint& o : t.outline.offsets)
            out.push_back({centre.x + o.x, centre.y + o.y});
        return out;
    }
    DevPoint At(double u, double v, double w) const
    {
        double x = 0, y = 0;
        RelativeToPage(d, u, v, w, x, y);
        return {window.Page().Mapping().DevX(x), window.Page().Mapping().DevY(y)};
    }
    Diagram d;
    RecordingWindow window;
    DiagTracker& t = window.Tracker();
};

class Marking3D : public Marking {
protected:
    Marking3D() : Marking(DT_3D) {}
};

class MarkingContour : public Marking {
protected:
    MarkingContour() : Marking(DT_Contour) {}
};

}  // namespace

TEST_F(Marking, PolynomialOfATwoDimensionalCurve)
{
    // y = 0.1 + 0.5 x over 0.2 .. 0.8 at order 1: 8 points, 3/35 apart.
    Curve* c = d.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0.9, 0.9}).release(), nullptr, 1, true, false);
    ShowPolynomial(*c, {0.1, 0.5}, 0.2, 0.8, 2);
    Draw();
    const std::vector<DevPoint> squares = Mark(DOK_Polynomial);
    ASSERT_EQ(squares.size(), 8u);
    EXPECT_EQ(t.outline.base.right - t.outline.base.left, 10) << "half size 5";
    for (int k = 0; k < 8; ++k) {
        const double x = 0.2 + 0.6 * k / 7;
        EXPECT_EQ(squares[k], At(x, 0.1 + 0.5 * x, 0)) << k;
    }
    // Entirely above the box: the middle of its passage through it is not
    // there either, so the box stands for it.
    c->poly.coeffs[0] = 1.5;
    ASSERT_TRUE(window.BuildMarking(false));
    EXPECT_EQ(t.outline.offsets.size(), 1u);
    EXPECT_EQ(t.outline.base.right - t.outline.base.left, window.Page().Mapping().DevX(0.9) - window.Page().Mapping().DevX(0.15));
    // A steep polynomial that only crosses the box: the middle of the piece inside.
    // y = -12 + 25 x: points 3 and 4 at y -9/7 and 16/7; it crosses the box
    // from x 0.48 to 0.52.
    c->poly.coeffs[0] = -12;
    c->poly.coeffs[1] = 25;
    c->poly.order = 1;
    c->poly.rangeA[0] = 0;
    c->poly.rangeA[1] = 1;
    ASSERT_TRUE(window.BuildMarking(false));
    ASSERT_EQ(t.outline.offsets.size(), 1u);
    const TrackerRect& b = t.outline.base;
    EXPECT_EQ((DevPoint{(b.left + b.right) / 2, (b.top + b.bottom) / 2}), At(0.5, 0.5, 0));
    EXPECT_EQ(b.right - b.left, 10);
}

TEST_F(Marking3D, GridNodesWithTheirHeightInTheBox)
{
    // Node (1, 1) lies above the box.
    Curve* c = AddGridCurve(d, {0, 1}, {0, 1}, [](double x, double y) { return x * y > 0.5 ? 1.5 : 0.2 + 0.3 * x; });
    ASSERT_NE(c, nullptr);
    Draw();
    ASSERT_NE(d.Projection().depthX, 0.0);
    const std::vector<DevPoint> squares = Mark(DOK_Curve);
    const std::vector<DevPoint> want = {At(0, 0, 0.2), At(1, 0, 0.5), At(0, 1, 0.2)};
    EXPECT_EQ(squares, want);

    // The polynomial z = 0.7 over X 0 .. 0.5: the grid cut at 0.5.
    ShowPolynomial(*c, {0.7}, 0, 1, 2);
    c->poly.rangeB[1] = 0.5;
    const std::vector<DevPoint> poly = Mark(DOK_Polynomial);
    const std::vector<DevPoint> wantPoly = {At(0, 0, 0.7), At(0.5, 0, 0.7), At(0, 1, 0.7), At(0.5, 1, 0.7)};
    EXPECT_EQ(poly, wantPoly);
}

TEST_F(Marking3D, TwoDimensionalCurveAtItsSection)
{
    Curve* c = d.AddCurve(ValuesArry({0.2, 0.5, 1.4}).release(), ValuesArry({0.3, 0.6, 0.4}).release(), nullptr, 1,
                          true, false);
    c->SetSection(-1, 0.25);
    Draw();
    const std::vector<DevPoint> want = {At(0.2, 0.25, 0.3), At(0.5, 0.25, 0.6)};
    EXPECT_EQ(Mark(DOK_Curve), want) << "the point beyond the X axis does not count";
}

TEST_F(MarkingContour, ScatteredPointsInsideTheBox)
{
    d.AddCurve(ValuesArry({0.2, 1.2, 0.6, 0.7}).release(), ValuesArry({0.3, 0.5, 0.8, 0.1}).release(),
               ValuesArry({0.5, 0.5, 0.5, 1.5}).release(), 1, true, false);
    Draw();
    const std::vector<DevPoint> want = {At(0.2, 0.3, 0), At(0.6, 0.8, 0)};
    EXPECT_EQ(Mark(DOK_Curve), want);
}

}  // namespace ORV_UNITY_ID
