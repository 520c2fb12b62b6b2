// File facts for GETFILEINFO from stat and statx (see CmdFileInfo.h).
#include "script/CmdFileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/NewStr.h"
#include "data/FileNames.h"

namespace {

// Works on a copy, since '\' is an ordinary character in a name here. Null becomes the empty path,
// which CmdFileInfo answers with 0.
std::string SlashPath(const char* text)
{
    std::string path = text ? text : "";
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// The nanoseconds count as a fraction of a second: noon on 1970-01-01 (43200 s) gives 25569.5.
double DayOf(const struct statx_timestamp& t)
{
    return CmdUnixTimeToFileDay(static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9);
}

// The buffer carries the raw eight bytes of the double, not digits, so text must not be read as a
// string afterwards. memcpy avoids any demand on the buffer's alignment.
void StoreValue(NewStr& text, double value)
{
    if (text.Capacity() < 8)
        text.Reserve(8);
    std::memcpy(text.Text(), &value, sizeof value);
}

uint32_t AttributesOf(const std::string& path, const struct statx& target, bool link)
{
    uint32_t bits = 0;
    if (S_ISDIR(target.stx_mode))
        bits |= CMD_ATTR_DIRECTORY;
    // Only the owner's write bit counts, not whether this process may write.
    if (!(target.stx_mode & S_IWUSR))
        bits |= CMD_ATTR_READONLY;
    // "." and ".." begin with a dot but name directories, so they are not hidden.
    const char* name = FileNamePart(path.c_str());
    if (name && name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        bits |= CMD_ATTR_HIDDEN;
    if (link)
        bits |= CMD_ATTR_LINK;
    return bits ? bits : CMD_ATTR_NORMAL;
}

// Directories and block devices fall through to 0.
int32_t TypeOf(uint32_t mode)
{
    if (S_ISREG(mode))
        return 1;
    if (S_ISCHR(mode))
        return 2;
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return 3;
    return 0;
}

}  // namespace

// 86400 seconds give 25570, which is 1970-01-02.
double CmdUnixTimeToFileDay(double seconds)
{
    return seconds / 86400.0 + 25569.0;
}

int32_t CmdFileInfo(NewStr& text, int32_t code, const char** namePart)
{
    if (code < CMD_INFO_FULLPATH || code > CMD_INFO_TYPE)
        return 0;
    const std::string path = SlashPath(text.Text());
    if (path.empty())
        return 0;
    if (code == CMD_INFO_FULLPATH || code == CMD_INFO_NAMEPART) {
        std::error_code error;
        // This works on the name alone: the file need not exist, and ".." is removed without
        // following links.
        const std::filesystem::path full = std::filesystem::absolute(path, error).lexically_normal();
        if (error)
            return 0;
        text.Assign(full.string().c_str());
        // Taken after Assign, because the pointer goes into text's own buffer and holds only until
        // text changes.
        if (namePart)
            *namePart = FileNamePart(text.Text());
        return 1;
    }
    // The link itself tells whether it is one; everything else comes from
    // what it points to (or from the link when that is gone).
    struct statx own {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &own) != 0)
        return 0;
    const bool link = S_ISLNK(own.stx_mode);
    struct statx info = own;
    if (link && ::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        info = own;
    double value = 0;
    switch (code) {
    case CMD_INFO_SIZE:
        value = static_cast<double>(info.stx_size);
        break;
    case CMD_INFO_CREATED:
        // The mask tells whether the file system supplied a birth time.
        value = DayOf((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime);
        break;
    case CMD_INFO_ACCESSED:
        value = DayOf(info.stx_atime);
        break;
    case CMD_INFO_WRITTEN:
        value = DayOf(info.stx_mtime);
        break;
    case CMD_INFO_ATTRIBUTES:
        // A link "data" to an owner-writable directory gives 0x410: directory from the target,
        // link from the link itself.
        value = static_cast<double>(AttributesOf(path, info, link));
        break;
    default:
        value = TypeOf(info.stx_mode);
        break;
    }
    StoreValue(text, value);
    return 1;
}
