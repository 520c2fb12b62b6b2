// The dialogs that double-clicks open through the registered launcher (the
// right dialog, caption and focus for each kind of object), and the layout
// and legend dialogs the printable diagram window makes through the
// installed factory.
#include "plotwin/PlotDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include "diagram/DiagObjRef.h"
#include "plot/PlotMouse.h"
#include "platform/WinDefs.h"
#include "plotwin/BeschrDialog.h"
#include "plotwin/DiagPrnWidget.h"
#include "plotwin/LageDialog.h"
#include "plotwin/LegendeDialog.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;

// Scope guard around the registration, so a test that leaves early through a failed ASSERT still
// uninstalls the dialogs and the next test starts without them.
struct Installed {
    Installed() { InstallPlotDialogs(); }
    ~Installed() { UninstallPlotDialogs(); }
};

}  // namespace

TEST(PlotDialogs, DoubleClickOpensTheObjectsDialog)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Installed installed;
    const struct {
        int kind, index;
        const char* caption;
        int focus;
    } cases[] = {
        {DOK_Box, 0, "Größe und Layout - ", 0},
        {DOK_Title, 0, "Beschriftung - ", BeschrDialog::kTitle},
        {DOK_Caption, 0, "Beschriftung - ", BeschrDialog::kCaption},
        {DOK_Legend, 0, "Legende - ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        Page page(1);
        ASSERT_TRUE(page.exposed);
        ModalDriver driver;
        std::string caption;
        int focus = -1;
        // Queued before the dialog opens, because OpenObjectDialog returns only after the modal
        // dialog has closed. Caption and focus must be read in here, while the dialog exists;
        // cancelling then lets the call return.
        driver.Then([&](QWidget* modal) {
            QTest::qWait(20);
            caption = modal->windowTitle().toStdString();
            QWidget* f = QApplication::focusWidget();
            // 0 means that no widget had the focus; the initial -1 would show that this step never
            // ran.
            focus = f ? CtrlId(f) : 0;
            ModalDriver::ClickCtrl(modal, IDCANCEL);
        });
        DiagObjRef ref;
        ref.Set(c.kind, c.index, 0);
        EXPECT_TRUE(OpenObjectDialog(page.view, ref));
        // rfind with start position 0 can match only at the beginning, so this is a prefix test:
        // whatever follows "Legende - " is left open.
        EXPECT_EQ(caption.rfind(c.caption, 0), 0u) << caption;
        // A focus of 0 in the table means that the case makes no demand on the focus.
        if (c.focus) {
            EXPECT_EQ(focus, c.focus);
        }
        EXPECT_FALSE(driver.TimedOut());
    }
}

TEST(PlotDialogs, PrintableWindowMakesItsModelessDialogs)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Installed installed;
    DiagPrnWidget window(nullptr, "Daten 1");
    AddPlainAxes(window.diagram, 2);
    for (int i = 0; i < 3; ++i)
        window.diagram.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), nullptr, 1, true,
                                false);
    auto* layout = dynamic_cast<LageDialog*>(window.ShowLayoutDialog(true));
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->isVisible());
    EXPECT_EQ(layout->CurrentDiagram(), &window.diagram);
    EXPECT_EQ(layout->Box(), nullptr);
    auto* legend = dynamic_cast<LegendeDialog*>(window.ShowLegendDialog(true, -12));
    ASSERT_NE(legend, nullptr);
    // With three curves in the diagram, -12 puts the list on row 2, the last curve.
    EXPECT_EQ(FindCtrlAs<QListWidget>(legend, LegendeDialog::kCurves)->currentRow(), 2);
    // A change of the diagram reaches the open dialog.
    window.diagram.s.boxX = 0.3;
    // The check below reads through the pointer from the first call, so the dialog already open
    // must take over the new value itself.
    window.ShowLayoutDialog(false);
    EXPECT_EQ(TextOf(layout, LageDialog::kX), "0.3");
}

}  // namespace ORV_UNITY_ID
