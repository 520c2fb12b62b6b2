// Reads damaged user-button records: the bytes as one record loaded
// directly, and as the records of a container read the way a project reads
// them (several to a file, so a record's damage meets the next one). Shared
// by the fuzz target and the seeded-mutation test; it must return for any
// input without a crash, a hang or an unbounded allocation.
#pragma once

#include <cstdint>
#include <vector>

#include "data/UserButtonSet.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"

inline void UserButtonReadAll(const uint8_t* data, size_t size)
{
    UserButtonSet direct;
    direct.LoadRecord(data, size);
    // A sized record (length word and body) twice, then a record the body
    // alone claims to be.
    XtdMemFile w;
    w.InitForWriting(0, "");
    for (int i = 0; i < 3; ++i) {
        uint32_t entry = 0;
        if (w.AddEntry(&entry, 0) != nullptr)
            return;
        uint8_t word[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
                           static_cast<uint8_t>(size >> 24)};
        const uint32_t head = i < 2 ? 4 : 0;
        if (head)
            w.RawWrite(word, 4);
        w.RawWrite(data, static_cast<uint32_t>(size));
        w.SetEntryType(entry, XdfUserButton);
        if (w.AdvanceEnd(static_cast<uint32_t>(size) + head) != nullptr)
            return;
    }
    if (w.Close(true) != nullptr || !w.Bytes())
        return;
    std::vector<uint8_t> container(w.Bytes(), w.Bytes() + w.DataLength());
    XtdMemFile r;
    if (r.AttachForeign(container.data(), container.size()) != nullptr)
        return;
    UserButtonSet set;
    r.SetCursor(0);
    (void)set.LoadObject(r, 0);
    (void)set.ReadFromProject(r, 4);
    for (const auto& e : set.Entries())
        for (int32_t i = 0; i < e.TriggerCount(); ++i)
            (void)e.Trigger(i);
    (void)set.Record(set.Entries().empty() ? UserButtonSet::Entry{} : set.Entries().front());
}
