// The plot window's release handling: the axis group a rectangle rescales
// (keys and the curves' group masks) and the rescaled limits.
#include "plot/PlotMouse.h"

#include <gtest/gtest.h>

#include <memory>

#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "plot/PlotWindow.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingSurface.h"

namespace ORV_UNITY_ID {

namespace {

// A diagram with plain axes in groups 0 .. groups - 1 and one curve per
// group mask.
std::unique_ptr<Diagram> GroupDiagram(int groups, const std::vector<int16_t>& masks)
{
    auto d = std::make_unique<Diagram>(DT_2D);
    for (int g = 0; g < groups; ++g)
        for (int dir = 0; dir < 2; ++dir) {
            AxisSpec s;
            s.Init(dir, g);
            // AddAxis can give back null, hence the check. Each axis that is made starts at 0 to
            // 1, so a rescaled one can be told from an untouched one.
            if (Axis* a = d->AddAxis(s))
                a->SetLimits(0, 1, 5);
        }
    // One curve is made per mask, so an empty list leaves a diagram of axes alone. Both arrays are
    // given up with release(), so nothing here frees them afterwards.
    for (int16_t m : masks)
        d->AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), nullptr, 1, true, false)->form.groupMask = m;
    return d;
}

class RecordingPlot : public PlotWindow {
public:
    RecordingPlot()
    {
        Page().Settings().SetStretchMode(true);
        // The surface is a member, so it is already constructed when this body runs and its
        // address can be passed on.
        Page().SetDevice(&surface);
        Page().SetupPage({0, 0, 1000, 1000}, nullptr);
    }
    RecordingSurface surface;
};

}  // namespace

TEST(PlotZoomGroup, KeysAndGroupMasks)
{
    // The expected group counts from 1, and -1 means that the user has to be asked. A mask holds
    // one bit per group: 4 is bit 2, hence group 3, while masks 1 and 2 name different groups and
    // leave the choice open. Keys are limited by the number of groups, so Ctrl and Shift together
    // still give 1 when there is one group.
    const struct {
        const char* what;
        int groups;
        std::vector<int16_t> masks;
        uint32_t keys;
        int expected;
    } cases[] = {
        {"one group", 1, {1}, 0, 1},
        {"Ctrl and Shift with one group", 1, {1}, TK_Control | TK_Shift, 1},
        {"Shift in two groups: 3 limited to 2", 2, {}, TK_Shift, 2},
        {"Ctrl in two groups", 2, {}, TK_Control, 2},
        {"all curves in group 3 of 4", 4, {4, 4}, 0, 3},
        {"curves in two groups: ask", 2, {1, 2}, 0, -1},
    };
    for (const auto& c : cases) {
        auto d = GroupDiagram(c.groups, c.masks);
        EXPECT_EQ(PlotZoomGroup(*d, c.keys), c.expected) << c.what;
    }
}

TEST(PlotMouseUp, RectangleWithShiftRescalesGroupTwo)
{
    RecordingPlot w;
    w.AddDiagram(GroupDiagram(2, {}).release(), true, "A", -1);
    // Must succeed before the next line, which dereferences the current diagram.
    ASSERT_TRUE(w.SelectDiagram(0, true));
    Diagram& d = *w.CurrentDiagram();
    DrawDiagram(d, &w.Page(), 0, false);
    // From relative (0.2, 0.3) to (0.6, 0.7) of the box 0.15 + 0.75 u, with
    // Shift: group 2 (axes 3 and 4).
    const auto dev = [&](double u, double v) { return DevPoint{w.Page().Mapping().DevX(0.15 + 0.75 * u), w.Page().Mapping().DevY(0.15 + 0.75 * v)}; };
    // The box starts at 0.15 and is 0.75 wide, so the drag runs from (0.30, 0.375) to (0.60,
    // 0.675) on the page.
    w.OnLButtonDown(TK_LButton | TK_Shift, dev(0.2, 0.3));
    w.OnMouseMove(TK_LButton, dev(0.6, 0.7));   // Shift released while dragging
    w.OnLButtonUp(TK_Shift, dev(0.6, 0.7));
    int asked = 0;
    // The callback counts its calls and would answer 0. The result 2 with no call shows that Shift
    // alone settled the group: 3, limited to the two groups present.
    EXPECT_EQ(PlotMouseUp(w, TK_Shift, [&](int) { return ++asked, 0; }), 2);
    EXPECT_EQ(asked, 0);
    // FitRange rounds 0.2..0.6 and 0.3..0.7 to steps of the axis.
    const Axis* x2 = d.GetAxis(3);
    // Axis numbers advance by three per group, even in this 2D diagram with two axes each, so the
    // second group's pair is 3 and 4, not 2 and 3.
    const Axis* y2 = d.GetAxis(4);
    EXPECT_LE(x2->scale.lower, 0.2 + 1e-3);
    EXPECT_GE(x2->scale.upper, 0.6 - 1e-3);
    // The old range 0 to 1 would also pass the two checks above; only the width below 0.7 proves
    // that the X axis was narrowed.
    EXPECT_LT(x2->scale.upper - x2->scale.lower, 0.7);
    EXPECT_LE(y2->scale.lower, 0.3 + 1e-3);
    EXPECT_GE(y2->scale.upper, 0.7 - 1e-3);
    EXPECT_EQ(d.GetAxis(0)->scale.lower, 0) << "group 1 untouched";
    EXPECT_EQ(d.GetAxis(0)->scale.upper, 1);
}

TEST(PlotDialogFor, KindsToDialogs)
{
    // Some kinds replace the sub number by a fixed one, such as 128 for a title or 32 for a colour
    // reference, while a curve and its text pass their own through: curve 3 with sub 5 stays 3 and
    // 5.
    const struct {
        int kind, index, sub;
        PlotDialogRequest expected;
    } cases[] = {
        {DOK_Legend, 2, 0, {POD_Legend, 2, 0}},     {DOK_Title, 0, 0, {POD_Labels, 0, 128}},
        {DOK_Caption, 0, 0, {POD_Labels, 0, 256}},  {DOK_AxisText, 4, 0, {POD_Axis, 4, 1}},
        {DOK_Axis, 4, 0, {POD_Axis, 4, 0}},         {DOK_CurveText, 1, 2, {POD_FreeTexts, 1, 2}},
        {DOK_ColorRef, 3, 0, {POD_Curve, 3, 32}},   {DOK_Curve, 3, 5, {POD_Curve, 3, 5}},
        {DOK_Polynomial, 1, 0, {POD_Polynom, 1, 0}}, {DOK_Frame, 0, 0, {POD_Layout, 0, 0}},
        {DOK_Box, 0, 0, {POD_Layout, 0, 0}},
    };
    for (const auto& c : cases) {
        DiagObjRef r;
        r.Set(c.kind, c.index, c.sub);
        PlotDialogRequest got;
        ASSERT_TRUE(PlotDialogFor(r, got)) << c.kind;
        EXPECT_EQ(got, c.expected) << c.kind;
    }
    // A reference that was never set names no object, so there is no dialog to open.
    DiagObjRef none;
    PlotDialogRequest got;
    EXPECT_FALSE(PlotDialogFor(none, got));
}

TEST(PastedPageName, DefaultNamesTakeTheTextAfterTheNumber)
{
    // The number comes from the remembered name and the text from the pasted one, so "alt" is
    // dropped in the second case. A remembered name without a number keeps just the pasted text,
    // which is empty for "Plot 12". "Plot x" has no number and is taken whole.
    const struct {
        const char *remembered, *pasted, *expected;
    } cases[] = {
        {"Plot 4", "Plot 7: Messung", "Plot 4: Messung"},
        {"Plot 4: alt", "Plot 7: Messung", "Plot 4: Messung"},
        {"Auswertung", "Plot 7: Messung", "Messung"},
        {"Auswertung", "Plot 7:: Messung", "Messung"},
        {"Plot 4", "Messreihe", "Messreihe"},
        {"Plot 4", "Plot x", "Plot x"},
        {"Auswertung", "Plot 12", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PastedPageName(c.remembered, c.pasted), c.expected) << c.remembered << " / " << c.pasted;
    // The pasted name has 106 characters; the result is cut to 80.
    EXPECT_EQ(PastedPageName("Plot 1", "Plot 2" + std::string(100, 'a')).size(), 80u);
}

}  // namespace ORV_UNITY_ID
