// Pixels to be filled from their neighbours (hot pixels, flat-field
// outliers, pixels rejected while stacking), in passes: the list holds the
// pixels in row order with the channels to fill, a pixelInterpolator knows
// the neighbourhood and the storage. A pass fills what has enough usable
// neighbours; the flags decide whether failed pixels are tried again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Arry;
class ProgressInfo;
class PixelFixList;

// Flags of PixelFixList::Interpolate.
enum PixelFixFlags : uint32_t {
    kFixKeepFailed = 0x01,   // keep failed pixels for later passes
    kFixRepeat = 0x02,       // repeat passes while the failures fall
    kFixMinimumEight = 0x04, // start with 8 usable neighbours, one less per pass
    kFixDeferred = 0x08,     // values filled in a pass serve only the next one
    kFixWeighted = 0x80,     // accumulators: a neighbour counts by its contributions
    kFixNoPattern = 0x100,   // accumulators: ignore the Bayer pattern
};

class pixelInterpolator {
public:
    virtual ~pixelInterpolator() = default;
    // Gathers the usable neighbours of (x, y) for channel c into the near
    // and far sums; returns how many there are.
    virtual int CountNeighbours(int c) = 0;
    // Fills channel c of (x, y) from the gathered sums.
    virtual void Interpolate(int c) = 0;
    // Called once a pixel is complete.
    virtual void Finish() {}

    uint32_t topChannel = 0; // highest channel handled: 2 colour, 0 one channel
    PixelFixList* list = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    // Sums in 64 bits: accumulator cells hold 32-bit sums of many frames.
    int64_t weightSum = 0;
    int64_t weightCount = 0;
    int64_t nearSum = 0;
    int64_t nearWeight = 0;
    int64_t nearCount = 0;
    int64_t farSum = 0;
    int64_t farCount = 0;
    int64_t farWeight = 0;
};

class PixelFixList {
public:
    struct Entry {
        uint16_t x;
        uint16_t y;
        uint16_t bits; // bit c: fill channel c; high byte: failed in a deferred pass
    };

    // Room for n entries; the owner then adds the pixels in row order.
    void Reserve(size_t n) { entries_.reserve(n); }
    void Add(uint16_t x, uint16_t y, uint16_t bits) { entries_.push_back(Entry{x, y, bits}); }
    uint64_t Count() const { return entries_.size(); }
    const Entry& At(size_t i) const { return entries_[i]; }

    // Runs the passes; returns the pixels that stayed unfilled (after a
    // cancel: the pixels left undone of the pass plus those that failed).
    int Interpolate(pixelInterpolator& interp, uint32_t flags, ProgressInfo* dialog);
    // The same over the channels of a dRGB16Pixel array.
    int InterpolateRGB16(const Arry& array, uint32_t flags, ProgressInfo* dialog);

    // Whether the pass still marks (x, y) for channel c: the entries
    // rewritten in this pass and those not yet taken, searched within
    // window rows of the current entry.
    bool IsMarked(int32_t x, int32_t y, int c) const;

private:
    std::vector<Entry> entries_;
    uint32_t remaining_ = 0;
    uint32_t cursor_ = 0;
    uint32_t kept_ = 0;
    int32_t window_ = 1;
    int32_t currentRow_ = 0;
};
