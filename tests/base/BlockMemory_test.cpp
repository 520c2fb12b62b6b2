// Large fills and copies against memset and memmove: sizes on both sides of
// the parallel threshold and of the chunk edges, and overlapping moves.
#include "base/BlockMemory.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr size_t kMB = size_t(1) << 20;

struct BlockCase {
    const char* name;
    size_t bytes;
    size_t offset; // start inside the buffer, so blocks need not be aligned
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

// A linear congruential generator, so equal seeds give equal bytes. The top byte is taken because
// the low bits of such a generator repeat after a few steps.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    uint32_t s = seed;
    for (uint8_t& b : v) {
        s = s * 1664525u + 1013904223u;
        b = uint8_t(s >> 24);
    }
    return v;
}

class BlockMemorySizes : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockMemorySizes, ZeroTouchesExactlyTheBlock)
{
    const BlockCase c = GetParam();
    // The offset in front and the 64 bytes behind keep their pattern, so comparing whole buffers
    // also catches a write outside the block.
    std::vector<uint8_t> got = Pattern(c.bytes + c.offset + 64, 1);
    std::vector<uint8_t> want = got;
    BlockZero(got.data() + c.offset, c.bytes);
    std::memset(want.data() + c.offset, 0, c.bytes);
    EXPECT_TRUE(got == want);
}

TEST_P(BlockMemorySizes, CopyTouchesExactlyTheBlock)
{
    const BlockCase c = GetParam();
    // Source and destination use different seeds, so bytes left uncopied show up as a mismatch.
    const std::vector<uint8_t> from = Pattern(c.bytes + c.offset, 2);
    std::vector<uint8_t> got = Pattern(c.bytes + c.offset + 64, 3);
    std::vector<uint8_t> want = got;
    BlockCopy(got.data() + c.offset, from.data() + c.offset, c.bytes);
    // In the Empty case the source vector has no elements and data() may be null, which memcpy
    // does not allow even for zero bytes.
    if (c.bytes != 0)
        std::memcpy(want.data() + c.offset, from.data() + c.offset, c.bytes);
    EXPECT_TRUE(got == want);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BlockMemorySizes,
                         testing::Values(BlockCase{"Empty", 0, 0}, BlockCase{"OneByte", 1, 3},
                                         BlockCase{"BelowThreshold", 4 * kMB - 1, 0},
                                         BlockCase{"AtThreshold", 4 * kMB, 0},
                                         BlockCase{"UnevenChunks", 9 * kMB + 123, 5},
                                         BlockCase{"ManyChunks", 33 * kMB + 7, 1}),
                         NamedCaseName());

// Overlapping blocks move as memmove moves them, either way.
TEST(BlockMemory, OverlappingCopyMovesLikeMemmove)
{
    // Each shift is shorter than the 12 MiB block, so source and destination overlap. The largest
    // ends at 2097152 + 3000001 + 12582912 = 17680065, inside the 20971520 bytes of room.
    for (const long shift : {-4097L, -1L, 1L, 3000001L}) {
        const size_t bytes = 12 * kMB, room = 20 * kMB;
        std::vector<uint8_t> got = Pattern(room, 4);
        std::vector<uint8_t> want = got;
        const size_t from = 2 * kMB, to = size_t(long(from) + shift);
        BlockCopy(got.data() + to, got.data() + from, bytes);
        std::memmove(want.data() + to, want.data() + from, bytes);
        EXPECT_TRUE(got == want) << shift;
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
