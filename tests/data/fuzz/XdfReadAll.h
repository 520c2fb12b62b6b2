// Reads everything a damaged xdf container offers: the directory, every
// entry's description, strings, blocks, sized blocks, object walks,
// compressed data, array and data-set records, then appends records to it. Shared by the fuzz target and
// the seeded-mutation test; it must return for any input without a crash, a
// hang or an unbounded allocation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "base/Arry.h"
#include "base/ArryShape.h"
#include "base/NewMem.h"
#include "base/NewStr.h"
#include "data/XtdDataFile.h"

// An in-memory file holding the bytes, or -1.
inline int XdfMemoryFile(const uint8_t* data, size_t size)
{
    int fd = memfd_create("xdf", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return fd;
}

// Array, data-set and store-set readers on one entry.
inline void XdfReadArrays(xdfile& f, uint16_t type, int32_t ordinal)
{
    Arry* slots[3] = {nullptr, nullptr, nullptr};
    auto drop = [&slots] {
        for (Arry*& a : slots) {
            delete a;
            a = nullptr;
        }
    };
    if (type == XdfArray) {
        for (int32_t wanted : {-1, 1}) {
            (void)f.ReadArray(ordinal, slots[0], 1, wanted);
            drop();
        }
        ArryShape shape;
        int32_t elemType = 0;
        (void)f.ReadArrayShape(ordinal, shape, &elemType);
    } else if (type == XdfDataSet) {
        for (int32_t count : {0, -30000, -2}) {
            (void)f.ReadDataSetArrays(ordinal, slots, count, -1, nullptr, nullptr);
            drop();
        }
    } else if (type == XdfStoreSet) {
        std::string title;
        uint32_t identifier = 0;
        (void)f.ReadStoreSet(ordinal, slots, &title, &identifier);
        drop();
        // The search walks every store set: a few of them keep the whole
        // read linear in the number of entries.
        if (ordinal < 4) {
            (void)f.FindStoreSet(identifier, slots);
            drop();
        }
    }
}

inline void XdfReadAll(const uint8_t* data, size_t size)
{
    int fd = XdfMemoryFile(data, size);
    if (fd < 0)
        return;
    {
        XtdDataFile f;
        if (f.OpenHandle(fd, 0) != nullptr) {
            ::close(fd);
        } else {
            const uint32_t last = std::min<uint32_t>(f.LastEntry(), 4096);
            for (uint32_t i = 0; i <= last; ++i) {
                f.SetCursor(i);
                uint16_t type = f.CurrentType();
                std::string title;
                f.DescribeEntry(&title);
                int32_t ordinal = f.GetOrdinal(static_cast<int32_t>(i), 0);
                if (ordinal < 0)
                    continue;
                NewStr text;
                if (type == XdfString || type == XdfStrings) {
                    if (f.ReadString(ordinal, text, type) == nullptr)
                        MultiStrCount(text.Text());
                    uint8_t flag = 0;
                    (void)f.ReadFileName(ordinal, text, &flag);
                }
                NewMem<char> block;
                uint32_t stored = 0;
                (void)f.ReadBlockInto(ordinal, type, block, nullptr, &stored);
                (void)f.ReadBlockString(ordinal, type, text, nullptr);
                uint8_t head[64];
                (void)f.ReadSizedBlock(ordinal, type, head, sizeof head, 1);
                (void)f.ReadSizedBlock(ordinal, type, head, sizeof head, 2);
                (void)f.SkipObject(ordinal, type, 0);
                if (f.SeekEntry(ordinal, type) == nullptr) {
                    std::vector<uint8_t> out(4096);
                    (void)f.Inflate(out.data(), out.size(), static_cast<uint32_t>(std::min<uint64_t>(f.Remaining(), 1u << 20)));
                }
                XdfReadArrays(f, type, ordinal);
            }
            (void)f.Close(false);
        }
    }
    // Appending to the damaged container must also end cleanly.
    fd = XdfMemoryFile(data, size);
    if (fd < 0)
        return;
    XtdDataFile w;
    if (w.OpenHandle(fd, 1) != nullptr) {
        ::close(fd);
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (w.WriteCString("neu", 1, 1) != nullptr)
            break;
    if (w.IsOpen()) {
        Arry a;
        a.Init1D(ArryElemType::Double, 200);
        a.FillZero();
        const Arry* set[3] = {&a, &a, nullptr};
        (void)w.WriteArrays(set, 2, 0, "neu", 0);
    }
    (void)w.Close(true);
}
