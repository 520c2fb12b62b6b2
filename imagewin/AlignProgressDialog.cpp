// The alignment job's dialog (see AlignProgressDialog.h).
#include "imagewin/AlignProgressDialog.h"

#include <QMetaObject>

#include "imagewin/SampleFrames.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"

AlignProgressDialog::AlignProgressDialog(QWidget* window, AlignReceiver& target, AlignJob* job, bool ownJob)
    : ProgressLogDialog(window, DLG_PROGRESS_LOG_LARGE, kCaption, job), align_(job), window_(window), target_(&target)
{
    if (ownJob) {
        owned_.reset(job);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    align_->window = this;
    align_->questions = &jobQuestions_;
    align_->Prepare();
}

AlignProgressDialog::~AlignProgressDialog()
{
    // A job that outlives the dialog must not call back into it.
    if (!owned_) {
        align_->window = nullptr;
        align_->questions = nullptr;
        align_->Attach(nullptr, nullptr);
    }
}

StepResult AlignProgressDialog::Step()
{
    if (!started_) {
        started_ = true;
        ShowCtrl(IDC_PROGRESS_END, false);
    }
    return ProgressLogDialog::Step();
}

void AlignProgressDialog::Destroy(int code)
{
    ProgressLogDialog::Destroy(code);
    if (owned_)
        deleteLater();
}

int AlignProgressDialog::AlignFrame(AlignJob& job)
{
    // Without its window the job has nothing left to do.
    if (!window_)
        return AlignNothing;
    return target_->AlignFrame(job);
}

void AlignProgressDialog::TakeMasterStars(const ImageListEntry& master, const std::string& name)
{
    if (!window_)
        return;
    target_->TakeMasterStars(master, name);
}

void AlignProgressDialog::ShowAlignResult(const std::string& text)
{
    if (!window_)
        return;
    // Queued: the result shows once the dialog is gone; the text travels
    // with the call and is dropped with the window.
    QPointer<QWidget> window = window_;
    AlignReceiver* target = target_;
    QMetaObject::invokeMethod(
        window_.data(),
        [window, target, text] {
            if (window)
                target->ShowAlignResult(text);
        },
        Qt::QueuedConnection);
}

namespace {

[[maybe_unused]] const bool kListed = ListDialog("align_progress", [](QWidget* parent) {
    const ImageList list = SampleFrameList(8, false);
    const ImageViewParams view;
    WaitingAtFourthFrame<AlignJob> job(view, list);
    // A sample without a window: nothing is aligned.
    static struct : AlignReceiver {
        int AlignFrame(AlignJob&) override { return AlignNothing; }
        void TakeMasterStars(const ImageListEntry&, const std::string&) override {}
        void ShowAlignResult(const std::string&) override {}
    } target;
    AlignProgressDialog dialog(parent, target, &job, false);
    dialog.Log().text = "1: M42_001.fit: < MASTER (0) >, Stern-Mittel: FWHM=2.8, Exz.=0.12 (35°), Deform.: 0, Drift: 0.0\r\n"
                        "2: M42_002.fit: 212 Sterne, 180 identifiziert, Drift: 1.4\r\n"
                        "3: M42_003.fit: 198 Sterne, 171 identifiziert, Drift: 2.9\r\n"
                        "4: M42_004.fit: 205 Sterne, 176 identifiziert, Drift: 4.2\r\n";
    dialog.Execute();
});

} // namespace
