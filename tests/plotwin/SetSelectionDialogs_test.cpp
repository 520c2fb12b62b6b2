// The display selection of a data view (17025) and the plot selection
// (17010): the three-state boxes over the selected rows, the selection
// buttons, the shape rule, the preview of a single set, the questions of
// an apply and what it hands on; and the data view's way into them, into
// the set manager and into the section dialog.
#include "plotwin/DiagrDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMdiArea>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SelectionWords.h"
#include "plot/PlotMaker.h"
#include "diagram/DiagObjRef.h"
#include "diagram/Diagram.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DataFrame.h"
#include "plotwin/DataWidget.h"
#include "plotwin/DiagControl.h"
#include "plotwin/PAuswahlDialog.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/DListBox.h"

namespace ORV_UNITY_ID {

namespace {

// What the view asks of the client, recorded.
class ViewClient : public DataViewClient {
public:
    // Hands out a reference to the member, so a view that keeps it needs this client to live
    // longer than itself.
    const ColorPalette& ViewPalette() const override { return palette; }
    void SetViewPalette(const ColorPalette& p) override { palette = p; }
    void NotifyDisplayChanged(int32_t) override {}
    void OpenSetManager(int32_t pageAndSet) override { managerAt.push_back(pageAndSet); }
    // Copies exactly four doubles from the bare pointer, so the caller has to pass an array of at
    // least four. The selection itself is not recorded.
    void OpenSectionDialog(const PlotSelection&, int kind, const std::string& caption, const double* limits) override
    {
        sectionKind = kind;
        sectionCaption = caption;
        sectionLimits.assign(limits, limits + 4);
    }
    ColorPalette palette;
    // One entry per request, with page and set packed into one number as set * 8 + page: 19 is
    // page 3 of set 2.
    std::vector<int32_t> managerAt;
    int sectionKind = 0;
    std::string sectionCaption;
    std::vector<double> sectionLimits;
};

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper, and the
// calling test or constructor runs on. The set number goes into the Y values, so the sets differ
// from each other.
void Curve(DataSetStore& store, int n, int count)
{
    ASSERT_TRUE(store.EnsureSet(n));
    QuelmoData& s = *store.GetSet(static_cast<uint32_t>(n));
    s.SetSize(count, 0);
    s.X.FillLinear(0, 1);
    s.Y.FillLinear(n, 2);
    s.Set2D(true);
}

// Turns set n into a 4 x 3 grid. It also works on a set the fixture has already filled as a curve:
// the sizes and columns are overwritten, and Set2D(false) then gives it the other shape.
void Grid(DataSetStore& store, int n)
{
    ASSERT_TRUE(store.EnsureSet(n));
    QuelmoData& s = *store.GetSet(static_cast<uint32_t>(n));
    s.SetSize(4, 3);
    s.X.FillLinear(0, 1);
    s.Y.FillLinear(0, 1);
    s.Z.FillLinear(0, 1);
    s.Set2D(false);
}

// Selects the rows of these keys as a user's clicks do.
void Pick(SetSelectionPanel& panel, std::vector<int32_t> keys)
{
    DListBox* list = panel.List();
    list->clearSelection();
    for (int row = 0; row < list->count(); ++row)
        for (int32_t k : keys)
            if (list->KeyAt(row) == k)
                list->item(row)->setSelected(true);
}

// Gives each test a store with the curve sets 0 to 3 of six points each, and a data view over it
// that is already set up. Every test gets a fresh fixture, so it may change sets and words freely.
class SelectionDialogs : public testing::Test {
protected:
    SelectionDialogs()
    {
        for (int n = 0; n < 4; ++n)
            Curve(store, n, 6);
        view = std::make_unique<DataWidget>(nullptr, &store, client, -1);
        view->Core().Setup();
    }
    // The dialog is modeless, so the test body can work its controls directly and needs no
    // ModalDriver. The caller owns it and has to let it go before the view whose core it was
    // given.
    std::unique_ptr<DiagrDialog> Display(bool allowMixed = true)
    {
        auto d = std::make_unique<DiagrDialog>(nullptr, view->Core(), client.palette, allowMixed);
        d->ShowModeless();
        return d;
    }

    // The order of the members matters: they are destroyed from the bottom up, so the view goes
    // before the client and the store it points to, and the scope ends before the prompts it
    // refers to.
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    DataSetStore store;
    ViewClient client;
    std::unique_ptr<DataWidget> view;
};

}  // namespace

// Nothing a diagram can show: the message, and the dialog closes without
// showing, run modally from the view or opened modelessly.
TEST(SelectionDialogsWithoutSets, NoSuitableSetSaysSoAndTheDialogCloses)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    DataSetStore store;
    ViewClient client;
    DataWidget view(nullptr, &store, client, -1);
    view.Core().Setup();
    bool shown = false;
    // Expected not to run. Should the dialog open after all, this step records it and cancels, so
    // the modal loop ends instead of hanging the test.
    driver.Then([&](QWidget* d) {
        shown = true;
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    // IDCANCEL alone proves little, as the driver's step would lead to the same result. Only the
    // flag tells a dialog that never opened from one that was cancelled.
    EXPECT_EQ(RunDisplaySelection(nullptr, view.Core(), client.palette), IDCANCEL);
    EXPECT_FALSE(shown) << "the empty selection stayed open";
    DiagrDialog modeless(nullptr, view.Core(), client.palette, true);
    modeless.ShowModeless();
    EXPECT_FALSE(modeless.isVisible());
    // One message from the modal run and one from the modeless dialog.
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    for (const auto& box : prompts.Boxes())
        EXPECT_EQ(box.text, "Kein Datensatz ist für die grafische Darstellung geeignet!");
    EXPECT_FALSE(driver.TimedOut());
}

TEST_F(SelectionDialogs, CurveBoxShowsTheMixedStateAndOneClickSetsBoth)
{
    auto d = Display();
    SetSelectionPanel& p = d->Panel();
    // The two words are made to differ before the rows are selected, so the box has a mixed state
    // to show once both are.
    p.Words()[0] |= PSW_Line;
    p.Words()[1] &= ~PSW_Line;
    Pick(p, {0, 1});
    auto* curve = static_cast<QCheckBox*>(FindCtrl(d.get(), DiagrIds::kLine));
    EXPECT_EQ(curve->checkState(), Qt::PartiallyChecked);
    curve->click();
    EXPECT_TRUE(p.Words()[0] & PSW_Line);
    EXPECT_TRUE(p.Words()[1] & PSW_Line);
    EXPECT_EQ(curve->checkState(), Qt::Checked);
    curve->click();
    // The words are joined with OR, so this holds only if the bit is gone from both. The second
    // click goes straight to unchecked, without a stop at the mixed state.
    EXPECT_FALSE((p.Words()[0] | p.Words()[1]) & PSW_Line);
}

TEST_F(SelectionDialogs, SelectionButtonsAndThePreviewOfASingleSet)
{
    auto d = Display();
    SetSelectionPanel& p = d->Panel();
    Pick(p, {0, 2});
    // Two selected rows leave the preview empty; it shows a diagram only while a single row is
    // selected.
    EXPECT_EQ(p.Preview()->diagrams.Count(), 0);
    ModalDriver::ClickCtrl(d.get(), DiagrIds::kInvert);
    // The list holds the keys 0 to 3, so the inverse of {0, 2} is {1, 3}.
    EXPECT_EQ(p.SelectedKeys(), (std::vector<int32_t>{1, 3}));
    // Marks set 3 in its word alone, without the mark button. That only row 3 is selected next
    // shows that the button goes by the words and that the other sets start unmarked.
    p.Words()[3] |= kWordMarked;
    ModalDriver::ClickCtrl(d.get(), DiagrIds::kMarked);
    EXPECT_EQ(p.SelectedKeys(), (std::vector<int32_t>{3}));
    EXPECT_EQ(p.Preview()->diagrams.Count(), 1);
    ModalDriver::ClickCtrl(d.get(), DiagrIds::kAll);
    EXPECT_EQ(p.SelectedKeys().size(), 4u);
    // Going from one row to four has to take the earlier preview away again.
    EXPECT_EQ(p.Preview()->diagrams.Count(), 0);
}

TEST_F(SelectionDialogs, MixedShapesAreRefusedUnlessAllowed)
{
    // Replaces the fixture's curve in set 1 before the dialog is built, so sets 0 and 1 differ in
    // shape.
    Grid(store, 1);
    auto d = Display(false);
    SetSelectionPanel& p = d->Panel();
    Pick(p, {0, 1});
    ModalDriver::ClickCtrl(d.get(), DiagrIds::kMark);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "2D- und 3D-Daten können nicht im selben Diagramm angezeigt werden!");
    // The refusal is not all or nothing: set 0 keeps its mark, and only set 1, which does not fit
    // it, stays unmarked.
    EXPECT_TRUE(p.Words()[0] & kWordMarked);
    EXPECT_FALSE(p.Words()[1] & kWordMarked);
}

TEST_F(SelectionDialogs, OkWithRowsButNoMarksAsksAndYesShowsThem)
{
    const int32_t shown[] = {3};
    view->Core().SetShownSets(shown, 1, 1012);
    // The user takes set 3 out and selects others: Cancel stays, Yes shows
    // the selected sets instead.
    struct Case {
        int answer;
        bool applied;
        std::vector<uint32_t> shownAfter;
    };
    // Cancel has to come first. It leaves set 3 shown, which is the state the second case starts
    // from; after Yes the view shows sets 0 and 1, and the click on set 3 below would mark it
    // instead of unmarking it.
    for (const Case& c : {Case{IDCANCEL, false, {3}}, Case{IDYES, true, {0, 1}}}) {
        prompts.Clear();
        auto d = Display();
        Pick(d->Panel(), {3});
        ModalDriver::ClickCtrl(d.get(), DiagrIds::kMark);
        // The new dialog starts with the shown set 3 marked, and the click took that mark away.
        // With a mark left the question would not be put, so the test stops here if one is.
        ASSERT_FALSE(d->Panel().AnyMarked());
        Pick(d->Panel(), {0, 1});
        // Queued beforehand because Apply asks its question before it returns.
        prompts.QueueAnswer(c.answer);
        EXPECT_EQ(d->Apply(true), c.applied);
        // Only the first message is checked, so a later one does not fail the test.
        ASSERT_GE(prompts.Boxes().size(), 1u);
        EXPECT_EQ(prompts.Boxes()[0].text, "Es sind keine Datensätze markiert - ausgewählte Datensätze anzeigen?");
        EXPECT_EQ(prompts.Boxes()[0].caption, "Datensatzauswahl:");
        std::vector<uint32_t> now;
        for (uint32_t i = 0; i < 4; ++i)
            if (view->Core().IsShown(i))
                now.push_back(i);
        EXPECT_EQ(now, c.shownAfter) << c.answer;
    }
}

TEST_F(SelectionDialogs, PlotApplyBuildsTheCurvesInTheChosenPlotAndClearsTheMarks)
{
    // Declared before the dialog, because the callback holds references to both lists.
    std::vector<std::vector<int32_t>> built;
    std::vector<bool> fromFile;
    PAuswahlDialog d(
        nullptr, store,
        [&](PlotSelection& sets, int32_t target[2], const ColorPalette&, bool file) {
            std::vector<int32_t> marked;
            // The index of a word is the number of its set. The marks are collected during the
            // call, since the dialog clears them afterwards.
            for (uint32_t i = 0; i < sets.WordCount(); ++i)
                if (sets.Word(i) & kWordMarked)
                    marked.push_back(static_cast<int32_t>(i));
            built.push_back(marked);
            fromFile.push_back(file);
            // The callback reports the plot it chose through this array, and the dialog passes it
            // on as Target().
            target[0] = 15303;
            target[1] = 1;
            return true;
        },
        true);
    d.ShowModeless();
    // Only the low 16 bits are compared, so flags above them do not count here.
    SetSelectionPanel& p = d.Panel();
    // A new plot shares the left axis and copies the data at first.
    EXPECT_EQ(p.Words()[0] & 0xFFFF, kPlotSharedAxes);
    Pick(p, {1, 2});
    ModalDriver::ClickCtrl(&d, PAuswahlIds::kMark);
    ModalDriver::ClickCtrl(&d, CM_APPLY);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0], (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(fromFile[0]);
    // The marks go but the rows stay selected. The clicks on the copy box and the mark button
    // below rely on that and still act on sets 1 and 2.
    EXPECT_FALSE(p.AnyMarked());
    EXPECT_EQ(p.MarkBox()->checkState(), Qt::Unchecked);
    EXPECT_EQ(d.Target()[0], 15303);
    EXPECT_TRUE(d.IsCreated());

    // "als Kopie" unchecked makes the curves refer to the sets.
    auto* copy = static_cast<QCheckBox*>(FindCtrl(&d, PAuswahlIds::kCopy));
    EXPECT_EQ(copy->checkState(), Qt::Checked);
    copy->click();
    EXPECT_TRUE(p.Words()[1] & kPlotByReference);
    EXPECT_TRUE(p.Words()[2] & kPlotByReference);

    // Loading from a file with marks asks first.
    ModalDriver::ClickCtrl(&d, PAuswahlIds::kMark);
    prompts.QueueAnswer(IDYES);
    ModalDriver::ClickCtrl(&d, PAuswahlIds::kLoadFile);
    ASSERT_EQ(built.size(), 2u);
    EXPECT_TRUE(fromFile[1]);
    EXPECT_EQ(prompts.Boxes().back().text, "Aktuelle Auswahl ignorieren und Plot aus einer Datei laden?");
    d.Destroy(IDCANCEL);
}

TEST_F(SelectionDialogs, DataViewOpensTheManagerAtTheMarkedCurvesSet)
{
    // 6676 and 6680 at the marked curve's set: page 0, page 3.
    QMdiArea area;
    // This test needs a view of its own inside a frame and on the screen, since it marks an object
    // in the painted diagram.
    area.resize(700, 560);
    auto* shownView = new DataWidget(nullptr, &store, client, -1);
    auto* frame = new DataFrame(&area, 101, shownView);
    shownView->Core().Setup();
    const int32_t shown[] = {2};
    shownView->Core().SetShownSets(shown, 1, 1012);
    frame->resize(500, 400);
    area.show();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area, 30000));
    shownView->repaint();
    DiagObjRef curve;
    // Curve 0 is the first curve shown, and that is set 2. The view has to translate the curve's
    // index into the set number; passing the index on would give 0 and 3 below instead of 16 and
    // 19.
    curve.Set(DOK_Curve, 0, 0);
    ASSERT_TRUE(shownView->MarkObject(curve, false));
    shownView->HandleCommand(6676, 0, nullptr);
    shownView->HandleCommand(6680, 0, nullptr);
    EXPECT_EQ(client.managerAt, (std::vector<int32_t>{2 * 8, 2 * 8 + 3}));
}

}  // namespace ORV_UNITY_ID
