// The curve assignment dialog.
#include "plotwin/ZuordnDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

#include "diagram/CurveAssignment.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagLists.h"
#include "plotwin/DiagNotices.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"

namespace {

// Shows the curves and axis groups of one Diagram in two lists and assigns curves to groups
// through AssignCurves, with three check boxes choosing the colour transfer. The constructor only
// builds and arranges controls; SetupWindow fills them through LoadControls, which ends in
// SyncGroups so that the group rows mirror the curves' group mask. List and button events arrive
// in HandleCommand, which runs SyncGroups or Assign and leaves the rest to HDialog. The diagram is
// held as a bare pointer and must outlive the dialog.
DialogDescr ZuordnDescr()
{
    DialogDescr d;
    d.resourceId = ZuordnDialog::kResource;
    d.helpTopic = ZuordnDialog::kHelpTopic;
    return d;
}

bool Checked(const HDialog* d, int id)
{
    // A missing control, or one that is not a button, counts as unchecked.
    auto* b = FindCtrlAs<QAbstractButton>(d, id);
    return b && b->isChecked();
}

}  // namespace

ZuordnDialog::ZuordnDialog(QWidget* parent, Diagram* d, int group, const std::string& caption)
    : HDialog(parent, ZuordnDescr()), d_(d), group_(group)
{
    setWindowTitle(ToQ(caption));
    groups_ = new AxGrpList(this, kGroups, nullptr, group);
    groups_->setSelectionMode(QAbstractItemView::MultiSelection);
    groups_->setMinimumWidth(180);
    AddCtrl(groups_, kGroups);
    curves_ = new CrvXList(this, kCurves);
    curves_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    curves_->setMinimumWidth(180);
    AddCtrl(curves_, kCurves);
    // Selection changes are routed through HandleCommand, so they take the same path as the
    // dialog's other commands.
    QObject::connect(curves_, &QListWidget::itemSelectionChanged, this,
                     [this] { HandleCommand(kCurves, LBN_SELCHANGE, curves_); });
    SetSelectionList(curves_, false);
    AddButton(kAssign, "--  &Zuordnen  ->");
    const struct {
        int id;
        const char* text;
    } boxes[] = {{kLabels, "&Achsenlabels"}, {kTexts, "A&chsentext"}, {kOrdinates, "&nur Ordinaten"}};
    for (const auto& b : boxes)
        AddCtrl(new QCheckBox(ToQ(b.text), this), b.id);
    auto* note = new QLabel(ToQ("Kurvenfarbe mit- übertragen auf:"), this);
    // This id is not in the header's enum; the form row below must repeat it to place the label.
    AddCtrl(note, 1538);
    AddButton(IDOK, "&Schließen");
    AddButton(CM_APPLY, "&Übernehmen");
    AddButton(CM_HELPBUTTON, "&Hilfe");
    DialogForm form;
    form.groups.push_back({nullptr,
                           {FormRow{0, {kCurves}, "Kurven:"}, FormRow{kAssign, {}},
                            FormRow{0, {kGroups}, "Achsengruppen:"}}});
    form.groups.push_back({nullptr,
                           {FormRow{1538, {}}, FormRow{kLabels, {}}, FormRow{kTexts, {}}, FormRow{kOrdinates, {}}}});
    form.buttons = {IDOK, CM_APPLY, CM_HELPBUTTON};
    ArrangeForm(this, form);
}

void ZuordnDialog::SetupWindow()
{
    HDialog::SetupWindow();
    {
        // Selecting the first row would otherwise fire itemSelectionChanged and run SyncGroups
        // before LoadControls has filled the group list.
        QSignalBlocker block(curves_);
        curves_->SetDiagram(d_, 0);
        if (curves_->count() > 0)
            curves_->item(0)->setSelected(true);
    }
    LoadControls();
}

void ZuordnDialog::LoadControls()
{
    {
        // Keeps the rebuild from running SyncGroups on a half-filled list; the single call at the
        // end replaces those events.
        QSignalBlocker block(curves_);
        std::vector<int> selected;
        for (int r = 0; r < curves_->count(); ++r)
            if (curves_->item(r)->isSelected())
                selected.push_back(r);
        curves_->SetDiagram(d_, curves_->GetSelKey());
        // Selection is restored by row number, so rows beyond a shortened list are dropped: with
        // rows 1 and 4 saved and three rows left, only row 1 is selected again.
        for (int r : selected)
            if (r < curves_->count())
                curves_->item(r)->setSelected(true);
    }
    // The group rows must exist before SyncGroups can mark them.
    groups_->SetDiagram(d_, group_, 1);
    SyncGroups();
}

std::vector<Curve*> ZuordnDialog::SelectedCurves() const
{
    std::vector<Curve*> out;
    for (int r = 0; r < curves_->count(); ++r)
        if (Curve* c = curves_->GetCurveAtRow(r))
            out.push_back(c);
    return out;
}

std::vector<int> ZuordnDialog::SelectedGroups() const
{
    std::vector<int> out;
    // Returns the keys of the rows, not their positions, because AssignCurves and the group mask
    // work with group numbers.
    for (int r = 0; r < groups_->count(); ++r)
        if (groups_->item(r)->isSelected())
            out.push_back(groups_->KeyAt(r));
    return out;
}

void ZuordnDialog::SyncGroups()
{
    std::vector<const Curve*> curves;
    for (Curve* c : SelectedCurves())
        curves.push_back(c);
    const uint16_t m = CurvesGroupMask(curves);
    for (int r = 0; r < groups_->count(); ++r) {
        const int g = groups_->KeyAt(r);
        // Bit g of the mask stands for group g, so m = 5 selects the rows with keys 0 and 2. Keys
        // outside 0 to 15 have no bit in the 16-bit mask and are deselected; the range test also
        // keeps the shift valid.
        groups_->item(r)->setSelected(g >= 0 && g < 16 && (m >> g) & 1);
    }
}

void ZuordnDialog::Assign()
{
    // The undo copy has to be taken before AssignCurves alters the diagram.
    d_->SaveUndoCopy();
    ColourTransfer what;
    what.texts = Checked(this, kTexts);
    what.labels = Checked(this, kLabels);
    what.ordinatesOnly = Checked(this, kOrdinates);
    AssignCurves(*d_, SelectedCurves(), SelectedGroups(), what);
}

bool ZuordnDialog::CanClose()
{
    // The notice goes out on each call, whether or not Assign ran, and closing is not refused.
    DiagChange change{DC_CurveGroups};
    NoticeChange(this, change);
    return true;
}

void ZuordnDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case kCurves: SyncGroups(); return;
    case kAssign: Assign(); return;
    default: HDialog::HandleCommand(id, code, sender);
    }
}

namespace {

void RunZuordnSample(QWidget* parent)
{
    // Declared before the dialog so that it is destroyed after it. The loops give it four axes,
    // two directions for each of two groups.
    Diagram d(DT_2D);
    for (int g = 0; g < 2; ++g)
        for (int dir = 0; dir < 2; ++dir) {
            AxisSpec s;
            s.Init(dir, g);
            d.AddAxis(s);
        }
    ZuordnDialog dialog(parent, &d, 0, "Kurvenzuordnung - Plot 1");
    dialog.Execute();
}

// Only the initialiser's side effect matters: it registers the sample during static
// initialisation.
[[maybe_unused]] const bool kListedZuordn = ListDialog("curve_assign_1530", RunZuordnSample);

}  // namespace
