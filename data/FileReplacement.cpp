// Temporary file beside the target, mode kept, flushed and renamed over it.
#include "data/FileReplacement.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "data/FileIo.h"

namespace {

std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a newly created file gets: rw for all, less the umask.
mode_t NewFileMode()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void SyncDirectory(const std::string& dir)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The file the rename is about to replace, held by a handle that only keeps
// it in being (-1 when there is none, or when it has other names that keep
// it anyway): the rename then only takes its name, and the system frees its
// blocks when the handle closes, which can take a while for a large file.
int HoldReplaced(const std::string& target)
{
    const int fd = ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Lets the replaced file go once the new one is in its place and the folder
// synced: its blocks are freed on a thread of their own, so the save does
// not wait for it (on this thread when no thread can be started).
void ReleaseReplaced(int fd)
{
    if (fd < 0)
        return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

// Copies from to a new file to with from's mode; 0 or the error (the partial
// copy is then removed).
int32_t CopyFile(const std::string& from, const std::string& to)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FileErrorCode(errno);
    struct stat st;
    int out = -1;
    if (::fstat(in, &st) == 0)
        out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    int32_t code = out < 0 ? FileErrorCode(errno) : 0;
    char buffer[65536];
    while (code == 0) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                code = FileErrorCode(errno);
            break;
        }
        for (ssize_t done = 0; code == 0 && done < n;) {
            ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                code = WriteErrorCode(w < 0 ? errno : ENOSPC);
            else
                done += w;
        }
    }
    if (code == 0 && ::fsync(out) != 0)
        code = WriteErrorCode(errno);
    ::close(in);
    if (out >= 0 && ::close(out) != 0 && code == 0)
        code = WriteErrorCode(errno);
    if (code != 0 && out >= 0)
        ::unlink(to.c_str());
    return code;
}

}  // namespace

std::string ResolveLinkTarget(const std::string& path)
{
    std::string current = path;
    // Links are followed at most as deep as the system itself follows them.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char buf[PATH_MAX];
        ssize_t n = ::readlink(current.c_str(), buf, sizeof buf - 1);
        if (n <= 0)
            return current;
        std::string link(buf, static_cast<size_t>(n));
        if (link[0] == '/')
            current = link;
        else
            current = DirectoryOf(current) + "/" + link;
    }
    return current;
}

FileReplacement::~FileReplacement()
{
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    DropHeld();
}

void FileReplacement::DropHeld()
{
    if (!held_.empty())
        ::unlink(held_.c_str());
    held_.clear();
    backup_.clear();
}

int32_t FileReplacement::KeepBackup(const std::string& backupPath)
{
    if (temp_.empty())
        return ENOENT;
    DropHeld();
    // The temporary file's name is unique in the folder, so is this one.
    std::string held = temp_ + "~";
    if (::link(target_.c_str(), held.c_str()) != 0) {
        // File systems without hard links get a copy of the old file.
        int32_t code = CopyFile(target_, held);
        if (code != 0)
            return code;
    }
    held_ = held;
    backup_ = backupPath;
    return 0;
}

int32_t FileReplacement::Begin(const char* path, int* fd, bool keepExtension, const char* tag)
{
    *fd = -1;
    target_ = ResolveLinkTarget(path);
    const std::string name = NameOf(target_);
    const size_t dot = name.rfind('.');
    const std::string suffix = keepExtension && dot != std::string::npos && dot > 0 ? name.substr(dot) : std::string();
    std::string temp = DirectoryOf(target_) + "/." + name + "." + (tag ? tag : "") + "XXXXXX" + suffix;
    int handle = ::mkostemps(temp.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (handle < 0) {
        target_.clear();
        return FileErrorCode(errno);
    }
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0) {
        ::fchmod(handle, st.st_mode & 07777);
        // Only root can give the file away; for others this fails harmlessly.
        if (::fchown(handle, st.st_uid, st.st_gid) != 0)
            ::fchmod(handle, st.st_mode & 0777);
    } else {
        ::fchmod(handle, NewFileMode());
    }
    temp_ = temp;
    *fd = handle;
    struct stat made;
    mode_ = ::fstat(handle, &made) == 0 ? made.st_mode & 07777 : NewFileMode();
    return 0;
}

int32_t FileReplacement::BeginNamed(const char* path, bool keepExtension, const char* tag)
{
    int fd = -1;
    int32_t code = Begin(path, &fd, keepExtension, tag);
    if (code == 0)
        ::close(fd);
    return code;
}

int32_t FileReplacement::CommitNamed()
{
    if (const int32_t fault = NamedWriteFaultCode()) {
        AbortNamed();
        return fault;
    }
    int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int32_t code = FileErrorCode(errno);
        AbortNamed();
        return code;
    }
    // A library that made the file anew gave it the default mode.
    ::fchmod(fd, mode_);
    return Commit(fd);
}

void FileReplacement::AbortNamed()
{
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
    DropHeld();
}

int32_t FileReplacement::Commit(int fd)
{
    int32_t code = 0;
    if (::fsync(fd) != 0)
        code = WriteErrorCode(errno);
    if (::close(fd) != 0 && code == 0)
        code = WriteErrorCode(errno);
    if (code == 0 && !held_.empty() && ::rename(held_.c_str(), backup_.c_str()) != 0)
        code = FileErrorCode(errno);
    if (code == 0)
        held_.clear();
    const int replaced = code == 0 ? HoldReplaced(target_) : -1;
    if (code == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0)
        code = FileErrorCode(errno);
    if (code != 0) {
        ::unlink(temp_.c_str());
        DropHeld();
    } else {
        backup_.clear();
        SyncDirectory(DirectoryOf(target_));
    }
    if (code != 0 && replaced >= 0)
        ::close(replaced);
    else
        ReleaseReplaced(replaced);
    temp_.clear();
    return code;
}

void FileReplacement::Abort(int fd)
{
    ::close(fd);
    ::unlink(temp_.c_str());
    temp_.clear();
    DropHeld();
}
