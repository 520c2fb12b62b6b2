// A summing buffer of six unsigned 32-bit words per cell (row-major, x
// fastest) for the stacking combiner, which gives the words their meaning:
// three sums and three weights. Grey frames need one sum and one weight, so
// the buffer can hold two words a cell (one channel) and is widened to three
// channels, each a copy of the one, when a colour frame comes.
#pragma once

#include "base/Arr2DIter.h"
#include "base/BlockMemory.h"

#include <cstdint>
#include <memory>

class WideFrameAccumulator {
public:
    WideFrameAccumulator();

    // A new zeroed buffer of width x height cells of channels (1 or 3)
    // sums and as many weights; nothing for 0 cells.
    void Allocate(uint32_t width, uint32_t height, int channels = 3);
    // Zeros every cell. keepPages: the pages stay for sums that are written
    // again (a next pass); else they go back to the system, which maps zero
    // pages where the cells are next written (a new stack: a buffer not yet
    // written is then not touched at all).
    void Clear(bool keepPages = true);
    void GetIter(Arr2DIter& dst, bool fresh) const;
    // One channel becomes three equal ones (sums, then weights).
    void Widen();

    uint32_t Width() const { return iter.Lane(0).count; }
    uint32_t Height() const { return iter.Lane(1).count; }
    int Channels() const { return channels_; }
    // Words a cell: sums 0 .. Channels() - 1, weights behind them.
    int Words() const { return 2 * channels_; }
    uint32_t* Cell(uint32_t x, uint32_t y) { return cells_.get() + Words() * (uint64_t(y) * Width() + x); }
    const uint32_t* Cell(uint32_t x, uint32_t y) const
    {
        return cells_.get() + Words() * (uint64_t(y) * Width() + x);
    }
    // Sum and weight of colour c (0..2) of a cell, whichever the layout.
    uint32_t& Sum(uint32_t x, uint32_t y, int c) { return Cell(x, y)[channels_ == 1 ? 0 : c]; }
    uint32_t& Weight(uint32_t x, uint32_t y, int c) { return Cell(x, y)[channels_ == 1 ? 1 : 3 + c]; }

    Arr2DIter iter;
    uint32_t frameCount = 0;

private:
    HugeArray<uint32_t> cells_;
    int channels_ = 3;
};
