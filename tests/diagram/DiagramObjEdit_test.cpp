// Moving and resizing objects by page offsets: the legend's size and sample
// length from an edge drag, the receding axis of a 3D diagram from its
// projected angle and length, the box never below 1e-5, and moves of axis
// texts, titles and free texts.
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DiagramLegend.h"
#include "diagram/DiagramHitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "diagram/Axis.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

DiagObjRef Ref(int kind, int index = 0)
{
    DiagObjRef r;
    r.Set(kind, index, 0);
    return r;
}

class EditFixture : public testing::Test {
protected:
    EditFixture()
    {
        AddPlainAxes(d, 2);
        d.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0.2, 0.4}).release(), nullptr, 1, true, false)->legend.text =
            "Kurve";
        d.s.legendShown = 1;
        window.Attach(d);
        DrawDiagram(d, &window.Page(), 0, false);
    }
    Diagram d{DT_2D};
    RecordingWindow window;
};

}  // namespace

TEST_F(EditFixture, LegendTopEdgeScalesTheFontAndMovesIt)
{
    DiagRect r;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(d, r));
    const double h = r.y1 - r.y0;
    const double y = d.s.legendY;
    // Top edge up by a quarter of the height: m = 1.25, 125 percent.
    ASSERT_TRUE(DiagramObjEdit(d, &window).ResizeObject(Ref(DOK_Legend), 0x02, 0, h / 4));
    EXPECT_EQ(d.s.legendFontSize, 125);
    EXPECT_NEAR(d.s.legendY - y, h / 4 / 0.75, 1e-12) << "moved by dy in box units";
    // Bottom edge up by half the (now larger) height: m = 0.5; 125 x 0.5 =
    // 62.5 -> 62.
    ASSERT_TRUE(DiagramLegend::GetLegendRect(d, r));
    ASSERT_TRUE(DiagramObjEdit(d, &window).ResizeObject(Ref(DOK_Legend), 0x08, 0, (r.y1 - r.y0) / 2));
    EXPECT_EQ(d.s.legendFontSize, 62);
    // Shrunk to nothing: min(10, a third of the size) stays.
    DiagramObjEdit(d, &window).ResizeObject(Ref(DOK_Legend), 0x08, 0, h * 10);
    EXPECT_EQ(d.s.legendFontSize, 10);
}

TEST_F(EditFixture, LegendSideEdgesChangeTheSampleLength)
{
    // One unit of the sample is a digit width of the legend font: 0.02.
    ASSERT_NEAR(LegendCharWidth(d, 1), 0.02, 1e-12);
    const int sample = d.s.legendSymbolWidth;
    ASSERT_TRUE(DiagramObjEdit(d, &window).ResizeObject(Ref(DOK_Legend), 0x01, 0.05, 0));
    EXPECT_EQ(d.s.legendSymbolWidth, sample + 2) << "trunc(0.05 / 0.02)";
    const double x = d.s.legendX;
    ASSERT_TRUE(DiagramObjEdit(d, &window).ResizeObject(Ref(DOK_Legend), 0x04, -0.05, 0));
    EXPECT_EQ(d.s.legendSymbolWidth, sample + 4);
    EXPECT_NEAR(d.s.legendX - x, -0.05 / 0.75, 1e-12) << "the left edge moved with the mouse";
    DiagramObjEdit(d, &window).ResizeObject(Ref(DOK_Legend), 0x01, -5, 0);
    EXPECT_EQ(d.s.legendSymbolWidth, 1) << "never below 1";
}

TEST_F(EditFixture, BoxNeverBelowTheMinimumSize)
{
    ASSERT_TRUE(DiagramObjEdit(d, &window).ResizeObject(Ref(DOK_Box), 0x01 | 0x02, -10, -10));
    EXPECT_EQ(d.s.boxWidth, 1e-5);
    EXPECT_EQ(d.s.boxHeight, 1e-5);
    // The left edge dragged: the box's x follows, its right edge stays.
    d.s.boxX = 0.15, d.s.boxWidth = 0.75;
    ASSERT_TRUE(DiagramObjEdit(d, &window).ResizeObject(Ref(DOK_Box), 0x04, 0.1, 0));
    EXPECT_NEAR(d.s.boxX, 0.25, 1e-12);
    EXPECT_NEAR(d.s.boxWidth, 0.65, 1e-12);
}

TEST(DiagramObjEdit3D, RecedingAxisFollowsTheDraggedEnd)
{
    Diagram d(DT_3D);
    AddPlainAxes(d, 3);
    d.s.spaceLength = 0.3;
    d.SetSpaceAxisAngle(40);
    d.s.pageAspect = 1.5;
    d.ComputeProjection();
    const double a = d.Projection().angle;
    const double L = 0.3;
    const double dx = 0.02, dy = 0.01;
    const double x0 = d.s.boxX, y0 = d.s.boxY;
    // The right and top edges (no 0x04, no 0x08) with a in the first
    // quadrant: neither sign flips. dx' = dx + cos a L, dy' = dy + sin a L.
    ASSERT_TRUE(DiagramObjEdit(d, nullptr).ResizeObject(Ref(DOK_Box), 0x100, dx, dy));
    const double ex = dx + std::cos(a) * L, ey = dy + std::sin(a) * L;
    EXPECT_NEAR(d.s.spaceLength, std::hypot(ex, ey), 1e-12);
    EXPECT_NEAR(d.s.spaceAngle, std::atan(ey / ex / 1.5) * 180 / std::numbers::pi, 1e-9);
    EXPECT_EQ(d.s.boxX, x0);
    EXPECT_EQ(d.s.boxY, y0);
    // The receding axis (handles 0xDB) resizes the same way without the flag.
    DiagObjRef axis;
    DiagramHitTest(d, nullptr).SetObjectRef(&axis, DOK_Axis, 1, 0);
    ASSERT_EQ(axis.handles, 0xDB);
    d.ComputeProjection();
    const double before = d.s.spaceLength;
    ASSERT_TRUE(DiagramObjEdit(d, nullptr).ResizeObject(axis, 0, 0.05, 0));
    EXPECT_NE(d.s.spaceLength, before);
}

TEST_F(EditFixture, MovesOfTextsAndBox)
{
    ASSERT_GT(d.metrics.lineHeight, 0);
    const double t = d.s.titleDistance, c = d.s.captionDistance;
    ASSERT_TRUE(DiagramObjEdit(d, &window).MoveObject(Ref(DOK_Title), 0, d.metrics.lineHeight, 0, 0));
    EXPECT_NEAR(d.s.titleDistance - t, 1, 1e-12);
    ASSERT_TRUE(DiagramObjEdit(d, &window).MoveObject(Ref(DOK_Caption), 0, d.metrics.lineHeight, 0, 0));
    EXPECT_NEAR(d.s.captionDistance - c, -1, 1e-12);
    ASSERT_TRUE(DiagramObjEdit(d, &window).MoveObject(Ref(DOK_Box), 0.01, -0.02, 0, 0));
    EXPECT_NEAR(d.s.boxX, 0.16, 1e-12);
    EXPECT_NEAR(d.s.boxY, 0.13, 1e-12);
    EXPECT_TRUE(d.LayoutDirty());
    EXPECT_FALSE(DiagramObjEdit(d, &window).MoveObject(Ref(DOK_Curve), 0.1, 0.1, 0, 0)) << "curves do not move";
    EXPECT_FALSE(DiagramObjEdit(d, &window).MoveObject(Ref(DOK_Axis, 7), 0.1, 0.1, 0, 0)) << "no such axis";
}

}  // namespace ORV_UNITY_ID
