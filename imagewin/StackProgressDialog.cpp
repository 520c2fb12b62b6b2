// The stack dialog (see StackProgressDialog.h): steps the stack job, follows
// its passes in the caption and hands the results over when it closes.
#include "imagewin/StackProgressDialog.h"

#include <QMetaObject>

#include "image/ImageViewParams.h"
#include "imagedoc/StackJob.h"
#include "imagewin/AlignMessages.h"
#include "imagewin/SampleFrames.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "stack/ImageListEntryTrans.h"
#include "ui/DialogCatalog.h"

namespace {

// A deviation-clipping pass after the first: "&Beenden" skips its rest.
bool DeviationPass(const StackJob& job)
{
    // Passes count from 0, so index 1 is the first one that can be skipped; combine types of 2 and
    // above have no such pass.
    return job.combine.passIndex >= 1 && job.combine.type < 2;
}

} // namespace

// The job's caption is read while the base class is being built, so job must not be null. The pass
// shown starts as the job's current one, and Step then reacts only to a change.
StackProgressDialog::StackProgressDialog(QWidget* resultWindow, StackJob* job, bool ownWindow)
    : ProgressDialog(resultWindow, DLG_PROGRESS_JOB, job->PassCaption().c_str(), job), stack_(job),
      result_(resultWindow), shownPass_(job->combine.passIndex)
{
    // Destroy reads this attribute to decide whether the dialog deletes itself. Without ownWindow
    // the caller keeps ownership.
    if (ownWindow)
        setAttribute(Qt::WA_DeleteOnClose);
    stack_->Prepare();
}

StepResult StackProgressDialog::Step()
{
    const StepResult r = ProgressDialog::Step();
    // Compared after the base step, since that step may have moved the job on to its next pass.
    if (stack_->combine.passIndex != shownPass_ && IsCreated())
        ShowPass();
    return r;
}

void StackProgressDialog::ShowPass()
{
    shownPass_ = stack_->combine.passIndex;
    setWindowTitle(ToQ(stack_->PassCaption()));
    // From the second clipping pass on, the end button offers skipping, matching what CmFinish
    // then does.
    if (DeviationPass(*stack_))
        SetCtrlText(Item(IDC_PROGRESS_END), "&Überspringen");
}

void StackProgressDialog::HandleCommand(int id, int code, QObject* sender)
{
    // The job's own end posts 1397 without a sender: that finishes at once.
    if (id == IDC_PROGRESS_END && sender) {
        CmFinish();
        return;
    }
    ProgressDialog::HandleCommand(id, code, sender);
}

void StackProgressDialog::CmFinish()
{
    if (!DeviationPass(*stack_)) {
        CloseWindow(IDOK);
        return;
    }
    // The result window is asked with -6 and decides: 17 runs the pass again, 16 gives the stack
    // up, and any other answer closes with IDOK. Without a result window 16 is assumed, so the
    // dialog closes as cancelled.
    const intptr_t r = result_ ? SendMessageTo(result_, UM_STACKPASSDONE, static_cast<uintptr_t>(-6), 0) : 16;
    if (r == 17) {
        stack_->RestartPass();
        ShowPass();
        if (RunState() == 0)
            TogglePause();
        return;
    }
    // Skipping may also give the stack up.
    CloseWindow(r == 16 ? IDCANCEL : IDOK);
}

void StackProgressDialog::HandOverAlignLog()
{
    // The source window is asked last, so it gets no message when there is no log. An answer other
    // than 1 keeps the log here.
    if (stack_->alignLog.empty() || !source_ || SendMessageTo(source_, UM_ALIGNRESULT, 0, 0) != 1)
        return;
    const ImageList& list = *stack_->list;
    if (list.HasMaster()) {
        AlignEntryNote note{list.GetEntry(list.Master_Index), list.Name(list.Master_Index)};
        SetStarProperties(note.entry, stack_->masterStars);
        // The master's note is sent at once and the text is queued, so the note comes first.
        SendPayloadTo(source_, UM_ALIGNRESULT, 1, std::as_const(note));
    }
    // The text travels with the posted call; it is gone with the window.
    QPointer<QWidget> target = source_;
    QMetaObject::invokeMethod(
        source_.data(),
        [target, text = std::move(stack_->alignLog)] {
            // The QPointer becomes null if the window is deleted before the queued call runs.
            if (target)
                SendPayloadTo(target, UM_ALIGNRESULT, 0, text);
        },
        Qt::QueuedConnection);
    // A moved-from string has no defined content; clearing it makes sure that the test for an
    // empty log stops a second hand-over.
    stack_->alignLog.clear();
}

void StackProgressDialog::Destroy(int code)
{
    if (!destroyed_) {
        // Set before anything is sent, so that a second or nested Destroy neither hands over the
        // log nor reports the end again.
        destroyed_ = true;
        HandOverAlignLog();
        if (result_)
            PostMessageTo(result_, UM_STACKPASSDONE, static_cast<uintptr_t>(code), 0);
    }
    ProgressDialog::Destroy(code);
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

namespace {

[[maybe_unused]] const bool kListedStackProgress = ListDialog("stack_progress", [](QWidget* parent) {
    ImageList list = SampleFrameList(8, true);
    const ImageViewParams view;
    WaitingAtFourthFrame<StackJob> job(list, view);
    // The frame list is built before the dialog, whose constructor reads the caption and prepares
    // the job.
    job.BuildFrameList();
    // The dialog lives on the stack, so ownWindow is false and it must not delete itself.
    StackProgressDialog dialog(parent, &job, false);
    dialog.Execute();
});

} // namespace
