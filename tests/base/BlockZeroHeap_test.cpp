#include "base/BlockMemory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Pages of [p, p + bytes) that hold memory of their own.
size_t ResidentPages(const uint8_t* p, size_t bytes)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(p) + bytes;
    std::vector<unsigned char> in((end - begin + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0)
        return SIZE_MAX;
    size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

} // namespace

// A heap block cleared from an odd offset to an odd end reads as zeros
// everywhere in that range, leaves the bytes around it alone, and holds
// (almost) no memory until it is written again; written again, it holds
// what was written.
TEST(BlockZeroHeap, ZerosTheRangeAndHandsItsPagesBack)
{
    constexpr size_t kBytes = size_t(24) << 20;
    std::unique_ptr<uint8_t[]> block(new uint8_t[kBytes]);
    std::memset(block.get(), 0x5A, kBytes);
    uint8_t* const p = block.get() + 1001;
    const size_t n = kBytes - 3001;
    BlockZeroHeap(p, n);
    // Only the two partial pages at the ends were written.
    EXPECT_LE(ResidentPages(p, n), 2u);
    EXPECT_EQ(block[1000], 0x5A);
    EXPECT_EQ(p[n], 0x5A);
    size_t nonZero = 0;
    for (size_t i = 0; i < n; ++i)
        nonZero += p[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    p[n / 2] = 7;
    EXPECT_EQ(p[n / 2], 7);
    EXPECT_EQ(p[n / 2 + 1], 0);
}

// Small blocks are written with zeros like any other memory.
TEST(BlockZeroHeap, SmallBlockIsWrittenWithZeros)
{
    std::vector<uint32_t> cells(1000, 0xFFFFFFFFu);
    BlockZeroHeap(cells.data() + 1, 998 * sizeof(uint32_t));
    EXPECT_EQ(cells.front(), 0xFFFFFFFFu);
    EXPECT_EQ(cells.back(), 0xFFFFFFFFu);
    for (size_t i = 1; i < 999; ++i)
        ASSERT_EQ(cells[i], 0u) << i;
}

}  // namespace ORV_UNITY_ID
