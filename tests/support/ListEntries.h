// Entries of the image lists that tests and benchmarks build: the default
// entry with its order number, marked for stacking.
#pragma once

#include <cstdint>

#include "stack/ImageListEntry.h"

inline ImageListEntry MarkedEntry(int32_t number)
{
    ImageListEntry e = GetDefaultEntry();
    e.Number = number;
    e.Select = ImageListEntry::kMarked;
    return e;
}
