// A summing buffer of six unsigned 32-bit words per cell (row-major, x
// fastest) for the stacking combiner, which gives the words their meaning.
#pragma once

#include "base/Arr2DIter.h"

#include <cstdint>
#include <memory>

class WideFrameAccumulator {
public:
    WideFrameAccumulator();

    // A new zeroed buffer of width x height cells; nothing for 0.
    void Allocate(uint32_t width, uint32_t height);
    void Clear();
    void GetIter(Arr2DIter& dst, bool fresh) const;

    uint32_t Width() const { return iter.Lane(0).count; }
    uint32_t Height() const { return iter.Lane(1).count; }
    uint32_t* Cell(uint32_t x, uint32_t y) { return cells_.get() + 6 * (uint64_t(y) * Width() + x); }
    const uint32_t* Cell(uint32_t x, uint32_t y) const { return cells_.get() + 6 * (uint64_t(y) * Width() + x); }

    Arr2DIter iter;
    uint32_t frameCount = 0;

private:
    std::unique_ptr<uint32_t[]> cells_;
};
