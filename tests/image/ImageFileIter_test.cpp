/*
 * Checks how an image file becomes a pixel source: opening by content or by a forced kind, reading
 * size and depth alone, failing with a fixed German text, and applying a bad-pixel map with crop
 * margins. The helpers write small BMP files with predictable colours and read single pixels back
 * through the iterator. Pixel rows count from the bottom throughout, while the colour lists and
 * the bad-pixel positions count from the top, so the tests convert between the two. A map has to
 * be set before Open, because the expected sizes are those found right after it.
 */
#include "image/ImageFileIter.h"

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "data/UnknownFile.h"
#include "image/BadPixelMap.h"
#include "image/BmpFile.h"
#include "image/Dib.h"
#include "image/ImageFixtures.h"
#include "image/dRGB16Pixel.h"
#include "support/TestEnv.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace ORV_UNITY_ID {

namespace {

// Builds a map from bad pixels and margins together. An empty list is allowed and gives a map that
// only crops. The cursor is constructed on the same array that Build then fills.
Arry MapOf(const std::vector<BadPixel>& list, CropMargins crop)
{
    Arry map;
    BadPixelCursor(map).Build(list, &crop, map);
    return map;
}

// A w x h 24-bit BMP whose pixel (x, y) (y from the bottom) has red x,
// green y and blue x + y.
std::string WriteGradientBmp(const std::string& name, int w, int h)
{
    // The bytes of a 24-bit pixel lie in the order blue, green, red. Blue is cut to 8 bits, so x +
    // y must stay below 256 for the expected colours to hold; the largest picture here, 100 x 80,
    // reaches 99 + 79 = 178.
    auto dib = Dib::Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = dib->Row(y) + 3 * x;
            p[0] = static_cast<uint8_t>(x + y);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x);
        }
    const std::string path = TestTempPath(name);
    // A null result means success. A failed write is recorded, but the path is still returned, so
    // the caller's Open then fails as well.
    EXPECT_EQ(WriteBmpFile(*dib, path.c_str()), nullptr);
    return path;
}

// Moves the iterator's cursor as a side effect. EXPECT is used since ASSERT can't return from a
// function that has a result.
dRGB16Pixel PixelAt(ImageFileIter& it, uint32_t x, uint32_t y)
{
    dRGB16Pixel px;
    EXPECT_NE(it.SetPos(x, y), nullptr);
    it.GetPixel(px);
    return px;
}

struct DepthInfo {
    int bmpBits;
    int channels;
    // Negative for the 4- and 8-bit cases, and per channel for the deeper ones: 5 for the 16-bit
    // file, 8 for both 24 and 32 bits.
    int bits;
};

// GoogleTest finds this by the argument's namespace, so it must stay in the same namespace as
// DepthInfo.
void PrintTo(const DepthInfo& d, std::ostream* os) { *os << d.bmpBits << " bit BMP"; }

class IterBmpDepth : public ::testing::TestWithParam<DepthInfo> {};

TEST_P(IterBmpDepth, OpensToTheSameColoursAsArrayAndAsBitmap)
{
    const DepthInfo d = GetParam();
    const std::string name = "bmp" + std::to_string(d.bmpBits);
    const auto expected = FixtureColours(name + ".txt");
    for (bool asArray : {true, false}) {
        ImageFileIter it;
        ASSERT_TRUE(it.Open(ImageFixturePath(name + ".bmp").c_str(), 0, asArray, FileKindUnknown))
            << it.ErrorText();
        EXPECT_STREQ(it.ErrorText(), "");
        EXPECT_EQ(it.errorCode, 0);
        EXPECT_EQ(it.formatCode, kFormatBmp);
        EXPECT_EQ(it.channels, d.channels);
        EXPECT_EQ(it.bits, d.bits);
        EXPECT_EQ(it.width, kFixtureWidth);
        EXPECT_EQ(it.height, kFixtureHeight);
        // The source is still a bitmap after Open even when an array was asked for, so the array
        // pass converts it explicitly before comparing pixels.
        EXPECT_EQ(it.SourceKind(), uint32_t(kSourceBitmap));
        if (asArray) {
            ASSERT_NE(it.MakeOwnedArray(), nullptr);
        }
        for (int y = 0; y < kFixtureHeight; ++y) {
            for (int x = 0; x < kFixtureWidth; ++x) {
                // The list starts with the top row and y with the bottom one, so y = 0 reads the
                // list's last row.
                FixtureColour e = expected[(kFixtureHeight - 1 - y) * kFixtureWidth + x];
                if (d.bmpBits == 16) { // 5-bit values widened with their top bits repeated
                    // For example 200 keeps its upper five bits (200) and gets 200 >> 5 = 6 in the
                    // lower three, giving 206.
                    const auto widen = [](int v) { return (v >> 3 << 3) | (v >> 5); };
                    e = {widen(e.r), widen(e.g), widen(e.b)};
                }
                // An 8-bit value fills the high byte of a 16-bit channel: 206 becomes 0xCE00.
                // Bits() compares the fourth word too, not just the colours.
                const dRGB16Pixel want(uint16_t(e.r << 8), uint16_t(e.g << 8), uint16_t(e.b << 8));
                EXPECT_EQ(PixelAt(it, x, y).Bits(), want.Bits()) << x << "," << y << " " << asArray;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, IterBmpDepth,
                         ::testing::Values(DepthInfo{1, 1, 1}, DepthInfo{4, 3, -4}, DepthInfo{8, 3, -8},
                                           DepthInfo{16, 3, 5}, DepthInfo{24, 3, 8}, DepthInfo{32, 3, 8}),
                         PrintedCaseName());

TEST(ImageFileIter, ReadInfoGivesSizeAndDepthWithoutPixels)
{
    ImageFileIter it;
    ASSERT_TRUE(it.ReadInfo(ImageFixturePath("bmp4.bmp").c_str(), 0, FileKindUnknown));
    EXPECT_EQ(it.width, kFixtureWidth);
    EXPECT_EQ(it.height, kFixtureHeight);
    EXPECT_EQ(it.bits, -4);
    EXPECT_EQ(it.formatCode, kFormatBmp);
    // ReadInfo fills the size and depth fields but leaves the iterator without a source, so there
    // are no pixels to read afterwards.
    EXPECT_FALSE(it.HasSource());
}

TEST(ImageFileIter, LongerInfoHeadersAreReadForInfoAndFrame)
{
    // The 24-bit fixture with its 40-byte header grown to the 108 bytes of
    // the fourth header version (the added fields zero).
    std::vector<uint8_t> bytes = FileBytesOf(ImageFixturePath("bmp24.bmp"));
    // The file header takes 14 bytes and the info header 40, so offset 54 is where the pixels of
    // this palette-free file begin. Adding 68 bytes there grows the info header from 40 to 108.
    bytes.insert(bytes.begin() + 54, 68, 0);
    // The three header fields must follow the insertion: the file size at offset 2, the start of
    // the pixels at 10 and the info header's length at 14. The size is taken after the insert, so
    // it includes the 68 bytes.
    PutU32LE(&bytes[2], static_cast<uint32_t>(bytes.size()));
    PutU32LE(&bytes[10], 54 + 68);
    PutU32LE(&bytes[14], 108);
    const std::string path = TestTempPath("v4.bmp");
    WriteFileBytes(path, bytes);
    ImageFileIter it;
    ASSERT_TRUE(it.ReadInfo(path.c_str(), 0, FileKindUnknown));
    EXPECT_EQ(it.width, kFixtureWidth);
    EXPECT_EQ(it.height, kFixtureHeight);
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown));
    const FixtureColour e = FixtureColours("bmp24.txt")[0]; // top left
    EXPECT_EQ(PixelAt(it, 0, kFixtureHeight - 1).Bits(),
              dRGB16Pixel(uint16_t(e.r << 8), uint16_t(e.g << 8), uint16_t(e.b << 8)).Bits());
}

TEST(ImageFileIter, TruncatedBmpFailsWithTheOpenText)
{
    std::vector<uint8_t> bytes = FileBytesOf(ImageFixturePath("bmp24.bmp"));
    // The headers stay whole and only the end of the pixel data is missing, so the failure comes
    // from comparing sizes or reading pixels, not from an unknown format.
    bytes.resize(bytes.size() - 5);
    const std::string path = TestTempPath("short.bmp");
    WriteFileBytes(path, bytes);
    ImageFileIter it;
    EXPECT_FALSE(it.Open(path.c_str(), 0, true, FileKindUnknown));
    EXPECT_STREQ(it.ErrorText(), "Die Bilddatei konnte nicht geöffnet werden!");
    EXPECT_EQ(it.errorCode, -1);
    EXPECT_FALSE(it.HasSource());
    // The info is not reported as success with an empty size either.
    EXPECT_FALSE(it.ReadInfo(path.c_str(), 0, FileKindUnknown));
    EXPECT_STREQ(it.ErrorText(), "Die Bilddatei konnte nicht geöffnet werden!");
}

TEST(ImageFileIter, MissingFileAndDamagedFilesGiveTheirTexts)
{
    ImageFileIter it;
    EXPECT_FALSE(it.Open(TestTempPath("none.bmp").c_str(), 0, true, FileKindUnknown));
    // This text has a hyphen in "Bild-Datei", unlike the one for a truncated BMP. The two are
    // distinct messages and are compared byte by byte.
    EXPECT_STREQ(it.ErrorText(), "Die Bild-Datei konnte nicht geöffnet werden!");
    EXPECT_EQ(it.errorCode, -1);

    const std::string png = TestTempPath("x.png");
    // The eight signature bytes are enough to be recognised as PNG, but no usable chunk follows,
    // so reading has to fail after the kind is settled.
    WriteFileBytes(png, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0});
    EXPECT_EQ(GetFileKind(png.c_str(), nullptr), FileKindPng);
    EXPECT_FALSE(it.Open(png.c_str(), 0, true, FileKindUnknown));
    EXPECT_STREQ(it.ErrorText(), "Kann PNG-Datei nicht lesen!");
    EXPECT_FALSE(it.ReadInfo(png.c_str(), 0, FileKindUnknown));
    EXPECT_STREQ(it.ErrorText(), "Kann PNG-Datei nicht lesen!");
    // A kind given by the caller overrides the content: the same PNG bytes now go to the AVI
    // branch and get its message.
    EXPECT_FALSE(it.Open(png.c_str(), 0, true, FileKindAvi));
    EXPECT_STREQ(it.ErrorText(), "Die AVI-Datei enthält keinen Video-Stream!");
}

TEST(ImageFileIter, ErrorTextsAndNotes)
{
    ImageFileIter it;
    // SetError returns 0xFFFF, the 16-bit pattern of -1, while errorCode holds -1. The first text
    // stays until SetError(nullptr) clears it, so the warning that follows is ignored.
    EXPECT_EQ(it.SetError("kaputt"), 0xFFFF);
    EXPECT_EQ(it.errorCode, -1);
    it.SetErrorIfNone(1, "Warnung");
    EXPECT_STREQ(it.ErrorText(), "kaputt");
    EXPECT_EQ(it.SetError(nullptr), 0);
    EXPECT_EQ(it.errorCode, 0);
    it.SetErrorIfNone(1, "Warnung");
    EXPECT_STREQ(it.ErrorText(), "Warnung");
    EXPECT_EQ(it.errorCode, 1);
    it.SetError(nullptr);
    // A note gives a text without an error code, so a non-empty ErrorText alone does not mean
    // failure. The out-of-memory text then replaces the note.
    it.SetNoteIfNone("Hinweis");
    EXPECT_EQ(it.errorCode, 0);
    EXPECT_STREQ(it.ErrorText(), "Hinweis");
    it.SetOutOfMemory();
    EXPECT_STREQ(it.ErrorText(), "Nicht ausreichend Speicher verfügbar!");
}

TEST(ImageFileIter, CropMarginsGiveTheSizeText)
{
    const std::string path = WriteGradientBmp("grad.bmp", 100, 80);
    const Arry map = MapOf({}, {2, 3, 4, 5});
    ImageFileIter it;
    NewStr info = NewStr::InitCopy("Bild: ");
    it.infoText = &info;
    it.SetBadPixelMap(&map);
    ASSERT_TRUE(it.Open(path.c_str(), 0, false, FileKindUnknown)) << it.ErrorText();
    // The margins are left, right, top and bottom: 100 - 2 - 3 = 95 columns and 80 - 4 - 5 = 71
    // rows. The width and height fields keep the size before the crop.
    EXPECT_EQ(it.Columns(), 95u);
    EXPECT_EQ(it.Rows(), 71u);
    EXPECT_STREQ(info.Text(), "Bild: [95 x 71], Crop(2, 3, 4, 5) aus [100 x 80]");
    EXPECT_EQ(it.width, 100);
    EXPECT_EQ(it.height, 80);
    EXPECT_EQ(it.cropLeft, 2);
    EXPECT_EQ(it.cropBottom, 5);
    // Array row 0 is the picture's bottom row: the bottom margin goes first.
    EXPECT_EQ(PixelAt(it, 0, 0).Bits(), dRGB16Pixel(2 << 8, 5 << 8, 7 << 8).Bits());
    // The last cropped pixel (94, 70) is (94 + 2, 70 + 5) = (96, 75) in the file, so its blue is
    // 171.
    EXPECT_EQ(PixelAt(it, 94, 70).Bits(), dRGB16Pixel(96 << 8, 75 << 8, 171 << 8).Bits());

    // Without margins nothing is appended.
    ImageFileIter plain;
    NewStr none = NewStr::InitCopy("Bild: ");
    plain.infoText = &none;
    ASSERT_TRUE(plain.Open(path.c_str(), 0, true, FileKindUnknown));
    EXPECT_STREQ(none.Text(), "Bild: ");
    EXPECT_EQ(plain.Columns(), 100u);
}

TEST(ImageFileIter, BadPixelsAreRepairedBeforeTheCrop)
{
    const std::string path = WriteGradientBmp("bad.bmp", 9, 7);
    // Picture pixel (4, 2) from the top is array row 4; all channels bad.
    const Arry map = MapOf({{4, 2, 7}}, {1, 1, 1, 1});
    ImageFileIter it;
    it.SetBadPixelMap(&map);
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.Columns(), 7u);
    EXPECT_EQ(it.Rows(), 5u);
    EXPECT_EQ(it.SourceKind(), uint32_t(kSourceOwnedArray));
    // The gradient is linear, so the neighbours' mean is the pixel itself.
    EXPECT_EQ(PixelAt(it, 3, 3).Bits(), dRGB16Pixel(4 << 8, 4 << 8, 8 << 8).Bits());
}

TEST(ImageFileIter, FileKindOfContentAndName)
{
    EXPECT_EQ(GetFileKind(ImageFixturePath("bmp8.bmp").c_str(), nullptr), FileKindBmp);
    EXPECT_EQ(GetFileKind(TestTempPath("missing").c_str(), nullptr), FileKindNone);
    // The preset value is negative, so the later check passes only if the call stored a
    // descriptor. With a handle pointer the file stays open and the caller must close it.
    int handle = -5;
    EXPECT_EQ(GetFileKind(ImageFixturePath("bmp8.bmp").c_str(), &handle), FileKindBmp);
    EXPECT_GT(handle, 0);
    close(handle);
    // A still BMP counts as 0 frames, not 1.
    EXPECT_EQ(GetImageFileFrameCount(ImageFixturePath("bmp8.bmp").c_str(), FileKindUnknown, nullptr), 0);
}

} // namespace

}  // namespace ORV_UNITY_ID
