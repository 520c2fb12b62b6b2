// The axis management and the curve assignment: a new group with a fitted Y
// axis, deleting a group's last axis removes the group, a full diagram
// refuses a new group, and assigning curves with and without groups.
#include "plotwin/NewAxisDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>

#include "diagram/AxisDialogRules.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotDialogs.h"
#include "plotwin/ZuordnDialog.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;

// Buttons are addressed by their distance from kFirstButton, which itself deletes the X axis in
// the second run below. A changed button order in the dialog has to be followed here.
constexpr int kDeleteY = NewAxisDialog::kFirstButton + 1, kNewY = NewAxisDialog::kFirstButton + 4;

void ChooseRow(QWidget* dialog, int id, int row)
{
    FindCtrlAs<QListWidget>(dialog, id)->setCurrentRow(row);
}

}  // namespace

// Runs the dialog twice on the same page, the second run building on the three groups left by the
// first. Axis slots follow 3 * group + direction: the new Y axis (direction 1) of group index 2 is
// in slot 7, and the Y axis of group index 1 is in slot 4.
TEST(NewAxisDialog, NewGroupGetsAFittedAxisAndAnEmptiedGroupGoes)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    Diagram& d = page.Current();
    AddNamedAxis(d, 0, 1);   // two groups
    // Bits 0 to 2 assign the curve to three groups, although the third exists only after the first
    // run. This lets the new axis be fitted to the curve and shows later how the mask shrinks.
    d.GetCurve(0)->form.groupMask = 7;
    ModalDriver driver;
    int rowsAfterNew = 0;
    driver.Then([&](QWidget* modal) {
        // With two groups in rows 0 and 1, the entry for a new group is in row 2.
        ChooseRow(modal, NewAxisDialog::kGroups, 2);   // "Neue Achsengruppe"
        ModalDriver::ClickCtrl(modal, kNewY);
        rowsAfterNew = FindCtrlAs<QListWidget>(modal, NewAxisDialog::kGroups)->count();
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    ManageAxes(page.view);
    ASSERT_EQ(page.Current().Groups().Count(), 3);
    const Axis* y = page.Current().GetAxisSlot(7);
    ASSERT_NE(y, nullptr);
    // Fitted to the curve's values 0 .. 1.
    EXPECT_LE(y->scale.lower, 0);
    EXPECT_GE(y->scale.upper, 1);
    // The curve spans 1; the fit may round its limits outwards, but not to double that span.
    EXPECT_LT(y->scale.upper - y->scale.lower, 2);
    // Three groups and the entry for yet another one.
    EXPECT_EQ(rowsAfterNew, 4);
    EXPECT_EQ(page.view.History().Count(), 1);

    // The only axis of group 2 (index 1) goes with its group.
    prompts.QueueAnswer(IDYES);
    driver.Then([&](QWidget* modal) {
        ChooseRow(modal, NewAxisDialog::kGroups, 1);
        ModalDriver::ClickCtrl(modal, NewAxisDialog::kFirstButton);   // "X-Achse löschen >"
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    ManageAxes(page.view);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    // The question counts groups from 1, so row 1 is named as the second group.
    EXPECT_NE(prompts.Boxes()[0].text.find("X-Achse der 2. Gruppe löschen?"), std::string::npos);
    EXPECT_EQ(page.Current().Groups().Count(), 2);
    EXPECT_NE(page.Current().GetAxisSlot(4), nullptr);   // the former group 3 moved down
    // Mask 7 is binary 111. Removing group index 1 takes out the middle bit and moves the one
    // above it down, which leaves 11, or 3.
    EXPECT_EQ(page.Current().GetCurve(0)->form.groupMask, 3);
    EXPECT_FALSE(driver.TimedOut());
}

TEST(NewAxisDialog, FullDiagramRefusesANewGroup)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    // AddPlainAxes has filled group 0, so starting at 1 brings the diagram to exactly
    // kMaxAxisGroups groups.
    for (int g = 1; g < kMaxAxisGroups; ++g)
        AddNamedAxis(d, 0, g);
    ModalDriver driver;
    driver.Then([&](QWidget* modal) {
        // The groups take rows 0 to kMaxAxisGroups - 1; the entry for a new group is still offered
        // behind them, and the refusal comes only with the button.
        ChooseRow(modal, NewAxisDialog::kGroups, kMaxAxisGroups);
        ModalDriver::ClickCtrl(modal, kNewY);
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    // Works on a bare diagram without a page, so no undo step is checked here.
    NewAxisDialog dialog(nullptr, &d, "Achsenverwaltung");
    dialog.Execute();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find(kAxisNotCreated), std::string::npos);
    EXPECT_EQ(d.Groups().Count(), kMaxAxisGroups);
}

// Assigns twice in one dialog run, first no group and then the second one. The curve's colour
// number 4 is what turns the axis text "Strom" into "\c4Strom".
TEST(ZuordnDialog, AssignsTheChosenGroupsAndTheirColour)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    Diagram& d = page.Current();
    AddNamedAxis(d, 0, 1);
    AddNamedAxis(d, 1, 1);
    d.GetCurve(0)->style.colorNumber = 4;
    d.GetAxis(4)->text = "Strom";
    ModalDriver driver;
    int selectedGroups = -1;
    driver.Then([&](QWidget* modal) {
        auto* groups = FindCtrlAs<QListWidget>(modal, ZuordnDialog::kGroups);
        selectedGroups = static_cast<int>(groups->selectedItems().size());
        // No group: mask 0.
        groups->clearSelection();
        ModalDriver::ClickCtrl(modal, ZuordnDialog::kAssign);
        // Checked while the dialog is still open: the assign button writes to the diagram at once
        // and doesn't wait for OK.
        EXPECT_EQ(d.GetCurve(0)->form.groupMask, 0);
        // Row 1 stands for bit 1 of the mask, so the curve ends with mask 2.
        groups->item(1)->setSelected(true);
        FindCtrlAs<QCheckBox>(modal, ZuordnDialog::kTexts)->setChecked(true);
        ModalDriver::ClickCtrl(modal, ZuordnDialog::kAssign);
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    AssignCurvesToAxes(page.view);
    EXPECT_EQ(selectedGroups, 1);
    EXPECT_EQ(page.Current().GetCurve(0)->form.groupMask, 2);
    EXPECT_EQ(page.Current().GetAxis(4)->text, "\\c4Strom");
    // Two assignments within one run still leave a single undo step.
    EXPECT_EQ(page.view.History().Count(), 1);
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
