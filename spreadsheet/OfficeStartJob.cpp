#include "spreadsheet/OfficeStartJob.h"

#include <algorithm>

#include "base/ProgressInfo.h"
#include "spreadsheet/OfficeProcess.h"

const char kOfficeStartCaption[] = "LibreOffice Calc wird gestartet...";

void OfficeStartJob::OnPrepare()
{
    waitedMs_ = 0;
    connected_ = false;
    if (progress_)
        progress_->SetRange(0, 100);
}

StepResult OfficeStartJob::Step()
{
    switch (connection_.StepStart()) {
    case OfficeStartStep::Connected:
        connected_ = true;
        return StepFinished;
    case OfficeStartStep::Failed:
        return StepFailed;
    case OfficeStartStep::Pending:
        break;
    }
    const OfficeStartOptions& o = connection_.Options();
    connection_.sleep(o.retryMs);
    waitedMs_ += o.retryMs;
    const int timeout = std::max(1, o.connectTimeoutMs);
    return std::clamp(1 + static_cast<int>(static_cast<long long>(waitedMs_) * 99 / timeout), 1, 99);
}

void OfficeStartJob::OnFinish(int)
{
    if (!connected_)
        connection_.AbandonStart();
}
