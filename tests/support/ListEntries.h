// Entries of the image lists that tests and benchmarks build: the default
// entry with its order number, marked for stacking, and mismatch values
// spread evenly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stack/ImageList.h"
#include "stack/ImageListEntry.h"

inline ImageListEntry MarkedEntry(int32_t number)
{
    ImageListEntry e = GetDefaultEntry();
    e.Number = number;
    e.Select = ImageListEntry::kMarked;
    return e;
}

// The frame at path as the list's marked entry f, shifted by (dx, dy)
// pixels and turned by angle radians.
inline void ListShiftedFrame(ImageList& list, int32_t f, const std::string& path, double dx, double dy,
                             double angle = 0.0)
{
    list.SetEntry(f, path);
    ImageListEntry e = MarkedEntry(f);
    e.X = float(dx * 256.0);
    e.Y = float(dy * 256.0);
    e.Angle = float(angle);
    list.PutEntry(f, e);
}

// n mismatch values from lo to hi in even steps (lo alone for one value).
inline std::vector<uint16_t> SpreadMismatch(int32_t n, uint16_t lo, uint16_t hi)
{
    std::vector<uint16_t> v;
    for (int32_t i = 0; i < n; ++i)
        v.push_back(static_cast<uint16_t>(lo + (n == 1 ? 0 : (hi - lo) * i / (n - 1))));
    return v;
}
