// The protocol of the diagram dialogs, through the labels dialog: the
// diagram chooser of a page, storing into the diagram left behind, an
// invalid entry that keeps the chooser and stores nothing, one undo step
// per changed diagram that restores its settings byte for byte, and the
// focus request.
#include "plotwin/DiagDialogBase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include "platform/WinDefs.h"
#include "plotwin/BeschrDialog.h"
#include "plotwin/PlotDialogs.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;

// Plays the user of the labels dialog on pages with one or two diagrams and checks the stored
// settings and the undo history afterwards. OpenLabelsDialog blocks until the dialog closes, so
// each test first queues a callback with ModalDriver, which types, chooses and clicks while the
// dialog is up. The callback has to end with OK or Cancel, and what it reads from the controls is
// carried out in local variables. Choose sets the row and then emits activated itself, since
// QComboBox sends that signal for user actions and not for setCurrentIndex.
void Choose(QWidget* dialog, int row)
{
    auto* box = FindCtrlAs<QComboBox>(dialog, DiagBox::kId);
    box->setCurrentIndex(row);
    emit box->activated(row);
}

}  // namespace

TEST(DiagDialogProtocol, ChooserOnlyForSeveralDiagrams)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    for (const int diagrams : {1, 2}) {
        SCOPED_TRACE(diagrams);
        Page page(diagrams);
        ASSERT_TRUE(page.exposed);
        ModalDriver driver;
        bool enabled = false, legendShown = false;
        driver.Then([&](QWidget* modal) {
            // The state is copied out while the dialog is open; after Cancel the checks work on
            // the copies.
            enabled = FindCtrl(modal, DiagBox::kId)->isEnabled();
            legendShown = FindCtrl(modal, DiagDialogBase::kKeyLegend)->isVisible();
            ModalDriver::ClickCtrl(modal, IDCANCEL);
        });
        OpenLabelsDialog(page.view, -1);
        // With one diagram the chooser is still found in the dialog but disabled, while the legend
        // for its keys is hidden.
        EXPECT_EQ(enabled, diagrams > 1);
        EXPECT_EQ(legendShown, diagrams > 1);
        EXPECT_FALSE(driver.TimedOut());
    }
}

TEST(DiagDialogProtocol, ChoosingAnotherDiagramStoresTheShownOne)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(2);
    ASSERT_TRUE(page.exposed);
    Diagram* first = page.view.diagrams.GetDiagram(0);
    Diagram* second = page.view.diagrams.GetDiagram(1);
    second->SetTitle("Zweites");
    // Taken after the title is set, so any later difference would come from the dialog.
    const std::string secondBefore = SettingsBytes(*second);
    ModalDriver driver;
    std::string shownAfterChoice;
    driver.Then([&](QWidget* modal) {
        TypeInto(modal, BeschrDialog::kTitle, "Erstes");
        // Nothing has been applied at this point: the choice itself must store "Erstes" before the
        // controls are filled from the second diagram.
        Choose(modal, 1);
        shownAfterChoice = TextOf(modal, BeschrDialog::kTitle);
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    OpenLabelsDialog(page.view, -1);
    EXPECT_EQ(shownAfterChoice, "Zweites");
    EXPECT_EQ(first->s.title, "Erstes");
    EXPECT_EQ(SettingsBytes(*second), secondBefore);
    // Cancel keeps what the choice stored: one undo step for the first.
    EXPECT_EQ(page.view.History().Count(), 1);
}

TEST(DiagDialogProtocol, InvalidEntryKeepsTheChoiceAndStoresNothing)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(2);
    ASSERT_TRUE(page.exposed);
    const std::string before = SettingsBytes(*page.view.diagrams.GetDiagram(0));
    ModalDriver driver;
    // Starts at -1, so a callback that did not run cannot pass for the expected row 0.
    int row = -1;
    driver.Then([&](QWidget* modal) {
        TypeInto(modal, BeschrDialog::kSubFactor, "7");   // beyond 0.1 .. 1
        // This entry is valid. That the settings still equal the earlier bytes shows that one bad
        // field holds back the good ones too.
        TypeInto(modal, BeschrDialog::kTitle, "neu");
        Choose(modal, 1);
        // Choose has already moved the box to row 1, so reading 0 means the dialog set it back.
        row = FindCtrlAs<QComboBox>(modal, DiagBox::kId)->currentIndex();
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    OpenLabelsDialog(page.view, -1);
    EXPECT_EQ(row, 0);
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_NE(prompts.Boxes().back().text.find("Ungültige Eingabe"), std::string::npos);
    EXPECT_EQ(SettingsBytes(*page.view.diagrams.GetDiagram(0)), before);
    EXPECT_EQ(page.view.History().Count(), 0);
}

TEST(DiagDialogProtocol, OkStoresAndOneUndoStepRestoresTheBlock)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    const std::string before = SettingsBytes(page.Current());
    ModalDriver driver;
    int focused = 0;
    driver.Then([&](QWidget* modal) {
        // Gives the event loop 20 ms to deliver the focus change before it is read. Without a
        // focus widget the value stays 0 and the check fails.
        QTest::qWait(20);
        if (QWidget* f = QApplication::focusWidget())
            focused = CtrlId(f);
        TypeInto(modal, BeschrDialog::kCaption, "Unten");
        TypeInto(modal, BeschrDialog::kTextSize, "1.5");
        TypeInto(modal, BeschrDialog::kLineSpacing, "2");
        // Apply stores the caption, size and spacing and leaves the dialog open, so the title
        // typed next reaches the diagram through OK.
        ModalDriver::ClickCtrl(modal, CM_APPLY);
        TypeInto(modal, BeschrDialog::kTitle, "Oben");
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    // The argument 1 asks for the focus on the caption field; the other tests pass -1.
    OpenLabelsDialog(page.view, 1);
    EXPECT_EQ(focused, BeschrDialog::kCaption);
    Diagram& d = page.Current();
    EXPECT_EQ(d.s.title, "Oben");
    EXPECT_EQ(d.s.caption, "Unten");
    // 1.5 has an exact binary form, so the comparison needs no tolerance.
    EXPECT_EQ(d.s.textSize, 1.5);
    EXPECT_EQ(d.s.lineSpacing, 2);
    // "&Übernehmen" and OK make one step together.
    EXPECT_EQ(page.view.History().Count(), 1);
    ASSERT_TRUE(page.view.Undo());
    // Current is asked again, so the check does not depend on the reference taken before the undo.
    EXPECT_EQ(SettingsBytes(page.Current()), before);
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
