// Blocks mapped on their own from a 2 MiB boundary: the sums of a stack,
// the grey samples of a frame and the planes of doubles of a whole frame.
// Each starts on the boundary, reads as zeros, holds exactly its own pages
// of address space (the room taken to find the boundary is given back) and
// is gone when freed; arrays of 32 MiB and more come from them.
#include "base/ArryBuffer.h"
#include "base/BlockMemory.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr size_t kHuge = size_t(2) << 20;

// The address space the process has mapped, in bytes.
size_t MappedBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 7, "VmSize:") == 0)
            return size_t(std::strtoull(line.c_str() + 7, nullptr, 10)) * 1024;
    return 0;
}

size_t PageSize() { return size_t(sysconf(_SC_PAGESIZE)); }

size_t RoundToPages(size_t bytes) { return (bytes + PageSize() - 1) / PageSize() * PageSize(); }

// Pages of [p, p + bytes) that hold memory.
size_t ResidentPages(const void* p, size_t bytes)
{
    std::vector<unsigned char> in((bytes + PageSize() - 1) / PageSize());
    if (mincore(const_cast<void*>(p), bytes, in.data()) != 0)
        return SIZE_MAX;
    size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

// True when no page of [p, p + bytes) is mapped any more.
bool Unmapped(const void* p, size_t bytes)
{
    for (size_t off = 0; off < bytes; off += PageSize()) {
        unsigned char one = 0;
        if (mincore(static_cast<uint8_t*>(const_cast<void*>(p)) + off, 1, &one) == 0)
            return false;
    }
    return true;
}

bool AllZero(const uint8_t* p, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

struct MapCase {
    const char* name;
    size_t bytes;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class BlockMapHugeSizes : public testing::TestWithParam<MapCase> {};

} // namespace

// Each block starts on a 2 MiB boundary, reads as zeros to its last byte,
// takes exactly its own pages of address space and gives them all back.
TEST_P(BlockMapHugeSizes, AlignedZeroedAndGivenBackWhole)
{
    const MapCase c = GetParam();
    const size_t before = MappedBytes();
    auto* const p = static_cast<uint8_t*>(BlockMapHuge(c.bytes));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kHuge, 0u);
    EXPECT_EQ(MappedBytes() - before, RoundToPages(c.bytes));
    EXPECT_TRUE(AllZero(p, c.bytes));
    std::memset(p, 0xA5, c.bytes);
    EXPECT_EQ(p[c.bytes - 1], 0xA5);
    BlockUnmapHuge(p, c.bytes);
    EXPECT_EQ(MappedBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BlockMapHugeSizes,
                         testing::Values(MapCase{"OneByte", 1}, MapCase{"BelowAPage", 4095},
                                         MapCase{"BelowAHugePage", kHuge - 1}, MapCase{"OneHugePage", kHuge},
                                         MapCase{"PastAHugePage", kHuge + 1},
                                         // A 4000 x 3000 grey frame's samples
                                         MapCase{"GreyFrame12MP", size_t(24000000)},
                                         // its plane of doubles with an array's head
                                         MapCase{"DoublePlane12MP", size_t(96000008)}),
                         NamedCaseName());

TEST(BlockMapHuge, NothingForNoBytes)
{
    EXPECT_EQ(BlockMapHuge(0), nullptr);
    BlockUnmapHuge(nullptr, 0);
    BlockUnmapHuge(nullptr, 100);
}

namespace {

// Whether the system can take a block's pages in one call (older kernels
// cannot; the pages then fault one by one as before).
bool SystemTakesPagesAtOnce()
{
    void* probe = mmap(nullptr, PageSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    const bool canTake = madvise(probe, PageSize(), 23 /* MADV_POPULATE_WRITE */) == 0;
    munmap(probe, PageSize());
    return canTake;
}

} // namespace

// The end past the last whole 2 MiB, which no huge page covers, holds its
// pages from the start where the system can take them in one call; the
// whole 2 MiB before it hold nothing until written.
TEST(BlockMapHuge, TheEndPastTheLastHugePageIsTakenAtOnce)
{
    // Systems older than the call take nothing at once: nothing to see.
    if (!SystemTakesPagesAtOnce())
        GTEST_SKIP() << "the system cannot take pages in one call";
    const size_t bytes = 24000000;
    auto* const p = static_cast<uint8_t*>(BlockMapHuge(bytes));
    ASSERT_NE(p, nullptr);
    const size_t whole = bytes / kHuge * kHuge;
    EXPECT_EQ(ResidentPages(p + whole, RoundToPages(bytes) - whole), (RoundToPages(bytes) - whole) / PageSize());
    EXPECT_EQ(ResidentPages(p, whole), 0u);
    EXPECT_TRUE(AllZero(p + whole, bytes - whole));
    BlockUnmapHuge(p, bytes);
}

// A heap block about to be written from end to end: the parts before its
// first whole 2 MiB and past its last are taken at once; the whole 2 MiB
// between hold nothing until written, and the bytes are left as they were.
TEST(BlockAdviseHugePages, TakesTheEndsNoHugePageCovers)
{
    if (!SystemTakesPagesAtOnce())
        GTEST_SKIP() << "the system cannot take pages in one call";
    // A block as the heap hands it out: mapped on its own, 16 bytes in.
    const size_t room = 12 * kHuge;
    auto* const map = static_cast<uint8_t*>(
        mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(map, MAP_FAILED);
    const uintptr_t first = (reinterpret_cast<uintptr_t>(map) + kHuge - 1) / kHuge * kHuge;
    // From 1 MiB and a bit before a boundary to 1.5 MiB past a later one.
    uint8_t* const p = reinterpret_cast<uint8_t*>(first + kHuge) - (kHuge / 2 + 4096 + 16);
    const size_t bytes = (kHuge / 2 + 4096 + 16) + 4 * kHuge + 3 * kHuge / 4;
    p[bytes / 2] = 9;
    BlockAdviseHugePages(p, bytes);
    uint8_t* const begin = reinterpret_cast<uint8_t*>(first + kHuge);
    uint8_t* const end = begin + 4 * kHuge;
    const uint8_t* const headPage = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(p) / PageSize() * PageSize());
    EXPECT_EQ(ResidentPages(headPage, size_t(begin - headPage)), size_t(begin - headPage) / PageSize());
    EXPECT_EQ(ResidentPages(end, RoundToPages(size_t(p + bytes - end))), RoundToPages(size_t(p + bytes - end)) / PageSize());
    EXPECT_TRUE(AllZero(headPage, size_t(begin - headPage)));
    EXPECT_TRUE(AllZero(end, size_t(p + bytes - end)));
    EXPECT_EQ(p[bytes / 2], 9);
    // Only the one page written lies between.
    EXPECT_LE(ResidentPages(begin, size_t(end - begin)), kHuge / PageSize());
    munmap(map, room);
}

// Several threads (two stacks at once, a reader beside the sums) map, write,
// check and free blocks of their own at the same time: no block overlaps
// another, none is left mapped.
TEST(BlockMapHuge, ThreadsAtOnceGetBlocksOfTheirOwn)
{
    for (const int threads : {1, 4}) {
        std::atomic<int> wrong{0};
        std::vector<std::vector<uint8_t*>> freed;
        freed.resize(size_t(threads));
        std::vector<std::thread> team;
        for (int t = 0; t < threads; ++t)
            team.emplace_back([t, &wrong, &freed] {
                const size_t bytes = 3 * kHuge + 4096 * size_t(t + 1) + 17;
                for (int round = 0; round < 8; ++round) {
                    auto* const p = static_cast<uint8_t*>(BlockMapHuge(bytes));
                    if (!p || !AllZero(p, bytes)) {
                        ++wrong;
                        return;
                    }
                    std::memset(p, t + 1, bytes);
                    std::this_thread::yield();
                    for (size_t i = 0; i < bytes; i += 4093)
                        if (p[i] != t + 1)
                            ++wrong;
                    BlockUnmapHuge(p, bytes);
                    freed[size_t(t)].push_back(p);
                }
            });
        for (std::thread& th : team)
            th.join();
        EXPECT_EQ(wrong.load(), 0) << threads << " threads";
        // The last block of each thread: the room around it and the block
        // itself are no longer mapped (later ones may take the same place).
        for (int t = 0; t < threads; ++t) {
            const size_t bytes = 3 * kHuge + 4096 * size_t(t + 1) + 17;
            ASSERT_FALSE(freed[size_t(t)].empty());
            EXPECT_TRUE(Unmapped(freed[size_t(t)].back(), bytes)) << threads << " threads, thread " << t;
        }
    }
}

// An array of a whole frame's doubles starts its elements within the first
// huge page of its own block; shared, it lives until the last reference is
// dropped; reused for the same size, it stays where it is.
TEST(ArryBufferMapped, BigBlocksAreMappedAndFreedAtTheLastReference)
{
    const uint32_t bytes = 96000000;
    const size_t before = MappedBytes();
    uint8_t* data = ArryBuffer::Alloc(bytes);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ((reinterpret_cast<uintptr_t>(data) - sizeof(ArryBuffer)) % kHuge, 0u);
    EXPECT_EQ(ArryBuffer::Capacity(data), bytes);
    EXPECT_EQ(MappedBytes() - before, RoundToPages(bytes + sizeof(ArryBuffer)));
    std::memset(data, 0x3C, bytes);

    uint8_t* other = nullptr;
    ArryBuffer::AddRef(other, data);
    ArryBuffer::Release(data);
    EXPECT_EQ(data, nullptr);
    // Still held by the other reference, with what was written.
    EXPECT_EQ(other[0], 0x3C);
    EXPECT_EQ(other[bytes - 1], 0x3C);
    uint8_t* const kept = other;
    ArryBuffer::Reuse(other, bytes - 8);
    EXPECT_EQ(other, kept);
    ArryBuffer::Release(other);
    EXPECT_EQ(MappedBytes(), before);

    // Small blocks come from the heap as before and are freed there.
    uint8_t* small = ArryBuffer::Alloc(4096);
    ASSERT_NE(small, nullptr);
    small[4095] = 1;
    ArryBuffer::Release(small);
}

// Big arrays of the sums: zeroed, sized, and one block replaced by the next.
TEST(HugeArray, ZeroedAndTheOldBlockGoesWithItsSize)
{
    const size_t before = MappedBytes();
    {
        HugeArray<uint32_t> cells = NewHugeArray<uint32_t>(size_t(12) << 20);
        ASSERT_TRUE(cells);
        EXPECT_TRUE(AllZero(reinterpret_cast<const uint8_t*>(cells.get()), size_t(48) << 20));
        cells[(size_t(12) << 20) - 1] = 7;
        // The next block of another size in place of the first: the first
        // goes with its own size (a reset would keep the first's).
        cells = NewHugeArray<uint32_t>(size_t(3) << 20);
        EXPECT_EQ(cells.get_deleter().bytes, size_t(12) << 20);
        EXPECT_EQ(MappedBytes() - before, size_t(12) << 20);
    }
    EXPECT_EQ(MappedBytes(), before);
    EXPECT_THROW(NewHugeArray<double>(SIZE_MAX / 4), std::bad_alloc);
    EXPECT_EQ(NewHugeArray<double>(0), nullptr);
}

}  // namespace ORV_UNITY_ID
