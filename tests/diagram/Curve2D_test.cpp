// 2D curves drawn through a recording window on axes 0..1, so relative
// coordinates map onto the box (0.15..0.9 both ways): gaps, clipping at the
// border, the splines against naive references, bars, symbol sizes, data
// labels, colour scales, the drawing order and the bounded sampling of
// splines far beyond the data area.
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/CurveLayout.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/ColorScale.h"
#include "plot/DiagWindow.h"
#include "diagram/LineDrawer.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Page coordinates of a recorded "line x y" or "move x y".
std::pair<double, double> PointOf(const std::string& call)
{
    double x = 0, y = 0;
    std::sscanf(call.c_str() + call.find(' ') + 1, "%lf %lf", &x, &y);
    return {x, y};
}

class CurveDrawing : public testing::Test {
protected:
    CurveDrawing()
    {
        AddPlainAxes(d, 2);
    }
    Curve* Add(const std::vector<double>& x, const std::vector<double>& y)
    {
        Curve* c = d.AddCurve(ValuesArry(x).release(), ValuesArry(y).release(), nullptr, 1, true, false);
        c->line.pattern = 0;
        return c;
    }
    // Draws only the curves (no axes) and returns the recorded calls.
    void DrawCurves()
    {
        window.Attach(d);
        for (int i = d.CurveCount() - 1; i >= 0; --i)
            DrawDiagramCurve(d, &window.OwnerPage(), i, false);
    }
    static double PX(double u) { return 0.15 + 0.75 * u; }
    Diagram d{DT_2D};
    RecordingWindow window;
    RecordingSurface& surface = window.surface;
};

}  // namespace

TEST_F(CurveDrawing, GapsBreakStraightLinesAndSplinesSkipThem)
{
    Curve* c = Add({0, 0.25, 0.5, 0.75, 1}, {0.1, 0.2, kNaN, 0.3, 0.4});
    DrawCurves();
    EXPECT_EQ(surface.Calls("move"), (std::vector<std::string>{"move 0.1500 0.2250", "move 0.7125 0.3750"}));
    EXPECT_EQ(surface.Calls("line"), (std::vector<std::string>{"line 0.3375 0.3000", "line 0.9000 0.4500"}));
    // The cubic spline runs through the four other points in one piece.
    c->line.connection = 1;
    surface.Clear();
    DrawCurves();
    EXPECT_EQ(surface.Calls("move").size(), 1u);
    EXPECT_GT(surface.Calls("line").size(), 100u);
    EXPECT_EQ(surface.Calls("line").back(), "line 0.9000 0.4500");
}

TEST_F(CurveDrawing, SegmentsAreClippedAtTheBorder)
{
    // Inside to outside ends on the border; outside to outside is drawn
    // between its two crossings.
    Add({0.5, 1.5}, {0.5, 0.5});
    Add({-0.5, 0.5}, {0.25, 1.25});
    DrawCurves();
    EXPECT_EQ(surface.Calls("move"), (std::vector<std::string>{"move 0.1500 0.7125", "move 0.5250 0.5250"}));
    EXPECT_EQ(surface.Calls("line"), (std::vector<std::string>{"line 0.3375 0.9000", "line 0.9000 0.5250"}));
}

TEST_F(CurveDrawing, CubicSplineMatchesANaiveNaturalSpline)
{
    const std::vector<double> x = {0, 0.2, 0.45, 0.6, 1}, y = {0.2, 0.7, 0.3, 0.5, 0.6};
    Curve* c = Add(x, y);
    c->line.connection = 1;
    DrawCurves();
    // The reference: the full system of the natural spline by Gaussian
    // elimination, evaluated in the usual form.
    const int n = 5;
    std::vector<std::vector<double>> A(n, std::vector<double>(n + 1, 0));
    A[0][0] = A[n - 1][n - 1] = 1;
    for (int i = 1; i < n - 1; ++i) {
        const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
        A[i][i - 1] = h0, A[i][i] = 2 * (h0 + h1), A[i][i + 1] = h1;
        A[i][n] = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
    }
    for (int k = 0; k < n; ++k)
        for (int i = k + 1; i < n; ++i) {
            const double f = A[i][k] / A[k][k];
            for (int j = k; j <= n; ++j)
                A[i][j] -= f * A[k][j];
        }
    std::vector<double> M(n);
    for (int i = n - 1; i >= 0; --i) {
        double v = A[i][n];
        for (int j = i + 1; j < n; ++j)
            v -= A[i][j] * M[j];
        M[i] = v / A[i][i];
    }
    const auto spline = [&](double t) {
        int i = 1;
        while (i < n - 1 && t > x[i])
            ++i;
        const double h = x[i] - x[i - 1], a = x[i] - t, b = t - x[i - 1];
        return M[i - 1] * a * a * a / (6 * h) + M[i] * b * b * b / (6 * h) + (y[i - 1] - M[i - 1] * h * h / 6) * a / h +
               (y[i] - M[i] * h * h / 6) * b / h;
    };
    const auto lines = surface.Calls("line");
    ASSERT_GT(lines.size(), 50u);
    for (const std::string& l : lines) {
        const auto [px, py] = PointOf(l);
        const double u = (px - 0.15) / 0.75, v = (py - 0.15) / 0.75;
        EXPECT_NEAR(v, spline(u), 3e-4) << l;
    }
}

TEST_F(CurveDrawing, BSplineMatchesCoxDeBoorAndReducesItsDegree)
{
    const std::vector<double> x = {0.1, 0.3, 0.5, 0.7, 0.9, 0.8}, y = {0.1, 0.8, 0.2, 0.9, 0.4, 0.1};
    Curve* c = Add(x, y);
    c->line.connection = 3;
    DrawCurves();
    // The reference: basis functions of the clamped uniform knots by the
    // Cox-de Boor recursion, sampled densely.
    const int n = 6, p = 3;
    const auto knot = [&](int k) { return static_cast<double>(k <= p ? 0 : k < n ? k - p : n - p); };
    std::function<double(int, int, double)> N = [&](int i, int k, double t) -> double {
        if (k == 0)
            return knot(i) <= t && t < knot(i + 1) ? 1.0 : 0.0;
        double v = 0;
        if (knot(i + k) != knot(i))
            v += (t - knot(i)) / (knot(i + k) - knot(i)) * N(i, k - 1, t);
        if (knot(i + k + 1) != knot(i + 1))
            v += (knot(i + k + 1) - t) / (knot(i + k + 1) - knot(i + 1)) * N(i + 1, k - 1, t);
        return v;
    };
    std::vector<std::pair<double, double>> ref;
    for (double t = 0; t < n - p - 1e-9; t += 0.0005) {
        double rx = 0, ry = 0;
        for (int i = 0; i < n; ++i)
            rx += N(i, p, t) * x[i], ry += N(i, p, t) * y[i];
        ref.push_back({rx, ry});
    }
    const auto lines = surface.Calls("line");
    ASSERT_GT(lines.size(), 50u);
    for (size_t k = 0; k + 1 < lines.size(); ++k) {
        const auto [px, py] = PointOf(lines[k]);
        const double u = (px - 0.15) / 0.75, v = (py - 0.15) / 0.75;
        double best = 1;
        for (const auto& [rx, ry] : ref)
            best = std::min(best, std::hypot(rx - u, ry - v));
        EXPECT_LT(best, 1e-3) << lines[k];
    }
    EXPECT_EQ(lines.back(), "line 0.7500 0.2250");
    // Degree 5 on 3 points becomes 2: a quadratic Bezier through the middle.
    Diagram& dd = d;
    dd.DeleteCurve(0);
    Curve* q = Add({0, 0.5, 1}, {0, 1, 0});
    q->line.connection = 5;
    surface.Clear();
    DrawCurves();
    double apex = 1;
    for (const std::string& l : surface.Calls("line")) {
        const auto [px, py] = PointOf(l);
        apex = std::min(apex, std::hypot(px - 0.525, py - 0.525));
    }
    EXPECT_LT(apex, 0.002);   // the apex at t = 0.5 lies at (0.5, 0.5), not at the control point
}

TEST_F(CurveDrawing, FarSplineSegmentsStayCheap)
{
    // A segment spanning 1e9 relative units once took 1e11 samples; its
    // samples are bounded by its length inside the data area.
    Curve* c = Add({-1e9, 0.2, 0.5, 0.8, 1e9}, {0.5, 0.2, 0.5, 0.8, 0.5});
    c->line.connection = 1;
    DrawCurves();
    EXPECT_LT(surface.calls.size(), 5000u);
    c->line.connection = 2;
    surface.Clear();
    DrawCurves();
    EXPECT_LT(surface.calls.size(), 5000u);
}

TEST_F(CurveDrawing, BarsAreCutAtTheTop)
{
    Curve* c = Add({0.2, 0.4, 0.6}, {0.5, 1.5, -0.5});
    c->line.density = -30;   // no line
    c->bars.on = 1;
    c->bars.width = 0.1;
    c->bars.base = 0.25;
    c->colors.fillColor = 0xFF;    // an outline in red
    DrawCurves();
    EXPECT_EQ(surface.Calls("fillrect"),
              (std::vector<std::string>{"fillrect 0.2625 0.5250 0.3375 0.3375", "fillrect 0.4125 0.9000 0.4875 0.3375",
                                        "fillrect 0.5625 0.3375 0.6375 0.1500"}));
    EXPECT_EQ(surface.Calls("pen").back(), "pen 0000ff 20");
    // A base above the data area: the bar above it is not drawn.
    c->bars.base = 2;
    surface.Clear();
    DrawCurves();
    EXPECT_EQ(surface.Calls("fillrect").size(), 2u);
    // Width 0: vertical lines from the base.
    c->bars.base = 0;
    c->bars.width = 0;
    surface.Clear();
    DrawCurves();
    EXPECT_EQ(surface.Calls("line").front(), "line 0.3000 0.5250");
}

TEST_F(CurveDrawing, BarsStayInsideTheBoxOnAReversedAxisToo)
{
    // Bars of width 0.1 at both ends and inside: the end bars are cut at the
    // box's sides (0.15 and 0.9), the others keep their width, whichever way
    // the X axis runs.
    Curve* c = Add({0, 0.3, 0.6, 1}, {0.5, 0.7, 0.2, 0.9});
    c->line.density = -30;
    c->bars.on = 1;
    c->bars.width = 0.1;
    c->bars.base = 0;
    DrawCurves();
    EXPECT_EQ(surface.Calls("fillrect"),
              (std::vector<std::string>{"fillrect 0.1500 0.5250 0.1875 0.1500", "fillrect 0.3375 0.6750 0.4125 0.1500",
                                        "fillrect 0.5625 0.3000 0.6375 0.1500", "fillrect 0.8625 0.8250 0.9000 0.1500"}));
    Axis& x = *d.GetAxis(0);
    x.scale.reversed = x.SetLimits(1, 0, 0) < 0 ? 1 : 0;
    ASSERT_EQ(x.scale.reversed, 1);
    surface.Clear();
    DrawCurves();
    EXPECT_EQ(surface.Calls("fillrect"),
              (std::vector<std::string>{"fillrect 0.8625 0.5250 0.9000 0.1500", "fillrect 0.6375 0.6750 0.7125 0.1500",
                                        "fillrect 0.4125 0.3000 0.4875 0.1500", "fillrect 0.1500 0.8250 0.1875 0.1500"}));
}

TEST_F(CurveDrawing, SymbolCodesAndRadii)
{
    Curve* c = Add({0.5}, {0.5});
    window.Attach(d);
    DiagramPainter painter(d, &window.Page());
    const double r = 100 * 0.0045 * 0.032;   // size 100 on an em of 0.032
    const struct {
        int code;
        int shape;
        int mode;
        double ry;
    } cases[] = {{1, 1, 0, r / 8}, {4, 4, 0, r / 1.3}, {25, 1, 0, r}, {15, 5, 1, r}, {24, 14, 0, r}, {65, 65, -1, r}};
    for (const auto& k : cases) {
        c->style.symbol = static_cast<int16_t>(k.code);
        painter.SetCurveStyle(*c, false, nullptr);
        EXPECT_EQ(painter.curveState.symbolShape, k.shape) << k.code;
        EXPECT_EQ(painter.curveState.symbolMode, k.mode) << k.code;
        EXPECT_NEAR(painter.curveState.ry, k.ry, 1e-12) << k.code;
    }
    EXPECT_NEAR(painter.curveState.rx, 0.01, 1e-12);   // half the width of "A"
    c->style.symbol = 0;
    painter.SetCurveStyle(*c, false, nullptr);
    EXPECT_EQ(painter.curveState.symbolShape, 0);
    // Drawn: a filled triangle pointing down at the point.
    c->style.symbol = 15;
    c->line.density = -30;
    surface.Clear();
    DrawCurves();
    const auto polygons = surface.Calls("polygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].substr(0, 8), "polygon ");
    EXPECT_EQ(std::count(polygons[0].begin(), polygons[0].end(), ' '), 6);
}

TEST_F(CurveDrawing, DataLabelsEveryThirdPointAlternatingParts)
{
    std::vector<double> x, y;
    for (int i = 0; i < 10; ++i)
        x.push_back(i / 10.0), y.push_back(0.5);
    Curve* c = Add(x, y);
    DataLabelParams p;
    p.interval = 3;
    p.angle = 0;
    p.SetFormat("A%|B");
    c->SetDataLabelParams(p);
    DrawCurves();
    EXPECT_EQ(surface.texts, (std::vector<std::string>{"A", "B", "A", "B"}));
    const auto texts = surface.Calls("text");
    EXPECT_NEAR(PointOf(texts[1]).first, PX(0.3), 1e-9);
    EXPECT_NEAR(PointOf(texts[3]).first, PX(0.9), 1e-9);
    // A broken format: the error, no labels, the curve still drawn.
    p.SetFormat("%(");
    c->SetDataLabelParams(p);
    surface.Clear();
    const DiagError e = DrawDiagramCurve(d, &window.OwnerPage(), 0, false);
    EXPECT_EQ(e.Severity(), 2);
    EXPECT_EQ(e.Code(), 200);
    EXPECT_EQ(e.Text(), "Inkorrektes Datenlabel-Format!");
    EXPECT_TRUE(surface.texts.empty());
    EXPECT_FALSE(surface.Calls("line").empty());
}

TEST_F(CurveDrawing, DataLabelsShowErrorValues)
{
    Curve* c = Add({0.2, 0.4, 0.6}, {0.5, 0.5, 0.5});
    c->SetExtraKind(3, EK_Absolute);
    *c->ExtraValueRef(3) = 0.25;
    c->SetExtraData(2, ValuesArry({0.1, 0.2, 0.3}).get(), false, true);
    c->extraData.mode = -1;   // the error bars are not drawn, their values are labelled
    DataLabelParams p;
    p.interval = 1;
    p.angle = 0;
    p.SetFormat("%+y.2f/%-y.1f");
    c->SetDataLabelParams(p);
    DrawCurves();
    EXPECT_EQ(surface.texts, (std::vector<std::string>{"0.25/0.1", "0.25/0.2", "0.25/0.3"}));
    // The default format: the value as the Y axis labels it (one decimal for steps of 0.2).
    p.SetFormat(" %!");
    c->SetDataLabelParams(p);
    surface.Clear();
    DrawCurves();
    EXPECT_EQ(surface.texts, (std::vector<std::string>{" 0.5", " 0.5", " 0.5"}));
}

TEST_F(CurveDrawing, GridCurveDrawsOneLinePerSection)
{
    // Z over 3 X by 3 Y values: with all its sections shown, a 2D diagram
    // draws one line per Y value, Z over X.
    auto z = std::make_unique<Arry>();
    VectorToMatrix(*z, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, 3, 3);
    Curve* c = d.AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0.2, 0.5, 0.8}).release(), z.release(), 1,
                          true, false);
    ASSERT_NE(c, nullptr);
    c->line.pattern = 0;
    c->SetSection(-3, 0);
    DrawCurves();
    EXPECT_EQ(surface.Calls("move").size(), 3u);
    EXPECT_EQ(surface.Calls("line").size(), 6u);
    // One fixed section: one line.
    c->SetSection(1, 0);
    surface.Clear();
    DrawCurves();
    EXPECT_EQ(surface.Calls("move").size(), 1u);
}

TEST(ColorScales, GradientRedToBlue)
{
    ColorScale s;
    s.Init(3);
    s.SetGradient(0x0000FF, 0xFF0000, 0, 0);
    EXPECT_EQ(s.ColorAt(0), 0x0000FFu);
    EXPECT_EQ(s.ColorAt(0.5), 0x00FF00u);   // hue 256: green
    EXPECT_EQ(s.ColorAt(1), 0xFF0000u);
    EXPECT_EQ(s.ColorAt(7), 0xFF0000u);     // clamped
    // One turn back: through magenta; with a light each channel scaled.
    s.SetGradient(0x0000FF, 0xFF0000, -1, 0);
    EXPECT_EQ(s.ColorAt(0.5), 0xFF00FFu);
    const double light[3] = {0.5, 1, 1};
    EXPECT_EQ(s.ColorAt(0, light), 0x00007Fu);
    // An emphasis leaves the ends alone.
    s.SetGradient(0x0000FF, 0xFF0000, 0, 70);
    EXPECT_EQ(s.ColorAt(0), 0x0000FFu);
    EXPECT_EQ(s.ColorAt(1), 0xFF0000u);
    // Tables: palette numbers, RGB values negated, 0 no colour.
    ColorPalette palette;
    s.Init(1);
    s.table = {2, -0x123456, 0};
    s.columns = 3;
    s.palette = &palette;
    EXPECT_EQ(s.ColorAt(0.7), 0x0000FFu);
    EXPECT_EQ(s.ColorAt(1), 0x123456u);
    EXPECT_EQ(s.ColorAt(9), PageMapping::kNone);
    EXPECT_EQ(ColorScale::Hue(0x0000FF), 0);
    EXPECT_EQ(ColorScale::Hue(0x00FFFF), 128);
    EXPECT_EQ(ColorScale::Hue(0xFF0000), 512);
}

TEST_F(CurveDrawing, DiagramDrawOrderAndCurveNumbers)
{
    d.s.dataAreaColor = 0xEEEEEE;
    d.SetTitle("T");
    d.SetCaption("C");
    Curve* first = Add({0.1, 0.2}, {0.1, 0.2});
    Curve* second = Add({0.3, 0.4}, {0.3, 0.4});
    first->style.colorNumber = 2;
    second->style.colorNumber = 3;
    DrawDiagram(d, &window.Page(), 0, true);
    // Data area, axes, curves last to first (each with its number), title, caption.
    std::vector<std::string> order;
    for (const std::string& call : surface.calls) {
        const std::string kind = call.substr(0, call.find(' '));
        if (kind == "fillrect" && order.empty())
            order.push_back("area");
        else if (call == "pen 000000 20" && order.size() == 1)
            order.push_back("axes");
        else if (call.rfind("pen 00ff00", 0) == 0 && order.back() != "curve 2")
            order.push_back("curve 2");
        else if (call.rfind("pen 0000ff", 0) == 0 && order.back() != "curve 1")
            order.push_back("curve 1");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"area", "axes", "curve 2", "curve 1"}));
    const auto& texts = surface.texts;
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()), (std::vector<std::string>{"2", "1", "T", "C"}));
    // Number -1: no curves; colour number 0: nothing of the curve.
    surface.Clear();
    DrawDiagram(d, &window.Page(), -1, false);
    EXPECT_TRUE(surface.Calls("pen 00ff00").empty());
    second->style.colorNumber = 0;
    surface.Clear();
    DrawDiagram(d, &window.Page(), 0, false);
    EXPECT_TRUE(surface.Calls("pen 00ff00").empty());
}

}  // namespace ORV_UNITY_ID
