// The blocks that hold a grey frame's samples, each mapped on its own: one
// freed gives its pages back to the system at once. From the heap, a block
// freed below another stays in the heap's free space, which the program
// still holds, so a stack's memory would depend on the order frames came in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct GreyBlockFree {
    size_t bytes = 0;
    void operator()(uint16_t* samples) const;
};

using GreyBlock = std::unique_ptr<uint16_t[], GreyBlockFree>;

// A block of n samples (fresh zero pages, huge pages asked for); null for 0
// samples or when the system has no memory for it.
GreyBlock NewGreyBlock(size_t n);
