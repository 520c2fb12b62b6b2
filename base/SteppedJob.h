// A long job cut into steps: a plain object whose Step() does one frame or one
// block of work. A progress dialog drives it from its timer; RunJobLoop drives
// the same job in a plain loop (command language, tests).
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

    // One step; returns a StepResult (position > 0, or one of the codes).
    virtual StepResult Step() = 0;
    // Maps the last step result to the end of the job; StepFinished = done.
    virtual int FinishCode(int stepResult) { return stepResult; }

    // Gives the job its progress reporter and log (either may be null).
    void Attach(ProgressInfo* progress, ProgressLog* log)
    {
        progress_ = progress;
        log_ = log;
    }

protected:
    ProgressInfo* progress_ = nullptr;
    ProgressLog* log_ = nullptr;
};

// Runs the job's steps until it ends or pauses. Positive results are passed to
// progress->SetPos when a reporter is given. Returns StepPaused when a step
// asked for a pause (call again to resume), else FinishCode of the last result.
// Exceptions of a step reach the caller.
[[nodiscard]] int RunJobLoop(SteppedJob& job, ProgressInfo* progress = nullptr);
