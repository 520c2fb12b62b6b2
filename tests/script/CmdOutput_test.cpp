// Output built-ins (PRINT, '?', PREC, ECHO, CLS) with a host that records the
// texts, and the tables of FORMAT and SCAN: values, targets and refusals.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CmdCaseTable.h"
#include "script/CmdHost.h"

namespace ORV_UNITY_ID {

namespace {

// Stands in for the output window: it records what the built-ins send, so tests can compare it
// afterwards.
class TextHost : public CmdHost {
public:
    // Grows with each Print and is not emptied by Clear, so it holds the output of the whole test.
    std::string text;
    std::vector<std::string> arrayFormats;
    int echo = 0;
    int clears = 0;

    int32_t Print(const std::string& printed) override
    {
        text += printed;
        return 1;
    }
    int32_t PrintArray(Arry&, const char* format) override
    {
        arrayFormats.push_back(format ? format : "(null)");
        return 1;
    }
    int32_t Echo(int32_t on) override
    {
        // Returns the state from before the call. A negative argument only asks and changes
        // nothing; other values are reduced to 0 or 1.
        const int32_t before = echo;
        if (on >= 0)
            echo = on != 0;
        return before;
    }
    int32_t Clear() override
    {
        ++clears;
        return 1;
    }
};

class CmdOutputTest : public testing::Test {
protected:
    ~CmdOutputTest() override
    {
        // The precision outlives a program, so it is put back to 6 for the next test. PREC is
        // refused without a host, hence the host argument; the member still exists while the
        // destructor body runs.
        CmdEvalProgram("PREC(6)", nullptr, &host);
        CmdClearAll();
    }
    // Each call is a program of its own, but host, variables and precision carry over from one to
    // the next.
    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, nullptr, &host); }

    TextHost host;
};

struct PrintCase {
    const char* name;
    const char* program;
    const char* text;
};

class CmdPrintTexts : public CmdOutputTest, public testing::WithParamInterface<PrintCase> {};

TEST_P(CmdPrintTexts, WriteTheirText)
{
    const CmdProgramValue v = Run(GetParam().program);
    // Stops at an error, so that a refused program is not reported as a mere difference in text.
    ASSERT_EQ(v.error, "") << GetParam().program;
    EXPECT_EQ(host.text, GetParam().text);
}

const PrintCase kPrints[] = {
    {"Number", "PRINT(3.14159)", "3.14159"},
    {"Decimals", "PREC(-2), PRINT(3.14159)", "3.14"},
    {"ShortestForm", "PREC(0), PRINT(3.14159)", "3.14159"},
    {"SignificantDigits", "PREC(3), PRINT(1234.5)", "1.23e+03"},
    {"NaN", "PRINT(0/0)", "-NAN"},
    {"TwoInARow", "PRINT(1), PRINT(2)", "12"},
    {"Query", "?7", "7"},
    {"EscapesConverted", "PRINT(\"a\\nb\")", "a\nb"},
    {"EscapesKeptWithCount", "PRINT(\"a\\nb\", 1)", "a\\nb"},
    {"StringList", "PRINT(\"a\" / \"b\" / \"c\")", "a /\nb /\nc"},
    {"SeparatorText", "PRINT(\"a\" / \"b\" / \"c\", \"-\")", "a-b-c"},
    {"SeparatorEntries", "PRINT(\"a\" / \"b\" / \"c\" / \"d\", \"+\" / \"*\")", "a+b*c+d"},
};

INSTANTIATE_TEST_SUITE_P(Table, CmdPrintTexts, testing::ValuesIn(kPrints),
                         [](const testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

// A request for over two billion decimals is cut to 400, which keeps the text short.
TEST_F(CmdOutputTest, HugePrecisionIsBounded)
{
    ASSERT_EQ(Run("PREC(-2147483647), PRINT(1)").error, "");
    EXPECT_EQ(host.text, "1." + std::string(400, '0'));
}

TEST_F(CmdOutputTest, PrecReturnsThePreviousPrecision)
{
    // 6 is the starting precision. PREC without an argument only reads it, which the second PREC()
    // confirms by giving 3 again.
    EXPECT_EQ(Run("PREC(3)").number, 6);
    EXPECT_EQ(Run("PREC()").number, 3);
    EXPECT_EQ(Run("PREC()").number, 3);
}

TEST_F(CmdOutputTest, ArraysGoToTheProgramWideOutputWithThePrecisionFormat)
{
    CmdSetArrayVariable("AV", {1, 2});
    ASSERT_EQ(Run("PREC(3), PRINT(AV), PREC(0), ?AV").error, "");
    EXPECT_EQ(host.arrayFormats, (std::vector<std::string>{"%.3lg  ", "(null)"}));
    ASSERT_EQ(Run("VAR QE").error, "");
    // DIM without sizes leaves QE an array without elements, which PRINT refuses.
    EXPECT_EQ(Run("DIM(QE), PRINT(QE)").error, "Dieses Array ist nicht initialisiert!");
}

// ECHO answers with the state before the call, so ECHO(1) gives 0 at first and ECHO(0) later gives
// 1.
TEST_F(CmdOutputTest, EchoAndCls)
{
    EXPECT_EQ(Run("ECHO(1)").number, 0);
    EXPECT_EQ(Run("ECHO()").number, 1);
    EXPECT_EQ(host.echo, 1);
    EXPECT_EQ(Run("ECHO(0)").number, 1);
    EXPECT_EQ(host.echo, 0);
    EXPECT_EQ(Run("CLS").number, 1);
    EXPECT_EQ(host.clears, 1);
}

// PREC prints nothing, yet it is refused without a host just as PRINT is.
TEST_F(CmdOutputTest, OutputNeedsAHost)
{
    EXPECT_EQ(CmdEvalProgram("PRINT(1)").error, "Diese Funktion ist hier nicht erlaubt!");
    EXPECT_EQ(CmdEvalProgram("PREC(1)").error, "Diese Funktion ist hier nicht erlaubt!");
}

struct FormatCase {
    const char* name;
    const char* program;
    const char* text;   // the result, when error is null
    const char* error;
};

class CmdFormatTexts : public CmdOutputTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(CmdFormatTexts, GiveTheirText)
{
    const CmdProgramValue v = Run(GetParam().program);
    // Rows that expect an error have a null text, so the comparison below must not be reached for
    // them.
    if (GetParam().error) {
        EXPECT_EQ(v.error, GetParam().error);
        return;
    }
    ASSERT_EQ(v.error, "") << GetParam().program;
    EXPECT_EQ(v.text, GetParam().text);
}

// The integer letters cut towards zero: 7.9 gives 7 and -3.5 gives -3. Surplus values are ignored,
// but a missing one is an error. The letters d and c, known from C, are refused here. The P
// conversion scales to an SI prefix, so 0.0012 becomes 1.2m.
const FormatCase kFormats[] = {
    {"Mixed", "FORMAT(\"%5.2f|%x|%s\", 3.14159, 255, \"abc\")", " 3.14|ff|abc", nullptr},
    {"Percent", "FORMAT(\"100%% %i\", 7.9)", "100% 7", nullptr},
    {"CapitalI", "FORMAT(\"%I\", -3.5)", "-3", nullptr},
    {"UpperHex", "FORMAT(\"%04X\", 255)", "00FF", nullptr},
    {"StringWidth", "FORMAT(\"[%-4s]\", \"ab\")", "[ab  ]", nullptr},
    {"LeftoverValuesIgnored", "FORMAT(\"x\", 1, 2)", "x", nullptr},
    {"OneNumberInDisplayPrecision", "FORMAT(2.5)", "2.5", nullptr},
    {"SiPrefix", "FORMAT(\"%.3P\", 0.0012)", "1.2m", nullptr},
    {"MissingValue", "FORMAT(\"%f %f\", 1)", nullptr, "Weiterer Parameter erwartet!"},
    {"LetterD", "FORMAT(\"%d\", 1)", nullptr, "Ungültiges Format-Zeichen!"},
    {"LetterC", "FORMAT(\"%c\", 65)", nullptr, "Ungültiges Format-Zeichen!"},
    {"HugeWidth", "FORMAT(\"%2147483647f\", 1)", nullptr, "Ungültiges Format-Zeichen!"},
    {"HugePrecision", "FORMAT(\"%.70000s\", \"a\")", nullptr, "Ungültiges Format-Zeichen!"},
    {"NoArgument", "FORMAT()", nullptr, "Diese Funktion erwartet mindestens einen Format-String!"},
};

INSTANTIATE_TEST_SUITE_P(Table, CmdFormatTexts, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Every conversion takes widths and precisions up to 65535; larger ones
// are refused.
TEST_F(CmdOutputTest, WidthsUpToTheLimit)
{
    // LEN measures the result inside the program. Where the length exceeds the width, a literal
    // bar follows the padding (65535 + 1), or the digit and the point come before the decimals (2
    // + 1000).
    const struct {
        const char* program;
        double length;
    } cases[] = {
        {"LEN(FORMAT(\"%65535i\", 1))", 65535},
        {"LEN(FORMAT(\"%-65535s|\", \"a\"))", 65536},
        {"LEN(FORMAT(\"%1000f\", 1))", 1000},
        {"LEN(FORMAT(\"%-1000.3e|\", 1))", 1001},
        {"LEN(FORMAT(\"%65535.2f\", 1))", 65535},
        {"LEN(FORMAT(\"%.1000f\", 1))", 1002},
        {"LEN(FORMAT(\"%.65535f\", 1))", 65537},
        {"LEN(FORMAT(\"%700P\", 1500))", 701},   // "1.5" padded to 700, then "k"
        {"LEN(FORMAT(\"%12[dd.MM.yyyy]\", 45283))", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.program).number, c.length) << c.program;
    // One above the limit is already refused, in the width as in the precision.
    for (const char* program : {"LEN(FORMAT(\"%65536i\", 1))", "LEN(FORMAT(\"%65536f\", 1))",
                                "LEN(FORMAT(\"%.65536e\", 1))", "LEN(FORMAT(\"%1.99999g\", 1))"})
        EXPECT_EQ(Run(program).error, "Ungültiges Format-Zeichen!") << program;
}

class CmdScanTest : public CmdOutputTest {
protected:
    // SCAN needs existing variables as targets. A failed assertion here keeps the test body from
    // running.
    void SetUp() override { ASSERT_EQ(Run("VAR QA, QB, QC").error, ""); }
};

// SCAN returns how many values it stored, and each conversion decides whether its target becomes a
// number or a string.
TEST_F(CmdScanTest, NumbersAndStrings)
{
    EXPECT_EQ(Run("SCAN(\"12 ab\", \"%d %s\", QA, QB)").number, 2);
    EXPECT_EQ(Run("QA").number, 12);
    EXPECT_EQ(Run("QB").text, "ab");
}

TEST_F(CmdScanTest, ArrayTargetIsFilledInOrder)
{
    CmdSetArrayVariable("AV", {0, 0, 0});
    EXPECT_EQ(Run("SCAN(\"1,2,3\", \"%d,%d,%d\", AV)").number, 3);
    EXPECT_EQ(CmdArrayVariable("AV"), (std::vector<double>{1, 2, 3}));
    // A full array passes the next value on to the next target.
    CmdSetArrayVariable("BV", {0, 0});
    // BV takes 4 and 5 and is then full, so 6 goes to QA, and the count covers both targets.
    EXPECT_EQ(Run("SCAN(\"4 5 6\", \"%d %d %d\", BV, QA)").number, 3);
    EXPECT_EQ(CmdArrayVariable("BV"), (std::vector<double>{4, 5}));
    EXPECT_EQ(Run("QA").number, 6);
}

struct ScanCase {
    const char* name;
    const char* program;
    double count;
    double qa;
    const char* error;
};

class CmdScanCases : public CmdScanTest, public testing::WithParamInterface<ScanCase> {};

TEST_P(CmdScanCases, StoreTheirValues)
{
    const CmdProgramValue v = Run(GetParam().program);
    // In rows with an error, count and qa are placeholders and are not compared.
    if (GetParam().error) {
        EXPECT_EQ(v.error, GetParam().error);
        return;
    }
    ASSERT_EQ(v.error, "") << GetParam().program;
    EXPECT_EQ(v.number, GetParam().count);
    // The program's own value is the count, so a second program reads the stored number.
    EXPECT_EQ(Run("QA").number, GetParam().qa);
}

// The letter o reads binary, so 101 gives 5, while i takes the base from the text: 0x10 is 16 and
// 010 is 8. A width includes leading blanks, so %2d on " 123" sees a blank and the 1. A starred
// conversion stores and counts nothing, and a literal that does not match ends the scan with the
// values found so far. The code of ä is 228, delivered as a signed byte: 228 - 256 = -28.
const ScanCase kScans[] = {
    {"BinaryO", "SCAN(\"101\", \"%o\", QA)", 1, 5, nullptr},
    {"Hex", "SCAN(\"ff\", \"%x\", QA)", 1, 255, nullptr},
    {"BaseFromText", "SCAN(\"0x10\", \"%i\", QA)", 1, 16, nullptr},
    {"OctalFromText", "SCAN(\"010\", \"%i\", QA)", 1, 8, nullptr},
    {"Unsigned", "SCAN(\"4294967295\", \"%u\", QA)", 1, 4294967295.0, nullptr},
    {"Float", "SCAN(\"  -2.5e1\", \"%f\", QA)", 1, -25, nullptr},
    {"UpperCaseLetter", "SCAN(\"7\", \"%D\", QA)", 1, 7, nullptr},
    {"Width", "SCAN(\"12345\", \"%2d%d\", QA, QB)", 2, 12, nullptr},
    {"WidthCountsBlanks", "SCAN(\" 123\", \"%2d\", QA)", 1, 1, nullptr},
    {"Skip", "SCAN(\"1 2\", \"%*d %d\", QA)", 1, 2, nullptr},
    {"CharacterCode", "SCAN(\"\xc3\xa4\", \"%c\", QA)", 1, -28, nullptr},
    {"LiteralMismatchStops", "SCAN(\"1;2\", \"%d,%d\", QA, QB)", 1, 1, nullptr},
    {"NothingConverted", "SCAN(\"x\", \"%d\", QA)", 0, 0, nullptr},
    {"PercentLiteral", "SCAN(\"5%\", \"%d%%\", QA)", 1, 5, nullptr},
    {"StringIntoNumberTarget", "SCAN(\"7\", \"%d\", 3)", 0, 0, "Ziel-Parameter kann keinen Zahlenwert aufnehmen!"},
    {"TooFewTargets", "SCAN(\"1 2\", \"%d %d\", QA)", 0, 0, "Zu wenige Ziel-Parameter angegeben!"},
    {"TooFewArguments", "SCAN(\"1\", \"%d\")", 0, 0, "Diese Funktion erwartet mindestens 3 Parameter!"},
    {"CapitalS", "SCAN(\"a\", \"%S\", QA)", 0, 0, "Ungültige Formatangabe!"},
    {"CapitalCWithWidth", "SCAN(\"a\", \"%2C\", QA)", 0, 0, "Ungültige Formatangabe!"},
    {"OpenSet", "SCAN(\"a\", \"%[abc\", QA)", 0, 0, "Ungültige Zeichensatzangabe!"},
    {"StringTargetMustBeVariable", "SCAN(\"a\", \"%s\", 3)", 0, 0, "Die Zuweisung eines Strings ist hier nicht möglich!"},
};

INSTANTIATE_TEST_SUITE_P(Table, CmdScanCases, testing::ValuesIn(kScans),
                         [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST_F(CmdScanTest, SetsAndCharacterFields)
{
    // The escaped bracket belongs to the second set, so that field reads "12]" and leaves x for
    // %c. Without a width, %c stores the character code as a number.
    EXPECT_EQ(Run("SCAN(\"ab12]x\", \"%[a-z]%[0-9\\]]%c\", QA, QB, QC)").number, 3);
    EXPECT_EQ(Run("QA").text, "ab");
    EXPECT_EQ(Run("QB").text, "12]");
    EXPECT_EQ(Run("QC").number, 'x');
    // With a width, %c stores a string, and it accepts fewer characters when the text ends: one is
    // left for %2c.
    EXPECT_EQ(Run("SCAN(\"xyz-q\", \"%[^-]-%2c\", QA, QB)").number, 2);
    EXPECT_EQ(Run("QA").text, "xyz");
    EXPECT_EQ(Run("QB").text, "q");
    // An empty set match stores an empty string, which does not count.
    EXPECT_EQ(Run("SCAN(\"9\", \"%[a-z]%d\", QA, QB)").number, 1);
    EXPECT_EQ(Run("QA").text, "");
    EXPECT_EQ(Run("QB").number, 9);
}

// Both umlauts take two bytes, so %2c must read four bytes to get two characters. If bytes were
// counted, QA would hold the first umlaut alone and QB would not be x.
TEST_F(CmdScanTest, WidthsCountCharacters)
{
    EXPECT_EQ(Run("SCAN(\"\xc3\xa4\xc3\xb6x\", \"%2c%c\", QA, QB)").number, 2);
    EXPECT_EQ(Run("QA").text, "\xc3\xa4\xc3\xb6");
    EXPECT_EQ(Run("QB").number, 'x');
}

}  // namespace

}  // namespace ORV_UNITY_ID
