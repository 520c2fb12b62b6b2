#include "spreadsheet/OfficeProcess.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

const char* const kDebianOffice = "/usr/lib/libreoffice/program/soffice";

bool Executable(const std::string& path)
{
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string FindOfficeProgram()
{
    if (Executable(kDebianOffice))
        return kDebianOffice;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t from = 0;
    while (from <= dirs.size()) {
        size_t to = dirs.find(':', from);
        if (to == std::string::npos)
            to = dirs.size();
        const std::string dir = dirs.substr(from, to - from);
        if (!dir.empty() && Executable(dir + "/soffice"))
            return dir + "/soffice";
        from = to + 1;
    }
    return std::string();
}

std::string OfficeBinaryOf(const std::string& program)
{
    char real[PATH_MAX];
    if (program.empty() || !::realpath(program.c_str(), real))
        return program;
    std::string bin(real);
    bin = bin.substr(0, bin.rfind('/') + 1) + "soffice.bin";
    return Executable(bin) ? bin : program;
}

std::string ClaimOfficeProfile(const std::string& base)
{
    if (base.empty())
        return std::string();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(base).parent_path(), ec);
    for (int k = 1; k <= 32; ++k) {
        const std::string folder = k == 1 ? base : base + "-" + std::to_string(k);
        const int fd = ::open((folder + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return folder;  // a folder that takes no lock file
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return folder;  // the descriptor stays open: the lock lasts as long as the process
        ::close(fd);
    }
    return base + "-" + std::to_string(::getpid());
}

bool OfficeHeadlessWanted()
{
    const char* headless = std::getenv("ORV_OFFICE_HEADLESS");
    if (headless && std::string(headless) == "1")
        return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(wayland && *wayland);
}

std::string OfficePipeName()
{
    return "orvanex-office-" + std::to_string(::getuid()) + "-" + std::to_string(::getpid());
}

std::string FileUrlOfPath(const std::string& absolutePath)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char ch : absolutePath) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

std::vector<std::string> OfficeArguments(const OfficeStartOptions& options)
{
    std::vector<std::string> args = {"--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck"};
    if (options.headless)
        args.push_back("--headless");
    args.push_back("-env:UserInstallation=" + FileUrlOfPath(options.profileDir));
    args.push_back("--accept=pipe,name=" + options.pipeName + ";urp;StarOffice.ComponentContext");
    return args;
}

OfficeConnection::OfficeConnection(OfficeProcess& process, OfficeLink& link, OfficeStartOptions options)
    : sleep([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      process_(process),
      link_(link),
      options_(std::move(options))
{
}

OfficeConnection::~OfficeConnection()
{
    Shutdown();
}

bool OfficeConnection::Ready()
{
    return started_ && process_.IsRunning() && link_.IsConnected();
}

bool OfficeConnection::StartProcess()
{
    // Without a start program no connection is tried: the error comes at once.
    started_ = Executable(options_.program) &&
               process_.Start(OfficeBinaryOf(options_.program), OfficeArguments(options_));
    return started_;
}

bool OfficeConnection::BeginStart()
{
    link_.Drop();
    // An office of ours that runs without a connection has crashed or hangs
    // (or is the start program of one that did): it is ended, not waited for.
    if (process_.IsRunning())
        process_.Kill();
    // From the next whole millisecond: NowMs drops the fraction, and the
    // limit must never pass early.
    startedAtMs_ = NowMs() + 1;
    restarts_ = 0;
    lastTicks_ = -1;
    workedAtMs_ = INT64_MIN / 2;
    cancelled_ = false;
    endedForCancel_ = false;
    return StartProcess();
}

OfficeStartStep OfficeConnection::StepStart()
{
    bool answered = false;
    if (runAttempt) {
        link_.Prepare();
        answered = runAttempt([this] { return link_.Connect(options_.pipeName); });
    } else {
        answered = link_.Connect(options_.pipeName);
    }
    // Cancelled while the attempt waited: whatever it found is given up.
    if (cancelled_) {
        AbandonStart();
        return OfficeStartStep::Failed;
    }
    if (answered) {
        if (process_.IsRunning())
            return OfficeStartStep::Connected;
        // The process ended but the pipe answers: the office of someone
        // else took the start over. It is not ours to use or to end.
        link_.Drop();
        started_ = false;
        return OfficeStartStep::Failed;
    }
    if (!process_.IsRunning()) {
        if (restarts_ >= 2 || !StartProcess())
            return OfficeStartStep::Failed;
        ++restarts_;
    }
    // Past the connection time the start goes on while the office works
    // (a first start on a busy machine makes its profile slowly), up to
    // its longer bound; an office that stands still is given up.
    const bool working = StillWorking();
    const int64_t waited = NowMs() - startedAtMs_;
    if (waited >= options_.connectTimeoutMs && (!working || waited >= options_.busyConnectTimeoutMs)) {
        AbandonStart();
        return OfficeStartStep::Failed;
    }
    return OfficeStartStep::Pending;
}

bool OfficeConnection::StillWorking()
{
    // Processor time is counted in ticks of 10 ms: an office that gets its
    // share of a busy machine shows some within a few seconds.
    constexpr int64_t kQuietMs = 5000;
    const long long ticks = process_.ProcessorTicks();
    const int64_t now = NowMs();
    if (ticks >= 0 && lastTicks_ >= 0 && ticks != lastTicks_)
        workedAtMs_ = now;
    lastTicks_ = ticks;
    return ticks >= 0 && now - workedAtMs_ < kQuietMs;
}

void OfficeConnection::AbandonStart()
{
    link_.Drop();
    // An office ended for the user's cancel stays ended: the start makes no
    // other one.
    if (!endedForCancel_)
        process_.Kill();
    started_ = false;
}

void OfficeConnection::CancelStart()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    process_.Kill();
    endedForCancel_ = true;
}

bool OfficeConnection::Ensure()
{
    cancelled_ = false;
    if (Ready())
        return true;
    if (!BeginStart())
        return false;
    if (runStart)
        return runStart(*this);
    for (;;) {
        switch (StepStart()) {
        case OfficeStartStep::Connected:
            return true;
        case OfficeStartStep::Failed:
            return false;
        case OfficeStartStep::Pending:
            sleep(options_.retryMs);
            break;
        }
    }
}

void OfficeConnection::Shutdown()
{
    if (!started_ || !process_.IsRunning()) {
        link_.Drop();
        started_ = false;
        return;
    }
    if (link_.IsConnected())
        link_.Terminate();
    else
        link_.Drop();
    if (process_.IsRunning() && !process_.WaitForExit(5000))
        process_.Kill();
    started_ = false;
}
