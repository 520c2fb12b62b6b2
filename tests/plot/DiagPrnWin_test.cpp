/*
 * Drives the printable diagram part against a window and recording surfaces instead of a real
 * widget or printer. NoticeWindow notes the word of each change and hands the change to the PrnWin
 * bound to it, which collects errors and dialog refreshes and keeps the settings in force when a
 * page is drawn. Fixture joins the two and adds axes and curves whose ranges lie far apart, so
 * that a refit shows in the axis limits. The tests send requests, toggles and print calls, then
 * compare the axes, options, notices and kept settings with fixed numbers.
 */
#include "plot/DiagPrnWin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/DayNumber.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingSurface.h"

namespace ORV_UNITY_ID {

namespace {

// The window forwards its change notices to the printable part, as the
// widget does, and counts them.
class NoticeWindow : public DiagWindow {
public:
    // A null change is noted as 0, so the list also shows calls that carry no change object. The
    // owner hears of the change before the base class handles it.
    void DiagramChanged(DiagChange* c) override
    {
        notices.push_back(c ? c->word : 0);
        // The owner is set in the body of PrnWin's constructor, after its base is built, so a
        // change raised before that is noted but not forwarded.
        if (owner)
            owner->NoteChange(c);
        DiagWindow::DiagramChanged(c);
    }
    std::vector<uint32_t> notices;
    DiagPrnWin* owner = nullptr;
};

// Replaces the message box and the dialog refresh by lists the tests can read, and binds itself to
// the window on construction.
class PrnWin : public DiagPrnWin {
public:
    explicit PrnWin(NoticeWindow& w) : DiagPrnWin(w) { w.owner = this; }
    std::vector<std::string> errors;
    std::vector<uint32_t> refreshed;
    DiagSettings atDraw;

protected:
    void ShowError(const std::string& text, const char* caption) override { errors.push_back(std::string(caption) + ": " + text); }
    void RefreshDialogFor(const DiagChange& c) override { refreshed.push_back(c.word); }
    DiagError DrawPrintedPage() override
    {
        // Taken before the base class draws. PrintDiagram puts the screen layout back before it
        // returns, so the page layout can only be seen from here.
        atDraw = diagram.s;
        return DiagPrnWin::DrawPrintedPage();
    }
};

// An axis index is 3 * group + direction: 0 and 1 are X and Y of group 0, 4 is Y of group 1, 7 is
// Y of group 2. Index 2, a Z axis, stays empty. The limits 100 to 200 lie above all the curve
// data, so an upper limit below 100 proves a refit.
struct Fixture {
    Fixture()
    {
        // X and Y of groups 0, 1 and 2; a curve in group 0 and one in group 2.
        for (int g = 0; g < 3; ++g)
            for (int dir = 0; dir < 2; ++dir) {
                AxisSpec s;
                s.Init(dir, g);
                s.type = AT_Linear;
                s.link = 0;
                Axis* a = win.diagram.AddAxis(s);
                a->SetLimits(100, 200, 5);
            }
        win.diagram.AddCurve(ValuesArry({1, 3, 9}).release(), ValuesArry({2, 7, 4}).release(), nullptr, 1, true, false);
        // The groups are given as bits: 1 is group 0 and 4 (bit 2) is group 2. Group 1 therefore
        // has axes but no curve.
        win.diagram.AddCurve(ValuesArry({1, 3, 9}).release(), ValuesArry({20, 70, 40}).release(), nullptr, 4, true, false);
        // Drops whatever the set-up raised, so a test sees only the notices of its own calls.
        window.notices.clear();
    }
    // Dereferences without a check, so the axis must exist; GetAxis gives null for a deleted or
    // missing one.
    Axis& A(int index) { return *win.diagram.GetAxis(index); }

    // Must stand before win: members are built in this order, and PrnWin's constructor writes its
    // own address into the window.
    NoticeWindow window;
    PrnWin win{window};
};

}  // namespace

TEST(DiagPrnWin, StartsWithOneLinkedUpDiagramAndTheDefaultOptions)
{
    NoticeWindow w;
    PrnWin p(w);
    EXPECT_EQ(w.CurrentDiagram(), &p.diagram);
    EXPECT_EQ(p.options, 8u);
    EXPECT_TRUE(p.diagram.UndoDisabled());
    EXPECT_DOUBLE_EQ(p.diagram.s.legendX, 0.7);
    EXPECT_DOUBLE_EQ(p.diagram.s.legendY, 0.95);
    EXPECT_EQ(w.Page().Settings().aspectMode, AM_Ignore);
}

TEST(DiagPrnWin, AxisRequests)
{
    // The expected outcome of one request: the return value, whether a notice came, and a look at
    // the axes afterwards. A null check means that the first two say enough.
    struct Case {
        const char* name;
        AxisRequest request;
        AxisValues values;
        bool result;
        bool notified;
        std::function<void(Fixture&, const AxisValues&)> check;
    };
    // The second number of a request is an axis index or, when negative, a negated group mask: -5
    // is mask 5, groups 0 and 2. With ARF_Value the fourth number is a type code or a negative
    // command. Links use -10 minus the target index, so -11 names axis 1 and -14 axis 4.
    const Case cases[] = {
        {"equal limits fit to data", {0, 1, ARF_Lower | ARF_Upper, 0}, {5, 5, 0, ""}, true, true,
         [](Fixture& f, const AxisValues&) {
             // The Y data of group 0 run from 2 to 7. The range must enclose them and have left
             // the old 100 to 200.
             EXPECT_LE(f.A(1).scale.lower, 2);
             EXPECT_GE(f.A(1).scale.upper, 7);
             EXPECT_LT(f.A(1).scale.upper, 100);
         }},
        {"equal limits with step", {0, 1, ARF_Lower | ARF_Upper | ARF_Step, 0}, {5, 5, 1, ""}, true, true,
         [](Fixture& f, const AxisValues&) {
             EXPECT_LT(f.A(1).scale.upper, 100);
             // With a step among the flags, equal limits still refit the axis, and the limits
             // count as fixed afterwards.
             EXPECT_TRUE(f.win.options & DPO_FixedLimits);
         }},
        {"groups 0 and 2", {0, -5, 0, 0}, {}, true, true,
         [](Fixture& f, const AxisValues&) {
             EXPECT_LT(f.A(1).scale.upper, 100);
             // Group 1 is not in mask 5, so its axis keeps the old limits while its neighbours are
             // refitted.
             EXPECT_DOUBLE_EQ(f.A(4).scale.lower, 100);
             EXPECT_LT(f.A(7).scale.upper, 100);
             EXPECT_GE(f.A(7).scale.upper, 70);
         }},
        {"fix limits", {0, 1, ARF_Value, -4}, {}, true, true,
         [](Fixture& f, const AxisValues&) { EXPECT_TRUE(f.win.options & DPO_FixedLimits); }},
        {"release limits", {0, 1, ARF_Value, -5}, {}, true, true,
         [](Fixture& f, const AxisValues&) { EXPECT_FALSE(f.win.options & DPO_FixedLimits); }},
        {"unlink without link", {0, 4, ARF_Value, -9}, {}, false, false, nullptr},
        {"link to axis 1", {0, 4, ARF_Value, -11}, {}, true, true,
         [](Fixture& f, const AxisValues&) { EXPECT_EQ(f.A(4).link, 2); }},
        {"link to itself", {0, 4, ARF_Value, -14}, {}, false, false,
         [](Fixture& f, const AxisValues&) { EXPECT_EQ(f.A(4).link, 0); }},
        {"link to a missing axis", {0, 4, ARF_Value, -10 - 40}, {}, false, false, nullptr},
        {"link beyond any index", {0, 4, ARF_Value, INT32_MIN}, {}, false, false, nullptr},
        {"command on a missing axis", {0, 10, ARF_Value, -4}, {}, false, false, nullptr},
        {"reserved commands", {0, 1, ARF_Value, -7}, {}, false, false, nullptr},
        {"delete", {0, 3, ARF_Value, -3}, {}, true, true,
         [](Fixture& f, const AxisValues&) { EXPECT_EQ(f.win.diagram.GetAxis(3), nullptr); }},
        {"lower only, swapped", {0, 0, ARF_Lower, 0}, {300, 0, 0, ""}, true, true,
         [](Fixture& f, const AxisValues& v) {
             // Only the lower limit, 300, is requested. The missing upper one is read from the
             // axis and written back to the caller's values as 200. As 300 exceeds 200, the axis
             // stores 200 to 300 and is marked reversed.
             EXPECT_DOUBLE_EQ(v.upper, 200);
             EXPECT_DOUBLE_EQ(f.A(0).scale.lower, 200);
             EXPECT_DOUBLE_EQ(f.A(0).scale.upper, 300);
             EXPECT_EQ(f.A(0).scale.reversed, 1);
             EXPECT_TRUE(f.win.options & DPO_FixedLimits);
         }},
        {"limits and step", {0, 0, ARF_Lower | ARF_Upper | ARF_Step, 0}, {0, 10, 2.5, ""}, true, true,
         [](Fixture& f, const AxisValues&) {
             EXPECT_DOUBLE_EQ(f.A(0).scale.step, 2.5);
             EXPECT_EQ(f.A(0).scale.reversed, 0);
         }},
        {"NaN step is automatic", {0, 0, ARF_Lower | ARF_Upper | ARF_Step, 0}, {0, 10, std::nan(""), ""}, true,
         true, [](Fixture& f, const AxisValues&) { EXPECT_TRUE(std::isfinite(f.A(0).scale.step)); }},
        {"missing axis is made", {0, 10, ARF_Lower | ARF_Upper, 0}, {1, 2, 0, ""}, true, true,
         [](Fixture& f, const AxisValues&) {
             // Index 10 is Y of group 3, which the fixture does not have. The fatal check comes
             // first because A would dereference null.
             ASSERT_NE(f.win.diagram.GetAxis(10), nullptr);
             EXPECT_DOUBLE_EQ(f.A(10).scale.upper, 2);
         }},
        {"axis beyond the last group", {0, INT32_MAX, ARF_Lower | ARF_Upper, 0}, {1, 2, 0, ""}, false, false, nullptr},
        {"group mask of bit 31 only", {0, INT32_MIN, 0, 0}, {}, true, true,
         [](Fixture& f, const AxisValues&) { EXPECT_DOUBLE_EQ(f.A(1).scale.upper, 200); }},
        {"type code", {0, 1, ARF_Value, 3}, {}, true, true,
         [](Fixture& f, const AxisValues&) { EXPECT_TRUE(f.A(1).IsLogType()); }},
        {"bad label format", {0, 1, ARF_Format, 0}, {0, 0, 0, "%[qq"}, false, false,
         [](Fixture& f, const AxisValues&) { EXPECT_EQ(f.A(1).labelStyle.freeFormatOn, 0); }},
        {"good label format", {0, 1, ARF_Format, 0}, {0, 0, 0, "%.2f"}, true, true,
         [](Fixture& f, const AxisValues&) { EXPECT_NE(f.A(1).labelStyle.freeFormatOn, 0); }},
        {"empty format alone changes nothing", {0, 1, ARF_Format, 0}, {}, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because a request may delete, link or rescale axes.
        Fixture f;
        // Without the bit set beforehand the check would pass even if the command did nothing.
        if (std::string(c.name) == "release limits")
            f.win.options |= DPO_FixedLimits;
        // A copy, since the call fills in values and the case table is const.
        AxisValues v = c.values;
        EXPECT_EQ(f.win.SetAxisFromRequest(c.request, v), c.result);
        EXPECT_EQ(!f.window.notices.empty(), c.notified);
        // Passes on an empty list, so the line above must settle whether a notice was due at all.
        for (uint32_t n : f.window.notices)
            EXPECT_EQ(n, 0x109u);
        if (c.check)
            c.check(f, v);
    }
}

TEST(DiagPrnWin, LinkCommandKeepsALinkThatAlreadyPointsThere)
{
    Fixture f;
    // A link is stored as target index plus one, with 0 for none, so 2 means axis 1, the very
    // target of command -11.
    f.A(4).link = 2;
    AxisValues v;
    // Nothing changes, yet the request counts as done: true without a notice.
    EXPECT_TRUE(f.win.SetAxisFromRequest({0, 4, ARF_Value, -11}, v));
    EXPECT_TRUE(f.window.notices.empty());
    // A limit request clears the link first.
    v.lower = 1, v.upper = 2;
    EXPECT_TRUE(f.win.SetAxisFromRequest({0, 4, ARF_Lower | ARF_Upper, 0}, v));
    EXPECT_EQ(f.A(4).link, 0);
}

TEST(DiagPrnWin, LogTogglesFindTheirAxes)
{
    Fixture f;
    // In 2D the Z command toggles the right-hand axis of group 1 ...
    f.win.ToggleLogAxis(2);
    EXPECT_TRUE(f.A(4).IsLogType());
    EXPECT_FALSE(f.A(1).IsLogType());
    // ... while its menu item looks for a Z axis and is disabled.
    EXPECT_FALSE(f.win.EnableLogAxis(2).enabled);
    // Arguments 3 and 1 both reach axis 1 here: 3 switches it to logarithmic, 1 sees it checked
    // and switches it back.
    const DiagPrnWin::ItemState y = f.win.EnableLogAxis(3);
    EXPECT_TRUE(y.enabled);
    EXPECT_FALSE(y.checked);
    f.win.ToggleLogAxis(3);
    EXPECT_TRUE(f.A(1).IsLogType());
    EXPECT_TRUE(f.win.EnableLogAxis(1).checked);
    EXPECT_EQ(f.win.GetAxisTypeCode(1, 0), f.A(1).GetTypeCode());
    f.win.ToggleLogAxis(1);
    EXPECT_FALSE(f.A(1).IsLogType());
    // Group 0 has no Z axis, and the query answers -2 instead of a type code.
    EXPECT_EQ(f.win.GetAxisTypeCode(2, 0), -2);
    f.win.drawingStopped = true;
    // Axis 1 still exists, so only the stopped drawing can have disabled the item.
    EXPECT_FALSE(f.win.EnableLogAxis(1).enabled);
}

TEST(DiagPrnWin, ChangeTypeRebuildsTheAxesAndKeepsTheLegend)
{
    Fixture f;
    f.win.diagram.SetLegendPos(0.3, 0.4, 0x50);
    f.win.diagram.ShowLegend(1);
    // Set away from 1 so that the reset by ChangeType can be seen, in contrast to the legend
    // settings, which must survive.
    f.win.diagram.s.axisTextCentred = 0;

    f.win.ChangeType(DT_Contour);
    // The reference stays good over the second ChangeType, which works on the same member object.
    Diagram& d = f.win.diagram;
    EXPECT_EQ(d.Type(), DT_Contour);
    EXPECT_EQ(d.CurveCount(), 0);
    EXPECT_EQ(d.CountAxes(true), 3);
    EXPECT_DOUBLE_EQ(d.GetAxis(1)->sides[1].position, 0);
    EXPECT_DOUBLE_EQ(d.GetAxis(2)->labelStyle.labelTextDistance, 0.3);
    EXPECT_DOUBLE_EQ(d.s.spaceAngle, 40);
    EXPECT_DOUBLE_EQ(d.s.legendX, 0.3);
    EXPECT_EQ(d.s.legendShown, 1);
    EXPECT_EQ(d.s.axisTextCentred, 1);
    EXPECT_TRUE(d.UndoDisabled());

    f.win.ChangeType(DT_2D);
    EXPECT_EQ(d.CountAxes(true), 2);
    EXPECT_DOUBLE_EQ(d.GetAxis(1)->labelStyle.labelTextDistance, 0.3);
    // Only axis 1 gets the distance 0.3; axis 0 keeps what a newly made Axis has.
    EXPECT_DOUBLE_EQ(d.GetAxis(0)->labelStyle.labelTextDistance, Axis(nullptr).labelStyle.labelTextDistance);
    EXPECT_DOUBLE_EQ(d.s.titleDistance, 0.1);
    EXPECT_DOUBLE_EQ(d.s.legendY, 0.4);
    EXPECT_EQ(d.s.legendFlags & 0xF0, 0x50);
}

TEST(DiagPrnWin, OptionsAndToggles)
{
    Fixture f;
    EXPECT_EQ(f.win.SetOptions(0x11, true), 0x19u);
    // The return value still holds the cleared bit: 0x19 comes back while the options are already
    // 0x19 without 0x10, that is 0x9.
    EXPECT_EQ(f.win.SetOptions(0x10, false), 0x19u);
    EXPECT_EQ(f.win.options, 0x9u);
    EXPECT_FALSE(f.win.AutoLayoutChecked());
    f.win.ToggleAutoLayout();
    EXPECT_TRUE(f.win.AutoLayoutChecked());
    // The toggle raises one notice, noted as 0.
    EXPECT_EQ(f.window.notices, std::vector<uint32_t>{0});
    f.win.ToggleFixedLimits();
    EXPECT_TRUE(f.win.FixedLimitsChecked());
    f.window.notices.clear();
    f.win.ToggleExactLimits();
    EXPECT_TRUE(f.win.ExactLimitsChecked());
    // Exact limits refit without rounding: the upper limit is the data's.
    EXPECT_DOUBLE_EQ(f.A(1).scale.upper, 7);
    EXPECT_EQ(f.window.notices, std::vector<uint32_t>{0x109});
    // The user's limits fix them; the refresh flag asks for the dialog.
    DiagChange c{DC_UserLimits | DC_RefreshDialog | DC_Legend};
    // ToggleFixedLimits has left its bit set. Starting from zero, the bit can only come from the
    // notice.
    f.win.options = 0;
    f.win.refreshed.clear();
    // Sent to the window rather than to win, so the forwarding to the owner is part of the test.
    f.window.DiagramChanged(&c);
    EXPECT_TRUE(f.win.options & DPO_FixedLimits);
    EXPECT_EQ(f.win.refreshed, std::vector<uint32_t>{c.word});
}

TEST(DiagPrnWin, FitAxesAppliesDateLabelsAndPassesWithoutCurves)
{
    NoticeWindow w;
    PrnWin empty(w);
    EXPECT_TRUE(empty.FitAxes(true));
    // The list was never cleared, so this also shows that building the window part raised no
    // notice.
    EXPECT_TRUE(w.notices.empty());

    Fixture f;
    // Pins the current time so that the result does not depend on the day of the run. The data lie
    // about ten days earlier and span 0.3 of a day.
    OverrideNowNumber(46000.5);
    f.win.diagram.DeleteCurve(-1);
    f.win.diagram.AddCurve(ValuesArry({45990, 45990.2, 45990.3}).release(), ValuesArry({1, 2, 3}).release(), nullptr, 1,
                           true, false);
    f.win.options |= DPO_DateLabels | DPO_ExactLimits;
    EXPECT_TRUE(f.win.FitAxes(false));
    // A fit with false changes the axes without telling the window.
    EXPECT_TRUE(f.window.notices.empty());
    EXPECT_NE(f.A(0).labelStyle.freeFormatOn, 0);
    // The override would outlast this test, and later ones would still see 46000.5.
    OverrideNowNumber(std::nan(""));
}

TEST(DiagPrnWin, PrintedPageHasFixedMarginsAndTheScreenLayoutReturns)
{
    struct Case {
        int type;
        double mmW, mmH;
    };
    // Margins are fixed in millimetres and turned into page fractions. On 297 x 210 the 2D box
    // starts at 28 / 297 = 0.094 and is 1 - 43 / 297 = 0.855 wide, leaving 15 mm on the far side;
    // vertically 20 mm stay free at either end.
    const Case cases[] = {{DT_2D, 297, 210}, {DT_2D, 210, 297}, {DT_3D, 297, 210}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.mmW));
        Fixture f;
        if (c.type != DT_2D)
            f.win.ChangeType(c.type);
        // Stopped drawing never reaches DrawPrintedPage, and atDraw would keep its defaults.
        f.win.drawingStopped = false;
        // A copy, because PrintDiagram changes these settings in place for the page.
        const DiagSettings before = f.win.diagram.s;
        const PageFont font = f.window.Page().Settings().GetPageFontRaw();
        RecordingSurface printer;
        printer.kind = SurfaceKind::Printer;
        printer.metrics.horzSizeMM = c.mmW;
        printer.metrics.vertSizeMM = c.mmH;
        // Ten device units per millimetre, the same scale as the rectangle passed to PrintDiagram.
        printer.metrics.physicalWidth = int32_t(c.mmW * 10);
        printer.metrics.physicalHeight = int32_t(c.mmH * 10);
        f.win.PrintDiagram(printer, {0, 0, int32_t(c.mmW * 10), int32_t(c.mmH * 10)}, 0);
        const DiagSettings& at = f.win.atDraw;
        EXPECT_DOUBLE_EQ(at.boxX, 28 / c.mmW);
        EXPECT_DOUBLE_EQ(at.boxY, 20 / c.mmH);
        if (c.type == DT_2D) {
            EXPECT_DOUBLE_EQ(at.boxWidth, 1 - 43 / c.mmW);
            EXPECT_DOUBLE_EQ(at.boxHeight, 1 - 40 / c.mmH);
        } else {
            // In 3D the far edges are fixed as page fractions, 0.63 and 0.68, so only the near
            // margins depend on the paper: 0.63 - 28 / 297 = 0.536.
            EXPECT_DOUBLE_EQ(at.boxWidth, 0.63 - 28 / c.mmW);
            EXPECT_DOUBLE_EQ(at.boxHeight, 0.68 - 20 / c.mmH);
            EXPECT_DOUBLE_EQ(at.spaceLength, 0.27);
        }
        const DiagSettings& after = f.win.diagram.s;
        // Compared exactly, without a tolerance: the old values must come back themselves, not a
        // recalculation of them.
        EXPECT_EQ(after.boxX, before.boxX);
        EXPECT_EQ(after.boxY, before.boxY);
        EXPECT_EQ(after.boxWidth, before.boxWidth);
        EXPECT_EQ(after.boxHeight, before.boxHeight);
        EXPECT_EQ(after.spaceLength, before.spaceLength);
        EXPECT_EQ(f.window.Page().Settings().GetPageFontRaw(), font);
        // The printer dies at the end of this pass, so the page canvas must not keep pointing to
        // it.
        EXPECT_EQ(f.window.Page().Canvas().Device(), nullptr);
        EXPECT_TRUE(f.win.errors.empty());
    }
}

TEST(DiagPrnWin, StoppedDrawingPrintsNothing)
{
    Fixture f;
    f.win.drawingStopped = true;
    RecordingSurface printer;
    printer.kind = SurfaceKind::Printer;
    printer.metrics.horzSizeMM = 297;
    printer.metrics.vertSizeMM = 210;
    f.win.PrintDiagram(printer, {0, 0, 2970, 2100}, 0);
    // Still the default, so DrawPrintedPage was not called; a printed page would have left 28 /
    // 297 here.
    EXPECT_EQ(f.win.atDraw.boxX, DiagSettings().boxX);
    // Searching backwards from position 0 tests for the prefix "line". Other calls to the surface
    // are allowed.
    for (const std::string& call : printer.calls)
        EXPECT_EQ(call.rfind("line", 0), std::string::npos) << call;
}

TEST(DialogPositions, PackUnpackAndClamp)
{
    struct Pack {
        int32_t x, y;
        uint32_t packed;
    };
    // X goes into the high 16 bits and Y into the low 16, both in two's complement: -5 gives FFFB
    // and -3 gives FFFD. In the last row a negative Y must not spill into X, which stays 012C.
    const Pack packs[] = {{10, 20, 0x000A0014u}, {-5, -3, 0xFFFBFFFDu}, {0, 0, 0}, {300, -1, 0x012CFFFFu}};
    for (const Pack& p : packs) {
        EXPECT_EQ(uint32_t(PackDialogPos(p.x, p.y)), p.packed);
        int32_t x = 0, y = 0;
        UnpackDialogPos(int32_t(p.packed), x, y);
        EXPECT_EQ(x, p.x);
        EXPECT_EQ(y, p.y);
    }
    // At least 50 of the width stays on the screen: X runs from 50 - 400 = -350 to 1000 - 50 =
    // 950. Y runs from 0 to 800 - 20 = 780, which keeps the caption visible. A position within
    // these ranges, such as -300, is left alone.
    struct Clamp {
        int32_t x, y, wantX, wantY;
    };
    // A dialog 400 wide on a screen of 1000 x 800 with a caption of 20.
    const Clamp clamps[] = {
        {5000, 100, 950, 100}, {-1000, 100, -350, 100}, {100, -40, 100, 0}, {100, 900, 100, 780}, {-300, 5, -300, 5},
    };
    for (const Clamp& c : clamps) {
        int32_t x = c.x, y = c.y;
        ClampDialogPos(x, y, 400, 1000, 800, 20);
        EXPECT_EQ(x, c.wantX) << c.x;
        EXPECT_EQ(y, c.wantY) << c.y;
    }
}

TEST(DialogPositions, CaptionsCarryTheWindowTitle)
{
    // Indexed by the dialog kind, so the order of the texts must follow the kinds.
    const char* want[SDK_Count] = {"Symbole und Kurven-Stile (Daten)", "Diagrammlayout (Daten)", "Legende (Daten)",
                                   "Achsenteilung (Daten)", "Polynom (Daten)"};
    for (int k = 0; k < SDK_Count; ++k)
        EXPECT_EQ(SettingsDialogCaption(k, "Daten"), want[k]);
}

}  // namespace ORV_UNITY_ID
