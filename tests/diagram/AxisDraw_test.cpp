// Drawing axes through a recording window, in page units worked by hand:
// the line and its ticks, dotted and dashed grids, labels on both kinds of
// axis, hidden axes, arrow heads, break marks, the passes of 2D diagrams,
// the axis text, the 3D pass decisions and the snapping of dragged axes.
#include "diagram/Axis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/TickList.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

class AxisDrawing : public testing::Test {
protected:
    AxisDrawing()
    {
        AddPlainAxes(d, 2);
        x = d.GetAxisAt(0, 0);
        y = d.GetAxisAt(1, 0);
    }
    // The calls of one axis drawn alone in the full pass.
    std::vector<std::string> DrawAxis(Axis& a)
    {
        window.Attach(d);
        a.Draw(painter, 0, false);
        return surface.calls;
    }
    // Where the drawing put the axis's line with labels and its text.
    DrawnAxis Drawn(const Axis& a) const { return painter.Drawing().Axis(a.placement.axisIndex); }
    std::vector<std::string> Only(const std::vector<std::string>& calls, const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }
    Diagram d{DT_2D};
    RecordingWindow window;
    RecordingSurface& surface = window.surface;
    DiagramPainter painter{d, &window.Page()};
    Axis* x = nullptr;
    Axis* y = nullptr;
};

}  // namespace

TEST_F(AxisDrawing, LineTicksAndLabelsOfTheXAxis)
{
    x->SetUnlabelled(0);
    const auto calls = DrawAxis(*x);
    // The line along the box bottom, then the ticks: 0.8 digit widths (0.016)
    // upwards from the line, as the axis lies at the bottom.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[1], "move 0.1500 0.1500");
    EXPECT_EQ(calls[2], "line 0.9000 0.1500");
    const auto lines = Only(calls, "line");
    EXPECT_EQ(lines[1], "line 0.1500 0.1660");
    // Labels centred below, (0.33 + 0.675) line heights under the axis.
    EXPECT_EQ(surface.texts, (std::vector<std::string>{"0", "0.2", "0.4", "0.6", "0.8", "1.0"}));
    EXPECT_EQ(Only(calls, "text")[1], "text 0.2700 0.1098 0.2");
    // The axis with its labels lies in the line rectangle.
    EXPECT_LT(Drawn(*x).line.y0, 0.1098);
    EXPECT_NEAR(Drawn(*x).line.x1, 0.93, 1e-4);   // the end of "1.0"
}

TEST_F(AxisDrawing, YLabelsEndBesideTheAxisAndTheTextTurns)
{
    y->SetText("Höhe");
    DrawAxis(*y);
    // Right-aligned 0.33 digit widths left of the axis, 0.3 line heights down.
    EXPECT_EQ(Only(surface.calls, "text")[0], "text 0.1234 0.1380 0");
    // The text along the axis, turned by 90 degrees, centred on it.
    EXPECT_EQ(surface.Calls("font").back(), "font 320 900 400 000 0");
    EXPECT_EQ(surface.texts.back(), "Höhe");
    EXPECT_GT(Drawn(*y).text.y1, Drawn(*y).text.y0);
}

TEST_F(AxisDrawing, DottedAndDashedGrids)
{
    // A dotted grid of -0.1 over a crossing length of 0.75: dots of 0.002
    // spaced 0.075, the first half a step up (the pattern centred).
    x->sides[0].grid = -0.1;
    x->SetLimits(0, 1, 1);
    x->scale.intermediate = 0;
    window.Attach(d);
    LabelSet list(*x);
    x->MakeTicks(list.ticks, false);
    x->DrawGrid(painter, list, 0);
    const auto moves = surface.Calls("move 0.1500");
    const auto lines = surface.Calls("line 0.1500");
    ASSERT_EQ(moves.size(), 11u);
    EXPECT_EQ(moves[0], "move 0.1500 0.1855");
    EXPECT_EQ(lines[0], "line 0.1500 0.1875");
    EXPECT_EQ(lines[1], "line 0.1500 0.2625");
    EXPECT_EQ(lines.back(), "line 0.1500 0.9000");
    // Dashes of 0.25 start drawn and lie symmetric: half a dash, a gap, a
    // dash, a gap, half a dash.
    surface.Clear();
    Axis& a = *x;
    a.penX = 0.5, a.penY = 0;
    a.SetDirection(0);
    a.GridLine(painter, 1, 0, 0.25);
    EXPECT_EQ(surface.Calls("line"), (std::vector<std::string>{"line 0.6250 0.0000", "line 1.1250 0.0000", "line 1.5000 0.0000"}));
    EXPECT_EQ(surface.Calls("move")[1], "move 0.8750 0.0000");
    // A grid value of 0.0005 draws no grid.
    x->sides[0].grid = 0.0005;
    surface.Clear();
    x->Draw(painter, 0, false);
    EXPECT_TRUE(surface.Calls("pen c0c0c0").empty());
}

TEST_F(AxisDrawing, HiddenAxesPassesArrowsAndBreaks)
{
    // Undivided without a line: nothing, and the box does not grow.
    x->SetType(0, -1);
    EXPECT_FALSE(x->IsDivided());
    EXPECT_TRUE(DrawAxis(*x).empty());
    x->SetType(AT_Linear, -1);
    // 2D axes belong to the passes before the curves only.
    window.Attach(d);
    painter.DrawAxes(1);
    EXPECT_TRUE(surface.Calls("line").empty());
    // An arrow head at the end of the line, filled in the axis colour.
    d.s.arrowSize = 100;
    surface.Clear();
    x->Draw(painter, 0, false);
    ASSERT_EQ(surface.Calls("polygon").size(), 1u);
    EXPECT_EQ(surface.Calls("polygon")[0].substr(0, 26), "polygon 0.9000 0.1500 0.88");
    d.s.arrowSize = 0;
    // A break mark: two strokes around the break, a gap of 0.4 x 2 x 0.016.
    x->lineFlags |= ALF_BreakMark;
    x->scale.endDistance = 0.2;
    surface.Clear();
    x->Draw(painter, 0, true);
    const auto lines = surface.Calls("line");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "line 0.7500 0.1500");
    EXPECT_EQ(lines[1], "line 0.7613 0.1613");
    EXPECT_EQ(lines.back(), "line 0.9000 0.1500");
}

TEST(AxisDecisions, BehindInFrontAndSnapping)
{
    Diagram d(DT_3D);
    for (int dir = 0; dir < 3; ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        d.AddAxis(s);
    }
    RecordingWindow window;
    window.Attach(d);
    Axis* x = d.GetAxisAt(0, 0);
    Axis* z = d.GetAxisAt(2, 0);
    x->sides[0].position = 0, x->sides[1].position = 0;
    EXPECT_FALSE(x->IsBehind());
    x->sides[0].position = 1, x->sides[1].position = 0;
    EXPECT_TRUE(x->IsBehind());
    z->sides[0].position = 0, z->sides[1].position = 1;
    EXPECT_TRUE(z->IsBehind());
    z->sides[0].position = 1, z->sides[1].position = 0;
    EXPECT_FALSE(z->IsBehind());
    x->sides[0].position = 0, x->sides[1].position = 0;
    EXPECT_FALSE(x->GridInFront(0));   // side 0 crosses the space axis, at the front
    EXPECT_TRUE(x->GridInFront(1));    // side 1 the vertical axis, at the bottom
    x->sides[0].position = 0.5, x->sides[1].position = 1;
    EXPECT_TRUE(x->GridInFront(0));
    EXPECT_FALSE(x->GridInFront(1));
    // Snapping a dragged position: to twentieths or sixteenths within the tolerance.
    Diagram flat(DT_2D);
    AxisSpec s;
    s.Init(0, 0);
    Axis* a = flat.AddAxis(s);
    a->sides[0].position = 0.3;
    a->MovePosition(1, 0.012, 0.01);
    EXPECT_NEAR(a->sides[0].position, 0.3125, 1e-12);
    a->MovePosition(1, 0.0000005, 0.01);
    EXPECT_NEAR(a->sides[0].position, 0.3125, 1e-12);
}

}  // namespace ORV_UNITY_ID
