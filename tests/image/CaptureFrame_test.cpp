// Live video frames into the 16-bit colour image: byte orders of 3, 4 and 2
// (5-5-5) bytes per pixel, rows in buffer order, the refused frames, and the
// bitmap copy written for the grab timers.
#include "image/CaptureFrame.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/Dib.h"
#include "image/dRGB16Pixel.h"

namespace ORV_UNITY_ID {

namespace {

dRGB16Pixel At(Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(&a);
    return dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y)));
}

CaptureFrame Frame(const std::vector<uint8_t>& bytes, int w, int h)
{
    CaptureFrame f;
    f.data = bytes.data();
    f.bytes = bytes.size();
    f.width = w;
    f.height = h;
    return f;
}

} // namespace

TEST(CaptureFrame, ChannelsGoToTheHighBytesOfTaggedPixels)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint16_t r, g, b;
    };
    const Case cases[] = {
        {{1, 2, 3}, 0x0300, 0x0200, 0x0100},
        {{1, 2, 3, 0xEE}, 0x0300, 0x0200, 0x0100},
        {{0xFF, 0x7F}, 63488, 63488, 63488},
        {{0x1F, 0x00}, 0, 0, 63488},    // blue in bits 0-4
        {{0x00, 0x7C}, 63488, 0, 0},    // red in bits 10-14
        {{0xE0, 0x03}, 0, 63488, 0},    // green in bits 5-9
    };
    for (const Case& c : cases) {
        Arry image;
        ASSERT_TRUE(CaptureFrameToImage(Frame(c.bytes, 1, 1), image)) << c.bytes.size();
        const dRGB16Pixel p = At(image, 0, 0);
        EXPECT_EQ(p.Red(), c.r) << c.bytes.size();
        EXPECT_EQ(p.Green(), c.g) << c.bytes.size();
        EXPECT_EQ(p.Blue(), c.b) << c.bytes.size();
        EXPECT_EQ(p.Fourth(), dRGB16Pixel::kTag);
    }
}

TEST(CaptureFrame, RowsFollowTheBufferAndTheBitmapKeepsThem)
{
    // 2 x 2 pixels of 3 bytes: row 0 first, as the bitmap stores it.
    const std::vector<uint8_t> bytes = {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33};
    Arry image;
    ASSERT_TRUE(CaptureFrameToImage(Frame(bytes, 2, 2), image));
    EXPECT_EQ(At(image, 1, 0).Blue(), 11 << 8);
    EXPECT_EQ(At(image, 0, 1).Red(), 32 << 8);
    const auto dib = CaptureFrameToDib(Frame(bytes, 2, 2));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->Row(1)[3], 13);
    EXPECT_EQ(dib->Row(1)[5], 33);
}

TEST(CaptureFrame, CompressedOrOddFramesAreNotConverted)
{
    Arry image;
    const std::vector<uint8_t> one = {1, 2, 3, 4};
    CaptureFrame f = Frame(one, 1, 1);
    f.fourcc = 'A' | ('B' << 8) | ('C' << 16) | ('D' << 24);
    EXPECT_FALSE(CaptureFrameToImage(f, image));
    EXPECT_EQ(FourccText(f.fourcc), "ABCD");
    EXPECT_FALSE(CaptureFrameToImage(Frame(one, 4, 1), image)) << "1 byte per pixel";
    const std::vector<uint8_t> five = {1, 2, 3, 4, 5};
    EXPECT_FALSE(CaptureFrameToImage(Frame(five, 1, 1), image));
    EXPECT_FALSE(CaptureFrameToImage(Frame(one, 0, 0), image));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_FALSE(CaptureFrameToDib(f));
}

}  // namespace ORV_UNITY_ID
