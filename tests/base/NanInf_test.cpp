/*
 * Checks how non-finite doubles, floats and complex pairs are classified, written as
 * four-character texts, parsed back and mixed into printf-style output. Inputs are mostly built
 * from exact bit patterns and results compared as bits, since a NaN is unequal even to itself. The
 * classifiers come first, then the round trip from value to text and back, which uses those
 * classifiers to compare class and sign. The last tests cover formatting into fixed buffers,
 * including refused formats and cut output.
 */
#include "base/NanInf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace ORV_UNITY_ID {

namespace {

// These casts keep the sign and payload of a NaN and tell +0 from -0, which a comparison of the
// numbers themselves cannot do.
double D(uint64_t bits) { return std::bit_cast<double>(bits); }
float F(uint32_t bits) { return std::bit_cast<float>(bits); }
uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }
uint32_t Bits(float x) { return std::bit_cast<uint32_t>(x); }

}  // namespace

TEST(NanInf, Constants)
{
    // The sign bit is set in this NaN, so it classifies as -1 and is written as "-NAN".
    EXPECT_EQ(Bits(NanValue()), 0xFFF8000000000000ull);
    EXPECT_EQ(Bits(*NegInfConst), 0xFFF0000000000000ull);
    EXPECT_EQ(Bits(FloatNegInf()), 0xFF800000u);
}

TEST(NanInf, DoubleClassifiersByBitPattern)
{
    // The expected results carry the sign: 1 for a member of the class with the sign bit clear, -1
    // with it set, 0 for a value outside the class. An infinity has a zero mantissa, so
    // 0x7FF0000000000001 is already a NaN.
    struct Case {
        uint64_t bits;
        int inf, nonFinite, nan;
    };
    const Case cases[] = {
        {0x0000000000000000ull, 0, 0, 0},     // +0
        {0x8000000000000000ull, 0, 0, 0},     // -0
        {0x0000000000000001ull, 0, 0, 0},     // smallest subnormal
        {0x7FEFFFFFFFFFFFFFull, 0, 0, 0},     // largest finite
        {0xFFEFFFFFFFFFFFFFull, 0, 0, 0},
        {0x7FF0000000000000ull, 1, 1, 0},     // +INF
        {0xFFF0000000000000ull, -1, -1, 0},   // -INF
        {0x7FF8000000000000ull, 0, 1, 1},     // +NaN
        {0xFFF8000000000000ull, 0, -1, -1},   // the missing value
        {0x7FF0000000000001ull, 0, 1, 1},     // signalling NaN
        {0xFFF0000000000001ull, 0, -1, -1},
        {0x7FFFFFFFFFFFFFFFull, 0, 1, 1},     // NaN with full payload
    };
    for (const Case& c : cases) {
        double x = D(c.bits);
        SCOPED_TRACE(testing::Message() << std::hex << c.bits);
        EXPECT_EQ(DblIsInf(&x), c.inf);
        EXPECT_EQ(DblIsNonFinite(&x), c.nonFinite);
        EXPECT_EQ(DblIsNaN(&x), c.nan);
    }
}

TEST(NanInf, FloatClassifiersByBitPattern)
{
    struct Case {
        uint32_t bits;
        int inf, nonFinite, nan;
    };
    const Case cases[] = {
        {0x00000000u, 0, 0, 0}, {0x80000001u, 0, 0, 0},
        {0x7F7FFFFFu, 0, 0, 0},   // FLT_MAX
        {0x7F800000u, 1, 1, 0}, {0xFF800000u, -1, -1, 0},
        {0x7FC00000u, 0, 1, 1}, {0xFFC00000u, 0, -1, -1},
        {0x7F800001u, 0, 1, 1}, {0xFFFFFFFFu, 0, -1, -1},
    };
    for (const Case& c : cases) {
        float x = F(c.bits);
        SCOPED_TRACE(testing::Message() << std::hex << c.bits);
        EXPECT_EQ(FltIsInf(&x), c.inf);
        EXPECT_EQ(FltIsNonFinite(&x), c.nonFinite);
        EXPECT_EQ(FltIsNaN(&x), c.nan);
    }
    float max = FLT_MAX;
    EXPECT_EQ(FltIsInf(&max), 0);
}

TEST(NanInf, ComplexTakesRealPartFirst)
{
    // Each result is the sign of the first part that belongs to the class asked for, not simply
    // that of the real part. In the third row the real part is a NaN with the sign set and the
    // imaginary part is +INF: the infinity test passes over the NaN and gives 1, while the other
    // two stop at the real part and give -1.
    struct Case {
        uint64_t re, im;
        int inf, nonFinite, nan;
    };
    const Case cases[] = {
        // Real part minus infinity, imaginary part a NaN with the sign clear.
        {0xFFF0000000000000ull, 0x7FF8000000000000ull, -1, -1, 1},
        {0x3FF0000000000000ull, 0xFFF0000000000000ull, -1, -1, 0},
        {0xFFF8000000000000ull, 0x7FF0000000000000ull, 1, -1, -1},
        {0x7FF8000000000000ull, 0xFFF8000000000000ull, 0, 1, 1},
        {0x3FF0000000000000ull, 0x4000000000000000ull, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double z[2] = {D(c.re), D(c.im)};
        SCOPED_TRACE(testing::Message() << std::hex << c.re << " " << c.im);
        EXPECT_EQ(CplxIsInf(z), c.inf);
        EXPECT_EQ(CplxIsNonFinite(z), c.nonFinite);
        EXPECT_EQ(CplxIsNaN(z), c.nan);
    }
}

// Every element type's non-finite values become text and read back as the
// program's canonical patterns, in the same class with the same sign.
TEST(NanInf, TextRoundTripForEveryElementType)
{
    // The text keeps only class and sign, so a NaN's payload is lost: 0x7FF0000000000001 is
    // written as "+NAN" and reads back as 0x7FF8000000000000.
    struct Case {
        uint64_t bits;
        const char* text;
        uint64_t readBack;
    };
    const Case cases[] = {
        {0x7FF8000000000000ull, "+NAN", 0x7FF8000000000000ull},
        {0xFFF8000000000000ull, "-NAN", 0xFFF8000000000000ull},
        {0x7FF0000000000001ull, "+NAN", 0x7FF8000000000000ull},
        {0xFFFFFFFFFFFFFFFFull, "-NAN", 0xFFF8000000000000ull},
        {0x7FF0000000000000ull, "+INF", 0x7FF0000000000000ull},
        {0xFFF0000000000000ull, "-INF", 0xFFF0000000000000ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double x = D(c.bits);
        // Four characters and the terminator fill this exactly.
        char buf[5];
        ASSERT_EQ(NanText(buf, x), 4);
        EXPECT_STREQ(buf, c.text);

        double back = 0;
        EXPECT_EQ(ParseNanText(buf, &back), 4);
        EXPECT_EQ(Bits(back), c.readBack);
        EXPECT_EQ(Bits(AtofNan(buf)), c.readBack);
        const char* end = nullptr;
        EXPECT_EQ(Bits(StrtodNan(buf, &end)), c.readBack);
        EXPECT_EQ(end, buf + 4);
        EXPECT_EQ(DblIsNaN(&back), DblIsNaN(&x));
        EXPECT_EQ(DblIsInf(&back), DblIsInf(&x));

        // Float elements are widened to double for their text.
        float f = static_cast<float>(x);
        ASSERT_EQ(NanText(buf, f), 4);
        EXPECT_STREQ(buf, c.text);
        float fback = static_cast<float>(AtofNan(buf));
        // Narrowing to float cuts the mantissa, so class and sign are compared here instead of
        // bits.
        EXPECT_EQ(FltIsNaN(&fback), FltIsNaN(&f));
        EXPECT_EQ(FltIsInf(&fback), FltIsInf(&f));

        // Complex: both parts are written and read alike.
        double z[2] = {1.0, x};
        double zback[2] = {1.0, AtofNan(c.text)};
        // The real part is 1.0 on both sides, so these results can only come from the imaginary
        // part.
        EXPECT_EQ(CplxIsNaN(zback), CplxIsNaN(z));
        EXPECT_EQ(CplxIsInf(zback), CplxIsInf(z));
    }
    char untouched[5] = "xxxx";
    // A finite number gives 0 and leaves the buffer alone, so the caller can go on to format it as
    // an ordinary number.
    EXPECT_EQ(NanText(untouched, 1.5), 0);
    EXPECT_STREQ(untouched, "xxxx");
}

TEST(NanInf, ParseNanTextTable)
{
    // A match needs the sign, upper case and a position at the very start. The character after it
    // may be the end, a comma, a blank or a bracket, but not a letter or digit, which is why
    // "+INF1" and "+INFINITY" fail.
    struct Case {
        const char* text;
        int read;
    };
    const Case cases[] = {
        {"+NAN", 4}, {"-INF", 4}, {"+INF,2", 4}, {"-NAN 1", 4}, {"+NAN)", 4},
        {"NAN", 0}, {"+nan", 0}, {"-Inf", 0}, {"+NANx", 0}, {"+INF1", 0}, {"+INFINITY", 0},
        {"+IN", 0}, {"", 0}, {" +NAN", 0}, {"*NAN", 0}, {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // The 7.0 is a marker: a failed parse must leave the caller's value unchanged.
        double out = 7.0;
        EXPECT_EQ(ParseNanText(c.text, &out), c.read);
        if (!c.read) {
            EXPECT_EQ(out, 7.0);
        }
        // Passing null for the result only asks whether the text matches.
        EXPECT_EQ(ParseNanText(c.text, nullptr), c.read);
    }
}

TEST(NanInf, StrtodNanReadsDecimalNumbersOnly)
{
    // An exponent without digits is given back, so "1e+" yields 1.0 and consumes one character.
    // Text that holds no number consumes nothing, leading blanks and signs included: "-" ends
    // where it began.
    struct Case {
        const char* text;
        double value;
        int consumed;
    };
    const Case cases[] = {
        {"1.5e3x", 1500.0, 5}, {"  -2.5", -2.5, 6}, {".5", 0.5, 2}, {"7.", 7.0, 2},
        {"1e", 1.0, 1}, {"1e+", 1.0, 1}, {"2E-2;", 0.02, 4},
        {"0x10", 0.0, 1},           // hexadecimal is not read
        {"inf", 0.0, 0}, {"-infinity", 0.0, 0}, {"nan", 0.0, 0}, {"", 0.0, 0}, {"-", 0.0, 0},
        {".", 0.0, 0}, {"+INF rest", 0.0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        double v = StrtodNan(c.text, &end);
        EXPECT_EQ(end - c.text, c.consumed);
        // Two rows consume four characters, "2E-2;" and "+INF rest"; the plus sign singles out the
        // second, whose value column is not used.
        if (c.consumed == 4 && c.text[0] == '+') {
            EXPECT_EQ(Bits(v), 0x7FF0000000000000ull);
        } else {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(NanInf, CheckNumberTextTable)
{
    // The result is 1 for one complete number, 0 for blank or null text and -1 for anything else.
    // Blanks around the number are allowed, but nothing else may follow it, so "1 5" fails. The
    // second column turns the signed NaN and infinity texts into errors.
    struct Case {
        const char* text;
        int withNanInf;
        int withoutNanInf;
    };
    const Case cases[] = {
        {"   ", 0, 0}, {"", 0, 0}, {nullptr, 0, 0},
        {"+INF", 1, -1}, {" -NAN  ", 1, -1}, {"+NAN1", -1, -1},
        {" 1.5 ", 1, 1}, {"-3", 1, 1}, {"1e5", 1, 1}, {"1.5x", -1, -1}, {"1 5", -1, -1},
        {"inf", -1, -1}, {"nan", -1, -1}, {"0x1A", -1, -1}, {".", -1, -1}, {"-", -1, -1},
        {"1N", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(CheckNumberText(c.text, true), c.withNanInf);
        EXPECT_EQ(CheckNumberText(c.text, false), c.withoutNanInf);
    }
}

TEST(SprintfNan, FormatsNumbersAndNanTexts)
{
    // For a non-finite value the text before the conversion is kept, width and precision are
    // ignored, and of the text behind it only trailing blanks remain: "x = %6.2f m  " gives "x =
    // -NAN  ", without the "m". A null format writes the bare text.
    struct Case {
        const char* format;
        uint64_t bits;
        const char* text;
    };
    const Case cases[] = {
        {"%lf ", 0x7FF8000000000000ull, "+NAN "},
        {"%lf ", 0xFFF0000000000000ull, "-INF "},
        {"%lf ", 0x3FF8000000000000ull, "1.500000 "},
        {"x = %6.2f m", 0x7FF8000000000000ull, "x = +NAN"},
        {"x = %6.2f m  ", 0xFFF8000000000000ull, "x = -NAN  "},
        {"%12.3e", 0x7FF0000000000000ull, "+INF"},
        {nullptr, 0xFFF8000000000000ull, "-NAN"},
        {"%g", 0xC004000000000000ull, "-2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format ? c.format : "(null)");
        char buf[64];
        int n = SprintfNan(buf, sizeof buf, c.format, D(c.bits));
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
    char buf[8] = "old";
    // A finite number cannot be written without a format, so the call fails and also clears the
    // old text.
    EXPECT_EQ(SprintfNan(buf, sizeof buf, nullptr, 1.0), -1);
    EXPECT_STREQ(buf, "");
}

TEST(SprintfNan, RefusesFormatsThatDoNotReadOneDouble)
{
    // Each of these would make printf read an argument of another type, read more than one
    // argument, or write through a pointer.
    for (const char* format : {"%s", "%n", "%f%n", "%d", "%f %f", "%*f", "%Lf"}) {
        SCOPED_TRACE(format);
        // The NaN is tried too, because its text needs no printf call and a bad format could
        // otherwise slip through unnoticed.
        for (double x : {1.0, NanValue()}) {
            char buf[16] = "old";
            EXPECT_EQ(SprintfNan(buf, sizeof buf, format, x), -1);
            EXPECT_STREQ(buf, "");
        }
    }
}

TEST(SprintfNan, StaysInsideItsBuffer)
{
    // "%f" of 1e300 is 308 characters; a 4-byte buffer gets 3 and the result
    // tells the whole length.
    char full[400];
    // snprintf returns the length the full output needs, here 301 digits, the point and 6
    // decimals, and that is the value a cut call must also return.
    int whole = std::snprintf(full, sizeof full, "%f", 1e300);
    // A heap block of exactly the stated size lets a memory checker notice a single byte written
    // too far.
    auto small = std::make_unique<char[]>(4);
    EXPECT_EQ(SprintfNan(small.get(), 4, "%f", 1e300), whole);
    EXPECT_EQ(std::string(small.get()), std::string(full, 3));
    // With no buffer and size 0 the call only measures.
    EXPECT_EQ(SprintfNan(nullptr, 0, "%f", 1e300), whole);

    auto three = std::make_unique<char[]>(3);
    // "-NAN" needs five bytes; three hold "-N" and the terminator, while the result still tells
    // the full length of 4.
    EXPECT_EQ(SprintfNan(three.get(), 3, "%f", NanValue()), 4);
    EXPECT_STREQ(three.get(), "-N");

    // A cut never splits a character of the format's text.
    auto five = std::make_unique<char[]>(5);
    // The full text has 3 + 2 + 4 = 9 bytes. Four fit beside the terminator, but the fourth is
    // only the first half of a two-byte character, so the cut moves back to "abc".
    EXPECT_EQ(SprintfNan(five.get(), 5, "abc\xC3\xBC%f", *NegInfConst), 9);
    EXPECT_STREQ(five.get(), "abc");
}

}  // namespace ORV_UNITY_ID
