#include "platform/office/OfficeWatchdog.h"

#include <utility>

namespace {

// The depth of calls into the office on the UI thread.
int g_callDepth = 0;

}  // namespace

OfficeWatchdog::OfficeWatchdog(std::function<void()> expire) : expire_(std::move(expire)) {}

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
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        armed_ = true;
        expired_ = false;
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

void OfficeWatchdog::Watch()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!ending_) {
        if (!armed_) {
            changed_.wait(lock);
            continue;
        }
        if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ && !ending_ &&
            std::chrono::steady_clock::now() >= deadline_) {
            armed_ = false;
            expired_ = true;
            lock.unlock();
            expire_();
            lock.lock();
        }
    }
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
