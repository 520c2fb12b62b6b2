// The legend through a recording window (digit width 0.02, line height
// 0.04), worked by hand: its rectangle and entry layout, legends without
// lines, reversed entries and the line-to-entry map, size 50, a wide
// title, its texts, moving it, and its place outside a framed diagram.
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DiagramLegend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/Axis.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

class LegendDrawing : public testing::Test {
protected:
    LegendDrawing()
    {
        AddPlainAxes(d, 2);
        d.s.legendShown = 1;
    }
    Curve* Add(const std::string& text)
    {
        Curve* c = d.AddCurve(ValuesArry({0.2, 0.8}).release(), ValuesArry({0.2, 0.8}).release(), nullptr, 1, true, false);
        c->line.pattern = 0;
        c->legend.text = text;
        return c;
    }
    void Measure()
    {
        window.Attach(d);
        DiagramLegend(painter).MeasureLegend();
        d.LastDrawing() = painter.Drawing();   // kept as a window keeps it
    }
    Diagram d{DT_2D};
    RecordingWindow window;
    RecordingSurface& surface = window.surface;
    DiagramPainter painter{d, &window.Page()};
};

}  // namespace

TEST_F(LegendDrawing, RectangleAndEntryByHand)
{
    Add("Messung");
    Measure();
    DiagRect r;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(d, r));
    // x = 0.15 + 0.1 x 0.75; width = sample 0.02 x 7.25 + 0.75 digits + 7 characters.
    EXPECT_NEAR(r.x0, 0.225, 1e-12);
    EXPECT_NEAR(r.x1, 0.225 + 0.145 + 0.015 + 0.14, 1e-12);
    EXPECT_NEAR(r.y1, 0.825, 1e-12);
    EXPECT_NEAR(r.y0, 0.825 - 0.04 * 1.5, 1e-12);
    DiagramLegend(painter).DrawLegend();
    // Frame, line sample at the sample centre height, then the text.
    EXPECT_EQ(surface.Calls("move 0.2430"), (std::vector<std::string>{"move 0.2430 0.7930"}));
    EXPECT_EQ(surface.Calls("line 0.3500"), (std::vector<std::string>{"line 0.3500 0.7930"}));
    EXPECT_EQ(surface.Calls("text"), (std::vector<std::string>{"text 0.3700 0.7810 Messung"}));
    // A symbol sits at the middle of the sample.
    d.GetCurve(0)->style.symbol = 7;
    surface.Clear();
    DiagramLegend(painter).DrawLegend();
    const auto square = surface.Calls("polyline");
    ASSERT_EQ(square.size(), 1u);
    // Size 100 on an em of 0.032: radius 0.0144, the corner at 45 degrees.
    EXPECT_EQ(square[0].substr(0, 27), "polyline 0.3077 0.8032 0.28");
}

TEST_F(LegendDrawing, ErrorBarAndVectorSamples)
{
    Curve* c = Add("Fehler");
    c->line.density = -30;
    c->extraData.mode = 0;
    c->SetExtraKind(3, EK_Absolute);
    *c->ExtraValueRef(3) = 0.1;
    c->SetExtraKind(2, EK_AsPartner);
    d.s.legendFrame = 0;
    Measure();
    DiagramLegend(painter).DrawLegend();
    // Arms of 0.6 line heights from the sample centre (0.2975, 0.793), each
    // with a cap of 0.01 to either side.
    const auto lines = surface.Calls("line 0.2");
    EXPECT_EQ(lines, (std::vector<std::string>{"line 0.2975 0.7690", "line 0.2875 0.7690", "line 0.2975 0.8170",
                                               "line 0.2875 0.8170"}));
    // A vector: 0.8 of the sample less two digits (0.084) to the right from
    // half of it left of the centre, 0.6 lines up, with a head.
    c->extraData.mode = 1;
    surface.Clear();
    DiagramLegend(painter).DrawLegend();
    EXPECT_EQ(surface.Calls("line 0.3"), (std::vector<std::string>{"line 0.3395 0.8050"}));
    EXPECT_EQ(surface.Calls("polygon").size(), 1u);
}

TEST_F(LegendDrawing, NoLinesNoLegend)
{
    Add("");
    Add("\\{only a comment\\}");
    d.s.legendTitle = "Titel";
    Measure();
    DiagRect r;
    EXPECT_FALSE(DiagramLegend::GetLegendRect(d, r));
    DiagramLegend(painter).DrawLegend();
    EXPECT_TRUE(surface.calls.empty());
    // A curve without colour has no entry either.
    Curve* c = Add("X");
    c->style.colorNumber = 0;
    EXPECT_FALSE(DiagramLegend(painter).HasLegendEntry(c));
    d.s.legendShown = 0;
    c->style.colorNumber = 1;
    Measure();
    EXPECT_FALSE(DiagramLegend::GetLegendRect(d, r));
}

TEST_F(LegendDrawing, ReversedEntriesAndTheirLines)
{
    Add("A");
    Add("B\\nzweite Zeile");
    Measure();
    EXPECT_EQ(LegendEntryAtLine(d, 0), 0);
    EXPECT_EQ(LegendEntryAtLine(d, 1), 1);
    EXPECT_EQ(LegendEntryAtLine(d, 2), 2);
    EXPECT_EQ(LegendEntryAtLine(d, 9), 2);
    d.s.legendFlags |= 0x80;
    EXPECT_EQ(LegendEntryAtLine(d, 1), 2);
    EXPECT_EQ(LegendEntryAtLine(d, 3), 1);
    DiagramLegend(painter).DrawLegend();
    EXPECT_EQ(surface.texts, (std::vector<std::string>{"B", "zweite Zeile", "A"}));
    std::string text;
    EXPECT_TRUE(GetLegendText(d, 3, text));
    EXPECT_EQ(text, "A");
    d.s.legendTitle = "T";
    EXPECT_TRUE(GetLegendText(d, -1, text));
    EXPECT_EQ(text, "T\r\nA\r\nB\\nzweite Zeile");
}

TEST_F(LegendDrawing, SizeFiftyAndAWideTitle)
{
    Add("Messung");
    Measure();
    DiagRect full;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(d, full));
    d.s.legendFontSize = 50;
    Measure();
    DiagRect half;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(d, half));
    EXPECT_NEAR(half.x1 - half.x0, (full.x1 - full.x0) / 2, 1e-12);
    EXPECT_NEAR(half.y1 - half.y0, (full.y1 - full.y0) / 2, 1e-12);
    // A title wider than the entries keeps 0.75 digit widths to the right edge.
    d.s.legendFontSize = 100;
    d.s.legendTitle = "Eine lange Ueberschrift";   // 23 characters: 0.46
    Measure();
    DiagRect titled;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(d, titled));
    // It starts 0.75 digit widths in and ends as far from the right edge.
    EXPECT_NEAR(titled.x1 - titled.x0, 0.015 + 0.46 + 0.015, 1e-12);
    EXPECT_NEAR(d.LastDrawing().legendLines, 1 + 1 + 0.2, 1e-12);
    // Without samples the text starts 0.75 digit widths from the left edge.
    d.s.legendTitle.clear();
    d.s.legendSymbolWidth = 0;
    Measure();
    DiagramLegend(painter).DrawLegend();
    EXPECT_EQ(surface.Calls("text"), (std::vector<std::string>{"text 0.2400 0.7810 Messung"}));
}

TEST_F(LegendDrawing, MovesInPageOrBoxUnits)
{
    MoveLegend(d, 0.075, 0.075, true);
    EXPECT_NEAR(d.s.legendX, 0.2, 1e-12);
    EXPECT_NEAR(d.s.legendY, 1.0, 1e-12);
    d.s.legendFlags |= 0x40;
    MoveLegend(d, 0.1, 0.1, false);
    EXPECT_NEAR(d.s.legendX, 0.275, 1e-12);
}

TEST_F(LegendDrawing, OutsideTheFrameInsideTheExtent)
{
    Add("Messung");
    d.s.frameDrawn = 1;
    d.s.shadowWidth = 0;
    d.s.legendX = 1.1;   // right of the box
    DrawDiagram(d, &window.Page(), 0, false);
    DiagRect legend;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(d, legend));
    // The frame (the first outline) ends left of the legend; the extent holds it.
    const auto lines = surface.Calls("line");
    ASSERT_GE(lines.size(), 4u);
    double frameRight = 0;
    std::sscanf(lines[0].c_str(), "line %lf", &frameRight);
    EXPECT_LT(frameRight, legend.x1);
    EXPECT_GE(d.LastDrawing().extent.x1, legend.x1);
    EXPECT_EQ(surface.texts.back(), "Messung");
}

}  // namespace ORV_UNITY_ID
