// One fuzz input for the stored variables: the bytes are opened as an xdf
// container in memory and every type-35 record in it is loaded over a
// context with one data set; any input must end without a crash, a hang or
// an unbounded allocation, and the variables are cleared again.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Arry.h"
#include "data/XdfEntryType.h"
#include "data/xdfile.h"
#include "script/CmdContext.h"
#include "script/CmdStoredVars.h"
#include "script/CmdSymbolTable.h"

// A data set of two columns of 4 doubles.
class CmdFuzzStoredSets : public CmdDataSetList {
public:
    CmdFuzzStoredSets()
    {
        for (Arry& c : columns_) {
            c.Init1D(ArryElemType::Double, 4);
            c.FillLinear(0, 3);
        }
    }
    int32_t Count() const override { return 1; }
    Arry* Column(int32_t, int axis) const override { return axis < 2 ? const_cast<Arry*>(&columns_[axis]) : nullptr; }
    void SetChangedMark(int32_t, bool) override {}

private:
    Arry columns_[2];
};

inline int CmdFuzzMemoryFile(const uint8_t* data, size_t size)
{
    const int fd = memfd_create("vars", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return fd;
}

inline void CmdFuzzStoredVars(const uint8_t* data, size_t size)
{
    const int fd = CmdFuzzMemoryFile(data, size);
    if (fd < 0)
        return;
    xdfile f;
    if (f.OpenHandle(fd, 0) != nullptr) {
        ::close(fd);
        return;
    }
    CmdFuzzStoredSets sets;
    CmdContext context;
    context.SetDataSets(&sets);
    const uint32_t records = f.CountEntries(XdfCmdVariable);
    for (uint32_t i = 0; i < records && i < 8; ++i) {
        std::string message;
        CmdLoadVariables(static_cast<int32_t>(i), f, &message, &context);
    }
    CmdClearAll();
    (void)f.Close(false);
}
