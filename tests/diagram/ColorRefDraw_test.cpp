// The colour reference of a curve drawn through the recording window: its
// rectangle worked by hand in 2D and 3D, the colour fields from bottom to
// top, the frame, the scale axis on the outer edge, the frame of a framed
// diagram taking it in (measuring run and extents), its place before or
// after a 3D curve, and hit tests on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diagram/Axis.h"
#include "diagram/ColorRefPainter.h"
#include "diagram/ColorScale.h"
#include "diagram/DiagObjRef.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DiagramHitTest.h"
#include "diagram/PageMapping.h"
#include "support/DiagramFixtures.h"
#include "support/GridFixtures.h"
#include "support/RecordingWindow.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

// The capture range and hit tolerance are the process's: a test that sets
// them leaves no later test of the program with them.
const EachTestReset forgetCaptureSettings([] { PageMapping::ForgetCaptureSettings(); });

namespace {

constexpr uint32_t kStart = 0x0000FF, kEnd = 0xFF0000;   // red to blue (COLORREF)

// A 2D diagram on the box 0.1..0.7 x 0.1..0.6 with axes 0..1 and one curve
// of colour-coded symbols.
class ColorRef2D : public testing::Test {
protected:
    ColorRef2D()
    {
        AddPlainAxes(d, 2);
        d.s.boxX = 0.1, d.s.boxY = 0.1, d.s.boxWidth = 0.6, d.s.boxHeight = 0.5;
        d.MarkLayoutDirty();
        c = d.AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0.2, 0.4, 0.9}).release(), nullptr, 1, true,
                       false);
        c->line.pattern = 0;
        c->SetSymbol(7, 100);
        c->SetColorScale(4, 0, kStart, kEnd, 0, 0);
        c->colorRef.labelled = 0;
    }
    void Prepare() { window.Attach(d); }
    void DrawCurves()
    {
        window.Attach(d);
        d.error.Clear();
        DrawDiagramCurve(d, &window.OwnerPage(), 0, false);
    }
    // The recorded rectangles "fillrect x0 y1 x1 y0" as {x0, y0, x1, y1}.
    std::vector<DiagRect> Fills() const
    {
        std::vector<DiagRect> out;
        for (const std::string& call : window.surface.Calls("fillrect ")) {
            const auto p = RecordedPoints(call);
            out.push_back({std::min(p[0].first, p[1].first), std::min(p[0].second, p[1].second),
                           std::max(p[0].first, p[1].first), std::max(p[0].second, p[1].second)});
        }
        return out;
    }
    Diagram d{DT_2D};
    RecordingWindow window;
    Curve* c = nullptr;
};

void ExpectRect(const DiagRect& r, double x0, double y0, double x1, double y1)
{
    EXPECT_NEAR(r.x0, x0, 1e-12);
    EXPECT_NEAR(r.y0, y0, 1e-12);
    EXPECT_NEAR(r.x1, x1, 1e-12);
    EXPECT_NEAR(r.y1, y1, 1e-12);
}

}  // namespace

TEST_F(ColorRef2D, RectangleHangsFromItsPosition)
{
    Prepare();
    const struct {
        double x, y;
        int16_t width, length;
        double x0, y0, x1, y1;
    } cases[] = {
        // The default lies right of the box over its whole height:
        // x0 = 0.1 + 1.1 x 0.6, x1 = x0 + 100 x 3e-4, top = 0.1 + 0.5.
        {1.1, 1.0, 100, 100, 0.76, 0.1, 0.79, 0.6},
        // x0 = 0.1 + 0.2 x 0.6 = 0.22, width 0.015; top 0.1 + 0.8 x 0.5
        // = 0.5, length 0.4 x 0.5 = 0.2.
        {0.2, 0.8, 50, 40, 0.22, 0.3, 0.235, 0.5},
        // Left of the box, below its middle.
        {-0.3, 0.5, 200, 50, -0.08, 0.1, -0.02, 0.35},
    };
    for (const auto& e : cases) {
        c->colorRef.x = e.x, c->colorRef.y = e.y, c->colorRef.width = e.width, c->colorRef.length = e.length;
        DiagRect r;
        ASSERT_TRUE(ColorRefPainter::GetColorRefRect(d, *c, r));
        ExpectRect(r, e.x0, e.y0, e.x1, e.y1);
    }
}

TEST_F(ColorRef2D, NoRectangleWithoutAShownScale)
{
    Prepare();
    DiagRect r;
    ASSERT_TRUE(ColorRefPainter::GetColorRefRect(d, *c, r));
    const struct {
        const char* what;
        void (*change)(Curve&);
    } cases[] = {
        {"switched off", [](Curve& k) { k.ShowColorRef(false); }},
        {"curve hidden", [](Curve& k) { k.style.colorNumber = 0; }},
        {"one colour", [](Curve& k) { k.colors.endColor = k.colors.startColor; }},
        {"no symbol", [](Curve& k) { k.style.symbol = 0; }},
        {"colour source 1", [](Curve& k) { k.colors.colorSource = 1; }},
    };
    const int16_t number = c->style.colorNumber, symbol = c->style.symbol, source = c->colors.colorSource;
    const uint32_t end = c->colors.endColor;
    for (const auto& e : cases) {
        e.change(*c);
        EXPECT_FALSE(ColorRefPainter::GetColorRefRect(d, *c, r)) << e.what;
        EXPECT_EQ(r.x1 - r.x0, 0) << e.what;
        window.surface.Clear();
        DiagramPainter painter(d, &window.OwnerPage());
        ColorRefPainter(painter).DrawColorRefBar(*c);
        EXPECT_TRUE(Fills().empty()) << e.what;
        c->ShowColorRef(true);
        c->style.colorNumber = number, c->colors.endColor = end, c->style.symbol = symbol, c->colors.colorSource = source;
    }
}

TEST_F(ColorRef2D, FieldsRunFromBottomToTopAndAReversedAxisTurnsThem)
{
    c->colorRef.steps = 4;   // no frame
    DrawCurves();
    std::vector<DiagRect> fields = Fills();
    ASSERT_EQ(fields.size(), 4u);
    // Slices of 0.5 / 4 = 0.125 from the bottom 0.1 up.
    for (int i = 0; i < 4; ++i)
        ExpectRect(fields[i], 0.76, 0.1 + 0.125 * i, 0.79, 0.1 + 0.125 * (i + 1));
    std::vector<std::string> brushes = window.surface.Calls("brush ");
    ASSERT_GE(brushes.size(), 4u);
    // The first field is nearest the start colour (red), the last nearest
    // the end colour (blue).
    const std::vector<std::string> upward(brushes.begin(), brushes.begin() + 4);
    unsigned first = 0, last = 0;
    std::sscanf(upward.front().c_str(), "brush %x", &first);
    std::sscanf(upward.back().c_str(), "brush %x", &last);
    EXPECT_GT(first & 0xFF, (first >> 16) & 0xFF) << upward.front();
    EXPECT_GT((last >> 16) & 0xFF, last & 0xFF) << upward.back();

    // A reversed reference axis starts the fields at the end colour for
    // the sources that follow the values (as the symbols do).
    d.GetAxis(1)->scale.reversed = 1;
    c->colors.colorSource = 2;
    DrawCurves();
    brushes = window.surface.Calls("brush ");
    ASSERT_GE(brushes.size(), 4u);
    std::sscanf(brushes[0].c_str(), "brush %x", &first);
    std::sscanf(brushes[3].c_str(), "brush %x", &last);
    EXPECT_GT((first >> 16) & 0xFF, first & 0xFF) << brushes[0];
    EXPECT_GT(last & 0xFF, (last >> 16) & 0xFF) << brushes[3];
}

TEST_F(ColorRef2D, NegativeFieldCountDrawsAFrame)
{
    c->colorRef.steps = -3;
    Prepare();
    window.surface.Clear();
    DiagramPainter painter(d, &window.OwnerPage());
    ColorRefPainter(painter).DrawColorRefBar(*c);
    ASSERT_EQ(Fills().size(), 3u);
    // The frame after the fields: the outline of {0.76, 0.1, 0.79, 0.6}.
    std::vector<std::string> calls = window.surface.calls;
    const auto lastFill = std::find_if(calls.rbegin(), calls.rend(),
                                       [](const std::string& s) { return s.rfind("fillrect", 0) == 0; });
    std::vector<std::string> after(lastFill.base(), calls.end());
    std::vector<std::string> outline;
    for (const std::string& s : after)
        if (s.rfind("move", 0) == 0 || s.rfind("line", 0) == 0)
            outline.push_back(s);
    const std::vector<std::string> expected = {"move 0.7600 0.1000", "line 0.7900 0.1000", "line 0.7900 0.6000",
                                               "line 0.7600 0.6000", "line 0.7600 0.1000"};
    EXPECT_EQ(outline, expected);
}

TEST_F(ColorRef2D, ScaleAxisLabelsTheOuterEdge)
{
    c->colorRef.labelled = 1;
    const struct {
        double x;
        bool right;
    } cases[] = {{1.1, true}, {-0.3, false}};
    for (const auto& e : cases) {
        c->colorRef.x = e.x;
        DrawCurves();
        DiagRect bar;
        ASSERT_TRUE(ColorRefPainter::GetColorRefRect(d, *c, bar));
        // The Y axis 0..1 in steps of 0.2: six labels, all outside the bar
        // on the side away from the box, from the bottom to the top.
        std::vector<std::pair<double, double>> at;
        std::vector<std::string> labels;
        for (const std::string& call : window.surface.Calls("text ")) {
            at.push_back(RecordedPoints(call).front());
            labels.push_back(call.substr(call.rfind(' ') + 1));
        }
        const std::vector<std::string> expected = {"0", "0.2", "0.4", "0.6", "0.8", "1.0"};
        ASSERT_EQ(labels, expected) << e.x;
        for (size_t i = 0; i < at.size(); ++i) {
            if (e.right) {
                EXPECT_GT(at[i].first, bar.x1) << labels[i];
            } else {
                EXPECT_LT(at[i].first, bar.x0) << labels[i];
            }
            if (i > 0) {
                EXPECT_NEAR(at[i].second - at[i - 1].second, 0.1, 1e-3) << labels[i];   // 0.2 of 0.5
            }
        }
    }
}

TEST_F(ColorRef2D, IndexSourceLabelsThePointNumbers)
{
    c->colorRef.labelled = 1;
    c->colors.colorSource = 6;
    std::vector<double> x, y;
    for (int i = 0; i < 11; ++i)
        x.push_back(i / 10.0), y.push_back(0.5);
    c = d.AddCurve(ValuesArry(x).release(), ValuesArry(y).release(), nullptr, 1, true, false);
    c->SetSymbol(7, 100);
    c->SetColorScale(4, 6, kStart, kEnd, 0, 0);
    d.DeleteCurve(0);
    DrawCurves();
    std::vector<std::string> labels;
    for (const std::string& call : window.surface.Calls("text "))
        labels.push_back(call.substr(call.rfind(' ') + 1));
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "0");
    EXPECT_DOUBLE_EQ(std::stod(labels.back()), 10) << "0 to the number of points - 1";
}

TEST_F(ColorRef2D, FramedDiagramEnclosesTheReferenceOnlyWhenAsked)
{
    c->colorRef.labelled = 1;
    d.s.frameDrawn = 1;
    const struct {
        int16_t parts;
        bool inside;
    } cases[] = {{13, true}, {9, false}};
    for (const auto& e : cases) {
        d.s.frameParts = e.parts;
        window.Attach(d);
        DrawDiagram(d, &window.Page(), 0, false);
        DiagRect bar;
        ASSERT_TRUE(ColorRefPainter::GetColorRefRect(d, *c, bar));
        double labelsRight = 0;
        for (const std::string& call : window.surface.Calls("text "))
            labelsRight = std::max(labelsRight, RecordedPoints(call).front().first);
        // The frame is the first outline: its right edge.
        const std::vector<std::string> lines = window.surface.Calls("line ");
        ASSERT_GE(lines.size(), 2u);
        const double frameRight = RecordedPoints(lines[0])[0].first;
        if (e.inside) {
            EXPECT_GT(frameRight, labelsRight) << "the measuring run laid the scale out";
        } else {
            EXPECT_LT(frameRight, labelsRight);
        }
        // Either way the drawn extent takes the bar in.
        EXPECT_GE(d.LastDrawing().extent.x1, bar.x1) << e.parts;
    }
    // Unframed: the extent is the box widened by every part.
    d.s.frameDrawn = 0;
    window.Attach(d);
    DrawDiagram(d, &window.Page(), 0, false);
    EXPECT_GE(d.LastDrawing().extent.x1, 0.79);
}

TEST_F(ColorRef2D, HitTestFindsTheReferenceOfAShownCurve)
{
    PageMapping::SetCaptureSettings(10, 100);
    c->colorRef.x = 1.1;
    Curve* second = d.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0.5, 0.5}).release(), nullptr, 1, true,
                               false);
    second->SetSymbol(7, 100);
    second->SetColorScale(4, 0, kStart, kEnd, 0, 0);
    second->colorRef.labelled = 0;
    second->colorRef.x = -0.3;   // {-0.08, 0.1, -0.05, 0.6}
    window.Attach(d);
    DrawDiagram(d, &window.Page(), 0, false);
    const struct {
        const char* what;
        double x, y;
        int kind, index;
    } cases[] = {
        {"first bar", 0.775, 0.3, DOK_ColorRef, 0},
        {"its top edge", 0.79, 0.6, DOK_ColorRef, 0},
        {"second bar", -0.06, 0.55, DOK_ColorRef, 1},
        {"beside the bar", 0.80, 0.3, 0, 0},
        {"above it", 0.775, 0.61, 0, 0},
    };
    for (const auto& e : cases) {
        DiagObjRef ref;
        const int mask = DiagramHitTest(d, &window).HitTest(e.x, e.y, &ref, nullptr, 0);
        if (e.kind) {
            EXPECT_TRUE(mask & DOK_ColorRef) << e.what;
            EXPECT_EQ(ref.kind, e.kind) << e.what;
            EXPECT_EQ(ref.index, e.index) << e.what;
            EXPECT_EQ(ref.handles, 0x9B) << e.what;
        } else {
            EXPECT_NE(ref.kind, DOK_ColorRef) << e.what;
        }
    }
    DiagObjRef ref;
    ref.Set(DOK_ColorRef, 1, 0);
    DiagRect r;
    ASSERT_TRUE(DiagramHitTest(d, &window).GetObjectRect(ref, r));
    ExpectRect(r, -0.08, 0.1, -0.05, 0.6);
    // A deleted reference and one of a hidden curve are not found.
    EXPECT_TRUE(DiagramObjEdit(d, &window).DeleteObject(ref));
    EXPECT_FALSE(DiagramHitTest(d, &window).GetObjectRect(ref, r));
    DiagramHitTest(d, &window).HitTest(-0.06, 0.55, &ref, nullptr, 0);
    EXPECT_NE(ref.kind, DOK_ColorRef);
    c->style.colorNumber = 0;
    DiagramHitTest(d, &window).HitTest(0.775, 0.3, &ref, nullptr, 0);
    EXPECT_NE(ref.kind, DOK_ColorRef);
    PageMapping::ForgetCaptureSettings();
}

TEST_F(ColorRef2D, ResizingTheTopEdgeMovesThePosition)
{
    Prepare();
    DiagObjRef ref;
    DiagramHitTest(d, &window).SetObjectRef(&ref, DOK_ColorRef, 0, 0);
    // Top edge up by 0.05 = 0.1 of the box height: length 110 %, top 1.1.
    ASSERT_TRUE(DiagramObjEdit(d, &window).ResizeObject(ref, 0x02, 0, 0.05));
    EXPECT_EQ(c->colorRef.length, 110);
    EXPECT_NEAR(c->colorRef.y, 1.1, 1e-12);
    // Bottom edge down by 0.05: length 120 %, the top stays.
    ASSERT_TRUE(DiagramObjEdit(d, &window).ResizeObject(ref, 0x08, 0, -0.05));
    EXPECT_EQ(c->colorRef.length, 120);
    EXPECT_NEAR(c->colorRef.y, 1.1, 1e-12);
    DiagRect r;
    Prepare();
    ASSERT_TRUE(ColorRefPainter::GetColorRefRect(d, *c, r));
    ExpectRect(r, 0.76, 0.05, 0.79, 0.65);
}

// A 3D grid curve with a colour-coded surface: the reference moves with the
// space axis by its Z position and lies behind the surface from Z > 0.5.
TEST(ColorRef3D, DepthShiftsTheBarAndPutsItBehindTheSurface)
{
    Diagram d(DT_3D);
    AddPlainAxes(d, 3);
    Curve* c = AddGridCurve(d, {0, 0.5, 1}, {0, 0.5, 1}, [](double x, double y) { return x * y; });
    ASSERT_NE(c, nullptr);
    c->style.surfaceMesh = 3;
    c->SetColorScale(3, 0, kStart, kEnd, 0, 0);
    c->colorRef.labelled = 0;
    c->colorRef.steps = 2;
    ASSERT_TRUE(c->HasColorRef());
    RecordingWindow window;
    for (const double z : {0.0, 1.0}) {
        c->colorRef.z = z;
        window.Attach(d);
        d.error.Clear();
        DrawDiagramCurve(d, &window.OwnerPage(), 0, false);
        const DiagProjection& p = d.Projection();
        DiagRect r;
        ASSERT_TRUE(ColorRefPainter::GetColorRefRect(d, *c, r));
        EXPECT_NEAR(r.x0, d.s.boxX + c->colorRef.x * d.s.boxWidth + z * p.depthX, 1e-12);
        EXPECT_NEAR(r.y1, d.s.boxY + c->colorRef.y * p.height + z * p.depthY, 1e-12);
        const std::vector<std::string>& calls = window.surface.calls;
        const auto firstFill = std::find_if(calls.begin(), calls.end(),
                                            [](const std::string& s) { return s.rfind("fillrect", 0) == 0; });
        const auto firstCell = std::find_if(calls.begin(), calls.end(),
                                            [](const std::string& s) { return s.rfind("polygon", 0) == 0; });
        ASSERT_NE(firstFill, calls.end()) << z;
        ASSERT_NE(firstCell, calls.end()) << z;
        EXPECT_EQ(firstFill < firstCell, z > 0.5) << z;
    }
}

// In a contour diagram the colour-coded contour places show the reference,
// and the Z axis's tick layout follows the bar's scale.
TEST(ColorRefContour, UndividedHiddenAxisTakesTheScaleTicks)
{
    Diagram d(DT_3D);
    AddPlainAxes(d, 3);
    Axis* z = d.GetAxis(2);
    z->SetLimits(0, 1, 2);
    Curve* c = AddGridCurve(d, {0, 1}, {0, 1}, [](double x, double y) { return x + y; });
    ASSERT_NE(c, nullptr);
    c->style.surfaceMesh = 3;
    c->SetColorScale(3, 0, kStart, kEnd, 0, 0);
    RecordingWindow window;
    window.Attach(d);
    DrawDiagramCurve(d, &window.OwnerPage(), 0, false);
    EXPECT_DOUBLE_EQ(z->scale.step, 0.5) << "a divided axis keeps its ticks";

    z->type = AT_Undivided;
    z->lineFlags = ALF_NoLine;
    Axis expected(*z);
    expected.type = AT_Linear;
    expected.AutoStep();
    ASSERT_NE(expected.scale.step, 0.5);
    window.Attach(d);
    DrawDiagramCurve(d, &window.OwnerPage(), 0, false);
    EXPECT_DOUBLE_EQ(z->scale.step, expected.scale.step);
    EXPECT_EQ(z->type, AT_Undivided);
}

}  // namespace ORV_UNITY_ID
