/*
 * Checks the little-endian writers and readers against bytes and values spelled out by hand,
 * including negative numbers, a NaN and odd byte counts.
 */
#include "base/LeBytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ORV_UNITY_ID {

TEST(LeBytes, WritesLowByteFirst)
{
    uint8_t b[8] = {};
    PutU16LE(b, 0x1234);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(b[1], 0x12);
    PutU32LE(b, 0x17A6BB14);
    EXPECT_EQ(b[0], 0x14);
    EXPECT_EQ(b[1], 0xBB);
    EXPECT_EQ(b[2], 0xA6);
    EXPECT_EQ(b[3], 0x17);
    PutU64LE(b, 0x0102030405060708ull);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b[i], 8 - i);
}

TEST(LeBytes, ReadsBackSignedAndFloatingValues)
{
    uint8_t b[8] = {};
    PutI16LE(b, -2);
    EXPECT_EQ(GetI16LE(b), -2);
    EXPECT_EQ(GetU16LE(b), 0xFFFE);
    PutI32LE(b, -123456789);
    EXPECT_EQ(GetI32LE(b), -123456789);
    PutF64LE(b, -0.5);
    EXPECT_EQ(GetU64LE(b), 0xBFE0000000000000ull);
    EXPECT_EQ(GetF64LE(b), -0.5);
    // An exponent of all ones with a nonzero mantissa is a NaN; it equals nothing, itself
    // included, so isnan has to test it.
    PutU64LE(b, 0x7FF8000000000001ull);
    EXPECT_TRUE(std::isnan(GetF64LE(b)));
}

TEST(LeBytes, PackedUIntOfOneToFourBytes)
{
    // The last byte has its top bit set, so the four-byte read passes 0x7FFFFFFF.
    const uint8_t b[4] = {0x01, 0x02, 0x03, 0x84};
    EXPECT_EQ(ReadPackedUInt(b, 1), 0x01u);
    EXPECT_EQ(ReadPackedUInt(b, 2), 0x0201u);
    EXPECT_EQ(ReadPackedUInt(b, 3), 0x030201u);
    EXPECT_EQ(ReadPackedUInt(b, 4), 0x84030201u);
    // Counts outside 1 to 4 give 0.
    EXPECT_EQ(ReadPackedUInt(b, 0), 0u);
    EXPECT_EQ(ReadPackedUInt(b, 5), 0u);
}

}  // namespace ORV_UNITY_ID
