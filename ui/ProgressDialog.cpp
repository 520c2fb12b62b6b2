// The stepped-job dialog (see ProgressDialog.h).
#include "ui/ProgressDialog.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <exception>
#include <new>

#include "base/Errors.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/MessageBoxes.h"
#include "ui/DialogCatalog.h"

namespace {
constexpr int kStepTimer = 1;
} // namespace

std::string StepFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "Nicht genügend Speicher verfügbar!";
    } catch (const AnyError& e) {
        std::string text = e.What();
        if (!text.empty())
            return text;
    } catch (const std::exception& e) {
        if (*e.what())
            return e.what();
    } catch (...) {
    }
    return "Ausnahmefehler";
}

ProgressDialog::ProgressDialog(QWidget* parent, int resourceId, const char* caption,
                               SteppedJob* job)
    : SimpleProgressDialog(parent, resourceId == 0 ? DLG_PROGRESS_JOB : resourceId, caption),
      job_(job)
{
    if (job_)
        job_->Attach(this, nullptr);
}

StepResult ProgressDialog::Step() { return job_ ? job_->Step() : StepFailed; }

int ProgressDialog::FinishCode(int stepResult)
{
    return job_ ? job_->FinishCode(stepResult) : stepResult;
}

void ProgressDialog::SetPaused(bool paused)
{
    SetCtrlText(Item(IDOK), paused ? "&Fortsetzen" : "&Pause");
    EnableCtrl(IDCANCEL, paused);
    EnableCtrl(IDC_PROGRESS_END, paused);
}

void ProgressDialog::Start()
{
    // A click on "&Pause" that arrives after the last step posted the end
    // would otherwise run a step of a finished job and, for a failed one,
    // turn the posted IDCANCEL into a pause.
    if (ending_)
        return;
    SetPaused(false);
    runState_ = 1;
    Run();
}

int ProgressDialog::Run()
{
    if (runState_ <= 0) {
        SetPaused(true);
        runState_ = 0;
        return 0;
    }
    StepResult r;
    try {
        r = Step();
    } catch (...) {
        std::string text = StepFailureText(std::current_exception());
        ErrorBoxCaption(this, text.c_str(), "Fehler bei der Berechnung:");
        r = StepFailed;
    }
    if (!IsCreated()) {
        // The window was closed during the step (by its owner, or from a
        // message box's loop): the job ends with it.
        runState_ = 0;
        return 0;
    }
    if (r >= 0) {
        if (r > 0)
            SetPos(r);
        SetTimer(kStepTimer, 1);
        return 1;
    }
    if (r == StepPaused) {
        SetPaused(true);
        runState_ = 0;
        return 0;
    }
    runState_ = 0;
    ending_ = true;
    PostCommand(this, FinishCode(r) == StepFinished ? int(IDC_PROGRESS_END) : int(IDCANCEL));
    return 0;
}

void ProgressDialog::TogglePause()
{
    if (runState_ == 0)
        Start();
    else
        runState_ = -1;
}

void ProgressDialog::HideButton(int index)
{
    static const int ids[] = {IDC_PROGRESS_END, IDOK, IDCANCEL};
    if (index >= 0 && index < 3)
        ShowCtrl(ids[index], false);
}

namespace {

// The document window a job runs for: the one holding the dialog's owner,
// or, while that one still waits hidden for its result, the active one.
QWidget* JobWindow(QWidget* owner)
{
    QMdiSubWindow* child = nullptr;
    for (QWidget* w = owner; w && !child; w = w->parentWidget())
        child = qobject_cast<QMdiSubWindow*>(w);
    if (child && !child->isVisible())
        if (QMdiArea* area = child->mdiArea())
            child = area->activeSubWindow();
    return child && child->isVisible() ? child : nullptr;
}

} // namespace

void ProgressDialog::SetupWindow()
{
    SimpleProgressDialog::SetupWindow();
    // Centred on the window of its job (as a dialog of its owner it stays
    // above the main window).
    if (QWidget* on = JobWindow(parentWidget())) {
        const QRect r(on->mapToGlobal(QPoint(0, 0)), on->size());
        move(r.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    ending_ = false;
    if (runState_ == 0)
        PostCommand(this, CM_PROGRESS_START);
}

void ProgressDialog::Destroy(int code)
{
    KillTimer(kStepTimer);
    runState_ = 0;
    if (job_ && !jobFinished_) {
        jobFinished_ = true;
        job_->Finish(code == IDCANCEL ? StepFailed : StepFinished);
    }
    SimpleProgressDialog::Destroy(code);
}

void ProgressDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case IDC_PROGRESS_END:
        CloseWindow(IDOK);
        break;
    case IDCANCEL:
        if (runState_ != 0)
            runState_ = -1;
        else
            Destroy(IDCANCEL);
        break;
    case IDOK:
        if (runState_ != 0)
            runState_ = -1;
        else
            Start();
        break;
    case CM_PROGRESS_START:
        Start();
        break;
    default:
        SimpleProgressDialog::HandleCommand(id, code, sender);
        break;
    }
}

void ProgressDialog::HandleTimer(int id)
{
    if (id != kStepTimer)
        return;
    KillTimer(kStepTimer);
    // A timer tick comes only when nothing else waits for the dialog: commands
    // posted to it (a pause a step requested) are handled before the step.
    QCoreApplication::sendPostedEvents(this);
    Run();
}

namespace {

// A job that keeps going until it is cancelled.
class EndlessJob : public SteppedJob {
public:
    StepResult Step() override { return StepContinue; }
};

[[maybe_unused]] const bool kListedProgress = ListDialog("progress_job", [](QWidget* parent) {
    EndlessJob job;
    ProgressDialog dialog(parent, 0, "Bilder überlagern", &job);
    dialog.Execute();
});

} // namespace
