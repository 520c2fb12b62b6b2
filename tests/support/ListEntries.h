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

// The list's order numbers in position order ("3 1 2").
inline std::string ListNumbers(const ImageList& list)
{
    std::string text;
    for (int32_t p = 0; p < list.Count(); ++p)
        text += (p ? " " : "") + std::to_string(list.GetEntry(p).Number);
    return text;
}

// The list's marks in position order, 1 for a marked entry ("101").
inline std::string ListMarks(const ImageList& list)
{
    std::string text;
    for (int32_t p = 0; p < list.Count(); ++p)
        text += list.GetEntry(p).IsMarked() ? '1' : '0';
    return text;
}
