// The conversion's dialog (see CnvProgressDialog.h).
#include "imagewin/CnvProgressDialog.h"

#include "image/ImageViewParams.h"
#include "imagewin/SampleFrames.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/MessageBoxes.h"

// Ties a ConvertJob to the job dialog and to the user's answers. The constructor sets the job's
// error host and question source before Prepare(), so both are in place when preparation starts;
// after that each tick passes through Step() to the base class. With ownJob the dialog holds the
// job and deletes itself, otherwise the destructor takes both pointers out of the job again.
CnvProgressDialog::CnvProgressDialog(QWidget* parent, ConvertJob* job, bool ownJob)
    : ProgressDialog(parent, DLG_PROGRESS_JOB, ConvertJob::kCaption, job), convert_(job)
{
    if (ownJob) {
        owned_.reset(job);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    convert_->fileErrors = this;
    convert_->questions = &jobQuestions_;
    convert_->Prepare();
}

CnvProgressDialog::~CnvProgressDialog()
{
    // A job that outlives the dialog must not call back into it.
    if (!owned_) {
        convert_->fileErrors = nullptr;
        convert_->questions = nullptr;
    }
}

StepResult CnvProgressDialog::Step()
{
    if (!started_) {
        started_ = true;
        ShowCtrl(IDC_PROGRESS_END, false);
    }
    return ProgressDialog::Step();
}

void CnvProgressDialog::Destroy(int code)
{
    ProgressDialog::Destroy(code);
    // deleteLater() waits for the event loop, so callers still on the stack can finish with the
    // dialog.
    if (owned_)
        deleteLater();
}

void CnvProgressDialog::FileError(const std::string& fileName, const std::string& text)
{
    FileErrorBox(this, fileName.c_str(), text.c_str(), nullptr, 0);
}

namespace {

[[maybe_unused]] const bool kListedCnvProgress = ListDialog("convert_progress", [](QWidget* parent) {
    ImageList list = SampleFrameList(8, true);
    const ImageViewParams view;
    // Declared before the dialog and so destroyed after it: the dialog's destructor still writes
    // to a job it does not own.
    WaitingAtFourthFrame<ConvertJob> job(list, view);
    CnvProgressDialog dialog(parent, &job, false);
    dialog.Execute();
});

} // namespace
