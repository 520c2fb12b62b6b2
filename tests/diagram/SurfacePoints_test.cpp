// The points of 3D curves drawn through a recording window: a bar's cuboid
// and the darker face where the box cuts it on the side the viewer sees,
// error bars and vectors shortened at the box (caps and heads only on
// whole ones), symbols back to front, data labels at the interval and the
// format error, and the clipped line of scattered points.
#include "diagram/SurfacePoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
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

using Points = std::vector<std::pair<double, double>>;

// One recorded page unit is 1e-4; a point is where it should be within that.
constexpr double kUnit = 1.01e-4;

class PointDrawing : public testing::Test {
protected:
    PointDrawing()
    {
        AddPlainAxes(d, 3);
        d.SetSpaceAxisAngle(30);
    }
    // A 1 x 1 grid at the middle of the floor, of height z.
    Curve* Single(double z)
    {
        Curve* c = AddGridCurve(d, {0.5}, {0.5}, [z](double, double) { return z; });
        if (c)
            c->style.surfaceMesh = 0;
        return c;
    }
    DiagError Draw() { return DrawAllCurves(window, d); }
    // Page position of a relative point (after a draw).
    double PX(double u, double w) const { return d.s.boxX + u * d.s.boxWidth + w * d.Projection().depthX; }
    double PY(double z, double w) const
    {
        return d.s.boxY + z * d.Projection().verticalLength + w * d.Projection().depthY;
    }
    // The brush each polygon of the log was filled with (start: the brush
    // before the log began).
    std::vector<uint32_t> PolygonBrushes(uint32_t start) const
    {
        std::vector<uint32_t> out;
        uint32_t brush = start;
        for (const std::string& call : surface.calls) {
            unsigned v = 0;
            if (std::sscanf(call.c_str(), "brush %x", &v) == 1)
                brush = v;
            else if (call.rfind("polygon ", 0) == 0)
                out.push_back(brush);
        }
        return out;
    }
    static double MinY(const Points& p)
    {
        return std::min_element(p.begin(), p.end(), [](auto& a, auto& b) { return a.second < b.second; })->second;
    }
    static double MaxY(const Points& p)
    {
        return std::max_element(p.begin(), p.end(), [](auto& a, auto& b) { return a.second < b.second; })->second;
    }
    Diagram d{DT_3D};
    RecordingWindow window;
    RecordingSurface& surface = window.surface;
};

}  // namespace

TEST_F(PointDrawing, BarIsACuboidWithItsCutFaceDarker)
{
    struct Case {
        double angle, z, base;
        int polygons;   // 0 nothing, 1 the bar, 2 with its cut face
        double cutAt;   // relative height of the face
    };
    const Case cases[] = {
        {30, 1.5, 0, 2, 1},      // through the ceiling, seen from above
        {30, -0.5, 0.5, 1, 0},   // through the floor, which is not seen
        {-30, -0.5, 0.5, 2, 0},  // seen from below
        {-30, 1.5, 0, 1, 1},
        {30, 0.6, 0, 1, 0},      // whole
        {30, 1.5, 1.2, 0, 0},    // base and top above the box
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.angle << " " << k.z << " " << k.base);
        d.SetSpaceAxisAngle(k.angle);
        while (d.CurveCount() > 0)
            d.DeleteCurve(0);
        Curve* c = Single(k.z);
        ASSERT_NE(c, nullptr);
        c->bars.on = 1;
        c->bars.width = 0.2;
        c->bars.base = k.base;
        c->bars.depth = 100;
        window.Page().Settings().SetPaletteEntry(c->style.colorNumber - 1, 0xA00000);
        const uint32_t before = surface.brushColor;
        Draw();
        const std::vector<std::string> polygons = surface.Calls("polygon");
        ASSERT_EQ(static_cast<int>(polygons.size()), k.polygons);
        if (k.polygons == 0)
            continue;
        // Half width 0.1 of the box, depth half of that along the space axis.
        const double hw = 0.1 * d.s.boxWidth, depth = 0.5 * hw;
        const double dx = std::fabs(depth * d.Projection().cosA), dy = std::fabs(depth * d.Projection().sinA);
        const double lo = std::clamp(std::min(k.z, k.base), 0.0, 1.0), hi = std::clamp(std::max(k.z, k.base), 0.0, 1.0);
        const Points bar = RecordedPoints(polygons[0]);
        ASSERT_EQ(bar.size(), 6u);   // the silhouette
        EXPECT_NEAR(MinY(bar), PY(lo, 0.5) - dy, kUnit);
        EXPECT_NEAR(MaxY(bar), PY(hi, 0.5) + dy, kUnit);
        const auto [left, right] = std::minmax_element(bar.begin(), bar.end());
        EXPECT_NEAR(left->first, PX(0.5, 0.5) - hw - dx, kUnit);
        EXPECT_NEAR(right->first, PX(0.5, 0.5) + hw + dx, kUnit);
        const std::vector<uint32_t> brushes = PolygonBrushes(before);
        EXPECT_EQ(brushes[0], 0xA00000u);
        if (k.polygons == 1)
            continue;
        // The face is flat at the cut, spans the bar's width and depth and
        // is filled 0xA0 x 0.7 = 0x70.
        EXPECT_EQ(brushes[1], 0x700000u);
        const Points face = RecordedPoints(polygons[1]);
        EXPECT_NEAR(MinY(face), PY(k.cutAt, 0.5) - dy, kUnit);
        EXPECT_NEAR(MaxY(face), PY(k.cutAt, 0.5) + dy, kUnit);
    }
}

TEST_F(PointDrawing, EachPointIsDrawnWholeBeforeTheNearerOnes)
{
    // Two points one behind the other, each with a bar and an error bar:
    // the front bar must cover the rear point's error bar.
    Curve* c = AddGridCurve(d, {0.5}, {0, 1}, [](double, double) { return 0.5; });
    ASSERT_NE(c, nullptr);
    c->style.surfaceMesh = 0;
    c->bars.on = 1;
    c->bars.width = 0.1;
    c->extraData.mode = 0;
    c->SetExtraKind(5, EK_Absolute);
    *c->ExtraValueRef(5) = 0.2;
    Draw();
    std::vector<char> order;   // 'b' bar, 'e' error bar
    for (const std::string& call : surface.calls) {
        const char kind = call.rfind("polygon ", 0) == 0 ? 'b' : call.rfind("line ", 0) == 0 ? 'e' : 0;
        if (kind != 0 && (order.empty() || order.back() != kind))
            order.push_back(kind);   // the bars and caps of a point count once
    }
    EXPECT_EQ(order, (std::vector<char>{'b', 'e', 'b', 'e'}));
    const std::vector<std::string> polygons = surface.Calls("polygon");
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_GT(MaxY(RecordedPoints(polygons[0])), MaxY(RecordedPoints(polygons[1])));   // the rear one first
}

TEST_F(PointDrawing, ErrorBarsStopAtTheBoxAndOnlyWholeOnesHaveCaps)
{
    Curve* c = Single(0.8);
    ASSERT_NE(c, nullptr);
    c->extraData.mode = 0;
    c->SetExtraKind(5, EK_Absolute);   // +Z 0.5: through the ceiling
    *c->ExtraValueRef(5) = 0.5;
    c->SetExtraKind(4, EK_Absolute);   // -Z 0.3: whole
    *c->ExtraValueRef(4) = 0.3;
    c->SetExtraKind(3, EK_Absolute);   // ±Y 0.7 (the minus side as its partner): both cut
    *c->ExtraValueRef(3) = 0.7;
    const DiagError e = Draw();
    EXPECT_LT(e.Severity(), 2) << e.Text();
    const std::vector<std::string>& calls = surface.calls;
    // Each bar: a move to the point, a line to its end; a cap: a move and
    // a line across the end.
    Points moves, lines;
    for (const std::string& call : calls) {
        if (call.rfind("move ", 0) == 0)
            moves.push_back(RecordedPoints(call)[0]);
        else if (call.rfind("line ", 0) == 0)
            lines.push_back(RecordedPoints(call)[0]);
    }
    const double px = PX(0.5, 0.5), py = PY(0.8, 0.5);
    const Points ends = {
        {PX(0.5, -1e-6), PY(0.8, -1e-6)},       // -Y, cut at the front
        {PX(0.5, 1.000001), PY(0.8, 1.000001)}, // +Y, cut at the back
        {px, PY(0.5, 0.5)},                      // -Z, whole
        {px, PY(1.000001, 0.5)},                 // +Z, cut at the ceiling
    };
    ASSERT_EQ(lines.size(), ends.size() + 1);   // one cap
    for (const auto& end : ends) {
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
            return std::fabs(l.first - end.first) < kUnit && std::fabs(l.second - end.second) < kUnit;
        });
        EXPECT_TRUE(found) << end.first << " " << end.second;
    }
    for (const auto& m : moves)
        if (std::fabs(m.second - PY(0.5, 0.5)) > kUnit) {
            EXPECT_NEAR(m.first, px, kUnit);
            EXPECT_NEAR(m.second, py, kUnit);
        }
    // The cap lies level across the end of the whole bar, centred on it.
    const auto cap = std::find_if(lines.begin(), lines.end(), [&](const auto& l) {
        return std::fabs(l.first - px) > kUnit && std::fabs(l.second - PY(0.5, 0.5)) < kUnit;
    });
    ASSERT_NE(cap, lines.end());
    EXPECT_NEAR(cap->second, PY(0.5, 0.5), kUnit);
    const auto capStart = std::find_if(moves.begin(), moves.end(), [&](const auto& m) {
        return std::fabs(m.second - PY(0.5, 0.5)) < kUnit;
    });
    ASSERT_NE(capStart, moves.end());
    EXPECT_NEAR(capStart->first - px, px - cap->first, kUnit);
    EXPECT_GT(capStart->first, px);
}

TEST_F(PointDrawing, VectorsAreShortenedAlongTheirDirectionAndLoseTheirHead)
{
    // From (0.5, 0.5, 0.5): (0.2, 0, 0.2) stays inside and gets a head;
    // (0.25, 0, 1.0) leaves through the ceiling at half its length.
    struct Case {
        double ox, oz;
        double endU, endZ;
        bool head;
    };
    const Case cases[] = {{0.2, 0.2, 0.7, 0.7, true}, {0.25, 1.0, 0.625, 1.0, false}};
    for (const Case& k : cases) {
        while (d.CurveCount() > 0)
            d.DeleteCurve(0);
        Curve* c = Single(0.5);
        ASSERT_NE(c, nullptr);
        c->extraData.mode = 1;
        c->SetExtraKind(1, EK_Absolute);
        *c->ExtraValueRef(1) = k.ox;
        c->SetExtraKind(5, EK_Absolute);
        *c->ExtraValueRef(5) = k.oz;
        Draw();
        const std::vector<std::string> lines = surface.Calls("line");
        ASSERT_EQ(lines.size(), 1u) << k.ox;
        const auto end = RecordedPoints(lines[0])[0];
        EXPECT_NEAR(end.first, PX(k.endU, 0.5), kUnit) << k.ox;
        EXPECT_NEAR(end.second, PY(k.endZ, 0.5), 2 * kUnit) << k.ox;
        EXPECT_EQ(surface.Calls("polygon").size(), k.head ? 1u : 0u) << k.ox;
    }
}

TEST_F(PointDrawing, DataLabelsAtTheIntervalAndTheFormatError)
{
    Curve* c = AddGridCurve(d, {0, 0.25, 0.5, 0.75, 1}, {0, 0.5, 1}, [](double x, double y) { return (x + y) / 4; });
    ASSERT_NE(c, nullptr);
    c->style.surfaceMesh = 0;
    DataLabelParams p;
    p.interval = 2;
    p.angle = 0;
    p.SetFormat("A%|B");
    c->SetDataLabelParams(p);
    DiagError e = Draw();
    EXPECT_LT(e.Severity(), 2) << e.Text();
    // Rows 0 and 2, columns 0, 2 and 4; part = column + row x 5.
    EXPECT_EQ(surface.texts, (std::vector<std::string>{"A", "A", "A", "A", "A", "A"}));
    // The heights (x + y) / 4 of those points, through the Z axis; the
    // rear row first.
    p.SetFormat("%z.3f");
    c->SetDataLabelParams(p);
    Draw();
    EXPECT_EQ(surface.texts, (std::vector<std::string>{"0.250", "0.375", "0.500", "0.000", "0.125", "0.250"}));
    p.SetFormat("%(");
    c->SetDataLabelParams(p);
    e = Draw();
    EXPECT_EQ(e.Code(), 130);
    EXPECT_EQ(e.Severity(), 2);
    EXPECT_EQ(e.Text(), "Inkorrektes Datenlabel-Format!");
    EXPECT_TRUE(surface.texts.empty());
}

TEST_F(PointDrawing, SymbolsOfAGridRunBackToFront)
{
    // With the space axis to the right, a point covers those to its left
    // and behind it: the rear row first, and each row from left to right.
    Curve* c = AddGridCurve(d, {0.2, 0.8}, {0.2, 0.8}, [](double, double) { return 0.5; });
    ASSERT_NE(c, nullptr);
    c->style.surfaceMesh = 0;
    c->style.symbol = 15;   // a filled triangle
    c->style.symbolSize = 100;
    Draw();
    const std::vector<std::string> polygons = surface.Calls("polygon");
    ASSERT_EQ(polygons.size(), 4u);
    std::vector<std::pair<double, double>> centres;
    for (const std::string& s : polygons) {
        const Points p = RecordedPoints(s);
        double x = 0, y = 0;
        for (const auto& q : p)
            x += q.first / p.size(), y += q.second / p.size();
        centres.emplace_back(x, y);
    }
    ASSERT_GT(d.Projection().depthX, 0);
    EXPECT_GT(centres[0].second, centres[2].second);
    EXPECT_GT(centres[1].second, centres[3].second);
    EXPECT_LT(centres[0].first, centres[1].first);
    EXPECT_LT(centres[2].first, centres[3].first);
    // Seen with the space axis to the left, each row runs right to left.
    d.SetSpaceAxisAngle(150);
    Draw();
    centres.clear();
    for (const std::string& s : surface.Calls("polygon")) {
        const Points p = RecordedPoints(s);
        double x = 0;
        for (const auto& q : p)
            x += q.first / p.size();
        centres.emplace_back(x, 0);
    }
    ASSERT_EQ(centres.size(), 4u);
    EXPECT_GT(centres[0].first, centres[1].first);
}

TEST_F(PointDrawing, ScatteredPointsDrawAClippedLineAndTheirSymbols)
{
    // Three points; the middle one lies above the box: the line leaves it
    // at the ceiling and comes back; its symbol is not drawn.
    d.AddCurve(ValuesArry({0.2, 0.5, 0.8}).release(), ValuesArry({0.5, 0.5, 0.5}).release(),
               ValuesArry({0.5, 1.5, 0.5}).release(), 1, true, false);
    Curve* c = d.GetCurve(0);
    ASSERT_NE(c, nullptr);
    ASSERT_FALSE(c->HasGridZ());
    c->style.symbol = 15;
    c->line.density = 30;
    c->line.pattern = 0;
    const DiagError e = Draw();
    EXPECT_LT(e.Severity(), 2) << e.Text();
    EXPECT_EQ(surface.Calls("polygon").size(), 2u);
    const std::vector<std::string> lines = surface.Calls("line");
    ASSERT_EQ(lines.size(), 2u);
    // Up from the first point to the ceiling at u = 0.35, and down from
    // the ceiling at u = 0.65 to the last point.
    const double ceiling = PY(1, 0.5);
    EXPECT_NEAR(RecordedPoints(lines[0])[0].first, PX(0.35, 0.5), kUnit);
    EXPECT_NEAR(RecordedPoints(lines[0])[0].second, ceiling, kUnit);
    EXPECT_NEAR(RecordedPoints(lines[1])[0].first, PX(0.8, 0.5), kUnit);
    const std::vector<std::string> moves = surface.Calls("move");
    ASSERT_GE(moves.size(), 2u);
    const bool reentry = std::any_of(moves.begin(), moves.end(), [&](const std::string& m) {
        const auto p = RecordedPoints(m)[0];
        return std::fabs(p.first - PX(0.65, 0.5)) < kUnit && std::fabs(p.second - ceiling) < kUnit;
    });
    EXPECT_TRUE(reentry);
}

TEST_F(PointDrawing, FreeTextsHangFromTheFirstPointProjected)
{
    // The first grid point (0.2, 0.3, 0.5) projected: u = 0.2 + 0.3 dx / W,
    // v = 0.5 + 0.3 dy / H. A text without its free bit at (0.05, 0.05)
    // lands where a free text at (0.05 + u, 0.05 + v) does.
    for (const int type : {DT_3D, DT_Contour}) {
        Diagram e(type);
        AddPlainAxes(e, 3);
        Curve* c = AddGridCurve(e, {0.2, 0.6}, {0.3, 0.9}, [](double, double) { return 0.5; });
        ASSERT_NE(c, nullptr);
        c->style.surfaceMesh = 0;
        c->SetText(0, 0.05, 0.05, "T");
        c->textPlace.flags &= ~1u;
        DrawAllCurves(window, e);
        const std::vector<std::string> anchored = surface.Calls("text");
        ASSERT_EQ(anchored.size(), 1u) << type;
        const DiagProjection& pr = e.Projection();
        const double u = 0.2 + 0.3 * pr.depthX / e.s.boxWidth;
        const double v = type == DT_3D ? 0.5 + 0.3 * pr.depthY / e.s.boxHeight : 0.3;
        c->SetText(0, 0.05 + u, 0.05 + v, "T");
        c->textPlace.flags |= 1u;
        DrawAllCurves(window, e);
        EXPECT_EQ(surface.Calls("text"), anchored) << type;
    }
}

TEST_F(PointDrawing, HostilePointsDrawWithoutFault)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Scattered points with NaN and infinite values, a 1 x N and an N x 1
    // grid, every point feature switched on, odd settings.
    d.AddCurve(ValuesArry({0.1, nan, 0.5, inf, -inf, 0.9}).release(),
               ValuesArry({0.5, 0.5, inf, 0.2, 0.4, -1e300}).release(),
               ValuesArry({inf, 0.5, 0.5, nan, 1e300, 0.2}).release(), 1, true, false);
    AddGridCurve(d, {0.5}, {0, 0.5, 1}, [&](double, double y) { return y > 0.4 ? inf : 0.5; });
    AddGridCurve(d, {0, 0.5, 1}, {0.5}, [&](double x, double) { return x > 0.4 ? nan : 2.0; });
    for (int i = 0; i < d.CurveCount(); ++i) {
        Curve* c = d.GetCurve(i);
        c->style.surfaceMesh = 0;
        c->bars.on = 1;
        c->bars.width = i == 0 ? -0.5 : 0.1;
        c->bars.base = i == 1 ? nan : 1e300;
        c->style.symbol = 15;
        c->colors.colorSource = static_cast<int16_t>(i == 0 ? 99 : i == 1 ? 1 : 6);
        c->SetColorScaleUse(3, -1);
        c->extraData.mode = static_cast<int16_t>(i == 2 ? 1 : 0);
        for (int slot = 0; slot < 6; ++slot) {
            c->SetExtraKind(slot, slot % 2 ? EK_Relative : EK_Absolute);
            *c->ExtraValueRef(slot) = slot == 3 ? inf : 1e300;
        }
        DataLabelParams p;
        p.interval = i == 0 ? 1 : 0x7FFFFFFF;
        p.angle = -30;
        p.SetFormat("%x %y %z %+z%|%X");
        c->SetDataLabelParams(p);
    }
    d.s.maxPoints = 2;
    for (const double angle : {30.0, -30.0, 150.0}) {
        d.SetSpaceAxisAngle(angle);
        const DiagError e = Draw();
        EXPECT_LT(e.Severity(), 3) << e.Text();
        for (const std::string& call : surface.calls)
            EXPECT_EQ(call.find("nan"), std::string::npos) << call;
    }
}

TEST_F(PointDrawing, SymbolColoursBySource)
{
    // Three scattered points of heights 255, 65280 and 16711680 on a Z axis
    // over the whole RGB range. Source 1: the height is the colour; source
    // 6: the point's index from the start to the end colour of the scale.
    d.GetAxis(2)->SetLimits(0, 16777215, 4);
    d.AddCurve(ValuesArry({0.2, 0.5, 0.8}).release(), ValuesArry({0.5, 0.5, 0.5}).release(),
               ValuesArry({255, 65280, 16711680}).release(), 1, true, false);
    Curve* c = d.GetCurve(0);
    ASSERT_NE(c, nullptr);
    c->style.symbol = 15;
    c->line.density = -30;
    c->colors.fillColor = kDiagNoColor;
    c->colors.startColor = 0x0000FF;
    c->colors.endColor = 0xFF0000;
    struct Case {
        int source;
        std::vector<uint32_t> brushes;
    };
    const Case cases[] = {{1, {0x0000FF, 0x00FF00, 0xFF0000}}, {6, {0x0000FF, 0, 0xFF0000}}};
    for (const Case& k : cases) {
        c->SetColorScaleUse(4, k.source);
        const uint32_t before = surface.brushColor;
        Draw();
        const std::vector<uint32_t> brushes = PolygonBrushes(before);
        ASSERT_EQ(brushes.size(), 3u) << k.source;
        EXPECT_EQ(brushes[0], k.brushes[0]) << k.source;
        EXPECT_EQ(brushes[2], k.brushes[2]) << k.source;
        if (k.brushes[1] != 0) {
            EXPECT_EQ(brushes[1], k.brushes[1]) << k.source;
        } else {
            EXPECT_NE(brushes[1], brushes[0]);
            EXPECT_NE(brushes[1], brushes[2]);
        }
    }
}

TEST(PointDrawingFlat, ContourDiagramsShowPointsOnTheMap)
{
    // Seen from above: the depth runs up the page over the box height and
    // the height adds nothing.
    Diagram d(DT_Contour);
    AddPlainAxes(d, 3);
    d.AddCurve(ValuesArry({0.25, 0.75}).release(), ValuesArry({0.2, 0.6}).release(),
               ValuesArry({0.1, 0.9}).release(), 1, true, false);
    Curve* c = d.GetCurve(0);
    ASSERT_NE(c, nullptr);
    c->style.symbol = 15;
    c->line.density = -30;
    RecordingWindow window;
    DrawAllCurves(window, d);
    const std::vector<std::string> polygons = window.surface.Calls("polygon");
    ASSERT_EQ(polygons.size(), 2u);
    const double u[2] = {0.25, 0.75}, w[2] = {0.2, 0.6};
    for (int k = 0; k < 2; ++k) {
        const Points p = RecordedPoints(polygons[static_cast<size_t>(k)]);
        double x = 0, y = 0;
        for (const auto& q : p)
            x += q.first / p.size(), y += q.second / p.size();
        // A triangle's corner mean is its centre, up to the page rounding.
        EXPECT_NEAR(x, d.s.boxX + u[k] * d.s.boxWidth, 3e-4);
        const double symbol = std::fabs(p[0].second - p[1].second) + std::fabs(p[1].second - p[2].second);
        EXPECT_NEAR(y, d.s.boxY + w[k] * d.Projection().spaceLength, symbol + 3e-4);
    }
}

TEST(SurfacePointSetup, GridThinningKeepsEveryKthColumnAndRow)
{
    std::vector<double> xs = {0, 1, 2, 3, 4, 5, 6}, ys = {0, 1, 2};
    std::vector<double> z;
    for (double y : ys)
        for (double x : xs)
            z.push_back(10 * y + x);
    std::vector<int32_t> columns = {0, 1, 2, 3, 4, 5, 6}, rows = {0, 1, 2};
    ThinGrid(xs, ys, z, 3, &columns, &rows);
    EXPECT_EQ(xs, (std::vector<double>{0, 3, 6}));
    EXPECT_EQ(ys, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(columns, (std::vector<int32_t>{0, 3, 6}));
    EXPECT_EQ(z, (std::vector<double>{0, 3, 6, 10, 13, 16, 20, 23, 26}));
}

TEST(SurfacePointSetup, SegmentsAreClippedToTheUnitCube)
{
    struct Case {
        double a[3], b[3];
        bool inside;
        double t0, t1;
    };
    const Case cases[] = {
        {{0.5, 0.5, 0.5}, {0.5, 0.5, 1.5}, true, 0, 0.5},
        {{-1, 0.5, 0.5}, {2, 0.5, 0.5}, true, 1.0 / 3, 2.0 / 3},
        {{0.5, 1.5, 0.5}, {0.5, 1.5, 0.2}, false, 0, 0},   // outside in depth all along
        {{0, 0, 0}, {1, 1, 1}, true, 0, 1},
        {{2, 2, 2}, {3, -1, 0.5}, false, 0, 0},
    };
    for (const Case& k : cases) {
        double t0 = 0, t1 = 0;
        ASSERT_EQ(ClipToUnitCube(k.a, k.b, t0, t1), k.inside) << k.a[0] << " " << k.b[0];
        if (k.inside) {
            EXPECT_NEAR(t0, k.t0, 1e-12);
            EXPECT_NEAR(t1, k.t1, 1e-12);
        }
    }
}

}  // namespace ORV_UNITY_ID
