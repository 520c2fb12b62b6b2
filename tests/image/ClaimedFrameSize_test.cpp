// Tiny files that claim huge frames are refused before any frame is made:
// run-length BMPs beyond their cap, TIFFs whose strips lie outside the file
// or whose bytes cannot give the claimed frame in their encoding.
#include "image/ImageFileIter.h"

#include "ImageFileTestUtil.h"
#include "image/BmpFile.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, uint16_t(v));
    Put16(b, uint16_t(v >> 16));
}

// A run-length BMP of the claimed size whose code ends at once.
std::vector<uint8_t> RleBmp(int32_t w, int32_t h, int bits, uint32_t colours)
{
    std::vector<uint8_t> b;
    const uint32_t offset = 14 + 40 + 4 * colours;
    Put16(b, 0x4D42);
    Put32(b, offset + 2);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    Put16(b, 1);
    Put16(b, uint16_t(bits));
    Put32(b, bits == 8 ? 1 : 2);
    Put32(b, 0);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colours);
    Put32(b, 0);
    for (uint32_t i = 0; i < colours; ++i)
        Put32(b, i * 0x010101u);
    b.push_back(0); // end of the bitmap
    b.push_back(1);
    return b;
}

struct TiffClaim {
    uint32_t width, height;
    uint16_t compression;
    uint32_t stripOffset; // 0: the data after the directory
    uint32_t stripBytes;
    uint32_t dataBytes;   // bytes of data written
};

// A one-strip grey TIFF (8 bits) with the given claim.
std::vector<uint8_t> TinyTiff(const TiffClaim& c)
{
    std::vector<uint8_t> b = {'I', 'I', 42, 0};
    Put32(b, 8);
    const uint16_t n = 9;
    const uint32_t data = 8 + 2 + 12 * n + 4;
    Put16(b, n);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        Put16(b, tag);
        Put16(b, type);
        Put32(b, 1);
        if (type == 3) {
            Put16(b, uint16_t(value));
            Put16(b, 0);
        } else {
            Put32(b, value);
        }
    };
    entry(256, 4, c.width);
    entry(257, 4, c.height);
    entry(258, 3, 8);
    entry(259, 3, c.compression);
    entry(262, 3, 1);
    entry(273, 4, c.stripOffset ? c.stripOffset : data);
    entry(277, 3, 1);
    entry(278, 4, c.height);
    entry(279, 4, c.stripBytes);
    Put32(b, 0);
    b.resize(b.size() + c.dataBytes, 0);
    return b;
}

struct ClaimCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* ext;
    size_t size; // the file's length as the fuzzing found it (0: any)
};

void PrintTo(const ClaimCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClaimedFrameSize : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(ClaimedFrameSize, IsRefusedBeforeTheFrameIsMade)
{
    const ClaimCase& c = GetParam();
    if (c.size) {
        ASSERT_EQ(c.bytes.size(), c.size);
    }
    const std::string path = TestTempPath(std::string(c.name) + c.ext);
    WriteBytes(path, c.bytes);
    for (const bool asArray : {true, false}) {
        ImageFileIter it;
        EXPECT_FALSE(it.Open(path.c_str(), 0, asArray, 1)) << asArray;
        EXPECT_STRNE(it.ErrorText(), "") << asArray;
    }
}

const ClaimCase kClaims[] = {
    {"Rle8Huge", RleBmp(16384, 16384, 8, 256), ".bmp", 1080},
    {"Rle4Huge", RleBmp(16384, 16384, 4, 12), ".bmp", 104},
    {"Rle8OneRowPastTheCap", RleBmp(4097, 4096, 8, 256), ".bmp", 0},
    {"TiffPlainShortStrip", TinyTiff({16384, 16384, 1, 0, 64, 64}), ".tif", 186},
    {"TiffStripPastTheEnd", TinyTiff({64, 64, 1, 100000, 4096, 52}), ".tif", 0},
    {"TiffStripBytesPastTheEnd", TinyTiff({64, 64, 1, 0, 4096, 52}), ".tif", 0},
    {"TiffDeflateBeyondItsDensest", TinyTiff({16384, 16384, 8, 0, 64, 64}), ".tif", 186},
    {"TiffPackBitsBeyondItsDensest", TinyTiff({4096, 4096, 32773, 0, 52, 52}), ".tif", 0},
    {"TiffLzwBeyondItsDensest", TinyTiff({16384, 16384, 5, 0, 12374, 12374}), ".tif", 12496},
    {"TiffDeflateFirstStripUnreadable", TinyTiff({256, 256, 8, 0, 1000, 1000}), ".tif", 0},
};

INSTANTIATE_TEST_SUITE_P(Table, ClaimedFrameSize, ::testing::ValuesIn(kClaims),
                         [](const auto& info) { return std::string(info.param.name); });

// The deflate bytes of one strip of rows x width zero samples, as libtiff
// encodes them.
std::vector<uint8_t> DeflateZeroStrip(uint32_t width, uint32_t rows)
{
    const std::string path = TestTempPath("deflate-strip.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);
    std::vector<uint8_t> zeros(size_t(width) * rows, 0);
    TIFFWriteEncodedStrip(t, 0, zeros.data(), tmsize_t(zeros.size()));
    TIFFClose(t);
    t = TIFFOpen(path.c_str(), "r");
    std::vector<uint8_t> raw(size_t(TIFFRawStripSize(t, 0)));
    TIFFReadRawStrip(t, 0, raw.data(), tmsize_t(raw.size()));
    TIFFClose(t);
    return raw;
}

struct StripCase {
    const char* name;
    uint32_t width, height, rowsPerStrip;
    // Bytes of strip i: 0 the true deflate stream of its zero rows, else
    // that many bytes of junk.
    std::vector<uint32_t> strips;
    bool opens;
};

// Deflate strips that together could give the frame (8000 x 8000 grey from
// about 70 KB at 1032 : 1) while most of them are ten bytes long: each strip
// is held to its own rows, and the frame is refused before it is made, with
// the strip named as the damage (a decoding failure names libtiff's error).
TEST(ClaimedFrameSize, EachDeflateStripMustHoldItsRows)
{
    const std::vector<uint32_t> junkTail = {0, 60000, 10, 10, 10, 10, 10, 10};
    const StripCase cases[] = {
        {"MostStripsTenBytes", 8000, 8000, 1000, junkTail, false},
        {"SixStripsFiveBytes", 4000, 4000, 500, {0, 30000, 5, 5, 5, 5, 5, 5}, false},
        {"EveryStripWhole", 64, 64, 16, {0, 0, 0, 0}, true},
        {"ShortLastStripWhole", 64, 60, 16, {0, 0, 0, 0}, true},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TestTempPath(std::string("strips-") + c.name + ".tif");
        TIFF* t = TIFFOpen(path.c_str(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, c.width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, c.height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
        for (size_t i = 0; i < c.strips.size(); ++i) {
            const uint32_t rows = std::min(c.rowsPerStrip, c.height - uint32_t(i) * c.rowsPerStrip);
            std::vector<uint8_t> bytes = c.strips[i] ? std::vector<uint8_t>(c.strips[i], 0x5A) : DeflateZeroStrip(c.width, rows);
            ASSERT_EQ(TIFFWriteRawStrip(t, uint32_t(i), bytes.data(), tmsize_t(bytes.size())), tmsize_t(bytes.size()));
        }
        TIFFClose(t);
        ASSERT_LT(ReadBytes(path).size(), size_t(1) << 20);
        ImageFileIter it;
        EXPECT_EQ(it.Open(path.c_str(), 0, true, 1), c.opens) << it.ErrorText();
        if (!c.opens) {
            EXPECT_STREQ(it.ErrorText(), "Fehler beim Lesen eines TIFF-Bildes!\n(Strip)");
        }
    }
}

// A run-length BMP at the cap still opens.
TEST(ClaimedFrameSize, RleAtTheCapOpens)
{
    const std::string path = TestTempPath("rle-cap.bmp");
    WriteBytes(path, RleBmp(4096, 4096, 8, 256));
    BmpHeader header;
    EXPECT_EQ(ReadBmpInfo(path.c_str(), header), nullptr);
    EXPECT_EQ(uint64_t(header.width) * uint64_t(header.height), kMaxRleBmpPixels);
}

} // namespace

}  // namespace ORV_UNITY_ID
