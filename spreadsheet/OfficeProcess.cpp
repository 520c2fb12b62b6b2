#include "spreadsheet/OfficeProcess.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

const char* const kDebianOffice = "/usr/lib/libreoffice/program/soffice";

bool Executable(const std::string& path)
{
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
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

bool OfficeConnection::Ensure()
{
    const bool running = process_.IsRunning();
    if (running && link_.IsConnected())
        return true;
    link_.Drop();
    if (!running) {
        // Without a start program no connection is tried: the error comes at once.
        if (!Executable(options_.program) || !process_.Start(options_.program, OfficeArguments(options_)))
            return false;
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (link_.Connect(options_.pipeName))
            return true;
        if (!process_.IsRunning())
            break;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (waited.count() >= options_.connectTimeoutMs)
            break;
        sleep(options_.retryMs);
    }
    link_.Drop();
    process_.Kill();
    return false;
}

void OfficeConnection::Shutdown()
{
    if (link_.IsConnected())
        link_.Terminate();
    else
        link_.Drop();
    if (process_.IsRunning() && !process_.WaitForExit(5000))
        process_.Kill();
}
