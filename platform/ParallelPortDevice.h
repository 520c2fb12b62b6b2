// The data lines of a parallel port on Linux through ppdev: "LPT1" is
// /dev/parport0 (LPTn is /dev/parport(n-1)), claimed while it is open.
#pragma once

#include <cstdint>
#include <string>

class ParallelPortDevice {
public:
    ParallelPortDevice() = default;
    ParallelPortDevice(const ParallelPortDevice&) = delete;
    ParallelPortDevice& operator=(const ParallelPortDevice&) = delete;
    ~ParallelPortDevice() { Close(); }

    bool Open(const std::string& name);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    bool ReadData(uint8_t& value);
    bool WriteData(uint8_t value);

private:
    int fd_ = -1;
};
