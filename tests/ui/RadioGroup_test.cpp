/*
 * Checks a group of three radio buttons that acts as one control with one value, the index of the
 * chosen button or -1 for none. The value comes from a bound variable, a click or SetValue, and
 * rules pass it on to other controls by enabling or showing them. Disabling or hiding the chosen
 * button moves the choice, and the rules follow. Apart from the first test the dialog is never
 * shown, so the tests set the choice themselves.
 */
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/HDialog.h"

namespace ORV_UNITY_ID {

namespace {

// The bound value has its 2 before the constructor body runs, so the group gets the address of a
// variable that is already set. The buttons take the ids after the group's 1300, and the target's
// 1305 lies beyond them.
class GroupDialog : public HDialog {
public:
    GroupDialog() : HDialog(nullptr, DialogDescr{})
    {
        group = new RadioGroup(this, 1300, 3, true, &value);
        target = new QLineEdit(this);
        AddCtrl(target, 1305);
    }
    void HandleCommand(int id, int code, QObject* sender) override
    {
        // The command is noted first and then passed on, so the dialog's normal handling still
        // takes place.
        commands.push_back(id);
        HDialog::HandleCommand(id, code, sender);
    }
    int16_t value = 2;
    RadioGroup* group;
    QLineEdit* target;
    std::vector<int> commands;
};

} // namespace

TEST(RadioGroup, BoundValueIsCheckedAtSetupAndStoredBack)
{
    GroupDialog dlg;
    EXPECT_EQ(dlg.group->Button(0), FindCtrl(&dlg, 1301));
    dlg.ShowModeless();
    EXPECT_EQ(dlg.group->GetValue(), 2);
    dlg.group->Button(0)->click();
    EXPECT_EQ(dlg.group->GetValue(), 0);
    EXPECT_FALSE(dlg.group->Button(2)->isChecked());
    // A click on button 1301 reaches the dialog under the group's id.
    EXPECT_EQ(dlg.commands.back(), 1300);
    dlg.group->TransferOut();
    EXPECT_EQ(dlg.value, 0);
    dlg.group->SetValue(-1, false);
    EXPECT_EQ(dlg.group->GetValue(), -1);
    dlg.Destroy(IDCANCEL);
}

TEST(RadioGroup, EnableAllMovesTheChoiceToTheNearestAllowedBelow)
{
    GroupDialog dlg;
    dlg.group->SetValue(2, false);
    // Bit i of the mask allows button i: 3 allows buttons 0 and 1, so the choice drops from 2 to
    // 1.
    dlg.group->EnableAll(3);
    EXPECT_FALSE(dlg.group->Button(2)->isEnabled());
    EXPECT_EQ(dlg.group->GetValue(), 1);
    // Nothing allowed below: the nearest above.
    dlg.group->SetValue(0, false);
    dlg.group->EnableAll(4);
    EXPECT_EQ(dlg.group->GetValue(), 2);
}

TEST(RadioGroup, MaskRuleWithInversionDisablesTheTarget)
{
    GroupDialog dlg;
    // The mask 6 has bits 1 and 2 set. Choices 1 and 2 therefore match, and the inversion turns a
    // match into a disabled target.
    dlg.group->AddCtrlRule(1305, 6, RULE_MASK | RULE_INVERT);
    struct Case { int choice; bool enabled; };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
        dlg.group->SetValue(c.choice, false);
        EXPECT_EQ(dlg.target->isEnabled(), c.enabled) << c.choice;
    }
}

TEST(RadioGroup, ShowRuleFollowsTheChoiceOnlyWhileItsButtonIsVisible)
{
    GroupDialog dlg;
    auto* extra = new QLineEdit(&dlg);
    dlg.group->AddWindowRule(extra, 1, RULE_SHOW);
    dlg.group->SetValue(1, false);
    // isHidden is asked because isVisible would be false throughout in a dialog that is not shown.
    EXPECT_FALSE(extra->isHidden());
    dlg.group->SetValue(0, false);
    EXPECT_TRUE(extra->isHidden());
    dlg.group->SetValue(1, false);
    dlg.group->EnableButtons(0, 5);  // hides button 1, moves the choice to 0
    EXPECT_EQ(dlg.group->GetValue(), 0);
    EXPECT_TRUE(extra->isHidden());
}

TEST(RadioGroup, EnableRangeAndGroupEnable)
{
    GroupDialog dlg;
    dlg.group->EnableRange(1, false);
    EXPECT_TRUE(dlg.group->Button(0)->isEnabled());
    EXPECT_FALSE(dlg.group->Button(1)->isEnabled());
    // A negative index names no single button: -1 brings button 1 back, and -2 below switches the
    // group widget itself.
    dlg.group->EnableRange(-1, true);
    EXPECT_TRUE(dlg.group->Button(1)->isEnabled());
    dlg.group->EnableRange(-2, false);
    EXPECT_FALSE(dlg.group->isEnabled());
    dlg.group->SetGroupEnabled(true);
    EXPECT_TRUE(dlg.group->isEnabled());
    EXPECT_TRUE(dlg.group->Button(2)->isEnabled());
}

}  // namespace ORV_UNITY_ID
