/*
 * Checks that a colour pixel of four 16-bit words survives being carried in the bits of a double,
 * and that such an element can be told from an ordinary grey number. Table-driven tests pack a
 * pixel, store it to a double and read it back, comparing bits. A second table covers signed
 * channels, whose signs are kept as marks in the top word. The remaining tests cover the colour
 * tag and the scaling of grey values to 16 bits.
 */
#include "image/dRGB16Pixel.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace ORV_UNITY_ID {

namespace {

struct PackCase {
    uint16_t r, g, b, fourth;
    // The fourth word lands on top and red at the bottom: r 1, g 2, b 3, fourth 0 gives
    // 0x0000000300020001.
    uint64_t bits;
};

void PrintTo(const PackCase& c, std::ostream* os)
{
    *os << std::hex << "r" << c.r << " g" << c.g << " b" << c.b << " w" << c.fourth << std::dec;
}

// Alpha words 1 and 0x7FF0 make the double subnormal and infinite-exponent
// patterns; 0xFFFF makes a NaN. The bits must survive as they are.
const PackCase kPackCases[] = {
    {0, 0, 0, 0xBF8D, 0xBF8D000000000000ull},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xBF8D, 0xBF8DFFFFFFFFFFFFull},
    {0x1234, 0x5678, 0x9ABC, 0xBF8D, 0xBF8D9ABC56781234ull},
    {1, 2, 3, 0, 0x0000000300020001ull},
    {0x8000, 0, 0x0001, 1, 0x0001000100008000ull},
    {0, 0, 0, 0x7FF0, 0x7FF0000000000000ull},
    {0, 0, 1, 0x7FF0, 0x7FF0000100000000ull},
    {0xABCD, 0x0102, 0xFFFE, 0xFFFF, 0xFFFFFFFE0102ABCDull},
    {5, 6, 7, 0xBFFD, 0xBFFD000700060005ull},
};

class PackedPixel : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackedPixel, PacksAndUnpacksBitExact)
{
    const PackCase& c = GetParam();
    const dRGB16Pixel p(c.r, c.g, c.b, c.fourth);
    EXPECT_EQ(p.Bits(), c.bits);

    double element;
    p.StoreTo(&element);
    // Compared as bytes because a NaN pattern never equals itself as a double.
    EXPECT_EQ(std::memcmp(&element, &c.bits, sizeof element), 0);

    // Copy the element through an array slot and read it back.
    double slots[2];
    std::memcpy(&slots[1], &element, sizeof element);
    const dRGB16Pixel q = dRGB16Pixel::FromElement(&slots[1]);
    EXPECT_EQ(std::memcmp(q.word, p.word, sizeof q.word), 0);
    EXPECT_EQ(q.Red(), c.r);
    EXPECT_EQ(q.Green(), c.g);
    EXPECT_EQ(q.Blue(), c.b);
    EXPECT_EQ(q.Fourth(), c.fourth);
    EXPECT_EQ(q.IsColour(), c.fourth == 0xBF8D);
    EXPECT_EQ(IsColourElement(&slots[1]), c.fourth == 0xBF8D);
}

INSTANTIATE_TEST_SUITE_P(Table, PackedPixel, ::testing::ValuesIn(kPackCases), PrintedCaseName());

TEST(PackedPixel, BlackPixelReadsAsSmallNegativeNumber)
{
    double element;
    dRGB16Pixel().StoreTo(&element);
    EXPECT_EQ(ElementBits(&element), dRGB16Pixel::kBlackBits);
    // 0xBF8D as the top word means a negative sign, exponent 2^-7 and mantissa 1.8125, so the
    // value is exactly -1.8125 / 128.
    EXPECT_EQ(element, -0.01416015625);
}

TEST(PackedPixel, GreyValuesNanAndInfinityAreNeverColour)
{
    // -0.5 and -1.0 come near the tag: their top words are 0xBFE0 and 0xBFF0, against 0xBF8D.
    const double values[] = {0.0, 1.0, 0.5, 255.0, 65535.0, 1e300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::signaling_NaN(),
                             -0.5, -1.0};
    for (double v : values)
        EXPECT_FALSE(IsColourElement(&v)) << v;
}

TEST(PackedPixel, TopWordTagIsColourWhateverTheChannels)
{
    for (uint64_t low : {0x0ull, 0xFFFFFFFFFFFFull, 0x800000000001ull}) {
        double element;
        SetElementBits(&element, (uint64_t{0xBF8D} << 48) | low);
        EXPECT_TRUE(IsColourElement(&element));
    }
    double marked;
    // 0xBF9D is the tag with the negative-red mark added, so a pixel carrying a mark does not
    // count as colour here.
    SetElementBits(&marked, 0xBF9D000000000000ull);
    EXPECT_FALSE(IsColourElement(&marked));
}

struct SignedCase {
    int32_t r, g, b;
    uint64_t bits;
    int32_t rr, gg, bb; // read back
};

void PrintTo(const SignedCase& c, std::ostream* os) { *os << c.r << ' ' << c.g << ' ' << c.b; }

// A negative red adds 0x10 to the top word, green 0x20 and blue 0x40, so three negatives turn
// 0xBF8D into 0xBFFD. Each channel keeps its low 16 bits, and a mark subtracts 65536 on reading:
// -65536 is stored as 0 plus its mark. Inputs outside -65536..65535 are clamped first, as the last
// row shows.
const SignedCase kSignedCases[] = {
    {0, 0, 0, 0xBF8D000000000000ull, 0, 0, 0},
    {-1, 2, 3, 0xBF9D00030002FFFFull, -1, 2, 3},
    {4, -2, 0, 0xBFAD0000FFFE0004ull, 4, -2, 0},
    {7, 8, -65536, 0xBFCD000000080007ull, 7, 8, -65536},
    {-5, -6, -7, 0xBFFDFFF9FFFAFFFBull, -5, -6, -7},
    {70000, -70000, 65535, 0xBFADFFFF0000FFFFull, 65535, -65536, 65535},
};

class SignedPixel : public ::testing::TestWithParam<SignedCase> {};

TEST_P(SignedPixel, NegativeChannelsCarryMarks)
{
    const SignedCase& c = GetParam();
    const dRGB16Pixel p = dRGB16Pixel::FromSigned(c.r, c.g, c.b);
    EXPECT_EQ(p.Bits(), c.bits);
    EXPECT_EQ(p.SignedChannel(0), c.rr);
    EXPECT_EQ(p.SignedChannel(1), c.gg);
    EXPECT_EQ(p.SignedChannel(2), c.bb);
}

INSTANTIATE_TEST_SUITE_P(Table, SignedPixel, ::testing::ValuesIn(kSignedCases), PrintedCaseName());

TEST(GreyValue, Converts88ToSixteenBitWithSaturation)
{
    EXPECT_EQ(Grey88ToU16(0.0), 0);
    EXPECT_EQ(Grey88ToU16(1.0), 256);
    // 255.99 * 256 is 65533.44, and the fraction is dropped.
    EXPECT_EQ(Grey88ToU16(255.99), 65533);
    EXPECT_EQ(Grey88ToU16(255.999), 65535);
    EXPECT_EQ(Grey88ToU16(1e9), 65535);
    EXPECT_EQ(Grey88ToU16(-3.0), 0);
    // NaN fails every ordered comparison, so a plain range clamp may let it through to the integer
    // conversion; the expected result is 0.
    EXPECT_EQ(Grey88ToU16(std::nan("")), 0);
    EXPECT_EQ(Grey88ToU16(std::numeric_limits<double>::infinity()), 65535);
    EXPECT_EQ(WidenByte(0xFF), 0xFF00);
}

} // namespace

}  // namespace ORV_UNITY_ID
