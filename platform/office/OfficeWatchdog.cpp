#include "platform/office/OfficeWatchdog.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

// The depth of calls into the office on the UI thread.
int g_callDepth = 0;

}  // namespace

OfficeWatchdog::OfficeWatchdog(std::function<void()> expire, std::function<long long()> working)
    : expire_(std::move(expire)), working_(std::move(working))
{
}

long long ProcessGroupCpuTicks(long long group)
{
    if (group <= 0)
        return -1;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return -1;
    long long total = -1;
    while (const dirent* e = ::readdir(proc)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9')
            continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        const std::string stat((std::istreambuf_iterator<char>(in)), {});
        // The fields after the command's closing parenthesis: state (3),
        // parent (4), group (5) ... user time (14), system time (15).
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        long long field[16] = {};
        const char* p = stat.c_str() + close + 2;
        int n = 3;
        for (; n <= 15 && *p; ++n) {
            const char* end = std::strchr(p, ' ');
            if (n != 3)
                field[n] = std::atoll(p);
            if (!end)
                break;
            p = end + 1;
        }
        if (n >= 15 && field[5] == group)
            total = (total < 0 ? 0 : total) + field[14] + field[15];
    }
    ::closedir(proc);
    return total;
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
        deadline_ = std::chrono::steady_clock::now() + period_;
        extensions_ = 0;
        ++arms_;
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
            if (working_ && extensions_ < kMostExtensions) {
                // Still working? Its processor time is looked at twice,
                // half a second apart.
                const unsigned long long arm = arms_;
                lock.unlock();
                const long long before = working_();
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                const long long after = working_();
                lock.lock();
                if (!armed_ || ending_ || arm != arms_)
                    continue;
                if (before >= 0 && after > before) {
                    ++extensions_;
                    deadline_ = std::chrono::steady_clock::now() + period_;
                    continue;
                }
            }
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
