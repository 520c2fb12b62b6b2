/*
 * Each step makes one connection attempt and, while the start is pending, sleeps and returns a
 * percentage; the connection itself decides when to give up.
 */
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
    // Only the pauses are counted, not the time an attempt takes, so the bar can lag behind the
    // connection's own clock.
    waitedMs_ += o.retryMs;
    // The connection time fills three quarters of the bar, the longer wait
    // for an office still working the rest.
    const long long connect = std::max(1, o.connectTimeoutMs);
    const long long busy = std::max<long long>(1, static_cast<long long>(o.busyConnectTimeoutMs) - connect);
    const long long waited = waitedMs_;
    // With 30000 and 120000 ms, 15000 waited gives 1 + 37 = 38, and 75000 gives 75 + 12 = 87.
    const long long done = waited < connect ? 1 + waited * 74 / connect : 75 + (waited - connect) * 24 / busy;
    return static_cast<int>(std::clamp<long long>(done, 1, 99));
}

void OfficeStartJob::OnFinish(int)
{
    if (!connected_)
        connection_.AbandonStart();
}
