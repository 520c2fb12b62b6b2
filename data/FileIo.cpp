// Binary POSIX reads and writes with data-file result codes, and the write
// fault hook for tests.
#include "data/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/DataFileError.h"

namespace {

int g_faultCountdown = 0;
int g_faultErrno = ENOSPC;

// True when the fault hook says this write fails.
bool FaultHookFires()
{
    if (g_faultCountdown <= 0)
        return false;
    return --g_faultCountdown == 0;
}

}  // namespace

void SetWriteFault(int n, int err)
{
    g_faultCountdown = n > 0 ? n : 0;
    g_faultErrno = err;
}

int32_t NamedWriteFaultCode()
{
    return FaultHookFires() ? WriteErrorCode(g_faultErrno) : 0;
}

int32_t FileErrorCode(int err)
{
    if (err == ENOSPC || err == EDQUOT || err == EFBIG)
        return DFE_DiskFull;
    return err != 0 ? err : ENOENT;
}

int32_t WriteErrorCode(int err)
{
    return err == EIO ? DFE_DiskFull : FileErrorCode(err);
}

int32_t WriteHandleCode(int handle, const void* bytes, uint32_t count)
{
    if (FaultHookFires())
        return WriteErrorCode(g_faultErrno);
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::write(handle, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return WriteErrorCode(errno);
        }
        if (n == 0)
            return DFE_DiskFull;
        done += static_cast<uint32_t>(n);
    }
    return 0;
}

int32_t ReadHandleCode(int handle, void* buffer, uint32_t count)
{
    auto* p = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::read(handle, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileErrorCode(errno);
        }
        if (n == 0)
            return DFE_UnexpectedEof;
        done += static_cast<uint32_t>(n);
    }
    return 0;
}

const char* WriteHandleText(int handle, const void* bytes, uint32_t count)
{
    return DataFileErrorText(WriteHandleCode(handle, bytes, count));
}

const char* ReadHandleText(int handle, void* buffer, uint32_t count)
{
    return DataFileErrorText(ReadHandleCode(handle, buffer, count));
}

int OpenRegularFile(const char* path, bool readWrite)
{
    if (!path) {
        errno = ENOENT;
        return -1;
    }
    // Without O_NONBLOCK opening a FIFO waits for its writer, out of reach
    // of any cancel; so the type is checked on a handle that cannot wait.
    int fd;
    do {
        fd = ::open(path, (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool IsRegularFile(const char* path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSpecialFile(const char* path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

const char* OpenFileHandle(const char* path, uint8_t readWrite, int* handle)
{
    *handle = -1;
    // A folder opens on Linux but is no data file (the system this format
    // comes from refuses it with "access denied"); so are FIFOs, devices
    // and sockets.
    const int fd = OpenRegularFile(path, readWrite != 0);
    if (fd < 0)
        return DataFileErrorText(FileErrorCode(errno));
    *handle = fd;
    return nullptr;
}

bool PathExists(const char* path)
{
    struct stat st {};
    return path && ::stat(path, &st) == 0;
}

HandleCloser::~HandleCloser()
{
    if (handle_ > 0)
        ::close(handle_);
}
