// The time limit of calls into the office: a call that does not come back
// in time (the office hangs or was stopped) has the office ended from a
// watch thread, which makes the waiting call fail at once. The UI thread
// arms the limit around each call; nested calls share the outer limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class OfficeWatchdog {
public:
    // expire runs on the watch thread when an armed limit passes. working,
    // when given, tells the office's processor time so far (in any unit,
    // negative when unknown): an office that keeps working when the limit
    // passes (loading a large workbook) is given the limit again, up to
    // kMostExtensions times; one that stands still is ended.
    explicit OfficeWatchdog(std::function<void()> expire, std::function<long long()> working = nullptr);
    ~OfficeWatchdog();
    OfficeWatchdog(const OfficeWatchdog&) = delete;
    OfficeWatchdog& operator=(const OfficeWatchdog&) = delete;

    void Arm(int milliseconds);
    void Disarm();
    // The limit passed since the last Arm.
    bool Expired() const;

private:
    void Watch();

    static constexpr int kMostExtensions = 10;

    std::function<void()> expire_;
    std::function<long long()> working_;
    std::chrono::milliseconds period_{0};
    int extensions_ = 0;
    unsigned long long arms_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool expired_ = false;
    bool ending_ = false;
};

// The processor time (clock ticks) of the processes of a process group so
// far; -1 when none is found.
long long ProcessGroupCpuTicks(long long group);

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
