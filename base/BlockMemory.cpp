// Large fills and copies in parallel chunks (see BlockMemory.h).
#include "base/BlockMemory.h"

#include <omp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

// Below this a block is filled or copied on one core: a parallel region
// costs more than it saves.
constexpr size_t kParallelBytes = size_t(4) << 20;
// Chunks of whole pages (2 MB, a huge page), so no two threads share one.
constexpr size_t kChunk = size_t(2) << 20;
// Takes the pages of a range as a write would, without faulting each.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

uintptr_t PageSize()
{
    static const uintptr_t page = [] {
        const long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? uintptr_t(p) : uintptr_t(4096);
    }();
    return page;
}

template <class Fn>
void ForChunks(size_t bytes, Fn fn)
{
    const int64_t chunks = int64_t((bytes + kChunk - 1) / kChunk);
#pragma omp parallel for schedule(static)
    for (int64_t c = 0; c < chunks; ++c) {
        const size_t begin = size_t(c) * kChunk;
        fn(begin, bytes - begin < kChunk ? bytes - begin : kChunk);
    }
}

} // namespace

void BlockZero(void* p, size_t bytes)
{
    if (bytes == 0)
        return;
    if (bytes < kParallelBytes || omp_get_max_threads() < 2) {
        std::memset(p, 0, bytes);
        return;
    }
    auto* b = static_cast<uint8_t*>(p);
    ForChunks(bytes, [b](size_t begin, size_t n) { std::memset(b + begin, 0, n); });
}

void BlockZeroHeap(void* p, size_t bytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (a + page - 1) & ~(page - 1);
    const uintptr_t end = (a + bytes) & ~(page - 1);
    // Small blocks, and a system that refuses, are written with zeros.
    if (bytes < kParallelBytes || page == 0 || end <= begin ||
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) != 0) {
        BlockZero(p, bytes);
        return;
    }
    std::memset(p, 0, begin - a);
    std::memset(reinterpret_cast<void*>(end), 0, a + bytes - end);
}

void BlockDiscard(void* p, size_t bytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    if (page == 0)
        return;
    const uintptr_t begin = (a + page - 1) & ~(page - 1);
    const uintptr_t end = (a + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void BlockAdviseHugePages(void* p, size_t bytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t begin = (a + kChunk - 1) & ~(kChunk - 1);
    const uintptr_t end = (a + bytes) & ~(kChunk - 1);
    if (!p || end <= begin || madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0)
        return;
    // The parts before the first whole 2 MiB and past the last have no huge
    // page: their pages are taken now, each part in one call, where each
    // page written first would fault on its own, on the threads that write
    // the block's first and last part while the others wait.
    const uintptr_t page = PageSize();
    const uintptr_t head = a & ~(page - 1), tail = (a + bytes + page - 1) & ~(page - 1);
    if (begin > head)
        madvise(reinterpret_cast<void*>(head), begin - head, kPopulateWrite);
    if (tail > end)
        madvise(reinterpret_cast<void*>(end), tail - end, kPopulateWrite);
}

void* BlockMapHuge(size_t bytes)
{
    const uintptr_t page = PageSize();
    if (bytes == 0 || bytes > SIZE_MAX - kChunk - page)
        return nullptr;
    const size_t length = (bytes + page - 1) & ~(page - 1);
    // Mapped with room for the boundary, then the parts before it and
    // past the block's last page given back.
    const size_t room = length + kChunk;
    void* const p = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t begin = (a + kChunk - 1) & ~(kChunk - 1);
    if (begin > a)
        munmap(p, begin - a);
    if (a + room > begin + length)
        munmap(reinterpret_cast<void*>(begin + length), a + room - (begin + length));
    void* const block = reinterpret_cast<void*>(begin);
    // Its end past the last whole 2 MiB is taken at once (see there).
    BlockAdviseHugePages(block, length);
    return block;
}

void BlockUnmapHuge(void* p, size_t bytes)
{
    if (!p || bytes == 0)
        return;
    const uintptr_t page = PageSize();
    munmap(p, (bytes + page - 1) & ~(page - 1));
}

void BlockCopy(void* dst, const void* src, size_t bytes)
{
    // An empty block may come with null pointers.
    if (bytes == 0)
        return;
    auto* d = static_cast<uint8_t*>(dst);
    const auto* s = static_cast<const uint8_t*>(src);
    const uintptr_t a = reinterpret_cast<uintptr_t>(d), b = reinterpret_cast<uintptr_t>(s);
    const bool overlap = a < b + bytes && b < a + bytes;
    if (overlap || bytes < kParallelBytes || omp_get_max_threads() < 2) {
        std::memmove(dst, src, bytes);
        return;
    }
    ForChunks(bytes, [d, s](size_t begin, size_t n) { std::memcpy(d + begin, s + begin, n); });
}
