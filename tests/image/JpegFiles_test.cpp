/*
 * Writes JPEG files, reads them back through ReadJpegFrame and ReadJpegInfo and compares sizes,
 * colours and error texts. Since JPEG loses detail, pixels are compared by their high bytes within
 * a tolerance. The last argument of ReadJpegFrame selects the target: true fills a pixel array,
 * false a bitmap. The second half damages good files byte by byte to draw the line between a read
 * error, which leaves the frame without a target, and a mere warning, which still gives the
 * picture.
 */
#include "image/JpegReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "image/ImageFileTestUtil.h"
#include "image/ImageFrame.h"
#include "image/JpegWriter.h"
#include "image/PngWriter.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

// Smooth colours (JPEG keeps them within a few levels): red rises to the
// right, green towards the top of the picture, blue constant.
void MakeGradient(Arry& image, int32_t w, int32_t h)
{
    // The levels run from 0 to 255 and are shifted into the high byte. With w = 67, x = 33 gives
    // 33 * 255 / 66 = 127, stored as 0x7F00. Width and height must be at least 2, or the division
    // is by zero.
    MakeImage(image, w, h, [w, h](int32_t x, int32_t y) {
        return dRGB16Pixel(static_cast<uint16_t>(x * 255 / (w - 1) << 8), static_cast<uint16_t>(y * 255 / (h - 1) << 8),
                           0x8000);
    });
}

// JPEG carries 8 bits per channel here, so the low bytes say nothing about the loss. 0x7F00 and
// 0x8100 are 2 apart.
int HighByteDistance(uint16_t a, uint16_t b)
{
    return std::abs((a >> 8) - (b >> 8));
}

TEST(JpegFiles, RoundTripKeepsColoursAndOrientation)
{
    Arry image;
    // Neither 67 nor 45 is a multiple of the 8-pixel block, so incomplete blocks at the edges are
    // covered too.
    MakeGradient(image, 67, 45);
    const std::string path = TestTempPath("gradient.jpg");
    ASSERT_EQ(WriteJpegImage(path.c_str(), image, 95), nullptr);
    ImageFrame frame;
    ASSERT_TRUE(ReadJpegFrame(path.c_str(), frame, true)) << frame.errorText;
    EXPECT_EQ(frame.channels, 3);
    EXPECT_EQ(frame.bits, 8);
    ASSERT_EQ(frame.TargetWidth(), 67);
    ASSERT_EQ(frame.TargetHeight(), 45);
    int worst = 0;
    for (int32_t x = 0; x < 67; ++x)
        for (int32_t y = 0; y < 45; ++y) {
            const dRGB16Pixel a = PixelAt(image, x, y), b = PixelAt(frame.array, x, y);
            EXPECT_EQ(b.Fourth(), dRGB16Pixel::kTag);
            // The 8-bit sample sits in the high byte and the low byte stays zero; it is not
            // repeated there.
            EXPECT_EQ(b.Red() & 0xFF, 0);
            worst = std::max({worst, HighByteDistance(a.Red(), b.Red()), HighByteDistance(a.Green(), b.Green()),
                              HighByteDistance(a.Blue(), b.Blue())});
        }
    // The largest deviation over all pixels and channels is what counts, so a mirrored picture or
    // exchanged channels would go far beyond it.
    EXPECT_LE(worst, 6);
}

TEST(JpegFiles, InfoComesFromTheHeader)
{
    Arry image;
    MakeGradient(image, 33, 21);
    const std::string path = TestTempPath("info.jpg");
    ASSERT_EQ(WriteJpegImage(path.c_str(), image, 50), nullptr);
    ImageFrame frame;
    ASSERT_TRUE(ReadJpegInfo(path.c_str(), frame));
    EXPECT_EQ(frame.width, 33);
    EXPECT_EQ(frame.height, 21);
    EXPECT_EQ(frame.channels, 3);
    // Three bytes are left: the start marker and the first byte of another. There is no frame
    // header to take a size from.
    WriteBytes(path, {0xFF, 0xD8, 0xFF});
    ImageFrame damaged;
    EXPECT_FALSE(ReadJpegInfo(path.c_str(), damaged));
    EXPECT_EQ(damaged.errorText, kJpegReadErrorText);
}

TEST(JpegFiles, BitmapTargetHoldsBgr)
{
    Arry image;
    // One flat colour compresses nearly without loss, so a tolerance of 2 is enough. The high
    // bytes are 200, 100 and 30, and the bitmap must give them as 30, 100, 200, with blue first.
    MakeImage(image, 16, 16, [](int32_t, int32_t) { return dRGB16Pixel(0xC800, 0x6400, 0x1E00); });
    const std::string path = TestTempPath("flat.jpg");
    ASSERT_EQ(WriteJpegImage(path.c_str(), image, 100), nullptr);
    ImageFrame frame;
    ASSERT_TRUE(ReadJpegFrame(path.c_str(), frame, false));
    const uint8_t* p = frame.BitmapPixel(5, 5);
    EXPECT_NEAR(p[0], 30, 2);
    EXPECT_NEAR(p[1], 100, 2);
    EXPECT_NEAR(p[2], 200, 2);
}

// The file is made with libjpeg directly, because the writer under test produces three channels.
TEST(JpegFiles, GreyJpegGivesEqualChannels)
{
    const std::string path = TestTempPath("grey.jpg");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = 1;
    // The colour space must be set before jpeg_set_defaults, which derives the component layout
    // from it; the quality comes afterwards because the defaults would overwrite it.
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(8, 90);
    // The library advances next_scanline itself with each row written, so the loop ends after 8
    // rows.
    while (c.next_scanline < 8) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Finishing writes out the buffered rest and the end marker, so the file may be closed only
    // after it.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);

    ImageFrame frame;
    ASSERT_TRUE(ReadJpegFrame(path.c_str(), frame, true)) << frame.errorText;
    EXPECT_EQ(frame.channels, 1);
    const dRGB16Pixel p = PixelAt(frame.array, 3, 3);
    EXPECT_EQ(p.Red(), p.Green());
    EXPECT_EQ(p.Red(), p.Blue());
    EXPECT_NEAR(p.Red() >> 8, 90, 1);
}

TEST(JpegFiles, DamagedFilesGiveTheReadError)
{
    Arry image;
    MakeNoiseImage(image, 64, 48, 3, [](int32_t, int32_t) { return uint16_t(0xBF8D); });
    const std::string good = TestTempPath("noise.jpg");
    ASSERT_EQ(WriteJpegImage(good.c_str(), image, 85), nullptr);
    const std::vector<uint8_t> bytes = ReadBytes(good);
    std::vector<std::vector<uint8_t>> damaged;
    damaged.emplace_back(bytes.begin(), bytes.begin() + bytes.size() * 2 / 3); // cut in the scan
    damaged.emplace_back(bytes.begin(), bytes.begin() + 100);                  // cut in the tables
    std::vector<uint8_t> noMarker = bytes;
    noMarker[0] = 0x00; // no SOI
    damaged.push_back(noMarker);
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string path = TestTempPath("damaged.jpg");
        // One path serves all three cases; the file is written anew in each round.
        WriteBytes(path, damaged[i]);
        ImageFrame frame;
        EXPECT_FALSE(ReadJpegFrame(path.c_str(), frame, true));
        EXPECT_EQ(frame.errorText, kJpegReadErrorText);
        // A failed read must not leave a half-filled picture that a caller could take for a
        // result.
        EXPECT_EQ(frame.target, ImageFrame::kNone);
    }
}

// A file cut inside the scan and closed with an end-of-image marker (what a
// broken transfer leaves) would decode to grey blocks without a word.
TEST(JpegFiles, ScanBrokenOffByAMarkerIsAReadError)
{
    Arry image;
    MakeNoiseImage(image, 96, 64, 8, [](int32_t, int32_t) { return uint16_t(0xBF8D); });
    const std::string good = TestTempPath("scan.jpg");
    ASSERT_EQ(WriteJpegImage(good.c_str(), image, 90), nullptr);
    const std::vector<uint8_t> bytes = ReadBytes(good);
    const std::string path = TestTempPath("scan-cut.jpg");
    // The cuts lie early, in the middle and close to the end, where most of the picture would
    // already be right.
    for (int percent : {40, 70, 95}) {
        SCOPED_TRACE(percent);
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * percent / 100));
        // FF D9 is the end-of-image marker, which makes the file look closed in the proper way.
        cut.push_back(0xFF);
        cut.push_back(0xD9);
        WriteBytes(path, cut);
        ImageFrame frame;
        EXPECT_FALSE(ReadJpegFrame(path.c_str(), frame, true));
        EXPECT_EQ(frame.errorText, kJpegReadErrorText);
        EXPECT_EQ(frame.target, ImageFrame::kNone);
    }
}

// Stray bytes between two markers only draw a library warning; such files
// come from cameras and are read as they are.
TEST(JpegFiles, StrayBytesBetweenMarkersStayAWarning)
{
    Arry image;
    MakeGradient(image, 40, 30);
    const std::string good = TestTempPath("stray.jpg");
    ASSERT_EQ(WriteJpegImage(good.c_str(), image, 90), nullptr);
    std::vector<uint8_t> bytes = ReadBytes(good);
    // Behind the start marker and the 18-byte JFIF segment.
    ASSERT_EQ(bytes[20], 0xFF);
    bytes.insert(bytes.begin() + 20, {0x12, 0x34, 0x56});
    const std::string path = TestTempPath("stray-bytes.jpg");
    WriteBytes(path, bytes);
    ImageFrame clean, stray;
    ASSERT_TRUE(ReadJpegFrame(good.c_str(), clean, true));
    ASSERT_TRUE(ReadJpegFrame(path.c_str(), stray, true)) << stray.errorText;
    EXPECT_EQ(stray.errorText, "");
    // The stray bytes stand ahead of the image data, so the decoded pixel must be the same to the
    // bit as in the untouched file.
    EXPECT_EQ(PixelBits(stray.array, 7, 9), PixelBits(clean.array, 7, 9));
}
}  // namespace

}  // namespace ORV_UNITY_ID
