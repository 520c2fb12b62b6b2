// Curve polynomials on the page: the overlay of a 2D diagram in the
// polynomial's colour through its points, a lower limit above all data
// leaving the curve empty, and the polynomial surface of a 3D diagram drawn
// before or after the curve by the sign of its pattern, opaque or as lines.
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "support/DiagramFixtures.h"
#include "support/GridFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

constexpr uint32_t kPolyColor = 0x00ff00;   // palette number 3

// The index of the first call that starts with prefix at or after from,
// or the number of calls.
size_t Find(const std::vector<std::string>& calls, const std::string& prefix, size_t from = 0)
{
    for (size_t k = from; k < calls.size(); ++k)
        if (calls[k].compare(0, prefix.size(), prefix) == 0)
            return k;
    return calls.size();
}

std::string Hex(uint32_t c)
{
    char b[16];
    std::snprintf(b, sizeof b, "%06x", c);
    return b;
}

// A 2D curve with y = 0.1 + 0.5 x over X 0.2 .. 0.8 drawn beside it.
Curve* AddLineWithPolynomial(Diagram& d)
{
    AddPlainAxes(d, 2);
    Curve* c = d.AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0.2, 0.4, 0.3}).release(), nullptr, 1,
                          true, false);
    ShowPolynomial(*c, {0.1, 0.5}, 0.2, 0.8, 3);
    return c;
}

}  // namespace

TEST(PolynomialDraw, OverlayRunsThroughTheRangeInItsColour)
{
    Diagram d(DT_2D);
    Curve* c = AddLineWithPolynomial(d);
    RecordingWindow window;
    d.s.polyDensity = 40;
    DrawAllCurves(window, d);
    const std::vector<std::string>& calls = window.surface.calls;
    const size_t pen = Find(calls, "pen " + Hex(kPolyColor));
    ASSERT_LT(pen, calls.size()) << "the overlay's pen";
    const double h = d.Projection().height;
    const auto pageX = [&](double u) { return d.s.boxX + u * d.s.boxWidth; };
    const auto pageY = [&](double v) { return d.s.boxY + v * h; };
    // From (0.2, 0.2) to (0.8, 0.5) in trunc(40 x box width) points.
    const int n = static_cast<int>(40 * d.s.boxWidth);
    ASSERT_GT(n, 2);
    ASSERT_LT(pen + n, calls.size());
    const auto first = RecordedPoints(calls[pen + 1]);
    const auto last = RecordedPoints(calls[pen + static_cast<size_t>(n)]);
    ASSERT_EQ(calls[pen + 1].rfind("move", 0), 0u) << calls[pen + 1];
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_NEAR(first[0].first, pageX(0.2), 1e-4);
    EXPECT_NEAR(first[0].second, pageY(0.2), 1e-4);
    EXPECT_NEAR(last[0].first, pageX(0.8), 1e-4);
    EXPECT_NEAR(last[0].second, pageY(0.5), 1e-4);
    EXPECT_EQ(Find(calls, "line", pen + static_cast<size_t>(n) + 1), calls.size()) << "nothing after its last point";

    // Not its own curve in the other modes, nor with colour 0.
    for (const int mode : {0, 2, 7}) {
        c->poly.mode = static_cast<int16_t>(mode);
        DrawAllCurves(window, d);
        EXPECT_EQ(Find(window.surface.calls, "pen " + Hex(kPolyColor)), window.surface.calls.size()) << mode;
    }
    c->poly.mode = 1;
    c->poly.color = 0;
    DrawAllCurves(window, d);
    EXPECT_EQ(Find(window.surface.calls, "pen " + Hex(kPolyColor)), window.surface.calls.size());

    // A curve without colour still shows its polynomial, with the curve's
    // number as "P1" when curves are numbered.
    c->poly.color = 3;
    c->style.colorNumber = 0;
    window.Attach(d);
    DrawDiagramCurve(d, &window.OwnerPage(), 0, true);
    EXPECT_LT(Find(window.surface.calls, "pen " + Hex(kPolyColor)), window.surface.calls.size());
    EXPECT_NE(std::find(window.surface.texts.begin(), window.surface.texts.end(), "P1"), window.surface.texts.end());
}

TEST(PolynomialDraw, LowerLimitAboveAllDataLeavesTheCurveEmpty)
{
    Diagram d(DT_2D);
    Curve* c = AddLineWithPolynomial(d);
    c->poly.mode = 0;
    RecordingWindow window;
    DrawAllCurves(window, d);
    EXPECT_LT(Find(window.surface.calls, "line"), window.surface.calls.size()) << "the curve's line";
    // p(x) = 10 lies above every point: each is removed.
    c->poly.order = 0;
    c->poly.coeffs[0] = 10;
    c->poly.mode = 4;
    const DiagError e = DrawAllCurves(window, d);
    EXPECT_EQ(e.Severity(), 0);
    EXPECT_EQ(Find(window.surface.calls, "line"), window.surface.calls.size());
    EXPECT_EQ(Find(window.surface.calls, "move"), window.surface.calls.size());
    // Below all data nothing is removed.
    c->poly.coeffs[0] = -10;
    DrawAllCurves(window, d);
    EXPECT_LT(Find(window.surface.calls, "line"), window.surface.calls.size());
}

TEST(PolynomialDraw, ModesShapeTheDrawnLine)
{
    // Data 0.2, 0.4, 0.3 at X 0, 0.5, 1; the polynomial 0.1 + 0.5 x gives
    // 0.1, 0.35, 0.6 there.
    const std::vector<double> at = {0, 0.5, 1};
    const struct {
        int mode;
        std::vector<double> x, y;
    } cases[] = {
        {2, at, {0.2, 0.4, 0.6}},
        {3, at, {0.1, 0.35, 0.3}},
        // 0.3 - 0.6 lies below the box: the line ends where it leaves it.
        {6, {0, 0.5, 0.5 + 0.5 / 7}, {0.1, 0.05, 0}},
        {7, at, {0.1, 0.35, 0.6}},
        {0, at, {0.2, 0.4, 0.3}},
    };
    for (const auto& k : cases) {
        Diagram d(DT_2D);
        Curve* c = AddLineWithPolynomial(d);
        c->poly.mode = static_cast<int16_t>(k.mode);
        RecordingWindow window;
        DrawAllCurves(window, d);
        const std::vector<std::string>& calls = window.surface.calls;
        const size_t move = Find(calls, "move");
        ASSERT_LT(move + 2, calls.size()) << k.mode;
        const double h = d.Projection().height;
        for (size_t i = 0; i < 3; ++i) {
            const auto p = RecordedPoints(calls[move + i]);
            ASSERT_EQ(p.size(), 1u) << calls[move + i];
            EXPECT_NEAR(p[0].first, d.s.boxX + k.x[i] * d.s.boxWidth, 1e-4) << k.mode << " " << i;
            EXPECT_NEAR(p[0].second, d.s.boxY + k.y[i] * h, 1e-4) << k.mode << " " << i;
        }
    }
}

TEST(PolynomialDraw, ModesShapeTheDrawnSurface)
{
    // A flat cell at 0.2 and the polynomial 0.6: the cell's front corner.
    const struct {
        int mode;
        double height;
    } cases[] = {{0, 0.2}, {2, 0.6}, {3, 0.2}, {7, 0.6}};
    for (const auto& k : cases) {
        Diagram d(DT_3D);
        AddPlainAxes(d, 3);
        Curve* c = AddGridCurve(d, {0, 1}, {0, 1}, [](double, double) { return 0.2; });
        c->style.surfaceMesh = 3;
        c->style.surfaceLines = 1;
        ShowPolynomial(*c, {0.6}, 0, 1, 3);
        c->poly.mode = static_cast<int16_t>(k.mode);
        RecordingWindow window;
        DrawAllCurves(window, d);
        const std::vector<std::string>& calls = window.surface.calls;
        const size_t cell = Find(calls, "polygon");
        ASSERT_LT(cell, calls.size()) << k.mode;
        const auto corners = RecordedPoints(calls[cell]);
        ASSERT_FALSE(corners.empty());
        double x = 0, y = 0;
        RelativeToPage(d, 0, 0, k.height, x, y);
        EXPECT_NEAR(corners[0].first, x, 1e-4) << k.mode;
        EXPECT_NEAR(corners[0].second, y, 1e-4) << k.mode;
    }
}

TEST(PolynomialDraw, SurfaceBeforeOrAfterTheCurveByItsPattern)
{
    // The curve's cell at heights 0.2 .. 0.4, the polynomial's at 0.6.
    Diagram d(DT_3D);
    AddPlainAxes(d, 3);
    Curve* c = AddGridCurve(d, {0, 1}, {0, 1}, [](double x, double y) { return 0.2 + 0.1 * x + 0.1 * y; });
    c->style.surfaceMesh = 3;
    c->style.surfaceLines = 1;
    ShowPolynomial(*c, {0.6}, 0, 1, 3);
    struct Case {
        int pattern, density;
        bool before, opaque;
    };
    const Case cases[] = {
        {-1111, 1, true, true},
        {-1, -20, true, false},
        {0, 5, false, true},
        {2222, 0, false, false},
    };
    // The first shape whose first corner lies at relative height h of the
    // front left corner.
    const auto shapeAt = [&](const std::vector<std::string>& calls, double h) {
        double x = 0, y = 0;
        RelativeToPage(d, 0, 0, h, x, y);
        for (size_t k = 0; k < calls.size(); ++k) {
            if (calls[k].rfind("poly", 0) != 0)
                continue;
            const auto p = RecordedPoints(calls[k]);
            if (!p.empty() && std::fabs(p[0].first - x) < 1e-4 && std::fabs(p[0].second - y) < 1e-4)
                return k;
        }
        return calls.size();
    };
    for (const Case& k : cases) {
        c->poly.pattern = static_cast<int16_t>(k.pattern);
        c->poly.density = static_cast<int16_t>(k.density);
        RecordingWindow window;
        DrawAllCurves(window, d);
        const std::vector<std::string>& calls = window.surface.calls;
        const size_t curve = shapeAt(calls, 0.2), poly = shapeAt(calls, 0.6);
        ASSERT_LT(curve, calls.size()) << k.pattern;
        ASSERT_LT(poly, calls.size()) << k.pattern;
        EXPECT_EQ(poly < curve, k.before) << k.pattern;
        // Opaque: a cell filled in its colour; as lines: its outline only.
        EXPECT_EQ(calls[poly].rfind(k.opaque ? "polygon " : "polyline ", 0), 0u) << calls[poly];
        size_t brush = poly, pen = poly;
        while (brush > 0 && calls[brush].rfind("brush", 0) != 0)
            --brush;
        while (pen > 0 && calls[pen].rfind("pen", 0) != 0)
            --pen;
        if (k.opaque) {
            EXPECT_EQ(calls[brush], "brush " + Hex(kPolyColor)) << k.pattern;
        }
        EXPECT_EQ(calls[pen].rfind("pen " + Hex(kPolyColor), 0), 0u) << k.pattern;
    }
    // Beside the Z axis's range: nothing of it.
    c->poly.coeffs[0] = 2;
    c->poly.pattern = 1;
    c->poly.density = 1;
    RecordingWindow window;
    DrawAllCurves(window, d);
    EXPECT_EQ(Find(window.surface.calls, "pen " + Hex(kPolyColor)), window.surface.calls.size());
}

TEST(PolynomialDraw, TwoDimensionalCurveStandsAtItsShareOfTheAxisAcross)
{
    // Y axis 0 .. 4: position 0.25 of it is the value 1.
    Diagram d(DT_3D);
    AddPlainAxes(d, 3);
    d.GetAxisAt(1, 0)->SetLimits(0, 4, 5);
    Curve* c = d.AddCurve(ValuesArry({0.2, 0.8}).release(), ValuesArry({0.3, 0.6}).release(), nullptr, 1, true, false);
    c->SetSection(-2, 0.25);
    ShowPolynomial(*c, {0.5}, 0.2, 0.8, 3);
    RecordingWindow window;
    DrawAllCurves(window, d);
    EXPECT_DOUBLE_EQ(c->PolynomialRange(1, 3), 1.0);
    // Its polynomial: a line at height 0.5 from X 0.2 to 0.8 at depth 0.25.
    const std::vector<std::string>& calls = window.surface.calls;
    const size_t pen = Find(calls, "pen " + Hex(kPolyColor));
    ASSERT_LT(pen + 2, calls.size());
    double x = 0, y = 0;
    RelativeToPage(d, 0.2, 0.25, 0.5, x, y);
    const auto from = RecordedPoints(calls[pen + 1]);
    ASSERT_EQ(from.size(), 1u) << calls[pen + 1];
    EXPECT_NEAR(from[0].first, x, 1e-4);
    EXPECT_NEAR(from[0].second, y, 1e-4);
    RelativeToPage(d, 0.8, 0.25, 0.5, x, y);
    const auto to = RecordedPoints(calls[pen + 2]);
    ASSERT_EQ(to.size(), 1u) << calls[pen + 2];
    EXPECT_NEAR(to[0].first, x, 1e-4);
    EXPECT_NEAR(to[0].second, y, 1e-4);
}

}  // namespace ORV_UNITY_ID
