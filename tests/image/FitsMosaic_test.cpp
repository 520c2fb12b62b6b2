// A Bayer mosaic in a FITS file decodes as the raw settings ask: 2 x 2
// superpixels give each block's red, mean green and blue for even and odd
// heights, an interpolation gives the colours of every pixel, the pattern is
// known without the information text, and a kept mosaic stays as read.
#include "image/FitsMosaic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/ImageFileInfo.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "image/MosaicFits.h"
#include "image/dRGB16Pixel.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr uint16_t kRed = 1000, kGreenOnRed = 2000, kGreenOnBlue = 3000, kBlue = 4000;

// A w x h mosaic whose first (bottom) row is red, green, ... and the next
// green, blue, ..., named "RGGB" as from the bottom row.
std::string WriteMosaic(const std::string& name, int w, int h, uint16_t greenOnBlue)
{
    const std::string path = TestTempPath(name);
    EXPECT_TRUE(mosaictest::WriteMosaicFits(path, w, h, "RGGB", [greenOnBlue](int x, int r) {
        return (r & 1) ? ((x & 1) ? kBlue : greenOnBlue) : ((x & 1) ? kGreenOnRed : kRed);
    }));
    return path;
}

struct Read {
    int32_t width = 0, height = 0, channels = 0, pattern = 0;
    uint32_t formatCode = 0;
    std::vector<dRGB16Pixel> pixels;  // bottom row first
};

Read Open(const std::string& path, uint16_t decodeChoice, bool greyFrames = false)
{
    ImageViewParams params;
    params.decodeChoice = decodeChoice;
    ImageFileIter it(&params);
    it.greyFrames = greyFrames;
    Read r;
    EXPECT_TRUE(it.Open(path.c_str(), 0, true, FileKindFits)) << it.ErrorText();
    Arry a;
    EXPECT_TRUE(it.ReadInto(a));
    r.channels = it.channels;
    r.pattern = it.pattern;
    r.formatCode = it.formatCode;
    Arr2DIter in;
    in.Init(&a);
    r.width = static_cast<int32_t>(in.Lane(0).count);
    r.height = static_cast<int32_t>(in.Lane(1).count);
    for (uint32_t y = 0; y < in.Lane(1).count; ++y)
        for (uint32_t x = 0; x < in.Lane(0).count; ++x)
            r.pixels.push_back(dRGB16Pixel::FromElement(
                reinterpret_cast<const double*>(in.Ptr() + y * in.Lane(1).byteStep + x * in.Lane(0).byteStep)));
    return r;
}

}  // namespace

TEST(FitsMosaic, SuperpixelsGiveEachBlocksColoursForEvenAndOddHeights)
{
    for (int h : {6, 7}) {
        SCOPED_TRACE(h);
        const Read r = Open(WriteMosaic("mosaik" + std::to_string(h) + ".fits", 8, h, kGreenOnBlue), 1);
        EXPECT_EQ(r.width, 4);
        EXPECT_EQ(r.height, h / 2);
        EXPECT_EQ(r.channels, 3);
        EXPECT_EQ(r.pattern, 2 | 0x100) << "the file's pattern, no longer a mosaic";
        EXPECT_EQ(r.formatCode, kFormatFits);
        for (const dRGB16Pixel& p : r.pixels) {
            EXPECT_EQ(p.word[0], kRed);
            EXPECT_EQ(p.word[1], (kGreenOnRed + kGreenOnBlue) / 2);
            EXPECT_EQ(p.word[2], kBlue);
        }
    }
}

// A superpixel block larger than the mosaic makes no picture: the frame is
// refused with the reader's text, never with an empty one.
TEST(FitsMosaic, SuperpixelLargerThanTheFrameGivesTheReadError)
{
    const std::string path = WriteMosaic("mosaik-small.fits", 8, 6, kGreenOnBlue);
    ImageViewParams params;
    params.decodeChoice = 13; // 10 x 10 blocks
    ImageFileIter it(&params);
    EXPECT_FALSE(it.Open(path.c_str(), 0, true, FileKindFits));
    EXPECT_STREQ(it.ErrorText(), "Fehler beim Lesen der FITS-Datei");
}

TEST(FitsMosaic, AReaderKeepingGreyFramesStillDecodesTheMosaic)
{
    // A grey stack keeps one-plane frames as samples; a mosaic to decode
    // must not stay grey there.
    const std::string path = WriteMosaic("graustapel.fits", 8, 6, kGreenOnBlue);
    const Read r = Open(path, 1, true);
    const Read packed = Open(path, 1, false);
    EXPECT_EQ(r.channels, 3);
    EXPECT_EQ(r.width, 4);
    EXPECT_EQ(r.height, 3);
    ASSERT_EQ(r.pixels.size(), packed.pixels.size());
    for (size_t i = 0; i < r.pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(r.pixels[i].word[c], packed.pixels[i].word[c]) << i;
    // A kept mosaic may stay grey samples.
    EXPECT_EQ(Open(path, 0, true).channels, 1);
}

TEST(FitsMosaic, AnInterpolationGivesEveryPixelItsColours)
{
    const Read r = Open(WriteMosaic("bilinear.fits", 10, 8, kGreenOnRed), 2);
    ASSERT_EQ(r.width, 10);
    ASSERT_EQ(r.height, 8);
    EXPECT_EQ(r.channels, 3);
    EXPECT_EQ(r.pattern, 2 | 0x100);
    // Away from the border every neighbourhood is whole.
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 8; ++x) {
            const dRGB16Pixel& p = r.pixels[static_cast<size_t>(y * 10 + x)];
            EXPECT_EQ(p.word[0], kRed) << x << "," << y;
            EXPECT_EQ(p.word[1], kGreenOnRed) << x << "," << y;
            EXPECT_EQ(p.word[2], kBlue) << x << "," << y;
        }
}

TEST(FitsMosaic, AKeptMosaicStaysAsReadAndNamesItsPattern)
{
    const Read r = Open(WriteMosaic("roh.fits", 4, 2, kGreenOnBlue), 0);
    ASSERT_EQ(r.width, 4);
    ASSERT_EQ(r.height, 2);
    EXPECT_EQ(r.channels, 1);
    EXPECT_EQ(r.pattern, 2) << "read without the information text";
    EXPECT_EQ(r.pixels[0].word[0], kRed);
    EXPECT_EQ(r.pixels[1].word[0], kGreenOnRed);
    EXPECT_EQ(r.pixels[4].word[0], kGreenOnBlue);
    EXPECT_EQ(r.pixels[5].word[0], kBlue);
}

}  // namespace ORV_UNITY_ID
