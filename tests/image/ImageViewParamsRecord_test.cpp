/*
 * Checks the fixed 252-byte form of ImageViewParams: EncodeRecord turns the fields into a block,
 * DecodeRecord turns a block back into fields, and Upgrade then lifts old values to version 5. A
 * golden block pins the defaults, single bytes pin the offsets and the byte order, and a patterned
 * block has to survive decoding and encoding unchanged. The last test runs the three calls in the
 * order in which an old block needs them.
 */
#include "image/ImageViewParams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Digits are taken in pairs and spaces skipped one at a time, so the rows below can be joined
// without a space: "3f" "00" meets as "3f00" and still gives two bytes. A single digit left at the
// end is dropped.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// The default block, field by field at its stored offsets.
const char* const kDefaultRecord =
    "7b 14 ae 47 e1 7a 84 3f"  //   0 intensityThreshold 0.01
    "00 00 00 00 00 00 f0 3f"  //   8 gamma 1
    "00 00 00 00 00 00 f0 3f"  //  16 gain 1
    "00 00 00 00 00 00 f0 3f"  //  24 gainFactorR 1
    "00 00 00 00 00 00 f0 3f"  //  32 gainFactorG 1
    "00 00 00 00 00 00 f0 3f"  //  40 darkWeight 1
    "9a 99 99 99 99 99 e9 3f"  //  48 bayerBalanceR 0.8
    "66 66 66 66 66 66 e6 3f"  //  56 bayerBalanceG 0.7
    "00 00 00 00 ff ff 00 00"  //  64 black 0, white 65535
    "00 00 00 00 00 00 64 00"  //  72 offsets 0, edgeCompression 100
    "1d 00 3c 08 60 00 00 00"  //  80 displayFlags, correctionFlags, format, starFringeWidth
    "00 00 05 00 00 00 00 00"  //  88 starFringeKey, version 5, saturation, noiseThreshold
    "00 00 00 00 00 00 f0 3f"  //  96 whiteScale 1
    "00 00 00 00 00 00 00 00"  // 104 blackOffset 0
    "08 00 00 00 00 00 00 00"  // 112 rawFlags 8, decodeChoice, histogramFlags, objectMask
    "02 00";                   // 120 gradationType 2, then 130 reserved zero bytes

TEST(ImageViewParamsRecord, DefaultBlockMatchesGoldenBytes)
{
    std::vector<uint8_t> expected = FromHex(kDefaultRecord);
    // Fifteen rows of 8 bytes plus the 2 of gradationType. A byte lost or doubled while editing
    // the table stops the test here, before it can show up as a shifted block.
    ASSERT_EQ(expected.size(), 122u);
    expected.resize(ImageViewParams::kRecordSize, 0);
    uint8_t block[ImageViewParams::kRecordSize];
    // The filler differs from the expected bytes, so a gap that EncodeRecord leaves unwritten, the
    // reserved tail included, fails the comparison.
    std::memset(block, 0xEE, sizeof block);
    ImageViewParams().EncodeRecord(block);
    EXPECT_EQ(std::memcmp(block, expected.data(), sizeof block), 0);
}

TEST(ImageViewParamsRecord, FieldsLandAtTheirOffsets)
{
    ImageViewParams p;
    // Four different bytes make the order visible: the lowest, 0x04, must land at 64 and the
    // highest, 0x01, at 67.
    p.black = 0x01020304;
    p.offsetDeltaG = -2;
    p.format = 0x1234;
    p.starFringeKey = -7;
    // As a 16-bit two's complement value -99 is 0xFF9D, stored as 9D FF at 92 and 93.
    p.saturation = -99;
    p.decodeChoice = 0x0283;
    p.objectMask = 1;
    p.gradationType = 3;
    // The last reserved byte is also the last of the record: 122 + 129 = 251.
    p.reserved[129] = 0xAB;
    uint8_t b[ImageViewParams::kRecordSize];
    p.EncodeRecord(b);
    EXPECT_EQ(b[64], 0x04);
    EXPECT_EQ(b[67], 0x01);
    EXPECT_EQ(b[76], 0xFE);
    EXPECT_EQ(b[77], 0xFF);
    EXPECT_EQ(b[84], 0x34);
    EXPECT_EQ(b[85], 0x12);
    EXPECT_EQ(b[88], 0xF9);
    EXPECT_EQ(b[92], 0x9D);
    EXPECT_EQ(b[93], 0xFF);
    EXPECT_EQ(b[114], 0x83);
    EXPECT_EQ(b[115], 0x02);
    EXPECT_EQ(b[118], 1);
    EXPECT_EQ(b[120], 3);
    EXPECT_EQ(b[251], 0xAB);
}

// Any block, reserved bytes and NaN payloads included, comes back byte for
// byte.
TEST(ImageViewParamsRecord, BlockRoundTripsByteIdentical)
{
    uint8_t in[ImageViewParams::kRecordSize];
    // 37 is odd, so the products do not repeat within 256 steps and the 252 bytes are all
    // different (11, 48, 85 and so on). Two exchanged bytes or fields would therefore be noticed.
    for (int i = 0; i < ImageViewParams::kRecordSize; ++i)
        in[i] = static_cast<uint8_t>(i * 37 + 11);
    // gamma as a signalling NaN with a payload.
    const uint8_t snan[8] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0x7F};
    // Exponent bits all set and the top mantissa bit clear make the NaN signalling. Arithmetic on
    // it would set that bit and turn F4 into FC, so the eight bytes must pass through as they are.
    std::memcpy(in + 8, snan, 8);
    ImageViewParams p;
    p.DecodeRecord(in);
    uint8_t out[ImageViewParams::kRecordSize];
    p.EncodeRecord(out);
    EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
}

TEST(ImageViewParamsRecord, VersionZeroBlockUpgrades)
{
    ImageViewParams old;
    old.version = 0;
    old.offset = 2;
    old.black = 0;
    old.white = 255;
    old.whiteScale = 0.0;
    old.blackOffset = 5.0;
    uint8_t b[ImageViewParams::kRecordSize];
    old.EncodeRecord(b);
    ImageViewParams p;
    p.DecodeRecord(b);
    // Upgrading is a step of its own after decoding. The offset becomes 2 * 256 = 512 and white
    // 255 * 257 = 65535, while whiteScale and blackOffset fall back to 1 and 0.
    p.Upgrade();
    EXPECT_EQ(p.offset, 512);
    EXPECT_EQ(p.whiteScale, 1.0);
    EXPECT_EQ(p.blackOffset, 0.0);
    EXPECT_EQ(p.white, 65535u);
    EXPECT_EQ(p.version, 5);
    EXPECT_EQ(p.format, 0x20);
}

} // namespace

}  // namespace ORV_UNITY_ID
