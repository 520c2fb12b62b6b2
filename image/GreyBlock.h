// The blocks that hold a grey frame's samples, each mapped on its own: one
// freed gives its pages back to the system at once. From the heap, a block
// freed below another stays in the heap's free space, which the program
// still holds, so a stack's memory would depend on the order frames came in.
// Only the last block freed is kept back, whole, for the next block of its
// size: a frame read again into a new reader (the master of an alignment,
// a frame opened once more) then finds written pages instead of fresh ones,
// whose first touch costs the system more than reading the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// How a reader may keep an unsigned 16-bit one-plane frame: as packed
// pixels (kGreyNone), as grey samples in the array's layout, column after
// column (kGreyColumns, what true asks for), or in the file's row order, row
// after row with x fastest (kGreyRows, for a caller that reads by rows).
enum GreyFrameForm : uint8_t { kGreyNone = 0, kGreyColumns = 1, kGreyRows = 2 };

struct GreyBlockFree {
    size_t bytes = 0;
    void operator()(uint16_t* samples) const;
};

using GreyBlock = std::unique_ptr<uint16_t[], GreyBlockFree>;

// A block of n samples, huge pages asked for: the block kept back when it
// has n samples, else fresh zero pages; its samples are undefined (every
// reader writes them all). Null for 0 samples or when the system has no
// memory for it.
GreyBlock NewGreyBlock(size_t n);
// Gives the block kept back to the system.
void ReleaseSpareGreyBlock();
