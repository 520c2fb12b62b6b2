// Reads of /proc that may meet a process or thread ending while they run:
// plain reads whose failure is a value (what has gone has gone), never a
// stream, whose buffer throws when the read fails with ESRCH whatever the
// stream's exception mask.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace procfiles {

// The file's bytes (at most most of them); false when it cannot be opened or
// read, as when its process or thread has ended.
inline bool ReadAll(const std::string& path, std::string& text, size_t most = size_t(1) << 16)
{
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    bool ok = true;
    while (text.size() < most) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return ok;
}

// The fields of a stat file after the command name, which may itself hold
// blanks and parentheses ("S 1 2 ..."); empty when the file cannot be read.
inline std::string StatFields(const std::string& statPath)
{
    std::string text;
    if (!ReadAll(statPath, text))
        return {};
    const size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? std::string() : text.substr(close + 2);
}

// The state letter of a stat file ('R' running, 'S' sleeping, 'Z' a zombie,
// ...), or '\0' when its process or thread has gone.
inline char StateOf(const std::string& statPath)
{
    const std::string fields = StatFields(statPath);
    return fields.empty() ? '\0' : fields[0];
}

// The numeric entries of a /proc folder (the processes of /proc, the threads
// of /proc/self/task) as the listing finds them; one that goes while it is
// listed is simply missing.
inline std::vector<long> NumericEntries(const char* folder)
{
    std::vector<long> ids;
    DIR* dir = ::opendir(folder);
    if (!dir)
        return ids;
    while (const dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long id = std::strtol(e->d_name, &end, 10);
        if (end != e->d_name && *end == '\0' && id > 0)
            ids.push_back(id);
    }
    ::closedir(dir);
    return ids;
}

}  // namespace procfiles
