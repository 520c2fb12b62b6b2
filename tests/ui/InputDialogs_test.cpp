// The generic input dialogs driven as a user would through the modal driver:
// the resource by help kind, number and text dialogs with their option and
// extra button, AskIndex, the buttons dialog, and screenshots of the layouts.
#include "ui/InputDialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <limits>

#include "base/NewStr.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/CaseNames.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/FormulaScope.h"
#include "ui/NumEditClasses.h"

namespace ORV_UNITY_ID {

namespace {

// One row of the choice table: the name, the four inputs and the expected resource, topic and
// presence of a help text. Variant 0 is the number dialog, 1 the dialog with one text and 2 the
// one with two.
struct ResourceCase {
    const char* name;
    int flags;
    int64_t code;
    const char* text;
    int variant;
    int resource;
    int32_t topic;
    bool helpText;
};

// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of ResourceCase. Cases are then printed by name instead of as raw bytes.
void PrintTo(const ResourceCase& c, std::ostream* os) { *os << c.name; }

// A code above 0 becomes the topic and picks the layout with help. A negative code picks the
// resource of its absolute value, so -1285 gives 1285, and stays the topic unchanged. A text
// labels the extra button unless IDF_HELPTEXT makes it the help text.
const ResourceCase kResourceCases[] = {
    {"CodeGivesHelpDialog", IDF_HELPCODE, 7667, nullptr, 0, 1271, 7667, false},
    {"ZeroCodeGivesPlain", IDF_HELPCODE, 0, nullptr, 0, 1270, 0, false},
    {"NegativeCodeNamesTheResource", IDF_HELPCODE, -1285, nullptr, 0, 1285, -1285, false},
    {"TextGivesExtraButton", 0, 0, "Alle", 0, 1280, 0, false},
    {"TextWithFlag8GivesHelpText", IDF_HELPTEXT, 0, "So geht es", 0, 1271, 0, true},
    {"NothingGivesPlain", 0, 0, nullptr, 0, 1270, 0, false},
    {"TextDialogWithCode", IDF_HELPCODE, 12, nullptr, 1, 1273, 12, false},
    {"TextDialogExtra", 0, 0, "Mehr", 1, 1297, 0, false},
    {"TwoTextsPlain", 0, 0, nullptr, 2, 1294, 0, false},
    {"TwoTextsHelp", IDF_HELPCODE, 5, nullptr, 2, 1295, 5, false},
    {"TwoTextsExtra", 0, 0, "Mehr", 2, 1296, 0, false},
};

class InputResourceChoice : public testing::TestWithParam<ResourceCase> {};

// The order of the members matters: promptsScope refers to prompts, so prompts has to be built
// before it and destroyed after it.
struct InputDialogs : testing::Test {
    FormulaScope formulas;
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    // Runs after each test of the fixture, so a dialog on which the driver timed out fails the
    // test even if its other checks passed.
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

QLineEdit* EditOf(QWidget* w, int id) { return FindCtrlAs<QLineEdit>(w, id); }

// Puts a text into an edit as if the user had typed it. The ASSERT leaves only this helper, not
// the calling test.
void Type(QWidget* w, int id, const char* text)
{
    QLineEdit* e = EditOf(w, id);
    ASSERT_NE(e, nullptr);
    e->setText(QString::fromUtf8(text));
    // QLineEdit::setText resets the modified flag, so it has to be set afterwards for the text to
    // count as a user's change.
    e->setModified(true);
}

// Creates the folder beside the test program on demand; mkpath also succeeds when it already
// exists.
QString ArtefactPath(const char* name)
{
    QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// Returns void because the ASSERT macros need that. The widget is drawn into a pixmap, and the
// saved file must not be empty.
void Screenshot(QWidget* w, const char* name)
{
    QPixmap pixmap = w->grab();
    ASSERT_FALSE(pixmap.isNull());
    QString path = ArtefactPath(name);
    ASSERT_TRUE(pixmap.save(path, "PNG"));
    EXPECT_GT(QFileInfo(path).size(), 0);
}

} // namespace

TEST_P(InputResourceChoice, FollowsTheHelpKindAndVariant)
{
    const ResourceCase& c = GetParam();
    InputDescr d;
    d.flags = c.flags;
    d.helpCode = c.code;
    d.helpText = c.text;
    InputResource r = InputDialogDescr(d, c.variant);
    EXPECT_EQ(r.resource, c.resource);
    EXPECT_EQ(r.topic, c.topic);
    // The table only says whether a help text is expected, so the pointer is compared with null
    // and its content is not checked.
    EXPECT_EQ(r.helpText != nullptr, c.helpText);
}

INSTANTIATE_TEST_SUITE_P(Table, InputResourceChoice, testing::ValuesIn(kResourceCases), PrintedCaseName());

TEST(InputResourceChoice, ConstructorFormsByTextOrCode)
{
    // With variant 1 a text leads to the help layout 1273 and a null text to the plain 1272.
    EXPECT_EQ(InputResourceForText("Hilfe", 1).resource, 1273);
    EXPECT_EQ(InputResourceForText(nullptr, 1).resource, 1272);
    EXPECT_EQ(InputResourceForCode(-1200, 0).resource, 1200);
    InputDescr d;
    d.Set("Titel", "Frage", 0);
    // Set turns on IDF_HELPCODE even for code 0. SetFlag then changes one flag at a time, which
    // leaves IDF_OPTION alone at the end.
    EXPECT_EQ(d.flags, IDF_HELPCODE);
    d.SetFlag(IDF_OPTION, true);
    d.SetFlag(IDF_HELPCODE, false);
    EXPECT_EQ(d.flags, IDF_OPTION);
}

TEST_F(InputDialogs, NumberDialogTakesAFormulaAndStoresTheOptionOnOk)
{
    int32_t v = 1;
    InputDescr d;
    d.Set("Anzahl", "Wie viele Bilder?", 0, "Alle markieren", 0);
    IntInputDialog dlg(d, &v, 0, 100);
    EXPECT_EQ(dlg.ResourceId(), 1270);
    // The steps are queued before Execute, because Execute returns only after the dialog has
    // closed. This holds for the other modal tests too.
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(CtrlText(w), "Anzahl");
        EXPECT_EQ(CtrlText(FindCtrl(w, IDC_INPUT_PROMPT)), "Wie viele Bilder?");
        EXPECT_EQ(EditOf(w, 1276)->text(), "1");
        auto* option = FindCtrlAs<QCheckBox>(w, IDC_INPUT_OPTION);
        EXPECT_FALSE(option->isHidden());
        EXPECT_EQ(CtrlText(option), "Alle markieren");
        option->setChecked(true);
        Type(w, 1276, "5/2");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    // The formula 5/2 gives 2.5, and the integer target receives 2.
    EXPECT_EQ(v, 2);
    // The option started unchecked with flags 0; OK writes the ticked box back into the
    // descriptor.
    EXPECT_TRUE(d.flags & IDF_OPTION);
}

TEST_F(InputDialogs, EnterInTheEditAnswersWithTheDefaultButton)
{
    int32_t v = 1;
    IntInputDialog dlg("Anzahl", "Wie viele?", &v, 0, 100, 0);
    driver.Then([&](QWidget* w) {
        Type(w, 1276, "42");
        // No button is clicked here, so the IDOK below can only come from the Return key reaching
        // the default button.
        QTest::keyClick(EditOf(w, 1276), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(v, 42);
}

TEST_F(InputDialogs, OutOfRangeKeepsTheDialogOpenAndCancelChangesNothing)
{
    double v = 0.5;
    InputDescr d;
    d.Set("Faktor", "Faktor:", 0, "Merken", IDF_OPTION);
    DblInputDialog dlg(d, &v, 0, 1);
    driver.Then([&](QWidget* w) {
        FindCtrlAs<QCheckBox>(w, IDC_INPUT_OPTION)->setChecked(false);
        // The decimal comma is accepted, so this is 2.5 and lies above the maximum of 1. OK then
        // shows one message and leaves the dialog open.
        Type(w, 1276, "2,5");
        ModalDriver::ClickCtrl(w, IDOK);
        EXPECT_TRUE(w->isVisible());
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Ungültige Eingabe   »»»»»   2,5   «««««\n\n(Größter erlaubter Wert ist 1)");
    EXPECT_EQ(v, 0.5);
    // The box was unticked before the cancel, yet the flag is still set: the option is stored on
    // OK only.
    EXPECT_TRUE(d.flags & IDF_OPTION);
}

TEST_F(InputDialogs, ExtraButtonWritesTwoBelowTheMinimumWithoutWrapping)
{
    int32_t v = 5;
    InputDescr d;
    d.SetText("Bild", "Nummer:", "Alle");
    IntInputDialog dlg(d, &v, 1, 10);
    EXPECT_EQ(dlg.ResourceId(), 1280);
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(CtrlText(FindCtrl(w, IDC_INPUT_EXTRA)), "Alle");
        ModalDriver::ClickCtrl(w, IDC_INPUT_EXTRA);
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    // The value written is the minimum less two, 1 - 2 = -1. Execute still answers IDCANCEL, so
    // the caller has to look at the variable to notice the extra button.
    EXPECT_EQ(v, -1);

    int32_t low = 0;
    IntInputDialog lowest(d, &low, std::numeric_limits<int32_t>::min(), 0);
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDC_INPUT_EXTRA); });
    EXPECT_EQ(lowest.Execute(), IDCANCEL);
    // Two below the smallest int32_t does not exist, so the value stays at that minimum instead of
    // wrapping to a large positive number.
    EXPECT_EQ(low, std::numeric_limits<int32_t>::min());
}

TEST_F(InputDialogs, TwoTextsAreStoredOnOkOnly)
{
    NewStr first = NewStr::InitCopy("Bias");
    NewStr second = NewStr::InitCopy("Dark");
    InputDescr d;
    d.Set("Namen", "Erster Name:", 0);
    d.secondLabel = "Zweiter Name:";
    // Handing over a second string selects the layout with two edits, 1276 for the first text and
    // 1277 for the second. The extra control then carries the second label.
    TxtInputDialog cancelled(d, first, &second);
    EXPECT_EQ(cancelled.ResourceId(), 1294);
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(CtrlText(FindCtrl(w, IDC_INPUT_EXTRA)), "Zweiter Name:");
        EXPECT_EQ(EditOf(w, 1277)->text(), "Dark");
        Type(w, 1276, "anders");
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    EXPECT_EQ(cancelled.Execute(), IDCANCEL);
    // The typed text was only in the edit, so after the cancel the string is as before.
    EXPECT_STREQ(first.Text(), "Bias");

    TxtInputDialog dlg(d, first, &second);
    driver.Then([&](QWidget* w) {
        Type(w, 1276, "Flat über alles");
        Type(w, 1277, "Licht");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_STREQ(first.Text(), "Flat über alles");
    EXPECT_STREQ(second.Text(), "Licht");

    NewStr one = NewStr::InitCopy("x");
    // The last argument is either a help text, which gives the help layout 1273, or a help code,
    // where 0 gives the plain layout 1272.
    TxtInputDialog byText("Titel", "Text:", one, "Erklärung");
    EXPECT_EQ(byText.ResourceId(), 1273);
    TxtInputDialog byCode("Titel", "Text:", one, 0);
    EXPECT_EQ(byCode.ResourceId(), 1272);
}

TEST_F(InputDialogs, AskIndexCountsFromOneAndTellsExtraFromCancel)
{
    // With a single element the answer is index 0 and with none it is -1. Neither opens a dialog,
    // as the driver's count of 0 confirms.
    EXPECT_EQ(AskIndex(nullptr, 4, 1, "Element:", "Auswahl", nullptr), 0);
    EXPECT_EQ(AskIndex(nullptr, -1, 0, "Element:", "Auswahl", nullptr), -1);
    EXPECT_EQ(driver.Acted(), 0);

    driver.Then([&](QWidget* w) {
        EXPECT_TRUE(EditOf(w, 1276)->isHidden());
        EXPECT_FALSE(EditOf(w, 1277)->isHidden());
        EXPECT_FALSE(FindCtrl(w, IDC_INPUT_SCROLL)->isHidden());
        // Indexes count from 0 but the user sees numbers from 1: index 1 is shown as 2, and the
        // typed 4 comes back as 3.
        EXPECT_EQ(EditOf(w, 1277)->text(), "2");
        Type(w, 1277, "4");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(AskIndex(nullptr, 1, 5, "Element:", "Auswahl", "Alle"), 3);
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDC_INPUT_EXTRA); });
    // The extra button answers -2, so that a caller can tell it from the -1 of a cancel.
    EXPECT_EQ(AskIndex(nullptr, 1, 5, "Element:", "Auswahl", "Alle"), -2);
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDCANCEL); });
    EXPECT_EQ(AskIndex(nullptr, 1, 5, "Element:", "Auswahl", "Alle"), -1);
    // Out of range: the dialog stays until a valid number comes.
    driver.Then([&](QWidget* w) {
        Type(w, 1277, "6");
        ModalDriver::ClickCtrl(w, IDOK);
        EXPECT_TRUE(w->isVisible());
        Type(w, 1277, "5");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    // The start index 9 lies outside the five elements, and the dialog still opens. The typed 6 is
    // refused with one message, then 5 returns index 4.
    EXPECT_EQ(AskIndex(nullptr, 9, 5, "Element:", "Auswahl", nullptr), 4);
    EXPECT_EQ(prompts.Boxes().size(), 1u);
}

TEST_F(InputDialogs, ButtonDialogShowsOnlyLabelledButtonsAndClosesAsCancelled)
{
    ButtonDescr d;
    d.caption = "Frage";
    d.text = "Was nun?";
    // Only the first label is set, so button 1286 is shown while 1287 and 1288 stay hidden.
    d.labels[0] = "&Weiter";
    d.option = "Nicht mehr fragen";
    ButtonDialog dlg(nullptr, d);
    driver.Then([&](QWidget* w) {
        EXPECT_FALSE(FindCtrl(w, 1286)->isHidden());
        EXPECT_TRUE(FindCtrl(w, 1287)->isHidden());
        EXPECT_TRUE(FindCtrl(w, 1288)->isHidden());
        FindCtrlAs<QCheckBox>(w, IDC_INPUT_OPTION)->setChecked(true);
        ModalDriver::ClickCtrl(w, 1286);
    });
    // Execute answers IDCANCEL even though a button was pressed. The choice is in d.result, which
    // counts the buttons from 1.
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.optionState, 1);
}

TEST_F(InputDialogs, ScreenshotsOfEachLayout)
{
    int32_t n = 3;
    InputDescr nd;
    nd.Set("Anzahl", "Anzahl der Bilder:", 7667, "Auch markierte", 0);
    IntInputDialog number(nd, &n, 1, 99);
    NewStr a = NewStr::InitCopy("Erster Text");
    NewStr b = NewStr::InitCopy("Zweiter Text");
    TxtInputDialog text("Name", "Neuer Name:", a, "Erklärung");
    InputDescr td;
    td.SetText("Namen", "Erster Name:", "Tauschen");
    TxtInputDialog two(td, a, &b);
    ButtonDescr bd;
    bd.caption = "Frage";
    bd.text = "Was soll geschehen?";
    bd.labels[0] = "&Ja";
    bd.labels[1] = "&Nein";
    bd.labels[2] = "&Später";
    ButtonDialog buttons(nullptr, bd);
    // Holds a plain pointer to a dialog on the stack, so the dialogs have to outlive the loop
    // below.
    struct Shot {
        HDialog* dialog;
        const char* file;
    };
    for (Shot s : {Shot{&number, "input_number_dialog.png"}, Shot{&text, "input_text_dialog.png"},
                   Shot{&two, "input_two_texts_dialog.png"}, Shot{&buttons, "button_dialog.png"}}) {
        // Shown without a modal loop, the dialog returns control at once, so the picture can be
        // taken here and no driver step is needed. Destroy closes it before the next one opens.
        s.dialog->ShowModeless();
        Screenshot(s.dialog, s.file);
        s.dialog->Destroy(IDCANCEL);
    }
}

}  // namespace ORV_UNITY_ID
