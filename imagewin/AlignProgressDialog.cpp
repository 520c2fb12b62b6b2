// The alignment job's dialog (see AlignProgressDialog.h).
#include "imagewin/AlignProgressDialog.h"

#include <QMetaObject>

#include "imagewin/AlignMessages.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"

AlignProgressDialog::AlignProgressDialog(QWidget* window, AlignJob* job, bool ownJob)
    : ProgressLogDialog(window, DLG_PROGRESS_LOG_LARGE, kCaption, job), align_(job), window_(window)
{
    if (ownJob) {
        owned_.reset(job);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    align_->window = this;
    align_->questions = &jobQuestions_;
    align_->Start();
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
    if (!finished_) {
        finished_ = true;
        align_->Finish();
    }
    ProgressLogDialog::Destroy(code);
    if (owned_)
        deleteLater();
}

int AlignProgressDialog::AlignFrame(AlignJob& job)
{
    // Without its window the job has nothing left to do.
    if (!window_)
        return AlignNothing;
    return static_cast<int>(SendMessageTo(window_, UM_ALIGNIMAGE, ALIGN_FRAME, reinterpret_cast<intptr_t>(&job)));
}

void AlignProgressDialog::TakeMasterStars(const ImageListEntry& master, const std::string& name)
{
    if (!window_)
        return;
    AlignEntryNote note{master, name};
    SendMessageTo(window_, UM_ALIGNIMAGE, ALIGN_MASTER, reinterpret_cast<intptr_t>(&note));
}

void AlignProgressDialog::ShowAlignResult(const std::string& text)
{
    if (!window_)
        return;
    // Posted: the result shows once the dialog is gone; the text travels
    // with the call and is dropped with the window.
    QPointer<QWidget> target = window_;
    QMetaObject::invokeMethod(
        window_.data(),
        [target, text] {
            if (target)
                SendMessageTo(target, UM_ALIGNRESULT, 0, reinterpret_cast<intptr_t>(&text));
        },
        Qt::QueuedConnection);
}
