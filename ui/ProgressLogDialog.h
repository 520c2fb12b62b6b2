// The stepped-job dialog with a log: before each tick the log item shows what
// the job wrote, by the log mode (replace, append, or the last 5000
// characters of a whole log that is kept).
#pragma once

#include <string>

#include "ui/ProgressDialog.h"

class ProgressLogDialog : public ProgressDialog {
public:
    static constexpr size_t kShownLog = 5000;

    // resourceId 0 selects DLG_PROGRESS_LOG. The job writes into Log().
    ProgressLogDialog(QWidget* parent, int resourceId, const char* caption,
                      SteppedJob* job = nullptr);

    int Run() override;
    // Whole-log mode: takes the log over (the log is left empty, mode 0) and
    // returns true; otherwise copies the log item's text (false when empty).
    bool GetLogText(std::string& out);

    ProgressLog& Log() { return log_; }

private:
    void UpdateLogItem();

    ProgressLog log_;
};
