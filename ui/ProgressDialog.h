// The dialog that drives a stepped job: one step per tick of a one-shot 1 ms
// timer, the bar and text following the step results, pause and resume
// ("&Pause"/"&Fortsetzen"), cancel and "&Beenden". Requests of the user take
// effect between two steps; a step is never entered twice at once.
#pragma once

#include "base/SteppedJob.h"
#include "ui/SimpleProgressDialog.h"

class ProgressDialog : public SimpleProgressDialog {
public:
    // resourceId 0 selects DLG_PROGRESS_JOB. The job (may be null when a
    // derived dialog supplies Step itself) gets this dialog as its reporter.
    ProgressDialog(QWidget* parent, int resourceId, const char* caption, SteppedJob* job = nullptr);

    // The job's step; derived dialogs may supply their own.
    virtual StepResult Step();
    int FinishCode(int stepResult) override;
    virtual void SetPaused(bool paused);
    // One tick; returns 1 when the job goes on, else 0.
    virtual int Run();
    void TogglePause();
    // Hides "&Beenden", IDOK or IDCANCEL for index 0, 1 or 2.
    void HideButton(int index);

    // 0 idle or paused, 1 running, -1 stop requested for the next tick.
    int RunState() const { return runState_; }

    void SetupWindow() override;
    // Ends the ticks with the window: no step runs for a closed dialog. The
    // job's Finish runs here, however the dialog ends.
    void Destroy(int code) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void HandleTimer(int id) override;

protected:
    SteppedJob* job_;

private:
    void Start();

    int runState_ = 0;
    bool jobFinished_ = false;
    // The end (IDOK or IDCANCEL) is posted: the job may not start again.
    bool ending_ = false;
};

// The text of a failed step: the exception's own message, the memory text
// only for an allocation failure.
std::string StepFailureText(std::exception_ptr error);
