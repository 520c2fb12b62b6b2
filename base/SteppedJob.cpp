// Plain loop runner for stepped jobs (see SteppedJob.h).
#include "base/SteppedJob.h"

#include "base/ProgressInfo.h"

int RunJobLoop(SteppedJob& job, ProgressInfo* progress)
{
    for (;;) {
        StepResult r = job.Step();
        if (r > 0 && progress)
            progress->SetPos(r);
        if (r >= 0)
            continue;
        if (r == StepPaused)
            return StepPaused;
        return job.FinishCode(r);
    }
}
