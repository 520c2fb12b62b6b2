// Reads a damaged file-list record: the bytes become the body of one record
// of a fresh in-memory xdf container, which lists with several prefix sizes
// (shorter, equal and longer than typical stored ones) then read. Shared by
// the fuzz target and the seeded-mutation test; it must return for any input
// without a crash, a hang or an unbounded allocation.
#pragma once

#include <cstdint>
#include <vector>

#include "data/DroppedFiles.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"

// A container holding the bytes as record type `type`; empty on failure.
inline std::vector<uint8_t> ContainerWithRecord(const uint8_t* data, size_t size, uint16_t type)
{
    XtdMemFile w;
    w.InitForWriting(0, "");
    uint32_t entry = 0;
    if (w.AddEntry(&entry, 0) != nullptr)
        return {};
    w.RawWrite(data, static_cast<uint32_t>(size));
    w.SetEntryType(entry, type);
    if (w.AdvanceEnd(static_cast<uint32_t>(size)) != nullptr || w.Close(true) != nullptr || !w.Bytes())
        return {};
    return std::vector<uint8_t>(w.Bytes(), w.Bytes() + w.DataLength());
}

inline void FileListReadAll(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> container = ContainerWithRecord(data, size, XdfFileNameList);
    if (container.empty())
        return;
    for (int32_t prefix : {0, 8, 12, 264}) {
        XtdMemFile r;
        if (r.AttachForeign(container.data(), container.size()) != nullptr)
            return;
        DroppedFiles list(prefix);
        uint8_t header[DroppedFiles::kHeaderSize];
        uint16_t key = 0;
        (void)list.Read(r, header, 0, XdfFileNameList, &key);
        for (int32_t i = 0; i < list.Count(); ++i)
            (void)list.Name(i);
    }
}
