// The office process that realises the spreadsheet application: how it is
// found and started (its own profile, a named local pipe, headless without a
// display), how the program connects to it (retrying while a new profile is
// made), and how it ends with the program. The process itself and the
// connection over the pipe are small interfaces: platform/ starts the
// process, platform/office speaks to it, tests use fakes.
#pragma once

#include <functional>
#include <string>
#include <vector>

class OfficeProcess {
public:
    virtual ~OfficeProcess() = default;
    // Starts program with the arguments; false when it could not be started.
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
    virtual bool IsRunning() = 0;
    // True when the process ended within the time.
    virtual bool WaitForExit(int milliseconds) = 0;
    // Ends the process (and what it started) by its own id.
    virtual void Kill() = 0;
};

// The program's end of the connection to a started office.
class OfficeLink {
public:
    virtual ~OfficeLink() = default;
    // One attempt to reach the office on the pipe.
    virtual bool Connect(const std::string& pipeName) = 0;
    virtual bool IsConnected() = 0;
    // Asks the office to end and drops the connection.
    virtual void Terminate() = 0;
    // Drops the connection to an office that is gone.
    virtual void Drop() = 0;
};

struct OfficeStartOptions {
    std::string program;      // the office's start program; empty: none installed
    std::string profileDir;   // absolute folder of the office profile of the program's own
    std::string pipeName;
    bool headless = false;
    int connectTimeoutMs = 30000;
    int retryMs = 100;
};

// The Debian office start program, else "soffice" found on PATH; empty when
// there is none.
std::string FindOfficeProgram();
// Headless when ORV_OFFICE_HEADLESS=1 is set or there is no display.
bool OfficeHeadlessWanted();
// "orvanex-office-<uid>-<pid>".
std::string OfficePipeName();
// The file URL of an absolute path, every byte outside the unreserved set
// and '/' percent-encoded.
std::string FileUrlOfPath(const std::string& absolutePath);
std::vector<std::string> OfficeArguments(const OfficeStartOptions& options);

// Starts the office at the first use, keeps it for later calls, starts it
// again when it died, and ends it with the program.
class OfficeConnection {
public:
    OfficeConnection(OfficeProcess& process, OfficeLink& link, OfficeStartOptions options);
    ~OfficeConnection();
    OfficeConnection(const OfficeConnection&) = delete;
    OfficeConnection& operator=(const OfficeConnection&) = delete;

    // A running, connected office; false when none could be started or
    // reached in time (a missing start program fails at once).
    bool Ensure();
    // Terminates the office, waits up to 5 s and kills it when it stays.
    void Shutdown();

    const OfficeStartOptions& Options() const { return options_; }
    // Waits the given milliseconds between two connection attempts.
    std::function<void(int)> sleep;

private:
    OfficeProcess& process_;
    OfficeLink& link_;
    OfficeStartOptions options_;
};
