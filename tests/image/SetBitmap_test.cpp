// Data sets as bitmaps: a DIB read into an array and turned back is the
// same DIB, each value gives its packed pixel (values without an integer
// give black), the BMP written reads back as the set, and sets without a
// two-dimensional Z give no bitmap.
#include "image/SetBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/d2DSet.h"
#include "image/BmpFile.h"
#include "image/DibConvert.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Only the 3 * w colour bytes of each row are filled; whatever a row holds beyond them stays as
// NewDib24 left it.
std::unique_ptr<Dib> NoisyDib(int32_t w, int32_t h, uint32_t seed)
{
    std::unique_ptr<Dib> dib = NewDib24(w, h);
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t i = 0; i < 3 * w; ++i)
            dib->Row(y)[i] = uint8_t(rng());
    return dib;
}

// Copies the colour bytes alone, row by row. DIB rows are padded to a multiple of four bytes, so
// comparing whole rows would also compare padding, which carries no pixel.
std::vector<uint8_t> Pixels(const Dib& dib)
{
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < dib.Height(); ++y)
        out.insert(out.end(), dib.Row(y), dib.Row(y) + 3 * dib.Width());
    return out;
}

// Converts to doubles first, so both arrays are compared in one element type, whatever type each
// holds. The string is built with an explicit length, so zero bytes do not end it.
std::string ArrayBytes(const Arry& a)
{
    Arry compact;
    compact.InitCopy(a, ArryElemType::Double, 0);
    return std::string(reinterpret_cast<const char*>(compact.FirstElemAddress()),
                       compact.GetElemCount() * sizeof(double));
}

}  // namespace

TEST(SetBitmap, ADibReadIntoASetComesBackTheSame)
{
    // The rows hold 3, 15 and 21 colour bytes, none a multiple of four, so a mix-up between row
    // length and padded stride would show.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{7, 8}}) {
        const std::unique_ptr<Dib> source = NoisyDib(w, h, uint32_t(w * 100 + h));
        d2DSet set;
        ASSERT_EQ(DibToImageArray(nullptr, set.Z, *source, 0), nullptr);
        const std::unique_ptr<Dib> back = DataSetToDib(set);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Width(), w);
        EXPECT_EQ(back->Height(), h);
        EXPECT_EQ(Pixels(*back), Pixels(*source)) << w << "x" << h;
    }
}

TEST(SetBitmap, EachValueGivesItsPackedPixel)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The value is cut to an integer whose lowest byte is red, the next green, the third blue:
    // 197121 = 3 * 65536 + 2 * 256 + 1 gives (1, 2, 3). Higher bits are dropped, so 16777216 + 5
    // gives red 5, and -1 has all bits set and gives white. 2147483647.5 still fits once its
    // fraction is cut.
    const struct {
        double value;
        uint8_t r, g, b;
    } cases[] = {
        {0, 0, 0, 0},          {255.9, 255, 0, 0},       {256, 0, 1, 0},
        {197121, 1, 2, 3},     {-1, 255, 255, 255},      {16777216 + 5, 5, 0, 0},
        {nan, 0, 0, 0},        {1e20, 0, 0, 0},          {-1e20, 0, 0, 0},
        {2147483647.5, 255, 255, 255},
    };
    // One row with a column per case, so case i is pixel i of row 0.
    const int32_t extents[2] = {int32_t(std::size(cases)), 1};
    d2DSet set;
    set.Z.InitN(ArryElemType::Double, 2, extents);
    auto* p = reinterpret_cast<double*>(set.Z.FirstElemAddress());
    for (size_t i = 0; i < std::size(cases); ++i)
        p[i] = cases[i].value;
    const std::unique_ptr<Dib> dib = DataSetToDib(set);
    ASSERT_NE(dib, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A 24-bit DIB stores blue, green, red, hence red at px[2].
        const uint8_t* px = dib->Row(0) + 3 * i;
        EXPECT_EQ(px[2], cases[i].r) << cases[i].value;
        EXPECT_EQ(px[1], cases[i].g) << cases[i].value;
        EXPECT_EQ(px[0], cases[i].b) << cases[i].value;
    }
}

TEST(SetBitmap, SetsWithoutAnImageArrayGiveNone)
{
    d2DSet set;
    EXPECT_EQ(DataSetToDib(set), nullptr);
    set.Z.Init1D(ArryElemType::Double, 4);
    EXPECT_EQ(DataSetToDib(set), nullptr);
    DibSetBitmaps maker;
    EXPECT_FALSE(maker.Make(set));
    // After a failed Make there is no bitmap to write, and Write has to report that with a
    // non-null result.
    EXPECT_NE(maker.Write(TestTempPath("nie.bmp").c_str()), nullptr);
}

TEST(SetBitmap, TheBmpWrittenReadsBackAsTheSet)
{
    const std::unique_ptr<Dib> source = NoisyDib(6, 4, 7);
    d2DSet set;
    ASSERT_EQ(DibToImageArray(nullptr, set.Z, *source, 0), nullptr);
    DibSetBitmaps maker;
    ASSERT_TRUE(maker.Make(set));
    const std::string path = TestTempPath("satz.bmp");
    ASSERT_EQ(maker.Write(path.c_str()), nullptr);
    std::unique_ptr<Dib> read;
    ASSERT_EQ(ReadBmpFile(path.c_str(), read), nullptr);
    d2DSet back;
    ASSERT_EQ(DibToImageArray(nullptr, back.Z, *read, 0), nullptr);
    // Compares the arrays rather than the pixels, so the values of the set itself must survive the
    // way through the file.
    EXPECT_EQ(ArrayBytes(back.Z), ArrayBytes(set.Z));
}

}  // namespace ORV_UNITY_ID
