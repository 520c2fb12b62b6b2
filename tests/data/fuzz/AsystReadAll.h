// Reads everything a damaged ASYST or raw binary file offers: the header,
// every comment, every data set (new and into a target), and binary imports
// of each element type. Shared by the fuzz target and the seeded-mutation
// test; it must return for any input without a crash, a hang or an
// unbounded allocation.
#pragma once

#include <cstdint>
#include <string>
#include <unistd.h>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/AsystDataFile.h"
#include "data/RandomFile.h"
#include "XdfReadAll.h"

inline void AsystReadAll(const uint8_t* data, size_t size)
{
    int fd = XdfMemoryFile(data, size);
    if (fd < 0)
        return;
    {
        AsystDataFile f;
        if (f.Attach(fd) == nullptr) {
            std::string comment;
            for (uint32_t i = 0; i <= f.CommentCount() && i < 64; ++i)
                f.ReadComment(i, comment);
            for (uint32_t i = 0; i <= f.DataSetCount() && i < 64; ++i) {
                Arry* out = nullptr;
                f.ReadDataSet(i, out);
                delete out;
                Arry target;
                target.Init1D(ArryElemType::Double, 1);
                f.ReadDataSetInto(i, target);
            }
            (void)f.Detach();
        }
    }
    {
        RandomImport r;
        if (r.Attach(fd) == nullptr) {
            for (int32_t type = 0; type < kBinaryElemTypeCount; ++type) {
                Arry a;
                int32_t offset = size > 0 ? static_cast<int32_t>(data[0] % 16) : 0;
                int32_t gap = size > 1 ? static_cast<int32_t>(data[1] % 5) - 1 : 0;
                try {
                    r.ImportSpec(a, {offset, gap, -1, type});
                } catch (const AnyError&) {
                }
            }
            (void)r.Detach();
        }
    }
    ::close(fd);
}
