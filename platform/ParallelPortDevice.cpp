// Parallel port data lines through ppdev (see ParallelPortDevice.h).
#include "platform/ParallelPortDevice.h"

#include <cctype>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Maps an LPT name to a ppdev node and keeps its claimed descriptor in fd_, which the data calls
// need: Open comes first, then ReadData or WriteData, then Close.
bool ParallelPortDevice::Open(const std::string& name)
{
    Close();
    // "LPT1" .. "LPT9"; nothing else names a port.
    if (name.size() != 4 || (name.compare(0, 3, "LPT") != 0 && name.compare(0, 3, "lpt") != 0) ||
        name[3] < '1' || name[3] > '9')
        return false;
    const std::string path = "/dev/parport" + std::to_string(name[3] - '1');
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    // Data access through ppdev needs the claim, so a port that refuses it is closed again and
    // left as not open.
    if (::ioctl(fd_, PPCLAIM) != 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

void ParallelPortDevice::Close()
{
    if (fd_ < 0)
        return;
    ::ioctl(fd_, PPRELEASE);
    ::close(fd_);
    fd_ = -1;
}

bool ParallelPortDevice::ReadData(uint8_t& value)
{
    unsigned char v = 0;
    // A failed read leaves the caller's value untouched.
    if (fd_ < 0 || ::ioctl(fd_, PPRDATA, &v) != 0)
        return false;
    value = v;
    return true;
}

bool ParallelPortDevice::WriteData(uint8_t value)
{
    unsigned char v = value;
    return fd_ >= 0 && ::ioctl(fd_, PPWDATA, &v) == 0;
}
