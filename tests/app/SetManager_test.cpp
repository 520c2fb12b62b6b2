// The client's data-set manager: command 7192 and its check, the requests
// that open, place and close it, counts applied when the user leaves a set,
// transfers by reference and by section, folding kept across openings, Esc
// during a drag, the refresh after sets went elsewhere; and the plot
// selection reached by 7496 and by 7179's Yes; the paste menu, folding by
// the system menu, the activation timer, the help bitmaps and the grid's
// messages.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "app/ClientSetDialogs.h"
#include "app/Quelmo.h"
#include "app/ZuwsDialog.h"
#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SetManagerRules.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "diagram/Diagram.h"
#include "plotwin/DataFrame.h"
#include "plotwin/PAuswahlDialog.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "ui/IdxListBox.h"
#include "shell/DMDIChild.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "ui/ColorPickButton.h"
#include "ui/DListBox.h"
#include "ui/PickerWindow.h"
#include "ui/QuelmoSubDialog.h"
#include "ui/grid/DSetGrid.h"

namespace ORV_UNITY_ID {

namespace {

using namespace ZuwsIds;

Arry Count(int n, double scale = 1)
{
    Arry a;
    a.InitN(ArryElemType::Double, 1, &n);
    for (int i = 0; i < n; ++i)
        *reinterpret_cast<double*>(a.Elem1D(static_cast<uint32_t>(i))) = scale * (i + 1);
    return a;
}

double At(const Arry& a, uint32_t i)
{
    return a.GetDouble1D(i);
}

class SetManagerTest : public testing::Test {
protected:
    SetManagerTest()
    {
        app.InitMainWindow();
        (void)Sets().EnsureSet(3);
    }
    void TearDown() override
    {
        if (ZuwsDialog* d = Manager(); d && d->IsCreated())
            d->Destroy(IDCANCEL);
    }

    DataSetStore& Sets() { return app.Client()->Sets(); }
    QuelmoData& S(int n) { return *Sets().GetSet(static_cast<uint32_t>(n)); }
    Quelmo& Client() { return *app.Client(); }
    ZuwsDialog* Manager() { return static_cast<ZuwsDialog*>(ClientSetDialogs(Client()).ModelessDialogRequest(0, 1, 0)); }
    bool Open() { return ClientSetDialogs(Client()).ModelessDialogRequest(0, 0, 0) != nullptr; }
    bool Checked()
    {
        CommandEnabler ce(7192);
        Client().EnableCommand(ce);
        return ce.checked;
    }
    void Curve(int n, int count, double scale = 1)
    {
        S(n).X = Count(count, scale);
        S(n).Y = Count(count, scale);
        S(n).Set2D(true);
    }
    void Type(int id, const char* text)
    {
        auto* edit = qobject_cast<QLineEdit*>(FindCtrl(Manager(), id));
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        edit->setModified(true);
    }
    // A user's click on a row of a manager's list.
    void ChooseRow(int listId, int32_t key)
    {
        auto* list = static_cast<DListBox*>(FindCtrl(Manager(), listId));
        for (int row = 0; row < list->count(); ++row)
            if (list->KeyAt(row) == key)
                list->setCurrentRow(row);
    }
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    QuelmoApp app{{"orvanex"}};
};

}  // namespace

TEST_F(SetManagerTest, CommandAndRequestsOpenPlaceAndCloseIt)
{
    EXPECT_EQ(ClientSetDialogs(Client()).ModelessDialogRequest(0, 1, 0), nullptr);
    Client().HandleCommand(7192, 0, nullptr);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Checked());
    EXPECT_EQ(Manager()->Page(), 2);
    Client().HandleCommand(7192, 0, nullptr);
    EXPECT_FALSE(Open());
    EXPECT_FALSE(Checked());
    ZuwsDialog* kept = Manager();
    ASSERT_NE(kept, nullptr);  // the object lives on

    // type: 2 opens (the existing object), 0 answers while open, 3 closes,
    // 5 toggles, 6 forgets the start.
    struct Step {
        int type;
        bool openAfter;
    };
    for (const Step& s : {Step{2, true}, Step{0, true}, Step{3, false}, Step{0, false}, Step{5, true}, Step{5, false}}) {
        HDialog* answer = ClientSetDialogs(Client()).ModelessDialogRequest(0, s.type, 0, PackPosition(40, 30));
        EXPECT_EQ(Open(), s.openAfter) << s.type;
        if (s.type == 0)
            EXPECT_EQ(answer != nullptr, s.openAfter);
        else
            EXPECT_EQ(answer, kept) << s.type;
    }
    EXPECT_EQ(kept->Position(), PackPosition(40, 30));
    // The section dialog is never made by request.
    EXPECT_EQ(ClientSetDialogs(Client()).ModelessDialogRequest(1, 2, 0), nullptr);

    // A data view's 6676 opens page 0 at its set.
    Curve(3, 4);
    ClientSetDialogs(Client()).OpenSetManager(PackStart(3, 0));
    ASSERT_TRUE(Open());
    EXPECT_EQ(Manager()->Page(), 0);
    EXPECT_EQ(Manager()->CurrentSet(), 3);
    EXPECT_EQ(FromQ(Manager()->windowTitle()), "Datensatz 4: ");
}

// The set's colour button on the graphics page is reached by its access
// letter, which its face underlines rather than draws.
TEST_F(SetManagerTest, TheColourButtonOpensItsPaletteByItsAccessLetter)
{
    Curve(1, 5);
    Client().HandleCommand(7192, 0, nullptr);
    ASSERT_TRUE(Open());
    ASSERT_EQ(Manager()->Page(), 2);
    auto* colour = dynamic_cast<ColorIndexPicker*>(FindCtrl(Manager(), kColour));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(FromQ(colour->text()), " &Farbe ");
    Settle();
    ASSERT_TRUE(colour->isVisible());
    QApplication::setActiveWindow(Manager()->window());
    QTest::keyClick(Manager(), Qt::Key_F, Qt::AltModifier);
    // The button clicks itself once its press has been shown.
    QTRY_VERIFY_WITH_TIMEOUT(colour->Popup()->isVisible(), 2000);
    colour->Popup()->hide();
}

TEST_F(SetManagerTest, CountsTypedAreAppliedWhenTheUserLeavesTheSetAndSaysYes)
{
    // An empty set made a curve of 100 zeros; a curve that had 100 keeps
    // its values.
    Curve(1, 3);
    Curve(2, 100);
    for (int n : {0, 2}) {
        SCOPED_TRACE(n);
        ClientSetDialogs(Client()).OpenSetManager(PackStart(n, 0));
        ASSERT_TRUE(Open());
        ModalDriver::ClickCtrl(Manager(), kForm + 1);  // 2D
        ASSERT_TRUE(static_cast<QAbstractButton*>(FindCtrl(Manager(), kForm + 1))->isChecked());
        Type(kCountX, "100");
        prompts.Clear();
        prompts.QueueAnswer(IDYES);
        ChooseRow(kSetList, 1);
        ASSERT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_EQ(prompts.Boxes()[0].text, "Eingegebene Dimensionsdaten auf den ausgewählten Datensatz anwenden?");
        EXPECT_EQ(prompts.Boxes()[0].caption, "Datensatzverwaltung:");
        ASSERT_EQ(S(n).X.GetSize1D(), 100u);
        ASSERT_EQ(S(n).Y.GetSize1D(), 100u);
        EXPECT_EQ(At(S(n).X, 99), n == 0 ? 0 : 100);
        EXPECT_EQ(At(S(n).Y, 0), n == 0 ? 0 : 1);
        EXPECT_EQ(Manager()->CurrentSet(), 1);
    }

    // Cancel keeps the set and the entries.
    Type(kCountX, "7");
    prompts.QueueAnswer(IDCANCEL);
    ChooseRow(kSetList, 0);
    EXPECT_EQ(Manager()->CurrentSet(), 1);
    EXPECT_EQ(S(1).X.GetSize1D(), 3u);
}

// Opened again on the form page, the manager shows the counts it filled in
// itself: closing asks nothing until the user types one.
TEST_F(SetManagerTest, ReopenedItAsksOnlyAboutCountsTheUserTyped)
{
    Curve(2, 5);
    ClientSetDialogs(Client()).OpenSetManager(PackStart(2, 0));
    ASSERT_TRUE(Open());
    ASSERT_EQ(Manager()->Page(), 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ClientSetDialogs(Client()).ModelessDialogRequest(0, 3, 0);
        Settle();
        EXPECT_FALSE(Open());
        ClientSetDialogs(Client()).ModelessDialogRequest(0, 2, 0, PackPosition(40, 30));
        Settle();
        ASSERT_TRUE(Open());
        EXPECT_EQ(Manager()->CurrentSet(), 2);
    }
    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes().front().text;

    Type(kCountX, "7");
    prompts.QueueAnswer(IDCANCEL);
    ClientSetDialogs(Client()).ModelessDialogRequest(0, 3, 0);
    Settle();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Eingegebene Dimensionsdaten auf den ausgewählten Datensatz anwenden?");
    EXPECT_TRUE(Open()) << "cancelled: the entries stay";
}

TEST_F(SetManagerTest, AGridBeyondTheLimitIsRefusedWithTheExamples)
{
    Curve(0, 4);
    ClientSetDialogs(Client()).OpenSetManager(PackStart(0, 0));
    ASSERT_TRUE(Open());
    ModalDriver::ClickCtrl(Manager(), kForm + 1 + 2);  // 3D-Fläche
    Type(kCountX, "30000");
    Type(kCountY, "30000");
    ModalDriver::ClickCtrl(Manager(), kApplyDims);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Die maximale Zahl von Elementen eines Arrays beträgt 536870911:\n   z.B. 30000 x 17895  oder  17895 x 30000.");
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler in der Datensatzverwaltung:");
    EXPECT_EQ(S(0).X.GetSize1D(), 4u);
    EXPECT_TRUE(S(0).Z.IsEmpty());
}

TEST_F(SetManagerTest, TransfersByReferenceShareAndBySectionCopyWhatIsVisible)
{
    Curve(0, 10);
    S(0).X.SetDimRangeArgs(2, 5, 1, 0);
    Curve(1, 4, 10);
    ClientSetDialogs(Client()).OpenSetManager(PackStart(1, 1));
    ASSERT_TRUE(Open());
    ChooseRow(kSecondList, 0);
    EXPECT_TRUE(FindCtrl(Manager(), 11550)->isEnabled());

    ModalDriver::ClickCtrl(Manager(), kModeSub);
    ModalDriver::ClickCtrl(Manager(), 11549);  // X < X
    ASSERT_EQ(S(1).X.GetSize1D(), 5u);
    EXPECT_EQ(At(S(1).X, 0), 3);
    EXPECT_EQ(At(S(1).X, 4), 7);
    EXPECT_FALSE(S(1).X.SharesBuffer(S(0).X));

    ModalDriver::ClickCtrl(Manager(), kModeRef);
    EXPECT_EQ(Manager()->CopyMode(), 2);
    ModalDriver::ClickCtrl(Manager(), 11550);  // Y < X
    EXPECT_TRUE(S(1).Y.SharesBuffer(S(0).X));
    Settle();
    Manager()->SelectPage(0);
    EXPECT_TRUE(FindCtrl(Manager(), kCountY)->styleSheet().contains("blue"));
    EXPECT_EQ(FromQ(static_cast<QLabel*>(FindCtrl(Manager(), kElements))->text()), "Elemente (Ausschnitt, Referenz)");

    // A set into itself in every mode leaves it whole.
    for (int mode : {kModeAll, kModeSub, kModeRef}) {
        ChooseRow(kSecondList, 1);
        ModalDriver::ClickCtrl(Manager(), mode);
        ModalDriver::ClickCtrl(Manager(), 11602);  // X < Y
        EXPECT_FALSE(S(1).X.IsEmpty()) << mode;
    }
}

// The paste menu's three ways with a set copied while a section showed part
// of it: data only and data with settings take the whole arrays, "Nur
// &Ausschnitt der Daten einfügen" only the section.
TEST_F(SetManagerTest, PasteMenuTakesTheWholeSetOrOnlyItsSection)
{
    struct Case {
        int command;
        uint32_t count;
    };
    for (const Case c : {Case{kPasteData, 10}, Case{kPasteAll, 10}, Case{kPasteSection, 5}}) {
        Curve(0, 10);
        for (Arry* a : {&S(0).X, &S(0).Y})
            (void)a->SetDimRangeArgs(2, 5, 1, 0);
        ClientSetDialogs(Client()).OpenSetManager(PackStart(0, 1));
        ASSERT_TRUE(Open());
        Manager()->HandleCommand(kCopy, 0, nullptr);
        Manager()->ShowSet(2, false);
        ASSERT_EQ(Manager()->CurrentSet(), 2);
        Manager()->HandleCommand(c.command, 0, nullptr);
        for (Arry* a : {&S(2).X, &S(2).Y}) {
            int32_t extent = 0;
            a->GetExtents(&extent);
            EXPECT_EQ(uint32_t(extent), c.count) << c.command;
            EXPECT_EQ(a->GetElemCount(), 5u) << c.command;
        }
        EXPECT_EQ(At(S(2).Y, 0), 3) << c.command;
        EXPECT_TRUE(prompts.Boxes().empty());
    }
}

TEST_F(SetManagerTest, FoldedStaysFoldedAndUnfoldingReturnsToThePage)
{
    ClientSetDialogs(Client()).OpenSetManager(PackStart(0, 2));
    ASSERT_TRUE(Open());
    Manager()->SelectPage(4);
    EXPECT_TRUE(Manager()->Folded());
    EXPECT_EQ(FromQ(static_cast<QAbstractButton*>(FindCtrl(Manager(), kFold))->text()), ">>");
    ClientSetDialogs(Client()).ToggleSetManager();
    EXPECT_FALSE(Open());
    ClientSetDialogs(Client()).ToggleSetManager();
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Manager()->Folded());
    ModalDriver::ClickCtrl(Manager(), kFold);
    EXPECT_FALSE(Manager()->Folded());
    EXPECT_EQ(Manager()->Page(), 2);
}

// The system menu's Minimize folds the manager to its caption strip and
// Maximize opens it again at the page it showed; neither leaves the window
// minimised or maximised.
TEST_F(SetManagerTest, MinimizeFoldsAndMaximizeUnfolds)
{
    ClientSetDialogs(Client()).OpenSetManager(PackStart(0, 2));
    ASSERT_TRUE(Open());
    Manager()->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(Manager()->Folded());
    EXPECT_EQ(Manager()->Page(), 5);
    EXPECT_FALSE(Manager()->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(FindCtrl(Manager(), kSetList)->isVisibleTo(Manager()));
    Manager()->setWindowState(Qt::WindowMaximized);
    EXPECT_FALSE(Manager()->Folded());
    EXPECT_EQ(Manager()->Page(), 2);
    EXPECT_FALSE(Manager()->windowState() & Qt::WindowMaximized);
}

// Becoming active over an MDI child starts timer 1, whose tick stops it
// and hands the client its menu back; without a child no timer runs.
TEST_F(SetManagerTest, ActivationOverAChildStartsTheFocusTimer)
{
    Curve(0, 5);
    ClientSetDialogs(Client()).ToggleSetManager();
    ASSERT_TRUE(Open());
    QEvent activation(QEvent::ActivationChange);
    QApplication::setActiveWindow(Manager());
    QApplication::sendEvent(Manager(), &activation);
    EXPECT_FALSE(Manager()->HasTimer(kActivationTimer)) << "no child";
    DataFrame* view = Client().ShowSetInDataView(0, true);
    ASSERT_NE(view, nullptr);
    Client().ActivateChild(view);
    Settle();
    ASSERT_NE(Client().ActiveChild(), nullptr);
    QApplication::setActiveWindow(Manager());
    QApplication::sendEvent(Manager(), &activation);
    ASSERT_TRUE(Manager()->isActiveWindow());
    EXPECT_TRUE(Manager()->HasTimer(kActivationTimer));
    Manager()->HandleTimer(kActivationTimer);
    EXPECT_FALSE(Manager()->HasTimer(kActivationTimer));
}

// The help bitmaps answer a click with the manager's context help.
TEST_F(SetManagerTest, HelpBitmapsGiveTheContextHelpOnAClick)
{
    RecordingHelpPort help;
    HelpScope scope(help);
    ClientSetDialogs(Client()).OpenSetManager(PackStart(0, 1));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Manager(), 30000));
    for (int id : {kHelpGlyphTransfer, kHelpGlyph}) {
        help.requests.clear();
        QWidget* glyph = FindCtrl(Manager(), id);
        ASSERT_NE(glyph, nullptr) << id;
        ASSERT_TRUE(glyph->isVisible()) << id;
        QTest::mouseClick(glyph, Qt::LeftButton);
        ASSERT_EQ(help.requests.size(), 1u) << id;
        EXPECT_EQ(help.requests[0].topic, kHelpTopic) << id;
        EXPECT_EQ(help.requests[0].command, 17) << id;  // the help of a control
    }
}

// The grid page: a right click opens the grid's own menu, and the first
// stored cell shows the set again everywhere, marked as not saved.
TEST_F(SetManagerTest, TheGridsMenuAndItsFirstStoredCellReachTheSet)
{
    Curve(1, 4);
    ClientSetDialogs(Client()).OpenSetManager(PackStart(1, 3));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Manager(), 30000));
    DSetGrid* grid = Manager()->Grid();
    ASSERT_TRUE(grid->isVisible());
    std::vector<std::string> items;
    QTimer::singleShot(0, [&items] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            for (QAction* a : popup->actions())
                if (!a->isSeparator())
                    items.push_back(FromQ(a->text()));
            popup->close();
        }
    });
    QTest::mousePress(grid->Cells(), Qt::RightButton, {}, QPoint(30, 8));
    EXPECT_FALSE(items.empty());

    EXPECT_FALSE(S(1).flags & CSF_Modified);
    grid->SetCell(0, 1, 42.5);
    EXPECT_EQ(At(S(1).X, 0), 42.5);
    EXPECT_TRUE(S(1).flags & CSF_Modified);
}

TEST_F(SetManagerTest, EscEndsADragOnlyAndClosesOtherwise)
{
    Curve(0, 3);
    ClientSetDialogs(Client()).ToggleSetManager();
    ASSERT_TRUE(Open());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Manager(), 30000));
    DListBox* list = Manager()->SetList();
    const QRect row = list->visualItemRect(list->item(0));
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ASSERT_GE(list->DragState(), DRAG_PRESSED);
    QTest::keyClick(Manager(), Qt::Key_Escape);
    EXPECT_TRUE(Open());
    EXPECT_LT(list->DragState(), DRAG_PRESSED);
    QTest::keyClick(Manager(), Qt::Key_Escape);
    EXPECT_FALSE(Open());
}

TEST_F(SetManagerTest, SetsDeletedElsewhereRefreshTheListThroughTheTimer)
{
    (void)Sets().EnsureSet(4);
    ClientSetDialogs(Client()).OpenSetManager(PackStart(4, 0));
    ASSERT_TRUE(Open());
    const int before = Manager()->SetList()->count();
    ASSERT_TRUE(Sets().DeleteSets(3, 2));
    EXPECT_NE(Manager()->PendingRefresh(), 0u);
    Settle();
    EXPECT_EQ(Manager()->PendingRefresh(), 0u);
    EXPECT_EQ(Manager()->SetList()->count(), before - 2);
    EXPECT_EQ(Manager()->CurrentSet(), 2);

    // A name given elsewhere renews its row; a move reorders the rows.
    auto row = [&](int r) { return FromQ(Manager()->SetList()->item(r)->text()); };
    ASSERT_TRUE(Sets().SetSetName(0, "Neu"));
    Settle();
    EXPECT_NE(row(0).find("Neu"), std::string::npos) << row(0);
    ASSERT_TRUE(Sets().MoveSets(0, 2, 1));
    Settle();
    EXPECT_EQ(row(0).find("Neu"), std::string::npos) << row(0);
    EXPECT_NE(row(1).find("Neu"), std::string::npos) << row(1);
}

TEST_F(SetManagerTest, PlotSelectionByCommandAndByTheExportQuestion)
{
    Curve(0, 6);
    int32_t plotId = 0;
    PlotFrame* before = Client().NewPlotWindow(new Diagram(DT_2D), "Ziel", &plotId);
    ASSERT_NE(before, nullptr);
    // 7179's Yes leads to the plot selection; 7496 opens it at once and
    // "Übernehmen" builds the marked set's curve in the chosen diagram.
    std::vector<std::string> captions;
    ModalDriver driver;
    driver.Then([&](QWidget* modal) {
        captions.push_back(FromQ(modal->windowTitle()));
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    prompts.QueueAnswer(IDYES);
    Client().HandleCommand(7179, 0, nullptr);
    driver.Then([&](QWidget* modal) {
        captions.push_back(FromQ(modal->windowTitle()));
        auto* d = dynamic_cast<PAuswahlDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->Panel().SelectKeys({0});
        ModalDriver::ClickCtrl(modal, PAuswahlIds::kMark);
        // The new diagram's dialog opens from the apply: the driver meets it
        // once this action has returned.
        QTimer::singleShot(0, modal, [modal] { ModalDriver::ClickCtrl(modal, CM_APPLY); });
    });
    driver.Then([](QWidget* modal) { ModalDriver::ClickCtrl(modal, IDOK); });
    driver.Then([&](QWidget* modal) {
        auto* d = dynamic_cast<PAuswahlDialog*>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->Panel().AnyMarked());
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    Client().HandleCommand(7496, 0, nullptr);
    EXPECT_EQ(captions, (std::vector<std::string>{"Plotkurven auswählen", "Plotkurven auswählen"}));
    auto* plot = dynamic_cast<PlotFrame*>(Client().PlotWindowById(plotId + 1));
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->PlotView()->diagrams.Count(), 1);
    EXPECT_EQ(plot->PlotView()->diagrams.GetDiagram(0)->CurveCount(), 1);
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
