/*
 * Converts the project header between its struct and a little-endian block in which every field
 * has a fixed offset. Write and Read mirror each other: an offset changed in one must change in
 * the other, or saved projects read back wrong. Neither checks the tag or any value, so that is
 * left to the caller. Counters are stored relative to their bases, and RestoredCounter turns one
 * back into an absolute number after Read.
 */
#include "data/ProjectHeader.h"

#include <cstring>

#include "base/LeBytes.h"

namespace {

constexpr int kPlotCounter = 1;
constexpr int32_t kPlotCounterRoom = 4998;
constexpr int32_t kPlotCounterFallback = 15312;

}  // namespace

void ProjectHeader::Write(uint8_t* out) const
{
    // Bytes 48 to 51 and 164 to 559 belong to no field; clearing first writes them as zero instead
    // of whatever the buffer held.
    std::memset(out, 0, kBytes);
    PutU16LE(out + 0, tag);
    PutU16LE(out + 2, version);
    PutI32LE(out + 4, setCount);
    PutI32LE(out + 8, lastSet);
    PutU32LE(out + 12, contentFlags);
    PutU32LE(out + 16, kindMask);
    for (int i = 0; i < kProjectCounters; ++i)
        PutI32LE(out + 20 + 4 * i, counters[static_cast<size_t>(i)]);
    for (int i = 0; i < kProjectGroups; ++i)
        PutU16LE(out + 52 + 2 * i, groupCounts[static_cast<size_t>(i)]);
    PutI32LE(out + 76, activeSet);
    PutI32LE(out + 80, plotTarget);
    PutU32LE(out + 84, managerPosition);
    for (size_t i = 0; i < palette.size(); ++i)
        PutU32LE(out + 88 + 4 * i, palette[i]);
    PutI32LE(out + 152, importCursor);
    PutU16LE(out + 156, buttonCount);
    PutU16LE(out + 158, layerNamesFlag);
    PutI32LE(out + 160, currentLayer);
}

ProjectHeader ProjectHeader::Read(const uint8_t* in)
{
    ProjectHeader h;
    h.tag = GetU16LE(in + 0);
    h.version = GetU16LE(in + 2);
    h.setCount = GetI32LE(in + 4);
    h.lastSet = GetI32LE(in + 8);
    h.contentFlags = GetU32LE(in + 12);
    h.kindMask = GetU32LE(in + 16);
    for (int i = 0; i < kProjectCounters; ++i)
        h.counters[static_cast<size_t>(i)] = GetI32LE(in + 20 + 4 * i);
    for (int i = 0; i < kProjectGroups; ++i)
        h.groupCounts[static_cast<size_t>(i)] = GetU16LE(in + 52 + 2 * i);
    h.activeSet = GetI32LE(in + 76);
    h.plotTarget = GetI32LE(in + 80);
    h.managerPosition = GetU32LE(in + 84);
    for (size_t i = 0; i < h.palette.size(); ++i)
        h.palette[i] = GetU32LE(in + 88 + 4 * i);
    h.importCursor = GetI32LE(in + 152);
    h.buttonCount = GetU16LE(in + 156);
    h.layerNamesFlag = GetU16LE(in + 158);
    h.currentLayer = GetI32LE(in + 160);
    return h;
}

int32_t RestoredCounter(int index, int32_t stored)
{
    const int32_t base = kProjectCounterBases[static_cast<size_t>(index)];
    // Unsigned sum: a stored value near the ends of the range does not overflow.
    const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(stored));
    // With base 15302, a stored 4998 gives 20300 and is kept; 4999 or -1 gives 15312. A sum that
    // wrapped below the base is caught here too.
    if (index == kPlotCounter && (value < base || value > base + kPlotCounterRoom))
        return kPlotCounterFallback;
    return value;
}
