// Grid surfaces of 3D diagrams drawn as cells through a recording window:
// the shaded colour of a flat cell under one light, the two side colours
// without shading, the cut at the box's ceiling, the drawing order by the
// view and the shape errors.
#include "diagram/ContourDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "support/DiagramFixtures.h"
#include "support/GridFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<double> Steps(double from, double to, int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + (to - from) * i / (n - 1));
    return v;
}

class SurfaceDrawing : public testing::Test {
protected:
    SurfaceDrawing()
    {
        AddPlainAxes(d, 3);
        for (DiagLight& l : d.s.lights)
            l.color = 0;
    }
    Curve* Add(const std::vector<double>& xs, const std::vector<double>& ys,
               const std::function<double(double, double)>& f)
    {
        Curve* c = AddGridCurve(d, xs, ys, f);
        if (c) {
            c->style.surfaceMesh = 3;
            c->style.surfaceLines = 1;
        }
        return c;
    }
    DiagError Draw() { return DrawAllCurves(window, d); }
    Diagram d{DT_3D};
    RecordingWindow window;
    RecordingSurface& surface = window.surface;
};

}  // namespace

TEST_F(SurfaceDrawing, FlatCellUnderOneLightOverheadTakesItsShare)
{
    Curve* c = Add({0, 1}, {0, 1}, [](double, double) { return 0.5; });
    ASSERT_NE(c, nullptr);
    c->colors.colorA = 0xA00000;
    c->colors.shading = 100;
    d.s.lights[0] = {0, 90, 0x808080};
    Draw();
    ASSERT_EQ(surface.Calls("polygon").size(), 1u);
    // 160 x 128 / 255 = 80.3: the colour scaling rounds a channel up.
    EXPECT_EQ(surface.Calls("brush").back(), "brush 510000");
}

TEST_F(SurfaceDrawing, WithoutShadingCellsKeepTheirSideColours)
{
    Curve* c = Add(Steps(0, 1, 6), Steps(0, 1, 5), [](double x, double y) { return 0.3 + 0.4 * x * y; });
    ASSERT_NE(c, nullptr);
    c->colors.colorA = 0x123456;
    c->colors.colorB = 0x00FF00;
    c->colors.shading = 0;
    d.s.lights[0] = {30, 45, 0xFFFFFF};
    Draw();
    EXPECT_EQ(surface.Calls("polygon").size(), 20u);
    for (const std::string& b : surface.Calls("brush"))
        EXPECT_TRUE(b == "brush 123456" || b == "brush 00ff00") << b;
    // Seen from below, the bottom colour.
    d.SetSpaceAxisAngle(-45);
    surface.Clear();
    Draw();
    EXPECT_EQ(surface.Calls("brush").back(), "brush 00ff00");
}

TEST_F(SurfaceDrawing, CeilingCutsTheSurface)
{
    d.SetSpaceAxisAngle(0);   // depth runs across: page y is the height alone
    Add(Steps(0, 1, 5), {0, 1}, [](double x, double) { return 2 * x; });
    Draw();
    const std::vector<std::string> polygons = surface.Calls("polygon");
    ASSERT_FALSE(polygons.empty());
    const double ceiling = d.s.boxY + d.s.boxHeight;
    int atCeiling = 0;
    for (const std::string& p : polygons)
        for (const auto& q : RecordedPoints(p)) {
            EXPECT_LE(q.second, ceiling + 1e-4) << p;
            atCeiling += std::fabs(q.second - ceiling) < 1e-4;
        }
    EXPECT_GE(atCeiling, 2);
    EXPECT_EQ(polygons.size(), 2u);   // the cells above x = 0.5 are gone
}

TEST_F(SurfaceDrawing, HiddenLinesShowRearRowsOnlyAboveTheFrontOnes)
{
    // Seen nearly straight from the front (space axis upright): a row at
    // depth v is raised by v x the space-axis length. Page heights: the
    // front row flat at F, the middle row flat at M = F + 0.1, the rear row
    // M + 0.1 (x - 0.75): between the two before x = 0.75 (hidden) and
    // above the middle row after it.
    d.SetSpaceAxisAngle(89.99);
    window.Attach(d);
    const double H = d.s.boxHeight, L = d.Projection().spaceLength;
    const double F = d.s.boxY + 0.5 * H, M = F + 0.1;
    Curve* c = Add(Steps(0, 1, 5), {0, 0.5, 1}, [&](double x, double y) {
        const double page = y == 0 ? F : y == 0.5 ? M : M + 0.1 * (x - 0.75);
        return (page - d.s.boxY - y * L) / H;
    });
    ASSERT_NE(c, nullptr);
    c->style.surfaceMesh = 1;
    Draw();
    EXPECT_TRUE(surface.Calls("pen 0000c0").empty());   // nothing is seen from below
    const double crossing = d.s.boxX + 0.75 * d.s.boxWidth;
    size_t rear = 0;
    for (const std::string& l : surface.Calls("line")) {
        const auto pt = RecordedPoints(l)[0];
        if (std::fabs(pt.second - F) < 2e-4 || std::fabs(pt.second - M) < 2e-4)
            continue;   // the front and the middle row
        ++rear;
        EXPECT_GT(pt.first, crossing) << l;
        EXPECT_GT(pt.second, M) << l;
    }
    EXPECT_EQ(rear, 1u);   // the rear row reappears from the crossing on
    // Transparent, every row is drawn whole.
    c->style.surfaceLines = 0;
    surface.Clear();
    Draw();
    EXPECT_EQ(surface.Calls("line").size(), 12u);
}

TEST(SurfaceColourMap, ContourDiagramShowsTheCodedMeshFlat)
{
    Diagram d(DT_Contour);
    AddPlainAxes(d, 3);
    RecordingWindow window;
    Curve* c = AddGridCurve(d, Steps(0, 1, 3), Steps(0, 1, 3), [](double x, double y) { return (x + y) / 2; });
    ASSERT_NE(c, nullptr);
    c->style.surfaceMesh = 3;
    c->SetColorScaleUse(2, 0);   // areas by the mean height
    c->colors.startColor = 0x0000FF;
    c->colors.endColor = 0xFF0000;
    c->ShowColorRef(false);   // the map alone
    DrawAllCurves(window, d);
    const std::vector<std::string> polygons = window.surface.Calls("polygon");
    ASSERT_EQ(polygons.size(), 4u);
    // Seen from above the cells lie side by side: each covers its own quarter
    // of the map, and the colours differ by height.
    std::vector<std::string> brushes = window.surface.Calls("brush");
    std::sort(brushes.begin(), brushes.end());
    brushes.erase(std::unique(brushes.begin(), brushes.end()), brushes.end());
    EXPECT_EQ(brushes.size(), 3u);   // the two middle cells share their mean
    double area = 0;
    for (const std::string& p : polygons) {
        const auto pts = RecordedPoints(p);
        ASSERT_EQ(pts.size(), 4u);
        double a = 0;
        for (size_t k = 0; k < 4; ++k)
            a += pts[k].first * pts[(k + 1) % 4].second - pts[(k + 1) % 4].first * pts[k].second;
        area += std::fabs(a) / 2;
    }
    EXPECT_NEAR(area, d.s.boxWidth * d.Projection().spaceLength, 1e-3);
}

TEST(SurfaceOrder, CellsRunBackToFrontForEveryView)
{
    struct Case {
        double depthX;
        std::vector<double> xs, ys;
        bool rowsBack, colsBack;
    };
    const Case cases[] = {
        {0.3, {0, 1}, {0, 1}, true, false},  {-0.3, {0, 1}, {0, 1}, false, true},
        {0.3, {1, 0}, {0, 1}, true, true},   {-0.3, {0, 1}, {1, 0}, true, true},
        {0.3, {0, 1}, {1, 0}, false, false}, {-0.3, {1, 0}, {1, 0}, true, false},
    };
    for (const Case& k : cases) {
        ContourGrid g;
        g.Set(k.xs, k.ys, {0, 0, 0, 0});
        bool rows = false, cols = false;
        SurfaceGridOrder(k.depthX, g, rows, cols);
        EXPECT_EQ(rows, k.rowsBack) << k.depthX << " " << k.xs[0] << " " << k.ys[0];
        EXPECT_EQ(cols, k.colsBack) << k.depthX << " " << k.xs[0] << " " << k.ys[0];
    }
}

}  // namespace ORV_UNITY_ID
