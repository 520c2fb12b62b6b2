// The office's start as a stepped job, so that a progress dialog shows it
// and the user can cancel it: each step is one connection attempt and a
// short wait, the bar follows the time waited against the connection time
// (and the longer time an office still working is waited for),
// and a start that did not come up (cancelled or failed) ends the office.
#pragma once

#include "base/SteppedJob.h"

class OfficeConnection;

// The caption of the start's progress dialog.
extern const char kOfficeStartCaption[];

class OfficeStartJob : public SteppedJob {
public:
    // The start must have begun (OfficeConnection::BeginStart).
    explicit OfficeStartJob(OfficeConnection& connection) : connection_(connection) {}

    StepResult Step() override;
    bool Connected() const { return connected_; }

protected:
    void OnPrepare() override;
    void OnFinish(int endCode) override;

private:
    OfficeConnection& connection_;
    int waitedMs_ = 0;
    bool connected_ = false;
};
