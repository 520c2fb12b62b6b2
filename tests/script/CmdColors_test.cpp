/*
 * Checks the colour built-ins by running short programs without context or host and comparing the
 * resulting number or failure text. An 8-bit colour is a signed 32-bit number with red in the
 * lowest byte and alpha in the highest; a 16-bit colour is packed as four words into the bits of a
 * double. A table covers single colours, further tests cover arrays and object notation, and the
 * last one calls the 16-bit word functions directly and compares bit patterns, because such a
 * double need not be an ordinary number.
 */
#include "script/CmdColorChannels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"

namespace ORV_UNITY_ID {

namespace {

// A program whose value is a number, or the message of its failure.
struct ColourCase {
    const char* name;
    const char* program;
    // Not looked at when error is set.
    double number;
    const char* error;
};

// GoogleTest finds this by argument type and prints the row's name in place of the raw bytes of
// the struct.
void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string CaseName(const testing::TestParamInfo<ColourCase>& info)
{
    return info.param.name;
}

class CmdColourBuiltins : public testing::TestWithParam<ColourCase> {};

TEST_P(CmdColourBuiltins, GiveTheirValue)
{
    const ColourCase& c = GetParam();
    const CmdProgramValue v = CmdEvalProgram(c.program);
    if (c.error) {
        EXPECT_EQ(v.error, c.error) << c.program;
        return;
    }
    ASSERT_EQ(v.error, "") << c.program;
    EXPECT_DOUBLE_EQ(v.number, c.number) << c.program;
}

// Single channel values wrap: 256 becomes 0, -1 becomes 255, and 70000 becomes 70000 - 65536 =
// 4464 in a 16-bit word. Opaque black is negative because alpha 255 sets the sign bit. Channel
// indexes run from 0 to 3, and -1 means grey. XRGB clamps instead: 200 * 1.5 = 300 gives 255, and
// it drops an 8-bit alpha. Without an alpha argument RGB16 puts 49037 into the alpha word.
const ColourCase kColours[] = {
    {"RedOnly", "RGB(255, 0, 0)", 255, nullptr},
    {"OpaqueBlack", "RGB(0, 0, 0, 255)", -16777216, nullptr},
    {"AllChannels", "RGB(1, 2, 3, 4)", 1 + 2 * 256 + 3 * 65536 + 4 * 16777216.0, nullptr},
    {"Wraps", "RGB(256)", 0, nullptr},
    {"NegativeWraps", "RGB(-1)", 255, nullptr},
    {"OmittedChannels", "RGB(, , 1)", 65536, nullptr},
    {"NaNChannel", "RGB(0/0, 1)", 256, nullptr},
    {"RedOfNegative", "RED(-16777216 + 255)", 255, nullptr},
    {"AlphaOfNegative", "ALPHA(-16777216 + 255)", 255, nullptr},
    {"Green", "GREEN(RGB(1, 2, 3))", 2, nullptr},
    {"Blue", "BLUE(RGB(1, 2, 3))", 3, nullptr},
    {"Grey", "GREY(RGB(100, 100, 100))", 99.999, nullptr},
    {"ColourIndex", "COLOR(RGB(1, 2, 3), 2)", 3, nullptr},
    {"ColourGrey", "COLOR(RGB(100, 100, 100), -1)", 99.999, nullptr},
    {"ColourBadIndex", "COLOR(1, 4)", 0, "Ungültiger Farbindex!"},
    {"Alpha16Tag", "ALPHA16(RGB16(1, 2, 3))", 49037, nullptr},
    {"Red16", "RED16(RGB16(1, 2, 3))", 1, nullptr},
    {"Blue16", "BLUE16(RGB16(1, 2, 3, 9))", 3, nullptr},
    {"Alpha16Given", "ALPHA16(RGB16(1, 2, 3, 9))", 9, nullptr},
    {"Word16Wraps", "GREEN16(RGB16(0, 70000))", 4464, nullptr},
    {"Grey16", "GREY16(RGB16(1000, 1000, 1000))", 999.99, nullptr},
    {"Colour16BadIndex", "COLOR16(1, -2)", 0, "Ungültiger Farbindex!"},
    {"Colour16Word", "COLOR16(RGB16(5, 6, 7), 1)", 6, nullptr},
    {"XrgbIdentity", "XRGB(RGB(10, 20, 30, 40), MATRIX(3, 1, 0, 0, 0, 1, 0, 0, 0, 1))", 10 + 20 * 256 + 30 * 65536.0,
     nullptr},
    {"XrgbBrightens", "XRGB(RGB(100, 200, 20), MATRIX(3, 1.5, 0, 0, 0, 1.5, 0, 0, 0, 1.5))",
     150 + 255 * 256 + 30 * 65536.0, nullptr},
    {"XrgbSwapsChannels", "XRGB(RGB(1, 2, 3), MATRIX(3, 0, 0, 1, 0, 1, 0, 1, 0, 0))", 3 + 2 * 256 + 1 * 65536.0,
     nullptr},
    {"XrgbNegativeClamps", "XRGB(RGB(9, 9, 9), MATRIX(3, -1, 0, 0, 0, 1, 0, 0, 0, 1))", 9 * 256 + 9 * 65536.0,
     nullptr},
    {"XrgbSmallMatrix", "XRGB(1, MATRIX(2, 1, 0, 0, 1))", 0,
     "Die Transformationsmatrix muss (mindestens) 3x3 Elemente groß sein!"},
    {"Xrgb16KeepsTag", "ALPHA16(XRGB16(RGB16(100, 0, 0), MATRIX(3, 2, 0, 0, 0, 1, 0, 0, 0, 1)))", 49037, nullptr},
    {"Xrgb16Scales", "RED16(XRGB16(RGB16(40000, 0, 0), MATRIX(3, 2, 0, 0, 0, 1, 0, 0, 0, 1)))", 65535, nullptr},
    {"ArraysOfTwoSizes", "RGB(VECTOR(1, 2), VECTOR(1, 2, 3))", 0, "Alle Felder müssen dieselbe Form und Größe haben!"},
    {"StringChannel", "RED(\"a\")", 0, "Diese Funktion benötigt einen skalaren Parameter!"},
};
INSTANTIATE_TEST_SUITE_P(Numbers, CmdColourBuiltins, testing::ValuesIn(kColours), CaseName);

TEST(CmdColourArrays, ChannelsOfArraysElementByElement)
{
    CmdProgramValue v = CmdEvalProgram("RGB(VECTOR(1, 300), 2, VECTOR(3, -1), 128)");
    ASSERT_EQ(v.error, "");
    // In 8-bit channels array values wrap as well: 300 becomes 0x2C and -1 becomes 0xFF. Alpha 128
    // sets the top bit, so the expected values pass through int32_t to become negative.
    EXPECT_EQ(v.values, (std::vector<double>{double(int32_t(0x80030201u)), double(int32_t(0x80FF022Cu))}));
    v = CmdEvalProgram("ALPHA(VECTOR(RGB(0, 0, 0, 7), RGB(1, 1, 1, 200)))");
    EXPECT_EQ(v.values, (std::vector<double>{7, 200}));
    v = CmdEvalProgram("RED16(RGB16(VECTOR(-5, 70000, 12.9), 1))");
    ASSERT_EQ(v.error, "");
    // Array values are clamped, not wrapped.
    EXPECT_EQ(v.values, (std::vector<double>{0, 65535, 12}));
    v = CmdEvalProgram("ALPHA16(RGB16(VECTOR(1, 2)))");
    EXPECT_EQ(v.values, (std::vector<double>{49037, 49037}));
    // The matrix swaps red and blue, so green passes through unchanged.
    v = CmdEvalProgram("GREEN(XRGB(VECTOR(RGB(1, 2, 3), RGB(4, 5, 6)), MATRIX(3, 0, 0, 1, 0, 1, 0, 1, 0, 0)))");
    EXPECT_EQ(v.values, (std::vector<double>{2, 5}));
}

TEST(CmdColourArrays, XrgbInObjectNotationChangesTheArray)
{
    ASSERT_EQ(CmdEvalProgram("VAR P").error, "");
    // P starts as two zeros and becomes 255, pure red; the swap of red and blue turns that into
    // 255 * 65536, and the result is stored in P itself, where the next program reads it.
    ASSERT_EQ(CmdEvalProgram("DIM(P, 2), P += 255, P.XRGB(MATRIX(3, 0, 0, 1, 0, 1, 0, 1, 0, 0))").error, "");
    EXPECT_EQ(CmdEvalProgram("P").values, (std::vector<double>{255 * 65536.0, 255 * 65536.0}));
    CmdClearAll();
}

// Compares pixels by their bits, because a NaN pattern is unequal even to itself as a double.
uint64_t BitsOf(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double Pixel(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

TEST(CmdColourServices, ConstantWordAndScaleKeepTheOtherWords)
{
    Arry a;
    a.Init1D(ArryElemType::Double, 2);
    // The second pixel's alpha word makes the double a NaN pattern.
    const uint64_t pixels[2] = {0xBF8D000300020001ull, 0xFFF1800040001000ull};
    for (uint32_t i = 0; i < 2; ++i)
        *reinterpret_cast<double*>(a.Elem1D(i)) = Pixel(pixels[i]);
    SetRgb16ChannelConst(a, 0x1234, 1);
    EXPECT_EQ(BitsOf(a.GetDouble1D(0)), 0xBF8D000312340001ull);
    EXPECT_EQ(BitsOf(a.GetDouble1D(1)), 0xFFF1800012341000ull);
    // Channel 4 doesn't exist, and the call leaves the pixel as it was.
    SetRgb16ChannelConst(a, 7, 4);
    EXPECT_EQ(BitsOf(a.GetDouble1D(0)), 0xBF8D000312340001ull);
    // Products are cut off to whole numbers and clamped, and alpha is left alone: 3 * 2.5 = 7.5
    // gives 7, 0x1234 gives 0x2D82, and 0x8000 * 2.5 = 81920 is held at 0xFFFF.
    ScaleRgb16(a, 2.5);
    EXPECT_EQ(BitsOf(a.GetDouble1D(0)), 0xBF8D00072D820002ull);
    EXPECT_EQ(BitsOf(a.GetDouble1D(1)), 0xFFF1FFFF2D822800ull);
    // A negative factor drives the three colour words to 0, while alpha still stays.
    ScaleRgb16(a, -1);
    EXPECT_EQ(BitsOf(a.GetDouble1D(1)), 0xFFF1000000000000ull);
}

}  // namespace

}  // namespace ORV_UNITY_ID
