// Contour curves of contour and 3D diagrams drawn through a recording
// window: the reference-axis errors, a circle traced from a worked surface,
// the per-level line limit, the colour map of a projection plane and
// hostile grids and parameters.
#include "diagram/ContourDraw.h"
#include "diagram/SurfacePainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/ColorScale.h"
#include "diagram/ContourParams.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "support/DiagramFixtures.h"
#include "support/GridFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

// Tests build a diagram in memory, paint it into a window that notes drawing calls as text, and
// judge the picture from those strings. The fixture owns both the diagram and the window: Add puts
// a sampled function with its contour parameters on the diagram, Draw paints the curves, and
// ToData turns recorded page points back into values that can be held against the formula. Limits
// and parameters must be set before Draw for them to show in the record. The reference-axis test
// calls the curve drawing directly and looks at the diagram's error instead.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Both ends are included: Range(0, 1, 3) gives 0, 0.5, 1. A single value is simply from, because n
// - 1 would then be a zero divisor.
std::vector<double> Range(double from, double to, int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(n == 1 ? from : from + (to - from) * i / (n - 1));
    return v;
}

class ContourDrawing : public testing::Test {
protected:
    explicit ContourDrawing(int type = DT_Contour) : d(type)
    {
        AddPlainAxes(d, 3);
    }
    // A grid curve over xs and ys with z = f(x, y) and contour parameters p.
    Curve* Add(const std::vector<double>& xs, const std::vector<double>& ys,
               const std::function<double(double, double)>& f, const ContourParams& p)
    {
        Curve* c = AddGridCurve(d, xs, ys, f);
        if (c) {
            c->SetContourParams(p);
            c->style.surfaceMesh = 0;   // contours only
        }
        return c;
    }
    // Level mode 2 reads the levels as a plain list. At most 20 values are copied, while
    // levelCount takes the full size; callers here pass one or two.
    static ContourParams Levels(const std::vector<double>& values, uint16_t places = CPB_SpaceOn)
    {
        ContourParams p;
        p.placeFlags = places;
        p.colorMode = 0;
        p.levelMode = 2;
        p.levelCount = static_cast<int16_t>(values.size());
        for (size_t i = 0; i < values.size() && i < 20; ++i)
            p.levels[i] = values[i];
        return p;
    }
    DiagError Draw() { return DrawAllCurves(window, d); }
    // Data coordinates of a page point of a contour diagram on axes
    // [x0, x1] and [y0, y1].
    void ToData(std::pair<double, double> page, double x0, double x1, double y0, double y1, double& x, double& y) const
    {
        // Page y is measured against the projection's spaceLength, not a box height. A point three
        // quarters along the box (u = 0.75) on an axis from -1 to 1 becomes x = -1 + 0.75 * 2 =
        // 0.5.
        const double u = (page.first - d.s.boxX) / d.s.boxWidth;
        const double v = (page.second - d.s.boxY) / d.Projection().spaceLength;
        x = x0 + u * (x1 - x0);
        y = y0 + v * (y1 - y0);
    }
    Diagram d;
    RecordingWindow window;
    // Bound to a member of window, so window has to be declared before it.
    RecordingSurface& surface = window.surface;
};

class ContourDrawing3D : public ContourDrawing {
protected:
    ContourDrawing3D() : ContourDrawing(DT_3D) {}
};

}  // namespace

TEST_F(ContourDrawing, MissingReferenceAxesStopTheDiagram)
{
    Add(Range(0, 1, 3), Range(0, 1, 3), [](double x, double y) { return x * y; }, Levels({0.5}));
    Add(Range(0, 1, 3), Range(0, 1, 3), [](double x, double y) { return x * y; }, Levels({0.5}));
    // Index 2 is the axis whose limits hold the z range in the other tests; without it the curve
    // has nothing to measure its levels on.
    d.DeleteAxis(2);
    window.Attach(d);
    // Cleared after attaching, so that the code read below stems from the draw call alone.
    d.error.Clear();
    DrawDiagramCurve(d, &window.OwnerPage(), 1, false);
    EXPECT_EQ(d.error.Code(), 210);
    EXPECT_EQ(d.error.Severity(), 3);
    // The message counts curves from one: index 1 is reported as Kurve 2.
    EXPECT_EQ(d.error.Text(), "Bezugsachse fehlt beim Zeichnen von Kurve 2");
    std::vector<double> levels;
    DiagramPainter painter(d, &window.OwnerPage());
    // The level computation has to refuse the same curve by its return value.
    EXPECT_FALSE(SurfacePainter(painter).ComputeContourLevels(levels, *d.GetCurve(1)));

    Diagram e(DT_Contour);
    AxisSpec axisDef;
    // Only directions 1 and 2 get an axis. This diagram also lacks a reference axis, but reports
    // code 230 where the one above reports 210.
    for (int dir : {1, 2}) {
        axisDef.Init(dir, 0);
        e.AddAxis(axisDef);
    }
    Curve* c = e.AppendCopyOf(*d.GetCurve(0), true);
    ASSERT_NE(c, nullptr);
    RecordingWindow w;
    w.Attach(e);
    e.error.Clear();
    DrawDiagramCurve(e, &w.OwnerPage(), 0, false);
    EXPECT_EQ(e.error.Code(), 230);
    EXPECT_EQ(e.error.Severity(), 3);
    EXPECT_EQ(e.error.Text(), "Bezugsachse fehlt beim Zeichnen von Kurve 1");
}

TEST_F(ContourDrawing, ParaboloidLevelIsOneClosedCircle)
{
    // These limits must match the ranges given to ToData below, or the points would map back to a
    // wrong radius.
    d.GetAxis(0)->SetLimits(-1, 1, 4);
    d.GetAxis(1)->SetLimits(-1, 1, 4);
    d.GetAxis(2)->SetLimits(0, 2, 4);
    ContourParams straight = Levels({0.25});
    // Straight segments only: the tolerance below covers linear interpolation along grid edges,
    // not a smoothing curve.
    straight.interpolation = 0;
    Add(Range(-1, 1, 101), Range(-1, 1, 101), [](double x, double y) { return x * x + y * y; }, straight);
    const DiagError e = Draw();
    EXPECT_LT(e.Severity(), 2) << e.Text();
    const std::vector<std::string> moves = surface.Calls("move");
    // Each traced line begins with one move, so a single move means a single contour.
    ASSERT_EQ(moves.size(), 1u);
    std::vector<std::pair<double, double>> pts = RecordedPoints(moves[0]);
    for (const std::string& l : surface.Calls("line"))
        pts.push_back(RecordedPoints(l)[0]);
    ASSERT_GT(pts.size(), 100u);
    EXPECT_EQ(pts.front(), pts.back());
    double area = 0;
    for (size_t k = 0; k < pts.size(); ++k) {
        double x = 0, y = 0, x2 = 0, y2 = 0;
        // Rounding moves a coordinate by up to 5e-5 / 0.75 * 2 = 1.3e-4, about 1.9e-4 along the
        // diagonal, hence the 2.0e-4. The other part is the radius error h² / (8 r) = 1e-4 for h =
        // 0.02, with a tenth to spare.
        ToData(pts[k], -1, 1, -1, 1, x, y);
        // Interpolation bound h²/4 and the recorded page rounding (5e-5 of
        // a 0.75 box over a span of 2).
        EXPECT_NEAR(std::hypot(x, y), 0.5, 1.1e-4 + 2.0e-4) << k;
        ToData(pts[(k + 1) % pts.size()], -1, 1, -1, 1, x2, y2);
        // Shoelace sum. The last point equals the first, so the wrapped pair adds nothing, and
        // fabs below makes the drawing direction irrelevant.
        area += x * y2 - x2 * y;
    }
    EXPECT_NEAR(std::fabs(area) / 2, std::numbers::pi / 4, 0.005 * std::numbers::pi / 4);
}

TEST_F(ContourDrawing, LineLimitWarnsAndTheNextLevelGoesOn)
{
    d.GetAxis(0)->SetLimits(0, 1, 4);
    d.GetAxis(1)->SetLimits(0, 1, 4);
    d.GetAxis(2)->SetLimits(-2, 2, 4);
    // 72 separate bumps reaching 1: each level rings every one of them.
    const double k = 6 * std::numbers::pi * 2;
    // Six periods along each axis make 12 x 12 half-wave fields, and the product is positive in
    // half of them: 72. With 120 steps each half wave spans 10, so a node falls on every peak and
    // level 0.9 is reached as well.
    Add(Range(0, 1, 121), Range(0, 1, 121),
        [k](double x, double y) { return std::sin(k * x) * std::sin(k * y) > 0 ? std::sin(k * x) * std::sin(k * y) : 0; },
        Levels({0.5, 0.9}));
    d.s.maxContourLines = 3;
    DiagError e = Draw();
    EXPECT_EQ(e.Code(), 10);
    EXPECT_EQ(e.Severity(), 1);
    EXPECT_EQ(e.Value(), 4600);
    // The literal is split after the umlaut because a hex escape would otherwise take in the
    // letters "be" that follow as further digits.
    EXPECT_EQ(e.Text(),
              "Die maximale Anzahl von Konturlinien wurde \xC3\xBC"
              "berschritten: nicht alle Konturlinien wurden angezeigt!");
    EXPECT_EQ(surface.Calls("move").size(), 8u);   // limit + 1 drawn on each level

    // A limit of 0 means no limit: 72 rings on each of two levels give 144 moves and no warning.
    // The earlier 8 are not in that count, so it covers this drawing alone.
    d.s.maxContourLines = 0;
    e = Draw();
    EXPECT_EQ(e.Severity(), 0);
    EXPECT_EQ(surface.Calls("move").size(), 144u);
}

TEST_F(ContourDrawing, LevelsTakeTheirLabelPartAtThePlacementRowsAngle)
{
    ContourParams p = Levels({0.25, 0.75}, CPB_SpaceOn | 0x4);   // labelled
    p.labelFormat = "A%|B";
    p.labelPosition = 3;
    p.labelAngle = -30;
    Add({0, 1}, {0, 1}, [](double x, double y) { return x == 1 && y == 1 ? 1.0 : 0.0; }, p);
    Draw();
    // The bar separates the format into one part per level, used in level order.
    EXPECT_EQ(surface.texts, (std::vector<std::string>{"A", "B"}));
    // Row 3 lies at 45 degrees; -30 is added to it.
    bool at15 = false;
    // Fonts are recorded with their angle in tenths of a degree: 45 - 30 = 15 appears as 150. The
    // surrounding spaces keep -150 or 1500 from matching.
    for (const std::string& f : surface.Calls("font"))
        at15 = at15 || f.find(" 150 ") != std::string::npos;
    EXPECT_TRUE(at15);
    // Row 99 falls back to row 0 (-90 + -30), and a format part of its own.
    p.labelPosition = 99;
    d.GetCurve(0)->SetContourParams(p);
    Draw();
    bool at240 = false;
    // -120 and 240 degrees are the same direction, so either spelling is accepted.
    for (const std::string& f : surface.Calls("font"))
        at240 = at240 || f.find(" -1200 ") != std::string::npos || f.find(" 2400 ") != std::string::npos;
    EXPECT_TRUE(at240);
}

TEST_F(ContourDrawing, PlaneColourMapCarriesTheScaleAtBilinearCentres)
{
    ContourParams p = Levels({0.5}, CPB_Plane1On | 0x40);   // plane 1 as areas
    p.colorMode = 1;
    p.boundaryColor = kDiagNoColor;
    Curve* c = Add({0, 1}, {0, 1}, [](double x, double y) { return x == 1 && y == 1 ? 1.0 : 0.0; }, p);
    ASSERT_NE(c, nullptr);
    c->colors.startColor = 0x0000FF;
    c->colors.endColor = 0xFF0000;
    c->ShowColorRef(false);   // the map alone
    d.s.contourAreaDensity = 4;
    Draw();
    // The expected colours come from a scale set up here from the curve's own colour settings,
    // independently of the painter.
    ColorScale scale;
    scale.Init(ColorScale::CS_Fill);
    scale.SetGradient(c->colors.startColor, c->colors.endColor, c->colors.hueTurns, c->colors.saturation);
    const std::vector<std::string> polygons = surface.Calls("polygon");
    const std::vector<std::string> brushes = surface.Calls("brush");
    ASSERT_FALSE(polygons.empty());
    EXPECT_TRUE(surface.Calls("line").empty());   // the boundary colour -5 draws no lines
    // Every sub-cell's brush is the scale at the bilinear value of its centre.
    size_t checked = 0;
    // The full call list is walked because Calls filters by kind and would lose which brush came
    // before which polygon.
    for (size_t i = 0; i < surface.calls.size(); ++i) {
        if (surface.calls[i].rfind("polygon", 0) != 0)
            continue;
        const auto pts = RecordedPoints(surface.calls[i]);
        ASSERT_EQ(pts.size(), 4u);
        double cx = 0, cy = 0;
        for (const auto& q : pts)
            cx += q.first / 4, cy += q.second / 4;
        double x = 0, y = 0;
        ToData({cx, cy}, 0, 1, 0, 1, x, y);
        // The recorded corners are rounded: the centre value is known to 5e-4.
        std::vector<std::string> wants;
        // With corner values 0, 0, 0, 1 the bilinear value is exactly x * y, so it needs no grid
        // lookup.
        for (double t : {x * y - 5e-4, x * y, x * y + 5e-4}) {
            char want[32];
            std::snprintf(want, sizeof want, "brush %06x", scale.ColorAt(t));
            wants.push_back(want);
        }
        std::string brush;
        // The nearest earlier brush is the one in force, even if several polygons share it. If
        // there is none, the string stays empty and the check fails.
        for (size_t j = i; j-- > 0;)
            if (surface.calls[j].rfind("brush", 0) == 0) {
                brush = surface.calls[j];
                break;
            }
        EXPECT_TRUE(brush == wants[0] || brush == wants[1] || brush == wants[2]) << brush << " " << wants[1];
        ++checked;
    }
    EXPECT_EQ(checked, polygons.size());
}

TEST_F(ContourDrawing3D, FilledRegionsCloseAlongTheBorder)
{
    ContourParams p = Levels({0.5}, CPB_SpaceOn | 0x2);
    p.colorMode = 2;
    p.ownColor = 0x123456;
    p.boundaryColor = 0x000001;
    // The level falls exactly on the grid column x = 5/10, so the line runs through nodes rather
    // than between them.
    Add(Range(0, 1, 11), Range(0, 1, 11), [](double x, double) { return x; }, p);
    Draw();
    const std::vector<std::string> polygons = surface.Calls("polygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(surface.brushColor, 0x123456u);
    // The region x >= 0.5: the level line and the two corners at x = 1.
    const auto pts = RecordedPoints(polygons[0]);
    EXPECT_GE(pts.size(), 4u);
}

TEST_F(ContourDrawing3D, HostileGridsAndParametersDrawWithoutFault)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> xs, ys;
    };
    // A regular grid, a single column, a single row, and axes whose values are out of order.
    const Case cases[] = {{Range(0, 1, 7), Range(0, 1, 5)}, {Range(0, 1, 1), Range(0, 1, 9)},
                          {Range(0, 1, 9), Range(0, 1, 1)}, {{0, 0.7, 0.2, 1}, {1, 0.1, 0.5}}};
    for (const Case& k : cases) {
        ContourParams p = Levels({0.1, 0.5});
        p.placeFlags = 0x7FFF;
        p.levelMode = 3;
        p.levels[0] = 0;
        // In step mode this is the distance between levels: 1e-4 over a range of 1 would give
        // about ten thousand levels.
        p.levels[1] = 1e-4;
        p.levelCount = 30000;
        p.labelPosition = 99;
        p.interpolation = 7;
        d.s.contourAreaDensity = 65535;
        int n = 0;
        Add(k.xs, k.ys, [&n, inf](double x, double y) {
            ++n;
            // The first match wins, so node 35 is NaN although 7 divides it too. The count
            // restarts with each curve.
            return n % 5 == 0 ? kNaN : n % 7 == 0 ? inf : n % 11 == 0 ? -inf : x * y;
        }, p);
    }
    const DiagError e = Draw();
    // Warnings may be raised; severity 3, as for a missing axis, may not.
    EXPECT_LT(e.Severity(), 3) << e.Text();
}

}  // namespace ORV_UNITY_ID
