// Grey sample blocks mapped on their own (see GreyBlock.h).
#include "image/GreyBlock.h"

#include "base/BlockMemory.h"

#include <sys/mman.h>

void GreyBlockFree::operator()(uint16_t* samples) const
{
    if (samples)
        munmap(samples, bytes);
}

GreyBlock NewGreyBlock(size_t n)
{
    if (n == 0 || n > SIZE_MAX / sizeof(uint16_t))
        return GreyBlock();
    const size_t bytes = n * sizeof(uint16_t);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return GreyBlock();
    BlockAdviseHugePages(p, bytes);
    return GreyBlock(static_cast<uint16_t*>(p), GreyBlockFree{bytes});
}
