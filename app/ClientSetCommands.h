// The client's side of the data-set commands: their questions as the
// program's dialogs and boxes over the client window, the busy cursor, the
// windows told before a set's arrays change, and the values the commands
// remember while the program runs.
#pragma once

#include "data/SetCommandHost.h"

class ClientSetNotices;
class QWidget;

class ClientSetCommandHost : public SetCommandHost {
public:
    ClientSetCommandHost(QWidget& window, ClientSetNotices& notices) : window_(window), notices_(notices) {}

    bool AskNumber(const char* caption, const char* prompt, double& value, double lo, double hi) override;
    bool AskCount(const char* caption, const char* prompt, int32_t& value, int32_t lo, int32_t hi,
                  int helpTopic) override;
    bool AskMeanFilter(const char* caption, SmoothingParams& params, int32_t n, bool grid) override;
    bool AskYesNo(const char* text, const char* caption) override;
    SetAnswer AskYesNoCancel(const char* text, const char* caption) override;
    void ShowError(const char* text) override;
    void ReportSetCreationError(const char* text) override;
    void SetBusy(bool busy) override;
    void AnnounceSetChange(int32_t set) override;

private:
    QWidget& window_;
    ClientSetNotices& notices_;
};

// The constants and smoothing parameters of the running program.
SetCommandMemory& RememberedSetCommandValues();

// The status hint of a command of the Filter and Analysis menus (and of the
// Analysis popups); null when it has none.
const char* SetCommandHint(int id);
