// The first record of a project file (xdf type 30, "Quelmo Projekt"): 560
// bytes, little-endian, read and written field by field. It tells how many
// data-set and window records follow, which optional records come after
// them, and carries the client's counters, palette and positions.
#pragma once

#include <array>
#include <cstdint>

// The project file's kind; a kind from kProjectKindFirst + 1 up to
// kProjectKindLast was written by a newer version of the program.
constexpr uint32_t kProjectFileKind = 0x50726A01;
constexpr uint32_t kProjectKindNewest = 0x50726AFF;

// Window kinds of the twelve window groups in their stored order (data
// view, description, command line, plot, input, fit, optics, editor,
// image); the last three groups hold no kind.
constexpr int kProjectGroups = 12;
constexpr std::array<int, kProjectGroups> kProjectGroupKinds = {0, 7, 6, 1, 2, 5, 4, 3, 8, -1, -1, -1};

// The per-kind id counters a project keeps, in their stored order: data
// view, plot, input, editor, optics, fit, image, with their bases.
constexpr int kProjectCounters = 7;
constexpr std::array<int32_t, kProjectCounters> kProjectCounterBases = {100, 15302, 5102, 5202, 5302, 10302, 20302};
// The window kind of each counter (its bit in the kind mask).
constexpr std::array<int, kProjectCounters> kProjectCounterKinds = {0, 1, 2, 3, 4, 5, 8};

struct ProjectHeader {
    static constexpr uint32_t kBytes = 560;
    static constexpr uint16_t kTag = 0x6622;
    static constexpr uint16_t kTagOld = 0x6623;
    static constexpr uint16_t kVersion = 2;
    // Content flags.
    static constexpr uint32_t kDescription = 0x1;
    static constexpr uint32_t kVariables = 0x2;
    static constexpr int kRecentShift = 8;
    static constexpr int kRecentLists = 7;
    static constexpr uint32_t kAllKinds = 0x1FF;
    static constexpr uint32_t kManagerClosed = 0x80008000u;
    static constexpr uint16_t kLayerNamesFlag = 2336;
    static constexpr uint32_t kLayerNamesBytes = 288;

    uint16_t tag = kTag;
    uint16_t version = kVersion;
    int32_t setCount = 0;
    int32_t lastSet = 0;
    uint32_t contentFlags = kVariables;
    uint32_t kindMask = kAllKinds;
    // Counters minus their bases.
    std::array<int32_t, kProjectCounters> counters{};
    std::array<uint16_t, kProjectGroups> groupCounts{};
    int32_t activeSet = 0;
    int32_t plotTarget = 0;  // current plot target minus 15302
    uint32_t managerPosition = kManagerClosed;
    std::array<uint32_t, 16> palette{};
    int32_t importCursor = -1;
    uint16_t buttonCount = 0;
    uint16_t layerNamesFlag = 0;
    int32_t currentLayer = 0;

    bool TagValid() const { return tag == kTag || tag == kTagOld; }
    bool HasRecentList(int i) const { return (contentFlags >> (kRecentShift + i)) & 1u; }
    // Whether the writer kept windows or a counter of this kind.
    bool HasKind(int kind) const { return kind >= 0 && ((kindMask >> kind) & 1u); }

    void Write(uint8_t* out) const;
    static ProjectHeader Read(const uint8_t* in);
};

// The counter of a kind as a project restores it: its base plus the stored
// value; a plot counter outside the plot ids' range (base to base + 4998)
// becomes 15312.
int32_t RestoredCounter(int index, int32_t stored);
