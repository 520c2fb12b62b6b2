// BMP variants that Windows' DIB loading reads: 16-bit pixels with 5-5-5 or
// 5-6-5 channels widened to 8 bits, and run-length coded 8- and 4-bit rows.
// The files come from the small writer below; expected colours are worked
// out here from the channel values.
#include "image/BmpFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/LeBytes.h"
#include "data/UnknownFile.h"
#include "image/Dib.h"
#include "image/DibCursor.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileTestUtil.h"
#include "image/ImageTexts.h"
#include "image/dRGB16Pixel.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

// A BMP with a 40-byte info header; masks (when given) follow it, then the
// palette (B, G, R, 0 per entry), then the pixel bytes as given.
std::vector<uint8_t> BmpBytes(int32_t w, int32_t h, int bits, uint32_t compression, const std::vector<uint32_t>& masks,
                              const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pixels)
{
    const uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(masks.size() + palette.size());
    std::vector<uint8_t> b(offset, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutU32LE(&b[2], offset + static_cast<uint32_t>(pixels.size()));
    PutU32LE(&b[10], offset);
    PutU32LE(&b[14], 40);
    PutU32LE(&b[18], static_cast<uint32_t>(w));
    PutU32LE(&b[22], static_cast<uint32_t>(h));
    PutU16LE(&b[26], 1);
    PutU16LE(&b[28], static_cast<uint16_t>(bits));
    PutU32LE(&b[30], compression);
    PutU32LE(&b[34], static_cast<uint32_t>(pixels.size()));
    PutU32LE(&b[46], static_cast<uint32_t>(palette.size()));
    size_t at = 54;
    for (uint32_t m : masks) {
        PutU32LE(&b[at], m);
        at += 4;
    }
    for (uint32_t c : palette) { // c = R + 256 G + 65536 B
        b[at] = static_cast<uint8_t>(c >> 16);
        b[at + 1] = static_cast<uint8_t>(c >> 8);
        b[at + 2] = static_cast<uint8_t>(c);
        at += 4;
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

uint32_t Rgb(int r, int g, int b)
{
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

// Colours of a read file, bottom row first, as the cursor gives them.
std::vector<uint32_t> ReadColours(const std::vector<uint8_t>& file, const char* name, int32_t& w, int32_t& h)
{
    const std::string path = TestTempPath(name);
    WriteBytes(path, file);
    std::unique_ptr<Dib> dib;
    const char* error = ReadBmpFile(path.c_str(), dib);
    EXPECT_EQ(error, nullptr);
    if (!dib)
        return {};
    w = dib->Width();
    h = dib->Height();
    std::vector<uint32_t> colours;
    DibCursor c;
    c.InitDib(dib.get());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            c.SetPos(x, y);
            colours.push_back(c.GetDibColor());
        }
    return colours;
}

struct SixteenCase {
    const char* name;
    bool bitFields;
    bool green6;
};

void PrintTo(const SixteenCase& c, std::ostream* os) { *os << c.name; }

class BmpSixteen : public ::testing::TestWithParam<SixteenCase> {};

TEST_P(BmpSixteen, ChannelsAreWidenedToEightBits)
{
    const SixteenCase& c = GetParam();
    const int32_t w = 7, h = 3;
    const int gBits = c.green6 ? 6 : 5;
    std::mt19937 random(16);
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> expected;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // The corners hold the extremes, the rest random values.
            const bool top = x == 0 && y == 0;
            const bool bottom = x == 1 && y == 0;
            const int r = top ? 31 : bottom ? 0 : static_cast<int>(random() % 32);
            const int g = top ? (1 << gBits) - 1 : bottom ? 0 : static_cast<int>(random() % (1u << gBits));
            const int b = top ? 31 : bottom ? 0 : static_cast<int>(random() % 32);
            const uint16_t v = static_cast<uint16_t>(r << (5 + gBits) | g << 5 | b);
            pixels.push_back(static_cast<uint8_t>(v));
            pixels.push_back(static_cast<uint8_t>(v >> 8));
            const int g8 = c.green6 ? (g << 2 | g >> 4) : (g << 3 | g >> 2);
            expected.push_back(Rgb(r << 3 | r >> 2, g8, b << 3 | b >> 2));
        }
        pixels.resize(pixels.size() + 2); // rows padded to 4 bytes
    }
    std::vector<uint32_t> masks;
    if (c.bitFields)
        masks = c.green6 ? std::vector<uint32_t>{0xF800, 0x07E0, 0x001F} : std::vector<uint32_t>{0x7C00, 0x03E0, 0x001F};
    const std::vector<uint8_t> file = BmpBytes(w, h, 16, c.bitFields ? 3 : 0, masks, {}, pixels);
    int32_t rw = 0, rh = 0;
    EXPECT_EQ(ReadColours(file, "sixteen.bmp", rw, rh), expected);
    EXPECT_EQ(expected[0], 0xFFFFFFu);
    EXPECT_EQ(expected[1], 0u);

    // Through the iterator: each channel's byte in the high byte.
    const std::string path = TestTempPath("sixteen-iter.bmp");
    WriteBytes(path, file);
    ImageFileIter it;
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.bits, 5);
    const uint32_t e = expected[static_cast<size_t>(w) + 3];
    const dRGB16Pixel want(static_cast<uint16_t>((e & 0xFF) << 8), static_cast<uint16_t>(((e >> 8) & 0xFF) << 8),
                           static_cast<uint16_t>(((e >> 16) & 0xFF) << 8));
    EXPECT_EQ(PixelAt(*it.GetArray(), 3, 1).Bits(), want.Bits());
}

INSTANTIATE_TEST_SUITE_P(Layouts, BmpSixteen,
                         ::testing::Values(SixteenCase{"Plain555", false, false},
                                           SixteenCase{"BitFields555", true, false},
                                           SixteenCase{"BitFields565", true, true}),
                         NamedCaseName());

TEST(BmpVariants, OtherBitFieldMasksStayRefused)
{
    const std::vector<uint8_t> pixels(4 * 2, 0x55);
    for (const std::vector<uint32_t>& masks : {std::vector<uint32_t>{0x0F00, 0x00F0, 0x000F},
                                              std::vector<uint32_t>{0x001F, 0x07E0, 0xF800},
                                              std::vector<uint32_t>{0xFC00, 0x03E0, 0x001F}}) {
        const std::string path = TestTempPath("masks.bmp");
        WriteBytes(path, BmpBytes(2, 2, 16, 3, masks, {}, pixels));
        std::unique_ptr<Dib> dib;
        EXPECT_STREQ(ReadBmpFile(path.c_str(), dib), kImageDecodeFailed) << std::hex << masks[0];
    }
}

TEST(BmpVariants, FiveSixFiveWritesBackWithItsMasks)
{
    const std::vector<uint8_t> pixels = {0x1F, 0xF8, 0xE0, 0x07, 0, 0, 0, 0};
    const std::string path = TestTempPath("565.bmp");
    WriteBytes(path, BmpBytes(2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4)));
    std::unique_ptr<Dib> dib;
    ASSERT_EQ(ReadBmpFile(path.c_str(), dib), nullptr);
    const std::string copy = TestTempPath("565-copy.bmp");
    ASSERT_EQ(WriteBmpFile(*dib, copy.c_str()), nullptr);
    int32_t w = 0, h = 0;
    EXPECT_EQ(ReadColours(ReadBytes(copy), "565-again.bmp", w, h),
              (std::vector<uint32_t>{Rgb(255, 0, 255), Rgb(0, 255, 0)}));
}

// Run-length codes with every element: runs, end of row, a move, literal
// runs of odd length (padding), and the end of the picture.
TEST(BmpVariants, RunLengthCodedRowsAreRead)
{
    const std::vector<uint32_t> palette = {Rgb(0, 0, 0), Rgb(200, 10, 10), Rgb(10, 200, 10), Rgb(10, 10, 200),
                                           Rgb(90, 90, 90)};
    const int32_t w = 6, h = 4;
    // Expected palette indices, bottom row first; 0 where the code skips.
    const std::vector<int> rows = {1, 1, 1, 2, 3, 4,  //
                                   0, 0, 0, 0, 0, 0,  // left by the move
                                   0, 0, 2, 3, 4, 0,  //
                                   4, 4, 4, 4, 0, 0};
    const std::vector<uint8_t> rle8 = {3, 1, 0, 3, 2, 3, 4, 0,  // run, literal of 3 (padded)
                                       0, 0,                    // end of row 0
                                       0, 2, 2, 1,              // move right 2, up 1: row 2, x 2
                                       0, 3, 2, 3, 4, 0,        // literal
                                       0, 0, 4, 4, 9, 9,        // end of row 2; run of 4; run beyond the row cut
                                       0, 1};
    const std::vector<uint8_t> rle4 = {3, 0x11, 0, 3, 0x23, 0x40, // run, literal of 3 nibbles in 2 bytes
                                       0, 0, 0, 2, 2, 1,  //
                                       0, 3, 0x23, 0x40, 0, 0, 4, 0x44, 9, 0x99, 0, 1};
    for (int bits : {8, 4}) {
        SCOPED_TRACE(bits);
        int32_t rw = 0, rh = 0;
        const std::vector<uint32_t> colours =
            ReadColours(BmpBytes(w, h, bits, bits == 8 ? 1 : 2, {}, palette, bits == 8 ? rle8 : rle4), "rle.bmp", rw, rh);
        ASSERT_EQ(colours.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(colours[i], palette[static_cast<size_t>(rows[i])]) << i;
    }
}

TEST(BmpVariants, RunLengthCodeReachingPastItsBytesIsRefused)
{
    const std::vector<uint32_t> palette = {0, Rgb(1, 2, 3)};
    for (const std::vector<uint8_t>& code : {std::vector<uint8_t>{0, 5, 1, 1}, std::vector<uint8_t>{2, 1, 0, 2, 5}}) {
        const std::string path = TestTempPath("rle-cut.bmp");
        WriteBytes(path, BmpBytes(4, 2, 8, 1, {}, palette, code));
        std::unique_ptr<Dib> dib;
        EXPECT_STREQ(ReadBmpFile(path.c_str(), dib), kImageDecodeFailed);
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
