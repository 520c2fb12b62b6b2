#include "platform/ProcessStat.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The bytes of a small file of /proc, read with plain reads: false when it
// is missing or its process ended before it was read (ESRCH).
bool ReadSmallFile(const std::string& path, std::string& out)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > (1u << 20))
            break;  // no file of /proc read here is this long
    }
    ::close(fd);
    return ok;
}

long PageSize()
{
    static const long size = [] {
        const long s = ::sysconf(_SC_PAGESIZE);
        return s > 0 ? s : 4096L;
    }();
    return size;
}

bool AllDigits(const char* name)
{
    if (!*name)
        return false;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// The ids in a /proc children list ("12 345 "), appended to out.
void ParseIds(const std::string& text, std::vector<long long>& out)
{
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        const long long id = std::strtoll(p, &end, 10);
        if (end == p) {
            ++p;
            continue;
        }
        if (id > 0)
            out.push_back(id);
        p = end;
    }
}

void Add(ProcessGroupUsage& usage, const ProcessStat& s)
{
    ++usage.processes;
    usage.ticks = (usage.ticks < 0 ? 0 : usage.ticks) + static_cast<long long>(s.ticks);
    usage.residentBytes += s.residentBytes;
}

// Every process of the machine whose group is group.
ProcessGroupUsage MeasureByWalk(long long group)
{
    ProcessGroupUsage usage;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return usage;
    while (const dirent* e = ::readdir(proc)) {
        if (!AllDigits(e->d_name))
            continue;
        ProcessStat s;
        if (ReadProcessStat(std::atoll(e->d_name), s) && s.group == group && s.state != 'Z' && s.state != 'X')
            Add(usage, s);
    }
    ::closedir(proc);
    return usage;
}

// The children the threads of pid started; false when the system keeps no
// such list (or pid is gone).
bool ChildrenOf(long long pid, std::vector<long long>& out)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir)
        return false;
    bool listed = false;
    std::string text;
    while (const dirent* e = ::readdir(dir)) {
        if (!AllDigits(e->d_name))
            continue;
        if (ReadSmallFile(tasks + "/" + e->d_name + "/children", text)) {
            listed = true;
            ParseIds(text, out);
        }
    }
    ::closedir(dir);
    return listed;
}

}  // namespace

bool ReadProcessStat(long long pid, ProcessStat& out)
{
    std::string stat;
    if (pid <= 0 || !ReadSmallFile("/proc/" + std::to_string(pid) + "/stat", stat))
        return false;
    // The command in parentheses may hold blanks and parentheses: the
    // fields follow the last ')': state (3), parent (4), group (5) ... user
    // time (14), system time (15) ... resident pages (24).
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return false;
    const char* p = stat.c_str() + close + 2;
    out.state = *p;
    unsigned long long field[25] = {};
    int n = 3;
    while (n < 24) {
        const char* blank = std::strchr(p, ' ');
        if (!blank)
            break;
        p = blank + 1;
        ++n;
        field[n] = std::strtoull(p, nullptr, 10);
    }
    if (n < 24)
        return false;
    out.parent = static_cast<long long>(field[4]);
    out.group = static_cast<long long>(field[5]);
    out.ticks = field[14] + field[15];
    out.residentBytes = field[24] * static_cast<unsigned long long>(PageSize());
    return true;
}

ProcessGroupUsage MeasureProcessGroup(long long group)
{
    ProcessGroupUsage usage;
    if (group <= 0)
        return usage;
    ProcessStat leader;
    std::vector<long long> pending;
    if (!ReadProcessStat(group, leader) || leader.group != group || !ChildrenOf(group, pending))
        return MeasureByWalk(group);
    if (leader.state != 'Z' && leader.state != 'X')
        Add(usage, leader);
    // A bound against a list that changes under the walk without end.
    constexpr size_t kMostProcesses = 4096;
    std::vector<long long> seen{group};
    while (!pending.empty() && seen.size() < kMostProcesses) {
        const long long pid = pending.back();
        pending.pop_back();
        bool known = false;
        for (const long long s : seen)
            known = known || s == pid;
        if (known)
            continue;
        seen.push_back(pid);
        ProcessStat s;
        if (!ReadProcessStat(pid, s) || s.group != group)
            continue;  // gone, or gone into a group of its own
        if (s.state != 'Z' && s.state != 'X')
            Add(usage, s);
        ChildrenOf(pid, pending);
    }
    return usage;
}
