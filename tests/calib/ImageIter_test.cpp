/*
 * Fills a 24-bit DIB and an array of packed 16-bit pixels with the same synthetic picture and
 * checks that their cursors deliver matching channels in the same order. Walk() drives either
 * cursor through the common ImageIter interface, and the records are then compared index by index.
 * A second test gives the cursors sources they cannot use and expects them to be done at once.
 */
#include "calib/ImageIter.h"

#include "base/Arry.h"
#include "image/Dib.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Every pixel of a cursor in its walking order, as (byte, word, word32) of
// each channel.
std::vector<std::array<uint32_t, 9>> Walk(ImageIter& it)
{
    std::vector<std::array<uint32_t, 9>> out;
    // The loop below reads before it steps, so an empty cursor has to be turned away here.
    if (it.Done())
        return out;
    do {
        std::array<uint32_t, 9> v;
        for (int c = 0; c < 3; ++c) {
            v[c] = it.Byte(c);
            v[3 + c] = it.Word(c);
            v[6 + c] = it.Word32(c);
        }
        out.push_back(v);
    } while (it.Step());
    return out;
}

TEST(ImageIter, DibAndArrayGiveTheSameChannelsInTheSameOrder)
{
    // A width of 5 pads the DIB's rows to 16 bytes.
    const int w = 5, h = 3;
    std::unique_ptr<Dib> dib = Dib::Create(w, h, 24);
    Arry arr;
    const int32_t ext[2] = {w, h};
    arr.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter a;
    a.Init(&arr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With y below 3, 10 * x + y is different for each pixel, so red alone reveals a wrong
            // order: (4, 2) gives 42.
            const uint8_t r = uint8_t(10 * x + y), g = uint8_t(100 + x), b = uint8_t(200 + y);
            uint8_t* p = dib->Row(y) + 3 * x;
            p[0] = b;
            p[1] = g;
            p[2] = r;
            // The low bytes exist only in the array: red 42 becomes 0x2A7F, whose Byte() must
            // still be 0x2A.
            dRGB16Pixel(uint16_t(r << 8 | 0x7F), uint16_t(g << 8), uint16_t(b << 8 | 0xFF))
                .StoreTo(reinterpret_cast<double*>(a.SetPos(x, y)));
        }
    Dib24ImageIter di;
    di.InitDib(dib.get());
    dRGB16ImageIter ai;
    ai.InitArray(&arr);
    const auto fromDib = Walk(di);
    const auto fromArray = Walk(ai);
    ASSERT_EQ(fromDib.size(), size_t(w * h));
    ASSERT_EQ(fromArray.size(), size_t(w * h));
    for (size_t i = 0; i < fromDib.size(); ++i) {
        // Both cursors must run along x first: i = 7 is pixel (2, 1).
        const int x = int(i % w), y = int(i / w);
        const uint32_t r = uint32_t(10 * x + y);
        EXPECT_EQ(fromDib[i][0], r);
        EXPECT_EQ(fromDib[i][3], r << 8);
        EXPECT_EQ(fromDib[i][6], r << 24);
        EXPECT_EQ(fromDib[i][2], uint32_t(200 + y));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(fromArray[i][c], fromDib[i][c]) << i;
        EXPECT_EQ(fromArray[i][3], (r << 8) | 0x7F);
        EXPECT_EQ(fromArray[i][6], ((r << 8) | 0x7F) << 16);
        EXPECT_EQ(fromArray[i][5], (uint32_t(200 + y) << 8) | 0xFF);
    }
}

TEST(ImageIter, UnusableSourcesGiveEmptyCursors)
{
    Dib24ImageIter di;
    di.InitDib(nullptr);
    EXPECT_TRUE(di.Done());
    std::unique_ptr<Dib> eight = Dib::Create(4, 4, 8);
    di.InitDib(eight.get());
    EXPECT_TRUE(di.Done());
    dRGB16ImageIter ai;
    Arry floats;
    floats.Init1D(ArryElemType::Float, 4);
    ai.InitArray(&floats);
    EXPECT_TRUE(ai.Done());
    ai.InitArray(nullptr);
    EXPECT_TRUE(ai.Done());
}

} // namespace

}  // namespace ORV_UNITY_ID
