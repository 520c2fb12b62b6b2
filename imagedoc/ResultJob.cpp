// The jobs that show a computed image at their last step (see ResultJob.h).
#include "imagedoc/ResultJob.h"

#include "base/ProgressInfo.h"

void ResultJob::OnPrepare()
{
    next_ = 0;
    target_ = nullptr;
    error_ = nullptr;
    result_.Free();
    if (progress_)
        progress_->SetCountText(kProgressTemplate, StepCount());
}

void ResultJob::OnFinish(int)
{
    result_.Free();
}

ImageDocument* RunToResult(ResultJob& job, const char** error)
{
    (void)RunJobLoop(job);
    *error = job.Error();
    return job.Target();
}
