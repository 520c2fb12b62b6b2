// The automatic dialogs: answer buttons, check-box rows and radio groups
// bound to the options record, items that validate and store in order, and
// the numbered rows of AutoNEditDialog.
#include "ui/AutoDialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/FormulaScope.h"
#include "ui/InputDescr.h"
#include "ui/NumEditClasses.h"

namespace ORV_UNITY_ID {

namespace {

// Runs the automatic dialogs against records and item arrays on the stack and checks what comes
// back in the bound variables. In the modal tests a lambda goes to driver.Then first; Execute()
// then brings up the dialog, the lambda acts on its controls by id, and the expectations after
// Execute() read the stored values. The last test shows its dialog modeless instead and saves a
// picture of it. The driver must be given its lambda before Execute(), and TearDown fails a test
// whose driver timed out.
struct AutoDialogs : testing::Test {
    FormulaScope formulas;
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

void Type(QWidget* w, int id, const char* text)
{
    auto* e = FindCtrlAs<QLineEdit>(w, id);
    // ASSERT_NE leaves only this helper, so the calling lambda goes on after a missing control.
    ASSERT_NE(e, nullptr) << id;
    e->setText(QString::fromUtf8(text));
    // QLineEdit::setText clears the modified mark; it is set again so that the entry counts as
    // typed by the user.
    e->setModified(true);
}

bool Enabled(QWidget* w, int id)
{
    QWidget* c = FindCtrl(w, id);
    // A missing control reads as disabled, so a false result does not show that the control
    // exists.
    return c && c->isEnabled();
}

} // namespace

TEST_F(AutoDialogs, AnswerButtonsEndBeforeTheRadioGroupAndStoreBitsAndChoice)
{
    AutoOptions o;
    // Answer ids run upward from 1500 and stop before radioId 1503, which leaves 1500, 1501 and
    // 1502: three answers.
    o.firstAnswer = 1500;
    o.checkId = 1505;
    o.radioId = 1503;
    // Mask 0x05 has bits 0 and 2, and its boxes take consecutive ids from checkId: bit 0 is 1505,
    // bit 2 is 1506.
    o.checkMask = 0x05;
    o.bits = 0x101;
    o.checkEnable = 0x05;
    o.radioCount = 1;
    o.radioValue = 0;
    o.radioEnable = 1;
    o.result = -2;  // bits 1 to 9: the second and third answer disabled
    // The entry with id 0 becomes the window title, the others go to the control with their id,
    // and the null text ends the table.
    const AutoText texts[] = {{"Stapeln", 0}, {"&Mitteln", 1500}, {"&Summe", 1501}, {"Me&dian", 1502},
                              {"Dunkelbild", 1505}, {"Flat", 1506}, {nullptr, 0}};
    AutoDialog dlg(nullptr, DialogDescr{}, o, texts);
    EXPECT_EQ(dlg.AnswerCount(), 3);
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(CtrlText(w), "Stapeln");
        for (int id : {1500, 1501, 1502})
            EXPECT_NE(FindCtrlAs<QAbstractButton>(w, id), nullptr) << id;
        // Equal pointers mean that 1504, one above radioId, is itself the radio button.
        EXPECT_EQ(FindCtrlAs<QRadioButton>(w, 1504), FindCtrl(w, 1504));
        EXPECT_TRUE(Enabled(w, 1500));
        EXPECT_FALSE(Enabled(w, 1501));
        EXPECT_FALSE(Enabled(w, 1502));
        EXPECT_EQ(CtrlText(FindCtrl(w, 1506)), "Flat");
        // The -2 passed in as disable bits is already replaced by 0 while the dialog is open.
        EXPECT_EQ(o.result, 0);
        // Bit 0 checked, bit 2 (box 1506) not: check it.
        FindCtrlAs<QAbstractButton>(w, 1506)->setChecked(true);
        FindCtrlAs<QAbstractButton>(w, 1504)->click();
        ModalDriver::ClickCtrl(w, 1500);
    });
    // The answer is read from o.result, 1 for the first button; Execute() returns IDCANCEL even
    // though 1500 was clicked.
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.bits, 0x105);  // bit 8 outside the mask kept
    EXPECT_EQ(o.radioValue, 0);
}

TEST_F(AutoDialogs, WithoutAnswerIdsOnlyOkAnswersAndCancelLeavesTheRecord)
{
    AutoOptions o;
    o.checkId = 1600;
    o.checkMask = 1;
    o.checkEnable = 1;
    AutoDialog cancelled(nullptr, DialogDescr{}, o, nullptr);
    EXPECT_EQ(cancelled.AnswerCount(), 0);
    driver.Then([&](QWidget* w) {
        FindCtrlAs<QAbstractButton>(w, 1600)->setChecked(true);
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    cancelled.Execute();
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.bits, 0);
    // The cancelled run left the record as it was, so this run differs only in the button pressed.
    AutoDialog dlg(nullptr, DialogDescr{}, o, nullptr);
    driver.Then([&](QWidget* w) {
        FindCtrlAs<QAbstractButton>(w, 1600)->setChecked(true);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    dlg.Execute();
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.bits, 1);
}

TEST_F(AutoDialogs, InputDialogKeepsOpenAtTheFirstItemThatFailsToStore)
{
    int32_t a = 1, b = 2;
    double c = 0.5;
    // No count is passed; the last element, left unset, ends the list.
    InputItem items[4];
    items[0].SetInt(InputItem::Int, 1701, &a, 0, 10);
    items[1].SetInt(InputItem::S32, 1702, &b, 0, 10);
    items[2].SetDouble(1703, &c, 0, 1, 2);
    AutoOptions o;
    AutoInputDialog dlg(nullptr, DialogDescr{}, o, items, nullptr);
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(FindCtrlAs<QLineEdit>(w, 1703)->text(), "0.5");
        Type(w, 1701, "7");
        // 70 lies outside 0 to 10, so storing stops at the second item and the valid 0,25 behind
        // it is not written yet.
        Type(w, 1702, "70");
        Type(w, 1703, "0,25");
        ModalDriver::ClickCtrl(w, IDOK);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_EQ(c, 0.5);  // not reached
        // An entry starting with '=' is calculated: 2*4 gives 8, which is in range, and the third
        // item then stores 0,25 as 0.25.
        Type(w, 1702, "=2*4");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    dlg.Execute();
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(c, 0.25);
}

TEST_F(AutoDialogs, NumberedDialogUsesOneRowPerItemAndChecksForTextsWithIdOne)
{
    int32_t first = 3, flag = 1;
    double disabled = 2.0;
    InputItem items[4];
    items[0].SetInt(InputItem::Int, 0, &first, 0, 10);
    items[1].SetInt(InputItem::Int, 0, &flag, 0, 1);
    items[2].SetDouble(-1, &disabled, 0, 10);
    const AutoText texts[] = {{"Anzahl:", 0}, {"Mit Flat", 1}, {"Gesperrt:", 0}, {nullptr, 0}};
    AutoNEditDialog dlg(nullptr, DialogDescr{}, items, texts);
    // The constructor already numbers the rows: three items give 1200 + 3, and row n has its label
    // at 1210 + n, its edit at 1220 + n and its check box at 1230 + n. The id -1 of the third item
    // becomes -1223, the negative sign marking a disabled row.
    EXPECT_EQ(dlg.ResourceId(), 1203);
    EXPECT_EQ(items[0].ctrlId, 1221);
    EXPECT_EQ(items[2].ctrlId, -1223);
    EXPECT_EQ(items[1].check, -1232);
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(CtrlText(FindCtrl(w, 1211)), "Anzahl:");
        EXPECT_EQ(CtrlText(FindCtrl(w, 1232)), "Mit Flat");
        // Text id 1 turns row 2 into a check box, so its edit 1222 is hidden and 1232 carries the
        // text and the flag.
        EXPECT_TRUE(FindCtrl(w, 1222)->isHidden());
        EXPECT_FALSE(FindCtrl(w, 1232)->isHidden());
        EXPECT_TRUE(FindCtrlAs<QAbstractButton>(w, 1232)->isChecked());
        EXPECT_FALSE(Enabled(w, 1223));
        EXPECT_FALSE(FindCtrl(w, CM_HELPBUTTON)->isHidden());  // default topic 7699
        FindCtrlAs<QAbstractButton>(w, 1232)->setChecked(false);
        Type(w, 1221, "9");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    dlg.Execute();
    // AutoNEditOk() takes no dialog and tells how the latest one ended, so it is read before the
    // next one runs.
    EXPECT_TRUE(AutoNEditOk());
    EXPECT_EQ(first, 9);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(disabled, 2.0);  // shown disabled, still stored

    int32_t x = 1;
    InputItem one[2];
    one[0].SetInt(InputItem::Int, 0, &x, 0, 10);
    AutoNEditDialog cancelled(nullptr, DialogDescr{}, one, nullptr);
    EXPECT_EQ(cancelled.ResourceId(), 1201);
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDCANCEL); });
    cancelled.Execute();
    EXPECT_FALSE(AutoNEditOk());
}

TEST_F(AutoDialogs, ScreenshotOfANumberedDialog)
{
    int32_t n = 3;
    double f = 1.5;
    InputItem items[3];
    items[0].SetInt(InputItem::Int, 0, &n, 0, 10);
    items[1].SetDouble(0, &f, 0, 10, 3);
    const AutoText texts[] = {{"Sterne", 0}, {"Anzahl:", 0}, {"Faktor:", 0}, {nullptr, 0}};
    AutoNEditDialog dlg(nullptr, DialogDescr{}, items, texts);
    dlg.ShowModeless();
    QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    // QPixmap::save does not create folders, so the directory has to exist first.
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg.grab().save(dir + "/numbered_rows_dialog.png", "PNG"));
    dlg.Destroy(IDCANCEL);
}

}  // namespace ORV_UNITY_ID
