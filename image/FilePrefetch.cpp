// Read-ahead advice for the next frame of a job (see FilePrefetch.h).
#include "image/FilePrefetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// A video container can be gigabytes; the frames of a job are far smaller.
constexpr off_t kMaxAhead = off_t(512) << 20;

} // namespace

void PrefetchFile(const std::string& path)
{
    if (path.empty())
        return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        ::posix_fadvise(fd, 0, std::min<off_t>(st.st_size, kMaxAhead), POSIX_FADV_WILLNEED);
    ::close(fd);
}
