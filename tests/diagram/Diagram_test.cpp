// The diagram object: defaults by type, settings operations, the error
// record, the undo copy, copies and moving content between diagrams.
#include "diagram/Diagram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "base/Arry.h"

namespace ORV_UNITY_ID {

namespace {

// The end value start + n - 1 makes the points rise by 1 whatever n is: Ramp(3) holds 0, 1, 2 and
// Ramp(4, 1) holds 1 to 4.
std::unique_ptr<Arry> Ramp(uint32_t n, double start = 0)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, n);
    a->FillLinear(start, start + n - 1);
    return a;
}

// A curve owning X and Y of n points.
Curve* AddOwnedCurve(Diagram& d, uint32_t n, int mask = 1)
{
    // release() leaves the arrays without an owner here, so the curve has to take them over.
    return d.AddCurve(Ramp(n).release(), Ramp(n, 1).release(), nullptr, mask, true, false);
}

// Axes go in group by group, so the axis index is group times directions plus direction. With the
// three directions of a 3D diagram, index 4 is direction 1 of the second group.
void AddDefaultAxes(Diagram& d, int groups)
{
    for (int g = 0; g < groups; ++g)
        for (int dir = 0; dir < d.ValidDirections(); ++dir) {
            AxisSpec s;
            s.InitDefault(dir, g);
            d.AddAxis(s);
        }
}

}  // namespace

TEST(Diagram, DefaultsByType)
{
    struct Case {
        int type;
        double x, y, w, h, len;
    };
    const Case cases[] = {
        {DT_2D, 0.15, 0.15, 0.75, 0.75, 0.3},
        {DT_3D, 0.13, 0.11, 0.6, 0.6, 0.3},
        {DT_Contour, 0.15, 0.15, 0.6, 0.6, 0.35},
    };
    for (const Case& c : cases) {
        Diagram d(c.type);
        EXPECT_EQ(d.Type(), c.type);
        EXPECT_EQ(d.s.boxX, c.x);
        EXPECT_EQ(d.s.boxY, c.y);
        EXPECT_EQ(d.s.boxWidth, c.w);
        EXPECT_EQ(d.s.boxHeight, c.h);
        EXPECT_EQ(d.s.spaceLength, c.len);
        EXPECT_EQ(d.s.version, 9);
        EXPECT_TRUE(d.LayoutDirty());
        EXPECT_EQ(d.CountAxes(true), 0);
        EXPECT_EQ(d.CurveCount(), 0);
    }
}

TEST(Diagram, SizeAngleAndTypeRescaling)
{
    Diagram d(DT_2D);
    // Zero and negative sizes leave their setting alone; the one positive argument takes effect.
    d.SetSize(0, -1, 0.2);
    EXPECT_EQ(d.s.boxWidth, 0.75);
    EXPECT_EQ(d.s.boxHeight, 0.75);
    EXPECT_EQ(d.s.spaceLength, 0.2);
    // At 90 and 270 degrees the cosine is zero, and the stored angle steps off both by 1e-9
    // degrees. Other angles such as 45 are kept exactly.
    EXPECT_LT(d.SetSpaceAxisAngle(90), 1e-11);
    EXPECT_EQ(d.s.spaceAngle, 90.000000001);
    d.SetSpaceAxisAngle(270);
    EXPECT_EQ(d.s.spaceAngle, 270.000000001);
    d.SetSpaceAxisAngle(45);
    EXPECT_EQ(d.s.spaceAngle, 45);

    // Entering 3D shrinks the width by 0.8 (0.75 to 0.6) and leaving it stretches by 1.25, back to
    // 0.75. The contour type's own default of 0.6 is not applied.
    d.SetType(DT_3D, true);
    EXPECT_DOUBLE_EQ(d.s.boxWidth, 0.6);
    d.SetType(DT_Contour, true);
    EXPECT_DOUBLE_EQ(d.s.boxWidth, 0.75);
    d.SetType(DT_2D, true);   // contour to 2D rescales nothing
    EXPECT_DOUBLE_EQ(d.s.boxWidth, 0.75);
}

TEST(Diagram, SettingsOperations)
{
    Diagram d(DT_2D);
    // The result tells whether texts now follow the curve colour: -1 turns that on, a real colour
    // turns it off again and is stored.
    EXPECT_TRUE(d.SetTextColor(-1));
    EXPECT_EQ(d.s.textsInCurveColor, 1);
    EXPECT_FALSE(d.SetTextColor(0x123456));
    EXPECT_EQ(d.s.textsInCurveColor, 0);
    EXPECT_EQ(d.s.textColor, 0x123456u);
    // Here -1 means unchanged, so the axis and grid colours still show their defaults.
    d.SetAxisColors(-1, 5, -1, 7);
    EXPECT_EQ(d.s.axisColor, 0u);
    EXPECT_EQ(d.s.labelColor, 5u);
    EXPECT_EQ(d.s.gridColor, 0xC0C0C0u);
    EXPECT_EQ(d.s.captionColor, 7u);
    d.SetTextFactors(2, 0, -1);
    EXPECT_EQ(d.s.textSize, 2);
    EXPECT_EQ(d.s.subFactor, 0.8);

    // The result is the state before the call, and -1 asks without changing anything. The 2 is
    // stored as 1.
    EXPECT_FALSE(d.ShowLegend(2));
    EXPECT_EQ(d.s.legendShown, 1);
    EXPECT_TRUE(d.ShowLegend(-1));
    EXPECT_TRUE(d.ShowLegend(0));
    EXPECT_FALSE(d.ShowLegend(-1));
    // Of 0x1F0 the bits 0xF0 arrive and 0x100 is dropped; the lowest bit ends up set although the
    // argument leaves it clear.
    d.SetLegendPos(0.3, 0.4, 0x1F0);
    EXPECT_EQ(d.s.legendFlags, 0xF1);

    DiagLegend l;
    d.GetLegend(l);
    l.title = "Legende µm²";
    l.fontSize = 50;
    Diagram e(DT_3D);
    e.SetLegend(l);
    DiagLegend back;
    e.GetLegend(back);
    EXPECT_TRUE(back == l);

    // Both values are moved off their defaults first, otherwise the reset would have nothing to
    // prove.
    d.s.lights[1].color = 0;
    d.s.lightingMode = 3;
    d.ResetLights();
    EXPECT_EQ(d.s.lights[1].color, 0x0000FFu);
    EXPECT_EQ(d.s.lightingMode, 0);
}

TEST(DiagError, SeverityRuleAndTexts)
{
    DiagError e;
    // The text is put together from the message, the action and the curve's number, which counts
    // from 1 for index 0.
    e.Set(330, 2, DA_DrawCurve, 0, "Bezugsachse fehlt", 0);
    EXPECT_EQ(e.Text(), "Bezugsachse fehlt beim Zeichnen von Kurve 1");
    // An equal severity does not replace the record, so the first error of a level stays; the
    // severity 3 below does replace it.
    e.Set(310, 2, DA_DrawAxis, 3, "anders", 0);
    EXPECT_EQ(e.Code(), 330);
    // Without a message the action alone forms the text.
    e.Set(320, 3, DA_ComputeAxis, 1, nullptr, 9);
    EXPECT_EQ(e.Text(), "Berechnen der Achse");
    EXPECT_EQ(e.Severity(), 3);
    EXPECT_EQ(e.Value(), 9);
    DiagError other;
    // Merging follows the same rule: severity 2 loses against the stored 3, while the 4 further
    // down wins.
    other.SetText(51520, 2, "x", 0);
    e.Merge(other);
    EXPECT_EQ(e.Code(), 320);
    other.SetText(1, 4, std::string(100, 'x').c_str(), 0);
    e.Merge(other);
    EXPECT_EQ(e.Code(), 1);
    EXPECT_EQ(e.GetText().size(), 79u);
    e.Clear();
    EXPECT_EQ(e.Severity(), 0);
    // The cut counts characters, never splitting one.
    DiagError u;
    // This gives 80 characters in 82 bytes. A cut after 79 bytes would split the first two-byte Ω;
    // a cut after 79 characters keeps it whole.
    u.SetText(1, 1, (std::string(78, 'a') + "ΩΩ").c_str(), 0);
    EXPECT_EQ(u.GetText(), std::string(78, 'a') + "Ω");
}

TEST(Diagram, CurveAccessErrors)
{
    Diagram d(DT_2D);
    EXPECT_EQ(d.GetValidCurve(0), nullptr);
    EXPECT_EQ(d.error.Code(), 410);
    EXPECT_EQ(d.error.Text(), "Kurve nicht vorhanden beim Zugriff auf Kurve 1");
    AddDefaultAxes(d, 1);
    Curve* c = AddOwnedCurve(d, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(d.ReferenceAxis(1, c), d.GetAxis(1));
    Diagram e(DT_2D);
    // The copied curve arrives in a diagram without axes, so its reference axis cannot be found.
    // The error goes into e, the diagram that was asked.
    e.AppendCopyOf(*c, true);
    EXPECT_EQ(e.ReferenceAxis(1, e.GetCurve(0)), nullptr);
    EXPECT_EQ(e.error.Text(), "Bezugsachse fehlt beim Zeichnen von Kurve 1");
}

TEST(Diagram, UndoCopySlot)
{
    Diagram d(DT_2D);
    AddDefaultAxes(d, 1);
    AddOwnedCurve(d, 4);
    EXPECT_TRUE(d.SaveUndoCopy());
    const Diagram* first = d.UndoCopy();
    d.SetPosition(0.5, 0.5);
    // An occupied slot is not overwritten: the copy still holds the position from before the move,
    // 0.15.
    EXPECT_FALSE(d.SaveUndoCopy());
    EXPECT_EQ(d.UndoCopy(), first);
    EXPECT_EQ(first->s.boxX, 0.15);
    EXPECT_EQ(first->CurveCount(), 1);
    // The copy shares the curve's data.
    EXPECT_EQ(first->GetCurve(0)->Data(), d.GetCurve(0)->Data());
    // Renewing, unlike saving, replaces a copy that is already there.
    d.RenewUndoCopy();
    EXPECT_EQ(d.UndoCopy()->s.boxX, 0.5);
    // Switching off drops the copy at once and makes saving fail until it is switched on again.
    d.KeepUndoCopy(false);
    EXPECT_EQ(d.UndoCopy(), nullptr);
    EXPECT_FALSE(d.SaveUndoCopy());
    EXPECT_EQ(d.TakeUndoCopy(), nullptr);
    d.KeepUndoCopy(true);
    EXPECT_TRUE(d.SaveUndoCopy());
    std::unique_ptr<Diagram> taken = d.TakeUndoCopy();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(d.UndoCopy(), nullptr);
    // Each copied axis must point to its new diagram, as a taken copy may outlive the one it came
    // from.
    EXPECT_EQ(taken->GetAxis(0)->owner, taken.get());
}

TEST(Diagram, CopiesKeepSettingsAxesTemplateAndCurves)
{
    Diagram d(DT_3D);
    AddDefaultAxes(d, 2);
    d.s.reserved[10] = 42;
    d.SetTitle("Titel");
    d.AddCurve(Ramp(3).release(), Ramp(3).release(), Ramp(3).release(), 1, true, false);
    ASSERT_EQ(d.CurveCount(), 1);
    // The template takes no data along, hence the null Data() in both copies below.
    d.MakeTemplateFrom(0);
    // Sharing concerns the curve data alone; axes are separate objects in either case.
    for (bool share : {true, false}) {
        Diagram c(d, share);
        EXPECT_TRUE(c.s == d.s);
        EXPECT_EQ(c.CountAxes(true), 6);
        EXPECT_NE(c.GetAxis(4), d.GetAxis(4));
        EXPECT_EQ(c.GetAxis(4)->owner, &c);
        EXPECT_EQ(c.GetAxis(4)->name, "Rechte Achse");
        ASSERT_NE(c.TemplateCurve(), nullptr);
        EXPECT_EQ(c.TemplateCurve()->Data(), nullptr);
        EXPECT_EQ(c.GetCurve(0)->Data() == d.GetCurve(0)->Data(), share);
        EXPECT_EQ(c.GetCurve(0)->PointCount(), 3);
    }
}

TEST(Diagram, MergeAndMoveContent)
{
    Diagram a(DT_3D), b(DT_Contour), flat(DT_2D);
    AddDefaultAxes(a, 2);
    // Empty groups do not travel: a has three groups, b receives two.
    a.Groups().Insert(std::make_unique<AxisGroup>(), -1);   // an empty group
    a.AddCurve(Ramp(3).release(), Ramp(3).release(), Ramp(3).release(), 1, true, false);
    a.AddCurve(Ramp(2).release(), Ramp(2).release(), Ramp(2).release(), 1, true, false);
    // A refusal returns the message and moves nothing; success returns null.
    EXPECT_STREQ(a.MoveContentTo(flat, 3, -1), "Die Plotdimensionen stimmen nicht überein!");
    EXPECT_EQ(a.CurveCount(), 2);
    EXPECT_EQ(a.MoveContentTo(b, 3, -1), nullptr);
    EXPECT_EQ(a.CurveCount(), 0);
    EXPECT_EQ(a.Groups().Count(), 0);
    EXPECT_EQ(b.CurveCount(), 2);
    EXPECT_EQ(b.Groups().Count(), 2);
    EXPECT_EQ(b.GetAxis(4)->owner, &b);
    EXPECT_EQ(b.GetCurve(1)->PointCount(), 2);

    Diagram c(DT_3D);
    AddDefaultAxes(c, 1);
    c.s.title = "alt";
    b.s.title = "neu";
    // The source comes first and is emptied. The target's single group is replaced rather than
    // added to, giving 2 groups and not 3.
    Diagram::MergeFrom(b, c, 1 | 2 | 0x80);
    EXPECT_EQ(c.s.title, "neu");
    EXPECT_EQ(c.CurveCount(), 2);
    EXPECT_EQ(c.Groups().Count(), 2);
    EXPECT_EQ(b.CurveCount(), 0);
    EXPECT_EQ(b.Groups().Count(), 0);
}

TEST(Diagram, ProjectionByType)
{
    Diagram c(DT_Contour);
    // The constant lies just below a right angle and is compared exactly, so M_PI / 2 cannot take
    // its place.
    EXPECT_EQ(c.ComputeProjection(), 1.570796326794);
    EXPECT_EQ(c.Projection().angle, 1.570796326794);
    EXPECT_NE(c.Projection().angle, M_PI / 2);
    EXPECT_EQ(c.Projection().verticalLength, 1e-8);
    EXPECT_DOUBLE_EQ(c.Projection().spaceLength, 0.7);
    EXPECT_DOUBLE_EQ(c.Projection().height, 0.7);

    Diagram d(DT_3D);
    d.s.pageAspect = 1;
    EXPECT_DOUBLE_EQ(d.ComputeProjection(), 40 * M_PI / 180);
    EXPECT_DOUBLE_EQ(d.Projection().angle, 40 * M_PI / 180);
    EXPECT_DOUBLE_EQ(d.Projection().depthX, 0.3 * std::cos(40 * M_PI / 180));
    d.s.spaceAngle = 135;
    d.ComputeProjection();
    EXPECT_DOUBLE_EQ(d.Projection().angle, 135 * M_PI / 180);
    // The page aspect multiplies the tangent: 45 degrees at aspect 2 becomes atan(2), about 63.4
    // degrees. At aspect 1 the angle stays as set.
    d.s.pageAspect = 2;
    d.s.spaceAngle = 45;
    d.ComputeProjection();
    EXPECT_DOUBLE_EQ(d.Projection().angle, std::atan(2.0));

    Diagram f(DT_2D);
    EXPECT_EQ(f.ComputeProjection(), 0);
    EXPECT_EQ(f.Projection().height, 0.75);
}

TEST(Diagram, LengthsInLinesAndCharacters)
{
    Diagram d(DT_2D);
    // Metrics set by hand spare the test a drawing surface. A line advances 0.02 x 1.5 = 0.03; six
    // legend characters take 6 x 0.01 x 50 % = 0.03.
    d.metrics.lineHeight = 0.02;
    d.metrics.digitWidth = 0.01;
    d.s.lineSpacing = 1.5;
    d.s.legendFontSize = 50;
    EXPECT_DOUBLE_EQ(LineAdvance(d), 0.03);
    EXPECT_DOUBLE_EQ(LegendCharWidth(d, 6), 0.03);
}

}  // namespace ORV_UNITY_ID
