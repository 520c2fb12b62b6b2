/*
 * Checks which samples SetupColourPlaneIter picks when it walks one colour of a two-dimensional
 * array, and covers the noise estimate and the format guess beside it. Mosaic builds images whose
 * values spell out their own row and column, so an expected list shows directly which samples were
 * taken. The setup has to succeed before the cursor or the axes are read, and Visit then walks the
 * cursor from there to its end. Tests reuse one iterator by setting it up again with other
 * arguments.
 */
#include "image/ColourPlaneIter.h"

#include "base/Arry.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// A w x h mosaic whose element (x, row) holds the value 100 * row + x.
Arry Mosaic(int32_t w, int32_t h)
{
    Arry a;
    const int32_t extents[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, extents);
    for (int32_t x = 0; x < w; ++x)
        for (int32_t r = 0; r < h; ++r) {
            const uint32_t index[2] = {static_cast<uint32_t>(x), static_cast<uint32_t>(r)};
            const double v = 100.0 * r + x;
            std::memcpy(a.ElemAddress(index, 1), &v, sizeof v);
        }
    return a;
}

// Step returns false once the last element has been passed, so the loop reads first and steps
// afterwards. That order needs the Done check up front, or an empty cursor would be read once.
std::vector<double> Visit(ColourPlaneIter& it)
{
    std::vector<double> seen;
    if (it.cursor.Done())
        return seen;
    do {
        double v;
        std::memcpy(&v, it.cursor.Ptr(), sizeof v);
        seen.push_back(v);
    } while (it.cursor.Step());
    return seen;
}

TEST(ColourPlaneIter, PlaneWidthDependsOnStartColumn)
{
    // With three columns, red lies in columns 0 and 2 while blue has column 1 alone, so planes of
    // one image differ in width.
    const Arry a = Mosaic(3, 4);
    ColourPlaneIter it;
    // Pattern 0: red starts at column 0, row 1; blue at column 1, row 0.
    ASSERT_TRUE(SetupColourPlaneIter(it, a, 0, 0, nullptr));
    EXPECT_EQ(it.cursor.Lane(0).count, 2u);
    EXPECT_EQ(it.cursor.Lane(1).count, 2u);
    EXPECT_EQ(Visit(it), (std::vector<double>{100, 102, 300, 302}));
    EXPECT_EQ(it.axisX.origin, 0);
    EXPECT_EQ(it.axisY.origin, 1);
    EXPECT_EQ(it.axisX.step, 2);
    EXPECT_EQ(it.axisX.offset, 1.0f);
    EXPECT_EQ(it.axisY.offset, 2.0f);

    ASSERT_TRUE(SetupColourPlaneIter(it, a, 2, 0, nullptr));
    EXPECT_EQ(it.cursor.Lane(0).count, 1u);
    EXPECT_EQ(Visit(it), (std::vector<double>{1, 201}));
    EXPECT_EQ(it.axisX.origin, 1);

    // The flag halves the width as an integer, 3 / 2 = 1, and drops red's sample in column 2.
    ASSERT_TRUE(SetupColourPlaneIter(it, a, 0, kPlaneKeepHalfSize, nullptr));
    EXPECT_EQ(it.cursor.Lane(0).count, 1u);
}

TEST(ColourPlaneIter, SectionOriginShiftsPattern)
{
    const Arry a = Mosaic(6, 6);
    const SubFieldRange section[2] = {{1, 4, 1}, {1, 4, 1}};
    ColourPlaneIter it;
    // Odd x and y origin: pattern 0 becomes 3, red starts at column 1, row 0
    // of the section, i.e. at image column 2, row 1.
    ASSERT_TRUE(SetupColourPlaneIter(it, a, 0, 0, section));
    EXPECT_EQ(it.axisX.origin, 2);
    EXPECT_EQ(it.axisY.origin, 1);
    // The section spans columns and rows 1 to 4, which leaves red columns 2 and 4 in rows 1 and 3.
    EXPECT_EQ(Visit(it), (std::vector<double>{102, 104, 302, 304}));
}

TEST(ColourPlaneIter, EmptyPlaneFails)
{
    const Arry a = Mosaic(1, 4);
    ColourPlaneIter it;
    EXPECT_FALSE(SetupColourPlaneIter(it, a, 2, 0, nullptr)); // blue starts at column 1
    EXPECT_TRUE(SetupColourPlaneIter(it, a, 0, 0, nullptr));
}

TEST(ColourPlaneIter, ChannelOfPackedPixels)
{
    Arry a;
    const int32_t extents[2] = {2, 2};
    a.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t x = 0; x < 2; ++x)
        for (uint32_t r = 0; r < 2; ++r) {
            const uint32_t index[2] = {x, r};
            dRGB16Pixel(static_cast<uint16_t>(x), static_cast<uint16_t>(10 + x + 2 * r), 0)
                .StoreTo(reinterpret_cast<double*>(a.ElemAddress(index, 1)));
        }
    ColourPlaneIter it;
    // Plane 1 is the green word of each packed pixel here. Red holds x, so reading the wrong word
    // would give 0, 1, 0, 1.
    ASSERT_TRUE(SetupColourPlaneIter(it, a, 1, kPlaneNotMosaic, nullptr));
    EXPECT_EQ(it.planeIndex, 0);
    EXPECT_EQ(it.axisX.step, 1);
    std::vector<uint16_t> green;
    do {
        uint16_t v;
        std::memcpy(&v, it.cursor.Ptr(), sizeof v);
        green.push_back(v);
    } while (it.cursor.Step());
    EXPECT_EQ(green, (std::vector<uint16_t>{10, 11, 12, 13}));
}

TEST(ColourPlaneIter, NoiseSigmaHasPoissonFloor)
{
    const Arry a = Mosaic(4, 4);
    ColourPlaneIter it;
    ASSERT_TRUE(SetupColourPlaneIter(it, a, 0, 0, nullptr)); // 2 x 2 plane
    // Before the call mean and sigma hold sums over the four pixels, of the values and of their
    // squares. The variance is 10400 - 100 * 100 = 400, so the result is 20.
    it.mean = 4 * 100.0;
    it.sigma = 4 * (100.0 * 100.0 + 400.0);
    EXPECT_EQ(it.NoiseSigma(), 20.0);
    EXPECT_EQ(it.mean, 100.0);
    // The call replaced the sum in mean by the average, so it is set again. A variance of 25 would
    // give 5, but the result never drops below the root of the mean, 10.
    it.mean = 4 * 100.0;
    it.sigma = 4 * (100.0 * 100.0 + 25.0);
    EXPECT_EQ(it.NoiseSigma(), 10.0);
}

TEST(ImageFormatGuess, GuessesArrays)
{
    EXPECT_EQ(GuessImageDataFormat(Mosaic(20, 20)), kKindRGB8); // mostly above 255
    Arry grey;
    const int32_t extents[2] = {3, 3};
    grey.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t x = 0; x < 3; ++x)
        for (uint32_t r = 0; r < 3; ++r) {
            const uint32_t index[2] = {x, r};
            const double v = 12.5;
            std::memcpy(grey.ElemAddress(index, 1), &v, sizeof v);
        }
    EXPECT_EQ(GuessImageDataFormat(grey), kKindGrey88);
    Arry ints;
    ints.InitN(ArryElemType::Int, 2, extents);
    EXPECT_EQ(GuessImageDataFormat(ints), -1);
}

} // namespace

}  // namespace ORV_UNITY_ID
