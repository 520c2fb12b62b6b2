/*
 * Checks the string functions and operators of the command language, mostly by running short
 * programs through CmdEvalProgram. Three tables feed one parameterised test, which compares each
 * program's value with a text, a number or an error message. The tests with string variables look
 * at the variable as well as the result, since some forms store back and others must leave it
 * alone. The last two call the escape and character code conversions directly. Positions and
 * lengths count characters, not UTF-8 bytes.
 */
#include "script/CmdStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CmdEvalProgram.h"

namespace ORV_UNITY_ID {

namespace {

// A program and what its value must be: a text, a number or a failure.
struct StringCase {
    // The expectations are read in the order error, text, number. An empty text is not the same as
    // null: "" demands an empty string as result, null demands a number.
    const char* name;
    const char* program;
    const char* text;   // expected text, or null
    double number;      // expected number when text and error are null
    const char* error;  // expected message, or null
};

// Shows the case name in googletest's failure output instead of the bytes of the struct.
void PrintTo(const StringCase& c, std::ostream* os)
{
    *os << c.name;
}

// Names must be unique within one table only, since each instantiation has its own prefix.
std::string CaseName(const testing::TestParamInfo<StringCase>& info)
{
    return info.param.name;
}

class CmdStringBuiltins : public testing::TestWithParam<StringCase> {
protected:
    ~CmdStringBuiltins() override { CmdClearAll(); }
};

TEST_P(CmdStringBuiltins, GiveTheirValue)
{
    const StringCase& c = GetParam();
    const CmdProgramValue v = CmdEvalProgram(c.program);
    // A case that expects an error ends here, so its text and number are never looked at.
    if (c.error) {
        EXPECT_EQ(v.error, c.error) << c.program;
        return;
    }
    // Stops on an unexpected error, because the value of a failed program says nothing.
    ASSERT_EQ(v.error, "") << c.program;
    if (c.text) {
        EXPECT_TRUE(v.isString) << c.program;
        EXPECT_EQ(v.text, c.text) << c.program;
    } else {
        EXPECT_FALSE(v.isString) << c.program;
        // Exact comparison is fine because the expected numbers are all whole.
        EXPECT_EQ(v.number, c.number) << c.program;
    }
}

// Negative arguments count from the other end: LEFT("abc", -1) cuts one character and gives "ab",
// and MID("abc", -2, 5) starts at "b" and is cut short at the end. INSTR with -3 on six characters
// searches backwards from index 3 and finds "b" at 1. SECTION takes a number to skip, a count, a
// separator and a mode, where -1 drops the separators and 0 keeps the trailing one. Codes are
// signed Windows-1252 bytes, so "ä", 228, is -28, and a character outside that code page gives 63,
// the question mark.
const StringCase kPieces[] = {
    {"LeftNegative", "LEFT(\"abc\", -1)", "ab", 0, nullptr},
    {"LeftBeyond", "LEFT(\"abc\", 7)", "abc", 0, nullptr},
    {"LeftAllCut", "LEFT(\"abc\", -5)", "", 0, nullptr},
    {"RightNegative", "RIGHT(\"abc\", -1)", "bc", 0, nullptr},
    {"RightZero", "RIGHT(\"abc\", 0)", "", 0, nullptr},
    {"RightTwo", "RIGHT(\"abc\", 2)", "bc", 0, nullptr},
    {"MidFromEnd", "MID(\"abc\", -2, 5)", "bc", 0, nullptr},
    {"MidNoCount", "MID(\"abc\", 1, 0)", "", 0, nullptr},
    {"MidUmlauts", "MID(\"Größe\", 2, 2)", "öß", 0, nullptr},
    {"LenCountsCharacters", "LEN(\"Größe\")", nullptr, 5, nullptr},
    {"LenDoubledQuote", "LEN(\"a\"\"b\")", nullptr, 3, nullptr},
    {"Trim", "TRIM(\"  a b  \")", "a b", 0, nullptr},
    {"TrimOnlyBlanks", "TRIM(\"\ta \")", "\ta", 0, nullptr},
    {"LTrim", "LTRIM(\"  a  \")", "a  ", 0, nullptr},
    {"RTrim", "RTRIM(\"  a  \")", "  a", 0, nullptr},
    {"InstrLast", "INSTR(\"abcabc\", -1, \"b\")", nullptr, 4, nullptr},
    {"InstrFromTwo", "INSTR(\"abcabc\", 2, \"b\")", nullptr, 4, nullptr},
    {"InstrBeyond", "INSTR(\"abcabc\", 7, \"b\")", nullptr, -1, nullptr},
    {"InstrOmittedStart", "INSTR(\"abcabc\", , \"c\")", nullptr, 2, nullptr},
    {"InstrBackLimit", "INSTR(\"abcabc\", -3, \"b\")", nullptr, 1, nullptr},
    {"InstrBackBeforeStart", "INSTR(\"abc\", -9, \"a\")", nullptr, -1, nullptr},
    {"InstrCharacters", "INSTR(\"äöü\", 0, \"ü\")", nullptr, 2, nullptr},
    {"InstrMissing", "INSTR(\"abc\", 0, \"x\")", nullptr, -1, nullptr},
    {"SectionTwo", "SECTION(\"a,b,c\", 1, 2, \",\")", "b,c", 0, nullptr},
    {"SectionNoSeparators", "SECTION(\"a,b,c\", 1, 2, \",\", -1)", "bc", 0, nullptr},
    {"SectionKeepSeparator", "SECTION(\"a,b,c\", 1, 1, \",\", 0)", "b,", 0, nullptr},
    {"SectionDefaults", "SECTION(\"x\ny\r\nz\")", "x", 0, nullptr},
    {"SectionLineEnds", "SECTION(\"x\ny\r\nz\", 1, 2)", "y\r\nz", 0, nullptr},
    {"SectionCode", "SECTION(\"1;2;3\", 2, 1, 59)", "3", 0, nullptr},
    {"SectionLongSeparator", "SECTION(\"a--b--c\", 1, 1, \"--\")", "b", 0, nullptr},
    {"SectionMissingSkip", "SECTION(\"a,b\", 3, 1, \",\")", "", 0, nullptr},
    {"SectionNoCount", "SECTION(\"a,b\", 0, 0, \",\")", "", 0, nullptr},
    {"SectionNoSeparator", "SECTION(\"a,b\", 0, 1, 0)", "a,b", 0, nullptr},
    {"SectionCrLfOnly", "SECTION(\"a\nb\r\nc\", 1, 1, -2)", "c", 0, nullptr},
    {"SubstLower", "SUBST(\"ÄbC\", 0)", "äbc", 0, nullptr},
    {"SubstUpper", "SUBST(\"äbc\", 1)", "ÄBC", 0, nullptr},
    {"SubstOtherMode", "SUBST(\"äbc\", 5)", "äbc", 0, nullptr},
    {"SubstCharacter", "SUBST(\"a.b.c\", \".\", \"ß\")", "aßbßc", 0, nullptr},
    {"SubstTwoCharacters", "SUBST(\"abc\", \"ab\", \"x\")", nullptr, 0,
     "Nur einzelne Zeichen können ersetzt werden!"},
    {"ChrCode", "CHR(65.7)", "A", 0, nullptr},
    {"ChrZero", "CHR(0)", "", 0, nullptr},
    {"ChrUmlaut", "CHR(-28)", "ä", 0, nullptr},
    {"ChrEuro", "CHR(128)", "€", 0, nullptr},
    {"ChrArray", "CHR(CODE(\"Öl\"))", "Öl", 0, nullptr},
    {"CodeEmpty", "CODE(\"\")", nullptr, 0, nullptr},
    {"CodeUmlaut", "CODE(\"ä\")", nullptr, -28, nullptr},
    {"CodeAscii", "CODE(\"A\")", nullptr, 65, nullptr},
    {"CodeOutsideCodePage", "CODE(\"Ω\")", nullptr, 63, nullptr},
    {"CnvEsc", "CNVESC(\"a\\tb\\\\c\\xd\")", "a\tb\\c\\xd", 0, nullptr},
    {"CnvEscLineEnds", "CNVESC(\"\\r\\n\")", "\r\n", 0, nullptr},
    {"Value", "VALUE(\" -2.5e1xyz\")", nullptr, -25, nullptr},
    {"ValueNone", "VALUE(\"abc\")", nullptr, 0, nullptr},
    {"NumberIsNoString", "LEFT(3, 1)", nullptr, 0, "String erwartet!"},
    {"ArrayCountRefused", "LEFT(\"abc\", VECTOR(1, 2))", nullptr, 0,
     "Diese Funktion benötigt einen skalaren Parameter!"},
};
INSTANTIATE_TEST_SUITE_P(Pieces, CmdStringBuiltins, testing::ValuesIn(kPieces), CaseName);

// + joins two strings but drops leading characters when the right side is a number; a negative
// number drops none. The doubled quote counts as one character, so a""bc has four, and dropping
// one and two leaves 3 + 2 = 5. The / operator builds a list, whose first entry LEFT sees.
const StringCase kOperators[] = {
    {"Concatenate", "\"ab\" + \"cd\"", "abcd", 0, nullptr},
    {"DropLeading", "\"abcd\" + 2", "cd", 0, nullptr},
    {"DropLeadingUmlauts", "\"äöü\" + 1", "öü", 0, nullptr},
    {"DropBeyond", "\"abc\" + 9", "", 0, nullptr},
    {"DropNegative", "\"abc\" + -1", "abc", 0, nullptr},
    {"DropFromConcatenation", "(\"ab\" + \"cd\") + 1", "bcd", 0, nullptr},
    {"DroppedLiteralStaysLiteral", "LEN(\"a\"\"bc\" + 1) + LEN(\"a\"\"bc\" + 2)", nullptr, 5, nullptr},
    {"SlashWithNumber", "\"abc\" / 2", nullptr, 0, "String-Parameter erwartet!"},
    {"MinusHasNoStringForm", "\"abc\" - 1", nullptr, 0, "Numerischer Parameter erwartet!"},
    {"ListFirstEntry", "LEFT(\"a\" / \"b\", 1)", "a", 0, nullptr},
    {"LiteralIsNoTarget", "\"a\" += \"b\"", nullptr, 0,
     "Die Zuweisung eines Strings ist hier nicht möglich!"},
};
INSTANTIATE_TEST_SUITE_P(Operators, CmdStringBuiltins, testing::ValuesIn(kOperators), CaseName);

// The type of the second argument selects the form: a number is a position, with an optional count
// of characters to replace, and a string is searched for, with an optional count of occurrences
// that defaults to 1. An empty search text changes nothing.
const StringCase kReplace[] = {
    {"AtPosition", "REPLACE(\"abcdef\", 2, \"XY\")", "abXYef", 0, nullptr},
    {"AtPositionWithCount", "REPLACE(\"abcdef\", 1, \"X\", 3)", "aXef", 0, nullptr},
    {"OmittedPosition", "REPLACE(\"abc\", , \"Z\")", "Zbc", 0, nullptr},
    {"FirstOccurrence", "REPLACE(\"a-b-c\", \"-\", \"+\")", "a+b-c", 0, nullptr},
    {"Occurrences", "REPLACE(\"a-b-c-d\", \"-\", \"--\", 2)", "a--b--c-d", 0, nullptr},
    {"NoOccurrences", "REPLACE(\"a-b\", \"-\", \"+\", 0)", "a-b", 0, nullptr},
    {"EmptySearch", "REPLACE(\"ab\", \"\", \"x\", 5)", "ab", 0, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Replace, CmdStringBuiltins, testing::ValuesIn(kReplace), CaseName);

// Variables live in the global symbol table, so they are cleared after each test.
class CmdStringVariables : public testing::Test {
protected:
    ~CmdStringVariables() override { CmdClearAll(); }
};

TEST_F(CmdStringVariables, CompoundOperatorsAssignTheText)
{
    CmdSetStringVariable("S", "ab");
    CmdProgramValue v = CmdEvalProgram("S += \"cd\"");
    EXPECT_EQ(v.text, "abcd");
    EXPECT_EQ(CmdStringVariable("S"), "abcd");
    v = CmdEvalProgram("S /= \"ef\"");
    // Length 7 is four characters, the separating zero and two more; without it the comparison
    // would end at "abcd".
    EXPECT_EQ(CmdStringVariable("S"), std::string("abcd\0ef", 7));
    v = CmdEvalProgram("S += 1");
    // Unlike S + 1, which drops a character, S += 1 is refused, and the variable keeps its old
    // text.
    EXPECT_EQ(v.error, "String-Parameter erwartet!");
    EXPECT_EQ(CmdStringVariable("S"), std::string("abcd\0ef", 7));
}

TEST_F(CmdStringVariables, PlusLeavesTheVariableAlone)
{
    CmdSetStringVariable("S", "abc");
    EXPECT_EQ(CmdEvalProgram("S + 1").text, "bc");
    // The same variable on both sides: the result has to be built apart from S, or the second
    // operand would already be changed.
    EXPECT_EQ(CmdEvalProgram("S + S").text, "abcabc");
    EXPECT_EQ(CmdStringVariable("S"), "abc");
}

TEST_F(CmdStringVariables, ObjectNotationStoresIntoTheVariable)
{
    CmdSetStringVariable("S", "  x  ");
    EXPECT_EQ(CmdEvalProgram("TRIM(S)").text, "x");
    EXPECT_EQ(CmdStringVariable("S"), "  x  ");
    // Called on the variable, a function also stores its result there; passing S as an argument
    // does not. The steps build on each other, so SUBST(1) works on the already trimmed "  x".
    const CmdProgramValue v = CmdEvalProgram("S.RTRIM()");
    EXPECT_EQ(v.text, "  x") << v.error;
    EXPECT_EQ(CmdStringVariable("S"), "  x");
    EXPECT_EQ(CmdEvalProgram("S.SUBST(1)").text, "  X");
    EXPECT_EQ(CmdStringVariable("S"), "  X");
    CmdSetStringVariable("T", "a\\tb");
    CmdEvalProgram("T.CNVESC()");
    EXPECT_EQ(CmdStringVariable("T"), "a\tb");
    CmdSetStringVariable("RS", "1-2");
    EXPECT_EQ(CmdEvalProgram("RS.REPLACE(\"-\", \"+\")").text, "1+2");
    EXPECT_EQ(CmdStringVariable("RS"), "1+2");
    EXPECT_EQ(CmdEvalProgram("REPLACE(RS, \"+\", \"*\")").text, "1*2");
    EXPECT_EQ(CmdStringVariable("RS"), "1+2");
}

// A long chain of + mixing literals (doubled quotes, joined literals,
// umlauts), a variable, list entries and a drop of leading characters:
// every piece in its place, and the variable and the literals untouched.
TEST_F(CmdStringVariables, LongPlusChainKeepsEveryPieceInOrder)
{
    CmdSetStringVariable("S", "vw");
    std::string program = "\"a\"\"b\"";
    std::string want = "a\"b";
    for (int i = 0; i < 3000; ++i) {
        // Program and expected text grow side by side. The list entry gives the same text whether
        // / binds tighter than + or not, and the decimal numbers are quoted, since a bare number
        // would drop characters instead of being appended.
        switch (i % 4) {
        case 0: program += " + \"ö\" \"x\""; want += "öx"; break;
        case 1: program += " + S"; want += "vw"; break;
        case 2: program += " / \"k\""; want += std::string("\0k", 2); break;
        default: program += " + \"" + std::to_string(i) + "\""; want += std::to_string(i); break;
        }
    }
    const CmdProgramValue whole = CmdEvalProgram(program.c_str());
    ASSERT_EQ(whole.error, "");
    EXPECT_EQ(whole.text, want);
    // substr counts bytes and the program counts characters; both agree here because the first
    // three characters, a"b, are ASCII.
    EXPECT_EQ(CmdEvalProgram(("(" + program + ") + 3").c_str()).text, want.substr(3));
    // The chain now starts with the variable, so appending in place would show up in S in the
    // check below.
    EXPECT_EQ(CmdEvalProgram(("S + " + program).c_str()).text, "vw" + want);
    EXPECT_EQ(CmdStringVariable("S"), "vw");
}

// With merge set, CR LF, LF CR and a lone CR each become one LF, while two LFs stay two. An
// unknown escape and a backslash at the end are kept as they are.
TEST(CmdStringEscapes, MergingJoinsLineEndPairs)
{
    struct Case {
        const char* in;
        bool merge;
        const char* out;
    } const cases[] = {
        {"a\\r\\nb", true, "a\nb"},
        {"a\\n\\rb", true, "a\nb"},
        {"a\\rb", true, "a\nb"},
        {"a\\r\\nb", false, "a\r\nb"},
        {"a\\n\\nb", true, "a\n\nb"},
        {"x\\", true, "x\\"},
        {"\\q\\\\\\t", false, "\\q\\\t"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        CmdConvertEscapes(text, c.merge);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(CmdStringCodes, EveryWindows1252CodeRoundTrips)
{
    // Covers each byte value as a signed code, also those to which Windows-1252 assigns no
    // character, such as 0x81 as -127. Code 0 gives an empty text and so cannot be turned back.
    for (int32_t code = -128; code < 128; ++code) {
        const std::string character = CmdCodeChar(code);
        if (code == 0) {
            EXPECT_TRUE(character.empty());
            continue;
        }
        EXPECT_EQ(CmdCharCode(character), code) << code;
    }
    // Only the low byte counts: 256 + 65 gives the same character as 65.
    EXPECT_EQ(CmdCodeChar(256 + 65), "A");
}

}  // namespace

}  // namespace ORV_UNITY_ID
