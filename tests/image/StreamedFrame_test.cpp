// Frames opened so that their rows come from the file on demand: a PNG that
// is not interlaced and a JPEG stream, with the facts and the metadata report
// of the whole-frame reader; asked for its array such a frame is read whole
// and equals the frame the whole-frame reader gives; a bad-pixel map, an
// interlaced PNG or another kind of file are opened whole.
#include "image/ImageFileIter.h"

#include "ExifFixture.h"
#include "ImageFileTestUtil.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/NewStr.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/JpegReader.h"
#include "image/PngReader.h"
#include "image/PngWriter.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

using namespace exiftest;
using namespace imagetest;

// A 16-bit colour frame: a gradient with a bright patch and a hot pixel.
Arry GradientFrame(int w, int h)
{
    Arry a;
    MakeImage(a, w, h, [&](int32_t x, int32_t y) {
        const bool patch = x > w / 3 && x < w / 2 && y > h / 3 && y < h / 2;
        uint16_t v = uint16_t(800 + 90 * x + 40 * y + (patch ? 20000 : 0));
        if (x == 5 && y == 7)
            v = 65535;
        return dRGB16Pixel(v, uint16_t(v / 2), uint16_t(v / 3));
    });
    return a;
}

std::string StreamedText(ImageFileIter& it)
{
    return it.infoText && it.infoText->Text() ? it.infoText->Text() : "";
}

}  // namespace

TEST(StreamedFrame, PngRowsOnDemandAndTheWholeArrayWhenAsked)
{
    const std::string path = TestTempPath("verlauf.png");
    ASSERT_EQ(WritePngImage(path.c_str(), GradientFrame(57, 43), true, false, false), nullptr);
    ImageFileIter whole;
    ASSERT_TRUE(whole.Open(path.c_str(), 0, true, 1)) << whole.ErrorText();
    ImageFileIter rows;
    ASSERT_TRUE(rows.OpenStreamed(path.c_str(), 1)) << rows.ErrorText();
    ASSERT_TRUE(rows.StreamsRows());
    EXPECT_EQ(rows.width, 57);
    EXPECT_EQ(rows.height, 43);
    EXPECT_EQ(rows.is16Bit, whole.is16Bit);
    EXPECT_EQ(rows.channels, whole.channels);
    EXPECT_EQ(rows.formatCode, whole.formatCode);
    EXPECT_EQ(rows.RowsHeld(), 1u);
    // Row 30 from the top through the file-order cursor.
    Arr2DIter cursor;
    ASSERT_TRUE(rows.InitFileOrderCursor(cursor));
    ASSERT_TRUE(rows.MakeRowAvailable(30));
    EXPECT_EQ(PixelBits(*whole.GetArray(), 9, 42 - 30), [&] {
        uint64_t v = 0;
        std::memcpy(&v, cursor.SetPos(9, 30), sizeof v);
        return v;
    }());
    // A row above the last one read opens the file again.
    ASSERT_TRUE(rows.MakeRowAvailable(2));
    uint64_t again = 0;
    std::memcpy(&again, cursor.SetPos(9, 2), sizeof again);
    EXPECT_EQ(again, PixelBits(*whole.GetArray(), 9, 40));
    // Asked for its array, the frame is read whole.
    const Arry* a = rows.GetArray();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(rows.StreamsRows());
    EXPECT_EQ(rows.RowsHeld(), 43u);
    for (int y = 0; y < 43; ++y)
        for (int x = 0; x < 57; ++x)
            ASSERT_EQ(PixelBits(*a, x, y), PixelBits(*whole.GetArray(), x, y)) << x << "," << y;
}

TEST(StreamedFrame, JpegKeepsTheMetadataReportOfTheWholeFrameReader)
{
    Ifd ifd0;
    ifd0.Ascii(0x010F, "Morwent").Ascii(0x0110, "Sternkamera 9");
    const std::string path = TestTempPath("mit_exif.jpg");
    WriteBytes(path, WithSections(EncodeJpeg(40, 24, 3, false), {Section(0xE1, ExifBody(ifd0))}));
    NewStr wholeText, rowsText;
    ImageFileIter whole, rows;
    whole.infoText = &wholeText;
    rows.infoText = &rowsText;
    ASSERT_TRUE(whole.Open(path.c_str(), 0, true, 1)) << whole.ErrorText();
    ASSERT_TRUE(rows.OpenStreamed(path.c_str(), 1)) << rows.ErrorText();
    EXPECT_TRUE(rows.StreamsRows());
    EXPECT_NE(StreamedText(whole).find("Sternkamera 9"), std::string::npos) << StreamedText(whole);
    EXPECT_EQ(StreamedText(rows), StreamedText(whole));
    const Arry* a = rows.GetArray();
    ASSERT_NE(a, nullptr);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(PixelBits(*a, x, y), PixelBits(*whole.GetArray(), x, y)) << x << "," << y;
}

// Frames that cannot stream are opened whole, with the same result.
TEST(StreamedFrame, OtherFramesAreOpenedWhole)
{
    const std::string png = TestTempPath("karte.png");
    ASSERT_EQ(WritePngImage(png.c_str(), GradientFrame(20, 12), true, false, false), nullptr);
    const std::string fits = TestTempPath("flach.fits");
    ASSERT_EQ(WriteFitsPlanes(fits.c_str(), 20, 12, 1, false, false, [](int, void* samples) {
                  auto* s = static_cast<uint16_t*>(samples);
                  for (int i = 0; i < 240; ++i)
                      s[i] = uint16_t(1000 + 7 * i);
              }, "flach"),
              nullptr);
    // A bad-pixel map (no pixels listed, margins 0) works on the whole frame.
    Arry map;
    map.Init1D(ArryElemType::Double, 1);
    ImageFileIter mapped;
    mapped.SetBadPixelMap(&map);
    ASSERT_TRUE(mapped.OpenStreamed(png.c_str(), 1)) << mapped.ErrorText();
    EXPECT_FALSE(mapped.StreamsRows());
    EXPECT_EQ(mapped.RowsHeld(), 12u);
    ImageFileIter other;
    ASSERT_TRUE(other.OpenStreamed(fits.c_str(), 1)) << other.ErrorText();
    EXPECT_FALSE(other.StreamsRows());
    EXPECT_EQ(other.Columns(), 20u);
    // A file that is not there gives the reader's text.
    ImageFileIter missing;
    EXPECT_FALSE(missing.OpenStreamed(TestTempPath("fehlt.png").c_str(), 66));
    EXPECT_STRNE(missing.ErrorText(), "");
}

namespace {

// bytes with insert placed before its last `tail` bytes (the end marker or
// chunk).
std::vector<uint8_t> InsertBeforeEnd(std::vector<uint8_t> bytes, size_t tail, const std::vector<uint8_t>& insert)
{
    bytes.insert(bytes.end() - static_cast<long>(tail), insert.begin(), insert.end());
    return bytes;
}

std::vector<uint8_t> GoodPng()
{
    const std::string path = TestTempPath("heil.png");
    EXPECT_EQ(WritePngImage(path.c_str(), GradientFrame(37, 29), true, false, false), nullptr);
    return ReadBytes(path);
}

std::vector<uint8_t> GoodJpeg()
{
    return EncodeJpeg(40, 24, 3, false);
}

struct EndDamage {
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    const char* ext;
    const char* text; // what both roads say; null: both read the file
};

void PrintTo(const EndDamage& c, std::ostream* os) { *os << c.name; }

const EndDamage kEndDamages[] = {
    {"JpegWhole", GoodJpeg, ".jpg", nullptr},
    {"JpegBogusHuffmanTable",
     [] {
         std::vector<uint8_t> dht = {0xFF, 0xC4, 0x00, 0x13, 0x10};
         dht.insert(dht.end(), 16, 0xFF);
         return InsertBeforeEnd(GoodJpeg(), 2, dht);
     },
     ".jpg", kJpegReadErrorText},
    {"JpegUnsupportedMarker", [] { return InsertBeforeEnd(GoodJpeg(), 2, {0xFF, 0xC8, 0x00, 0x04, 0x00, 0x00}); },
     ".jpg", kJpegReadErrorText},
    {"JpegSecondSoi", [] { return InsertBeforeEnd(GoodJpeg(), 2, {0xFF, 0xD8}); }, ".jpg", kJpegReadErrorText},
    {"JpegSecondSof",
     [] {
         const std::vector<uint8_t> j = GoodJpeg();
         size_t p = 2;
         while (p + 4 < j.size() && !(j[p] == 0xFF && j[p + 1] == 0xC0))
             p += 2 + (size_t(j[p + 2]) << 8 | j[p + 3]);
         const size_t n = 2 + (size_t(j[p + 2]) << 8 | j[p + 3]);
         return InsertBeforeEnd(j, 2, std::vector<uint8_t>(j.begin() + long(p), j.begin() + long(p + n)));
     },
     ".jpg", kJpegReadErrorText},
    {"PngWhole", GoodPng, ".png", nullptr},
    {"PngChunkRunningPastTheEnd",
     [] { return InsertBeforeEnd(GoodPng(), 12, {0, 1, 0, 0, 't', 'E', 'X', 't', 'K', 'o', 'm'}); }, ".png",
     kPngReadErrorText},
    {"PngEndChunkWithBadChecksum",
     [] {
         std::vector<uint8_t> b = GoodPng();
         b.back() ^= 0x5A;
         return b;
     },
     ".png", kPngReadErrorText},
    {"PngCutBeforeItsEndChunk",
     [] {
         std::vector<uint8_t> b = GoodPng();
         b.resize(b.size() - 12);
         return b;
     },
     ".png", kPngReadErrorText},
};

class StreamedEnd : public ::testing::TestWithParam<EndDamage> {};

}  // namespace

// Damage behind the image data (a bad table or marker after a JPEG's scan,
// a broken chunk after a PNG's image data): opening the frame whole and
// reading it row by row refuse the same files with the same text, and both
// read the same files.
TEST_P(StreamedEnd, RowByRowRefusesWhatOpeningRefuses)
{
    const EndDamage& c = GetParam();
    const std::string path = TestTempPath(std::string("ende-") + c.name + c.ext);
    WriteBytes(path, c.bytes());
    ImageFileIter whole;
    const bool opened = whole.Open(path.c_str(), 0, true, FileKindUnknown);
    EXPECT_EQ(opened, c.text == nullptr) << whole.ErrorText();
    if (c.text) {
        EXPECT_STREQ(whole.ErrorText(), c.text);
    }

    ImageFileIter rows;
    ASSERT_TRUE(rows.OpenStreamed(path.c_str(), FileKindUnknown)) << rows.ErrorText();
    ASSERT_TRUE(rows.StreamsRows());
    bool read = true;
    for (int32_t k = 0; k < rows.height && read; ++k)
        read = rows.MakeRowAvailable(uint32_t(k));
    EXPECT_EQ(read, c.text == nullptr);
    if (c.text) {
        EXPECT_STREQ(rows.ErrorText(), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StreamedEnd, ::testing::ValuesIn(kEndDamages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace ORV_UNITY_ID
