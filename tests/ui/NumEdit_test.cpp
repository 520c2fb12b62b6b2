// The numeric edit controls in a dialog: stepping by keys, scroll bar and
// message 318, pending and written-through values, notifications, the
// input-error box and the focus after it, and the sign box of the check-box
// edits.
#include "ui/NumEditClasses.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <vector>

#include "platform/Controls.h"
#include "platform/QtPrompts.h"
#include "platform/WinDefs.h"
#include "support/CaseNames.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/FormulaScope.h"
#include "ui/HDialog.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kIntMax = 2147483647;

// A dialog recording the commands of its controls.
class EditDialog : public HDialog {
public:
    EditDialog() : HDialog(nullptr, DialogDescr{}) { resize(300, 200); }
    void HandleCommand(int id, int code, QObject* sender) override
    {
        // Recorded before the base class handles it; that handling still runs, so the dialog
        // behaves as usual.
        commands.emplace_back(id, code);
        HDialog::HandleCommand(id, code, sender);
    }
    std::vector<std::pair<int, int>> commands;
};

// A control receiving the change message of the edit after it.
class PrevControl : public QWidget, public PWindow {
public:
    explicit PrevControl(QWidget* parent) : QWidget(parent), PWindow(this) {}
    // Keeps the ids carried in wp of UM_EDITCHANGED messages and answers every message with 0.
    intptr_t HandleMessage(unsigned msg, uintptr_t wp, intptr_t) override
    {
        if (msg == UM_EDITCHANGED)
            received.push_back(static_cast<int>(wp));
        return 0;
    }
    std::vector<int> received;
};

// Edits declared inside a test are destroyed when its body ends, before dlg, and take themselves
// out of their parent; edits made with new belong to dlg. dlg is the last member, so it is
// destroyed while prompts and formulas still exist.
struct NumEditWidget : testing::Test {
    FormulaScope formulas;
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    EditDialog dlg;
    // Needed by tests that send keys or check the focus, since QApplication::focusWidget() is set
    // only in an active window. A failed ASSERT leaves just this function, not the calling test.
    void Show()
    {
        dlg.ShowModeless();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, 30000));
    }
    void TearDown() override
    {
        dlg.Destroy(IDCANCEL);
        EXPECT_FALSE(driver.TimedOut());
    }
};

struct KeyCase {
    const char* name;
    bool dbl;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    double expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Steps start from 5. Shift multiplies by 10 and Ctrl by 0.1, so together they give one unit: the
// double goes to 6. An integer cannot move by 0.1 and takes a whole unit. Ctrl with a page key
// jumps to the limit instead, and with Ctrl held, plus and minus step like the plain arrows.
const KeyCase kKeyCases[] = {
    {"IntUp", false, Qt::Key_Up, Qt::NoModifier, 6},
    {"IntShiftUp", false, Qt::Key_Up, Qt::ShiftModifier, 15},
    {"IntCtrlUp", false, Qt::Key_Up, Qt::ControlModifier, 6},
    {"IntPageUp", false, Qt::Key_PageUp, Qt::NoModifier, 15},
    {"IntShiftPageUp", false, Qt::Key_PageUp, Qt::ShiftModifier, 105},
    {"IntCtrlPageUpToMax", false, Qt::Key_PageUp, Qt::ControlModifier, kIntMax},
    {"IntCtrlPageDownToMin", false, Qt::Key_PageDown, Qt::ControlModifier, -kIntMax},
    {"IntDown", false, Qt::Key_Down, Qt::NoModifier, 4},
    {"IntCtrlPlus", false, Qt::Key_Plus, Qt::ControlModifier, 6},
    {"IntCtrlShiftPlus", false, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 15},
    {"IntCtrlMinus", false, Qt::Key_Minus, Qt::ControlModifier, 4},
    {"DblCtrlUp", true, Qt::Key_Up, Qt::ControlModifier, 5.1},
    {"DblCtrlShiftUp", true, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, 6},
};

// Adds only the parameter interface, because NumEditWidget already derives from testing::Test.
class NumEditKeys : public NumEditWidget, public testing::WithParamInterface<KeyCase> {};

} // namespace

TEST_P(NumEditKeys, StepTheValueFromFive)
{
    const KeyCase& c = GetParam();
    int32_t iv = 5;
    double dv = 5;
    // The dialog owns the edit as its parent. The cast gives both branches a common type.
    NumEditBase* edit = c.dbl ? static_cast<NumEditBase*>(new DblEdit(&dlg, 1276, &dv, -1e9, 1e9))
                              : new IntEdit(&dlg, 1276, &iv, -kIntMax, kIntMax);
    Show();
    QTest::keyClick(edit, c.key, c.mods);
    // The casts back are valid because c.dbl chose the class above. Both results become double,
    // which holds the int32_t limits exactly.
    double got = c.dbl ? static_cast<DblEdit*>(edit)->M().Value : static_cast<IntEdit*>(edit)->M().Value;
    EXPECT_DOUBLE_EQ(got, c.expected);
    EXPECT_TRUE(edit->IsModified());  // pending: the variable keeps its value
    EXPECT_EQ(iv, 5);
    EXPECT_EQ(dv, 5);
}

INSTANTIATE_TEST_SUITE_P(Table, NumEditKeys, testing::ValuesIn(kKeyCases), PrintedCaseName());

TEST_F(NumEditWidget, PendingStepIsStoredByApplyAndWriteThroughStoresAtOnce)
{
    int32_t a = 5, b = 5;
    IntEdit pending(&dlg, 1276, &a, 0, 100);
    IntEdit through(&dlg, 1277, &b, 0, 100);
    // Adds to the edit's existing flags, so it differs from pending only in WriteThrough.
    through.SetEditFlags(through.EditFlags() | WriteThrough);
    pending.StepBy(1, 1);
    through.StepBy(1, 1);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(pending.WindowText(), "6");
    // The step went straight into the variable, and nothing is left pending afterwards.
    EXPECT_EQ(b, 6);
    EXPECT_FALSE(through.IsModified());
    EXPECT_TRUE(pending.Apply());
    EXPECT_EQ(a, 6);
    EXPECT_FALSE(pending.IsModified());
    // A typed text is read before the next step.
    pending.setText("40");
    pending.MarkModified();
    pending.StepBy(-1, 1);
    // 40 - 1 = 39; stepping from the stored 6 would have given 5.
    EXPECT_EQ(pending.M().Value, 39);
}

TEST_F(NumEditWidget, NotificationsGoToTheDialogSwappedOrToThePreviousControl)
{
    int32_t v = 5;
    auto* prev = new PrevControl(&dlg);
    // One below the id 1301 of chained, which makes this the control its change message goes to.
    SetCtrlId(prev, 1300);
    IntEdit plain(&dlg, 1276, &v, 0, 100);
    IntEdit swapped(&dlg, 1277, &v, 0, 100);
    IntEdit chained(&dlg, 1301, &v, 0, 100);
    // Replaces the default flags instead of adding to them.
    swapped.SetEditFlags(NotifyOnStep | NotifySwapped);
    chained.SetEditFlags(0x010B);
    plain.StepBy(1, 1);
    swapped.StepBy(1, 1);
    chained.StepBy(1, 1);
    // Three steps but two commands: the change of chained went to prev and not to the dialog.
    ASSERT_EQ(dlg.commands.size(), 2u);
    EXPECT_EQ(dlg.commands[0], std::make_pair(1276, 317));
    // The swapped form exchanges the two arguments, so the edit's id arrives as the code.
    EXPECT_EQ(dlg.commands[1], std::make_pair(317, 1277));
    EXPECT_EQ(prev->received, std::vector<int>{1301});
    // The field records how the value last changed: 1 after a step, and 2 after a typed text, as
    // checked further down.
    EXPECT_EQ((chained.EditFlags() & LastChangeMask) >> LastChangeShift, 1);
    // A typed change notifies only with NotifyOnEdit.
    dlg.commands.clear();
    plain.setText("9");
    plain.MarkModified();
    plain.ValidateOnLeave();  // flags 0x0001: nothing
    EXPECT_TRUE(dlg.commands.empty());
    plain.SetEditFlags(NotifyOnStep | NotifyOnEdit);
    plain.ValidateOnLeave();
    EXPECT_EQ(dlg.commands, (std::vector<std::pair<int, int>>{{1276, 317}}));
    EXPECT_EQ((plain.EditFlags() & LastChangeMask) >> LastChangeShift, 2);
    EXPECT_EQ(v, 6);  // only the write-through edit stored its step
}

TEST_F(NumEditWidget, SetValueLeavesNothingToValidateOnLeaving)
{
    IntEdit edit(&dlg, 1276);
    // NotifyOnEdit is set so that a modified mark left over from SetValue would show up as a
    // command.
    edit.SetEditFlags(NotifyOnStep | NotifyOnEdit);
    edit.SetValue(12);
    EXPECT_EQ(edit.WindowText(), "12");
    EXPECT_FALSE(edit.IsModified());
    edit.ValidateOnLeave();
    EXPECT_TRUE(dlg.commands.empty());
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(NumEditWidget, MessageEditKeyStepsValidatesOrOnlyAnswers)
{
    int32_t v = 5;
    IntEdit edit(&dlg, 1276, &v, 0, 10);
    edit.SetEditFlags(NotifyOnStep | NotifyOnEdit);
    Show();
    // 1 means that the message was handled. VK_UP steps the value from 5 to 6.
    EXPECT_EQ(SendMessageTo(&edit, UM_EDITKEY, VK_UP, 0), 1);
    EXPECT_EQ(edit.M().Value, 6);
    // A last argument other than 0 only asks: the answer is still 1, but the value stays at 6.
    EXPECT_EQ(SendMessageTo(&edit, UM_EDITKEY, VK_PRIOR, 7), 1);
    EXPECT_EQ(edit.M().Value, 6);
    edit.setText("11");
    edit.MarkModified();
    // The return key validates the typed text, and 11 is above the limit of 10.
    EXPECT_EQ(SendMessageTo(&edit, UM_EDITKEY, VK_RETURN, 0), 1);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Eingabefehler");
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Ungültige Eingabe   »»»»»   11   «««««\n\n(Größter erlaubter Wert ist 10)");
    EXPECT_EQ(prompts.Boxes()[0].style, MB_ICONERROR | MB_OK);
}

TEST_F(NumEditWidget, ScrollBarArrowsStepAndOtherPartsDoNot)
{
    DblEditScrl edit(&dlg, 1277, 1278);
    // A scroll bar id of 0 creates the edit without a scroll bar.
    IntEditScrl bare(&dlg, 1279, 0, nullptr, 0, 10);
    EXPECT_EQ(bare.ScrollBar(), nullptr);
    ASSERT_NE(edit.ScrollBar(), nullptr);
    EXPECT_EQ(FindCtrl(&dlg, 1278), edit.ScrollBar());
    edit.SetValue(2);
    // Qt's "Sub" action lowers a slider but belongs to the upper arrow here, so it raises the
    // value: 2 becomes 3, and two "Add" actions then bring it to 1.
    edit.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);  // upper arrow
    EXPECT_EQ(edit.M().Value, 3);
    edit.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    edit.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(edit.M().Value, 1);
    edit.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    edit.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The page areas of the scroll bar leave the value alone.
    EXPECT_EQ(edit.M().Value, 1);
    // A blank edit shows its value on any scroll code.
    edit.SetEditFlags(edit.EditFlags() | Blank);
    edit.ShowValue(4);
    // Blank hides only the text; the value 4 is already stored and appears with the scroll code
    // below.
    EXPECT_EQ(edit.WindowText(), "");
    edit.Scroll(SB_ENDSCROLL);
    EXPECT_EQ(edit.WindowText(), "4");
    EXPECT_EQ(edit.M().Value, 4);
    // Disabling and hiding take the scroll bar along.
    edit.setEnabled(false);
    EXPECT_FALSE(edit.ScrollBar()->isEnabled());
    edit.Show(false);
    EXPECT_TRUE(edit.ScrollBar()->isHidden());
}

TEST_F(NumEditWidget, ApplyRefusesWithTheBoxKeepsTheTextAndFocusesTheEdit)
{
    int32_t v = 3;
    IntEdit other(&dlg, 1275, nullptr, 0, 10);
    IntEdit edit(&dlg, 1276, &v, 0, 10);
    Show();
    // The focus starts elsewhere, so finding it on edit afterwards proves that Apply moved it.
    other.setFocus();
    edit.setText("2.5");
    edit.MarkModified();
    EXPECT_FALSE(edit.Apply());
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Ungültige Eingabe   »»»»»   2.5   «««««\n\nHier sind nur ganzzahlige Werte erlaubt!");
    EXPECT_EQ(QApplication::focusWidget(), &edit);
    EXPECT_EQ(edit.WindowText(), "2.5");
    // The refused entry stays on screen and stays pending, so the user can correct it.
    EXPECT_TRUE(edit.IsModified());
    EXPECT_EQ(v, 3);
    // A range error also resets the value to the variable's.
    edit.setText("=4*3");
    EXPECT_FALSE(edit.Validate(true));
    EXPECT_EQ(prompts.Boxes().size(), 1u);  // quiet: no box
    // "=4*3" gives 12, above the limit of 10, and the model falls back to the variable's 3.
    EXPECT_EQ(edit.M().Value, 3);
    edit.setText("=4*2");
    EXPECT_TRUE(edit.Apply());
    EXPECT_EQ(v, 8);
}

TEST_F(NumEditWidget, LeavingWithABadValueShowsOneBoxAndReturnsTheFocusOnce)
{
    int32_t v = 3;
    IntEdit edit(&dlg, 1276, &v, 0, 10);
    IntEdit next(&dlg, 1277, nullptr, 0, 10);
    edit.SetEditFlags(0x0003);
    Show();
    edit.setFocus();
    edit.setText("77");
    edit.MarkModified();
    // Moving the focus away triggers the validation.
    next.setFocus(Qt::TabFocusReason);
    // Runs the event loop so that the focus can return to the edit before it is checked.
    QTest::qWait(50);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), &edit);
    // A refused entry must not be announced to the dialog as a change.
    EXPECT_TRUE(dlg.commands.empty());
    EXPECT_EQ(v, 3);
}

TEST_F(NumEditWidget, TheRealBoxThroughTheModalDriverShowsNoFocusLoop)
{
    QtPrompts real;
    // Replaces the scripted prompts of the fixture within this test, so a real modal box opens and
    // the driver has to close it.
    PromptsScope realScope(real);
    int32_t v = 3;
    IntEdit edit(&dlg, 1276, &v, 0, 10);
    IntEdit next(&dlg, 1277, nullptr, 0, 10);
    edit.SetEditFlags(0x0003);
    next.SetEditFlags(0x0003);
    int boxes = 0;
    driver.Then([&](QWidget* box) {
        ++boxes;
        EXPECT_EQ(CtrlText(box), "Eingabefehler");
        ModalDriver::ClickCtrl(box, IDOK);
    });
    // A second box would be a loop: it is counted and closed.
    driver.Then([&](QWidget* box) {
        ++boxes;
        ModalDriver::ClickCtrl(box, IDOK);
    });
    Show();
    edit.setFocus();
    edit.setText("77");
    edit.MarkModified();
    // The field the focus goes to holds a bad entry of its own.
    next.setText("99");
    next.MarkModified();
    next.setFocus(Qt::TabFocusReason);
    // Long enough for a second box to appear if the two fields kept sending the focus back and
    // forth.
    QTest::qWait(300);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The dialog remembers its focus child even while inactive. The application-wide check below
    // needs the window active again after the modal box, hence the wait between them.
    EXPECT_EQ(dlg.focusWidget(), &edit);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg, 30000));
    EXPECT_EQ(QApplication::focusWidget(), &edit);
}

TEST_F(NumEditWidget, CheckBoxCarriesTheSignAndInvertSenseTurnsItsMeaning)
{
    double v = -2.5;
    DblChkEdit edit(&dlg, 1276);
    ASSERT_NE(edit.SignBox(), nullptr);
    // The sign box takes the id after that of the edit.
    EXPECT_EQ(FindCtrl(&dlg, 1277), edit.SignBox());
    EXPECT_EQ(edit.SignBox()->GetCheck(), 0);  // own value -1: unchecked
    edit.SetVar(&v);
    // The text shows the magnitude only; the sign is carried by the box.
    EXPECT_EQ(edit.WindowText(), "2.5");
    EXPECT_EQ(edit.SignBox()->GetCheck(), 0);
    // Checked means positive, so the unchanged text "2.5" is now stored as +2.5.
    edit.SignBox()->SetCheck(1);
    EXPECT_TRUE(edit.Apply());
    EXPECT_EQ(v, 2.5);

    double w = -2.5;
    DblChkEdit inverted(&dlg, 1280);
    // Called before SetVar so that the box is set from the variable in the inverted sense, where
    // checked means negative.
    inverted.InvertSense();
    inverted.SetVar(&w);
    EXPECT_EQ(inverted.SignBox()->GetCheck(), 1);
    inverted.SignBox()->SetCheck(0);
    EXPECT_TRUE(inverted.Apply());
    EXPECT_EQ(w, 2.5);

    // A zero magnitude with the box negative stores -0.0, shown positive.
    inverted.setText("0");
    inverted.SignBox()->SetCheck(1);
    EXPECT_TRUE(inverted.Apply());
    // -0.0 equals 0.0 in a comparison, so the sign bit is tested.
    EXPECT_TRUE(std::signbit(w));
    inverted.Refresh();
    // Refresh treats the stored -0.0 as positive and unchecks the box again.
    EXPECT_EQ(inverted.SignBox()->GetCheck(), 0);  // positive state after inversion
    // Disabling the edit disables its box.
    inverted.setEnabled(false);
    EXPECT_FALSE(inverted.SignBox()->isEnabled());
}

TEST_F(NumEditWidget, SteppingThroughZeroTurnsTheBoxAndAutoCheckTakesATypedMagnitude)
{
    int16_t v = -3;
    S16ChkEdit edit(&dlg, 1276);
    edit.SetVar(&v);
    std::vector<int> seen;
    std::vector<int> box;
    for (int i = 0; i < 4; ++i) {
        edit.StepBy(1, 1);
        seen.push_back(edit.M().Value);
        box.push_back(edit.SignBox()->GetCheck());
    }
    // The signed value is stepped, not the magnitude shown: -3 goes up to -2. Zero already counts
    // as positive, so the box turns in the third step.
    EXPECT_EQ(seen, (std::vector<int>{-2, -1, 0, 1}));
    EXPECT_EQ(box, (std::vector<int>{0, 0, 1, 1}));

    int32_t w = -7;
    // Id 1280 leaves 1277 to the sign box of the first edit, and next takes 1282 because 1281
    // belongs to this edit's own box.
    S32ChkEdit autoEdit(&dlg, 1280);
    IntEdit next(&dlg, 1282, nullptr, 0, 10);
    autoEdit.SetVar(&w);
    autoEdit.SetAutoCheck();
    Show();
    autoEdit.setFocus();
    autoEdit.setText("5");
    autoEdit.MarkModified();
    next.setFocus(Qt::TabFocusReason);
    // Typing "5" over -7 checks the box as the focus leaves, so Apply stores 5 and not -5.
    EXPECT_EQ(autoEdit.SignBox()->GetCheck(), 1);
    EXPECT_TRUE(autoEdit.Apply());
    EXPECT_EQ(w, 5);
}

TEST_F(NumEditWidget, DigitsChangeTheShownPrecision)
{
    DblEdit edit(&dlg, 1276);
    EXPECT_EQ(edit.Digits(), 4);
    edit.SetValue(1.0 / 3);
    // Digits 4 shows five significant places, and Digits 2 shows three. SetDigits rewrites the
    // text at once.
    EXPECT_EQ(edit.WindowText(), "0.33333");
    edit.SetDigits(2);
    EXPECT_EQ(edit.WindowText(), "0.333");
    double var = 1;
    DblEdit narrow(&dlg, 1277, &var, 0, 10);
    // Without an explicit setting the digits depend on the limits: 0 to 10 gives 3, and -600 to
    // 600 gives 4.
    EXPECT_EQ(narrow.Digits(), 3);
    DblEdit wide(&dlg, 1278, &var, -600, 600);
    EXPECT_EQ(wide.Digits(), 4);
    // Blank text with NaN allowed is NaN and valid.
    edit.SetNaNAllowed(true);
    edit.setText("");
    EXPECT_TRUE(edit.Validate(false));
    EXPECT_TRUE(std::isnan(edit.M().Value));
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// Strg+Z takes back what was typed in one step, back to the value shown
// before; after a step by the arrow key, first the typing, then the step.
TEST_F(NumEditWidget, UndoTakesBackTheTypingInOneStepThenTheArrowStep)
{
    int32_t iv = 5;
    double dv = 2.5;
    IntEdit count(&dlg, 1276, &iv, 0, 10000);
    DblEdit factor(&dlg, 1277, &dv, 0, 10000);
    Show();
    // The casts are needed because a braced list must have one element type. The limits of 10000
    // leave room for the extra digit.
    for (NumEditBase* edit : {static_cast<NumEditBase*>(&count), static_cast<NumEditBase*>(&factor)}) {
        const std::string shown = edit->WindowText();
        SCOPED_TRACE(shown);
        edit->setFocus();
        // Moves the cursor to the end so that the digit is appended: "5" becomes "57" and "2.5"
        // becomes "2.57".
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, "7");
        EXPECT_EQ(edit->WindowText(), shown + "7");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(edit->WindowText(), shown) << "one Strg+Z";

        QTest::keyClick(edit, Qt::Key_Up);
        const std::string stepped = edit->WindowText();
        EXPECT_NE(stepped, shown);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, "1");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        // The first undo removes only the typed "1"; the second takes back the arrow step.
        EXPECT_EQ(edit->WindowText(), stepped);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(edit->WindowText(), shown);
    }
}

}  // namespace ORV_UNITY_ID
