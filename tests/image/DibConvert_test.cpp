/*
 * Checks the conversions between bitmaps and two-dimensional arrays of doubles, in both
 * directions, and the scaling of wide TIFF samples to pixel words. An array element is either a
 * plain number (grey or packed colour) or a container for four 16-bit words, so the helpers move
 * elements as raw bits and the tests choose the view that fits the flags. Small bitmaps with a
 * different value in each channel make swapped channels, rows or columns visible. The array
 * conversion reports success by a null pointer and failure by a message text.
 */
#include "image/DibConvert.h"

#include "base/Arry.h"
#include "image/Dib.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace ORV_UNITY_ID {

namespace {

// Bits are compared instead of doubles because a bit pattern may read as a NaN, which never equals
// itself; memcpy fetches them without breaking the aliasing rules.
uint64_t BitsAt(const Arry& a, uint32_t x, uint32_t y)
{
    const uint32_t idx[2] = {x, y};
    uint64_t bits;
    std::memcpy(&bits, a.ElemAddress(idx, 1), 8);
    return bits;
}

void SetBitsAt(Arry& a, uint32_t x, uint32_t y, uint64_t bits)
{
    const uint32_t idx[2] = {x, y};
    std::memcpy(a.ElemAddress(idx, 1), &bits, 8);
}

Arry Image(int32_t w, int32_t h)
{
    Arry a;
    const int32_t ext[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, ext);
    return a;
}

// A 24-bit 3 x 2 DIB: pixel (x, y) has R = 10x + y, G = 100 + x, B = 200 + y.
std::unique_ptr<Dib> SmallDib()
{
    auto dib = NewDib24(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = dib->Row(y) + 3 * x;
            // The bytes of a pixel lie in the order blue, green, red: pixel (2, 1) gets 201, 102,
            // 21.
            p[0] = static_cast<uint8_t>(200 + y);
            p[1] = static_cast<uint8_t>(100 + x);
            p[2] = static_cast<uint8_t>(10 * x + y);
        }
    return dib;
}

// Gives a preset answer and keeps what it was asked; an empty asked means that no question was
// put.
class RecordingQuestion : public DibImportQuestion {
public:
    bool AskYesNo(const char* text, const char* caption, int helpTopic) override
    {
        asked = text;
        askedCaption = caption;
        topic = helpTopic;
        return answer;
    }
    bool answer = true;
    std::string asked;
    std::string askedCaption;
    int topic = 0;
};

// A channel is divided by 256 and rounded, the exact half going down: 0x7F80 is 127.5 and gives
// 127, 0x7F81 gives 128. From 65409 on rounding would reach 256, so the byte is held at 255
// instead of wrapping to 0.
TEST(DibFromRgb16Array, ChannelsRoundToBytesWithTheTopSaturating)
{
    struct Case {
        uint16_t v;
        uint8_t byte;
    } cases[] = {{0, 0}, {127, 0}, {128, 0}, {129, 1}, {0x0100, 1}, {65280, 255},
                 {65408, 255}, {65409, 255}, {65535, 255}, {0x7F80, 127}, {0x7F81, 128}};
    const int n = sizeof cases / sizeof cases[0];
    Arry image = Image(n, 1);
    for (int i = 0; i < n; ++i)
        SetBitsAt(image, i, 0, dRGB16Pixel(cases[i].v, 0, cases[i].v).Bits());
    std::unique_ptr<Dib> dib;
    ASSERT_TRUE(DibFromRgb16Array(dib, image));
    ASSERT_EQ(dib->Width(), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(dib->Row(0)[3 * i + 2], cases[i].byte) << cases[i].v; // red
        EXPECT_EQ(dib->Row(0)[3 * i], cases[i].byte) << cases[i].v;     // blue
        EXPECT_EQ(dib->Row(0)[3 * i + 1], 0);
    }
}

TEST(DibFromRgb16Array, OddWidthKeepsRowsAndZeroPadding)
{
    Arry image = Image(5, 2);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            SetBitsAt(image, x, y, dRGB16Pixel(uint16_t((x + 1) << 8), uint16_t((y + 1) << 8), 0xFF00).Bits());
    std::unique_ptr<Dib> dib;
    ASSERT_TRUE(DibFromRgb16Array(dib, image));
    // Five pixels take 15 bytes and rows are padded to a multiple of 4, so byte 14 is the red of
    // the last pixel and byte 15 is padding.
    EXPECT_EQ(dib->RowBytes(), 16u);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(dib->Row(y)[3 * 4 + 2], 5);
        EXPECT_EQ(dib->Row(y)[1], y + 1);
        EXPECT_EQ(dib->Row(y)[15], 0);
    }
}

TEST(DibFromRgb16Array, RefusesAnArrayNotOfDoublesAndKeepsTheOldDib)
{
    Arry ints;
    const int32_t ext[2] = {2, 2};
    ints.InitN(ArryElemType::Int, 2, ext);
    std::unique_ptr<Dib> dib = NewDib24(4, 4);
    const Dib* old = dib.get();
    EXPECT_FALSE(DibFromRgb16Array(dib, ints));
    EXPECT_EQ(dib.get(), old);
}

TEST(NewDib24, SizesBelowOneBecomeOne)
{
    auto dib = NewDib24(0, 5);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->Width(), 1);
    EXPECT_EQ(dib->Height(), 5);
    EXPECT_EQ(dib->BitCount(), 24);
    // This would be 2^40 pixels of 3 bytes; the refusal comes as a null pointer, so callers have
    // to test the result.
    EXPECT_EQ(NewDib24(1 << 20, 1 << 20), nullptr);
}

TEST(DibToImageArray, EachOutputFormOfTheFlags)
{
    auto dib = SmallDib();
    const uint32_t r = 10 * 2 + 1, g = 102, b = 201; // pixel (2, 1)
    // Without flags a pixel becomes the number R + 256 G + 65536 B, here 13198869. With the byte
    // flags it is packed as words, the high form shifted by 8 bits (21 becomes 5376); with both
    // set the high form is expected.
    struct Case {
        uint32_t flags;
        uint64_t bits;
    } cases[] = {
        {0, [] { double d = 21 + 256.0 * 102 + 65536.0 * 201; uint64_t u; std::memcpy(&u, &d, 8); return u; }()},
        {kDibHighBytes, dRGB16Pixel(uint16_t(r << 8), uint16_t(g << 8), uint16_t(b << 8)).Bits()},
        {kDibLowBytes, dRGB16Pixel(uint16_t(r), uint16_t(g), uint16_t(b)).Bits()},
        {kDibHighBytes | kDibLowBytes, dRGB16Pixel(uint16_t(r << 8), uint16_t(g << 8), uint16_t(b << 8)).Bits()},
    };
    for (const Case& c : cases) {
        Arry a;
        ASSERT_EQ(DibToImageArray(nullptr, a, *dib, c.flags), nullptr);
        ASSERT_EQ(a.Rank(), 2);
        EXPECT_EQ(a.GetDimSize(0), 3u);
        EXPECT_EQ(a.GetDimSize(1), 2u);
        EXPECT_EQ(BitsAt(a, 2, 1), c.bits) << c.flags;
    }
    // Grey is the mean of the channels as a plain double: (21 + 102 + 201) / 3 = 108.
    Arry grey;
    ASSERT_EQ(DibToImageArray(nullptr, grey, *dib, kDibGreyConversion), nullptr);
    const uint32_t idx[2] = {2, 1};
    EXPECT_DOUBLE_EQ(*reinterpret_cast<double*>(grey.ElemAddress(idx, 1)),
                     (r + g + b) * 0.3333333333333333);
}

TEST(DibToImageArray, AddingSaturatesAndKeepsTheFourthWord)
{
    auto dib = SmallDib();
    Arry a = Image(3, 2);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            SetBitsAt(a, x, y, dRGB16Pixel(0xF000, 0x0100, 7, 0x1234).Bits());
    ASSERT_EQ(DibToImageArray(nullptr, a, *dib, kDibAddToArray | kDibHighBytes), nullptr);
    // Red 0xF000 + (21 << 8) would wrap; it stops at 0xFFFF.
    EXPECT_EQ(BitsAt(a, 2, 1), dRGB16Pixel(0xFFFF, 0x0100 + (102 << 8), 7 + (201 << 8), 0x1234).Bits());
    // This pass adds to the result of the first, so the green of (0, 0) becomes 256 + 25600 + 100
    // = 25956. Its red is 0 in the bitmap and stays 0xF000.
    ASSERT_EQ(DibToImageArray(nullptr, a, *dib, kDibAddToArray | kDibLowBytes), nullptr);
    EXPECT_EQ(BitsAt(a, 0, 0), dRGB16Pixel(0xF000, 0x0100 + (100 << 8) + 100, 7 + (200 << 8) + 200, 0x1234).Bits());
}

TEST(DibToImageArray, WrongShapeForAddingChangesNothing)
{
    auto dib = SmallDib();
    // Two columns against the bitmap's three. Each element gets a different pattern, so clearing
    // or moving elements would show.
    Arry a = Image(2, 2);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            SetBitsAt(a, x, y, 0x0123456789ABCDEFull + x + 2 * y);
    EXPECT_STREQ(DibToImageArray(nullptr, a, *dib, kDibAddToArray), "Die Form der Bitmap passt nicht!");
    ASSERT_EQ(a.GetDimSize(0), 2u);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            EXPECT_EQ(BitsAt(a, x, y), 0x0123456789ABCDEFull + x + 2 * y);
}

TEST(DibToImageArray, GreyBitmapAsksWhetherToConvert)
{
    auto dib = Dib::Create(9, 2, 1);
    dib->SetPalette({0x000000, 0xFFFFFF});
    dib->Row(0)[0] = 0x80; // pixel (0, 0) white
    RecordingQuestion q;
    Arry a;
    ASSERT_EQ(DibToImageArray(&q, a, *dib, kDibOfferGreyConversion), nullptr);
    EXPECT_EQ(q.asked,
              "Bitmap-Grafik mit 2 Farben (oder Grauwerten) gelesen.\n"
              "RGB-Farbwerte in 256 Graustufen umrechnen?");
    EXPECT_EQ(q.askedCaption, "Bitmap-Import:");
    EXPECT_EQ(q.topic, 7169);
    const uint32_t idx[2] = {0, 0};
    // The answer is yes by default, so the conversion takes place: white sums to 765, and a third
    // of it is 255.
    EXPECT_DOUBLE_EQ(*reinterpret_cast<double*>(a.ElemAddress(idx, 1)), 765 * 0.3333333333333333);

    // A coloured pixel: no question, packed colours.
    dib->SetPalette({0x000000, 0x0000FF});
    RecordingQuestion none;
    ASSERT_EQ(DibToImageArray(&none, a, *dib, kDibOfferGreyConversion), nullptr);
    EXPECT_TRUE(none.asked.empty());
    // Red has weight 1 in the packed number, so 255.0 shows that the low byte of a palette entry
    // is red.
    EXPECT_DOUBLE_EQ(*reinterpret_cast<double*>(a.ElemAddress(idx, 1)), 255.0);
}

TEST(TiffSamplesToPixel, WideSamplesScaleAndSaturate)
{
    // 24-bit samples, little-endian: 0x010000 and 0x00FFFF; the pointer
    // stands on the middle byte as the TIFF reader places it.
    const uint8_t s3[] = {0x00, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x10, 0x00, 0x00};
    dRGB16Pixel px(1, 2, 3, 0x4444);
    TiffSamplesToPixel(px, s3 + 1, s3 + 4, s3 + 7, 1.0f / 256, 3);
    EXPECT_EQ(px.word[0], 256);
    EXPECT_EQ(px.word[1], 255); // 65535 / 256 truncated
    EXPECT_EQ(px.word[2], 0);   // 16 / 256 truncated
    EXPECT_EQ(px.word[3], 0x4444);

    // With four bytes the pointers stand on the third byte, so a sample begins two bytes before
    // its pointer. The first one is 0x80000000; scaled to 32768 it shows that samples are read as
    // unsigned.
    const uint8_t s4[] = {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    TiffSamplesToPixel(px, s4 + 2, s4 + 6, s4 + 10, 1.0f / 65536, 4);
    EXPECT_EQ(px.word[0], 32768);
    EXPECT_EQ(px.word[1], 0);
    EXPECT_EQ(px.word[2], 0);
    TiffSamplesToPixel(px, s4 + 2, s4 + 6, s4 + 10, 1.0f, 4);
    EXPECT_EQ(px.word[0], 65535);
    EXPECT_EQ(px.word[1], 65535);
    EXPECT_EQ(px.word[2], 1);
    // Converting a NaN to an integer is undefined in C++, so this case needs a fixed result, 0.
    // The product 1 * -1 below is likewise held at 0 instead of wrapping.
    TiffSamplesToPixel(px, s4 + 2, s4 + 6, s4 + 10, std::numeric_limits<float>::quiet_NaN(), 4);
    EXPECT_EQ(px.word[0], 0);
    TiffSamplesToPixel(px, s4 + 2, s4 + 6, s4 + 10, -1.0f, 4);
    EXPECT_EQ(px.word[2], 0);
}

} // namespace

}  // namespace ORV_UNITY_ID
