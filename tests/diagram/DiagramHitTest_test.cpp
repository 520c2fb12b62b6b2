// Hit testing on small diagrams drawn through the recording window: the
// curve test with tolerances worked out by hand, the objects found by
// DiagramHitTest, stepping through overlapping objects with repeated
// clicks, names, handles, rectangles and deleting; and a hit test on a
// drawing result alone, of a diagram never drawn.
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DiagramLegend.h"
#include "diagram/DiagramHitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "diagram/Axis.h"
#include "diagram/DiagObjRef.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

// Draws small diagrams into a recording window, or hands over a drawing result directly, and
// checks which object a page position finds. The hit test combines the model with the rectangles
// of a drawing, so a test draws after changing what is shown and before it asks. HitTest answers
// with a mask, in which 1 stands for inside the extent and 2 for inside the box, joined by the
// kind of the object found, and fills a DiagObjRef. Passing that reference back as the previous
// one makes the next click step on to another object at the same place.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Axes 0..1 on the box 0.15..0.9 both ways (aspect 1). A hit tolerance of
// 100 on the 10000-unit page is GetMetric 6 = 7 = 10 thousandths of the
// page: tx = ty = 0.01 / 0.75 = 0.01333 relative to the box.
class HitFixture : public testing::Test {
protected:
    HitFixture()
    {
        // These settings are static, not part of one page, so the destructor has to drop them
        // again; otherwise later tests would run with this tolerance.
        PageMapping::SetCaptureSettings(10, 100);
        AddPlainAxes(d, 2);
    }
    ~HitFixture() override { PageMapping::ForgetCaptureSettings(); }
    Curve* Add(const std::vector<double>& x, const std::vector<double>& y)
    {
        // release() gives up ownership of the value arrays, so they belong to the curve's side
        // from here on. The returned pointer lets a test adjust the curve before drawing.
        Curve* c = d.AddCurve(ValuesArry(x).release(), ValuesArry(y).release(), nullptr, 1, true, false);
        c->line.pattern = 0;
        // Without a symbol a point has no radius of its own and is found only with the general
        // tolerance.
        c->style.symbol = 0;
        return c;
    }
    // Call it again after changing the model: the hit test works with what the last drawing left
    // behind.
    void Draw()
    {
        window.Attach(d);
        DrawDiagram(d, &window.Page(), 0, false);
    }
    // Page coordinates of a point relative to the box.
    static double PX(double u) { return 0.15 + 0.75 * u; }
    // Tolerances shrink with the box: 0.012 in box units is 0.009 on the page. PY(0.2) is 0.15 +
    // 0.15 = 0.3.
    static double PY(double v) { return 0.15 + 0.75 * v; }
    // Mode bit 1 tests the data and bit 2 the polynomial, so the default 3 tests both.
    int Curve0(double u, double v, int mode = 3) { return DiagramHitTest(d, &window).HitTestCurve(0, mode, PX(u), PY(v), nullptr); }

    // Declared before the window, so the window attached to it is destroyed first.
    Diagram d{DT_2D};
    RecordingWindow window;
};

struct CurveCase {
    const char* what;
    double u, v;
    // HitTestCurve's answer: 0 nothing, 1 a point, 2 a bar, 4 the line, 8 the polynomial.
    int expected;
};

}  // namespace

TEST_F(HitFixture, CurveWithLineFindsPointsBeforeTheLine)
{
    // Flat at 0.2 up to the middle, then rising by 0.6 over 0.5, which is the slope of 1.2 used
    // below.
    Add({0, 0.5, 1}, {0.2, 0.2, 0.8});
    Draw();
    // On the flat part the distance is simply the difference in v: 0.21 is off by 0.01 and within
    // 0.0133, 0.215 is off by 0.015 and outside. Past the end, 1.02 is 0.02 away from the last
    // point.
    const CurveCase cases[] = {
        {"on a point, where the line passes too", 0.5, 0.2, 1},
        {"within the radii of a point (0.012 < 0.0133)", 0.5, 0.212, 1},
        {"on the line between two points", 0.25, 0.2, 4},
        {"beside the line within the tolerance", 0.25, 0.21, 4},
        {"beside the line beyond the tolerance", 0.25, 0.215, 0},
        {"on the rising segment", 0.75, 0.5, 4},
        // Across the rising segment (slope 1.2) the distance is 0.014 x
        // cos(atan 1.2) = 0.009 < 0.0133: still on it.
        {"across the rising segment", 0.75, 0.514, 4},
        {"far away", 0.2, 0.8, 0},
        {"beyond the last point", 1.02, 0.8, 0},
    };
    for (const CurveCase& c : cases)
        EXPECT_EQ(Curve0(c.u, c.v), c.expected) << c.what;
}

TEST_F(HitFixture, CurveWithoutLineSymbolOrBarIsNeverHit)
{
    Curve* c = Add({0, 0.5, 1}, {0.2, 0.2, 0.8});
    // Density 0 takes the line away. With neither symbol nor bar left, nothing of the curve can be
    // seen, and so nothing can be hit.
    c->line.density = 0;
    Draw();
    EXPECT_EQ(Curve0(0.5, 0.2), 0);
    EXPECT_EQ(Curve0(0.25, 0.2), 0);
    // Mode 0x8 tests the points as if they had symbols.
    EXPECT_EQ(Curve0(0.5, 0.2, 9), 1);
    // A symbol makes the points count again, with its radius.
    c->style.symbol = 5;
    Draw();
    EXPECT_EQ(Curve0(0.5, 0.2), 1);
    // The density is still 0, so only the points came back, not the stretch between them.
    EXPECT_EQ(Curve0(0.25, 0.2), 0);
}

TEST_F(HitFixture, NaNBreaksTheLine)
{
    // The NaN at 0.5 removes both segments that touch it. The clicks at 0.125, 0.375, 0.625 and
    // 0.875 are the middles of the four segments, too far from any point to hit one.
    Add({0, 0.25, 0.5, 0.75, 1}, {0.2, 0.2, kNaN, 0.2, 0.2});
    Draw();
    EXPECT_EQ(Curve0(0.125, 0.2), 4);
    EXPECT_EQ(Curve0(0.375, 0.2), 0) << "no segment leads to the NaN";
    EXPECT_EQ(Curve0(0.5, 0.2), 0);
    EXPECT_EQ(Curve0(0.625, 0.2), 0) << "nor from it";
    EXPECT_EQ(Curve0(0.875, 0.2), 4);
}

TEST_F(HitFixture, BarsAndTheSelectionRecord)
{
    Curve* c = Add({0, 0.5, 1}, {0.2, 0.6, 0.8});
    c->line.density = 0;
    c->bars.on = 1;
    c->bars.width = 0.1;   // half width 0.05 of the box
    c->bars.base = 0;
    Draw();
    CurveHitPoint sel;
    // The middle bar spans 0.45 to 0.55 and rises from the base 0 to 0.6, so (0.54, 0.3) lies
    // inside it but far from its data point.
    EXPECT_EQ(DiagramHitTest(d, &window).HitTestCurve(0, 3, PX(0.54), PY(0.3), &sel), 2);
    EXPECT_EQ(sel.i, 1);
    // 0.56 is only 0.01 beyond the bar's edge, less than the line tolerance of 0.0133, and still
    // misses: a bar is not widened by that tolerance.
    EXPECT_EQ(Curve0(0.56, 0.3), 0) << "beside the bar";
    EXPECT_EQ(Curve0(0.54, 0.65), 0) << "above the bar";
    // The top of the last bar is also its data point, and the point is reported before the bar.
    // The index in the record counts from 0, so the third point is 2.
    EXPECT_EQ(DiagramHitTest(d, &window).HitTestCurve(0, 3, PX(1), PY(0.8), &sel), 1);
    EXPECT_EQ(sel.i, 2);
}

TEST_F(HitFixture, PolynomialOnlyStrictlyInsideItsRange)
{
    Curve* c = Add({0, 0.5, 1}, {0.1, 0.1, 0.1});
    // Order 0 makes the polynomial a constant of 0.5. The data stay at 0.1, far enough away that
    // an answer of 8 can come from the polynomial alone.
    c->poly.order = 0;
    c->poly.mode = 1;
    c->poly.coeffs[0] = 0.5;
    c->poly.rangeA[0] = 0.25;
    c->poly.rangeA[1] = 0.75;
    ASSERT_TRUE(c->HasPolynomial(2));
    Draw();
    EXPECT_EQ(Curve0(0.4, 0.5), 8);
    EXPECT_EQ(Curve0(0.4, 0.51), 8);
    EXPECT_EQ(Curve0(0.4, 0.52), 0);
    // 0.24 is only 0.01 from the start of the range, within the tolerance for distance, yet it
    // misses: the tolerance works across the curve but does not extend the range.
    EXPECT_EQ(Curve0(0.24, 0.5), 0) << "just before the range";
    EXPECT_EQ(Curve0(0.26, 0.5), 8);
    EXPECT_EQ(Curve0(0.74, 0.5), 8);
    EXPECT_EQ(Curve0(0.76, 0.5), 0) << "just after it";
    EXPECT_EQ(Curve0(0.8, 0.5), 0) << "beyond the range, where the data go on";
    EXPECT_EQ(Curve0(0.4, 0.5, 1), 0) << "data only";
    EXPECT_EQ(Curve0(0.4, 0.5, 4), 0) << "beside the box without projection planes";
}

TEST_F(HitFixture, ClicksStepFromCurveToItsPolynomialToTheNextCurve)
{
    // Both curves and the polynomial of the first lie on v = 0.5, so a single click fits three
    // objects and only the previous reference decides which one is returned.
    Curve* a = Add({0, 1}, {0.5, 0.5});
    a->poly.order = 0;
    a->poly.mode = 1;
    a->poly.coeffs[0] = 0.5;
    a->poly.rangeA[0] = 0;
    a->poly.rangeA[1] = 1;
    Add({0, 1}, {0.5, 0.5});
    Draw();
    DiagObjRef ref, prev;
    const double x = PX(0.3), y = PY(0.5);
    // Masking out 3 drops the extent and box bits, which are set as well because the click is
    // inside the box.
    EXPECT_EQ(DiagramHitTest(d, &window).HitTest(x, y, &ref, &prev, 0) & ~3, DOK_Curve);
    EXPECT_EQ(ref.kind, DOK_Curve);
    EXPECT_EQ(ref.index, 0);
    EXPECT_EQ(ref.handles, 0x80);
    // The caller carries the state between clicks; without this copy the search would begin at the
    // same place again.
    prev = ref;
    DiagramHitTest(d, &window).HitTest(x, y, &ref, &prev, 0);
    EXPECT_EQ(ref.kind, DOK_Polynomial);
    EXPECT_EQ(ref.index, 0);
    prev = ref;
    DiagramHitTest(d, &window).HitTest(x, y, &ref, &prev, 0);
    EXPECT_EQ(ref.kind, DOK_Curve);
    EXPECT_EQ(ref.index, 1);
    // From curve 1 on: its own polynomial does not exist, so curve 0 next.
    prev = ref;
    DiagramHitTest(d, &window).HitTest(x, y, &ref, &prev, 0);
    EXPECT_EQ(ref.kind, DOK_Curve);
    EXPECT_EQ(ref.index, 0);
    // Flags bit 0 starts at the previous curve itself (the double click).
    DiagramHitTest(d, &window).HitTest(x, y, &ref, &prev, 1);
    EXPECT_EQ(ref.index, 1);
}

TEST_F(HitFixture, BoxFrameAndNothing)
{
    Draw();
    DiagObjRef ref;
    EXPECT_EQ(DiagramHitTest(d, &window).HitTest(PX(0.5), PY(0.5), &ref, nullptr, 0), 3);
    EXPECT_EQ(ref.kind, DOK_Box);
    EXPECT_EQ(ref.handles, 0x9B);
    const DiagRect e = d.LastDrawing().extent;
    // The axis labels must have pushed the extent out past the box edge at 0.15, or there would be
    // no frame beside the box.
    ASSERT_LT(e.x0, 0.149);
    // Above the box, within what the Y axis labels reach.
    EXPECT_EQ(DiagramHitTest(d, &window).HitTest(0.5, e.y1 - 0.0005, &ref, nullptr, 0), 1);
    EXPECT_EQ(ref.kind, DOK_Frame);
    // ref still holds the frame from the click before, so the kind of 0 shows that a miss
    // overwrites an old result.
    EXPECT_EQ(DiagramHitTest(d, &window).HitTest(0.01, 0.99, &ref, nullptr, 0), 0);
    EXPECT_EQ(ref.kind, 0);
}

TEST_F(HitFixture, DrawingResultAloneFindsFrameTitleAndCaption)
{
    // Never drawn: only the given drawing says where the parts are; the
    // box is the model's own.
    d.ComputeProjection();
    DiagramDrawing drawing;
    drawing.extent = {0.05, 0.05, 0.95, 0.98};
    drawing.titleRect = {0.4, 0.92, 0.6, 0.96};
    drawing.captionRect = {0.3, 0.06, 0.7, 0.09};
    struct Case {
        const char* what;
        double x, y;
        int mask, kind;
    };
    // Title and caption lie outside the box, which spans 0.15 to 0.9, so their masks carry the
    // extent bit but not the 2. At x = 0.1 the click falls between the extent's edge at 0.05 and
    // the box.
    const Case cases[] = {
        {"title", 0.5, 0.94, 1 | DOK_Title, DOK_Title},
        {"caption", 0.5, 0.07, 1 | DOK_Caption, DOK_Caption},
        {"box", PX(0.5), PY(0.5), 3, DOK_Box},
        {"frame beside the box", 0.1, 0.5, 1, DOK_Frame},
        {"outside the extent", 0.01, 0.5, 0, 0},
    };
    for (const Case& c : cases) {
        DiagObjRef ref;
        EXPECT_EQ(DiagramHitTest(d, drawing, nullptr).HitTest(c.x, c.y, &ref, nullptr, 0), c.mask) << c.what;
        EXPECT_EQ(ref.kind, c.kind) << c.what;
    }
    DiagObjRef title;
    title.Set(DOK_Title, 0, 0);
    DiagRect r;
    ASSERT_TRUE(DiagramHitTest(d, drawing, nullptr).GetObjectRect(title, r));
    EXPECT_EQ(r.y0, 0.92);
    // (0.9, 0.97) is inside the extent but above the title's rectangle, so the extent alone
    // decides.
    EXPECT_TRUE(DiagramHitTest(d, drawing, nullptr).IsInExtent(0.9, 0.97));
    // The diagram's own last drawing is empty: only the box is found.
    EXPECT_FALSE(DiagramHitTest(d, nullptr).GetObjectRect(title, r));
    EXPECT_FALSE(DiagramHitTest(d, nullptr).IsInExtent(0.9, 0.97));
    // Both references may be null when only the mask is wanted.
    EXPECT_EQ(DiagramHitTest(d, nullptr).HitTest(0.5, 0.94, nullptr, nullptr, 0), 0);

    // Deleting the title clears its rectangle in the drawing edited.
    EXPECT_TRUE(DiagramObjEdit(d, drawing, nullptr).DeleteObject(title));
    EXPECT_FALSE(DiagramHitTest(d, drawing, nullptr).GetObjectRect(title, r));
    DiagObjRef caption;
    caption.Set(DOK_Caption, 0, 0);
    EXPECT_TRUE(DiagramHitTest(d, drawing, nullptr).GetObjectRect(caption, r)) << "the caption stays";
}

TEST_F(HitFixture, RepeatedClicksStepThroughOverlappingAxes)
{
    // A second X axis in group 1 drawn over the first one.
    AxisSpec axisDef;
    axisDef.Init(0, 1);
    Axis* second = d.AddAxis(axisDef);
    ASSERT_NE(second, nullptr);
    // This curve runs along the X axis, so the click below fits it too and the order of kinds is
    // put to the test.
    Add({0, 1}, {0, 0});
    Draw();
    Axis* first = d.GetAxis(0);
    DiagramDrawing& drawn = d.LastDrawing();
    const DiagRect firstLine = drawn.Axis(first->placement.axisIndex).line;
    ASSERT_GT(firstLine.x1, firstLine.x0);
    // Gives both axes the same rectangle, so they overlap exactly wherever the layout put the
    // second one. It has to follow Draw, which sets these rectangles itself.
    drawn.axes[static_cast<size_t>(second->placement.axisIndex)].line = firstLine;
    const double x = PX(0.5), y = 0.15;
    DiagObjRef ref, prev;
    DiagramHitTest(d, &window).HitTest(x, y, &ref, &prev, 0);
    EXPECT_EQ(ref.kind, DOK_Axis) << "the axis before the curve";
    EXPECT_EQ(ref.index, 0);
    EXPECT_EQ(ref.handles, 0x8A);
    prev = ref;
    DiagramHitTest(d, &window).HitTest(x, y, &ref, &prev, 0);
    EXPECT_EQ(ref.kind, DOK_Axis);
    EXPECT_EQ(ref.index, 3);
    prev = ref;
    DiagramHitTest(d, &window).HitTest(x, y, &ref, &prev, 0);
    EXPECT_EQ(ref.index, 0) << "round again";
    // prev was not updated after the last click and still names axis 3, so the search that begins
    // at the previous axis finds that one again.
    DiagramHitTest(d, &window).HitTest(x, y, &ref, &prev, 1);
    EXPECT_EQ(ref.index, 3) << "flags 1 starts at the previous axis";
}

TEST_F(HitFixture, LegendLinesTitleAndDeletedTitle)
{
    Add({0, 1}, {0.2, 0.2})->legend.text = "eins";
    Add({0, 1}, {0.4, 0.4})->legend.text = "zwei";
    d.s.legendShown = 1;
    d.SetTitle("Titel des Diagramms");
    Draw();
    DiagRect r;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(d, r));
    ASSERT_EQ(d.LastDrawing().legendLines, 2);
    // Lines of the legend from the top: (top - y) / height x 2.5 - 0.2.
    DiagObjRef ref;
    const double h = r.y1 - r.y0;
    // A click at 0.3 of the height gives 0.3 x 2.5 - 0.2 = 0.55, the first entry; at 0.6 it gives
    // 1.3, the second. ref.index counts legend entries from 1, unlike curve indexes.
    EXPECT_EQ(DiagramHitTest(d, &window).HitTest(r.x0 + 0.001, r.y1 - h * 0.3, &ref, nullptr, 0) & DOK_Legend, DOK_Legend);
    EXPECT_EQ(ref.kind, DOK_Legend);
    EXPECT_EQ(ref.index, 1);
    DiagramHitTest(d, &window).HitTest(r.x0 + 0.001, r.y1 - h * 0.6, &ref, nullptr, 0);
    EXPECT_EQ(ref.index, 2) << "the second entry";
    EXPECT_EQ(DiagramHitTest(d, &window).HitTest(r.x0 + 0.001, r.y1 - h * 0.6, nullptr, nullptr, 0) & DOK_Legend, DOK_Legend);

    DiagObjRef title;
    title.Set(DOK_Title, 0, 0);
    ASSERT_TRUE(DiagramHitTest(d, &window).GetObjectRect(title, r));
    // r now holds the title's rectangle instead of the legend's, and the click goes to its centre.
    DiagramHitTest(d, &window).HitTest((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, &ref, nullptr, 0);
    EXPECT_EQ(ref.kind, DOK_Title);
    EXPECT_EQ(ref.handles, 0x82);
    EXPECT_TRUE(DiagramObjEdit(d, &window).DeleteObject(title));
    EXPECT_FALSE(DiagramHitTest(d, &window).GetObjectRect(title, r));
    // Drawing again shows that the title is gone from the model too; had only the rectangle been
    // cleared, the new drawing would have set it again.
    Draw();
    EXPECT_FALSE(DiagramHitTest(d, &window).GetObjectRect(title, r));
}

TEST_F(HitFixture, NamesByteForByte)
{
    Curve* c0 = Add({0, 1}, {0.2, 0.2});
    Curve* c1 = Add({0, 1}, {0.2, 0.2});
    Add({0, 1}, {0.2, 0.2});
    int marker = 0;
    // The name needs a data set to be present, not its contents, so the address of a local int is
    // enough. The stored number counts from 0: 3 is shown as DS 4. Curve 0 has no data set and is
    // plainly "Kurve 1".
    c1->dataSet = &marker;
    c1->Data()->dataSetNumber = 3;
    c0->colorRef.width = 100;
    c0->style.symbol = 5;
    c0->SetColorScaleUse(4);
    // The colour reference can only be named while the curve has one, which the width, symbol and
    // scale use set above bring about.
    ASSERT_TRUE(c0->HasColorRef());
    c0->textPlace.texts[0].text = c1->textPlace.texts[0].text = "frei";
    Draw();
    std::string name;
    DiagObjRef r;
    const struct {
        int kind, index, sub;
        const char* name;
    } cases[] = {
        {DOK_Curve, 1, 0, "Kurve 2 (DS 4)"},   {DOK_Curve, 0, 0, "Kurve 1"},
        {DOK_AxisText, 0, 0, "Beschriftung X1-Achse"}, {DOK_Axis, 1, 0, "Y1-Achse"},
        {DOK_CurveText, 2, 0, "Text 1, Kurve 3"}, {DOK_ColorRef, 0, 0, "Farbreferenz Kurve 1"},
        {DOK_Title, 0, 0, "Titel"},            {DOK_Caption, 0, 0, "Unterschrift"},
        {DOK_Box, 0, 0, "Diagramm"},
    };
    for (const auto& e : cases) {
        r.Set(e.kind, e.index, e.sub);
        EXPECT_TRUE(d.GetObjectName(r, name, -1, -1, &window.Page()));
        EXPECT_EQ(name, e.name);
    }
    r.Set(DOK_Frame, 0, 0);
    // The 2 appears in the name as given, with nothing added, whereas curve and axis indexes are
    // raised by one.
    d.GetObjectName(r, name, -1, 2, &window.Page());
    EXPECT_EQ(name, "Diagramm 2");
    r.Set(DOK_Polynomial, 0, 0);
    EXPECT_FALSE(d.GetObjectName(r, name, -1, -1, &window.Page())) << "no polynomial shown";
    r.Set(DOK_Curve, 7, 0);
    EXPECT_FALSE(d.GetObjectName(r, name, -1, -1, &window.Page()));
    // Colour number 0 hides the curve, and the same reference that gave "Kurve 1" above no longer
    // has a name.
    c0->style.colorNumber = 0;
    r.Set(DOK_Curve, 0, 0);
    EXPECT_FALSE(d.GetObjectName(r, name, -1, -1, &window.Page())) << "hidden";
}

TEST(DiagObjRefHandles, TableIn2DAnd3D)
{
    Diagram d2(DT_2D), d3(DT_3D);
    AddPlainAxes(d2, 2);
    AddPlainAxes(d3, 3);
    // Handles depend on the kind, for axes also on the index, and for some kinds on whether the
    // diagram is 2D or 3D. An axis the diagram lacks gets 0: index 2 in 2D, index 5 in both.
    const struct {
        int kind, index;
        uint8_t h2, h3;
    } cases[] = {
        {DOK_Box, 0, 0x9B, 0x9B},      {DOK_Legend, 1, 0x9B, 0x9B},    {DOK_Axis, 0, 0x8A, 0x8E},
        {DOK_Axis, 1, 0x91, 0xDB},     {DOK_Axis, 2, 0, 0x95},         {DOK_AxisText, 0, 0x82, 0x82},
        {DOK_AxisText, 1, 0x81, 0x81}, {DOK_Curve, 0, 0x80, 0x80},     {DOK_Polynomial, 0, 0x80, 0x80},
        {DOK_CurveText, 0, 0x83, 0x83}, {DOK_Title, 0, 0x82, 0x82},   {DOK_Caption, 0, 0x82, 0x82},
        {DOK_ColorRef, 0, 0x9B, 0x9D}, {DOK_Axis, 5, 0, 0},
    };
    for (const auto& c : cases) {
        DiagObjRef r;
        // No window is needed, as the handles follow from the model alone.
        DiagramHitTest(d2, nullptr).SetObjectRef(&r, c.kind, c.index, 0);
        EXPECT_EQ(r.handles, c.h2) << c.kind << " " << c.index;
        DiagramHitTest(d3, nullptr).SetObjectRef(&r, c.kind, c.index, 0);
        EXPECT_EQ(r.handles, c.h3) << c.kind << " " << c.index;
    }
}

TEST(DiagObjRefCodes, CompareAndKindCodes)
{
    DiagObjRef a, b;
    a.Set(DOK_CurveText, 1, 2);
    b.Set(DOK_CurveText, 1, 1);
    // Kind and index agree and only sub differs, which is enough to tell two curve texts apart.
    EXPECT_FALSE(a.Compare(b));
    b.sub = 2;
    EXPECT_TRUE(a.Compare(b));
    a.Set(DOK_Title, 4, 0);
    b.Set(DOK_Title, 5, 1);
    EXPECT_TRUE(a.Compare(b)) << "equal by kind alone";
    // Kinds are single bits, and some share a code: 1 with 2, 8 with 16, 128 with 256. An empty
    // reference of kind 0 gives code 0.
    const struct {
        int kind;
        uint32_t code;
    } cases[] = {{1, 0x10E}, {2, 0x10E}, {4, 0x10C}, {8, 0x109}, {16, 0x109}, {32, 0x106}, {64, 0x102},
                 {128, 0x10D}, {256, 0x10D}, {512, 0x105}, {1024, 0x108}, {0, 0}};
    for (const auto& c : cases) {
        a.Set(c.kind, 0, 0);
        EXPECT_EQ(DiagObjRef::GetKindCode(a), c.code) << c.kind;
    }
}

}  // namespace ORV_UNITY_ID
