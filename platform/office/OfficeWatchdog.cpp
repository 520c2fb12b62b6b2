#include "platform/office/OfficeWatchdog.h"

#include <time.h>

#include <algorithm>
#include <utility>

#include "platform/ProcessStat.h"

namespace {

// The depth of calls into the office on the UI thread.
int g_callDepth = 0;

}  // namespace

OfficeWatchdog::OfficeWatchdog(std::function<void()> expire, std::function<OfficeLoad()> measure)
    : expire_(std::move(expire)), measure_(std::move(measure))
{
}

OfficeLoad ProcessGroupLoad(long long group)
{
    const ProcessGroupUsage usage = MeasureProcessGroup(group);
    OfficeLoad load;
    load.ticks = usage.ticks;
    load.residentBytes = usage.residentBytes;
    return load;
}

long long OwnWorkMicros()
{
    timespec process{};
    timespec thread{};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process) != 0 || ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread) != 0)
        return -1;
    const auto micros = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000; };
    return std::max(0LL, micros(process) - micros(thread));
}

OfficeWatchdog::~OfficeWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void OfficeWatchdog::Arm(int milliseconds)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        period_ = std::chrono::milliseconds(milliseconds);
        armedAt_ = std::chrono::steady_clock::now();
        deadline_ = armedAt_ + period_;
        ++arms_;
        armed_ = true;
        // An office ended as a call finished anyway stays ended for the
        // next call, which then fails, until a failure has told why.
        if (told_) {
            reason_ = Reason::None;
            expired_ = false;
        }
        // The watch thread starts with the first call into an office.
        if (!thread_.joinable())
            thread_ = std::thread([this] { Watch(); });
    }
    changed_.notify_all();
}

void OfficeWatchdog::Disarm()
{
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
}

bool OfficeWatchdog::Expired() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return expired_;
}

void OfficeWatchdog::Told()
{
    std::lock_guard<std::mutex> lock(mutex_);
    told_ = true;
}

OfficeWatchdog::Reason OfficeWatchdog::ExpiredReason() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return reason_;
}

long long OfficeWatchdog::ExpiredAfterMs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return expiredAfterMs_;
}

void OfficeWatchdog::SetBounds(int wholeMilliseconds, unsigned long long residentBytes)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        whole_ = std::chrono::milliseconds(wholeMilliseconds);
        ceiling_ = residentBytes;
    }
    changed_.notify_all();
}

int OfficeWatchdog::WholeBoundMs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(whole_.count());
}

unsigned long long OfficeWatchdog::MemoryCeiling() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ceiling_;
}

void OfficeWatchdog::End(std::unique_lock<std::mutex>& lock, Reason reason)
{
    armed_ = false;
    expired_ = true;
    told_ = false;
    reason_ = reason;
    expiredAfterMs_ =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - armedAt_).count();
    lock.unlock();
    // Nothing thrown may leave the watch thread: that would end the program.
    try {
        expire_();
    } catch (...) {
    }
    lock.lock();
}

OfficeLoad OfficeWatchdog::Measure() const
{
    try {
        return measure_();
    } catch (...) {
        return OfficeLoad();  // unknown
    }
}

void OfficeWatchdog::Watch()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(mutex_);
    // The next look at the office's memory. It is kept from one call to the
    // next: a transfer made of many short calls (a workbook read block by
    // block) must not put it off for ever.
    Clock::time_point nextLook = Clock::now();
    while (!ending_) {
        if (!armed_) {
            changed_.wait(lock);
            continue;
        }
        // Woken at the call's limit, at its whole bound, and every kLookMs
        // for a look at the office's memory; a new call or new bounds wake
        // it early.
        Clock::time_point wake = std::min(deadline_, WholeEnd());
        if (measure_ && ceiling_ > 0)
            wake = std::min(wake, nextLook);
        changed_.wait_until(lock, wake);
        if (!armed_ || ending_)
            continue;
        if (measure_ && ceiling_ > 0 && Clock::now() >= nextLook) {
            nextLook = Clock::now() + std::chrono::milliseconds(kLookMs);
            lock.unlock();
            const OfficeLoad load = Measure();
            lock.lock();
            // The office is too large whichever of its calls runs now.
            if (!armed_ || ending_)
                continue;
            if (load.residentBytes > ceiling_) {
                End(lock, Reason::TooLarge);
                continue;
            }
        }
        const unsigned long long arm = arms_;
        const Clock::time_point now = Clock::now();
        if (now >= WholeEnd()) {
            End(lock, Reason::TooLong);
            continue;
        }
        if (now < deadline_)
            continue;
        if (measure_) {
            // Still worked on? The processor time of the office and of the
            // program's side are looked at twice, half a second apart.
            lock.unlock();
            const OfficeLoad before = Measure();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const OfficeLoad after = Measure();
            lock.lock();
            if (!armed_ || ending_ || arm != arms_)
                continue;
            const bool officeWorks = before.ticks >= 0 && after.ticks > before.ticks;
            const bool answerTakenIn =
                before.ownMicros >= 0 && after.ownMicros - before.ownMicros >= kOwnWorkMicros;
            if (officeWorks || answerTakenIn) {
                deadline_ = Clock::now() + period_;
                continue;
            }
        }
        End(lock, Reason::Hung);
    }
}

std::chrono::steady_clock::time_point OfficeWatchdog::WholeEnd() const
{
    return whole_.count() > 0 ? armedAt_ + whole_ : std::chrono::steady_clock::time_point::max();
}

OfficeCallLimit::OfficeCallLimit(OfficeWatchdog* watchdog, int milliseconds) : watchdog_(watchdog)
{
    if (!watchdog_ || milliseconds <= 0) {
        watchdog_ = nullptr;
        return;
    }
    outer_ = g_callDepth++ == 0;
    if (outer_)
        watchdog_->Arm(milliseconds);
}

OfficeCallLimit::~OfficeCallLimit()
{
    if (!watchdog_)
        return;
    --g_callDepth;
    if (outer_)
        watchdog_->Disarm();
}

std::string OfficeTimeoutText(int milliseconds)
{
    return "LibreOffice Calc hat " + std::to_string((milliseconds + 999) / 1000) +
           " s lang nicht geantwortet und wurde beendet.";
}

std::string OfficeEndedText(const OfficeWatchdog& watchdog, int callMs)
{
    // The words of a hung office without their full stop, then the reason.
    const auto without = [](std::string text) {
        text.pop_back();
        return text;
    };
    switch (watchdog.ExpiredReason()) {
    case OfficeWatchdog::Reason::TooLong:
        return without(OfficeTimeoutText(watchdog.WholeBoundMs())) +
               ": länger darf das Lesen oder Schreiben einer Arbeitsmappe nicht dauern.";
    case OfficeWatchdog::Reason::TooLarge:
        return without(OfficeTimeoutText(static_cast<int>(watchdog.ExpiredAfterMs()))) + ": es belegte mehr als " +
               std::to_string(watchdog.MemoryCeiling() >> 20) + " MB Speicher.";
    default:
        return OfficeTimeoutText(callMs);
    }
}
