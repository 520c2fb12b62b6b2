// The data-field choice: one allowed field without asking, the preselection,
// the reference box offered by bit 8 and kept from one use to the next.
#include "ui/ChooseDataField.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Checks which field index the choice returns for a mask of allowed fields, bits 0 to 2 for X, Y
// and Z, and a preferred index. A result of 0 to 2 is the field, 256 is added when the reference
// box is checked, and -1 stands for no allowed field or a cancelled dialog. Where a dialog is
// expected, its lambda is queued before the call. The reference box keeps its state between calls,
// so the calls of the test for it depend on their order.
struct FieldTest : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

bool Enabled(QWidget* d, int id) { return FindCtrl(d, id)->isEnabled(); }
bool Checked(QWidget* d, int id) { return FindCtrlAs<QAbstractButton>(d, id)->isChecked(); }

}  // namespace

TEST(PreselectedField, PreferredOrTheNextAllowed)
{
    // Mask 5 allows X and Z; Y is preferred but not allowed, so the search goes up to Z.
    EXPECT_EQ(PreselectedField(5, 1), 2);
    EXPECT_EQ(PreselectedField(1, 1), 0);  // wraps to X
    EXPECT_EQ(PreselectedField(3, 2), 0);
    EXPECT_EQ(PreselectedField(7, 1), 1);
    EXPECT_EQ(PreselectedField(0, 0), -1);
}

TEST_F(FieldTest, OneAllowedFieldIsChosenWithoutAsking)
{
    // Mask 2 has only bit 1, so Y is returned directly; Acted() below stays 0 because no dialog
    // came up.
    EXPECT_EQ(ChooseDataField(nullptr, 2, 0), 1);
    EXPECT_EQ(ChooseDataField(nullptr, 4, 0), 2);
    EXPECT_EQ(ChooseDataField(nullptr, 0, 0), -1);
    EXPECT_EQ(driver.Acted(), 0);
}

TEST_F(FieldTest, ReferenceBoxOfferedByBit8AndKept)
{
    // Each flag starts opposite to the value expected, so a lambda that did not run cannot pass.
    bool y = false, x = true, box = false;
    driver.Then([&](QWidget* d) {
        EXPECT_EQ(FromQ(d->windowTitle()), "Datenfeld auswählen:");
        y = Enabled(d, IDC_FIELD_X + 1);
        x = Enabled(d, IDC_FIELD_X);
        box = Enabled(d, IDC_FIELD_REFERENCE);
        EXPECT_TRUE(Checked(d, IDC_FIELD_X + 1));
        FindCtrlAs<QCheckBox>(d, IDC_FIELD_REFERENCE)->setChecked(true);
        ModalDriver::ClickCtrl(d, IDC_FIELD_OK);
    });
    // Only Y is allowed, yet the dialog appears because bit 8 offers the reference box. The result
    // is 256 + 1.
    EXPECT_EQ(ChooseDataField(nullptr, 0x102, 0), 257);
    EXPECT_TRUE(y);
    EXPECT_FALSE(x);
    EXPECT_TRUE(box);
    // The box comes up checked next time, and is cleared without bit 8.
    bool kept = false;
    driver.Then([&](QWidget* d) {
        kept = Checked(d, IDC_FIELD_REFERENCE);
        ModalDriver::ClickCtrl(d, IDC_FIELD_OK);
    });
    EXPECT_EQ(ChooseDataField(nullptr, 0x103, 1), 257);
    EXPECT_TRUE(kept);
    bool cleared = true, open = true;
    driver.Then([&](QWidget* d) {
        cleared = Checked(d, IDC_FIELD_REFERENCE);
        open = Enabled(d, IDC_FIELD_REFERENCE);
        ModalDriver::ClickCtrl(d, IDC_FIELD_OK);
    });
    // Without bit 8 the box kept from before is cleared and disabled, so nothing is added to the
    // field index 0.
    EXPECT_EQ(ChooseDataField(nullptr, 3, 0), 0);
    EXPECT_FALSE(cleared);
    EXPECT_FALSE(open);
}

TEST_F(FieldTest, MaskFivePreselectsZAndCancelGivesMinusOne)
{
    bool z = false;
    driver.Then([&](QWidget* d) {
        z = Checked(d, IDC_FIELD_X + 2);
        ModalDriver::ClickCtrl(d, IDC_FIELD_OK);
    });
    EXPECT_EQ(ChooseDataField(nullptr, 5, 1), 2);
    EXPECT_TRUE(z);
    // Closes the dialog the way Escape does, without pressing a button.
    driver.Then([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    EXPECT_EQ(ChooseDataField(nullptr, 5, 1), -1);
}

}  // namespace ORV_UNITY_ID
