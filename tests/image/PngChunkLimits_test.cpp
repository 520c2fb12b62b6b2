// PNG chunks whose declared length the file cannot hold: libpng would
// allocate and clear the length before it finds the end of the file
// (gigabytes for a file of 44 bytes). Each is read in a child process and
// must give the read error within a small memory bound; a file whose text
// chunks are real (one of them inflating to more than the file's size)
// reads to the pixels of the same file without them.
#include "image/PngReader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/ImageFileTestUtil.h"
#include "image/ImageFrame.h"
#include "image/PngWriter.h"
#include "support/BoundedChild.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

constexpr size_t kAfterHeader = 8 + 25; // the signature and IHDR
constexpr long kMemoryBoundKb = 64 * 1024;

void PutBig(std::vector<uint8_t>& to, uint32_t v)
{
    for (int k = 3; k >= 0; --k)
        to.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A chunk of the type and data, with its CRC.
std::vector<uint8_t> Chunk(const char* type, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> chunk;
    PutBig(chunk, static_cast<uint32_t>(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uint32_t crc = static_cast<uint32_t>(::crc32(::crc32(0, nullptr, 0), &chunk[4], static_cast<uInt>(4 + data.size())));
    PutBig(chunk, crc);
    return chunk;
}

std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A grey sky of 40 x 30 (a gradient, a star, a hot pixel), written by the
// program.
std::vector<uint8_t> SkyPng()
{
    Arry image;
    MakeImage(image, 40, 30, [](int32_t x, int32_t y) {
        const int star = (x - 12) * (x - 12) + (y - 9) * (y - 9) < 6 ? 30000 : 0;
        const auto v = static_cast<uint16_t>(4000 + 90 * x + 40 * y + star + (x == 30 && y == 20 ? 25000 : 0));
        return dRGB16Pixel(v, v, v, 0);
    });
    const std::string path = TestTempPath("chunk-limits-sky.png");
    EXPECT_EQ(WritePngImage(path.c_str(), image, true, false, false), nullptr);
    return ReadBytes(path);
}

// The bytes with chunk put after IHDR.
std::vector<uint8_t> WithChunk(std::vector<uint8_t> bytes, const std::vector<uint8_t>& chunk)
{
    bytes.insert(bytes.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return bytes;
}

// What reading the file gives in a child: the error text, or "gelesen"
// and a hash of every pixel word.
boundedchild::Outcome ReadInChild(const std::string& path)
{
    return boundedchild::Run([&] {
        ImageFrame frame;
        if (!ReadPngFrame(path.c_str(), frame, true))
            return std::string(frame.errorText);
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = 0; y < frame.TargetHeight(); ++y)
            for (int32_t x = 0; x < frame.TargetWidth(); ++x)
                hash = (hash ^ PixelBits(frame.array, x, y)) * 1099511628211ull;
        return "gelesen " + std::to_string(frame.TargetWidth()) + " x " + std::to_string(frame.TargetHeight()) +
               " " + std::to_string(hash);
    });
}

// A file of 44 bytes whose chunk after IHDR declares length bytes of type
// and holds three: refused at once, whatever the type, without the length
// allocated.
TEST(PngChunkLimits, ChunkLongerThanTheFileIsRefusedAtOnce)
{
    const std::vector<uint8_t> sky = SkyPng();
    ASSERT_GT(sky.size(), kAfterHeader);
    const struct {
        const char* type;
        uint32_t length;
    } cases[] = {{"tEXt", 0x7FFFFFFF}, {"sPLT", 0x7FFFFFFF}, {"zTXt", 1u << 30},
                 {"iTXt", 1u << 28},   {"tEXt", 1u << 28},   {"iCCP", 1u << 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.length));
        std::vector<uint8_t> bytes(sky.begin(), sky.begin() + kAfterHeader);
        PutBig(bytes, c.length);
        bytes.insert(bytes.end(), c.type, c.type + 4);
        bytes.insert(bytes.end(), {'K', 'e', 'y'});
        ASSERT_EQ(bytes.size(), 44u);
        const std::string path = TestTempPath("chunk-limits-hostile.png");
        WriteBytes(path, bytes);
        const boundedchild::Outcome out = ReadInChild(path);
        ASSERT_TRUE(out.finished) << "the read ended the process";
        EXPECT_EQ(out.text, kPngReadErrorText);
        EXPECT_LT(out.peakGrowthKb, kMemoryBoundKb);
    }
}

// Text chunks as other programs write them (a comment, XMP in iTXt, a
// compressed text of 2 MB that inflates far past the file's size) do not
// change the pixels read.
TEST(PngChunkLimits, RealTextChunksReadAsWithout)
{
    const std::vector<uint8_t> sky = SkyPng();
    const std::string plainPath = TestTempPath("chunk-limits-plain.png");
    WriteBytes(plainPath, sky);
    const boundedchild::Outcome plain = ReadInChild(plainPath);
    ASSERT_TRUE(plain.finished);
    ASSERT_EQ(plain.text.compare(0, 8, "gelesen "), 0) << plain.text;

    std::vector<uint8_t> comment = Text("Comment");
    comment.push_back(0);
    const std::vector<uint8_t> words = Text("Belichtung 120 s, Filter L");
    comment.insert(comment.end(), words.begin(), words.end());
    std::vector<uint8_t> xmp = Text("XML:com.adobe.xmp");
    xmp.insert(xmp.end(), {0, 0, 0, 0, 0});
    const std::vector<uint8_t> packet = Text("<x:xmpmeta xmlns:x='adobe:ns:meta/'>" + std::string(3000, ' ') +
                                             "</x:xmpmeta>");
    xmp.insert(xmp.end(), packet.begin(), packet.end());
    // 2 MB of log text, deflated.
    std::string log;
    while (log.size() < (size_t(2) << 20))
        log += "frame " + std::to_string(log.size() % 977) + " stacked\n";
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(log.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    ASSERT_EQ(compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(log.data()),
                        static_cast<uLong>(log.size()), 9),
              Z_OK);
    packed.resize(packedSize);
    std::vector<uint8_t> ztxt = Text("Log");
    ztxt.insert(ztxt.end(), {0, 0});
    ztxt.insert(ztxt.end(), packed.begin(), packed.end());

    std::vector<uint8_t> bytes = WithChunk(sky, Chunk("zTXt", ztxt));
    bytes = WithChunk(bytes, Chunk("iTXt", xmp));
    bytes = WithChunk(bytes, Chunk("tEXt", comment));
    ASSERT_LT(bytes.size(), log.size());
    const std::string path = TestTempPath("chunk-limits-texts.png");
    WriteBytes(path, bytes);
    const boundedchild::Outcome out = ReadInChild(path);
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(out.text, plain.text);
}

}  // namespace

}  // namespace ORV_UNITY_ID
