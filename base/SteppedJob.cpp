// Plain loop runner for stepped jobs (see SteppedJob.h).
#include "base/SteppedJob.h"

#include "base/ProgressInfo.h"

int RunJobLoop(SteppedJob& job, ProgressInfo* progress)
{
    // A job paused earlier is still prepared, so it resumes without being rewound.
    if (!job.Prepared())
        job.Prepare();
    int code = StepFailed;
    try {
        for (;;) {
            StepResult r = job.Step();
            if (r > 0 && progress)
                progress->SetPos(r);
            if (r >= 0)
                continue;
            if (r == StepPaused)
                return StepPaused;
            code = job.FinishCode(r);
            break;
        }
    } catch (...) {
        job.Finish(StepFailed);
        throw;
    }
    // Finish hears only done or failed, while the caller gets the code from FinishCode; a pause
    // has returned above without reaching this.
    job.Finish(code == StepFinished ? StepFinished : StepFailed);
    return code;
}
