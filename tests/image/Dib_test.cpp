#include "image/Dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace ORV_UNITY_ID {

namespace {

TEST(Dib, ANewBitmapIsZeroEvenWhereAFreedOneLeftItsBytes)
{
    // Large enough to be zeroed in several blocks; the first bitmap leaves
    // its bytes in memory that the second may be given.
    for (int pass = 0; pass < 3; ++pass) {
        auto dirty = Dib::Create(3001, 1500, 24);
        ASSERT_TRUE(dirty);
        std::memset(dirty->Bits(), 0xAB, dirty->BitsSize());
        dirty.reset();
        auto dib = Dib::Create(3001, 1500, 24);
        ASSERT_TRUE(dib);
        EXPECT_EQ(dib->RowBytes(), 9004u);
        EXPECT_EQ(dib->BitsSize(), 9004u * 1500u);
        const uint8_t* b = dib->Bits();
        EXPECT_TRUE(std::all_of(b, b + dib->BitsSize(), [](uint8_t v) { return v == 0; }));
    }
    auto copy = Dib::Create(5, 3, 8);
    ASSERT_TRUE(copy);
    copy->Row(1)[2] = 7;
    const Dib twin = *copy;
    EXPECT_EQ(twin.Row(1)[2], 7);
    EXPECT_EQ(twin.Palette().size(), 256u);
}

} // namespace

}  // namespace ORV_UNITY_ID
