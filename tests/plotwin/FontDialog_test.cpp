// The page font dialog: "&Übernehmen" sets the page font and marks every
// diagram for a new layout while the dialog stays open, and a later
// "Abbrechen" keeps that font; the font converts both ways.
#include "plotwin/FontDialog.h"

#include <gtest/gtest.h>

#include <QFontDialog>

#include "platform/WinDefs.h"
#include "plotwin/PlotDialogs.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;

}  // namespace

TEST(FontDialog, ConvertsThePageFont)
{
    PageFont f;
    f.face = "Liberation Serif";
    f.height = 145;
    f.weight = 700;
    f.italic = 1;
    const PageFont back = PageFontOfQFont(QFontOfPageFont(f), f);
    EXPECT_EQ(back, f);
}

TEST(FontDialog, ApplyKeepsTheDialogOpenAndCancelKeepsTheFont)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(2);
    ASSERT_TRUE(page.exposed);
    QTest::qWait(30);
    for (int i = 0; i < 2; ++i)
        page.view.diagrams.GetDiagram(i)->ClearLayoutDirty();
    ModalDriver driver;
    bool openAfterApply = false, dirtyAfterApply = false;
    int32_t heightAfterApply = 0;
    driver.Then([&](QWidget* modal) {
        auto* chooser = FindCtrlAs<QFontDialog>(modal, FontDialog::kChooser);
        QFont font = chooser->currentFont();
        font.setPointSizeF(20);
        chooser->setCurrentFont(font);
        ModalDriver::ClickCtrl(modal, FontDialog::kApply);
        openAfterApply = modal->isVisible();
        heightAfterApply = page.view.Page().GetPageFont(2).height;
        dirtyAfterApply = page.view.diagrams.GetDiagram(0)->LayoutDirty() &&
                          page.view.diagrams.GetDiagram(1)->LayoutDirty();
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    OpenPageFontDialog(page.view);
    EXPECT_TRUE(openAfterApply);
    EXPECT_TRUE(dirtyAfterApply);
    EXPECT_EQ(heightAfterApply, 200);
    EXPECT_EQ(page.view.Page().GetPageFont(2).height, 200);
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
