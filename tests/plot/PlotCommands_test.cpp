// The plot window's enabling rules over pages of none, one and two
// diagrams, and its view and page commands.
#include "plot/PlotCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

namespace {

// Counts repaints and change notices.
class CountingPlot : public PlotWindow {
public:
    // Both overrides only count, so nothing is painted or sent on, and a test can tell a command
    // that changed something from one that found nothing to do.
    void Invalidate(bool erase) override { ++repaints; }
    void SendFrameState(int wParam, int lParam) override { ++notices; }
    int repaints = 0, notices = 0;
};

// Returns an owning raw pointer because AddDiagram takes one; a caller that keeps the result for
// itself would have to delete it. With 0 curves and a template it gives a diagram that has only
// the template.
Diagram* WithCurves(int type, int curves, bool withTemplate)
{
    auto* d = new Diagram(type);
    for (int i = 0; i < curves; ++i) {
        auto x = std::make_unique<Arry>();
        x->Init1D(ArryElemType::Double, 3);
        x->FillLinear(0, 2);
        auto y = std::make_unique<Arry>();
        y->Init1D(ArryElemType::Double, 3);
        y->FillLinear(1, 3);
        // Both arrays are released into the call, so from here on the diagram answers for them and
        // the local pointers are null.
        d->AddCurve(x.release(), y.release(), nullptr, 1, true, false);
    }
    if (withTemplate)
        d->SetTemplateCurve(std::make_unique<Curve>(type));
    return d;
}

}  // namespace

TEST(PlotCommands, RulesFollowThePage)
{
    // Opened before the pages are built, so that the undo step recorded for page 2 falls within
    // this depth.
    undo_fixture::DepthScope depth(10);
    // Pages: 0 empty; 1 one 2D diagram with a curve; 2 two diagrams, the
    // current one 3D with two curves and a template, with an undo step.
    std::vector<std::unique_ptr<CountingPlot>> pages;
    for (int i = 0; i < 3; ++i)
        pages.push_back(std::make_unique<CountingPlot>());
    // Page 1 gets no recorded step, so that rule U can tell it apart from page 2.
    pages[1]->AddDiagram(WithCurves(DT_2D, 1, false), true, nullptr, -1);
    // This diagram has a template but no curve. It is not the current one during the table and
    // serves the last two checks.
    pages[2]->AddDiagram(WithCurves(DT_2D, 0, true), true, nullptr, -1);
    pages[2]->AddDiagram(WithCurves(DT_3D, 2, true), true, nullptr, -1);
    // Diagrams are counted from 0, so 1 is the 3D diagram added last. The rules look at the
    // current diagram, so the expected values for page 2 hold only with this selection.
    pages[2]->SelectDiagram(1, true);
    pages[2]->RecordUndo();

    struct Case {
        PlotRule rule;
        bool expected[3];
    };
    // The columns are pages 0, 1 and 2. The current diagrams hold no, one and two curves, so C1
    // gives false, true, true and C2 gives false, false, true. M, P and CR are false throughout
    // because the inputs passed in the loop are empty.
    const Case cases[] = {
        {PlotRule::Always, {true, true, true}}, {PlotRule::A, {false, true, true}},
        {PlotRule::B, {false, false, true}},    {PlotRule::U, {false, false, true}},
        {PlotRule::R, {false, false, false}},   {PlotRule::C1, {false, true, true}},
        {PlotRule::C2, {false, false, true}},   {PlotRule::CT, {false, true, true}},
        {PlotRule::T, {false, false, true}},    {PlotRule::CT2, {false, false, true}},
        {PlotRule::IX, {false, true, false}},   {PlotRule::M, {false, false, false}},
        {PlotRule::P, {false, false, false}},   {PlotRule::CR, {false, false, false}},
    };
    for (const Case& c : cases) {
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE(::testing::Message() << "rule " << int(c.rule) << " page " << p);
            // The command id is 0 for each rule, so the answer comes from the rule, the page and
            // the inputs rather than from a particular command.
            EXPECT_EQ(PlotCommandState(*pages[p], 0, c.rule, {}).enabled, c.expected[p]);
        }
    }
    // The tracker, the clipboard and the store decide M, P and CR.
    PlotRuleInputs in;
    // Page 1 gave false for these three rules with empty inputs, so a true answer now can only
    // come from the flags set here.
    in.marked = in.canPaste = in.refersToSet = true;
    for (const PlotRule r : {PlotRule::M, PlotRule::P, PlotRule::CR})
        EXPECT_TRUE(PlotCommandState(*pages[1], 0, r, in).enabled);
    // A diagram with a curve template and no curves.
    pages[2]->SelectDiagram(0, true);
    EXPECT_TRUE(PlotCommandState(*pages[2], 0, PlotRule::CT, {}).enabled);
    // The same diagram passes CT and fails CT2, so a template makes up for the missing curve in
    // the first rule but not in the second.
    EXPECT_FALSE(PlotCommandState(*pages[2], 0, PlotRule::CT2, {}).enabled);
}

TEST(PlotCommands, FileNamePositionSwitchesOffWhenChosenAgain)
{
    CountingPlot w;
    // Starting from 1 rather than 0 shows that choosing another position replaces the old one
    // directly: 1 becomes 3, and only the second choice of the same command gives 0.
    w.Page().Settings().fnamePrnPos = 1;
    ASSERT_TRUE(RunPlotViewCommand(w, CM_PLOT_FNAME_UPPERLEFT));
    EXPECT_EQ(w.Page().Settings().fnamePrnPos, 3);
    EXPECT_TRUE(PlotCommandState(w, CM_PLOT_FNAME_UPPERLEFT, PlotRule::Check, {}).checked);
    EXPECT_FALSE(PlotCommandState(w, CM_PLOT_FNAME_LOWERLEFT, PlotRule::Check, {}).checked);
    ASSERT_TRUE(RunPlotViewCommand(w, CM_PLOT_FNAME_UPPERLEFT));
    // Switching off ends at 0 and does not bring back the position 1 that was set before the first
    // command.
    EXPECT_EQ(w.Page().Settings().fnamePrnPos, 0);
    EXPECT_FALSE(PlotCommandState(w, CM_PLOT_FNAME_UPPERLEFT, PlotRule::Check, {}).checked);
    EXPECT_TRUE(w.Modified());
}

TEST(PlotCommands, OrientationTurnsOnlyAPageOfTheOtherKind)
{
    CountingPlot w;
    // Width 297 over height 210 makes the page landscape. No orientation is stored here; the check
    // mark follows from the two sizes.
    w.Page().Settings().paperWidth = 297;
    w.Page().Settings().paperHeight = 210;
    EXPECT_TRUE(PlotCommandState(w, CM_PLOT_LANDSCAPE, PlotRule::Check, {}).checked);
    // The command returns true although the page already lies this way: true says that the id was
    // handled, not that something changed. The notice count and the modified flag show that
    // nothing did.
    ASSERT_TRUE(RunPlotViewCommand(w, CM_PLOT_LANDSCAPE));
    EXPECT_EQ(w.notices, 0);
    EXPECT_FALSE(w.Modified());
    ASSERT_TRUE(RunPlotViewCommand(w, CM_PLOT_PORTRAIT));
    // Turning swaps the two sizes, so 297 by 210 becomes 210 by 297 and the paper format itself
    // stays the same.
    EXPECT_EQ(w.Page().Settings().paperWidth, 210);
    EXPECT_EQ(w.Page().Settings().paperHeight, 297);
    EXPECT_TRUE(w.Modified());
    EXPECT_TRUE(PlotCommandState(w, CM_PLOT_PORTRAIT, PlotRule::Check, {}).checked);
}

TEST(PlotCommands, OutlineModesCycle)
{
    struct Case {
        int id;
        int32_t from, to;
    };
    // The first command swaps 0 and 1 and also leads from -1 to 1. The second swaps 0 and -1 and
    // leads from 1 to -1. Both turn 2 into -1, so leaving 2 does not depend on which command is
    // used.
    const Case cases[] = {
        {CM_PLOT_OUTLINE, 0, 1},      {CM_PLOT_OUTLINE, 1, 0},      {CM_PLOT_OUTLINE, -1, 1},
        {CM_PLOT_OUTLINE, 2, -1},     {CM_PLOT_OUTLINE_ALL, 0, -1}, {CM_PLOT_OUTLINE_ALL, -1, 0},
        {CM_PLOT_OUTLINE_ALL, 2, -1}, {CM_PLOT_OUTLINE_ALL, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " from " << c.from);
        // A new window for each case starts the repaint count at 0, so exactly one repaint belongs
        // to the one command.
        CountingPlot w;
        w.outlineMode = c.from;
        ASSERT_TRUE(RunPlotViewCommand(w, c.id));
        EXPECT_EQ(w.outlineMode, c.to);
        EXPECT_EQ(w.repaints, 1);
    }
    // Twice "all" returns to every diagram drawn.
    CountingPlot w;
    RunPlotViewCommand(w, CM_PLOT_OUTLINE_ALL);
    RunPlotViewCommand(w, CM_PLOT_OUTLINE_ALL);
    EXPECT_EQ(w.outlineMode, 0);
    EXPECT_FALSE(PlotCommandState(w, CM_PLOT_OUTLINE_ALL, PlotRule::Check, {}).checked);
}

TEST(PlotCommands, AspectModesRepaintOnlyWhenTheyChange)
{
    struct Case {
        int id;
        int16_t from, to;
        int repaints;
    };
    // The last number is the expected count of repaints. The first and last cases choose the mode
    // that is already set and expect 0, the three real changes expect 1.
    const Case cases[] = {
        {CM_PLOT_ASPECT_FRAME, AM_AdjustFrame, AM_AdjustFrame, 0},
        {CM_PLOT_ASPECT_FRAME, AM_FitPage, AM_AdjustFrame, 1},
        {CM_PLOT_ASPECT_FIT, AM_Ignore, AM_FitPage, 1},
        {CM_PLOT_ASPECT_CLIP, AM_FitPage, AM_FitAndClip, 1},
        {CM_PLOT_ASPECT_IGNORE, AM_Ignore, AM_Ignore, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CountingPlot w;
        w.Page().Settings().aspectMode = c.from;
        ASSERT_TRUE(RunPlotViewCommand(w, c.id));
        EXPECT_EQ(w.Page().Settings().aspectMode, c.to);
        EXPECT_EQ(w.repaints, c.repaints);
        EXPECT_TRUE(PlotCommandState(w, c.id, PlotRule::Check, {}).checked);
    }
}

TEST(PlotCommands, TogglesAndChecks)
{
    CountingPlot w;
    // 1 | 4 sets bits 0 and 2, so of the five rule items the first and the third are checked, as
    // the table below says.
    w.templateRules = 1 | 4;
    for (const int id : {CM_PLOT_ZOOM, CM_PLOT_PRINTABLE}) {
        // The state is compared with the one before the command, so the test does not rest on how
        // a new window is set up.
        const bool before = PlotCommandState(w, id, PlotRule::Check, {}).checked;
        ASSERT_TRUE(RunPlotViewCommand(w, id));
        EXPECT_NE(PlotCommandState(w, id, PlotRule::Check, {}).checked, before);
    }
    const bool rules[] = {true, false, true, false, false};
    // Adding i to the first id works because the five rule commands have consecutive ids, in the
    // order of the bits in templateRules.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PlotCommandState(w, CM_PLOT_RULE_COLORS + i, PlotRule::Check, {}).checked, rules[i]) << i;
    // An id that is not a view command gives false, which lets a caller tell it from a handled
    // command without effect.
    EXPECT_FALSE(RunPlotViewCommand(w, 6811));
}

TEST(PlotCommands, ContextMenuOffersChoosingAndOutlinesOnlyWithSeveralDiagrams)
{
    CountingPlot w;
    w.AddDiagram(WithCurves(DT_2D, 0, false), true, nullptr, -1);
    std::vector<int> ids;
    for (const PlotMenuItem& item : PlotContextItems(w))
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<int>{6675, 6711, 6941, 0, 6846, 6900, 6902, 0, 6888}));
    w.AddDiagram(WithCurves(DT_2D, 0, false), true, nullptr, -1);
    const std::vector<PlotMenuItem> items = PlotContextItems(w);
    // Two items join the nine of the first list. One lands at index 5 and moves the rest back by
    // one, the other lands at index 9, just before the last. The size is asserted first because
    // the lines below index into the list.
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[5].id, 6891);
    // The ampersand marks the menu's access key, and the tab sets off the shortcut text. Both are
    // part of the string and have to match.
    EXPECT_STREQ(items[5].text, "&Diagramm auswählen...\tStrg+D");
    EXPECT_EQ(items[9].id, 6881);
    EXPECT_STREQ(items[9].text, "Ent&wurfsmodus\tStrg+E");
    EXPECT_STREQ(items[6].text, "Diagramm &Größe, Lage...\tStrg+G");
}

}  // namespace ORV_UNITY_ID
