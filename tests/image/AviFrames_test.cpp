// AVI videos: one written byte by byte (RIFF, 24-bit BI_RGB frames,
// key flags in idx1 on two frames only), others encoded through
// libavcodec's own encoders; key-frame lists, frames by position in any
// order against a sequential read, the row order, and the texts of files
// without video, without frames, with an unknown codec or cut short.
#include "image/VideoStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/HandAvi.h"
#include "image/ImageFileInfo.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileReaders.h"
#include "image/ImageFileTestUtil.h"
#include "image/VideoFixtures.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 12, kH = 6;

using videotest::HandAvi;
using videotest::HandAviPixel;
using videotest::WriteHandAvi;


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
                HandAviPixel(n, x, kH - 1 - y, bgr);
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
    HandAviPixel(7, 3, kH - 1, bgr);
    EXPECT_EQ(imagetest::PixelAt(*a, 3, 0).Red(), bgr[2] << 8);
}

struct FrameSize {
    int width, height;
};

class AviFrameSize : public ::testing::TestWithParam<FrameSize> {};

// Frames taller than a band of converted rows, with widths and heights that
// leave columns past the last group of four and rows before and after the
// stretches of whole groups (array columns that share their place within a
// cache line, within 32 bytes, or neither), come out pixel for pixel.
TEST_P(AviFrameSize, EveryPixelLandsInItsPlace)
{
    HandAvi avi;
    avi.width = GetParam().width;
    avi.height = GetParam().height;
    avi.frames = 3;
    avi.keys = {0};
    const std::string path = WriteFile(WriteHandAvi(avi), "sized.avi");
    ImageFileIter it;
    for (int n : {2, 0}) {
        ASSERT_TRUE(it.Open(path.c_str(), n, true, FileKindUnknown)) << n << " " << it.ErrorText();
        const Arry* a = it.GetArray();
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->GetDimSize(0), uint32_t(avi.width));
        ASSERT_EQ(a->GetDimSize(1), uint32_t(avi.height));
        for (int y = 0; y < avi.height; ++y)
            for (int x = 0; x < avi.width; ++x) {
                uint8_t bgr[3];
                HandAviPixel(n, x, avi.height - 1 - y, bgr);
                ASSERT_EQ(imagetest::PixelAt(*a, x, y).Bits(),
                          dRGB16Pixel(uint16_t(bgr[2] << 8), uint16_t(bgr[1] << 8), uint16_t(bgr[0] << 8)).Bits())
                    << n << " " << x << " " << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AviFrameSize,
                         ::testing::Values(FrameSize{133, 70}, FrameSize{128, 68}, FrameSize{67, 129},
                                           FrameSize{70, 136}, FrameSize{7, 1080}, FrameSize{9, 24},
                                           FrameSize{5, 3}, FrameSize{4, 4}),
                         [](const auto& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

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

// A stream header may claim any length; every frame needs at least a chunk
// header, so the count is cut to the file's size / 8 before anything is
// sized by it, and the key-frame list comes from the index that exists.
TEST(AviFrames, LengthBeyondTheFileIsCutToWhatItCanHold)
{
    for (uint32_t claim : {0x7FFFFFFFu, 536870912u, 100000u, 5u}) {
        SCOPED_TRACE(claim);
        HandAvi a;
        a.frames = 3;
        a.keys = {0, 2};
        a.claimedFrames = claim;
        const std::vector<uint8_t> bytes = WriteHandAvi(a);
        const std::string path = WriteFile(bytes, "claim.avi");
        const int expected = static_cast<int>(std::min<uint64_t>(claim, bytes.size() / 8));
        Arry list;
        EXPECT_EQ(GetImageFileFrameCount(path.c_str(), FileKindUnknown, &list), expected);
        ASSERT_EQ(list.GetDimSize(0), uint32_t(expected) + 1);
        const auto* slots = reinterpret_cast<const int32_t*>(list.Data());
        EXPECT_EQ(std::vector<int32_t>(slots, slots + 3), (std::vector<int32_t>{2, 0, 2}));
        ImageFileIter it;
        ASSERT_TRUE(it.Open(path.c_str(), 2, true, FileKindUnknown)) << it.ErrorText();
        EXPECT_FALSE(it.Open(path.c_str(), 4, true, FileKindUnknown));
        EXPECT_STREQ(it.ErrorText(), "Kann Video-Frame nicht lesen!");
    }
}

// A codec that is found but does not open (raw frames of 7 bits) gives its
// text each time it is asked again, and releases what it had made for the
// decoding (the leak checker of the sanitizer build sees any left behind).
TEST(AviFrames, DecoderThatFailsToOpenGivesItsTextEachTime)
{
    HandAvi a;
    a.frames = 3;
    a.bitCount = 7;
    const std::string path = WriteFile(WriteHandAvi(a), "seven-bit.avi");
    ImageFileIter it;
    for (int round = 0; round < 3; ++round)
        for (bool asArray : {true, false}) {
            EXPECT_FALSE(it.Open(path.c_str(), round, asArray, FileKindUnknown));
            EXPECT_STREQ(it.ErrorText(), "Kann Video-Daten nicht dekodieren!");
        }
}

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
