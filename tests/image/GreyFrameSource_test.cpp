// A reader asked for grey frames keeps an unsigned 16-bit one-plane frame one
// sample a pixel; every other frame stays packed pixels, and every use of a
// grey source (its array, its cursor, its conversions) sees the very pixels
// the packed frame has.
#include "image/ImageFileIter.h"

#include <gtest/gtest.h>

#include <fitsio.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/Dib.h"
#include "image/CursorPixels.h"
#include "image/ImageFileTestUtil.h"
#include "image/dRGB16Pixel.h"
#include "support/PlainFrame.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

// A FITS frame of w x h pixels and the given planes; samples spread over the
// whole 16-bit range (unsigned convention) or bytes for BYTE_IMG.
void WriteFits(const std::string& path, long w, long h, int planes, int bitpix, uint32_t seed)
{
    ::unlink(path.c_str());
    const size_t n = size_t(w * h * planes);
    fitsfile* f = nullptr;
    int status = 0;
    long axes[3] = {w, h, planes};
    fits_create_diskfile(&f, path.c_str(), &status);
    fits_create_img(f, bitpix, planes > 1 ? 3 : 2, axes, &status);
    if (bitpix == BYTE_IMG) {
        std::vector<uint8_t> data(n);
        for (size_t i = 0; i < n; ++i)
            data[i] = uint8_t(i * 37 + seed);
        fits_write_img(f, TBYTE, 1, LONGLONG(n), data.data(), &status);
    } else {
        std::vector<uint16_t> data(n);
        for (size_t i = 0; i < n; ++i)
            data[i] = uint16_t(i * 40503u + seed);
        fits_write_img(f, TUSHORT, 1, LONGLONG(n), data.data(), &status);
    }
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
}

// Every element of the two arrays' visible pixels, bit for bit.
int Mismatches(const Arry& a, const Arry& b)
{
    Arr2DIter i, j;
    i.Init(&a);
    j.Init(&b);
    if (i.Lane(0).count != j.Lane(0).count || i.Lane(1).count != j.Lane(1).count)
        return -1;
    int bad = 0;
    for (uint32_t y = 0; y < i.Lane(1).count; ++y)
        for (uint32_t x = 0; x < i.Lane(0).count; ++x)
            bad += PixelBits(a, int32_t(x), int32_t(y)) != PixelBits(b, int32_t(x), int32_t(y));
    return bad;
}

using imagetest::CursorPixels;

std::vector<uint8_t> DibBytes(ImageFileIter& it)
{
    const std::unique_ptr<Dib> dib = it.ToDib(nullptr, 1.0);
    return dib ? std::vector<uint8_t>(dib->Bits(), dib->Bits() + dib->BitsSize()) : std::vector<uint8_t>();
}

struct FileCase {
    const char* name;
    int planes;
    int bitpix;
    bool grey; // stays one sample a pixel when asked
};

class GreyFrameFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(GreyFrameFiles, GreySourceShowsThePixelsOfThePackedFrame)
{
    const FileCase& c = GetParam();
    const std::string path = TestTempPath(std::string("grey_source_") + c.name + ".fits");
    WriteFits(path, 67, 45, c.planes, c.bitpix, 3);

    ImageFileIter packed, grey;
    grey.greyFrames = true;
    ASSERT_TRUE(packed.Open(path.c_str(), 0, true, FileKindUnknown)) << packed.ErrorText();
    ASSERT_TRUE(grey.Open(path.c_str(), 0, true, FileKindUnknown)) << grey.ErrorText();
    EXPECT_EQ(grey.GreySamples() != nullptr, c.grey);
    EXPECT_EQ(packed.GreySamples(), nullptr);
    EXPECT_EQ(grey.Columns(), packed.Columns());
    EXPECT_EQ(grey.Rows(), packed.Rows());
    EXPECT_EQ(grey.hasAlpha, packed.hasAlpha);
    EXPECT_EQ(grey.channels, packed.channels);

    // The cursor, the display bitmap and a gain before the array is taken.
    EXPECT_EQ(CursorPixels(grey), CursorPixels(packed));
    EXPECT_EQ(DibBytes(grey), DibBytes(packed));
    ImageFileIter scaledGrey;
    scaledGrey.greyFrames = true;
    ASSERT_TRUE(scaledGrey.Open(path.c_str(), 0, true, FileKindUnknown));
    ImageFileIter scaledPacked;
    ASSERT_TRUE(scaledPacked.Open(path.c_str(), 0, true, FileKindUnknown));
    ASSERT_TRUE(scaledGrey.ApplyGain(300));
    ASSERT_TRUE(scaledPacked.ApplyGain(300));
    EXPECT_EQ(Mismatches(*scaledGrey.GetArray(), *scaledPacked.GetArray()), 0);

    // The array: widened once, then an ordinary packed source.
    const Arry* a = grey.GetArray();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Mismatches(*a, *packed.GetArray()), 0);
    EXPECT_EQ(grey.GreySamples(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GreyFrameFiles,
                         ::testing::Values(FileCase{"grey16", 1, USHORT_IMG, true},
                                           FileCase{"grey_alpha16", 2, USHORT_IMG, false},
                                           FileCase{"rgb16", 3, USHORT_IMG, false},
                                           // Bytes come as 16-bit samples in an array.
                                           FileCase{"grey8", 1, BYTE_IMG, true}),
                         [](const ::testing::TestParamInfo<FileCase>& i) { return std::string(i.param.name); });

// Frame after frame of one size refills the grey block; another size, or a
// frame read between them packed, gets the right samples too.
TEST(GreyFrameSource, FramesOfOneSizeRefillTheGreyBlock)
{
    const std::string a = TestTempPath("grey_refill_a.fits"), b = TestTempPath("grey_refill_b.fits"),
                      c = TestTempPath("grey_refill_c.fits");
    WriteFits(a, 131, 77, 1, USHORT_IMG, 11);
    WriteFits(b, 131, 77, 1, USHORT_IMG, 5000);
    WriteFits(c, 77, 131, 1, USHORT_IMG, 900);

    ImageFileIter it;
    it.greyFrames = true;
    ASSERT_TRUE(it.Open(a.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    const uint16_t* block = it.GreySamples();
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(it.Open(b.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.GreySamples(), block);
    Arry seen;
    ASSERT_TRUE(it.ReadInto(seen));
    EXPECT_EQ(Mismatches(seen, ReadPlainFrame(b)), 0);

    ASSERT_TRUE(it.Open(c.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.Columns(), 77u);
    EXPECT_EQ(it.Rows(), 131u);
    ASSERT_TRUE(it.ReadInto(seen));
    EXPECT_EQ(Mismatches(seen, ReadPlainFrame(c)), 0);

    it.greyFrames = false;
    ASSERT_TRUE(it.Open(a.c_str(), 0, true, FileKindUnknown));
    EXPECT_EQ(it.GreySamples(), nullptr);
    it.greyFrames = true;
    ASSERT_TRUE(it.Open(a.c_str(), 0, true, FileKindUnknown));
    ASSERT_NE(it.GreySamples(), nullptr);
    ASSERT_TRUE(it.ReadInto(seen));
    EXPECT_EQ(Mismatches(seen, ReadPlainFrame(a)), 0);
}

// The grey samples of the frame at path, widened, are the pixels of the
// frame read packed.
void ExpectGreyKeepsPackedPixels(const std::string& path)
{
    ImageFileIter packed, grey;
    grey.greyFrames = true;
    ASSERT_TRUE(packed.Open(path.c_str(), 0, true, FileKindUnknown)) << packed.ErrorText();
    ASSERT_TRUE(grey.Open(path.c_str(), 0, true, FileKindUnknown)) << grey.ErrorText();
    ASSERT_NE(grey.GreySamples(), nullptr);
    const Arry* a = grey.GetArray();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Mismatches(*a, *packed.GetArray()), 0);
}

// A frame of many bands of rows, wider than the columns packed together:
// its grey samples are the pixels of the packed frame.
TEST(GreyFrameSource, TallFrameKeepsItsSamplesAcrossBands)
{
    const std::string path = TestTempPath("grey_tall.fits");
    WriteFits(path, 37, 60000, 1, USHORT_IMG, 9);
    ExpectGreyKeepsPackedPixels(path);
}

// The samples are turned into columns in squares of rows and columns:
// frames whose sides fall on, just short of and just past those squares
// and the blocks of columns packed together keep every pixel in its place.
TEST(GreyFrameSource, FramesAroundTheTurnedSquaresKeepTheirPixels)
{
    const struct {
        long w, h;
    } sizes[] = {{8, 8}, {7, 9}, {16, 7}, {16, 8}, {17, 9}, {15, 16}, {32, 17}, {33, 65}, {48, 129}, {1, 40}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        const std::string path = TestTempPath("grey_squares.fits");
        WriteFits(path, size.w, size.h, 1, USHORT_IMG, uint32_t(size.w * 7 + size.h));
        ExpectGreyKeepsPackedPixels(path);
    }
}

// Only an array of grey colour pixels under the colour tag is taken as a
// grey copy, and only by a reader that asks for grey frames.
TEST(GreyFrameSource, AdoptGreyCopyTakesOnlyGreyTaggedPixels)
{
    constexpr int32_t kW = 53, kH = 29;
    auto grey = [](int32_t x, int32_t y) {
        const uint16_t v = uint16_t(x * 1231 + y * 40009);
        return dRGB16Pixel(v, v, v);
    };
    struct Case {
        const char* what;
        bool greyFrames;
        std::function<dRGB16Pixel(int32_t, int32_t)> pixel;
        bool taken;
    };
    const Case cases[] = {
        {"grey pixels", true, grey, true},
        {"reader not asking", false, grey, false},
        {"one colour pixel, last", true,
         [&](int32_t x, int32_t y) {
             dRGB16Pixel p = grey(x, y);
             if (x == kW - 1 && y == kH - 1)
                 p.word[2] ^= 1;
             return p;
         },
         false},
        {"one weight word", true,
         [&](int32_t x, int32_t y) {
             dRGB16Pixel p = grey(x, y);
             if (x == 7 && y == 3)
                 p.word[3] = 1000;
             return p;
         },
         false},
        {"a negative mark", true,
         [&](int32_t x, int32_t y) {
             dRGB16Pixel p = grey(x, y);
             if (x == 0 && y == 0)
                 p.word[3] |= dRGB16Pixel::kNegativeRed;
             return p;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arry image;
        MakeImage(image, kW, kH, c.pixel);
        ImageFileIter it;
        it.greyFrames = c.greyFrames;
        const bool taken = it.AdoptGreyCopy(image);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(it.GreySamples() != nullptr, c.taken);
        if (!taken)
            continue;
        EXPECT_FALSE(it.GreySamples() == nullptr);
        EXPECT_EQ(it.Columns(), uint32_t(kW));
        EXPECT_EQ(it.Rows(), uint32_t(kH));
        EXPECT_EQ(Mismatches(*it.GetArray(), image), 0);
    }
}

// A reader given a block like another reader's frame (grey samples or packed
// pixels) reads its next frame, of whatever kind and size, as a reader
// without one does; a reader that holds a frame keeps it.
TEST(GreyFrameSource, ReservedBlockReadsTheNextFrameOfAnyKind)
{
    const std::string grey = TestTempPath("reserve_grey.fits"), colour = TestTempPath("reserve_rgb.fits"),
                      other = TestTempPath("reserve_other.fits");
    WriteFits(grey, 131, 77, 1, USHORT_IMG, 17);
    WriteFits(colour, 131, 77, 3, USHORT_IMG, 4000);
    WriteFits(other, 77, 131, 1, USHORT_IMG, 123);
    struct Case {
        const std::string* like; // the frame the block is made for
        const std::string* next; // the frame read into it
        bool greyFrames;
    };
    const Case cases[] = {
        {&grey, &grey, true},    {&grey, &colour, true},  {&grey, &other, true},
        {&colour, &colour, true}, {&colour, &grey, false}, {&colour, &other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.like + " -> " + *c.next);
        ImageFileIter model;
        model.greyFrames = c.greyFrames;
        ASSERT_TRUE(model.Open(c.like->c_str(), 0, true, FileKindUnknown)) << model.ErrorText();
        ImageFileIter it;
        it.greyFrames = c.greyFrames;
        it.ReserveLike(model);
        EXPECT_FALSE(it.HasSource());
        ASSERT_TRUE(it.Open(c.next->c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
        Arry seen;
        ASSERT_TRUE(it.ReadInto(seen));
        EXPECT_EQ(Mismatches(seen, ReadPlainFrame(*c.next)), 0);
    }
    ImageFileIter model, holder;
    holder.greyFrames = model.greyFrames = true;
    ASSERT_TRUE(model.Open(other.c_str(), 0, true, FileKindUnknown));
    ASSERT_TRUE(holder.Open(grey.c_str(), 0, true, FileKindUnknown));
    const uint16_t* kept = holder.GreySamples();
    holder.ReserveLike(model);
    EXPECT_EQ(holder.GreySamples(), kept);
    Arry seen;
    ASSERT_TRUE(holder.ReadInto(seen));
    EXPECT_EQ(Mismatches(seen, ReadPlainFrame(grey)), 0);
}

}  // namespace

}  // namespace ORV_UNITY_ID
