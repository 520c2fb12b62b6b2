// The line drawer on a recording window whose page is the unit square of
// relative coordinates: dash patterns and their continuity, the solid
// codes, and the steepness limit's stubs at real segment ends.
#include "diagram/LineDrawer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/CurvePoints.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

class LineDrawing : public testing::Test {
protected:
    LineDrawing()
    {
        window.Attach(d);
        drawer.Init(painter);
        drawer.SetOrigin(0, 0);
        drawer.SetScale(1, 1);
    }
    Diagram d{DT_2D};
    RecordingWindow window;
    RecordingSurface& surface = window.surface;
    DiagramPainter painter{d, &window.Page()};
    LineDrawer drawer;
};

}  // namespace

TEST_F(LineDrawing, PatternCodes)
{
    const struct {
        int code;
        double density;
        double pattern[4];
    } cases[] = {
        {5151, 10, {5.0 / 120, 1.0 / 120, 5.0 / 120, 1.0 / 120}},
        {1111, 20, {1.0 / 80, 1.0 / 80, 1.0 / 80, 1.0 / 80}},
        {1000, 10, {0.1, 0, 0, 0}},
        {1100, 10, {0.05, 0.05, 0, 0}},
    };
    for (const auto& c : cases) {
        drawer.SetPattern(c.density, c.code);
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(drawer.Pattern()[k], c.pattern[k]) << c.code;
        EXPECT_FALSE(drawer.Solid());
    }
    // Solid: codes below 1, four zero digits (no 0/0), no density.
    for (const auto& [code, density] : {std::pair{0, 10.0}, {-1111, 10.0}, {10000, 10.0}, {20000, 5.0}, {1111, 0.0}}) {
        drawer.SetPattern(density, code);
        EXPECT_TRUE(drawer.Solid()) << code;
    }
    drawer.SetPattern(10, 5151);
    EXPECT_DOUBLE_EQ(drawer.PatternUnit(), 0.1);
}

TEST_F(LineDrawing, DashesContinueAcrossSegmentsAndRestartAtMoves)
{
    drawer.SetPattern(10, 1111);   // dashes and gaps of 0.025
    drawer.MoveTo(0, 0.5);
    drawer.DashedLineTo(0.03, 0.5);
    drawer.DashedLineTo(0.06, 0.5);
    EXPECT_EQ(surface.calls, (std::vector<std::string>{"move 0.0000 0.5000", "line 0.0250 0.5000",
                                                       "move 0.0500 0.5000", "line 0.0600 0.5000"}));
    surface.Clear();
    drawer.MoveTo(0, 0.2);
    drawer.DashedLineTo(0.03, 0.2);
    EXPECT_EQ(surface.calls, (std::vector<std::string>{"move 0.0000 0.2000", "line 0.0250 0.2000"}));
    // 1000: a solid line drawn in pieces of the period.
    surface.Clear();
    drawer.SetPattern(10, 1000);
    drawer.MoveTo(0, 0.1);
    drawer.DashedLineTo(0.25, 0.1);
    EXPECT_EQ(surface.Calls("line"),
              (std::vector<std::string>{"line 0.1000 0.1000", "line 0.2000 0.1000", "line 0.2500 0.1000"}));
}

TEST_F(LineDrawing, SteepSegmentsDrawStubsAtRealEnds)
{
    drawer.SetPattern(10, 0);
    drawer.SetSteepLimit(4500);
    drawer.MoveTo(0.1, 0.1);
    // A vertical step of a staircase: one pattern unit (0.1) at each real end.
    drawer.LineTo(0.1, 0.5, 1e33, 3);
    EXPECT_EQ(surface.calls, (std::vector<std::string>{"move 0.1000 0.1000", "line 0.1000 0.2000",
                                                       "move 0.1000 0.4000", "line 0.1000 0.5000"}));
    // Only the start is real; a flat segment is drawn whole; no real end: a move.
    surface.Clear();
    drawer.LineTo(0.1, 0.9, 1e33, 1);
    drawer.LineTo(0.5, 0.95, 0.125, 3);
    drawer.LineTo(0.5, 0.2, -1e33, 0);
    EXPECT_EQ(surface.calls, (std::vector<std::string>{"line 0.1000 0.6000", "move 0.1000 0.9000",
                                                       "line 0.5000 0.9500"}));
    // Short steep segments (two units or less) are drawn whole; 9000 is no limit.
    surface.Clear();
    drawer.MoveTo(0.5, 0.5);
    drawer.LineTo(0.5, 0.65, 1e33, 3);
    drawer.SetSteepLimit(9000);
    EXPECT_EQ(drawer.SteepLimit(), -1);
    drawer.LineTo(0.5, 0.95, 1e33, 0);
    EXPECT_EQ(surface.Calls("line"), (std::vector<std::string>{"line 0.5000 0.6500", "line 0.5000 0.9500"}));
}

TEST_F(LineDrawing, BoxScalesAndShear)
{
    // 0.75 of a page 10000 units wide: 7500 device columns across the box.
    LineDrawer onBox;
    EXPECT_EQ(painter.InitLineDrawer(onBox), 7500);
    EXPECT_EQ(RangeOrientation(0, 1, 0.5), 1);
    EXPECT_EQ(RangeOrientation(1, 0, 0.5), -1);
    EXPECT_EQ(RangeOrientation(1, 0, 2), 0);
    LineDrawer box;
    box.Init(painter);
    EXPECT_DOUBLE_EQ(box.PageX(1), 0.9);
    EXPECT_DOUBLE_EQ(box.PageY(0, 1), 0.9);
    box.SetScaleShear(0.5, 0.5, 0.1);
    EXPECT_DOUBLE_EQ(box.PageY(1, 0), 0.15 + 0.1);
    box.SetDepth(0.1, 0.2);
    box.MoveTo3(0.5, 1, 0.5);
    EXPECT_DOUBLE_EQ(box.CurU(), 0.6);
    EXPECT_DOUBLE_EQ(box.CurV(), 0.7);
}

}  // namespace ORV_UNITY_ID
