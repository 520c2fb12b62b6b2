// Text placements and their alignment table, the check of an axis's free
// label format, and the placing of new curves' first texts.
#include "diagram/TextPlacement.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>

#include "base/Arry.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"

namespace ORV_UNITY_ID {

namespace {

// Each unique_ptr gives up its array with release(), so from this call on the arrays are no longer
// freed here. The null third array makes a curve without heights.
Curve* AddCurve(Diagram& d)
{
    auto x = std::make_unique<Arry>();
    x->Init1D(ArryElemType::Double, 2);
    x->FillLinear(0, 1);
    auto y = std::make_unique<Arry>();
    y->Init1D(ArryElemType::Double, 2);
    y->FillLinear(0, 1);
    return d.AddCurve(x.release(), y.release(), nullptr, 1, true, false);
}

// Setting the position alone is not enough: placement reckons only with texts that are shown.
void ShowTextAt(Curve& c, double x, double y)
{
    c.SetTextPos(0, x, y);
    c.ShowText(0, true);
}

}  // namespace

// The low two bits of a code choose the anchor and the upper digit the vertical alignment: 0x42
// gives TA_End and 6. An anchor value of 3 and the upper digits 6 and A fall back to 0.
TEST(TextPlacement, LabelPositionCodes)
{
    const struct {
        int code;
        int anchor;
        int vertical;
    } cases[] = {{0, 0, 0}, {1, TA_Centred, 0}, {2, TA_End, 0}, {3, 0, 0}, {0x21, TA_Centred, 3},
                 {0x42, TA_End, 6}, {0x80, 0, 4}, {0x60, 0, 0}, {0xA1, TA_Centred, 0}};
    for (const auto& c : cases) {
        TextPlacement p;
        // Flags start out non-zero so that a setter which only ORs its bits in would be noticed.
        p.flags = TA_StackFlat | 0x70;
        p.SetLabelPosition(c.code);
        EXPECT_EQ(p.flags & 3, c.anchor) << c.code;
        EXPECT_EQ(p.VerticalAlignment(), c.vertical) << c.code;
        EXPECT_EQ(p.flags & TA_StackFlat, TA_StackFlat);
    }
}

TEST(TextPlacement, AlignmentTableAndSetters)
{
    // Both tables are indexed by the vertical alignment, 0 to 7.
    const double above[8] = {0, -0.13, 0.3, 0.75, 0, -0.13, 0.375, 0.75};
    const double last[8] = {0, 0, 0, 0, 1, 1, 0.5, 0};
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(AlignmentOffset(v), above[v]) << v;
        EXPECT_EQ(LastLineWeight(v), last[v]) << v;
    }
    Diagram d(DT_2D);
    d.s.labelColor = 0x0000FF;
    d.s.lineSpacing = 1.5;
    TextPlacement p;
    p.InitFor(d);
    EXPECT_EQ(p.color, 0xFF);
    EXPECT_EQ(p.lineSpacing, 1.5);
    EXPECT_EQ(p.size, 1);
    p.SetAngleDeg(90);
    EXPECT_DOUBLE_EQ(p.angle, std::numbers::pi / 2);
    p.SetRelative(0.5, 0.5);
    // The projection must be computed before its height is used for the expected page position.
    d.ComputeProjection();
    p.ToPage(d);
    // This mark is what lets a second ToPage leave x and y alone; scaling a page position again
    // would move it.
    EXPECT_EQ(p.pageCoordinates, 1);
    EXPECT_DOUBLE_EQ(p.x, d.s.boxX + 0.5 * d.s.boxWidth);
    EXPECT_DOUBLE_EQ(p.y, d.s.boxY + 0.5 * d.Projection().height);
    p.ToPage(d);   // once only
    EXPECT_DOUBLE_EQ(p.x, d.s.boxX + 0.5 * d.s.boxWidth);
    p.Shift(0.1, -0.1);
    EXPECT_DOUBLE_EQ(p.x, d.s.boxX + 0.5 * d.s.boxWidth + 0.1);
}

TEST(AxisCheckLabelFormat, OnlyTheLettersOfItsDirection)
{
    Diagram d(DT_2D);
    Axis a(&d);
    a.placement.axisIndex = 1;   // a Y axis
    std::string error;
    EXPECT_TRUE(a.CheckLabelFormat("%y.2f \\gm", error));
    EXPECT_TRUE(a.CheckLabelFormat("%!", error));
    EXPECT_FALSE(a.CheckLabelFormat("%Iy", error));
    EXPECT_EQ(error, "Der Index der Y-Achse kann hier nicht verwendet werden!");
    // The error string is reused, so each refusal has to replace the previous message, not add to
    // it.
    EXPECT_FALSE(a.CheckLabelFormat("%zf", error));
    EXPECT_EQ(error, "Die Z-Achse kann hier nicht als Quelle verwendet werden!");
    // Index 3 is 3 x 1 + 0, so the same %y that index 1 accepted is now refused.
    a.placement.axisIndex = 3;   // the X axis of group 1
    EXPECT_FALSE(a.CheckLabelFormat("%y.1f", error));
    EXPECT_EQ(error, "Die Y-Achse kann hier nicht als Quelle verwendet werden!");
}

// The result tells how the place was found: -1 no curve, 1 the layout's first position, 2 a step
// from a single text, 0 a continued row or column, 3 a new row, 4 a column wrapped to the top.
TEST(PlaceCurveText, RowsColumnsAndWrapping)
{
    const CurveTextLayout layout;   // first 0.05/0.95, column step 0.3, row step -0.1
    Diagram d(DT_2D);
    EXPECT_EQ(d.PlaceCurveText(-1, layout), -1);
    Curve* c0 = AddCurve(d);
    EXPECT_EQ(d.PlaceCurveText(-1, layout), 1);
    EXPECT_EQ(c0->textPlace.texts[0].x, 0.05);
    EXPECT_EQ(c0->textPlace.texts[0].y, 0.95);
    c0->ShowText(0, true);

    Curve* c1 = AddCurve(d);
    EXPECT_EQ(d.PlaceCurveText(1, layout), 2);   // beside the one text, by the layout's step
    EXPECT_DOUBLE_EQ(c1->textPlace.texts[0].x, 0.35);
    c1->ShowText(0, true);
    Curve* c2 = AddCurve(d);
    // The step is 0.35 - 0.05 = 0.3, which leads to 0.65.
    EXPECT_EQ(d.PlaceCurveText(-1, layout), 0);  // the row goes on with its own step
    EXPECT_DOUBLE_EQ(c2->textPlace.texts[0].x, 0.65);
    EXPECT_DOUBLE_EQ(c2->textPlace.texts[0].y, 0.95);
    c2->ShowText(0, true);
    Curve* c3 = AddCurve(d);
    // Another step would reach 0.95, so y drops by 0.1 instead.
    EXPECT_EQ(d.PlaceCurveText(-1, layout), 3);  // no room: a new row at the row's start
    EXPECT_DOUBLE_EQ(c3->textPlace.texts[0].x, 0.05);
    EXPECT_DOUBLE_EQ(c3->textPlace.texts[0].y, 0.85);

    // Hidden texts do not count.
    c2->ShowText(0, false);
    // Only the texts at 0.05 and 0.35 are still shown, so 0.65 is free again.
    EXPECT_EQ(d.PlaceCurveText(-1, layout), 0);
    EXPECT_DOUBLE_EQ(c3->textPlace.texts[0].x, 0.65);

    // A column of texts near the bottom wraps to the top.
    Diagram col(DT_2D);
    ShowTextAt(*AddCurve(col), 0.1, 0.1);
    ShowTextAt(*AddCurve(col), 0.1, 0.0);
    Curve* last = AddCurve(col);
    // The next step down would give y = -0.1; x stays with the column.
    EXPECT_EQ(col.PlaceCurveText(-1, layout), 4);
    EXPECT_DOUBLE_EQ(last->textPlace.texts[0].x, 0.1);
    EXPECT_DOUBLE_EQ(last->textPlace.texts[0].y, 0.95);

    Diagram down(DT_2D);
    ShowTextAt(*AddCurve(down), 0.1, 0.9);
    ShowTextAt(*AddCurve(down), 0.1, 0.8);
    Curve* next = AddCurve(down);
    EXPECT_EQ(down.PlaceCurveText(-1, layout), 0);   // continues the column downwards
    EXPECT_DOUBLE_EQ(next->textPlace.texts[0].x, 0.1);
    EXPECT_DOUBLE_EQ(next->textPlace.texts[0].y, 0.7);
}

}  // namespace ORV_UNITY_ID
