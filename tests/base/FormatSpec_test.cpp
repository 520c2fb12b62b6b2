/*
 * Checks the two steps that walk through a format string. CopyFormatLiteral copies text up to and
 * including the next '%', which it does not store, and ParseFormatSpec then copies the flags,
 * width and precision of that conversion into a directive. Both advance the same format pointer,
 * so each starts where the other stopped. One test runs the whole caller loop with FormatNumber;
 * the others check the steps alone, including cuts to small buffers.
 */
#include "base/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace ORV_UNITY_ID {

namespace {

struct LiteralResult {
    std::string out;
    bool conversion;
    std::string rest;
};

// size may be smaller than the buffer to force a cut, but must not exceed 64, since buffer + size
// is passed as the end.
LiteralResult CopyLiteral(const char* format, size_t size = 64)
{
    char buffer[64];
    char* out = buffer;
    const char* f = format;
    bool conversion = CopyFormatLiteral(out, buffer + size, f);
    // The output pointer has to stop on the terminator, because a caller appends the number there.
    EXPECT_EQ(out, buffer + std::strlen(buffer));
    return {buffer, conversion, f};
}

TEST(CopyFormatLiteral, StopsBehindTheNextConversion)
{
    LiteralResult r = CopyLiteral("abc%%def%5.2f rest");
    EXPECT_EQ(r.out, "abc%def");
    EXPECT_TRUE(r.conversion);
    EXPECT_EQ(r.rest, "5.2f rest");

    r = CopyLiteral("%g");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.conversion);
    EXPECT_EQ(r.rest, "g");
}

TEST(CopyFormatLiteral, KeepsEscapesAndAFinalPercent)
{
    // The text is x\%y\\% after the compiler has read it: a backslash protects the next character
    // and both are copied, and the last '%' has nothing behind it to convert.
    LiteralResult r = CopyLiteral("x\\%y\\\\%");
    EXPECT_EQ(r.out, "x\\%y\\\\%");
    EXPECT_FALSE(r.conversion);
    EXPECT_EQ(r.rest, "");

    r = CopyLiteral("trailing\\");
    EXPECT_EQ(r.out, "trailing\\");
    EXPECT_FALSE(r.conversion);
}

TEST(CopyFormatLiteral, CutsLiteralTextToTheBufferButFindsTheConversion)
{
    // Size 4 leaves room for three characters and the terminator. The scan still goes on past the
    // cut and over "%%" to the real conversion.
    LiteralResult r = CopyLiteral("abcdef%%gh%g", 4);
    EXPECT_EQ(r.out, "abc");
    EXPECT_TRUE(r.conversion);
    EXPECT_EQ(r.rest, "g");

    // Three bytes are free and each letter takes two, so half of the second one would fit; it is
    // dropped whole.
    r = CopyLiteral("\xC3\xA4\xC3\xA4%g", 4);  // "ää": the second does not fit whole
    EXPECT_EQ(r.out, "\xC3\xA4");
}

TEST(CopyFormatLiteral, WalksAWholeFormat)
{
    // The loop of a caller: literal, conversion, value, and so on.
    const char* f = "U = %.3_PV, t = %[hh:mm] (%%)";
    char out[128];
    char* o = out;
    char* end = out + sizeof out;
    double values[] = {1500, 0.75};
    int k = 0;
    while (CopyFormatLiteral(o, end, f)) {
        char directive[kFormatSpecSize];
        int mode = ParseFormatSpec(directive, sizeof directive, f, true);
        // ParseFormatSpec stops on the conversion letter or the ']', which must be skipped before
        // the next literal. At the end of the string there is nothing to skip, and a step would
        // pass the terminator.
        if (*f)
            ++f;
        o += FormatNumber(o, static_cast<size_t>(end - o), directive, values[k++], mode, false, 0.0);
    }
    EXPECT_STREQ(out, "U = 1.5 kV, t = 18:00 (%)");
}

// One call of ParseFormatSpec: format starts behind the '%', directive is the expected copy with
// the '%' put back, and rest is where the pointer must stop. result is the letter behind '^' in
// lower case, or 0 without one.
struct SpecCase {
    const char* format;
    bool allowCaret;
    const char* directive;
    int result;
    const char* rest;
};

// Excess characters are consumed but not stored: of 18 width digits 10 are kept, and of eight
// flags five, so the rest still starts at the conversion letter.
const SpecCase kSpecs[] = {
    {"5.2f rest", false, "%5.2f", 0, "f rest"},
    {"-+10.3^e", true, "%-+10.3f", 'e', "e"},
    {".2^E", true, "%.2f", 'e', "E"},
    {".3^_p)A", true, "%.3_p", 'p', "p)A"},
    {"^g", false, "%^", 0, "^g"},  // '^' is no flag without allowCaret
    {"__g", false, "%__g", 0, "g"},
    {"# 08g", false, "%# 08g", 0, "g"},  // '0' starts the width
    {"[dd.MM.yyyy]x", true, "%[dd.MM.yyyy", 0, "]x"},
    {"[hh", true, "%[hh", 0, ""},
    {"123456789012345678f", false, "%1234567890f", 0, "f"},
    {"++++++++g", false, "%+++++g", 0, "g"},
    {"5.2", false, "%5.2", 0, ""},
    {"", true, "%", 0, ""},
};

void PrintTo(const SpecCase& c, std::ostream* os)
{
    *os << '"' << c.format << '"' << (c.allowCaret ? " caret" : "");
}

class ParseFormatSpecTable : public testing::TestWithParam<SpecCase> {};

TEST_P(ParseFormatSpecTable, CopiesOneConversion)
{
    const SpecCase& c = GetParam();
    char directive[kFormatSpecSize];
    const char* f = c.format;
    EXPECT_EQ(ParseFormatSpec(directive, sizeof directive, f, c.allowCaret), c.result);
    EXPECT_STREQ(directive, c.directive);
    EXPECT_STREQ(f, c.rest);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseFormatSpecTable, testing::ValuesIn(kSpecs));

TEST(ParseFormatSpec, BoundsEveryConversion)
{
    std::string longPattern = "[" + std::string(60, 'h') + "]";
    char directive[kFormatSpecSize];
    const char* f = longPattern.c_str();
    (void)ParseFormatSpec(directive, sizeof directive, f, false);
    EXPECT_EQ(std::strlen(directive), 39u);  // '%' and 38 characters
    EXPECT_EQ(*f, ']');

    // Flags, width, precision and underscores are all overlong at once, so their separate limits
    // together must still fit the directive buffer.
    std::string longest = "+- #+" + std::string(20, '9') + "." + std::string(20, '9') + "^" +
                          std::string(20, '_') + "g";
    f = longest.c_str();
    EXPECT_EQ(ParseFormatSpec(directive, sizeof directive, f, true), 'g');
    EXPECT_LT(std::strlen(directive), 39u);
    EXPECT_EQ(*f, 'g');

    // Eight bytes hold seven characters and the terminator; the pointer still moves on to the ']'.
    char small[8];
    f = "[abcdefghijk]";
    (void)ParseFormatSpec(small, sizeof small, f, false);
    EXPECT_STREQ(small, "%[abcde");
    EXPECT_EQ(*f, ']');
}

}  // namespace

}  // namespace ORV_UNITY_ID
