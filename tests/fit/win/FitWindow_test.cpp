// The curve-fit window: the frame binding its view to the document's arrays,
// the view's protection of its curves, and the client's notices reaching the
// document.
#include "fit/win/FitWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "data/DDataHead.h"
#include "data/DDtIterator.h"
#include "data/MoveRecord.h"
#include "data/QuelmoData.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/DiagObjRef.h"
#include "fit/FitArrays.h"
#include "fit/FitModelDesc.h"
#include "fit/win/FitDialog.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitFrameDialogs.h"
#include "fit/win/FitSubDialog.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "shell/PrivateMessages.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/NumEditClasses.h"
#include "../FitTestSupport.h"
#include "FitFrameFixture.h"

namespace ORV_UNITY_ID {

using fitwin_fixture::Fixture;
using fitwin_fixture::PairClient;

// The mouse pointer stays where the test before left it, and a move to
// where it already is reaches no window: each test starts with the pointer
// where a fresh process has it, so that its first move arrives.
const EachTestReset pointerAsAtStart([] {
    // A static local is set once, on the first run of this reset, so every later run returns to
    // that first position and not to the one just left behind.
    static const QPoint start = QCursor::pos();
    QCursor::setPos(start);
});

// Checks the wiring of a new frame before any data is loaded: three curves present but hidden,
// each tied to arrays of the document.
TEST(FitFrame, BindsItsViewToTheDocumentsArrays)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QMdiArea client;
    // The frame takes its window id from this counter, one above the value found: 10302 gives
    // 10303.
    int32_t counter = 10302;
    auto* frame = new FitFrame(&client, &counter);
    FitWindow& view = *frame->Window();
    FitDocument& doc = frame->Document();
    EXPECT_EQ(frame->WindowId(), 10303);
    EXPECT_EQ(view.ViewTitle(), "Kurvenfit 1");
    EXPECT_EQ(doc.Data().setNumber, -1);
    struct Case {
        int slot;
        const Arry* x;
        const Arry* y;
        int color;
    };
    // The expected arrays are given by address. A curve has to refer to the document's own array,
    // since a copy would not follow later changes. The difference curve shares its X with the data
    // curve, whereas the model curve has its own grid.
    const Case cases[] = {
        {FitView::kDataCurve, &doc.Data().dataX, &doc.Data().dataY, 1},
        {FitView::kModelCurve, &doc.Curves().modelX, &doc.Curves().modelY, 2},
        {FitView::kDiffCurve, &doc.Data().dataX, &doc.Curves().diffY, 3},
    };
    for (const Case& c : cases) {
        Curve* curve = view.GetModelCurve(c.slot);
        ASSERT_NE(curve, nullptr) << c.slot;
        EXPECT_EQ(curve->GetArray(0), c.x) << c.slot;
        EXPECT_EQ(curve->GetArray(1), c.y) << c.slot;
        EXPECT_EQ(curve->style.colorNumber, c.color) << c.slot;
        EXPECT_EQ(view.State(c.slot), DiagFitWin::Hidden) << c.slot;
    }
    double x = 0, y = 0;
    view.TextPos(x, y);
    EXPECT_DOUBLE_EQ(x, 0.03);
    EXPECT_DOUBLE_EQ(y, 0.5);
    EXPECT_TRUE(view.SetCurveText(FitView::kModelCurve, "a = 1"));
    EXPECT_FALSE(view.SetCurveText(4, "x"));
    // Deleted while the area it was created in still exists. The references to view and document
    // are dead from here on.
    delete frame;
}

TEST(FitWindowCurves, DeletingTheModelCurveOnlySwitchesItOffAndItComesBack)
{
    Fixture f;
    f.ShowModel();
    ASSERT_EQ(f.view->State(FitView::kModelCurve), DiagFitWin::Shown);
    ASSERT_EQ(f.view->State(FitView::kDataCurve), DiagFitWin::Shown);

    // The data curve stays whatever the user deletes.
    ASSERT_TRUE(f.Mark(DOK_Curve, 0));
    // The data curve is marked at index 0, yet the delete command leaves it shown.
    f.view->DeleteMarked();
    EXPECT_EQ(f.view->State(FitView::kDataCurve), DiagFitWin::Shown);

    ASSERT_TRUE(f.Mark(DOK_Curve, 1));
    f.view->DeleteMarked();
    // Deleting the model curve clears its display flag and hides it, but the curve object keeps
    // its slot. That is why it can be shown again without being bound to its arrays anew.
    EXPECT_FALSE(f.Doc().Display().displayFlags & FitDisplay::kShowModel);
    EXPECT_EQ(f.view->State(FitView::kModelCurve), DiagFitWin::Hidden);
    EXPECT_EQ(f.view->State(FitView::kDataCurve), DiagFitWin::Shown);
    EXPECT_NE(f.view->GetModelCurve(FitView::kModelCurve), nullptr);

    // "Fitkurve anzeigen" brings it back.
    f.Doc().ToggleFitCurve(false);
    // Switching the curve on is a change in the document; the curves are recomputed before the
    // view's state is read.
    f.Doc().RecomputeCurves();
    EXPECT_EQ(f.view->State(FitView::kModelCurve), DiagFitWin::Shown);
    EXPECT_TRUE(f.prompts.Boxes().empty());
}

TEST(FitWindowNotices, TheClientsNoticesReachTheDocument)
{
    DDataHead store;
    ASSERT_NE(store.InsertSets(0, 4), nullptr);
    // Set 2 carries flag 0x4, so a query for 0x4 finds it and one for 0x8 does not. That is the
    // difference between the first two cases.
    store.GetSet(2)->flags = 0x4;
    // The code and the criterion make up the notice; transfers lists the reads it must cause, and
    // setAfter the set number the document must still refer to. Rereading set 2 is recorded as -2,
    // with the sign being part of the comparison.
    struct Case {
        int code;
        int32_t criterion;
        std::vector<int32_t> transfers;
        int32_t setAfter;
    };
    const Case cases[] = {
        {3, 0x4, {-2}, 2},   // the referenced set changed: read again
        {3, 0x8, {}, 2},     // other sets changed
        {6, 0x4, {}, 2},     // renamed: only the title
        {0, 0x4, {}, 2},     // a code without its object here
    };
    for (const Case& c : cases) {
        // A new window for each case, so that no notice works on the state left by the one before.
        Fixture f;
        // Drops whatever was recorded during setup, leaving the reads caused by the notice.
        f.pairs->transfers.clear();
        f.Doc().Data().dataSource = 1;
        f.Doc().Data().setNumber = 2;
        DDtQuery query(&store, c.criterion);
        SendPayloadTo(f.frame, UM_DATANOTIFY, static_cast<uintptr_t>(c.code), query);
        EXPECT_EQ(f.pairs->transfers, c.transfers) << c.code << " " << c.criterion;
        EXPECT_EQ(f.Doc().Data().setNumber, c.setAfter) << c.code;
    }
    // Renumbering: set 2 moved to the front.
    Fixture f;
    f.Doc().Data().dataSource = 1;
    f.Doc().Data().setNumber = 2;
    // The expected number comes from MovedIndex. The check against 2 that follows it makes sure
    // the number really changed, which an unchanged result on both sides would otherwise hide.
    MoveRecord move{2, 0, 1};
    SendPayloadTo(f.frame, UM_DATANOTIFY, 5, move);
    EXPECT_EQ(f.Doc().Data().setNumber, MovedIndex(2, move));
    EXPECT_NE(f.Doc().Data().setNumber, 2);
    // No object: nothing.
    f.frame->HandleMessage(UM_DATANOTIFY, 5, 0);
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// Covers the return codes first, then the drop itself with two sets, one set and none.
TEST(FitWindowDrops, TwoDraggedSetsTakeTheFirstWithTheMessage)
{
    Fixture f;
    struct Case {
        std::vector<int32_t> sets;
        int flags;
        size_t boxes;
    };
    const Case cases[] = {
        {{4, 7}, 8, 1},
        {{4}, 0, 0},
        {{}, 8, 0},
    };
    // With 0 as the third argument and no sets, the answer depends on the last argument alone: 8
    // gives 3 and 0 gives 2.
    EXPECT_EQ(DropFitSets(f.Doc(), *f.pairs, 0, nullptr, 0, 8), 3);
    EXPECT_EQ(DropFitSets(f.Doc(), *f.pairs, 0, nullptr, 0, 0), 2);
    EXPECT_EQ(DropFitSets(f.Doc(), *f.pairs, 5, nullptr, 0, 0), 8);
    for (const Case& c : cases) {
        f.pairs->transfers.clear();
        f.prompts.Clear();
        // The length goes along with the pointer, because data() of an empty vector may be null.
        // The call returns 1 even when there is nothing to take.
        EXPECT_EQ(DropFitSets(f.Doc(), *f.pairs, 1, c.sets.data(), c.sets.size(), c.flags), 1);
        // From 4 and 7 only 4 is read, the same as when 4 is dropped alone; an empty drop reads
        // nothing.
        EXPECT_EQ(f.pairs->transfers, c.sets.empty() ? std::vector<int32_t>{} : std::vector<int32_t>{4});
        ASSERT_EQ(f.prompts.Boxes().size(), c.boxes);
        if (c.boxes) {
            EXPECT_NE(f.prompts.Boxes()[0].text.find("Fitfenster können nur einen Datensatz aufnehmen!"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(f.Doc().Data().dataSource, 0);
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

namespace {

// One menu entry as the tests compare it. A submenu has id 0, and the text keeps its ampersand and
// the shortcut after the tab.
struct Item {
    int id;
    std::string text;
    // Lets whole lists be compared at once, so a missing, extra or displaced entry fails the test.
    bool operator==(const Item&) const = default;
};

// Lists one level only. A submenu shows up as a single entry with id 0, and its contents need a
// call of their own.
std::vector<Item> Items(const QMenu& menu)
{
    std::vector<Item> out;
    for (QAction* a : menu.actions())
        out.push_back({a->menu() ? 0 : ActionCommandId(a), a->text().toStdString()});
    return out;
}

}  // namespace

TEST(FitWindowMenus, TheContextMenuFollowsTheModel)
{
    Fixture f;
    // The caller owns the menu that is built. Each reset below deletes the previous one, along
    // with the actions and submenus taken from it.
    std::unique_ptr<QMenu> menu(f.frame->BuildContextMenu());
    EXPECT_EQ(Items(*menu), (std::vector<Item>{{9315, "Fit&modell wählen...\tStrg+M"},
                                               {9311, "Fit &öffnen...\tStrg+O"},
                                               {9381, "&Einfügen"}}));

    f.ShowModel();
    menu.reset(f.frame->BuildContextMenu());
    const std::vector<Item> expected = {
        {9358, "&Fitparameter bearbeiten...\tStrg+M"},
        {9315, "Fit&modell wählen"},
        {9359, "Fitf&unktion bearbeiten..."},
        {9311, "Fit &öffnen...\tStrg+O"},
        {9312, "Fit &speichern...\tStrg+S"},
        {9331, "&Plot erstellen...\tStrg+P"},
        {9383, "Fitkurve &anzeigen"},
        {9384, "&Differenzkurve anzeigen"},
        {0, "Skalie&rung"},
        {9370, "Diagramm&grenzen anpassen"},
        {9385, "Grenzen &exakt anpassen"},
        {9371, "Grenzen fi&xieren"},
        {9372, "&Layout automatisch"},
        {9374, "&Kurvendarstellung..."},
    };
    EXPECT_EQ(Items(*menu), expected);
    // Entry 8, counted from zero, is the scaling submenu, the one with id 0 in the list above.
    QMenu* scaling = menu->actions()[8]->menu();
    ASSERT_NE(scaling, nullptr);
    EXPECT_EQ(Items(*scaling), (std::vector<Item>{{9366, "log (&X)"}, {9367, "log (&Y)"}}));

    // The marked object's popup comes first: edit, copy, cut, delete.
    ASSERT_TRUE(f.Mark(DOK_Curve, 1));
    menu.reset(f.frame->BuildContextMenu());
    // Marking an object puts a submenu in front of the usual entries, so the fixed positions used
    // before no longer hold.
    ASSERT_NE(menu->actions().front()->menu(), nullptr);
    const std::vector<Item> object = Items(*menu->actions().front()->menu());
    ASSERT_EQ(object.size(), 4u);
    EXPECT_EQ(object[0], (Item{6671, "&Bearbeiten\tEingabe"}));
    EXPECT_EQ(object[1].id, 6672);
}

TEST(FitWindowMenus, EnablersFollowTheDisplayState)
{
    Fixture f;
    // Asks the frame about one command with a fresh enabler and returns enabled first, then
    // checked, so that one comparison covers both.
    auto state = [&](int id) {
        CommandEnabler ce(id);
        f.frame->EnableCommand(ce);
        return std::pair<bool, int>(ce.enabled, ce.checked);
    };
    EXPECT_FALSE(state(9383).first);   // no model
    EXPECT_EQ(state(9358), (std::pair<bool, int>(true, 0)));  // its dialog closed
    EXPECT_TRUE(state(9311).first);
    f.ShowModel();
    EXPECT_EQ(state(9383), (std::pair<bool, int>(true, 1)));
    EXPECT_EQ(state(9384), (std::pair<bool, int>(true, 0)));
    EXPECT_EQ(state(9372), (std::pair<bool, int>(true, 1)));
    // The command flips the automatic layout, so the check mark goes while the command stays
    // enabled.
    f.frame->HandleCommand(9372, 0, nullptr);
    EXPECT_EQ(state(9372), (std::pair<bool, int>(true, 0)));
    // 9383 switches the model curve off and on again.
    f.frame->HandleCommand(9383, 0, nullptr);
    EXPECT_EQ(state(9383), (std::pair<bool, int>(true, 0)));
    EXPECT_EQ(f.view->State(FitView::kModelCurve), DiagFitWin::Hidden);
    f.frame->HandleCommand(9383, 0, nullptr);
    // Switching off hides the curve at once, but after switching on the recompute command is run
    // before the curve is expected to be shown.
    f.frame->HandleCommand(FitWindow::kRecomputeCommand, 0, nullptr);
    EXPECT_EQ(f.view->State(FitView::kModelCurve), DiagFitWin::Shown);
    // The marked object's commands.
    EXPECT_FALSE(state(6674).first);
    // The command is disabled without a marked object; marking the model curve is enough to enable
    // it.
    ASSERT_TRUE(f.Mark(DOK_Curve, 1));
    EXPECT_TRUE(state(6674).first);
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

TEST(FitWindowMouse, ACtrlDragSetsTheSectionRangeWithoutZooming)
{
    Fixture f;
    f.ShowModel();
    f.client.resize(800, 600);
    f.client.show();
    f.frame->show();
    // The window must be on screen before pointer events are sent to it; the wait ends after 30
    // seconds at the latest.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.client, 30000));
    // Paints at once, so that the layout and the page mapping read below belong to the size just
    // set.
    f.view->repaint();
    const DiagSettings& s = f.view->diagram.s;
    const double h = f.view->diagram.Projection().height;
    // The drag runs diagonally from 30 to 70 percent of the box width and over most of its height.
    // A zoom would change the axes, while the section takes only the horizontal part.
    const QPoint from(f.view->Page().Mapping().DevX(s.boxX + 0.3 * s.boxWidth), f.view->Page().Mapping().DevY(s.boxY + 0.8 * h));
    const QPoint to(f.view->Page().Mapping().DevX(s.boxX + 0.7 * s.boxWidth), f.view->Page().Mapping().DevY(s.boxY + 0.2 * h));
    const Axis& x = *f.view->diagram.GetAxisAt(0, 0);
    // Copied as numbers, because x refers to the live axis and would show a changed scale on both
    // sides of the final comparison.
    const double lower = x.scale.lower, upper = x.scale.upper;
    QTest::mouseMove(f.view, from);
    QTest::mousePress(f.view, Qt::LeftButton, Qt::ControlModifier, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(f.view, from + (to - from) * i / 4);
    QTest::mouseRelease(f.view, Qt::LeftButton, Qt::ControlModifier, to);
    const double span = upper - lower;
    // Device pixels are whole numbers, so the limits are compared within 5 percent of the axis
    // length. On an axis from 0 to 10, rangeFrom may lie between 2.5 and 3.5.
    EXPECT_NEAR(f.Doc().Grid().rangeFrom, lower + 0.3 * span, 0.05 * span);
    EXPECT_NEAR(f.Doc().Grid().rangeTo, lower + 0.7 * span, 0.05 * span);
    // The range dialog opens with the dragged limits.
    ASSERT_NE(f.frame->RangeDialog(), nullptr);
    EXPECT_TRUE(f.frame->RangeDialog()->isVisible());
    // The field shows the X value of the first element inside the dragged range, not the dragged
    // limit itself, which usually falls between two points.
    EXPECT_DOUBLE_EQ(FindCtrlAs<DblEdit>(f.frame->RangeDialog(), IDC_RANGE_LOWER)->M().Value,
                     FitTestValues(f.Doc().Data().dataX)[f.frame->RangeDialog()->Start()]);
    // An unchanged scale shows that the drag did not zoom.
    EXPECT_DOUBLE_EQ(x.scale.lower, lower);
    EXPECT_DOUBLE_EQ(x.scale.upper, upper);
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// "Fitkurve berechnen" and "x  Iterieren" in the fit dialog refit the axes
// to the data and the curve, and the picture that holds the axes, their
// labels and the data curve is drawn again on them: the model curve drawn
// over it never stands on another scale than the labels. Fixed limits stay.
TEST(FitWindowAxes, AfterARunThePictureIsDrawnAgainOnTheRefittedAxes)
{
    // The same run is made with free and with fixed limits, each in its own window.
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        fitwin_fixture::Fixture f;
        f.ShowModel();
        f.frame->Dialogs().ShowFitDialog(true, false);
        FitDialog* dialog = f.frame->Dialogs().Dialog();
        ASSERT_NE(dialog, nullptr);
        const Axis* y = f.view->ViewDiagram()->GetAxisAt(1, 0);
        ASSERT_NE(y, nullptr);
        // A start curve far above the data: the axes follow it.
        dialog->ValueEdit(0)->setText("5e8");
        // Needed after setText, which clears the flag, so that the start value counts as typed.
        dialog->ValueEdit(0)->setModified(true);
        dialog->HandleCommand(FitDialog::kRecompute, 0, nullptr);
        f.Doc().RecomputeCurves();
        // Renders the view, which brings the picture up to date. Without this a stale picture at
        // the end could date from the start curve and would prove nothing about the iteration.
        f.view->grab();
        ASSERT_FALSE(f.view->ImageStale());
        const double startTop = y->scale.upper;
        // Makes sure the axis really reached the start curve. Otherwise the later check for a
        // smaller top would pass without any refit.
        ASSERT_GE(startTop, 5e8) << "the axes did not follow the curve";
        if (fixed)
            f.view->ToggleFixedLimits();
        dialog->HandleCommand(FitDialog::kIterate, 0, nullptr);
        f.Doc().RecomputeCurves();
        if (fixed) {
            // Compared exactly: with fixed limits the iteration must leave the axis untouched, and
            // the check of the picture is skipped.
            EXPECT_EQ(y->scale.upper, startTop);
            continue;
        }
        // The start curve reached at least 5e8, so a top below 1e6 is at least 500 times lower and
        // can only come from a refit to the iterated curve.
        EXPECT_LT(y->scale.upper, 1e6) << "the axis still reaches the start curve";
        EXPECT_TRUE(f.view->ImageStale()) << "the picture keeps the start curve's axes";
    }
}

}  // namespace ORV_UNITY_ID
