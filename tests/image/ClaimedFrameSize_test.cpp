// Tiny files that claim huge frames are refused before any frame is made:
// run-length BMPs beyond their cap, TIFFs whose strips lie outside the file
// or whose bytes cannot give the claimed frame in their encoding.
#include "image/ImageFileIter.h"

#include "ImageFileTestUtil.h"
#include "image/BmpFile.h"

#include <gtest/gtest.h>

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
