// The office process that realises the spreadsheet application: how it is
// found and started (a profile of this program instance's own, a named local
// pipe, headless without a display), how the program connects to it
// (retrying while a new profile is made, in steps a progress dialog can
// drive), and how it ends with the program. The process itself and the
// connection over the pipe are small interfaces: platform/ starts the
// process, platform/office speaks to it, tests use fakes.
#pragma once

#include <cstdint>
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
    // The processor time the process and what it started have used so far
    // (any unit, growing while they work); negative when unknown.
    virtual long long ProcessorTicks() { return -1; }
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
    // Readies the program's end for Connect, which may then run on another
    // thread than this one.
    virtual void Prepare() {}
};

struct OfficeStartOptions {
    std::string program;      // the office's start program; empty: none installed
    std::string profileDir;   // absolute folder of the office profile of the program's own
    std::string pipeName;
    bool headless = false;
    int connectTimeoutMs = 30000;
    // An office that has not answered within connectTimeoutMs is waited for
    // as long as its process is alive and uses processor time, up to this.
    int busyConnectTimeoutMs = 120000;
    int retryMs = 100;
    // A call into the office that takes longer ends the office.
    int callTimeoutMs = 60000;
};

// The Debian office start program, else "soffice" found on PATH; empty when
// there is none.
std::string FindOfficeProgram();
// The office itself beside the start program's real path ("soffice.bin"),
// started directly so that it is this program's child; the start program
// when there is none.
std::string OfficeBinaryOf(const std::string& program);
// A profile folder for this program instance: base when no other running
// instance holds it, else base-2, base-3 ... (up to base-32). The claim is a
// lock on "<folder>.lock" held until the process ends (and not handed to
// started programs); the first folder that takes no lock file as it is, a
// folder of this process when every one is held, empty when base is.
std::string ClaimOfficeProfile(const std::string& base);
// Headless when ORV_OFFICE_HEADLESS=1 is set or there is no display.
bool OfficeHeadlessWanted();
// "orvanex-office-<uid>-<pid>".
std::string OfficePipeName();
// The file URL of an absolute path, every byte outside the unreserved set
// and '/' percent-encoded.
std::string FileUrlOfPath(const std::string& absolutePath);
std::vector<std::string> OfficeArguments(const OfficeStartOptions& options);

enum class OfficeStartStep { Pending, Connected, Failed };

// Starts the office at the first use, keeps it for later calls, starts it
// again when it died or lost its connection, and ends it with the program.
// It only ever ends an office it started itself.
class OfficeConnection {
public:
    OfficeConnection(OfficeProcess& process, OfficeLink& link, OfficeStartOptions options);
    ~OfficeConnection();
    OfficeConnection(const OfficeConnection&) = delete;
    OfficeConnection& operator=(const OfficeConnection&) = delete;

    // A running, connected office; false when none could be started or
    // reached in time (a missing start program fails at once) or the user
    // cancelled the start.
    bool Ensure();
    // Terminates the office this connection started, waits up to 5 s and
    // kills it when it stays.
    void Shutdown();

    // The start in steps. Ready: an office of ours runs and is connected.
    bool Ready();
    // Drops a lost connection, ends an office of ours that lost it and
    // starts a new one; false when none can be started.
    bool BeginStart();
    // One connection attempt; an office that ended while starting (a start
    // program handing over, a restart the office asks for) is started again
    // up to twice. Failed after the connection time, unless the office
    // still uses processor time: then after the longer busy bound.
    OfficeStartStep StepStart();
    // Gives up a start under way: the started office is ended.
    void AbandonStart();
    // The user cancelled the start under way (the runner calls it); the
    // start then counts as cancelled until the next one begins.
    void NoteStartCancelled() { cancelled_ = true; }
    // The user cancelled the start while a connection attempt runs through
    // runAttempt (from the thread that began the start): the started office
    // is ended at once, so that the attempt gives up, and the start fails
    // as cancelled.
    void CancelStart();
    // The last start that Ensure began was cancelled by the user.
    bool StartCancelled() const { return cancelled_; }

    const OfficeStartOptions& Options() const { return options_; }
    // Waits the given milliseconds between two connection attempts.
    std::function<void(int)> sleep;
    // When set, Ensure hands a start it began to this runner (a progress
    // dialog driving StepStart), which returns whether the office came up.
    std::function<bool(OfficeConnection&)> runStart;
    // When set, StepStart makes each connection attempt through it: it runs
    // attempt (on another thread, while the user can still cancel; the
    // link is prepared) and returns its answer.
    std::function<bool(const std::function<bool()>& attempt)> runAttempt;

private:
    bool StartProcess();
    // The started office used processor time within the last few seconds.
    bool StillWorking();

    OfficeProcess& process_;
    OfficeLink& link_;
    OfficeStartOptions options_;
    int64_t startedAtMs_ = 0;
    long long lastTicks_ = -1;  // the office's processor time at the last look
    int64_t workedAtMs_ = 0;    // when it last grew
    int restarts_ = 0;
    bool started_ = false;  // this connection started the running process
    bool cancelled_ = false;
    bool endedForCancel_ = false;  // CancelStart ended the office already
};
