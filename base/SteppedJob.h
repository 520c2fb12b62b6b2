// A long job cut into steps: a plain object whose Step() does one frame or one
// block of work, between a Prepare() and a Finish() that always runs, also on
// cancel and error. A progress dialog drives it from its timer; RunJobLoop
// drives the same job in a plain loop (command language, tests).
#pragma once

#include <string>

#include "base/StepResult.h"

class ProgressInfo;

// The log a job writes into (alignment reports and the like). mode -2: the
// next update replaces the shown log by text; -1: appends text; 0 or more:
// text is the whole log and mode the offset from which it is shown.
struct ProgressLog {
    std::string text;
    int mode = -1;
};

class SteppedJob {
public:
    virtual ~SteppedJob() = default;

    // The start of a run, before its first step: counts the work, sets the
    // progress text and rewinds. Called again, it starts another run.
    void Prepare()
    {
        prepared_ = true;
        ended_ = false;
        OnPrepare();
    }
    // One step; returns a StepResult (position > 0, or one of the codes).
    virtual StepResult Step() = 0;
    // Maps the last step result to the end of the job; StepFinished = done.
    virtual int FinishCode(int stepResult) { return stepResult; }
    // The end of a run, however it ended: endCode is StepFinished when the
    // job is done, StepFailed when it was cancelled or a step threw. Hands
    // the results over and lets go of what the run held; once per run.
    void Finish(int endCode)
    {
        if (ended_)
            return;
        ended_ = true;
        prepared_ = false;
        OnFinish(endCode);
    }
    bool Prepared() const { return prepared_; }
    // Whether the last run has had its Finish.
    bool Ended() const { return ended_; }

    // Gives the job its progress reporter and log (either may be null).
    void Attach(ProgressInfo* progress, ProgressLog* log)
    {
        progress_ = progress;
        log_ = log;
    }

protected:
    virtual void OnPrepare() {}
    virtual void OnFinish(int /*endCode*/) {}

    ProgressInfo* progress_ = nullptr;
    ProgressLog* log_ = nullptr;

private:
    bool prepared_ = false;
    bool ended_ = false;
};

// Runs the job's steps until it ends or pauses, preparing it first unless a
// run is under way. Positive results are passed to progress->SetPos when a
// reporter is given. Returns StepPaused when a step asked for a pause (call
// again to resume), else FinishCode of the last result, after Finish. A step
// that throws finishes the job with StepFailed; its exception reaches the
// caller.
[[nodiscard]] int RunJobLoop(SteppedJob& job, ProgressInfo* progress = nullptr);
