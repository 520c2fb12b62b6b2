// The total-size dialog (see TotSizeProgressDialog.h).
#include "imagewin/TotSizeProgressDialog.h"

#include "image/ImageViewParams.h"
#include "imagedoc/StackJob.h"
#include "imagedoc/StackSetup.h"
#include "imagewin/SampleFrames.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"

TotSizeProgressDialog::TotSizeProgressDialog(QWidget* parent, StackGeometry& geometry, StackJob& job)
    : ProgressDialog(parent, kResource, kCaption, nullptr), total_(*job.list, geometry)
{
    // The base class is constructed before total_, so the job pointer can only be set in the body.
    // The job is attached and set up before Prepare is called.
    job_ = &total_;
    total_.Attach(this, nullptr);
    SetUpTotalSize(total_, job);
    total_.Prepare();
}

void TotSizeProgressDialog::SetupWindow()
{
    // The base set-up comes first, so that the hidden button and the new caption of IDOK are
    // applied on top of it.
    ProgressDialog::SetupWindow();
    // Two buttons: the same-size choice and cancel.
    ShowCtrl(IDC_PROGRESS_END, false);
    SetCtrlText(Item(IDOK), kSameSizeText);
}

void TotSizeProgressDialog::SetPaused(bool paused)
{
    // The job never pauses; the first button keeps its own meaning.
    EnableCtrl(IDCANCEL, true);
    (void)paused;
}

void TotSizeProgressDialog::HandleCommand(int id, int code, QObject* sender)
{
    // Only a real press of the first button means same size; an IDOK without a sender goes on to
    // the base class.
    if (id == IDOK && sender) {
        CmSameSize();
        return;
    }
    // Cancel closes at once, even between two steps.
    if (id == IDCANCEL) {
        Destroy(IDCANCEL);
        return;
    }
    ProgressDialog::HandleCommand(id, code, sender);
}

void TotSizeProgressDialog::CmSameSize()
{
    total_.SetSameSize();
    // The choice cannot be taken back, so the button is disabled after one press.
    EnableCtrl(IDOK, false);
}

namespace {

[[maybe_unused]] const bool kListedTotSizeProgress = ListDialog("total_size_18990", [](QWidget* parent) {
    ImageList list = SampleFrameList(8, true);
    const ImageViewParams view;
    StackJob job(list, view);
    StackGeometry geometry;
    // Declared last and therefore destroyed first: the dialog's job refers to the geometry and the
    // stack job above.
    WaitingAtFourthFrame<TotSizeProgressDialog> dialog(parent, geometry, job);
    dialog.Execute();
});

} // namespace
