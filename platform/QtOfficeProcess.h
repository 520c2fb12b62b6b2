// The office process started through QProcess with an argument list, in a
// process group of its own, so that ending it by its id also ends the office
// programs it runs, and with a parent-death signal, so that it ends with the
// program even when the program is killed.
#pragma once

#include <atomic>
#include <memory>

#include "spreadsheet/OfficeProcess.h"

class QProcess;

class QtOfficeProcess : public OfficeProcess {
public:
    QtOfficeProcess();
    ~QtOfficeProcess() override;

    bool Start(const std::string& program, const std::vector<std::string>& arguments) override;
    bool IsRunning() override;
    bool WaitForExit(int milliseconds) override;
    void Kill() override;
    // The processor time of the office's process group.
    long long ProcessorTicks() override;
    // The process id, 0 when none runs.
    long long Pid() const;
    // The process group of the last start (0 after Kill); safe to read from
    // any thread.
    long long Group() const { return group_.load(); }

private:
    // Something of the process group still runs (or waits to be reaped).
    bool GroupAlive() const;

    std::unique_ptr<QProcess> process_;
    std::atomic<long long> group_{0};  // the process group of the last start
};
