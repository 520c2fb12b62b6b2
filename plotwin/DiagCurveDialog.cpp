// The curve list of the curve settings dialogs.
#include "plotwin/DiagCurveDialog.h"

#include <QListWidget>

#include "diagram/Diagram.h"
#include "platform/WinDefs.h"

DiagCurveDialog::DiagCurveDialog(QWidget* parent, const DialogDescr& descr, Diagram* d, uint32_t changeCode,
                                 int listId)
    : DiagDialogBase(parent, descr, d, nullptr, changeCode), listId_(listId)
{
    curves_ = new CrvList(this, listId);
    AddCtrl(curves_, listId);
    QObject::connect(curves_, &QListWidget::currentRowChanged, this,
                     [this](int) { HandleCommand(listId_, LBN_SELCHANGE, curves_); });
    SetSelectionList(curves_, false);
}

Curve* DiagCurveDialog::ChosenCurve() const
{
    return d_ ? d_->GetCurve(curves_->GetSelKey()) : nullptr;
}

void DiagCurveDialog::FillChooser(int index)
{
    loading_ = true;
    curves_->SetDiagram(d_, index);
    loading_ = false;
    LoadCurve();
}

void DiagCurveDialog::ChooseCurve()
{
    if (loading_ || !d_)
        return;
    if (ChosenCurve() == shown_)
        return;
    if (!StoreCurve()) {
        // Back to the curve whose value is wrong; the edit told why.
        loading_ = true;
        curves_->SelectKey(d_->IndexOfCurve(shown_));
        loading_ = false;
        return;
    }
    LoadCurve();
}

void DiagCurveDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id == listId_) {
        if (code == LBN_SELCHANGE)
            ChooseCurve();
        return;
    }
    DiagDialogBase::HandleCommand(id, code, sender);
    // Alt+digit moved the list: the same as a choice by the user.
    if (id >= CM_ALTDIGIT_FIRST && id <= CM_ALTPLUS)
        ChooseCurve();
}
