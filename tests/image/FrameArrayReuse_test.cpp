// A stack opens frame after frame of one size: the FITS reader refills the
// array of the frame before instead of taking fresh pages, but never one
// that someone else still shares, nor one of another size or layout.
#include "image/ImageFileIter.h"

#include <gtest/gtest.h>

#include <fitsio.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/ImageFileTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

// A plain unsigned 16-bit frame whose samples start at first.
void WriteFrame(const std::string& path, long w, long h, uint16_t first)
{
    ::unlink(path.c_str());
    std::vector<uint16_t> data(size_t(w * h));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint16_t(first + i * 7);
    fitsfile* f = nullptr;
    int status = 0;
    long axes[2] = {w, h};
    fits_create_diskfile(&f, path.c_str(), &status);
    fits_create_img(f, USHORT_IMG, 2, axes, &status);
    fits_write_img(f, TUSHORT, 1, LONGLONG(data.size()), data.data(), &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
}

// Every pixel of the open frame is the file's (grey, tagged).
int Mismatches(const Arry& a, long w, long h, uint16_t first)
{
    int bad = 0;
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const uint16_t v = uint16_t(first + size_t(y * w + x) * 7);
            bad += PixelAt(a, int32_t(x), int32_t(y)).Bits() != dRGB16Pixel(v, v, v).Bits();
        }
    return bad;
}

TEST(FrameArrayReuse, SameSizeRefillsTheArrayOtherSizeGetsItsOwn)
{
    const std::string a = TestTempPath("reuse_a.fits"), b = TestTempPath("reuse_b.fits"),
                      c = TestTempPath("reuse_c.fits");
    WriteFrame(a, 301, 257, 11);
    WriteFrame(b, 301, 257, 5000);
    WriteFrame(c, 257, 301, 900);

    ImageFileIter it;
    ASSERT_TRUE(it.Open(a.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    const uint8_t* first = it.GetArray()->Data();
    ASSERT_TRUE(it.Open(b.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.GetArray()->Data(), first);
    EXPECT_EQ(Mismatches(*it.GetArray(), 301, 257, 5000), 0);

    ASSERT_TRUE(it.Open(c.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.Columns(), 257u);
    EXPECT_EQ(it.Rows(), 301u);
    EXPECT_EQ(Mismatches(*it.GetArray(), 257, 301, 900), 0);
    ASSERT_TRUE(it.Open(a.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(Mismatches(*it.GetArray(), 301, 257, 11), 0);
}

// An array another handle shares keeps its pixels; a narrowed one is not
// refilled in its narrowed shape.
TEST(FrameArrayReuse, SharedOrNarrowedArrayIsLeftAlone)
{
    const std::string a = TestTempPath("keep_a.fits"), b = TestTempPath("keep_b.fits");
    WriteFrame(a, 120, 90, 3);
    WriteFrame(b, 120, 90, 4000);
    for (const bool share : {true, false}) {
        SCOPED_TRACE(share ? "shared" : "narrowed");
        ImageFileIter it;
        ASSERT_TRUE(it.Open(a.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
        Arry kept;
        if (share) {
            const int32_t extents[2] = {120, 90};
            kept.InitSharedN(*it.GetArray(), ArryElemType::Double, 2, extents);
        } else {
            Arry* own = it.MakeOwnedArray();
            ASSERT_NE(own, nullptr);
            own->NarrowDimArgs(2, 100, 1, 0);
        }
        ASSERT_TRUE(it.Open(b.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
        EXPECT_EQ(it.Columns(), 120u);
        EXPECT_EQ(Mismatches(*it.GetArray(), 120, 90, 4000), 0);
        if (share) {
            EXPECT_NE(it.GetArray()->Data(), kept.Data());
            EXPECT_EQ(Mismatches(kept, 120, 90, 3), 0);
        }
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
