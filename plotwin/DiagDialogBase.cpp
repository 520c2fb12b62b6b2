// The diagram chooser and the apply protocol of the diagram dialogs.
#include "plotwin/DiagDialogBase.h"

#include <QComboBox>
#include <QLabel>

#include "diagram/DiagList.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagNotices.h"
#include "plotwin/PlotWidget.h"

namespace {

// EnumComboBox keeps a reference to its format, not a copy, so this has to be an object that
// outlives the boxes; a temporary string would leave them dangling.
const std::string kDiagBoxRow = "Diagramm %d";

}  // namespace

DiagBox::DiagBox(QWidget* parent, DiagList& list) : EnumComboBox(parent, kId, kDiagBoxRow), list_(list) {}

// An empty list is filled as if it had one row with no selection, and that row is then cleared.
// With three diagrams it is Fill(3, current index) and the rows stay.
void DiagBox::Refill()
{
    const int n = list_.Count();
    Fill(n > 0 ? n : 1, n > 0 ? list_.GetCurrentIndex() : -1);
    if (n == 0)
        ClearRows();
}

DiagDialogBase::DiagDialogBase(QWidget* parent, const DialogDescr& descr, Diagram* d, DiagList* list,
                               uint32_t changeCode)
    : DiagSettingsDialog(parent, descr), d_(d), list_(list), changeCode_(changeCode)
{
}

// Without a list box_ stays null, and the other methods take that as the sign that the diagram is
// fixed.
void DiagDialogBase::MakeChooser()
{
    if (!list_)
        return;
    box_ = new DiagBox(this, *list_);
    AddCtrl(box_, DiagBox::kId);
    // Qt sends activated for choices by the user, not for selections made in code, so Refill and
    // SelectKey do not come back here as a command.
    QObject::connect(box_, &QComboBox::activated, this,
                     [this](int) { HandleCommand(DiagBox::kId, CBN_SELCHANGE, box_); });
    auto* keys = new QLabel(ToQ("&1, &2, .., +/-"), this);
    keys->setTextFormat(Qt::PlainText);
    AddCtrl(keys, kKeyLegend);
    SetSelectionList(box_, false);
}

void DiagDialogBase::AddStandardButtons()
{
    AddButton(IDOK, "OK");
    AddButton(CM_APPLY, "&Übernehmen");
    AddButton(IDCANCEL, "Abbrechen");
    AddButton(CM_RESTORE, "Rü&ckgängig");
    AddButton(CM_HELPBUTTON, "&Hilfe");
}

// MakeChooser has to run before this, as the chooser's row is added only when box_ is set.
DialogForm DiagDialogBase::StartForm() const
{
    DialogForm form;
    if (box_)
        form.groups.push_back({nullptr, {FormRow{kKeyLegend, {DiagBox::kId}}}});
    form.buttons = {IDOK, CM_APPLY, IDCANCEL, CM_RESTORE, CM_HELPBUTTON};
    return form;
}

void DiagDialogBase::UpdateChooser()
{
    if (!box_)
        return;
    box_->Refill();
    const bool several = list_->Count() > 1;
    box_->setEnabled(several);
    ShowCtrl(kKeyLegend, box_->count() > 1);
    // The shown diagram follows the list's current one. When the key has no diagram, d_ keeps its
    // old value.
    if (Diagram* chosen = list_->GetDiagram(box_->GetSelKey()))
        d_ = chosen;
}

void DiagDialogBase::SetupWindow()
{
    DiagSettingsDialog::SetupWindow();
    // The chooser comes first because it may change d_, whose values LoadControls then shows.
    UpdateChooser();
    LoadControls();
}

void DiagDialogBase::Refresh(int)
{
    UpdateChooser();
    LoadControls();
}

// Nothing is announced until the values are stored: a refused value, or no diagram at all, answers
// false before either notice goes out.
bool DiagDialogBase::CanClose()
{
    if (!d_ || !StoreControls())
        return false;
    NoticeModified(this, *d_);
    DiagChange change{changeCode_};
    NoticeChange(this, change);
    return true;
}

// Reads list_ and box_ untested, so callers must make sure there is a chooser. Choosing the
// diagram already shown stores and reloads nothing.
void DiagDialogBase::ChooseDiagram()
{
    Diagram* chosen = list_->GetDiagram(box_->GetSelKey());
    if (!chosen || chosen == d_)
        return;
    if (d_ && !StoreControls()) {
        // Back to the diagram whose value is wrong; the edit told why.
        box_->SelectKey(list_->IndexOf(d_));
        return;
    }
    // d_ moves on only now, since StoreControls writes into the diagram it points to.
    d_ = chosen;
    LoadControls();
}

void DiagDialogBase::HandleCommand(int id, int code, QObject* sender)
{
    if (id == DiagBox::kId) {
        if (code == CBN_SELCHANGE && box_)
            ChooseDiagram();
        return;
    }
    DiagSettingsDialog::HandleCommand(id, code, sender);
    // Alt+digit moved the chooser: the same as a choice by the user.
    if (box_ && id >= CM_ALTDIGIT_FIRST && id <= CM_ALTPLUS)
        ChooseDiagram();
}

void RunDiagPageDialog(PlotWidget& view, const std::function<void()>& run)
{
    if (!view.GetCurrentDiagram())
        return;
    // Copies left from earlier are dropped first, so that RecordAllUndo finds the ones made while
    // the dialog ran and not older ones.
    view.diagrams.DropUndoCopies();
    run();
    view.diagrams.RecordAllUndo(view.History());
    if (view.ChangedSincePaint())
        view.Invalidate(false);
}
