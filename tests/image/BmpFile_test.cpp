/*
 * Runs the BMP reader and writer over fixture files of six bit depths, over damaged copies of them
 * and over one file built by hand. The read and write calls return null on success and an error
 * text on failure, so each check compares the result with nullptr or with kImageDecodeFailed.
 * Damage is applied to a fixture's bytes in memory, written to a temporary path and read back from
 * there. Row 0 of a Dib is the bottom row of the picture, which decides the index arithmetic
 * wherever rows are compared or copied.
 */
#include "image/BmpFile.h"

#include "base/LeBytes.h"
#include "base/Arry.h"
#include "image/Dib.h"
#include "image/DibConvert.h"
#include "image/DibCursor.h"
#include "image/ImageTexts.h"
#include "image/ImageFixtures.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace ORV_UNITY_ID {

namespace {

// The parameter is the bit count. It also picks the fixture, bmpN.bmp with its colour list
// bmpN.txt, so a new depth needs both files.
class BmpDepth : public ::testing::TestWithParam<int> {};

TEST_P(BmpDepth, ReadsTheColoursTheIndependentDecoderSees)
{
    const int bits = GetParam();
    const std::string name = "bmp" + std::to_string(bits);
    std::unique_ptr<Dib> dib;
    ASSERT_EQ(ReadBmpFile(ImageFixturePath(name + ".bmp").c_str(), dib), nullptr);
    ASSERT_EQ(dib->Width(), kFixtureWidth);
    ASSERT_EQ(dib->Height(), kFixtureHeight);
    EXPECT_EQ(dib->BitCount(), bits);

    const auto expected = FixtureColours(name + ".txt");
    ASSERT_EQ(expected.size(), size_t(kFixtureWidth * kFixtureHeight));
    DibCursor c;
    c.InitDib(dib.get());
    // The cursor starts at the bottom row; the list at the top row.
    for (int y = 0; y < kFixtureHeight; ++y) {
        for (int x = 0; x < kFixtureWidth; ++x) {
            ASSERT_NE(c.SetPos(x, y), nullptr);
            const uint32_t colour = c.GetDibColor();
            // Flips the row: cursor row 0 takes the last row of the list, and cursor row
            // kFixtureHeight - 1 takes the first.
            FixtureColour e = expected[(kFixtureHeight - 1 - y) * kFixtureWidth + x];
            if (bits == 16) { // 5-bit values widened with their top bits repeated
                // Keeps the top five bits and fills the low three with the top three. A listed 203
                // becomes 200 | 6 = 206, the same as the 5-bit value 25 widened.
                const auto widen = [](int v) { return (v >> 3 << 3) | (v >> 5); };
                e = {widen(e.r), widen(e.g), widen(e.b)};
            }
            // The cursor's colour has red in the lowest byte, then green, then blue.
            EXPECT_EQ(colour & 0xFF, uint32_t(e.r)) << x << "," << y;
            EXPECT_EQ((colour >> 8) & 0xFF, uint32_t(e.g)) << x << "," << y;
            EXPECT_EQ((colour >> 16) & 0xFF, uint32_t(e.b)) << x << "," << y;
        }
    }
}

TEST_P(BmpDepth, WrittenBackByteIdentical)
{
    const std::string path = ImageFixturePath("bmp" + std::to_string(GetParam()) + ".bmp");
    std::unique_ptr<Dib> dib;
    ASSERT_EQ(ReadBmpFile(path.c_str(), dib), nullptr);
    const std::string out = TestTempPath("roundtrip.bmp");
    ASSERT_EQ(WriteBmpFile(*dib, out.c_str()), nullptr);
    // Comparing whole files also covers what the colour test can't see, such as header fields,
    // unused palette entries and row padding.
    EXPECT_EQ(FileBytesOf(out), FileBytesOf(path));
}

TEST_P(BmpDepth, EveryTruncationGivesTheOpenError)
{
    const std::vector<uint8_t> whole = FileBytesOf(ImageFixturePath("bmp" + std::to_string(GetParam()) + ".bmp"));
    const std::string path = TestTempPath("cut.bmp");
    // Takes every proper prefix, from the empty file to one lacking only its last byte.
    // ReadBmpInfo must refuse them too, so a complete header isn't enough when pixel bytes are
    // missing.
    for (size_t n = 0; n < whole.size(); ++n) {
        WriteFileBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + n));
        std::unique_ptr<Dib> dib;
        EXPECT_STREQ(ReadBmpFile(path.c_str(), dib), kImageDecodeFailed) << n;
        EXPECT_EQ(dib, nullptr);
        BmpHeader h;
        EXPECT_STREQ(ReadBmpInfo(path.c_str(), h), kImageDecodeFailed) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, BmpDepth, ::testing::Values(1, 4, 8, 16, 24, 32));

// One way to spoil a file: apply edits the bytes in place, and what labels the case when a check
// fails.
struct HeaderDamage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
};

TEST(BmpFile, HeaderFieldsThatDoNotFitTheFileAreRefusedBeforeAllocating)
{
    const std::vector<uint8_t> good = FileBytesOf(ImageFixturePath("bmp8.bmp"));
    // Offsets from the file's start: 10 pixel data, 14 header size, 18 width, 22 height, 28 depth,
    // 30 compression, 46 colours used. The most negative height has no positive 32-bit
    // counterpart, so it can't be negated into a row count. With a 40-byte info header the palette
    // starts at 14 + 40 = 54, which puts 60 inside it.
    const HeaderDamage cases[] = {
        {"no BM", [](auto& b) { b[0] = 'X'; }},
        {"huge width", [](auto& b) { PutU32LE(&b[18], 0x7FFFFFFF); }},
        {"huge height", [](auto& b) { PutU32LE(&b[22], 0x40000000); }},
        {"most negative height", [](auto& b) { PutU32LE(&b[22], 0x80000000u); }},
        {"zero width", [](auto& b) { PutU32LE(&b[18], 0); }},
        {"depth 7", [](auto& b) { PutU16LE(&b[28], 7); }},
        {"four-bit run-length code on 8 bits", [](auto& b) { PutU32LE(&b[30], 2); }},
        {"unknown compression", [](auto& b) { PutU32LE(&b[30], 4); }},
        {"too many colours", [](auto& b) { PutU32LE(&b[46], 257); }},
        {"unknown header size", [](auto& b) { PutU32LE(&b[14], 41); }},
        {"bits beyond the end", [](auto& b) { PutU32LE(&b[10], static_cast<uint32_t>(b.size())); }},
        {"bits inside the palette", [](auto& b) { PutU32LE(&b[10], 60); }},
        {"bits offset past the end", [](auto& b) { PutU32LE(&b[10], 0xFFFFFFF0u); }},
        {"huge frame with bits past the end", [](auto& b) {
             // At 8 bits this frame needs 900,000,000 bytes. Added to the offset in 32 bits, that
             // wraps to 899,999,984, so a wrapped sum would hide that the offset itself is past
             // the end.
             PutU32LE(&b[18], 30000);
             PutU32LE(&b[22], 30000);
             PutU32LE(&b[10], 0xFFFFFFF0u);
         }},
    };
    const std::string path = TestTempPath("damaged.bmp");
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so one damage never adds to another.
        std::vector<uint8_t> bytes = good;
        c.apply(bytes);
        WriteFileBytes(path, bytes);
        std::unique_ptr<Dib> dib;
        EXPECT_STREQ(ReadBmpFile(path.c_str(), dib), kImageDecodeFailed) << c.what;
        BmpHeader header;
        EXPECT_STREQ(ReadBmpInfo(path.c_str(), header), kImageDecodeFailed) << c.what;
    }
}

TEST(BmpFile, TopDownRowsAreStoredBottomUp)
{
    std::vector<uint8_t> bytes = FileBytesOf(ImageFixturePath("bmp24.bmp"));
    std::unique_ptr<Dib> bottomUp;
    ASSERT_EQ(ReadBmpFile(ImageFixturePath("bmp24.bmp").c_str(), bottomUp), nullptr);
    // Same rows in the file's other order, announced by a negative height.
    const uint32_t stride = bottomUp->RowBytes();
    const uint32_t offset = GetU32LE(&bytes[10]);
    // Row y of the Dib goes to file row kFixtureHeight - 1 - y, so the bottom row lands last. The
    // stride includes the padding, which moves along with its row.
    for (int y = 0; y < kFixtureHeight; ++y)
        std::copy(bottomUp->Row(y), bottomUp->Row(y) + stride,
                  bytes.begin() + offset + (kFixtureHeight - 1 - y) * stride);
    PutU32LE(&bytes[22], static_cast<uint32_t>(-kFixtureHeight));
    const std::string path = TestTempPath("topdown.bmp");
    WriteFileBytes(path, bytes);
    std::unique_ptr<Dib> dib;
    ASSERT_EQ(ReadBmpFile(path.c_str(), dib), nullptr);
    EXPECT_EQ(dib->Height(), kFixtureHeight);
    // The whole buffers must match, so the order in the file leaves no trace in memory.
    EXPECT_EQ(std::vector<uint8_t>(dib->Bits(), dib->Bits() + dib->BitsSize()),
              std::vector<uint8_t>(bottomUp->Bits(), bottomUp->Bits() + bottomUp->BitsSize()));
}

TEST(BmpFile, FailedWriteKeepsTheOldFile)
{
    std::unique_ptr<Dib> dib;
    ASSERT_EQ(ReadBmpFile(ImageFixturePath("bmp24.bmp").c_str(), dib), nullptr);
    const std::string path = TestTempPath("kept.bmp");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteFileBytes(path, old);
    // Both rounds use the same path, so the old bytes must survive the first failure and then the
    // second.
    for (int n = 1; n <= 2; ++n) {
        EXPECT_NE(WithWriteFault(n, [&] { return WriteBmpFile(*dib, path.c_str()); }), nullptr) << n;
        EXPECT_EQ(FileBytesOf(path), old) << n;
    }
    // The same call succeeds without a fault, which shows that the errors above came from the
    // fault and that an existing file does get replaced.
    EXPECT_EQ(WriteBmpFile(*dib, path.c_str()), nullptr);
    EXPECT_EQ(FileBytesOf(path), FileBytesOf(ImageFixturePath("bmp24.bmp")));
}

TEST(BmpFile, CoreHeaderIsRead)
{
    // A 2 x 1 file with a 12-byte header and a two-entry palette of 3 bytes.
    std::vector<uint8_t> b(14 + 12 + 6 + 4, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutU32LE(&b[2], static_cast<uint32_t>(b.size()));
    // The pixels start at 14 + 12 + 6 = 32. The single row needs two bits, padded to four bytes.
    PutU32LE(&b[10], 32);
    PutU32LE(&b[14], 12);
    // This header holds width and height as 16-bit fields, followed by planes and bit count.
    PutU16LE(&b[18], 2);
    PutU16LE(&b[20], 1);
    PutU16LE(&b[22], 1);
    PutU16LE(&b[24], 1);
    const uint8_t palette[6] = {0x30, 0x20, 0x10, 0x03, 0x02, 0x01}; // B, G, R each
    std::copy(palette, palette + 6, b.begin() + 26);
    b[32] = 0x40; // pixel 0 index 0, pixel 1 index 1
    const std::string path = TestTempPath("core.bmp");
    WriteFileBytes(path, b);
    std::unique_ptr<Dib> dib;
    ASSERT_EQ(ReadBmpFile(path.c_str(), dib), nullptr);
    DibCursor c;
    c.InitDib(dib.get());
    // Entry 0 is stored as B 0x30, G 0x20, R 0x10, and blue goes to the top byte of the colour.
    EXPECT_EQ(c.GetDibColor(), 0x302010u);
    c.Step();
    EXPECT_EQ(c.GetDibColor(), 0x030201u);
}

TEST(BmpFile, MutatedFilesReadCleanlyOrFailWithTheText)
{
    // Seeded byte mutations of every fixture: each file either reads into a
    // DIB whose pixels convert, or fails with the open text; never more.
    std::mt19937 rng(20261213);
    const std::string path = TestTempPath("mutated.bmp");
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        const std::vector<uint8_t> good = FileBytesOf(ImageFixturePath("bmp" + std::to_string(bits) + ".bmp"));
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> bytes = good;
            // One to four edits, which may hit the same byte twice or write the value already
            // there, so a file can stay unchanged.
            const int edits = 1 + static_cast<int>(rng() % 4);
            for (int e = 0; e < edits; ++e) {
                // Mostly the headers, where a wrong value does harm.
                const size_t at = rng() % 2 ? rng() % std::min<size_t>(bytes.size(), 70) : rng() % bytes.size();
                bytes[at] = static_cast<uint8_t>(rng());
            }
            // About one file in eight is also cut. The remainder is below the size, so at least
            // one byte goes and the file may end up empty.
            if (rng() % 8 == 0)
                bytes.resize(rng() % bytes.size());
            WriteFileBytes(path, bytes);
            std::unique_ptr<Dib> dib;
            const char* error = ReadBmpFile(path.c_str(), dib);
            if (error) {
                EXPECT_STREQ(error, kImageDecodeFailed);
                continue;
            }
            Arry a;
            // The colours of an accepted file aren't checked, since an edit may have changed them.
            // What must hold is that conversion succeeds with one element per pixel.
            EXPECT_EQ(DibToImageArray(nullptr, a, *dib, kDibHighBytes), nullptr);
            EXPECT_EQ(a.GetElemCount(), uint64_t(dib->Width()) * uint64_t(dib->Height()));
        }
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
