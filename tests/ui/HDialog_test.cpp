/*
 * Runs real dialogs through opening, closing, focus, placement, help, keyboard shortcuts, list
 * selection and menu buttons, and checks what comes out of them. A modal dialog or an open menu
 * blocks its caller, so those tests queue a step in the ModalDriver first, and the step acts from
 * inside the loop. Modeless tests show the dialog, send it keys or messages directly and end with
 * Destroy. Owner records what reaches the parent and TestDialog what reaches the dialog itself,
 * while message boxes and help requests land in the fixture's scripted prompts and recording help
 * port. The main window, help context and menu builder are set through free functions, so tests
 * that change them put them back.
 */
#include "ui/HDialog.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "platform/WinDefs.h"
#include "ui/HListBox.h"
#include "ui/MenuButton.h"

namespace ORV_UNITY_ID {

namespace {

// A parent window recording the messages and keys that reach it.
class Owner : public QWidget, public PWindow {
public:
    // QWidget comes first among the bases, so the widget part is already built when PWindow
    // receives the pointer.
    Owner() : PWindow(this) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wp, intptr_t lp) override
    {
        if (msg == UM_DIALOGCLOSED)
            closed.push_back(wp);
        return 0;
    }
    void HandleCommand(int id, int code, QObject*) override { commands.push_back(id); }
    void keyPressEvent(QKeyEvent* e) override
    {
        // The base class isn't called, so a key ends here. Both vectors grow together, so the same
        // index in keys and modifiers means the same key press.
        keys.push_back(e->key());
        modifiers.push_back(e->modifiers());
    }
    std::vector<uintptr_t> closed;
    std::vector<Qt::KeyboardModifiers> modifiers;
    std::vector<int> commands;
    std::vector<int> keys;
};

// A dialog with the shared buttons, recording its commands.
class TestDialog : public HDialog {
public:
    // The buttons sit along the top and bottom edges, which leaves the middle free for the fields
    // and lists that single tests add.
    TestDialog(QWidget* parent, const DialogDescr& d = DialogDescr{}, const LayoutEntry* t = nullptr)
        : HDialog(parent, d, t)
    {
        resize(300, 200);
        AddButton(IDOK, "OK")->setGeometry(10, 160, 60, 25);
        AddButton(IDCANCEL, "Abbrechen")->setGeometry(80, 160, 80, 25);
        AddButton(CM_APPLY, "&Übernehmen")->setGeometry(170, 160, 80, 25);
        AddButton(CM_HELPBUTTON, "&Hilfe")->setGeometry(10, 10, 60, 25);
    }
    void HandleCommand(int id, int code, QObject* sender) override
    {
        // The command is recorded before the base class acts on it, so the list also holds
        // commands that close the dialog.
        commands.emplace_back(id, code);
        HDialog::HandleCommand(id, code, sender);
    }
    bool CanClose() override
    {
        // The count shows whether validation was asked for at all, which the answer alone can't: a
        // close that skips CanClose leaves it unchanged.
        ++canCloseCalls;
        return allowClose;
    }
    void RestoreInitial() override { ++restored; }
    std::vector<std::pair<int, int>> commands;
    int canCloseCalls = 0;
    bool allowClose = true;
    int restored = 0;
};

// Prompts and help port are declared before their scopes, so each scope ends while its object
// still exists. TearDown fails a test whose modal step timed out, even when its other checks
// passed.
struct HDialogTest : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    RecordingHelpPort help;
    HelpScope helpScope{help};
    ModalDriver driver;
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

} // namespace

TEST_F(HDialogTest, ExecuteReturnsTheCloseCodeAndTellsTheParentOnce)
{
    Owner owner;
    TestDialog dlg(&owner);
    // The step has to be queued before Execute, which returns only after the dialog has closed.
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(dlg.canCloseCalls, 1);
    // One element means one notice, although the dialog object is still alive here. The value 1
    // stands for a window that existed and a close code other than 0.
    EXPECT_EQ(owner.closed, std::vector<uintptr_t>{1});
    EXPECT_FALSE(dlg.IsCreated());
}

TEST_F(HDialogTest, CancelClosesWithoutValidatingAndOkWaitsForCanClose)
{
    TestDialog dlg(nullptr);
    dlg.allowClose = false;
    driver.Then([&](QWidget* w) {
        ModalDriver::ClickCtrl(w, IDOK);  // refused by CanClose
        EXPECT_TRUE(w->isVisible());
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    // OK asked CanClose once and was refused. The count is still 1 after Cancel, so Cancel closed
    // the dialog without asking.
    EXPECT_EQ(dlg.canCloseCalls, 1);
}

TEST_F(HDialogTest, DialogClosedNoticeCarriesWindowAndCodeBits)
{
    // The notice's value is made of two bits: bit 0 is set when the window had been created, bit 1
    // when the close code was 0. A shown dialog closed with 0 therefore gives 1 + 2 = 3, and one
    // that was never created gives 2.
    Owner owner;
    {
        TestDialog neverCreated(&owner);
        // Destroy(0) sends the notice and the destructor at the end of the block doesn't repeat
        // it, so the list holds a single 2.
        neverCreated.Destroy(0);
    }
    EXPECT_EQ(owner.closed, std::vector<uintptr_t>{2});
    owner.closed.clear();
    {
        TestDialog shown(&owner);
        shown.ShowModeless();
        shown.Destroy(0);
    }
    EXPECT_EQ(owner.closed, std::vector<uintptr_t>{3});
    owner.closed.clear();
    {
        // Destroyed with the object, never created: code 0.
        TestDialog dropped(&owner);
    }
    EXPECT_EQ(owner.closed, std::vector<uintptr_t>{2});
    owner.closed.clear();
    {
        // A window that never existed, closed with a non-zero code: nothing.
        TestDialog quiet(&owner);
        // The destructor stays silent here too. Without the earlier Destroy it would have sent a
        // 2, as in the block above, so Destroy settles the matter even for a window that was never
        // created.
        quiet.Destroy(IDCANCEL);
    }
    EXPECT_TRUE(owner.closed.empty());
}

TEST_F(HDialogTest, FocusRequestByItemIdOrByWindowAndNotForAWindowThatIsGone)
{
    TestDialog dlg(nullptr);
    auto* first = new QLineEdit(&dlg);
    dlg.AddCtrl(first, 1305);
    auto* second = new QLineEdit(&dlg);
    auto* doomed = new QLineEdit(&dlg);
    dlg.ShowModeless();
    // Qt reports a focus widget only for the active window, so the focus checks below would fail
    // if they ran before activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, 30000));
    // With a non-zero first parameter the request names an item id. With 0, as below, the target
    // is the widget carried in the payload.
    SendMessageTo(&dlg, UM_SETDLGFOCUS, 1305, 0);
    EXPECT_EQ(QApplication::focusWidget(), first);
    QPointer<QWidget> target(second);
    SendPayloadTo(&dlg, UM_SETDLGFOCUS, 0, target);
    EXPECT_EQ(QApplication::focusWidget(), second);
    // Posted for a control that is destroyed before the request arrives.
    PostPayloadTo(&dlg, UM_SETDLGFOCUS, 0, QPointer<QWidget>(doomed));
    delete doomed;
    // The QPointer in the queued message became null when the field was deleted, so delivering the
    // message now leaves the focus where it was. A raw pointer would dangle at this point.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), second);
    dlg.Destroy(IDCANCEL);
}

TEST_F(HDialogTest, AutoApplyHidesCancelAndDisablesApply)
{
    Owner owner;
    TestDialog dlg(&owner);
    dlg.SetAutoApply(true);
    dlg.ShowModeless();
    EXPECT_TRUE(dlg.Item(IDCANCEL)->isHidden());
    EXPECT_FALSE(dlg.Item(CM_APPLY)->isEnabled());
    CommandEnabler ce(CM_AUTOAPPLY);
    dlg.EnableCommand(ce);
    EXPECT_EQ(ce.checked, 1);
    // The command toggles: auto-apply was on, so this turns it off and brings back both Cancel and
    // Apply.
    dlg.HandleCommand(CM_AUTOAPPLY, 0, nullptr);
    EXPECT_FALSE(dlg.AutoApply());
    EXPECT_FALSE(dlg.Item(IDCANCEL)->isHidden());
    EXPECT_TRUE(dlg.Item(CM_APPLY)->isEnabled());
    // Applying goes through CanClose, so one more call is the visible sign of it. The check uses
    // the difference because earlier steps may have counted too.
    int before = dlg.canCloseCalls;
    dlg.HandleCommand(CM_AUTOAPPLY, 0, nullptr);  // turning it on applies at once
    EXPECT_EQ(dlg.canCloseCalls, before + 1);
    dlg.HandleCommand(CM_RESTORE, 0, nullptr);
    EXPECT_EQ(dlg.restored, 1);
    dlg.Destroy(IDCANCEL);
}

TEST_F(HDialogTest, ExecuteCentresOnTheMainWindow)
{
    QWidget mainWin;
    mainWin.setGeometry(100, 50, 600, 400);
    mainWin.show();
    SetAppMainWindow(&mainWin);
    TestDialog dlg(nullptr);
    QPoint centre;
    // The position is taken inside the step, while the dialog is open, because Execute destroys
    // its window before it returns.
    driver.Then([&](QWidget* w) {
        centre = w->frameGeometry().topLeft() + QPoint(w->frameGeometry().width() / 2,
                                                        w->frameGeometry().height() / 2);
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    dlg.Execute();
    // mainWin is a local widget, so the registered pointer must be cleared before the test ends or
    // later dialogs would centre on a destroyed window.
    SetAppMainWindow(nullptr);
    QRect m = mainWin.frameGeometry();
    // Halving whole pixels can round differently for the two frames, hence the tolerance of 1.
    EXPECT_NEAR(centre.x(), m.left() + m.width() / 2, 1);
    EXPECT_NEAR(centre.y(), m.top() + m.height() / 2, 1);
}

TEST(PlacedPosition, AnchorsAlignsAndKeepsOnScreen)
{
    // As the cases show, bits 2-3 pick the reference's horizontal anchor, bits 4-5 its vertical
    // one, and bits 6-7 and 8-9 the dialog's own point placed there: 1 is the centre, 2 left or
    // top, 3 right or bottom. An axis without an anchor keeps the dialog's own coordinate, as with
    // y = 7.
    const QSize screen(1000, 800);
    const QRect ref(600, 100, 300, 200);
    const QRect dlg(5, 7, 200, 100);
    struct Case { int flags; bool hasRef; QPoint expected; };
    // Worked through: the reference's right edge is 600 + 300 = 900, and a dialog 200 wide would
    // end at 1100, so it is pushed back to 800. With bit 12 it flips to the other side instead,
    // 600 - 200 = 400. Centred, it lands at 750 - 100 = 650 and 200 - 50 = 150.
    const Case cases[] = {
        {0, true, {5, 7}},                                       // no placement bits
        {3413, true, {650, 150}},                                // centred on the reference
        {(3 << 2) | (2 << 4) | (1 << 10), true, {800, 100}},     // right of it: too far, pushed back
        {(3 << 2) | (2 << 4) | (2 << 6) | (1 << 10) | (1 << 12), true, {400, 100}},  // flipped left
        {(2 << 2) | (3 << 6) | (1 << 10), true, {400, 7}},       // right edge at its left
        {(1 << 2) | (1 << 4) | (1 << 6) | (1 << 8), false, {400, 350}},  // centre of the screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacedPosition(c.flags, dlg, c.hasRef ? ref : QRect(QPoint(), screen), c.hasRef, screen),
                  c.expected)
            << c.flags;
    // Left of a reference at the screen's left edge: flipped to its right.
    const QRect leftRef(50, 100, 100, 100);
    int leftFlags = (2 << 2) | (3 << 6) | (1 << 10) | (1 << 12);
    // The right edge at x = 50 would put the dialog at 50 - 200 = -150, so it goes to the
    // reference's right edge, 50 + 100 = 150.
    EXPECT_EQ(PlacedPosition(leftFlags, dlg, leftRef, true, screen).x(), 150);
}

TEST_F(HDialogTest, CtrlF1UsesTheDialogMapThenTheCommonMap)
{
    // The pair of zeros ends the map, so a map without it would be read past its last entry.
    static const HelpMap ownMap[] = {{1305, 7001}, {0, 0}};
    DialogDescr d;
    d.helpTopic = 6000;
    d.helpMap = ownMap;
    TestDialog dlg(nullptr, d);
    auto* edit = new QLineEdit(&dlg);
    dlg.AddCtrl(edit, 1305);
    dlg.ShowModeless();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, 30000));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1, Qt::ControlModifier);
    dlg.Item(CM_APPLY)->setFocus();
    QTest::keyClick(dlg.Item(CM_APPLY), Qt::Key_F1, Qt::ControlModifier);
    dlg.Item(IDOK)->setFocus();
    QTest::keyClick(dlg.Item(IDOK), Qt::Key_F1, Qt::ControlModifier);  // in no map
    QTest::keyClick(dlg.Item(IDOK), Qt::Key_F1);
    std::vector<int> topics;
    for (auto& r : help.requests)
        topics.push_back(r.topic);
    // The field is found in the dialog's own map (7001) and Apply in the common one (5006). OK is
    // in neither and falls back to the dialog's helpTopic, 6000, which plain F1 on OK gives as
    // well.
    EXPECT_EQ(topics, (std::vector<int>{7001, 5006, 6000, 6000}));
    dlg.Destroy(IDCANCEL);
}

TEST_F(HDialogTest, HelpRequestsForSharedControlsUseTheCommonMap)
{
    static const HelpMap ownMap[] = {{1111, 9999}, {1305, 7001}, {0, 0}};
    DialogDescr d;
    d.helpMap = ownMap;
    TestDialog dlg(nullptr, d);
    dlg.AddCtrl(new QLineEdit(&dlg), 1305);
    SendMessageTo(&dlg, WM_HELP, CM_APPLY, 0);
    SendMessageTo(&dlg, WM_HELP, 1305, 0);
    SendMessageTo(&dlg, WM_CONTEXTMENU, 1305, 0);
    // The IDHELP button takes its topic from the current help context and not from a map, so 4242
    // is set before its request and cleared afterwards for the tests that follow.
    SetCurrentHelpContext(4242);
    dlg.AddButton(IDHELP, "Hilfe");
    SendMessageTo(&dlg, WM_HELP, IDHELP, 0);
    SetCurrentHelpContext(0);
    ASSERT_EQ(help.requests.size(), 4u);
    EXPECT_EQ(help.requests[0].topic, 5006);
    EXPECT_EQ(help.requests[1].topic, 7001);
    EXPECT_EQ(help.requests[2].command, HH_TP_HELP_CONTEXTMENU);
    EXPECT_EQ(help.requests[3].topic, 4242);
}

TEST_F(HDialogTest, HelpTextShownWhenThereIsNoTopic)
{
    DialogDescr d;
    d.helpText = "Wählen Sie die Bilder aus.";
    // The description has a text but no topic, so the help button opens a message box, titled like
    // the dialog, and sends no request to the help port.
    TestDialog dlg(nullptr, d);
    dlg.setWindowTitle("Auswahl");
    dlg.HandleCommand(CM_HELPBUTTON, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Auswahl");
    EXPECT_NE(prompts.Boxes()[0].text.find("Wählen Sie die Bilder aus."), std::string::npos);
    EXPECT_TRUE(help.requests.empty());
}

TEST_F(HDialogTest, CtrlShortcutsReachTheParentAsKeysExceptClipboardKeys)
{
    Owner owner;
    TestDialog dlg(&owner);
    auto* edit = new QLineEdit(&dlg);
    dlg.ShowModeless();
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_7, Qt::ControlModifier);
    // Ctrl+X needs a selection to cut. The empty field at the end proves the field handled the key
    // itself, and the missing entry in owner.keys proves it went no further.
    edit->setText("abc");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.keys, (std::vector<int>{66, '7'}));
    // The parent gets them as Ctrl shortcuts, not as plain letters.
    EXPECT_EQ(owner.modifiers, (std::vector<Qt::KeyboardModifiers>(2, Qt::ControlModifier)));
    EXPECT_EQ(edit->text(), "");  // Ctrl+X cut in the dialog
    dlg.Destroy(IDCANCEL);
}

// The keys of one dialog: shortcuts typed on a button and in a text field,
// and the field's own editing keys. A modal dialog passes nothing on; a
// modeless one passes the shortcuts but leaves select-all and undo to the field.
TEST_F(HDialogTest, ModalDialogsPassNoShortcutAndTextFieldsKeepTheirEditingKeys)
{
    const struct {
        bool modal;
        std::vector<int> forwarded;
    } cases[] = {{true, {}}, {false, {'B', '7', 'A', 'Z'}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modal ? "modal" : "modeless");
        Owner owner;
        TestDialog dlg(&owner);
        auto* edit = new QLineEdit(&dlg);
        edit->setGeometry(10, 50, 200, 25);
        std::string selected, replaced, undone;
        // The walk is a lambda because the modal case must run it from within Execute, while the
        // modeless case calls it directly. Both then get exactly the same keys.
        const auto walk = [&](QWidget*) {
            edit->setFocus();
            QTest::keyClicks(edit, "M 42 Orion");
            QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_7, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            selected = FromQ(edit->selectedText());
            QTest::keyClicks(edit, "Trapez");
            replaced = FromQ(edit->text());
            // A single undo must take back the whole replacement, from "Trapez" to the complete
            // old text, not just the last letter.
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            undone = FromQ(edit->text());
            // The same keys with the focus on a button.
            QWidget* ok = FindCtrl(&dlg, IDOK);
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(ok, Qt::Key_Z, Qt::ControlModifier);
            QCoreApplication::processEvents();
        };
        if (c.modal) {
            driver.Then([&](QWidget* w) {
                walk(w);
                ModalDriver::ClickCtrl(w, IDCANCEL);
            });
            dlg.Execute();
        } else {
            dlg.ShowModeless();
            // The window is made active so that setFocus in the walk takes effect at once. The
            // modal case needs no such call here.
            QApplication::setActiveWindow(&dlg);
            walk(&dlg);
            dlg.Destroy(IDCANCEL);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(owner.keys, c.forwarded);
        EXPECT_EQ(selected, "M 42 Orion");
        EXPECT_EQ(replaced, "Trapez");
        EXPECT_EQ(undone, "M 42 Orion");
    }
}

TEST_F(HDialogTest, AltDigitsSelectFromTheTopRowOfAList)
{
    TestDialog dlg(nullptr);
    auto* list = new HListBox(&dlg, 1305);
    list->setGeometry(10, 40, 200, 100);
    for (int i = 0; i < 60; ++i)
        list->addItem(QString("Zeile %1").arg(i));
    dlg.SetSelectionList(list);
    dlg.ShowModeless();
    // Scrolling is done after the dialog is shown, when the list has its real size. Sixty rows
    // leave enough below row 20 for it to reach the top.
    list->scrollToItem(list->item(20), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(list->TopRow(), 20);
    QTest::keyClick(list, Qt::Key_3, Qt::AltModifier);
    // Digit 1 means the top visible row, so Alt+3 selects row 20 + 2 = 22.
    EXPECT_EQ(list->currentRow(), 22);
    ASSERT_FALSE(dlg.commands.empty());
    // A selection made by shortcut is announced like one made by the user, so the dialog's
    // handlers need no special case for it.
    EXPECT_EQ(dlg.commands.back(), std::make_pair(1305, int(LBN_SELCHANGE)));
    QTest::keyClick(list, Qt::Key_Plus, Qt::AltModifier);
    EXPECT_EQ(list->currentRow(), 23);
    QTest::keyClick(list, Qt::Key_Minus, Qt::AltModifier);
    EXPECT_EQ(list->currentRow(), 22);
    dlg.Destroy(IDCANCEL);
}

TEST_F(HDialogTest, AltStepsFromNoSelectionAndStopAtTheEnd)
{
    TestDialog dlg(nullptr);
    auto* list = new HListBox(&dlg, 1305);
    list->addItems({"a", "b", "c"});
    list->setCurrentRow(-1);
    dlg.SetSelectionList(list);
    dlg.SelectListRow(CM_ALTPLUS);
    EXPECT_EQ(list->currentRow(), 0);
    list->setCurrentRow(2);
    // The count is taken after setCurrentRow, so a command caused by that call isn't mistaken for
    // one sent by the step beyond the end.
    size_t n = dlg.commands.size();
    dlg.SelectListRow(CM_ALTPLUS);  // beyond the last row: nothing
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(dlg.commands.size(), n);
    dlg.SelectListRow(CM_ALTDIGIT_FIRST + 7);  // row 7 does not exist
    EXPECT_EQ(list->currentRow(), 2);
}

TEST_F(HDialogTest, AltDigitInAMultiSelectionListReplacesTheSelection)
{
    TestDialog dlg(nullptr);
    auto* list = new HListBox(&dlg, 1305);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->addItems({"a", "b", "c", "d"});
    list->item(0)->setSelected(true);
    list->item(3)->setSelected(true);
    dlg.SetSelectionList(list);
    // Offset 1 is the second row from the top. Rows 0 and 3 lose their selection, so exactly one
    // selected row remains.
    dlg.SelectListRow(CM_ALTDIGIT_FIRST + 1);
    EXPECT_EQ(list->selectedItems().size(), 1);
    EXPECT_TRUE(list->item(1)->isSelected());
    dlg.SelectListRow(CM_ALTPLUS);  // from the first selected row
    EXPECT_TRUE(list->item(2)->isSelected());
}

TEST_F(HDialogTest, AltDigitInAClosedComboSelectsTheAbsoluteRowWithCode9)
{
    TestDialog dlg(nullptr);
    auto* combo = new QComboBox(&dlg);
    dlg.AddCtrl(combo, 1306);
    combo->addItems({"a", "b", "c", "d"});
    dlg.SetSelectionList(combo);
    // A closed combo box shows no top row to count from, so the offset is the row itself: 2
    // selects "c".
    dlg.SelectListRow(CM_ALTDIGIT_FIRST + 2);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(dlg.commands.back(), std::make_pair(1306, int(CBN_SELENDOK)));
    dlg.SelectListRow(CM_ALTMINUS);
    EXPECT_EQ(combo->currentIndex(), 1);
    // The notification depends on the key: a digit counts as a finished choice (CBN_SELENDOK), a
    // step only as a change (CBN_SELCHANGE).
    EXPECT_EQ(dlg.commands.back(), std::make_pair(1306, int(CBN_SELCHANGE)));
}

TEST_F(HDialogTest, AltDigitLegendAndHotkeys)
{
    TestDialog dlg(nullptr);
    auto* legend = new QLabel(&dlg);
    dlg.AddCtrl(legend, 1136);
    auto* list = new HListBox(&dlg, 1305);
    dlg.SetAltDigitLabel(1136);
    EXPECT_EQ(legend->text(), "");  // no list attached: unchanged
    dlg.SetSelectionList(list);
    list->addItems({"a", "b", "c", "d"});
    dlg.SetAltDigitLabel(1136);
    EXPECT_EQ(CtrlText(legend), "&1 &2 &3 &4 &+");
    for (int i = 0; i < 8; ++i)
        list->addItem("x");
    dlg.SetAltDigitLabel(1136);
    // Twelve rows still give only ten digits, with 0 standing for the tenth row. A shorter list
    // gets one digit per row, as the four above show.
    EXPECT_EQ(CtrlText(legend), "&1 &2 &3 &4 &5 &6 &7 &8 &9 &0 &+");

    // Each character takes one command id and the call returns the first. "rä" uses two ids, so
    // "x" starts at + 2; counting the bytes of a UTF-8 string would give + 3 instead.
    EXPECT_EQ(dlg.AddHotkeys("rä"), CM_FIRST_HOTKEY);
    EXPECT_EQ(dlg.AddHotkeys("x"), CM_FIRST_HOTKEY + 2);
    dlg.ShowModeless();
    QTest::keyClick(list, Qt::Key_R, Qt::AltModifier);
    QTest::keyClick(list, Qt::Key_Adiaeresis, Qt::AltModifier);
    EXPECT_EQ(dlg.commands[dlg.commands.size() - 2].first, CM_FIRST_HOTKEY);
    EXPECT_EQ(dlg.commands.back().first, CM_FIRST_HOTKEY + 1);
    dlg.Destroy(IDCANCEL);
}

TEST_F(HDialogTest, MenuButtonOnItem1112ShowsMenu1116AndSendsTheCommand)
{
    SetMenuResourceBuilder([](int id, QWidget* parent) -> QMenu* {
        if (id != kDialogMenuResource)
            return nullptr;
        auto* m = new QMenu(parent);
        AddCommandItem(m, 4711, "Zurücksetzen", nullptr);
        return m;
    });
    TestDialog dlg(nullptr);
    dlg.AddButton(CM_MENUBUTTON, "Optionen")->setGeometry(200, 10, 90, 25);
    // The button is looked up again after this call, because the id must now lead to a MenuButton
    // in the same rectangle as the plain button added before.
    dlg.AttachMenuButton();
    auto* button = FindCtrlAs<MenuButton>(&dlg, CM_MENUBUTTON);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(200, 10, 90, 25));
    dlg.ShowModeless();
    QRect popup;
    bool downWhileOpen = false;
    driver.Then([&](QWidget* menu) {
        popup = menu->geometry();
        downWhileOpen = button->isDown();
        auto* m = static_cast<QMenu*>(menu);
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(m->actions().first()).center());
    });
    // The press doesn't return until the menu has closed, so the step that reads the popup and
    // clicks its item had to be queued beforehand. Only that step can see the button held down.
    QTest::mousePress(button, Qt::LeftButton);
    // The next test relies on there being no builder, so it is removed here.
    SetMenuResourceBuilder(nullptr);
    EXPECT_TRUE(downWhileOpen);
    EXPECT_FALSE(button->isDown());
    QPoint bottomRight = button->mapToGlobal(QPoint(button->width(), button->height()));
    // The popup hangs from the button's lower right corner. Left plus width is used because
    // QRect::right() is one pixel less than that sum.
    EXPECT_EQ(popup.left() + popup.width(), bottomRight.x());
    EXPECT_EQ(popup.top(), bottomRight.y());
    ASSERT_FALSE(dlg.commands.empty());
    EXPECT_EQ(dlg.commands.back().first, 4711);
    dlg.Destroy(IDCANCEL);
}

TEST_F(HDialogTest, MenuButtonWithoutMenuResourceDoesNothing)
{
    TestDialog dlg(nullptr);
    auto* button = new MenuButton(&dlg, 1112);
    // With no menu to show, the button must not stay pressed, and the driver's count of 0 shows
    // that no popup opened.
    button->SetState(true);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(driver.Acted(), 0);
}

TEST_F(HDialogTest, DialogDestroyedWhileItsMenuButtonMenuIsOpen)
{
    // A message handled in the menu's loop destroys the dialog, the button and
    // its menu: the button's own menu (1116) and a menu loaded by its id (1112).
    SetMenuResourceBuilder([](int id, QWidget* parent) -> QMenu* {
        auto* m = new QMenu(parent);
        AddCommandItem(m, id + 1, "Eintrag", nullptr);
        return m;
    });
    for (bool ownMenu : {true, false}) {
        // The dialog lives on the heap because the queued step deletes it while its menu is still
        // open.
        auto* dlg = new TestDialog(nullptr);
        QPointer<QWidget> guard(dlg);
        MenuButton* button;
        if (ownMenu) {
            dlg->AddButton(CM_MENUBUTTON, "Optionen");
            dlg->AttachMenuButton();
            button = FindCtrlAs<MenuButton>(dlg, CM_MENUBUTTON);
        } else {
            button = new MenuButton(dlg, CM_MENUBUTTON);
        }
        ASSERT_NE(button, nullptr);
        dlg->ShowModeless();
        driver.Then([&](QWidget*) { delete dlg; });
        // When this returns, dlg and button both point to destroyed objects, so only the guard may
        // be looked at. SetState in turn mustn't touch the button or the menu after the loop
        // without checking that they still exist.
        button->SetState(true);
        EXPECT_TRUE(guard.isNull()) << ownMenu;
    }
    SetMenuResourceBuilder(nullptr);
}

}  // namespace ORV_UNITY_ID
