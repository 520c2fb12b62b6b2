// Entries of the image lists that tests and benchmarks build: the default
// entry with its order number, marked for stacking, and mismatch values
// spread evenly.
#pragma once

#include <cstdint>
#include <vector>

#include "stack/ImageListEntry.h"

inline ImageListEntry MarkedEntry(int32_t number)
{
    ImageListEntry e = GetDefaultEntry();
    e.Number = number;
    e.Select = ImageListEntry::kMarked;
    return e;
}

// n mismatch values from lo to hi in even steps (lo alone for one value).
inline std::vector<uint16_t> SpreadMismatch(int32_t n, uint16_t lo, uint16_t hi)
{
    std::vector<uint16_t> v;
    for (int32_t i = 0; i < n; ++i)
        v.push_back(static_cast<uint16_t>(lo + (n == 1 ? 0 : (hi - lo) * i / (n - 1))));
    return v;
}
