/*
 * Checks the pixel work of the iterator on sources made in memory: arrays lent by the caller,
 * adopted bitmaps and adopted sample rows. Array elements are doubles whose 64 bits hold four
 * 16-bit words, so the tests compare bit patterns and not numbers. Operations that change pixels
 * turn a borrowed array into one the iterator owns, which is why tests set the source again
 * between steps. Row 0 is the bottom row in whatever form the source has.
 */
#include "image/ImageFileIter.h"

#include "base/Arry.h"
#include "image/BadPixelMap.h"
#include "image/Dib.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Takes a plain function pointer, so only lambdas without captures can be passed.
Arry Image(int32_t w, int32_t h, uint64_t (*fn)(uint32_t, uint32_t))
{
    Arry a;
    const int32_t ext[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, ext);
    for (uint32_t y = 0; y < uint32_t(h); ++y)
        for (uint32_t x = 0; x < uint32_t(w); ++x) {
            const uint32_t idx[2] = {x, y};
            const uint64_t bits = fn(x, y);
            // The bits are copied as bytes because a pattern may form a NaN, which passing through
            // a double variable could alter.
            std::memcpy(a.ElemAddress(idx, 1), &bits, 8);
        }
    return a;
}

std::vector<uint8_t> BytesOf(const Arry& a)
{
    return std::vector<uint8_t>(a.Data(), a.Data() + a.GetElemCount() * 8);
}

dRGB16Pixel PixelAt(ImageFileIter& it, uint32_t x, uint32_t y)
{
    dRGB16Pixel px;
    EXPECT_NE(it.SetPos(x, y), nullptr);
    it.GetPixel(px);
    return px;
}

uint64_t Ramp(uint32_t x, uint32_t y)
{
    // Red names the position (x = 2, y = 1 gives 0x2001), green and blue lie near the middle of
    // the range to test doubling, and the fourth word is 0x10 + x.
    return dRGB16Pixel(uint16_t(0x1000 * x + y), 0x8000, 0x7F00, uint16_t(0x10 + x)).Bits();
}

TEST(ImageFilePixels, BorrowedArrayIsNeverModified)
{
    const Arry a = Image(6, 5, Ramp);
    const std::vector<uint8_t> before = BytesOf(a);
    const Arry map = [] {
        Arry m;
        CropMargins c{1, 1, 1, 1};
        BadPixelCursor(m).Build({{2, 2, 7}}, &c, m);
        return m;
    }();

    ImageFileIter it;
    // SetArray is repeated before each operation, since the one before may have left the iterator
    // on its own copy, and a write to that would prove nothing about the lent array.
    ASSERT_TRUE(it.SetArray(&a));
    EXPECT_EQ(it.formatCode, kFormatArrayHandedIn);
    EXPECT_EQ(it.GetArray(), &a);
    it.SetBadPixelMap(&map);
    EXPECT_TRUE(it.RepairBadPixels());
    ASSERT_TRUE(it.SetArray(&a));
    EXPECT_TRUE(it.ApplyCrop());
    // Six columns less one on either side.
    EXPECT_EQ(it.Columns(), 4u);
    ASSERT_TRUE(it.SetArray(&a));
    EXPECT_TRUE(it.ScaleLevels(512));
    ASSERT_TRUE(it.SetArray(&a));
    EXPECT_TRUE(it.SetFourthWord(0xBF8D));
    EXPECT_EQ(it.SourceKind(), uint32_t(kSourceOwnedArray));
    ASSERT_TRUE(it.SetArray(&a));
    EXPECT_NE(it.ToDib(nullptr, 1.0), nullptr);
    ASSERT_TRUE(it.SetArray(&a));
    Arry copy;
    EXPECT_TRUE(it.ReadInto(copy));
    EXPECT_EQ(BytesOf(copy), before);
    EXPECT_EQ(BytesOf(a), before);
}

TEST(ImageFilePixels, ScaleLevelsMultipliesBy256thsAndSaturates)
{
    const Arry a = Image(2, 1, Ramp);
    ImageFileIter it;
    ASSERT_TRUE(it.SetArray(&a));
    // The iterator now has its own copy, so scaling works in place.
    ASSERT_TRUE(it.MakeOwnedArray());
    ASSERT_TRUE(it.ScaleLevels(512));
    const dRGB16Pixel p = PixelAt(it, 1, 0);
    // The product 0x10000 does not fit in 16 bits and is capped; wrapping would give 0.
    EXPECT_EQ(p.Green(), 0xFFFF); // 0x8000 x 2
    EXPECT_EQ(p.Blue(), 0xFE00);  // 0x7F00 x 2
    EXPECT_EQ(p.Red(), 0x2000);
    EXPECT_EQ(p.Fourth(), 0x11); // the fourth word is not a channel

    // 256 and 0 leave everything as it is.
    const std::vector<uint8_t> before = BytesOf(*it.GetArray());
    EXPECT_TRUE(it.ScaleLevels(256));
    // 256 is the factor 1, while 0 means no scaling rather than black.
    EXPECT_TRUE(it.ScaleLevels(0));
    EXPECT_EQ(BytesOf(*it.GetArray()), before);
}

TEST(ImageFilePixels, NextPixelWalksColumnsThenRowsAndStaysDone)
{
    const Arry a = Image(3, 2, Ramp);
    ImageFileIter it;
    ASSERT_TRUE(it.SetArray(&a));
    std::vector<uint16_t> reds;
    // The cursor already stands on the first pixel, so the value is read before the first step; a
    // plain while loop would skip it.
    do {
        reds.push_back(it.GetChannel(0));
    } while (it.NextPixel());
    // x runs fastest: the whole of row 0 comes before row 1.
    EXPECT_EQ(reds, (std::vector<uint16_t>{0, 0x1000, 0x2000, 1, 0x1001, 0x2001}));
    EXPECT_FALSE(it.NextPixel());
    EXPECT_FALSE(it.NextPixel());
    it.ResetCursor();
    EXPECT_EQ(it.GetChannel(0), 0);
}

TEST(ImageFilePixels, ToDibScalesByGainAndSubtracts)
{
    const Arry a = Image(3, 1, [](uint32_t x, uint32_t) {
        const uint16_t v[3] = {0xFFFF, 0x0100, 0x8000};
        return dRGB16Pixel(v[x], v[x], v[x]).Bits();
    });
    ImageFileIter it;
    ASSERT_TRUE(it.SetArray(&a));
    // Each channel becomes gain x value >> 8, so 0x0100 gives 1 and 0x8000 gives 128. The source
    // keeps its 16-bit values, so the later calls start from them again and not from an earlier
    // result.
    auto dib = it.ToDib(nullptr, 1.0);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->Row(0)[0], 255);
    EXPECT_EQ(dib->Row(0)[3], 1);
    EXPECT_EQ(dib->Row(0)[6], 128);
    dib = it.ToDib(nullptr, 4.0);
    EXPECT_EQ(dib->Row(0)[3], 4);
    // 4 x 128 = 512 is capped at 255.
    EXPECT_EQ(dib->Row(0)[6], 255);

    // The subtraction works on the uncapped product: 4 x 0x8000 >> 8 = 512,
    // minus 0x80 from the subtracted pixel's high byte, clamped to 255.
    const Arry sub = Image(3, 1, [](uint32_t, uint32_t) { return dRGB16Pixel(0x8000, 0x0500, 0).Bits(); });
    dib = it.ToDib(&sub, 4.0);
    // Index 3 + 2 is the red byte of the second pixel, as the bytes run blue, green, red.
    EXPECT_EQ(dib->Row(0)[3 + 2], 0);   // 4 - 0x80 clamps at 0
    // 512 - 128 = 384 is still capped at 255; capping before the subtraction would give 127.
    EXPECT_EQ(dib->Row(0)[6 + 2], 255); // 512 - 128
    EXPECT_EQ(dib->Row(0)[6 + 1], 255); // 512 - 5
    EXPECT_EQ(dib->Row(0)[3 + 0], 4);
    // Negative gains and NaN give black rather than undefined values.
    dib = it.ToDib(nullptr, -1.0);
    EXPECT_EQ(dib->Row(0)[0], 0);
    dib = it.ToDib(nullptr, std::nan(""));
    EXPECT_EQ(dib->Row(0)[0], 0);
}

TEST(ImageFilePixels, RowSourcesGiveTheCommonForm)
{
    // Two rows in file order (top first) of two 16-bit RGBA pixels.
    const uint16_t samples[] = {1, 2, 3, 0x7FF0, 4, 5, 6, 0xFFFF, 7, 8, 9, 0, 10, 11, 12, 1};
    std::vector<uint8_t> rows(sizeof samples);
    std::memcpy(rows.data(), samples, sizeof samples);
    ImageFileIter it;
    // The two flags say that the rows have an alpha sample and that samples are 16 bits wide.
    ASSERT_TRUE(it.AdoptRows(rows, 2, 2, true, true));
    EXPECT_EQ(it.SourceKind(), uint32_t(kSourceRows));
    // The bottom row (the file's last) comes first.
    EXPECT_EQ(PixelAt(it, 0, 0).Bits(), dRGB16Pixel(7, 8, 9, 0).Bits());
    EXPECT_EQ(PixelAt(it, 1, 1).Bits(), dRGB16Pixel(4, 5, 6, 0xFFFF).Bits());

    // 8-bit samples widen by 8 bits and drop alpha from the pixel.
    ASSERT_TRUE(it.AdoptRows({10, 20, 30, 40, 50, 60, 70, 80}, 2, 1, true, false));
    EXPECT_EQ(PixelAt(it, 1, 0).Bits(), dRGB16Pixel(50 << 8, 60 << 8, 70 << 8).Bits());
    // Read into an array, the alpha byte becomes the fourth word.
    Arry a;
    ASSERT_TRUE(it.ReadInto(a));
    ASSERT_EQ(a.GetDimSize(0), 2u);
    ASSERT_EQ(a.GetDimSize(1), 1u);
    // With a height of 1 the element index is simply x.
    EXPECT_EQ(ElementBits(reinterpret_cast<const double*>(a.Data())),
              dRGB16Pixel(10 << 8, 20 << 8, 30 << 8, 40).Bits());
    EXPECT_EQ(ElementBits(reinterpret_cast<const double*>(a.Data()) + 1),
              dRGB16Pixel(50 << 8, 60 << 8, 70 << 8, 80).Bits());
    // Without alpha the pixels carry the colour tag.
    ASSERT_TRUE(it.AdoptRows({10, 20, 30, 50, 60, 70}, 2, 1, false, false));
    ASSERT_TRUE(it.ReadInto(a));
    EXPECT_EQ(ElementBits(reinterpret_cast<const double*>(a.Data()) + 1),
              dRGB16Pixel(50 << 8, 60 << 8, 70 << 8).Bits());

    // Two RGB pixels need 6 bytes, so 3 are refused.
    EXPECT_FALSE(it.AdoptRows({1, 2, 3}, 2, 1, false, false));
}

TEST(ImageFilePixels, PrepareTargetGivesBlackArraysAndZeroBitmaps)
{
    ImageFileIter it;
    Arr2DIter cursor;
    ASSERT_TRUE(it.PrepareTarget(4, 3, true, &cursor, true));
    EXPECT_EQ(it.SourceKind(), uint32_t(kSourceOwnedArray));
    EXPECT_EQ(it.is16Bit, 1);
    const Arry* a = it.GetArray();
    for (uint32_t i = 0; i < 12; ++i) {
        uint64_t bits;
        std::memcpy(&bits, a->Data() + 8 * i, 8);
        EXPECT_EQ(bits, dRGB16Pixel::kBlackBits);
    }
    // The cursor handed back points at the first element, ready for filling.
    EXPECT_EQ(cursor.Ptr(), a->Data());
    // Same size again: the array is kept.
    ASSERT_TRUE(it.PrepareTarget(4, 3, true, nullptr, false));
    EXPECT_EQ(it.GetArray(), a);

    ASSERT_TRUE(it.PrepareTarget(5, 2, false, &cursor, true));
    EXPECT_EQ(it.SourceKind(), uint32_t(kSourceBitmap));
    EXPECT_EQ(it.Columns(), 5u);
    // Lane 1 steps from row to row: 5 pixels x 3 bytes = 15, padded to a multiple of 4.
    EXPECT_EQ(cursor.Lane(1).byteStep, 16);
    EXPECT_EQ(PixelAt(it, 4, 1).Bits(), dRGB16Pixel(0, 0, 0).Bits());
}

TEST(ImageFilePixels, GetArrayOfABitmapBecomesTheOwnedSource)
{
    ImageFileIter it;
    auto dib = Dib::Create(2, 2, 8);
    dib->Row(1)[1] = 200;
    it.AdoptDib(std::move(dib));
    // Asking a bitmap source for its array converts it and replaces the source, so the pixel read
    // below comes from the array. The 8-bit value 200 gives the same grey in the three channels.
    const Arry* a = it.GetArray();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(it.SourceKind(), uint32_t(kSourceOwnedArray));
    EXPECT_EQ(PixelAt(it, 1, 1).Bits(), dRGB16Pixel(200 << 8, 200 << 8, 200 << 8).Bits());
    it.CloseSource();
    // A closed iterator can still be asked: it answers with null and 0.
    EXPECT_EQ(it.GetArray(), nullptr);
    EXPECT_EQ(it.GetChannel(0), 0);
}

} // namespace

}  // namespace ORV_UNITY_ID
