// A progress dialog for callers that run their own loop: they report the
// position, let the dialog process waiting input, and stop when the user
// closed it ("&Abbrechen"). It is the program's ProgressInfo, so numeric
// engines report through it without knowing about windows.
#pragma once

#include "base/ProgressInfo.h"
#include "ui/HDialog.h"

class QProgressBar;

// Dialog layouts of the progress dialogs.
enum : int {
    DLG_PROGRESS = 1390,        // text, bar, "&Abbrechen"
    DLG_PROGRESS_OK = 1391,     // as 1390 plus "&Ok"
    DLG_PROGRESS_JOB = 1392,    // text, bar, "&Beenden", "&Pause", "&Abbrechen"
    DLG_PROGRESS_LOG = 1393,    // as 1392 plus the log
    DLG_PROGRESS_LOG_LARGE = 1394,
};

// Items of the progress dialogs.
enum : int {
    IDC_PROGRESS_BAR = 1396,
    IDC_PROGRESS_END = 1397,
    IDC_PROGRESS_TEXT = 1398,
    IDC_PROGRESS_LOG = 1399,
    CM_PROGRESS_START = 1400,
};

class SimpleProgressDialog : public HDialog, public ProgressInfo {
public:
    // resourceId 0 selects DLG_PROGRESS; a caption (when given) is the title.
    SimpleProgressDialog(QWidget* parent, int resourceId, const char* caption);

    int EnsureWindow() override;
    bool IsAborted() override;
    void SetRange(int low, int high) override;
    void SetPos(int position) override;
    bool SetPosRel(int delta) override;

    void Destroy(int code) override;

    int Divisor() const { return divisor_; }
    QProgressBar* Bar() const { return bar_; }

protected:
    // Builds the items of a layout (text, bar and the buttons of the id).
    void BuildItems(int resourceId);

private:
    QProgressBar* bar_ = nullptr;
    int divisor_ = 1;
};
