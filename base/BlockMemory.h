// Filling and copying large memory blocks over the cores: the sums of a
// stack and the copies of whole frames are hundreds of megabytes, and
// spreading their first touch also spreads the kernel's zeroing of fresh
// pages. Small blocks stay on one core; the bytes written are the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// Sets bytes bytes at p to zero. An empty block may be null.
void BlockZero(void* p, size_t bytes);
// The same for a block of the program's own heap (new or malloc): its whole
// pages are handed back to the system, which maps zero pages again where the
// block is next written. A buffer of sums that is cleared for later passes
// then holds no memory until it is written, and a fresh one is not touched.
void BlockZeroHeap(void* p, size_t bytes);
// Hands the whole pages within a block of the program's heap back to the
// system, on this thread: a buffer that is done with, a part at a time. What
// the block then holds is undefined until it is written.
void BlockDiscard(void* p, size_t bytes);
// Asks for huge pages under a block that is about to be written from end
// to end: one fault per 2 MiB in place of one per 4 KiB page. The parts
// before the first whole 2 MiB and past the last, which no huge page can
// cover, are taken at once, a call each. Only advice.
void BlockAdviseHugePages(void* p, size_t bytes);
// A block of bytes bytes mapped on its own for the sums and planes of a
// whole frame: it starts on a 2 MiB boundary and huge pages are asked for
// under all of it (BlockAdviseHugePages), so only its end past the last
// whole 2 MiB is taken in small pages (rounding the block up to a huge page
// would hold memory it never uses). Zero pages.
// Null for 0 bytes or when the system has no memory for it.
void* BlockMapHuge(size_t bytes);
// Gives a block of BlockMapHuge back to the system (null is nothing).
void BlockUnmapHuge(void* p, size_t bytes);
// The deleter of a BlockMapHuge block held by a unique_ptr.
struct BlockHugeFree {
    size_t bytes = 0;
    void operator()(void* p) const { BlockUnmapHuge(p, bytes); }
};
// An array of n elements in a BlockMapHuge block, zeroed; throws
// std::bad_alloc as new[] does when there is no memory for it. Assign a new
// one in place of the old (reset would keep the old one's size).
template <class T>
using HugeArray = std::unique_ptr<T[], BlockHugeFree>;
template <class T>
HugeArray<T> NewHugeArray(size_t n)
{
    if (n > SIZE_MAX / sizeof(T))
        throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    void* const p = BlockMapHuge(bytes);
    if (!p && bytes != 0)
        throw std::bad_alloc();
    return HugeArray<T>(static_cast<T*>(p), BlockHugeFree{bytes});
}
// Copies bytes bytes from src to dst; overlapping blocks are moved as
// memmove does.
void BlockCopy(void* dst, const void* src, size_t bytes);
