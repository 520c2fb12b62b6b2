/*
 * Checks the tokenizer that splits a command program into numbers, names, operators and strings,
 * along with its error texts and upper-casing. The table tests run a text through Tokens(), which
 * drives SetText() and Next() and writes the result as one line, so a case is a pair of strings.
 * Later tests hold a tokenizer directly to look at state between calls: the first error, a
 * pushed-back token, the looked-up name. String literals need a current CmdSession holding the
 * same program text, so tests with strings open a CmdSessionScope before they read.
 */
#include "script/CmdTokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// The tokens of a text in a compact form: "#<number>", "name:X", "fix:X",
// "var:X", "fn:X", "str@<pos>", "col:<n>", "op<strength>:<text>", "end" or
// "err<code>" (reading stops at the end or at the first error).
std::string Tokens(const std::string& text, bool withSession = false)
{
    // The session is built in both cases, but without withSession the scope gets a null pointer,
    // so the tokenizer finds no program text to read strings from. A quote then gives err3.
    CmdSession session(nullptr, text.c_str());
    CmdSessionScope scope(withSession ? &session : nullptr);
    CmdTokenizer t;
    t.SetText(text.c_str(), -1);
    std::string out;
    // The limit turns a tokenizer that never reaches its end into a result ending in " ...", which
    // fails the comparison instead of hanging the test run.
    for (int guard = 0; guard < 100; ++guard) {
        const uint32_t type = t.Next();
        if (!out.empty())
            out += ' ';
        // Big enough for the longest number: "%.17g" gives at most 24 characters, as in
        // -1.7976931348623157e+308, plus the '#'.
        char buf[64];
        switch (type) {
        case CMD_TOKEN_NONE:
            std::snprintf(buf, sizeof buf, "err%d", t.Error());
            return out + buf;
        case CMD_TOKEN_END:
            return out + "end";
        case CMD_TOKEN_NUMBER:
            // Seventeen significant digits tell any two doubles apart, so a wrong last bit shows
            // up. The price is that 0.3 prints as 0.29999999999999999, as the case "1.2.3"
            // expects.
            std::snprintf(buf, sizeof buf, "#%.17g", t.Number());
            out += buf;
            break;
        case CMD_TOKEN_NAME:
            out += std::string("name:") + t.TokenText();
            break;
        case CMD_TOKEN_FIXED:
            out += std::string("fix:") + t.TokenText();
            break;
        case CMD_TOKEN_USERVAR:
            out += std::string("var:") + t.TokenText();
            break;
        case CMD_TOKEN_BUILTIN:
            out += std::string("fn:") + t.TokenText();
            break;
        case CMD_TOKEN_STRING:
            // For a string, IntValue() is the position of its first character after the opening
            // quote, not the content.
            out += "str@" + std::to_string(t.IntValue());
            break;
        case CMD_TOKEN_COLUMN:
            out += "col:" + std::to_string(t.IntValue());
            break;
        // An operator's token type is its binding strength itself, so operators that bind equally
        // share a type and only the text tells them apart: '*' and '/' are both 15.
        default:
            out += "op" + std::to_string(type) + ":" + t.TokenText();
            break;
        }
    }
    return out + " ...";
}

struct TokenCase {
    const char* text;
    const char* tokens;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing case would be shown as the raw bytes of two pointers.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class TokenTable : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, ReadsTokens)
{
    EXPECT_EQ(Tokens(GetParam().text), GetParam().tokens) << GetParam().text;
}

// A number ends where its syntax ends and the rest is read afresh: "0b12" is 1 and then 2, "2e"
// drops the empty exponent. The separator ' must stand between two digits, so "0b1''0" gives 1 and
// then an error. A sign written directly before inf belongs to the literal even after an operand
// ("a-inf" has no operator), while a blank between them or a longer word such as "inf2" leaves an
// operator and a name.
INSTANTIATE_TEST_SUITE_P(
    Numbers, TokenTable,
    testing::Values(TokenCase{"0b1010'1010", "#170 end"}, TokenCase{"0B1'0", "#2 end"},
                    TokenCase{"0b1''0", "#1 err3"}, TokenCase{"0b'1", "#0 err3"},
                    TokenCase{"0b12", "#1 #2 end"}, TokenCase{"0xff", "#255 end"},
                    TokenCase{"0XFFFFFFFF", "#4294967295 end"}, TokenCase{"0x", "#0 end"},
                    TokenCase{"1.5e3", "#1500 end"}, TokenCase{".5", "#0.5 end"},
                    TokenCase{".", "#0 end"}, TokenCase{"2e", "#2 end"},
                    TokenCase{"1E-2", "#0.01 end"}, TokenCase{"1e999", "#inf end"},
                    TokenCase{"1.2.3", "#1.2 #0.29999999999999999 end"},
                    TokenCase{"-inf", "#-inf end"}, TokenCase{"+Inf*2", "#inf op15:* #2 end"},
                    TokenCase{"-information", "op14:- name:INFORMATION end"},
                    TokenCase{"a-inf", "name:A #-inf end"},
                    TokenCase{"a - inf", "name:A op14:- name:INF end"},
                    TokenCase{"-inf2", "op14:- name:INF2 end"}),
    PrintedCaseName());

// Names are upper-cased and hold at most 15 characters; the 16th gives error 11. X or Z followed
// by digits alone is a column, but a trailing letter ("x12a") or a number too large for a column
// ("x99999999999") makes it an ordinary name again. A digit cannot start a name, so "9a" is the
// number 9 and the name A.
INSTANTIATE_TEST_SUITE_P(
    Names, TokenTable,
    testing::Values(TokenCase{"pi", "fix:PI end"}, TokenCase{"Pi*2", "fix:PI op15:* #2 end"},
                    TokenCase{"v3", "fix:V3 end"}, TokenCase{"this", "fix:THIS end"},
                    TokenCase{"fcs", "name:FCS end"}, TokenCase{"sqrt(2)", "fn:SQRT op18:( #2 op3:) end"},
                    TokenCase{"x", "fn:X end"}, TokenCase{"x12", "col:12 end"},
                    TokenCase{"Z0", "col:0 end"}, TokenCase{"x12a", "name:X12A end"},
                    TokenCase{"x99999999999", "name:X99999999999 end"},
                    TokenCase{"abcdefghijklmno", "name:ABCDEFGHIJKLMNO end"},
                    TokenCase{"abcdefghijklmnop", "err11"}, TokenCase{"a_1", "name:A_1 end"},
                    TokenCase{"_a", "err3"}, TokenCase{"9a", "#9 name:A end"}),
    PrintedCaseName());

// The strengths rise from 3 for closing brackets and commas through 4 for assignments to 18 for
// opening brackets. "++" and "--" are errors, but "- -" with a blank is two operators. Semicolons
// are dropped at the end of the text ("1;; ") and refused inside it ("a;b").
INSTANTIATE_TEST_SUITE_P(
    Operators, TokenTable,
    testing::Values(TokenCase{"6/2", "#6 op15:/ #2 end"},
                    TokenCase{"1 // Kommentar\n+2", "#1 op14:+ #2 end"},
                    TokenCase{"// nur Kommentar", "end"},
                    TokenCase{"a+=1", "name:A op4:+= #1 end"},
                    TokenCase{"a**b", "name:A op16:** name:B end"},
                    TokenCase{"a&&b||c", "name:A op7:&& name:B op6:|| fix:C end"},
                    TokenCase{"a!=b<=u>=d==w", "name:A op11:!= name:B op12:<= name:U op12:>= name:D op11:== name:W end"},
                    TokenCase{"[1],?~!%^&|", "op18:[ #1 op3:] op3:, op5:? op17:~ op17:! op15:% op9:^ op10:& op8:| end"},
                    TokenCase{"a++b", "name:A err3"}, TokenCase{"a--b", "name:A err3"},
                    TokenCase{"a - -b", "name:A op14:- op14:- name:B end"},
                    TokenCase{"@", "err3"}, TokenCase{"$", "err3"}, TokenCase{"a;b", "name:A err3"},
                    TokenCase{"\xC3\xA4", "err3"}, TokenCase{"\"text\"", "err3"},
                    TokenCase{"1;; \t", "#1 end"}),
    PrintedCaseName());

TEST(CmdTokenizer, ReadsStringsOnlyWithAProgramText)
{
    // A doubled quote stays inside the literal, and literals separated by blanks alone are joined,
    // so both this line and the next give a single string token.
    EXPECT_EQ(Tokens("\"a\"\"b\" + 1", true), "str@1 op14:+ #1 end");
    EXPECT_EQ(Tokens("\"a\"  \"b\",2", true), "str@1 op3:, #2 end");
    // An unclosed string runs to the end of the text. Its content starts at 3, after s, = and the
    // quote.
    EXPECT_EQ(Tokens("s=\"offen", true), "name:S op4:= str@3 end");
    EXPECT_EQ(Tokens("\"\xC3\xA4\" @", true), "str@1 err3");
}

// NaN compares unequal to everything, itself included, so the sign has to be read with signbit()
// rather than by comparing numbers.
TEST(CmdTokenizer, SignOfNanLiteralIsKept)
{
    CmdTokenizer t;
    t.SetText("-nan", -1);
    ASSERT_EQ(t.Next(), CMD_TOKEN_NUMBER);
    EXPECT_TRUE(std::isnan(t.Number()));
    EXPECT_TRUE(std::signbit(t.Number()));
    t.SetText("+NAN", -1);
    ASSERT_EQ(t.Next(), CMD_TOKEN_NUMBER);
    EXPECT_TRUE(std::isnan(t.Number()));
    EXPECT_FALSE(std::signbit(t.Number()));
}

// Neither reading on after the error nor an explicit SetError() replaces the first code, so the
// message names the original cause and not a follow-up error.
TEST(CmdTokenizer, FirstErrorWins)
{
    CmdTokenizer t;
    t.SetText("abcdefghijklmnopq @", -1);
    EXPECT_EQ(t.Next(), CMD_TOKEN_NONE);
    EXPECT_EQ(t.Error(), CMD_PERR_NAME_TOO_LONG);
    t.Next();
    t.SetError(CMD_PERR_OPERATOR);
    EXPECT_EQ(t.Error(), CMD_PERR_NAME_TOO_LONG);
    EXPECT_STREQ(CmdParseErrorText(t.Error()), "Der Bezeichner ist zu lang");
}

TEST(CmdTokenizer, SetTextTakesPrefixOnCharacterBoundary)
{
    CmdTokenizer t;
    // Three bytes would end in the middle of the two-byte ä. The half character is dropped,
    // leaving "AB".
    t.SetText("ab\xC3\xA4xyz", 3);
    EXPECT_EQ(t.Text(), "AB");
    t.SetText("1+2;3", 3);
    EXPECT_EQ(t.Text(), "1+2");
    // Length 0 takes the whole text, as -1 does, and not an empty one.
    t.SetText("1+2", 0);
    EXPECT_EQ(t.Text(), "1+2");
}

TEST(CmdTokenizer, PeekAcceptAndPushBack)
{
    CmdTokenizer t;
    t.SetText("  f ( 1 )", -1);
    EXPECT_EQ(t.Next(), CMD_TOKEN_NAME);
    EXPECT_EQ(t.PeekChar(), '(');
    EXPECT_TRUE(t.Accept('('));
    EXPECT_FALSE(t.Accept(')'));
    EXPECT_EQ(t.Next(), CMD_TOKEN_NUMBER);
    t.PushBack();
    // While a number is pushed back, PeekChar() answers '#' for the waiting token instead of the
    // ')' that follows it in the text. Next() then delivers the same number again.
    EXPECT_EQ(t.PeekChar(), '#');
    EXPECT_FALSE(t.AtEnd());
    EXPECT_EQ(t.Next(), CMD_TOKEN_NUMBER);
    EXPECT_DOUBLE_EQ(t.Number(), 1.0);
    EXPECT_TRUE(t.Accept(')'));
    EXPECT_TRUE(t.AtEnd());
    EXPECT_EQ(t.Next(), CMD_TOKEN_END);
    t.PushBack();  // the end has no text and is not pushed back
    EXPECT_TRUE(t.AtEnd());
}

TEST(CmdTokenizer, LooksUpStringContentAsName)
{
    const std::string text = "\"pi\", \"abcdefghijklmnop\", \"nix\"";
    CmdSession session(nullptr, text.c_str());
    CmdSessionScope scope(&session);
    CmdTokenizer t;
    t.SetText(text.c_str(), -1);
    ASSERT_EQ(t.Next(), CMD_TOKEN_STRING);
    // The expected value comes from the symbol table itself, limited to the section from scs to
    // sce, so the test does not depend on the row where PI happens to be.
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    EXPECT_EQ(t.LookupStringName(), CmdSymbolLookup("PI", s.scs, s.sce));
    EXPECT_STREQ(t.TokenText(), "PI");
    // Skips the comma between two strings.
    t.Next();
    ASSERT_EQ(t.Next(), CMD_TOKEN_STRING);
    EXPECT_EQ(t.LookupStringName(), 0);
    t.Next();
    ASSERT_EQ(t.Next(), CMD_TOKEN_STRING);
    EXPECT_EQ(t.LookupStringName(), 0);
    // The upper-cased content is left in TokenText() even when the lookup finds nothing.
    EXPECT_STREQ(t.TokenText(), "NIX");
}

std::string ErrorMessage(const std::string& text)
{
    CmdTokenizer t;
    t.SetText(text.c_str(), -1);
    // Relies on CMD_TOKEN_NONE and CMD_TOKEN_END being the two lowest types: the loop stops at an
    // error or at the end, whichever comes first.
    while (t.Next() > CMD_TOKEN_END) {
    }
    std::string out;
    // The excerpt is cut from the text passed here, not from the tokenizer's upper-cased copy,
    // which is why messages show the user's own spelling.
    EXPECT_TRUE(t.ErrorText(out, text.c_str()));
    return out;
}

TEST(CmdTokenizerErrorText, ShortTextIsShownFromTheStart)
{
    EXPECT_EQ(ErrorMessage("abc + @ + 1"), "\nSyntaxfehler:  abc + @ + 1...   <<--  Unbekanntes Zeichen");
    CmdTokenizer t;
    t.SetText("1+2", -1);
    std::string out = "unverändert";
    // Without an error the output string must stay untouched, hence the preset content.
    EXPECT_FALSE(t.ErrorText(out, "1+2"));
    EXPECT_EQ(out, "unverändert");
}

// The '@' stands at 100, so the excerpt covers the 50 characters from 100 - 40 = 60, with "..." in
// front because the start is missing.
TEST(CmdTokenizerErrorText, LongTextShowsFiftyCharactersFromFortyBefore)
{
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "1+";
    text += "@";
    for (int i = 0; i < 30; ++i)
        text += "+2";
    ASSERT_EQ(text.find('@'), 100u);
    EXPECT_EQ(ErrorMessage(text),
              "\nSyntaxfehler:  ..." + text.substr(60, 50) + "...   <<--  Unbekanntes Zeichen");
}

// Here the '@' is at 60, and the first 70 characters already include it. The excerpt therefore
// starts at 0 and has no leading "...".
TEST(CmdTokenizerErrorText, SeventyCharactersNeedNoPrefix)
{
    const std::string text = std::string(60, ' ') + "@" + std::string(20, '1');
    EXPECT_EQ(ErrorMessage(text), "\nSyntaxfehler:  " + text.substr(0, 70) + "...   <<--  Unbekanntes Zeichen");
}

TEST(CmdTokenizerErrorText, CountsCharactersAndNeverSplitsOne)
{
    std::string umlauts;
    for (int i = 0; i < 70; ++i)
        umlauts += "\xC3\xA4";
    const std::string text = "\"" + umlauts + "\" + @";
    // Without the session the opening quote would be the first error and the '@' would never be
    // reached.
    CmdSession session(nullptr, text.c_str());
    CmdSessionScope scope(&session);
    // The '@' is character 75: the excerpt starts at character 35.
    EXPECT_EQ(ErrorMessage(text),
              "\nSyntaxfehler:  ..." + umlauts.substr(0, 72) + "\" + @...   <<--  Unbekanntes Zeichen");
}

TEST(CmdUpperCase, MapsWindows1252LettersPerCharacter)
{
    // The conversion works in place, so a letter must keep its byte length: ÿ and Ÿ take two bytes
    // each. Characters without a counterpart here (ß, ÷, µ) stay as they are.
    std::string text = "straße äöü àéî ÿ œ š ž ÷ µ abc";
    CmdUpperCase(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(text, "STRAßE ÄÖÜ ÀÉÎ Ÿ Œ Š Ž ÷ µ ABC");
    // A lead byte without its continuation and a lone continuation byte are left alone, and the
    // letters next to them are still converted. The literal is split because "\xC3a" would be read
    // as one longer hex escape.
    std::string broken = "\xC3" "a \xA4z \xC3";
    CmdUpperCase(broken.data(), static_cast<int32_t>(broken.size()));
    EXPECT_EQ(broken, "\xC3" "A \xA4Z \xC3");
}

TEST(CmdParseErrorText, EveryCodeHasItsText)
{
    const char* const texts[] = {
        "Interner Fehler (1)",
        "Zu viele Einträge in der Symboltabelle",
        "Unbekannter Ausdruck",
        "Unbekanntes Zeichen",
        "Operator erwartet",
        "')' erwartet (zu viele Parameter?)",
        "Unbekanntes Symbol",
        "Funktion erwartet",
        "'(' erwartet",
        "Weitere(r) Parameter erwartet",
        "']' erwartet",
        "Der Bezeichner ist zu lang",
        "Der Bezeichner wird schon verwendet",
        "OO-Notation ist an dieser Stelle nicht möglich",
        "Diese Funktion kann nur auf Objekte angewandt werden",
        "Bezeichner erwartet",
        "Kein gültiger Bezeichner",
        "Der Ausdruck ist zu tief verschachtelt",
    };
    // The array index is the error code, so the order of the texts is part of the check. Codes
    // outside 0 to 17 fall back to the text of code 0.
    for (int code = 0; code < 18; ++code)
        EXPECT_STREQ(CmdParseErrorText(code), texts[code]) << code;
    EXPECT_STREQ(CmdParseErrorText(18), "Interner Fehler (1)");
    EXPECT_STREQ(CmdParseErrorText(-1), "Interner Fehler (1)");
}

}  // namespace

}  // namespace ORV_UNITY_ID
