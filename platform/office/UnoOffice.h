// The program's office: the started office process, the UNO connection to
// it over the named pipe, and the rules that start, reach and end it. One
// instance serves the program (Shared); tests make their own.
#pragma once

#include <memory>
#include <string>

#include "spreadsheet/OfficeProcess.h"

class OfficeWatchdog;
class QtOfficeProcess;
struct UnoRemote;

class UnoOffice {
public:
    explicit UnoOffice(OfficeStartOptions options);
    ~UnoOffice();
    UnoOffice(const UnoOffice&) = delete;
    UnoOffice& operator=(const UnoOffice&) = delete;

    // The installed office, a profile folder of this instance's own beside
    // the program's settings, headless without a display, a pipe of this
    // process.
    static OfficeStartOptions DefaultOptions();
    // The program's office, ended when the program ends.
    static UnoOffice& Shared();

    // A running office with a live connection; false when none can be had.
    bool Ensure() { return connection_->Ensure(); }
    // The user cancelled the start the last Ensure began.
    bool StartCancelled() const { return connection_->StartCancelled(); }
    void Shutdown() { connection_->Shutdown(); }
    QtOfficeProcess& Process() { return *process_; }
    OfficeConnection& Connection() { return *connection_; }
    // The time limit of each call into the office (milliseconds, 0: none).
    void SetCallTimeout(int milliseconds);
    // The watchdog of the calls into the office (its bounds can be set).
    OfficeWatchdog& Watchdog() { return *watchdog_; }
    // Why the last connection attempt failed (the runtime's message).
    std::string LastError() const;
    // The connection's objects (UnoContext.h); their number grows with each
    // new connection, so that objects of an ended office are not used.
    UnoRemote& Remote() { return *remote_; }

private:
    std::unique_ptr<QtOfficeProcess> process_;
    std::unique_ptr<OfficeWatchdog> watchdog_;
    std::unique_ptr<UnoRemote> remote_;
    std::unique_ptr<OfficeLink> link_;
    std::unique_ptr<OfficeConnection> connection_;
};
