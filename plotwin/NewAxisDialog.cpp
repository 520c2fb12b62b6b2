// The axis management dialog.
#include "plotwin/NewAxisDialog.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "diagram/AxisDialogRules.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagLists.h"
#include "plotwin/DiagNotices.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/MessageBoxes.h"

namespace {

// Adds and deletes the axes of a diagram from a list of axis groups and six buttons. Choosing a
// row sets group_, the group the buttons work on. A button press takes an undo copy, changes the
// diagram at once, reports the change and sets the buttons anew; a deletion asks first. The list
// has one row more than there are groups, and the last row stands for a group still to be made.
DialogDescr NewAxisDescr()
{
    DialogDescr d;
    d.resourceId = NewAxisDialog::kResource;
    d.helpTopic = NewAxisDialog::kHelpTopic;
    return d;
}

// The group list with the last row "Neue Achsengruppe".
class GroupRows : public AxGrpList {
public:
    GroupRows(QWidget* parent, int id, Diagram* d) : AxGrpList(parent, id, d, 0), d_(d) {}
    // Keys below the group count are left to the base class, the key equal to it adds the extra
    // row, and larger ones give -1. With two groups, 0 and 1 are groups, 2 is the new one and 3 is
    // refused.
    int ProvideRow(int32_t key) override
    {
        if (key == d_->Groups().Count()) {
            AppendRow("Neue Achsengruppe");
            return 1;
        }
        return key > d_->Groups().Count() ? -1 : AxGrpList::ProvideRow(key);
    }

private:
    Diagram* d_;
};

}  // namespace

NewAxisDialog::NewAxisDialog(QWidget* parent, Diagram* d, const std::string& caption)
    : HDialog(parent, NewAxisDescr()), d_(d)
{
    setWindowTitle(ToQ(caption));
    groups_ = new GroupRows(this, kGroups, d_);
    AddCtrl(groups_, kGroups);
    QObject::connect(groups_, &QListWidget::currentRowChanged, this,
                     [this](int) { HandleCommand(kGroups, LBN_SELCHANGE, groups_); });
    SetSelectionList(groups_, false);
    const char* texts[6] = {"X-Achse löschen >", "Y-Achse löschen >", "Z-Achse löschen >",
                            "<  Neue  &X-Achse ", "<  Neue  &Y-Achse ", "<  Neue  &Z-Achse "};
    for (int i = 0; i < 6; ++i)
        AddButton(kFirstButton + i, texts[i]);
    AddButton(IDOK, "&Ok");
    AddButton(CM_HELPBUTTON, "&Hilfe");
    DialogForm form;
    form.groups.push_back({nullptr,
                           {FormRow{0, {kGroups}, "Achsengruppen:"},
                            FormRow{kFirstButton + 3, {kFirstButton}},
                            FormRow{kFirstButton + 4, {kFirstButton + 1}},
                            FormRow{kFirstButton + 5, {kFirstButton + 2}}}});
    form.buttons = {IDOK, CM_HELPBUTTON};
    ArrangeForm(this, form);
}

void NewAxisDialog::SetupWindow()
{
    HDialog::SetupWindow();
    LoadControls();
}

// Signals are blocked because filling the list changes its current row, and HandleCommand would
// then overwrite group_ while it is still needed as the row to select. If nothing ends up
// selected, group 0 is taken.
void NewAxisDialog::LoadControls()
{
    QSignalBlocker block(groups_);
    groups_->Fill(d_->Groups().Count() + 1, group_);
    group_ = groups_->GetSelKey() >= 0 ? groups_->GetSelKey() : 0;
    UpdateButtons();
}

void NewAxisDialog::UpdateButtons()
{
    const AxisManageButtons b = ManageButtons(*d_, group_);
    for (int i = 0; i < 6; ++i)
        EnableCtrl(kFirstButton + i, b.enabled[i]);
}

void NewAxisDialog::AxisButton(int b)
{
    if (b < 0 || b > 5)
        return;
    // Kept apart from group_, which LoadControls may change halfway through; the axis number below
    // must still refer to the group that was worked on.
    const int g = group_;
    // Buttons 1 and 4 both give 1, the Y direction. The axis number is 3 * g + dir, so Y in group
    // 2 is axis 7.
    const int dir = b % 3;
    if (b >= 3) {
        d_->SaveUndoCopy();
        const int groupsBefore = d_->Groups().Count();
        Axis* a = AddAxisForType(*d_, dir, g);
        if (!a) {
            ErrorBox(this, kAxisNotCreated);
        } else {
            // The list is rebuilt when the new axis brought a new group with it.
            if (d_->Groups().Count() != groupsBefore)
                LoadControls();
            // A failed fit does not take the axis back: the change is reported first and the
            // message follows.
            const std::string error = d_->FitAxis(3 * g + dir, true, true);
            DiagChange change{DC_AxesCreated};
            NoticeChange(this, change);
            if (!error.empty())
                ErrorBox(this, error.c_str());
        }
    } else if (d_->Groups().HasGroup(g)) {
        if (MessageBoxPadded(this, AxisDeleteQuestion(3 * g + dir).c_str(), FromQ(windowTitle()).c_str(),
                             MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // Taken after the Yes, so a refused deletion leaves no undo step.
            d_->SaveUndoCopy();
            d_->Groups().GetGroup(g)->DeleteAxis(dir);
            // Relinking comes before the group is removed, because the axis number counts on group
            // g still being in its place.
            d_->RelinkAxes(3 * g + dir, -1);
            if (d_->Groups().GetGroup(g)->IsEmpty()) {
                d_->DeleteAxisGroup(g);
                LoadControls();
            }
            DiagChange change{DC_AxesCreated};
            NoticeChange(this, change);
        }
    }
    UpdateButtons();
}

void NewAxisDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id == kGroups) {
        // No selection gives a negative key, which is treated as group 0.
        group_ = std::max(0, groups_->GetSelKey());
        UpdateButtons();
        return;
    }
    if (id >= kFirstButton && id < kFirstButton + 6) {
        AxisButton(id - kFirstButton);
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}

namespace {

// Shows the dialog on a 2D diagram with an X and a Y axis in group 0.
void RunNewAxisSample(QWidget* parent)
{
    Diagram d(DT_2D);
    for (int dir = 0; dir < 2; ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        d.AddAxis(s);
    }
    NewAxisDialog dialog(parent, &d, "Achsenverwaltung - Plot 1");
    dialog.Execute();
}

[[maybe_unused]] const bool kListedNewAxis = ListDialog("axis_manage_1550", RunNewAxisSample);

}  // namespace
