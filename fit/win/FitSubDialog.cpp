#include "fit/win/FitSubDialog.h"

#include <cmath>

#include "fit/FitDocument.h"
#include "fit/win/FitFrame.h"

namespace {

DialogDescr FitSubDescr()
{
    DialogDescr d;
    d.resourceId = FitSubDialog::kResourceId;
    return d;
}

}  // namespace

FitSubDialog::FitSubDialog(FitFrame* frame)
    : AusschnittDialog(frame, FitSubDescr(), &frame->Document().Data().dataX, &frame->Document().Data().dataY),
      frame_(frame)
{
}

void FitSubDialog::SetupWindow()
{
    AusschnittDialog::SetupWindow();
    const FitDocument& doc = frame_->Document();
    if (doc.Grid().rangeFrom != doc.Grid().rangeTo || std::isnan(doc.Grid().rangeFrom) || std::isnan(doc.Grid().rangeTo))
        SetRange(doc.Grid().rangeFrom, doc.Grid().rangeTo);
}

bool FitSubDialog::CanClose()
{
    if (!AusschnittDialog::CanClose())
        return false;
    FitDocument& doc = frame_->Document();
    doc.ModelModified();
    doc.SetModified(true);
    // The model curves refer to the old section: the view goes back to the
    // data curve until the grid is computed again.
    doc.ShowDataOnly();
    doc.BuildSimulationGrid(doc.Grid().pointMode);
    return true;
}
