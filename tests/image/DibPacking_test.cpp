// Packed DIBs on the clipboard: every depth comes back as it went, top-down
// rows are turned, and a header that claims more than the block holds (or is
// no bitmap) is refused before anything is allocated.
#include "image/DibPacking.h"

#include "data/ClipboardTexts.h"
#include "image/Dib.h"
#include "data/FakeClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Bytes follow i * 37 + 11 modulo 256; as 37 is odd, no value repeats within 256 bytes, and
// swapped rows of a small bitmap are noticed. Depths up to 8 get a full palette, for example 16
// entries at 4 bits.
std::unique_ptr<Dib> Pattern(int w, int h, int bits, bool rgb565 = false)
{
    std::unique_ptr<Dib> dib = Dib::Create(w, h, bits);
    dib->rgb565 = rgb565;
    for (uint64_t i = 0; i < dib->BitsSize(); ++i)
        dib->Bits()[i] = static_cast<uint8_t>(i * 37 + 11);
    if (bits <= 8) {
        std::vector<uint32_t> palette(size_t(1) << bits);
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = static_cast<uint32_t>(i * 0x010203u);
        dib->SetPalette(palette);
    }
    return dib;
}

// Writes little-endian, as the fields of a DIB header are stored; at is a byte offset, and at + 3
// must still lie inside the block.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

TEST(DibPacking, EveryDepthComesBackAsItWent)
{
    const struct {
        int bits;
        bool rgb565;
    } cases[] = {{1, false}, {4, false}, {8, false}, {16, false}, {16, true}, {24, false}, {32, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        // Width 7 leaves rows that do not come out even: 21 bytes padded to 24 at 24 bits, a
        // half-used last byte at 4 bits.
        const std::unique_ptr<Dib> dib = Pattern(7, 5, c.bits, c.rgb565);
        const std::vector<uint8_t> packed = PackDib(*dib);
        std::unique_ptr<Dib> back;
        ASSERT_EQ(UnpackDib(packed.data(), packed.size(), back), nullptr);
        EXPECT_EQ(back->Width(), 7);
        EXPECT_EQ(back->Height(), 5);
        EXPECT_EQ(back->BitCount(), c.bits);
        EXPECT_EQ(back->rgb565, c.rgb565);
        EXPECT_EQ(back->Palette(), dib->Palette());
        ASSERT_EQ(back->BitsSize(), dib->BitsSize());
        EXPECT_EQ(std::memcmp(back->Bits(), dib->Bits(), dib->BitsSize()), 0);
    }
}

TEST(DibPacking, TopDownRowsAreTurned)
{
    const std::unique_ptr<Dib> dib = Pattern(3, 4, 24);
    std::vector<uint8_t> packed = PackDib(*dib);
    // Offset 8 is the height, and a negative one says that the rows run from the top down. The row
    // bytes stay where they are, so row y of the result is row 3 - y of the source.
    Put32(packed, 8, static_cast<uint32_t>(-4));
    std::unique_ptr<Dib> back;
    ASSERT_EQ(UnpackDib(packed.data(), packed.size(), back), nullptr);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(back->Row(y), dib->Row(3 - y), dib->RowBytes()), 0);
}

TEST(DibPacking, HeadersClaimingMoreThanTheBlockAreRefused)
{
    const std::vector<uint8_t> good = PackDib(*Pattern(4, 4, 24));
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t cut;
    } cases[] = {
        {"2^31 pixels", 4, 0x8000u, 0},       // 32768 x 65536 claimed
        {"negative width", 4, 0xFFFFFFFFu, 0},
        {"wrong depth", 14, 7, 0},
        {"run-length coded", 16, 1, 0},
        {"truncated rows", 0, 40, 5},
        {"header beyond the block", 0, 400, 0},
        {"palette beyond the block", 32, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        Put32(bad, c.at, c.value);
        // This claim needs both sizes: 0x8000 * 0x10000 = 2^31, one more than a signed 32-bit
        // count can hold.
        if (std::string(c.what) == "2^31 pixels")
            Put32(bad, 8, 0x10000u);
        // At 8 bits a colour count of 0, written at offset 32, stands for all 256 entries; their
        // 1024 bytes are more than this small block holds.
        if (std::string(c.what) == "palette beyond the block")
            bad[14] = 8;
        bad.resize(bad.size() - c.cut);
        std::unique_ptr<Dib> out;
        EXPECT_STREQ(UnpackDib(bad.data(), bad.size(), out), kDibNotFoundText);
        EXPECT_FALSE(out);
    }
    std::unique_ptr<Dib> out;
    // Eleven bytes are less than the 40-byte header, so the length has to be tested before the
    // fields are read.
    EXPECT_STREQ(UnpackDib(good.data(), 11, out), kDibNotFoundText);
}

TEST(DibPacking, ThroughTheClipboardPortWithItsMessages)
{
    FakeClipboard port;
    const std::unique_ptr<Dib> dib = Pattern(2, 2, 24);
    port.formats["other"] = {1};
    ASSERT_EQ(CopyBitmapToClipboard(port, *dib), nullptr);
    EXPECT_EQ(port.formats.count("other"), 0u) << "the clipboard is emptied first";
    std::unique_ptr<Dib> back;
    ASSERT_EQ(GetDibFromClipboard(port, back), nullptr);
    EXPECT_EQ(std::memcmp(back->Bits(), dib->Bits(), dib->BitsSize()), 0);
    // The clipboard must be closed again after use, since on Windows an open one blocks other
    // programs.
    EXPECT_FALSE(port.open);

    port.busy = true;
    EXPECT_STREQ(CopyBitmapToClipboard(port, *dib), kClipBusyText);
    EXPECT_STREQ(GetDibFromClipboard(port, back), kClipBusyText);
    // Busy has to be reset first, or its message would hide the failure to set the data.
    port.busy = false;
    port.refuseData = true;
    EXPECT_STREQ(CopyBitmapToClipboard(port, *dib), kClipSetFailedText);
    // Emptied by hand, so that the next call finds no bitmap whatever the failed copy left behind.
    port.formats.clear();
    EXPECT_STREQ(GetDibFromClipboard(port, back), kDibNotFoundText);
}

}  // namespace ORV_UNITY_ID
