// AVI videos: one written byte by byte here (RIFF, 24-bit BI_RGB frames,
// key flags in idx1 on two frames only), others encoded through
// libavcodec's own encoders; key-frame lists, frames by position in any
// order against a sequential read, the row order, and the texts of files
// without video, without frames, with an unknown codec or cut short.
#include "image/VideoStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/ImageFileInfo.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileReaders.h"
#include "image/ImageFileTestUtil.h"
#include "image/VideoFixtures.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 12, kH = 6;

// Pixel (x, y) of frame n, y counted from the top row: B, G, R.
void FramePixel(int n, int x, int y, uint8_t bgr[3])
{
    bgr[0] = static_cast<uint8_t>(n * 8 + x);
    bgr[1] = static_cast<uint8_t>(y * 30 + n);
    bgr[2] = static_cast<uint8_t>(200 - n - x - y);
}

void Tag(std::vector<uint8_t>& b, const char* fourcc)
{
    b.insert(b.end(), fourcc, fourcc + 4);
}

void U32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void U16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> c;
    Tag(c, id);
    U32(c, static_cast<uint32_t>(body.size()));
    c.insert(c.end(), body.begin(), body.end());
    if (c.size() % 2)
        c.push_back(0);
    return c;
}

std::vector<uint8_t> List(const char* type, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> l;
    Tag(l, type);
    l.insert(l.end(), body.begin(), body.end());
    return Chunk("LIST", l);
}

struct HandAvi {
    int frames = 30;
    std::vector<int> keys = {10, 20};
    bool audioOnly = false;
    const char* compression = nullptr; // a FourCC instead of BI_RGB
};

std::vector<uint8_t> WriteHandAvi(const HandAvi& a)
{
    const uint32_t rowBytes = (kW * 3 + 3) & ~3u;
    std::vector<uint8_t> avih;
    for (uint32_t v : {40000u, 0u, 0u, 0x10u, uint32_t(a.frames), 0u, 1u, 0u, uint32_t(kW), uint32_t(kH), 0u, 0u, 0u, 0u})
        U32(avih, v);
    std::vector<uint8_t> strh;
    Tag(strh, a.audioOnly ? "auds" : "vids");
    U32(strh, 0);
    for (uint32_t v : {0u, 0u, 0u, 1u, 25u, 0u, uint32_t(a.frames), 0u, 0xFFFFFFFFu, 0u})
        U32(strh, v);
    for (int v : {0, 0, kW, kH})
        U16(strh, static_cast<uint16_t>(v));
    std::vector<uint8_t> strf;
    if (a.audioOnly) {
        for (uint16_t v : {1, 1})
            U16(strf, v);
        U32(strf, 8000);
        U32(strf, 8000);
        U16(strf, 1);
        U16(strf, 8);
    } else {
        U32(strf, 40);
        U32(strf, kW);
        U32(strf, kH);
        U16(strf, 1);
        U16(strf, 24);
        if (a.compression)
            Tag(strf, a.compression);
        else
            U32(strf, 0);
        for (uint32_t v : {rowBytes * kH, 0u, 0u, 0u, 0u})
            U32(strf, v);
    }
    std::vector<uint8_t> strl = Chunk("strh", strh);
    const std::vector<uint8_t> f = Chunk("strf", strf);
    strl.insert(strl.end(), f.begin(), f.end());
    std::vector<uint8_t> hdrl = Chunk("avih", avih);
    const std::vector<uint8_t> sl = List("strl", strl);
    hdrl.insert(hdrl.end(), sl.begin(), sl.end());

    std::vector<uint8_t> movi;
    std::vector<uint8_t> idx;
    for (int n = 0; n < a.frames; ++n) {
        std::vector<uint8_t> data(size_t(rowBytes) * kH, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                // Bottom-up rows: the first stored row is the picture's last.
                FramePixel(n, x, kH - 1 - y, data.data() + size_t(y) * rowBytes + size_t(x) * 3);
        const char* id = a.audioOnly ? "01wb" : "00db";
        Tag(idx, id);
        U32(idx, std::find(a.keys.begin(), a.keys.end(), n) != a.keys.end() ? 0x10 : 0);
        U32(idx, static_cast<uint32_t>(4 + movi.size()));
        U32(idx, static_cast<uint32_t>(data.size()));
        const std::vector<uint8_t> c = Chunk(id, data);
        movi.insert(movi.end(), c.begin(), c.end());
    }
    std::vector<uint8_t> body;
    Tag(body, "AVI ");
    const std::vector<uint8_t> h = List("hdrl", hdrl);
    body.insert(body.end(), h.begin(), h.end());
    const std::vector<uint8_t> m = List("movi", movi);
    body.insert(body.end(), m.begin(), m.end());
    const std::vector<uint8_t> i = Chunk("idx1", idx);
    body.insert(body.end(), i.begin(), i.end());
    return Chunk("RIFF", body);
}

std::string WriteFile(const std::vector<uint8_t>& bytes, const char* name)
{
    const std::string path = TestTempPath(name);
    imagetest::WriteBytes(path, bytes);
    return path;
}

std::vector<int32_t> KeyList(const std::string& path, int* length)
{
    Arry list;
    *length = GetImageFileFrameCount(path.c_str(), FileKindUnknown, &list);
    std::vector<int32_t> keys;
    if (list.IsEmpty())
        return keys;
    const auto* slots = reinterpret_cast<const int32_t*>(list.Data());
    for (int32_t i = 1; i <= slots[0]; ++i)
        keys.push_back(slots[i]);
    return keys;
}

std::vector<uint64_t> FrameBits(ImageFileIter& it)
{
    std::vector<uint64_t> bits;
    const Arry* a = it.GetArray();
    if (!a)
        return bits;
    for (uint32_t x = 0; x < a->GetDimSize(0); ++x)
        for (uint32_t y = 0; y < a->GetDimSize(1); ++y)
            bits.push_back(imagetest::PixelBits(*a, int32_t(x), int32_t(y)));
    return bits;
}

TEST(AviFrames, HandWrittenFileGivesItsFramesAndKeyFrames)
{
    const std::string path = WriteFile(WriteHandAvi(HandAvi{}), "hand.avi");
    ASSERT_EQ(GetFileKind(path.c_str(), nullptr), FileKindAvi);
    int length = 0;
    EXPECT_EQ(KeyList(path, &length), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(length, 30);
    ImageFileIter it;
    ASSERT_TRUE(it.ReadInfo(path.c_str(), 0, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.width, kW);
    EXPECT_EQ(it.height, kH);
    for (int n : {0, 12, 29, 5}) {
        ASSERT_TRUE(it.Open(path.c_str(), n, true, FileKindUnknown)) << n << " " << it.ErrorText();
        EXPECT_EQ(it.formatCode, kFormatAvi);
        const Arry* a = it.GetArray();
        ASSERT_NE(a, nullptr);
        // Array row 0 is the first stored row, the picture's bottom row.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t bgr[3];
                FramePixel(n, x, kH - 1 - y, bgr);
                ASSERT_EQ(imagetest::PixelAt(*a, x, y).Bits(),
                          dRGB16Pixel(uint16_t(bgr[2] << 8), uint16_t(bgr[1] << 8), uint16_t(bgr[0] << 8)).Bits())
                    << n << " " << x << " " << y;
            }
    }
    // The bitmap target takes the same rows.
    ASSERT_TRUE(it.Open(path.c_str(), 7, false, FileKindUnknown)) << it.ErrorText();
    const Arry* a = it.GetArray();
    ASSERT_NE(a, nullptr);
    uint8_t bgr[3];
    FramePixel(7, 3, kH - 1, bgr);
    EXPECT_EQ(imagetest::PixelAt(*a, 3, 0).Red(), bgr[2] << 8);
}

struct EncodedCase {
    const char* name;
    AVCodecID codec;
    AVPixelFormat format;
    int gop;
    std::vector<int32_t> keys; // empty: every frame
};

class EncodedAvi : public ::testing::TestWithParam<EncodedCase> {};

// Frames by position in any order equal the frames of a sequential read.
TEST_P(EncodedAvi, FramesByPositionEqualTheSequentialRead)
{
    const EncodedCase& c = GetParam();
    if (!avcodec_find_encoder(c.codec))
        GTEST_SKIP() << "no encoder";
    const int frames = 40;
    const std::string path = TestTempPath("encoded.avi");
    ASSERT_TRUE(videotest::EncodeAvi(path, c.codec, c.format, kW * 2, kH * 2, frames, c.gop));
    int length = 0;
    std::vector<int32_t> keys = KeyList(path, &length);
    ASSERT_EQ(length, frames);
    std::vector<int32_t> expected = c.keys;
    if (expected.empty())
        for (int32_t n = 0; n < frames; ++n)
            expected.push_back(n);
    EXPECT_EQ(keys, expected);
    std::vector<std::vector<uint64_t>> sequential;
    ImageFileIter it;
    for (int n = 0; n < frames; ++n) {
        ASSERT_TRUE(it.Open(path.c_str(), n, true, FileKindUnknown)) << n << " " << it.ErrorText();
        sequential.push_back(FrameBits(it));
    }
    EXPECT_NE(sequential[3], sequential[4]);
    ImageFileIter jumping;
    for (int n : {37, 3, 38, 39, 12, 0, 21}) {
        ASSERT_TRUE(jumping.Open(path.c_str(), n, true, FileKindUnknown)) << n << " " << jumping.ErrorText();
        EXPECT_EQ(FrameBits(jumping), sequential[size_t(n)]) << n;
    }
    EXPECT_FALSE(jumping.Open(path.c_str(), 99, true, FileKindUnknown));
    EXPECT_STREQ(jumping.ErrorText(), "Kann Video-Frame nicht lesen!");
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, EncodedAvi,
    ::testing::Values(EncodedCase{"Raw", AV_CODEC_ID_RAWVIDEO, AV_PIX_FMT_BGR24, 1, {}},
                      EncodedCase{"Mjpeg", AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P, 1, {}},
                      EncodedCase{"Mpeg4Gop10", AV_CODEC_ID_MPEG4, AV_PIX_FMT_YUV420P, 10, {0, 10, 20, 30}}),
    [](const auto& i) { return std::string(i.param.name); });

struct BadCase {
    const char* name;
    HandAvi avi;
    const char* text;
};

class BadAvi : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadAvi, GivesItsText)
{
    const std::string path = WriteFile(WriteHandAvi(GetParam().avi), "bad.avi");
    ImageFileIter it;
    EXPECT_FALSE(it.Open(path.c_str(), 0, true, FileKindAvi));
    EXPECT_STREQ(it.ErrorText(), GetParam().text);
    int length = -1;
    (void)KeyList(path, &length);
    if (std::strcmp(GetParam().name, "UnknownCodec") != 0) {
        EXPECT_EQ(length, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadAvi,
    ::testing::Values(BadCase{"AudioOnly", HandAvi{3, {}, true, nullptr}, "Die AVI-Datei enthält keinen Video-Stream!"},
                      BadCase{"NoFrames", HandAvi{0, {}, false, nullptr}, "Die AVI-Datei enthält keine Video-Frames!"},
                      BadCase{"UnknownCodec", HandAvi{3, {0}, false, "QQ42"}, "Kann Video-Daten nicht dekodieren!"}),
    [](const auto& i) { return std::string(i.param.name); });

// A file cut inside its frame data reads the frames before the cut.
TEST(AviFrames, CutFileReadsTheFramesBeforeTheCut)
{
    HandAvi a;
    a.keys = {};
    std::vector<uint8_t> bytes = WriteHandAvi(a);
    const size_t frameBytes = 8 + size_t((kW * 3 + 3) & ~3) * kH;
    // Keep the headers and 12 whole frames: the index is gone with the tail.
    const size_t movi = static_cast<size_t>(std::search(bytes.begin(), bytes.end(), "movi", "movi" + 4) - bytes.begin());
    bytes.resize(movi + 4 + 12 * frameBytes + 5);
    const std::string path = WriteFile(bytes, "cut.avi");
    ImageFileIter it;
    for (int n = 0; n < 12; ++n)
        ASSERT_TRUE(it.Open(path.c_str(), n, true, FileKindUnknown)) << n << " " << it.ErrorText();
    EXPECT_FALSE(it.Open(path.c_str(), 12, true, FileKindUnknown));
    EXPECT_STREQ(it.ErrorText(), "Kann Video-Frame nicht lesen!");
}

}  // namespace

}  // namespace ORV_UNITY_ID
