// Error bars and vectors of 2D curves on axes 0..1 (box 0.15..0.9), worked
// by hand: constant bars with caps, proportional bars (0 at the value 0, the
// logarithm on log axes), per-point arrays of the wrong length, ends cut at
// the border without caps, vectors with their heads, and the clipping.
#include "diagram/ExtraGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

class ErrorBars : public testing::Test {
protected:
    ErrorBars()
    {
        AddPlainAxes(d, 2);
        c = d.AddCurve(ValuesArry({0.5}).release(), ValuesArry({0.5}).release(), nullptr, 1, true, false);
        c->line.density = -30;
        c->extraData.mode = 0;
    }
    void Slot(int slot, int kind, double value)
    {
        c->SetExtraKind(slot, kind);
        *c->ExtraValueRef(slot) = value;
    }
    std::vector<std::string> Draw()
    {
        window.Attach(d);
        DrawDiagramCurve(d, &window.OwnerPage(), 0, false);
        return surface.calls;
    }
    Diagram d{DT_2D};
    Curve* c = nullptr;
    RecordingWindow window;
    RecordingSurface& surface = window.surface;
};

}  // namespace

TEST_F(ErrorBars, ConstantBarsWithCaps)
{
    Slot(3, EK_Absolute, 0.1);   // Y plus
    Slot(2, EK_AsPartner, 0);    // Y minus as its partner
    Draw();
    // Cap half length: 100 % x 0.02 digit x size 100 x 1e-4 / 2 = 0.01.
    EXPECT_EQ(surface.Calls("line"),
              (std::vector<std::string>{"line 0.5250 0.4500", "line 0.5150 0.4500", "line 0.5250 0.6000",
                                        "line 0.5150 0.6000"}));
    EXPECT_EQ(surface.Calls("move"), (std::vector<std::string>{"move 0.5250 0.5250", "move 0.5350 0.4500",
                                                               "move 0.5250 0.5250", "move 0.5350 0.6000"}));
    // Without a cap size no caps.
    d.s.capSize = 0;
    surface.Clear();
    Draw();
    EXPECT_EQ(surface.Calls("line").size(), 2u);
}

TEST_F(ErrorBars, ProportionalArraysAndTheBorder)
{
    // 10 % of the distance to the value 0 (at the box's corner): 0.05, on
    // both sides, as the minus slot follows its partner by default.
    Slot(1, EK_Relative, 0.1);
    Draw();
    const auto bars = surface.Calls("line");
    ASSERT_GE(bars.size(), 3u);
    EXPECT_EQ(bars[0], "line 0.4875 0.5250");
    EXPECT_EQ(bars[2], "line 0.5625 0.5250");
    // A per-point array of the wrong length draws nothing for that slot.
    c->SetExtraData(1, ValuesArry({0.1, 0.2}).get(), false, true);
    surface.Clear();
    Draw();
    EXPECT_TRUE(surface.Calls("line").empty());
    // An end beyond the border stops there, without a cap.
    Slot(1, EK_Absolute, 2);
    surface.Clear();
    Draw();
    EXPECT_EQ(surface.Calls("line"), (std::vector<std::string>{"line 0.1500 0.5250", "line 0.9000 0.5250"}));
    double ox = 2, oy = 1;
    EXPECT_EQ(ClipOffsetToBox2D(0.5, 0.5, ox, oy), 1);   // y follows x's scaling
    EXPECT_NEAR(ox, 0.500001, 1e-12);
    EXPECT_NEAR(oy, 0.2500005, 1e-12);
    ox = 1, oy = -2;
    EXPECT_EQ(ClipOffsetToBox2D(0.9, 0.1, ox, oy), 2);
    EXPECT_NEAR(0.1 + oy, -1e-6, 1e-12);
}

TEST_F(ErrorBars, ProportionalOnALogAxis)
{
    Axis* y = d.GetAxisAt(1, 0);
    y->SetType(AT_Log, 1);
    y->SetLimits(-1, 1, 2);   // decades 0.1 .. 10
    c->SetData(ValuesArry({0.5}).release(), ValuesArry({1}).release(), nullptr, true, false);
    Slot(3, EK_Relative, 0.5);
    Slot(2, EK_Relative, 0.5);
    window.Attach(d);
    ExtraGeometry g;
    const std::vector<double> data[2] = {{0.5}, {1}};
    g.Prepare(*c, d, LogAxisMask(d, c), data, AspectOnPage(&window.Page(), d.s.pageAspect));
    g.slot = 3;
    ASSERT_TRUE(g.BarEnd(0.5, 0.5, 0));
    EXPECT_NEAR(g.end[1], std::log10(1.5) / 2, 1e-12);
    g.slot = 2;
    ASSERT_TRUE(g.BarEnd(0.5, 0.5, 0));
    EXPECT_NEAR(g.end[1], std::log10(0.5) / 2, 1e-12);
    // A proportion of 1 or more leaves the minus side without bars.
    Slot(2, EK_Relative, 1);
    g.Prepare(*c, d, LogAxisMask(d, c), data, AspectOnPage(&window.Page(), d.s.pageAspect));
    g.slot = 2;
    EXPECT_FALSE(g.BarEnd(0.5, 0.5, 0));
}

TEST_F(ErrorBars, VectorsWithHeads)
{
    c->extraData.mode = 1;
    Slot(1, EK_Absolute, 0.2);
    Slot(3, EK_Absolute, 0.1);
    Draw();
    EXPECT_EQ(surface.Calls("line"), (std::vector<std::string>{"line 0.6750 0.6000"}));
    const auto heads = surface.Calls("polygon");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].substr(heads[0].size() - 13), "0.6750 0.6000");   // the tip last
    ExtraGeometry g;
    g.headLength = 0.015;
    g.end[0] = 0, g.end[1] = 0;
    double pts[8];
    EXPECT_FALSE(g.ArrowHead(0, 0, 1, pts));
}

}  // namespace ORV_UNITY_ID
