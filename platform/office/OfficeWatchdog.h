// The time limit of calls into the office: a call that does not come back
// in time (the office hangs or was stopped) has the office ended from a
// watch thread, which makes the waiting call fail at once. The UI thread
// arms the limit around each call; nested calls share the outer limit. A
// call is also ended, however busy the office is, when it runs longer than
// its whole bound or the office's resident memory passes its ceiling.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// What the watchdog reads of the office while a call runs.
struct OfficeLoad {
    long long ticks = -1;                  // processor time so far, any unit; negative: unknown
    unsigned long long residentBytes = 0;  // resident memory now
    // The processor time of the program's own side of the call (its threads
    // but the watch thread: the one taking in the office's answer), in
    // microseconds; negative: unknown.
    long long ownMicros = -1;
};

class OfficeWatchdog {
public:
    // Why the office was ended.
    enum class Reason { None, Hung, TooLong, TooLarge };

    // expire runs on the watch thread when an armed limit passes. measure,
    // when given, tells the office's processor time and memory: a call that
    // is still worked on when the limit passes, by the office (loading a
    // large workbook) or by the program taking in its answer (a million
    // cells), however slowly a busy machine lets them, is given the limit
    // again and again, until the whole bound; one whose office stands still
    // while the program waits is ended. The office's memory is looked at
    // every kLookMs while a call runs.
    explicit OfficeWatchdog(std::function<void()> expire, std::function<OfficeLoad()> measure = nullptr);
    ~OfficeWatchdog();
    OfficeWatchdog(const OfficeWatchdog&) = delete;
    OfficeWatchdog& operator=(const OfficeWatchdog&) = delete;

    void Arm(int milliseconds);
    void Disarm();
    // The limit passed since the last Arm.
    bool Expired() const;
    // Why, and how long after the Arm (milliseconds).
    Reason ExpiredReason() const;
    // A failure has told the user why the office was ended: the next call
    // starts unexpired.
    void Told();
    long long ExpiredAfterMs() const;

    // The bounds of one call however busy the office is: its whole time
    // and the office's resident memory.
    void SetBounds(int wholeMilliseconds, unsigned long long residentBytes);
    int WholeBoundMs() const;
    unsigned long long MemoryCeiling() const;

    static constexpr int kDefaultWholeMs = 300000;
    static constexpr unsigned long long kDefaultMemoryCeiling = 4ull << 30;

private:
    void Watch();
    // When the armed call reaches its whole bound (never without one).
    std::chrono::steady_clock::time_point WholeEnd() const;
    // Ends the office for reason (the lock held on entry and on return).
    void End(std::unique_lock<std::mutex>& lock, Reason reason);
    // The office's load; unknown when the measure fails in any way.
    OfficeLoad Measure() const;

    static constexpr int kLookMs = 500;
    // The program's side counts as working on the call when it used this
    // much of the half second between two looks: its idle threads use a few
    // microseconds there, and a thread taking in an answer on a busy
    // machine, whose processors it shares with many others, tens of
    // milliseconds.
    static constexpr long long kOwnWorkMicros = 1000;

    std::function<void()> expire_;
    std::function<OfficeLoad()> measure_;
    std::chrono::milliseconds period_{0};
    std::chrono::milliseconds whole_{kDefaultWholeMs};
    unsigned long long ceiling_ = kDefaultMemoryCeiling;
    unsigned long long arms_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    std::chrono::steady_clock::time_point armedAt_;
    std::chrono::steady_clock::time_point deadline_;
    Reason reason_ = Reason::None;
    bool told_ = true;
    long long expiredAfterMs_ = 0;
    bool armed_ = false;
    bool expired_ = false;
    bool ending_ = false;
};

// The processor time (clock ticks) and resident memory of the processes of
// a process group the program started (ProcessStat.h); ticks -1 when none
// is found.
OfficeLoad ProcessGroupLoad(long long group);

// The processor time of this program's threads but the calling one
// (microseconds); -1 when the system does not tell it.
long long OwnWorkMicros();

// Arms the watchdog (when given and not armed by an outer call) for one
// call and disarms it at the end of the scope.
class OfficeCallLimit {
public:
    OfficeCallLimit(OfficeWatchdog* watchdog, int milliseconds);
    ~OfficeCallLimit();
    OfficeCallLimit(const OfficeCallLimit&) = delete;
    OfficeCallLimit& operator=(const OfficeCallLimit&) = delete;
    // The office was ended because this call (or the outer one) took too long.
    bool Expired() const { return watchdog_ && watchdog_->Expired(); }

private:
    OfficeWatchdog* watchdog_;
    bool outer_ = false;
};

// What a call that outlasted its time limit reports: the office did not
// answer and was ended.
std::string OfficeTimeoutText(int milliseconds);
// What a call reports whose office the watchdog ended: the same words,
// with the reason when it was not the call's limit (callMs) but the whole
// bound or the memory ceiling.
std::string OfficeEndedText(const OfficeWatchdog& watchdog, int callMs);
