// The list-selection dialog driven as a user would: the layout the flags
// choose, the automatic choice of a single row, the empty list that closes at
// once, "für alle" and its pending bit, and the check box and radio forms.
#include "ui/ListSelDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/IdxListBox.h"
#include "ui/RadioGroup.h"

namespace ORV_UNITY_ID {

namespace {

// Members are built in this order and destroyed in reverse, so scope, which holds a reference to
// prompts, goes before the prompts it refers to. TearDown turns a timeout reported by the driver
// into a failure of the test that caused it.
struct ListSelTest : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    IndexList result;

    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

// A missing control gives the text "<fehlt>" instead of a null access inside the running dialog,
// so a wrong layout fails as an ordinary string comparison.
std::string Text(QWidget* dialog, int id)
{
    QWidget* w = FindCtrl(dialog, id);
    return w ? CtrlText(w) : std::string("<fehlt>");
}

// Uses isHidden() because it reports the control's own hide state, while isVisible() would also
// depend on the parents being shown. A control the layout lacks counts as not shown.
bool Shown(QWidget* dialog, int id)
{
    QWidget* w = FindCtrl(dialog, id);
    return w && !w->isHidden();
}

// Four rows split at '|', so the indices the tests expect run from 0 to 3.
const char kRows[] = "Licht 1|Licht 2|Dunkel|Flat";

}  // namespace

struct ResourceCase {
    int flags;
    bool check;
    int resource;
};

TEST(ListSelResource, ChosenByFlagsAndCheckBox)
{
    // The check box decides first: with it the result is 1301 whether or not LSF_SINGLE is set.
    // Without it LSF_LARGE turns 1300 into 1304 and 1302 into 1303, and LSF_AUTOSINGLE alone
    // changes nothing.
    const ResourceCase cases[] = {{0, false, 1300},           {LSF_AUTOSINGLE, false, 1300},
                                  {0, true, 1301},            {LSF_SINGLE, true, 1301},
                                  {LSF_SINGLE, false, 1302},  {LSF_SINGLE | LSF_LARGE, false, 1303},
                                  {LSF_LARGE, false, 1304}};
    for (const ResourceCase& c : cases)
        EXPECT_EQ(ListSelDialog::ResourceFor(c.flags, c.check), c.resource) << c.flags << c.check;
}

TEST_F(ListSelTest, MultipleLayoutTextsAndChosenKeys)
{
    StringListGenerator gen(kRows, '|');
    std::string prompt, caption, marks;
    // The step must be queued before Execute(), which does not return until the dialog has closed.
    // Controls can be inspected only inside the step, so it copies what is checked later into
    // locals captured by reference.
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        prompt = Text(d, IDC_LISTSEL_PROMPT);
        EXPECT_EQ(Text(d, IDC_LISTSEL_ALL), "&Alle");
        EXPECT_EQ(Text(d, IDC_LISTSEL_NONE), "&Keine");
        EXPECT_EQ(Text(d, IDOK), "&Ok");
        EXPECT_EQ(Text(d, IDCANCEL), "A&bbrechen");
        EXPECT_EQ(Text(d, CM_HELPBUTTON), "&Hilfe");
        EXPECT_EQ(Text(d, IDC_LISTSEL_FORALL), "&Für alle übernehmen");
        // The button is present but off, since this test sets no LSR_OFFER_FORALL in result.flags.
        EXPECT_FALSE(FindCtrl(d, IDC_LISTSEL_FORALL)->isEnabled());
        EXPECT_EQ(Text(d, IDC_LISTSEL_LEGEND), "&1 &2 &3 &4 &+");
        // Clears whatever the dialog preselected. The two setSelected() calls then add rows, so
        // the result is exactly {1, 3}.
        ModalDriver::ClickCtrl(d, IDC_LISTSEL_NONE);
        auto* list = FindCtrlAs<IdxListBox>(d, IDC_LISTSEL_LIST);
        list->item(1)->setSelected(true);
        list->item(3)->setSelected(true);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    ListSelDialog dialog(nullptr, result, gen, nullptr, nullptr, 0, 0);
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(caption, "Auswahl");
    EXPECT_EQ(prompt, "Ein oder mehrere Objekte aus&wählen:");
    EXPECT_EQ(result.Items(), (std::vector<int32_t>{1, 3}));
}

TEST_F(ListSelTest, AllSelectsEveryRowAndPromptReplacesTheDefault)
{
    StringListGenerator gen(kRows, '|');
    std::string prompt;
    driver.Then([&](QWidget* d) {
        prompt = Text(d, IDC_LISTSEL_PROMPT);
        ModalDriver::ClickCtrl(d, IDC_LISTSEL_ALL);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // The dialog is a temporary that is gone at the end of this statement; the chosen rows survive
    // because they are written to result, which the fixture owns.
    ListSelDialog(nullptr, result, gen, "Bilder", "Bilder &wählen:", 0, LSF_LARGE).Execute();
    EXPECT_EQ(prompt, "Bilder &wählen:");
    EXPECT_EQ(result.Items(), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(ListSelTest, SingleLayoutConfirmsOnDoubleClick)
{
    EnumListGenerator gen("%d. Diagramm", 3, 1);
    std::string prompt, row;
    driver.Then([&](QWidget* d) {
        prompt = Text(d, IDC_LISTSEL_PROMPT);
        // The single layout has no "Alle" button at all, hence a null pointer rather than a hidden
        // control.
        EXPECT_FALSE(FindCtrl(d, IDC_LISTSEL_ALL));
        auto* list = FindCtrlAs<IdxListBox>(d, IDC_LISTSEL_LIST);
        // Read before the current row is moved, so this is the row the dialog opened on.
        row = FromQ(list->currentItem()->text());
        list->setCurrentRow(2);
        // No button is clicked in this step: the signal alone has to choose row 2 and end the
        // dialog with IDOK.
        emit list->itemDoubleClicked(list->item(2));
    });
    EXPECT_EQ(ListSelDialog(nullptr, result, gen, nullptr, nullptr, 0, LSF_SINGLE).Execute(), IDOK);
    EXPECT_EQ(prompt, "Objekt aus&wählen:");
    EXPECT_EQ(row, "2. Diagramm");
    EXPECT_EQ(result.Items(), (std::vector<int32_t>{2}));
}

TEST_F(ListSelTest, LargeSingleHidesForAllAndHelp)
{
    StringListGenerator gen(kRows, '|');
    // Both start as true, the opposite of what is expected, so the test also fails if the step
    // never runs.
    bool forAll = true, help = true;
    driver.Then([&](QWidget* d) {
        forAll = Shown(d, IDC_LISTSEL_FORALL);
        help = Shown(d, CM_HELPBUTTON);
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    ListSelDialog(nullptr, result, gen, nullptr, nullptr, 0, LSF_SINGLE | LSF_LARGE).Execute();
    EXPECT_FALSE(forAll);
    EXPECT_FALSE(help);
}

TEST_F(ListSelTest, OneRowWithFlag1IsChosenWithoutTheUser)
{
    StringListGenerator gen("Einziges Bild", '|');
    ListSelDialog dialog(nullptr, result, gen, nullptr, nullptr, 0, LSF_AUTOSINGLE);
    dialog.Execute();
    // No step was queued and none was needed: the single row 0 is chosen without the driver
    // touching a dialog.
    EXPECT_EQ(driver.Acted(), 0);
    EXPECT_EQ(result.Items(), (std::vector<int32_t>{0}));
}

TEST_F(ListSelTest, EmptyListClosesAtOnceWithEmptyResult)
{
    StringListGenerator gen("", '|');
    // A leftover entry from an earlier use; the count of 0 below shows that it is removed even
    // though the dialog closes by itself.
    result.Add(7);
    ListSelDialog dialog(nullptr, result, gen, nullptr, nullptr, 0, 0);
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_EQ(driver.Acted(), 0);
    EXPECT_EQ(result.Count(), 0);
}

TEST_F(ListSelTest, ForAllSetsBit1AndClearsPendingBit)
{
    StringListGenerator gen(kRows, '|');
    result.flags = LSR_OFFER_FORALL;
    bool enabled = false;
    driver.Then([&](QWidget* d) {
        enabled = FindCtrl(d, IDC_LISTSEL_FORALL)->isEnabled();
        // The step ends here without a click on IDOK, so "für alle" must confirm the dialog by
        // itself.
        ModalDriver::ClickCtrl(d, IDC_LISTSEL_FORALL);
    });
    EXPECT_EQ(ListSelDialog(nullptr, result, gen, nullptr, nullptr, 0, 0).Execute(), IDOK);
    EXPECT_TRUE(enabled);
    // Compared as a whole, so a remaining LSR_PENDING would fail here. The cancel test below shows
    // the other outcome, where that bit stays set.
    EXPECT_EQ(result.flags, LSR_OFFER_FORALL | LSR_FORALL);
}

TEST_F(ListSelTest, CancelLeavesThePendingBit)
{
    StringListGenerator gen(kRows, '|');
    result.flags = LSR_OFFER_FORALL;
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    EXPECT_EQ(ListSelDialog(nullptr, result, gen, nullptr, nullptr, 0, 0).Execute(), IDCANCEL);
    // The test never sets LSR_PENDING itself; it comes from the dialog, and cancelling adds no
    // LSR_FORALL.
    EXPECT_EQ(result.flags, LSR_OFFER_FORALL | LSR_PENDING);
    EXPECT_EQ(result.Count(), 0);
}

TEST_F(ListSelTest, DescriptorCheckBoxInAndOut)
{
    StringListGenerator gen(kRows, '|');
    ListSelDescr descr;
    descr.caption = "Bilder entfernen";
    descr.prompt = "Bilder &wählen:";
    descr.checkText = "&Dateien löschen";
    // The descriptor works in both directions: 1 opens the box checked, and after unchecking and
    // IDOK the same field holds 0. It therefore has to outlive the dialog.
    descr.check = 1;
    std::string caption, text;
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        text = Text(d, IDC_LISTSEL_CHECK);
        auto* box = FindCtrlAs<QCheckBox>(d, IDC_LISTSEL_CHECK);
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    ListSelDialog(nullptr, result, gen, descr).Execute();
    EXPECT_EQ(caption, "Bilder entfernen");
    EXPECT_EQ(text, "&Dateien löschen");
    EXPECT_EQ(descr.check, 0);
}

TEST_F(ListSelTest, RadioFormOpensListAndCheckBoxByRuleMask)
{
    StringListGenerator gen(kRows, '|');
    ListSelRadioDescr descr;
    descr.flags = LSF_CHECK_INSIDE;
    descr.choices = 3;
    descr.chosen = 0;
    descr.enabledMask = 7;
    // 4 has only bit 2 set. Choice 0 finds its bit clear and gets the list without the check box;
    // choice 2 finds its bit set and gets the check box without the list. Choice 1 is not tried
    // here.
    descr.ruleMask = 4;
    DialogDescr dd;
    dd.resourceId = 1301;
    // Each flag starts as the opposite of its expected value, so a step that does not run cannot
    // pass.
    bool listAt0 = false, checkAt0 = true, listAt2 = true, checkAt2 = false;
    driver.Then([&](QWidget* d) {
        listAt0 = FindCtrl(d, IDC_LISTSEL_LIST)->isEnabled();
        checkAt0 = FindCtrl(d, IDC_LISTSEL_CHECK)->isEnabled();
        // The cast relies on the driver handing over the ListSelDialog itself, not a child or a
        // message box.
        auto* group = static_cast<ListSelDialog*>(d)->Radio();
        group->Button(2)->click();
        listAt2 = FindCtrl(d, IDC_LISTSEL_LIST)->isEnabled();
        checkAt2 = FindCtrl(d, IDC_LISTSEL_CHECK)->isEnabled();
        // Set only after choice 2 has enabled the box; the value comes back as descr.check.
        FindCtrlAs<QCheckBox>(d, IDC_LISTSEL_CHECK)->setChecked(true);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    ListSelDialog(nullptr, dd, result, gen, descr).Execute();
    EXPECT_TRUE(listAt0);
    EXPECT_FALSE(checkAt0);
    EXPECT_FALSE(listAt2);
    EXPECT_TRUE(checkAt2);
    EXPECT_EQ(descr.chosen, 2);
    EXPECT_EQ(descr.check, 1);
}

}  // namespace ORV_UNITY_ID
