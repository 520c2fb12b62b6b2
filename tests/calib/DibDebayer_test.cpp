/*
 * Checks DebayerDib24, which interpolates a 24-bit DIB in place, by running the same random mosaic
 * through DebayerIter with equal phase and balance and comparing the high byte of each colour. A
 * second test makes sure that a DIB of another depth is refused and its bytes stay as they were.
 */
#include "calib/DibDebayer.h"

#include "base/Arry.h"
#include "calib/DebayerIter.h"
#include "image/Dib.h"
#include "image/DibConvert.h"
#include "image/DibCursor.h"
#include "image/ImageViewParams.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// The same mosaic through the streaming interpolation of an array: the
// DIB must hold the high bytes of its results.
TEST(DibDebayer, DebayersInPlaceAsTheStreamingInterpolation)
{
    const int w = 13, h = 9;
    for (const bool balance : {false, true})
        for (int pattern = 0; pattern < 4; ++pattern) {
            // Gives each of the eight combinations of pattern and balance its own repeatable
            // mosaic.
            std::mt19937 rng(uint32_t(pattern + 10 * balance));
            std::vector<uint8_t> v(size_t(w) * h);
            for (auto& b : v)
                b = uint8_t(rng());
            std::unique_ptr<Dib> dib = NewDib24(w, h);
            DibCursor cursor;
            cursor.InitDib(dib.get());
            Arry a;
            const int32_t ext[2] = {w, h};
            a.InitN(ArryElemType::Double, 2, ext);
            Arr2DIter ai;
            ai.Init(&a);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t* p = cursor.SetPos(x, y);
                    p[0] = p[1] = p[2] = v[size_t(y) * w + x];
                    // The byte becomes the high byte of a 16-bit sample, so 200 turns into 51200.
                    // Red alone carries it, which suffices for kSourceWord16.
                    dRGB16Pixel(uint16_t(v[size_t(y) * w + x] << 8), 0, 0)
                        .StoreTo(reinterpret_cast<double*>(ai.SetPos(x, y)));
                }
            ImageViewParams params;
            params.correctionFlags = balance ? 0x40 : 0;
            // Overwrites the mosaic in the DIB, so the comparison below needs the separate copy in
            // the array.
            ASSERT_TRUE(DebayerDib24(cursor, params, pattern, nullptr));

            DebayerIter it;
            // Bit 0 of the pattern is the column phase and bit 1 the row phase: pattern 2 means
            // column 0, row 1.
            it.colPhase = uint8_t(pattern & 1);
            it.rowPhase = uint8_t(pattern >> 1);
            it.flags = DebayerIter::kSourceWord16;
            // Taken from the same params as the DIB call, so both sides use equal factors.
            it.SetBalance(params);
            Arr2DIter src;
            src.Init(&a);
            it.Begin(src, nullptr);
            int y = 0;
            do {
                std::vector<int32_t> cells(size_t(w) * 4);
                Arr2DIter c;
                c.InitRaw(cells.data(), w, 1, 16, 16 * w);
                it.WriteRowInt(c);
                for (int x = 0; x < w; ++x) {
                    const uint8_t* p = cursor.SetPos(x, y);
                    // The limit comes before the shift, as a cell above 65535 would give 256 or
                    // more, which no DIB byte can hold.
                    auto high = [](int32_t r) { return std::min(r, 65535) >> 8; };
                    // A 24-bit DIB stores blue, green, red, whereas the cells start with red.
                    ASSERT_EQ(p[2], high(cells[4 * x])) << pattern << " " << x << "," << y;
                    ASSERT_EQ(p[1], high(cells[4 * x + 1]));
                    ASSERT_EQ(p[0], high(cells[4 * x + 2]));
                }
                ++y;
            } while (it.NextRow(src, nullptr));
            EXPECT_EQ(y, h);
        }
}

TEST(DibDebayer, OtherDepthsAreLeftAlone)
{
    std::unique_ptr<Dib> dib = Dib::Create(4, 3, 8);
    ASSERT_TRUE(dib);
    std::fill(dib->Bits(), dib->Bits() + dib->BitsSize(), uint8_t(77));
    DibCursor cursor;
    cursor.InitDib(dib.get());
    ImageViewParams params;
    EXPECT_FALSE(DebayerDib24(cursor, params, 0, nullptr));
    for (size_t i = 0; i < dib->BitsSize(); ++i)
        ASSERT_EQ(dib->Bits()[i], 77);
}

} // namespace

}  // namespace ORV_UNITY_ID
