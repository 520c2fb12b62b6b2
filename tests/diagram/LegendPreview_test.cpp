// The legend preview worked by hand (unmeasured and measured legends, the
// anchors, free positioning, no symbol area, a never drawn diagram), its
// agreement with the drawn legend, and the start requests of the dialog.
#include "diagram/LegendPreview.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DiagramLegend.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

// Two curves, digit width 0.01, line advance 0.02, box 0.5 wide and 0.7 high.
LegendPreviewInput TwoCurves()
{
    LegendPreviewInput in;
    // Both are page lengths for size 100. They scale with fontSize / 100, which is why the
    // HalfSize case ends at 0.33 and 0.85 instead of 0.56 and 0.8.
    in.digitWidth = 0.01, in.lineAdvance = 0.02;
    in.fontSize = 100, in.symbolWidth = 6;
    // The anchor point. Without flags it is the upper left corner, x0 and y1 of the result; toLeft
    // turns it into x1 and upwards into y0.
    in.x = 0.1, in.y = 0.9;
    in.curveCount = 2;
    // Divisors that turn page lengths into fractions of the box. With freePosition set the
    // expected size stays in page units, 0.23 by 0.07.
    in.boxWidth = 0.5, in.effectiveHeight = 0.7;
    return in;
}

struct PreviewCase {
    // Ends up in the gtest name through the name generator, so it must be unique and hold nothing
    // but letters, digits and underscores.
    const char* name;
    LegendPreviewInput in;
    // Filled by position: x0, y0, x1, y1, then anchoredLeft and anchoredUp.
    LegendPreviewRect expected;
};

class LegendPreviewTable : public testing::TestWithParam<PreviewCase> {};

// A template because every lambda has its own type. Each call changes a fresh copy of TwoCurves(),
// so no case can leak settings into another.
template <class F>
LegendPreviewInput With(F f)
{
    LegendPreviewInput in = TwoCurves();
    f(in);
    return in;
}

}  // namespace

// Unmeasured: 3 lines, w0 = 15 digits; width = 0.15 + (7.25 + 0.75) x 0.01 =
// 0.23 of a box 0.5 wide = 0.46; height 0.02 x 3.5 = 0.07 of 0.7 = 0.1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegendPreviewTable,
    testing::Values(
        PreviewCase{"RightAndDown", TwoCurves(), {0.1, 0.8, 0.56, 0.9, false, false}},
        PreviewCase{"LeftAndUp", With([](auto& in) { in.toLeft = in.upwards = true; }),
                    {0.1 - 0.46, 0.9, 0.1, 1.0, true, true}},
        PreviewCase{"FreeOnThePage", With([](auto& in) { in.freePosition = true; }),
                    {0.1, 0.9 - 0.07, 0.1 + 0.23, 0.9, false, false}},
        // No symbol area: 0.75 + 0.75 digits besides the text.
        PreviewCase{"NoSymbolArea", With([](auto& in) { in.symbolWidth = 0; }),
                    {0.1, 0.8, 0.1 + 0.165 / 0.5, 0.9, false, false}},
        // Half size: every length halves.
        PreviewCase{"HalfSize", With([](auto& in) { in.fontSize = 50; }), {0.1, 0.85, 0.33, 0.9, false, false}},
        // Measured: 4.2 lines and a widest text of 0.3.
        PreviewCase{"Measured",
                    With([](auto& in) {
                        // Replaces the estimated 3 lines; the extra half line stays: 0.02 x (4.2 +
                        // 0.5) = 0.094, divided by the box height 0.7.
                        in.measuredLines = 4.2;
                        // Replaces the 15 digit estimate of the text, while the 8 digits for
                        // sample and margins are still added: 0.3 + 0.08 = 0.38, or 0.76 of the
                        // box width.
                        in.measuredWidth = 0.3;
                    }),
                    {0.1, 0.9 - 0.02 * 4.7 / 0.7, 0.1 + 0.38 / 0.5, 0.9, false, false}}),
    [](const testing::TestParamInfo<PreviewCase>& info) { return info.param.name; });

TEST_P(LegendPreviewTable, RectangleByHand)
{
    LegendPreviewRect r;
    // An assertion, since the rectangle means nothing when the computation reports failure.
    ASSERT_TRUE(ComputeLegendPreview(GetParam().in, r));
    const LegendPreviewRect& e = GetParam().expected;
    EXPECT_NEAR(r.x0, e.x0, 1e-12);
    EXPECT_NEAR(r.y0, e.y0, 1e-12);
    EXPECT_NEAR(r.x1, e.x1, 1e-12);
    EXPECT_NEAR(r.y1, e.y1, 1e-12);
    EXPECT_EQ(r.anchoredLeft, e.anchoredLeft);
    EXPECT_EQ(r.anchoredUp, e.anchoredUp);
}

TEST(LegendPreview, NeverDrawnDiagramAsksForARetry)
{
    // No window is attached and nothing is measured, so the diagram holds no text metrics to build
    // a preview from.
    Diagram d(DT_2D);
    LegendPreviewRect r;
    EXPECT_FALSE(ComputeLegendPreview(LegendPreviewInputFor(d, 100, 6, 0.1, 0.9, false, false, false), r));
}

// After a drawing, the preview of the stored values is the drawn legend in
// fractions of the box.
TEST(LegendPreview, MatchesTheDrawnLegend)
{
    // Neither anchor bit, both anchor bits (0x10 and 0x20), and free positioning (0x40).
    for (const uint16_t flags : {uint16_t{1}, uint16_t{0x31}, uint16_t{0x41}}) {
        Diagram d(DT_2D);
        AddPlainAxes(d, 2);
        d.s.legendShown = 1;
        d.s.legendFlags = flags;
        d.s.legendTitle = "Legende";
        d.s.legendSymbolWidth = 4;
        d.s.legendFontSize = 80;
        for (const char* text : {"Messung", "eine lange Beschriftung"}) {
            Curve* c = d.AddCurve(ValuesArry({0.2, 0.8}).release(), ValuesArry({0.2, 0.8}).release(), nullptr, 1,
                                  true, false);
            c->legend.text = text;
        }
        RecordingWindow window;
        window.Attach(d);
        DiagramPainter painter(d, &window.OwnerPage());
        // Measuring comes first and its result is then stored in the diagram, because
        // GetLegendRect and LegendPreviewInputFor are handed the diagram and not the painter.
        DiagramLegend(painter).MeasureLegend();
        d.LastDrawing() = painter.Drawing();
        DiagRect drawn;
        ASSERT_TRUE(DiagramLegend::GetLegendRect(d, drawn));
        const bool free = flags & 0x40;
        // Size 80 and symbol width 4 repeat the values stored above; with other numbers the
        // preview would describe a different legend from the measured one.
        const LegendPreviewInput in = LegendPreviewInputFor(d, 80, 4, d.s.legendX, d.s.legendY, flags & 0x10,
                                                            flags & 0x20, free);
        LegendPreviewRect r;
        ASSERT_TRUE(ComputeLegendPreview(in, r));
        // Converts box fractions back to page units: a box starting at 0.15 and 0.75 wide puts the
        // fraction 0.1 at 0.225. A free legend is already in page units, hence origin 0 and scale
        // 1.
        const double ox = free ? 0 : d.s.boxX, oy = free ? 0 : d.s.boxY;
        const double sx = free ? 1 : d.s.boxWidth, sy = free ? 1 : d.s.boxHeight;
        EXPECT_NEAR(ox + r.x0 * sx, drawn.x0, 1e-12) << flags;
        EXPECT_NEAR(ox + r.x1 * sx, drawn.x1, 1e-12) << flags;
        EXPECT_NEAR(oy + r.y0 * sy, drawn.y0, 1e-12) << flags;
        EXPECT_NEAR(oy + r.y1 * sy, drawn.y1, 1e-12) << flags;
    }
}

TEST(LegendStart, NegativeRequestsChooseCurves)
{
    Diagram d(DT_2D);
    // From -10 downwards the curve is -10 - request, so -12 gives 2. INT_MIN gives 2147483638,
    // which fits an int, whereas negating INT_MIN first would overflow. The diagram has no curves,
    // so the number is not limited to existing ones.
    const struct {
        int request, curve;
        LegendFocus focus;
    } cases[] = {
        {-1, 0, LF_Entry}, {-3, 0, LF_None}, {-9, 0, LF_None}, {-10, 0, LF_None}, {-12, 2, LF_None},
        {INT_MIN, INT32_MAX - 9, LF_None},
    };
    for (const auto& c : cases) {
        const LegendStart st = ResolveLegendStart(d, c.request);
        EXPECT_EQ(st.curve, c.curve) << c.request;
        EXPECT_EQ(st.focus, c.focus) << c.request;
    }
}

TEST(LegendStart, LineRequestsChooseTheEntryAndItsEdit)
{
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    d.s.legendShown = 1;
    d.s.legendTitle = "Titel";
    for (const char* text : {"a", "b"}) {
        Curve* c =
            d.AddCurve(ValuesArry({0.2, 0.8}).release(), ValuesArry({0.2, 0.8}).release(), nullptr, 1, true, false);
        c->legend.text = text;
    }
    ShowPolynomial(*d.GetCurve(1), {0, 1}, 0, 1, 3);
    d.GetCurve(1)->legend.polyText = "Ausgleich";
    RecordingWindow window;
    window.Attach(d);
    DiagramPainter painter(d, &window.OwnerPage());
    DiagramLegend(painter).MeasureLegend();
    d.LastDrawing() = painter.Drawing();
    // The title and the gap after it take lines 0 and 1, each entry one line.
    const struct {
        int line, curve;
        LegendFocus focus;
    } cases[] = {
        {0, 0, LF_Title}, {1, 0, LF_Title}, {2, 0, LF_Entry}, {3, 1, LF_Entry}, {4, 1, LF_Polynomial},
    };
    for (const auto& c : cases) {
        const LegendStart st = ResolveLegendStart(d, c.line);
        EXPECT_EQ(st.curve, c.curve) << c.line;
        EXPECT_EQ(st.focus, c.focus) << c.line;
    }
    // The first text contains %d and needs a curve number when formatted; the second takes no
    // argument.
    EXPECT_STREQ(LegendEntryLabelFormat(true), "&Eintrag zu Kurve %d:");
    EXPECT_STREQ(LegendEntryLabelFormat(false), "&Datensatzkommentar:");
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// A legend of 10^4 curves before its first drawing, and typed values at the
// edits' limits: the preview waits or stays finite.
TEST(LegendPreviewHostile, ManyCurvesAndEdgeValues)
{
    Diagram d(DT_2D);
    for (int i = 0; i < 10000; ++i)
        d.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), nullptr, 1, true, false);
    LegendPreviewRect r;
    // The extreme values do not matter here: without a drawing the answer is false.
    EXPECT_FALSE(ComputeLegendPreview(LegendPreviewInputFor(d, 10000, 999, 1000, -1000, true, true, false), r));
    LegendPreviewInput in;
    in.digitWidth = 0.01, in.lineAdvance = 0.02;
    in.curveCount = 10000;
    in.fontSize = 10000, in.symbolWidth = 999, in.x = 1000, in.y = -1000;
    // Tiny but nonzero divisors: one digit width of 0.01 over 1e-8 is already 1e6, large yet
    // finite.
    in.boxWidth = 1e-8, in.effectiveHeight = 1e-6;
    ASSERT_TRUE(ComputeLegendPreview(in, r));
    EXPECT_TRUE(std::isfinite(r.x1) && std::isfinite(r.y0));
    // The width must also survive rounding next to an x of 1000.
    EXPECT_GT(r.x1, r.x0);
}

}  // namespace ORV_UNITY_ID
