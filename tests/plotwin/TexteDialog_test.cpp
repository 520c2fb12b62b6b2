// The free-texts dialog: every field of the three texts and the diagram's
// text colour stored as one undo step, a change of curve storing the texts
// into the curve left, a refused position keeping that curve, and a double-
// click on a free text opening the dialog with the focus in that text.
#include "plotwin/TexteDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <string>

#include "diagram/DiagObjRef.h"
#include "plot/PlotMouse.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotDialogs.h"
#include "plotwin/PlotWindowCommands.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;

// Ties the installation to a scope, so the dialogs are uninstalled even when a failed ASSERT
// leaves the test early.
struct Installed {
    Installed() { InstallPlotDialogs(); }
    ~Installed() { UninstallPlotDialogs(); }
};

// Clicks only when the state differs, so the result does not depend on the starting state, and the
// dialog gets the click signal a user would cause. A missing control is passed over; the test then
// fails at its later expectations.
void Tick(QWidget* dialog, int id, bool on)
{
    if (auto* b = FindCtrlAs<QAbstractButton>(dialog, id); b && b->isChecked() != on)
        b->click();
}

// Changes the row as a selection in the list does, so the dialog's reaction has already run when
// this returns. The list has to exist, as the pointer is not tested.
void ChooseRow(QWidget* dialog, int row)
{
    FindCtrlAs<QListWidget>(dialog, TexteDialog::kCurves)->setCurrentRow(row);
}

}  // namespace

TEST(TexteDialog, StoresEveryFieldOfTheTextsAsOneUndoStep)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    Curve& c = *page.Current().GetCurve(0);
    // Text 2 is filled beforehand and never touched in the dialog, to show that OK keeps the
    // fields nobody edited.
    c.textPlace.texts[1].text = "alt";
    ModalDriver driver;
    std::string caption;
    // Queued before the dialog opens, because OpenFreeTextsDialog returns only when the dialog has
    // closed. The control ids of the three texts follow each other, so kText + 2 belongs to
    // texts[2].
    driver.Then([&](QWidget* m) {
        caption = m->windowTitle().toStdString();
        TypeInto(m, TexteDialog::kText + 0, "Maximum");
        TypeInto(m, TexteDialog::kX + 0, "0.25");
        TypeInto(m, TexteDialog::kY + 2, "-3");
        TypeInto(m, TexteDialog::kText + 2, "bei 5 K");
        Tick(m, TexteDialog::kRelative + 0, false);
        Tick(m, TexteDialog::kChained + 1, true);
        Tick(m, TexteDialog::kInCurveColor, false);
        ModalDriver::ClickCtrl(m, IDOK);
    });
    OpenFreeTextsDialog(page.view, 0, 0);
    EXPECT_FALSE(driver.TimedOut());
    // rfind from position 0 tests for a prefix; what follows the dash is left open.
    EXPECT_EQ(caption.rfind("Freie Texte - ", 0), 0u) << caption;
    EXPECT_EQ(c.textPlace.texts[0].text, "Maximum");
    EXPECT_EQ(c.textPlace.texts[1].text, "alt");
    EXPECT_EQ(c.textPlace.texts[2].text, "bei 5 K");
    EXPECT_EQ(c.textPlace.texts[0].x, 0.25);
    EXPECT_EQ(c.textPlace.texts[0].y, 0.05);   // untouched, not rounded by the edit
    EXPECT_EQ(c.textPlace.texts[2].y, -3);
    // Bit i set means that text i is absolute. Only the box of the first text was unticked, so the
    // mask 0x7 gives 0x1.
    EXPECT_EQ(c.textPlace.flags & 0x7, 0x1);          // text 1 absolute
    // The chain boxes begin with the second text, since the first has none before it. Box 1
    // therefore belongs to texts[2], whose bit is 0x100 << 2 = 0x400.
    EXPECT_EQ(c.textPlace.flags & 0x700, 0x400);      // text 3 continues text 2
    EXPECT_EQ(page.Current().s.textsInCurveColor, 0);
    // Seven edits and one OK make a single entry in the history.
    EXPECT_EQ(page.view.History().Count(), 1);
}

TEST(TexteDialog, ChangingTheCurveStoresTheCurveLeftOrKeepsIt)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    Diagram& d = page.Current();
    // release() gives up the arrays, so the diagram is handed bare pointers. The second curve is
    // needed to have a row to change to.
    d.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({1, 0}).release(), nullptr, 1, true, false);
    ModalDriver driver;
    int rowAfterRefusal = -1;
    std::string secondShown;
    driver.Then([&](QWidget* m) {
        TypeInto(m, TexteDialog::kText + 0, "erste");
        ChooseRow(m, 1);
        secondShown = TextOf(m, TexteDialog::kText + 0);
        TypeInto(m, TexteDialog::kText + 0, "zweite");
        // A position out of range in the second text, while the first text of the same curve is
        // valid.
        TypeInto(m, TexteDialog::kX + 1, "20000");
        ChooseRow(m, 0);
        // Read back from the list: the refused change has to put the selection back on row 1.
        rowAfterRefusal = FindCtrlAs<QListWidget>(m, TexteDialog::kCurves)->currentRow();
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    OpenFreeTextsDialog(page.view, 0, 0);
    EXPECT_FALSE(driver.TimedOut());
    // Stored when the row changed, so the later Cancel does not take it back.
    EXPECT_EQ(d.GetCurve(0)->textPlace.texts[0].text, "erste");
    EXPECT_EQ(secondShown, "");
    EXPECT_EQ(rowAfterRefusal, 1);
    // One refused position keeps the whole curve from being stored, the valid text "zweite"
    // included.
    EXPECT_EQ(d.GetCurve(1)->textPlace.texts[0].text, "");
    EXPECT_FALSE(prompts.Boxes().empty());
}

TEST(TexteDialog, FreeTextObjectAndCommandOpenOnTheirText)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Installed installed;
    Page page(1);
    ASSERT_TRUE(page.exposed);
    int focus = -1;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        // Lets the event loop run briefly, so the focus has settled before it is read.
        QTest::qWait(20);
        QWidget* f = QApplication::focusWidget();
        // 0 stands for no focused widget, while -1 would mean that this step never ran.
        focus = f ? CtrlId(f) : 0;
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    DiagObjRef ref;
    // The last index names the text: 2 is texts[2], so the focus is expected in kText + 2.
    ref.Set(DOK_CurveText, 0, 2);
    EXPECT_TRUE(OpenObjectDialog(page.view, ref));
    EXPECT_EQ(focus, TexteDialog::kText + 2);
    EXPECT_FALSE(driver.TimedOut());

    ModalDriver command;
    bool opened = false;
    command.Then([&](QWidget* m) {
        // The cast tells the expected dialog from any other that the command might open.
        opened = dynamic_cast<TexteDialog*>(m) != nullptr;
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    PlotWindowCommands(page.view).CmCurveDialog(6742, 0, nullptr);
    EXPECT_TRUE(opened);
}

}  // namespace ORV_UNITY_ID
