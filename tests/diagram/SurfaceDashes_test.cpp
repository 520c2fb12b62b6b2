// Dashed surface lines through the hidden-line horizon: each row keeps its
// own dash pattern, and a rear row partly hidden behind the rows in front
// shows exactly the parts of its dashes that rise above them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/LineDrawer.h"
#include "support/DiagramFixtures.h"
#include "support/GridFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

struct Piece {
    double x0, y0, x1, y1;
};

// The drawn pieces in drawing order: each "line" from the point the pen
// was at (the last move or line).
std::vector<Piece> DrawnPieces(const RecordingSurface& surface)
{
    std::vector<Piece> out;
    double x = 0, y = 0;
    for (const std::string& call : surface.calls) {
        const bool line = call.rfind("line ", 0) == 0;
        if (!line && call.rfind("move ", 0) != 0)
            continue;
        const auto pts = RecordedPoints(call);
        if (pts.empty())
            continue;
        if (line)
            out.push_back({x, y, pts[0].first, pts[0].second});
        x = pts[0].first, y = pts[0].second;
    }
    return out;
}

// A straight row across the box at page height y0 + rise x u (u the
// relative x), shifted right by offset: its dashes of element length e
// (in the drawer's length unit) from u = visibleFrom on.
void AddDashes(std::vector<Piece>& out, double boxX, double width, double unit, double offset, double y0,
               double rise, double e, double visibleFrom)
{
    const double perU = std::hypot(width, rise) / unit;   // relative length per unit of u
    for (int j = 0; 2 * j * e / perU < 1; ++j) {
        const double a = std::max(2 * j * e / perU, visibleFrom), b = std::min((2 * j + 1) * e / perU, 1.0);
        if (a < b)
            out.push_back({boxX + offset + a * width, y0 + rise * a, boxX + offset + b * width, y0 + rise * b});
    }
}

}  // namespace

TEST(SurfaceDashes, RearRowShowsTheVisiblePartsOfItsDashes)
{
    // Seen nearly from the front: three rows of two columns. The front row
    // is flat at page height F, the middle row flat at M = F + 0.1, the
    // rear row rises from M - 0.05 to M + 0.05: hidden in the band between
    // the two before x = 0.5, above the middle row after it. Pattern 1111
    // at density 10: dash and gap each 1/40 of the mean box size.
    struct Case {
        int opaque;
        double rearVisibleFrom;
    };
    for (const Case k : {Case{1, 0.5}, Case{0, 0.0}}) {
        Diagram d(DT_3D);
        AddPlainAxes(d, 3);
        RecordingWindow window;
        d.SetSpaceAxisAngle(89.99);
        window.Attach(d);
        const DiagProjection& p = d.Projection();
        const double W = d.s.boxWidth, V = p.verticalLength;
        const double F = d.s.boxY + 0.5 * V, M = F + 0.1;
        const auto page = [&](double x, double y) { return y == 0 ? F : y == 0.5 ? M : M - 0.05 + 0.1 * x; };
        Curve* c = AddGridCurve(d, {0, 1}, {0, 0.5, 1},
                                [&](double x, double y) { return (page(x, y) - d.s.boxY - y * p.depthY) / V; });
        ASSERT_NE(c, nullptr);
        c->style.surfaceMesh = 1;
        c->style.surfaceLines = static_cast<int16_t>(k.opaque);
        c->line.pattern = 1111;
        c->line.density = 10;
        DrawAllCurves(window, d);

        const double unit = (W + V) / 2, e = 1.0 / 40;
        std::vector<Piece> expected;
        AddDashes(expected, d.s.boxX, W, unit, 0, F, 0, e, 0);
        AddDashes(expected, d.s.boxX, W, unit, 0.5 * p.depthX, M, 0, e, 0);
        // The crossing at x = 0.5 must not fall on a dash end, or the piece
        // it cuts would be too short to tell apart.
        const double perU = std::hypot(W, 0.1) / unit;
        ASSERT_GT(std::fabs(std::remainder(0.5 * perU, e)), 0.1 * e);
        AddDashes(expected, d.s.boxX, W, unit, p.depthX, M - 0.05, 0.1, e, k.rearVisibleFrom);

        const std::vector<Piece> drawn = DrawnPieces(window.surface);
        ASSERT_EQ(drawn.size(), expected.size()) << "opaque " << k.opaque;
        for (size_t i = 0; i < drawn.size(); ++i) {
            // The page is logged to four places; the horizon's columns are
            // device pixels of the same size.
            EXPECT_NEAR(drawn[i].x0, expected[i].x0, 2.5e-4) << "opaque " << k.opaque << " piece " << i;
            EXPECT_NEAR(drawn[i].y0, expected[i].y0, 2.5e-4) << "opaque " << k.opaque << " piece " << i;
            EXPECT_NEAR(drawn[i].x1, expected[i].x1, 1.5e-4) << "opaque " << k.opaque << " piece " << i;
            EXPECT_NEAR(drawn[i].y1, expected[i].y1, 1.5e-4) << "opaque " << k.opaque << " piece " << i;
        }
    }
}

TEST(SurfaceDashes, HorizonOnlyWhereItHasColumnsToHide)
{
    // The recording page is 10000 device pixels wide: the horizon's columns
    // divide it at that resolution, whatever the box covers of it.
    Diagram d(DT_3D);
    AddPlainAxes(d, 3);
    RecordingWindow window;
    window.Attach(d);
    DiagramPainter painter(d, &window.Page());
    LineDrawer drawer;
    EXPECT_GE(painter.InitLineDrawer(drawer, true), 2);
    ASSERT_TRUE(drawer.HasHorizon());
    EXPECT_EQ(drawer.GetHorizon()->Columns(), RecordingWindow::kPage + 1);
    // Without the request, or a box narrower than two pixels: plain lines.
    painter.InitLineDrawer(drawer, false);
    EXPECT_FALSE(drawer.HasHorizon());
    Diagram flat(DT_Contour);   // no depth offset to widen the box
    AddPlainAxes(flat, 3);
    window.Attach(flat);
    flat.s.boxWidth = 1e-4;
    DiagramPainter flatPainter(flat, &window.Page());   // the drawer draws through it
    EXPECT_EQ(flatPainter.InitLineDrawer(drawer, true), 1);
    EXPECT_FALSE(drawer.HasHorizon());
    drawer.MoveTo(0, 0);
    drawer.LineTo(1, 0, 0, 3);
    EXPECT_EQ(window.surface.Calls("line").size(), 1u);
}

}  // namespace ORV_UNITY_ID
