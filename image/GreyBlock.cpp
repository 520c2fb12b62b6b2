// Grey sample blocks mapped on their own (see GreyBlock.h).
#include "image/GreyBlock.h"

#include "base/BlockMemory.h"

#include <mutex>

namespace {

// The one block kept back, with its size in bytes.
struct SpareGreyBlock {
    std::mutex lock;
    uint16_t* samples = nullptr;
    size_t bytes = 0;

    ~SpareGreyBlock()
    {
        BlockUnmapHuge(samples, bytes);
    }
};

SpareGreyBlock& Spare()
{
    static SpareGreyBlock spare;
    return spare;
}

// Keeps the block given (none for null) in place of the one kept before,
// which is given back to the system.
void KeepSpare(uint16_t* samples, size_t bytes)
{
    uint16_t* old = nullptr;
    size_t oldBytes = 0;
    {
        SpareGreyBlock& spare = Spare();
        const std::lock_guard<std::mutex> held(spare.lock);
        old = spare.samples;
        oldBytes = spare.bytes;
        spare.samples = samples;
        spare.bytes = samples ? bytes : 0;
    }
    BlockUnmapHuge(old, oldBytes);
}

} // namespace

void GreyBlockFree::operator()(uint16_t* samples) const
{
    if (!samples)
        return;
    // The newest block freed is kept in place of the one kept before: the
    // next frame read is most likely of its size.
    KeepSpare(samples, bytes);
}

GreyBlock NewGreyBlock(size_t n)
{
    if (n == 0 || n > SIZE_MAX / sizeof(uint16_t))
        return GreyBlock();
    const size_t bytes = n * sizeof(uint16_t);
    {
        SpareGreyBlock& spare = Spare();
        const std::lock_guard<std::mutex> held(spare.lock);
        if (spare.samples && spare.bytes == bytes) {
            uint16_t* const samples = spare.samples;
            spare.samples = nullptr;
            spare.bytes = 0;
            return GreyBlock(samples, GreyBlockFree{bytes});
        }
    }
    void* const p = BlockMapHuge(bytes);
    if (!p)
        return GreyBlock();
    return GreyBlock(static_cast<uint16_t*>(p), GreyBlockFree{bytes});
}

void ReleaseSpareGreyBlock()
{
    KeepSpare(nullptr, 0);
}
