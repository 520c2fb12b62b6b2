// AVI frames taller and wider than the reader's conversion bands, in the
// decoders' own layouts (packed B, G, R; JPEG's full-range 4:2:0; MPEG-4's
// 4:2:0 with predicted frames): every frame read through the iterator, as an
// array or as a bitmap, equals FFmpeg's own decoding of the file converted in
// one piece by its converter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileTestUtil.h"
#include "image/VideoFixtures.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 203, kH = 150, kFrames = 12;

// Every frame of the file as B, G, R rows from the top, decoded and
// converted whole by FFmpeg.
std::vector<std::vector<uint8_t>> ReferenceFrames(const std::string& path)
{
    std::vector<std::vector<uint8_t>> frames;
    SwsContext* sws = nullptr;
    videotest::DecodeAll(path, false, [&](const AVFrame& frame) {
        sws = sws_getCachedContext(sws, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                   frame.width, frame.height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        std::vector<uint8_t> bgr(size_t(kW) * kH * 3 + 64); // the converter may write past the last row
        uint8_t* dst[4] = {bgr.data(), nullptr, nullptr, nullptr};
        const int stride[4] = {kW * 3, 0, 0, 0};
        sws_scale(sws, frame.data, frame.linesize, 0, frame.height, dst, stride);
        frames.push_back(std::move(bgr));
    });
    sws_freeContext(sws);
    return frames;
}

struct ConversionCase {
    const char* name;
    AVCodecID codec;
    AVPixelFormat format;
    int gop;
};

class AviConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(AviConversion, FramesEqualFfmpegsOwnDecodeConvertedWhole)
{
    const ConversionCase& c = GetParam();
    if (!avcodec_find_encoder(c.codec))
        GTEST_SKIP() << "no encoder";
    const std::string path = TestTempPath("conversion.avi");
    ASSERT_TRUE(videotest::EncodeAvi(path, c.codec, c.format, kW, kH, kFrames, c.gop));
    const std::vector<std::vector<uint8_t>> reference = ReferenceFrames(path);
    ASSERT_EQ(reference.size(), size_t(kFrames));
    ImageFileIter it;
    for (int n : {0, 1, 7, 11, 3}) {
        ASSERT_TRUE(it.Open(path.c_str(), n, true, FileKindUnknown)) << n << " " << it.ErrorText();
        const Arry* a = it.GetArray();
        ASSERT_NE(a, nullptr);
        const std::vector<uint8_t>& bgr = reference[size_t(n)];
        // Array row 0 is the picture's bottom row.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = bgr.data() + (size_t(kH - 1 - y) * kW + size_t(x)) * 3;
                ASSERT_EQ(imagetest::PixelAt(*a, x, y).Bits(),
                          dRGB16Pixel(uint16_t(p[2] << 8), uint16_t(p[1] << 8), uint16_t(p[0] << 8)).Bits())
                    << n << " " << x << " " << y;
            }
    }
    // The bitmap target takes the same rows.
    ASSERT_TRUE(it.Open(path.c_str(), 7, false, FileKindUnknown)) << it.ErrorText();
    const Arry* a = it.GetArray();
    ASSERT_NE(a, nullptr);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = reference[7].data() + (size_t(kH - 1 - y) * kW + size_t(x)) * 3;
            const dRGB16Pixel got = imagetest::PixelAt(*a, x, y);
            ASSERT_EQ(got.Red(), p[2] << 8) << x << " " << y;
            ASSERT_EQ(got.Green(), p[1] << 8) << x << " " << y;
            ASSERT_EQ(got.Blue(), p[0] << 8) << x << " " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Codecs, AviConversion,
                         ::testing::Values(ConversionCase{"Raw", AV_CODEC_ID_RAWVIDEO, AV_PIX_FMT_BGR24, 1},
                                           ConversionCase{"Mjpeg", AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P, 1},
                                           ConversionCase{"Mpeg4Gop10", AV_CODEC_ID_MPEG4, AV_PIX_FMT_YUV420P, 10}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace ORV_UNITY_ID
