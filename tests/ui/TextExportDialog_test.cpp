// The text-export dialog and the export's comment dialogs driven as a user
// would: the arrangement and the boxes become the export's choice and stay
// for the next time, the comment lines and their boxes go back to the
// export, and "&Alle Ok" keeps what was typed.
#include "ui/TextExportDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <string>

#include "data/SetExports.h"
#include "data/XdfSave.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/CmntDialog.h"
#include "ui/WindowExportHost.h"

namespace ORV_UNITY_ID {

namespace {

// The dialog keeps its last choice in options that outlive it. They are copied before each test
// and put back afterwards, so one test's choice does not become the starting state of the next.
struct ExportDialogs : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    AutoOptions saved = TextExportDialogOptions();
    void TearDown() override
    {
        TextExportDialogOptions() = saved;
        EXPECT_FALSE(driver.TimedOut());
    }
};

// Saves a picture of the widget in an artefacts folder beside the test program. Only the saving is
// checked, not what the picture shows.
void Shoot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name, "PNG"));
}

// A control that is not found counts as not checked.
bool Checked(QWidget* w, int id)
{
    auto* b = FindCtrlAs<QAbstractButton>(w, id);
    return b && b->isChecked();
}

// Replaces the content of a line edit by key events, as a user would, so the edit also notices
// that it was modified. The selection makes the first key overwrite the old text. A failed ASSERT
// leaves only this function, and the calling handler goes on.
void Type(QWidget* w, int id, const char* text)
{
    auto* e = FindCtrlAs<QLineEdit>(w, id);
    ASSERT_NE(e, nullptr) << id;
    e->selectAll();
    QTest::keyClicks(e, QString::fromUtf8(text));
}

}  // namespace

TEST_F(ExportDialogs, ArrangementAndBoxesBecomeTheChoiceAndStay)
{
    using Ids = TextExportDialogIds;
    // AskTextExport does not return before the dialog closes, so the handler that fills it in must
    // be registered first.
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(CtrlText(w), "Datensätze als Text exportieren:");
        EXPECT_TRUE(Checked(w, Ids::kColumns));
        // The four boxes have consecutive ids from kFirstCheck on. None is ticked at first, but
        // all can be used.
        for (int bit = 0; bit < 4; ++bit) {
            EXPECT_FALSE(Checked(w, Ids::kFirstCheck + bit)) << bit;
            EXPECT_TRUE(FindCtrl(w, Ids::kFirstCheck + bit)->isEnabled()) << bit;
        }
        EXPECT_EQ(CtrlText(FindCtrl(w, Ids::kMatrixXY)), "&2D Matrix mit X und Y");
        EXPECT_EQ(CtrlText(FindCtrl(w, Ids::kFirstCheck + 3)), "&Dateiname zu Kommentar hinzufügen");
        // Taken before the clicks, so the picture shows the dialog in its initial state.
        Shoot(w, "text_export_15840.png");
        FindCtrlAs<QAbstractButton>(w, Ids::kMatrix)->click();
        FindCtrlAs<QAbstractButton>(w, Ids::kFirstCheck)->click();
        FindCtrlAs<QAbstractButton>(w, Ids::kFirstCheck + 1)->click();
        ModalDriver::ClickCtrl(w, Ids::kOk);
    });
    TextExportChoice choice;
    ASSERT_TRUE(AskTextExport(nullptr, choice));
    EXPECT_EQ(choice.arrangement, TextArrangeMatrix);
    EXPECT_EQ(choice.separator, "; ");
    // Two boxes were ticked but three flags come out, so the flags are not a plain copy of the
    // ticks.
    EXPECT_EQ(choice.flags, kTextExportEditComments | kTextExportNoCommentPreset | kTextExportDecimalComma);

    // Shown again with the last choice; cancel leaves both as they were.
    driver.Then([&](QWidget* w) {
        EXPECT_TRUE(Checked(w, Ids::kMatrix));
        EXPECT_TRUE(Checked(w, Ids::kFirstCheck));
        EXPECT_TRUE(Checked(w, Ids::kFirstCheck + 1));
        // This changes the arrangement before the cancel, so the check of the stored radio value
        // below can tell whether a cancelled change was kept.
        FindCtrlAs<QAbstractButton>(w, Ids::kList)->click();
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    TextExportChoice untouched;
    EXPECT_FALSE(AskTextExport(nullptr, untouched));
    EXPECT_EQ(untouched.separator, "");
    // Still the value stored by the first OK, for the matrix, and not the list picked before the
    // cancel.
    EXPECT_EQ(TextExportDialogOptions().radioValue, 3);
}

TEST_F(ExportDialogs, CommentLinesAndTheTabBoxGoBackToTheExport)
{
    WindowExportHost host(nullptr);
    // Entry i of the array belongs to the edit with the id kFirstEdit + i, both on the way in and
    // on the way back.
    std::string lines[4] = {"Spannung µV ä", "", "", ""};
    bool tab = false;
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(CtrlText(w), "Kommentar(e) zu Datensatz 2:");
        EXPECT_EQ(FindCtrlAs<QLineEdit>(w, CmntDialog::kFirstEdit)->text(), QString::fromUtf8("Spannung µV ä"));
        auto* box = FindCtrlAs<QCheckBox>(w, CmntDialog::kOptionBox);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(CtrlText(box), "&Tabulator als Trennzeichen verwenden");
        Shoot(w, "text_export_comments.png");
        // Typed into the third edit, so it must arrive in lines[2] while the first line keeps its
        // non-ASCII text.
        Type(w, CmntDialog::kFirstEdit + 2, "Messreihe 3");
        box->setChecked(true);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    // The title is passed through as the caption. The pointer to the flag makes the dialog offer
    // the tab box and receives its state on OK.
    ASSERT_TRUE(host.EditComments("Kommentar(e) zu Datensatz 2:", lines, &tab));
    EXPECT_EQ(lines[0], "Spannung µV ä");
    EXPECT_EQ(lines[2], "Messreihe 3");
    EXPECT_TRUE(tab);
    driver.Then([&](QWidget* w) {
        // The second call passes a null pointer for the flag, so the box must be missing or
        // hidden.
        EXPECT_FALSE(FindCtrl(w, CmntDialog::kOptionBox) && FindCtrl(w, CmntDialog::kOptionBox)->isVisible());
        Type(w, CmntDialog::kFirstEdit, "verworfen");
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    EXPECT_FALSE(host.EditComments("Kommentar(e) zu Datensatz 3:", lines, nullptr));
    // The typed text is dropped on cancel, and the array still holds what the first call left in
    // it.
    EXPECT_EQ(lines[0], "Spannung µV ä");
}

// "&Alle Ok" keeps the typed title and the box, as OK does; without more
// sets the button is not offered.
TEST_F(ExportDialogs, SetCommentDialogOffersAllOkForSeveralSets)
{
    WindowExportHost host(nullptr);
    std::string line = "Probe";
    bool visibleOnly = false;
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(CtrlText(w), "Kommentar zu Datensatz 1");
        // The dialog's skip button serves here as "&Alle Ok"; the last argument of EditSetComment,
        // true in this call, makes it available.
        QWidget* all = FindCtrl(w, CmntDialog::kSkipButton);
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(CtrlText(all), "&Alle Ok");
        EXPECT_TRUE(all->isEnabled());
        EXPECT_EQ(CtrlText(FindCtrl(w, CmntDialog::kOptionBox)), "&Nur den aktuellen Ausschnitt speichern");
        Shoot(w, "xdf_save_comment.png");
        Type(w, CmntDialog::kFirstEdit, "Probe 2");
        FindCtrlAs<QAbstractButton>(w, CmntDialog::kOptionBox)->setChecked(true);
        ModalDriver::ClickCtrl(w, CmntDialog::kSkipButton);
    });
    // The result tells this button from a plain OK, while the line and the flag come back through
    // their references just the same.
    EXPECT_EQ(host.EditSetComment("Kommentar zu Datensatz 1", line, visibleOnly, true), XdfSaveHost::kAllOk);
    EXPECT_EQ(line, "Probe 2");
    EXPECT_TRUE(visibleOnly);
    driver.Then([&](QWidget* w) {
        QWidget* all = FindCtrl(w, CmntDialog::kSkipButton);
        // With false as the last argument the button may be missing or merely disabled; either way
        // it cannot be used.
        EXPECT_TRUE(!all || !all->isEnabled());
        // The box starts ticked because visibleOnly still holds the true from the first call.
        EXPECT_TRUE(Checked(w, CmntDialog::kOptionBox));
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(host.EditSetComment("Kommentar zu Datensatz 2", line, visibleOnly, false), XdfSaveHost::kOk);
    driver.Then([&](QWidget* w) { ModalDriver::ClickCtrl(w, IDCANCEL); });
    // Cancel has a result of its own, so the caller can tell it from both ways of confirming.
    EXPECT_EQ(host.EditSetComment("Kommentar zu Datensatz 3", line, visibleOnly, false), XdfSaveHost::kCancel);
    EXPECT_EQ(line, "Probe 2");
}

// The host sends errors to the message boxes and recent files to a callback. The scripted prompts
// record the boxes, so no box waits for a user.
TEST_F(ExportDialogs, ErrorsAndRecentFilesReachTheirPlaces)
{
    WindowExportHost host(nullptr);
    std::string recent;
    // The path is copied into the string, so the check below does not depend on how long the
    // pointer stays valid.
    host.onRecentFile = [&](const char* p) { recent = p; };
    // The caption may be null; for this box only the text is checked.
    host.ShowError("Datensatz 1 ist für den Export nicht geeignet initialisiert!", nullptr);
    host.ShowError("voll", "Fehler beim Schreiben der Datei");
    host.AddRecentDataFile("/tmp/a.txt");
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Datensatz 1 ist für den Export nicht geeignet initialisiert!");
    EXPECT_EQ(prompts.Boxes()[1].caption, "Fehler beim Schreiben der Datei");
    EXPECT_EQ(recent, "/tmp/a.txt");
}

}  // namespace ORV_UNITY_ID
