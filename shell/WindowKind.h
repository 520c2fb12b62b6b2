// The kind of a document window by the range of its window id, the recent
// list that belongs to each kind, and the handing out of ids from per-kind
// counters that cycle through their range.
#pragma once

#include <cstdint>

// Kinds of document windows, numbered as stored in projects.
enum WindowKind : int32_t {
    WK_DATAVIEW = 0,
    WK_PLOT = 1,
    WK_DATAINPUT = 2,
    WK_EDITOR = 3,
    WK_OPTICS = 4,
    WK_FIT = 5,
    WK_CMDLINE = 6,
    WK_PROJECTDESCR = 7,
    WK_IMAGE = 8,
    WK_OTHER = 9,
};

// Fixed ids of the windows that have no counter.
constexpr int32_t kCmdWindowId = 5099;
constexpr int32_t kProjectDescrId = 5101;
// Start of the counter for windows of no listed kind.
constexpr int32_t kOtherWindowBase = 25302;

WindowKind WindowKindOf(int32_t id);
// The lowest id of the id's kind (0 for kind 9).
int32_t KindBaseId(int32_t id);
// 1 << kind.
uint32_t KindMask(WindowKind kind);
// The recent list of a window with that id (0 when none).
int32_t RecentListOf(int32_t id);

// Hands out the next id of a counter: counter + 1, where a counter at the
// last id of its range first falls back to the range's base so that ids
// cycle through base + 1 .. last. The counter takes the new id.
int32_t NextWindowId(int32_t& counter);
