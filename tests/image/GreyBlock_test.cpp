// The last grey block freed is kept back whole for the next block of its
// size; another size, or a block asked for after the kept one was given
// back, comes as fresh pages.
#include "image/GreyBlock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ORV_UNITY_ID {

namespace {

constexpr size_t kSamples = size_t(1) << 20;

// A block of kSamples written with a pattern, then freed.
void FreeWrittenBlock()
{
    GreyBlock block = NewGreyBlock(kSamples);
    ASSERT_TRUE(block);
    for (size_t i = 0; i < kSamples; ++i)
        block[i] = uint16_t(i * 7 + 1);
}

// True when every sample of the block still holds the pattern.
bool HoldsPattern(const GreyBlock& block)
{
    for (size_t i = 0; i < kSamples; ++i)
        if (block[i] != uint16_t(i * 7 + 1))
            return false;
    return true;
}

bool AllZero(const GreyBlock& block, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (block[i] != 0)
            return false;
    return true;
}

} // namespace

TEST(GreyBlock, TheLastBlockFreedServesTheNextOfItsSize)
{
    ReleaseSpareGreyBlock();
    FreeWrittenBlock();
    const GreyBlock again = NewGreyBlock(kSamples);
    ASSERT_TRUE(again);
    // The kept block's pages, as they were written: no fresh page faulted in.
    EXPECT_TRUE(HoldsPattern(again));
    // Taken once: a second block of the size at the same time is fresh.
    const GreyBlock second = NewGreyBlock(kSamples);
    ASSERT_TRUE(second);
    EXPECT_TRUE(AllZero(second, kSamples));
}

TEST(GreyBlock, OtherSizesAndAGivenBackBlockComeFresh)
{
    ReleaseSpareGreyBlock();
    FreeWrittenBlock();
    {
        // Another size leaves the kept block for a later reader of its size.
        const GreyBlock other = NewGreyBlock(kSamples / 2);
        ASSERT_TRUE(other);
        EXPECT_TRUE(AllZero(other, kSamples / 2));
        const GreyBlock kept = NewGreyBlock(kSamples);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(HoldsPattern(kept));
    }
    // Given back, the kept block serves no later reader.
    ReleaseSpareGreyBlock();
    FreeWrittenBlock();
    ReleaseSpareGreyBlock();
    const GreyBlock fresh = NewGreyBlock(kSamples);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(AllZero(fresh, kSamples));
    EXPECT_EQ(NewGreyBlock(0), nullptr);
}

}  // namespace ORV_UNITY_ID
