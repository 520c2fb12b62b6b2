// The arrangement dialog: the base diagram of a page of three accepts 1 .. 3,
// the settings of one call are shown by the next, and the arrangement is one
// undo step.
#include "plotwin/ArrangeDialog.h"

#include <gtest/gtest.h>

#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;

// The one button both clicks below go through. The dialog keeps running after a refused click and
// ends after an accepted one.
constexpr int kArrange = 2216;

}  // namespace

TEST(ArrangeDialog, AcceptsTheDiagramsOfThePageAndKeepsItsValues)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(3);
    ASSERT_TRUE(page.exposed);
    // The kept settings outlive a single call, so they are reset here and again at the end;
    // otherwise values of another test would show up in the edits.
    KeptArrangeSettings() = ArrangeSettings{};
    ModalDriver driver;
    // The action is queued first because RunArrangeDialog returns only once the dialog is closed.
    driver.Then([&](QWidget* modal) {
        TypeInto(modal, 2203, "4");
        ModalDriver::ClickCtrl(modal, kArrange);   // refused: 1 .. 3
        TypeInto(modal, 2203, "3");
        TypeInto(modal, 2201, "3");
        TypeInto(modal, 2202, "5");
        TypeInto(modal, 2204, "7");
        ModalDriver::ClickCtrl(modal, kArrange);
    });
    EXPECT_TRUE(RunArrangeDialog(page.view));
    // One box for two clicks: the 4 is refused with a message, the 3 passes without one.
    EXPECT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(KeptArrangeSettings().count, 3);
    EXPECT_EQ(KeptArrangeSettings().distance, 5);
    EXPECT_EQ(KeptArrangeSettings().margin, 7);
    // No step of the action edits the options; 28 comes from the controls as they opened.
    EXPECT_EQ(KeptArrangeSettings().options, 28);
    EXPECT_GE(page.view.History().Count(), 1);

    std::string count, distance, margin;
    driver.Then([&](QWidget* modal) {
        count = TextOf(modal, 2201);
        distance = TextOf(modal, 2202);
        margin = TextOf(modal, 2204);
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    EXPECT_FALSE(RunArrangeDialog(page.view));
    EXPECT_EQ(count, "3");
    EXPECT_EQ(distance, "5");
    EXPECT_EQ(margin, "7");
    EXPECT_FALSE(driver.TimedOut());
    KeptArrangeSettings() = ArrangeSettings{};
}

}  // namespace ORV_UNITY_ID
