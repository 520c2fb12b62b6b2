// Runs a piece of work that must stay small and quick on hostile input in a
// child process, so that a fault (a loop without end, a huge allocation)
// fails the test instead of taking the machine: the child has a watchdog
// alarm and, outside the sanitizer build, an address-space limit far above
// the bound as a safety net. The verdict comes from what the work returns
// and from the child's peak resident memory, measured from its start; a
// child whose address space reached the safety net has not finished, since
// the net, not the code under test, may have ended the work.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace boundedchild {

struct Outcome {
    bool finished = false; // the work returned (no signal, no watchdog)
    std::string text;      // what it returned
    long peakGrowthKb = 0; // resident memory above the child's start
};

// kB of the status field of this process ("VmRSS:", "VmSize:", "VmHWM:").
inline long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key)
        if (key == field) {
            status >> kb;
            break;
        }
    return kb;
}

inline Outcome Run(const std::function<std::string()>& work, unsigned seconds = 20,
                   long safetyBytes = 2L << 30)
{
    Outcome outcome;
    int fds[2];
    if (pipe(fds) != 0)
        return outcome;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        alarm(seconds);
        long netKb = 0;
#if !defined(__SANITIZE_ADDRESS__)
        netKb = StatusKb("VmSize:") + safetyBytes / 1024;
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = static_cast<rlim_t>(netKb) * 1024;
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
#endif
        // The peak starts again from what the child holds now.
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        const long start = StatusKb("VmRSS:");
        const std::string text = work();
        const long growth = StatusKb("VmHWM:") - start;
        // Within 64 MB of the net counts as having reached it.
        if (netKb > 0 && StatusKb("VmPeak:") > netKb - 65536)
            _exit(3);
        const std::string message = std::to_string(growth) + "\n" + text;
        ssize_t ignored = write(fds[1], message.data(), message.size());
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return outcome;
    const size_t newline = message.find('\n');
    outcome.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && newline != std::string::npos;
    if (outcome.finished) {
        outcome.peakGrowthKb = std::stol(message.substr(0, newline));
        outcome.text = message.substr(newline + 1);
    }
    return outcome;
}

} // namespace boundedchild
