/*
 * Runs the C-string helpers through tables of inputs: bounded copy and append, character search,
 * trimming, escaping and a check for integer text. Where there is a table, a trace or message
 * names the failing row. The bounded functions write into heap blocks of the exact size and return
 * how many source bytes were left out, so the tests check both the memory and the count.
 */
#include "base/TextFuncs.h"

#include "base/NewStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace ORV_UNITY_ID {

namespace {

// A heap buffer of exactly `size` bytes (so that AddressSanitizer sees any
// write past it), pre-filled with a marker.
std::unique_ptr<char[]> ExactBuffer(int size, const char* start = "")
{
    // A size of 0 or less still gets one byte, whose marker shows whether anything was written.
    auto buf = std::make_unique<char[]>(static_cast<size_t>(size > 0 ? size : 1));
    std::memset(buf.get(), '#', static_cast<size_t>(size > 0 ? size : 1));
    // The start text and its zero must fit into size, as this copy is not bounded.
    if (size > 0)
        std::memcpy(buf.get(), start, std::strlen(start) + 1);
    return buf;
}

}  // namespace

TEST(StrCopyBounded, NeverWritesPastItsBound)
{
    struct Case {
        const char* src;
        int size;
        const char* copied;   // null: nothing written
        // Bytes of src that were not copied. Size 4 leaves room for "abc" and the zero, so 3 of
        // the 6 bytes remain; with no room at all the whole length comes back.
        int result;
    };
    const Case cases[] = {
        {"abcdef", 4, "abc", 3},
        {"abcdef", 10, "abcdef", 0},
        {"abcdef", 7, "abcdef", 0},
        {"abcdef", 6, "abcde", 1},
        {"abcdef", 1, "", 6},
        {"abcdef", 0, nullptr, 6},
        {"abcdef", -3, nullptr, 6},
        {nullptr, 5, "", 0},
        {"", 1, "", 0},
        {"a\xC3\xBC", 3, "a", 2},                      // the cut would split "ü"
        {"a\xC3\xBC", 4, "a\xC3\xBC", 0},
        {"\xE2\x82\xAC" "x", 3, "", 4},                // "€" needs three bytes
        {"\xE2\x82\xAC" "x", 4, "\xE2\x82\xAC", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.src ? c.src : "(null)") + " size " + std::to_string(c.size));
        auto buf = ExactBuffer(c.size, "");
        // ExactBuffer has just put a zero here. Restoring the marker means an expected "" must be
        // written by StrCopyBounded itself.
        if (c.size > 0)
            buf[0] = '#';
        EXPECT_EQ(StrCopyBounded(buf.get(), c.src, c.size), c.result);
        if (c.copied) {
            EXPECT_STREQ(buf.get(), c.copied);
        } else {
            EXPECT_EQ(buf[0], '#');
        }
        // The caller continues with the rest at src + length - result.
        if (c.src && c.size > 0) {
            // Joins the copied part and the rest: for "abcdef" and size 4 the rest starts at 6 - 3
            // = 3, and "abc" + "def" is the source again.
            EXPECT_EQ(std::string(c.copied) + (c.src + std::strlen(c.src) - c.result), c.src);
        }
    }
    EXPECT_EQ(StrCopyBounded(nullptr, "abc", 10), 3);
}

TEST(StrCatBounded, AppendsIntoTheRoomLeft)
{
    struct Case {
        const char* start;
        const char* src;
        // Size of the whole buffer, not of the free part: 5 bytes holding "ab" leave 5 - 2 - 1 = 2
        // for src, so "cdef" loses 2.
        int size;
        const char* result;
        int cut;
    };
    const Case cases[] = {
        {"ab", "cdef", 10, "abcdef", 0},
        {"ab", "cdef", 5, "abcd", 2},
        {"ab", "cdef", 3, "ab", 4},
        {"ab", nullptr, 5, "ab", 0},
        {"", "xyz", 4, "xyz", 0},
        {"ab", "c\xC3\xBC", 5, "abc", 2},   // "ü" would need the terminator's place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "+" + (c.src ? c.src : "(null)"));
        auto buf = ExactBuffer(c.size, c.start);
        EXPECT_EQ(StrCatBounded(buf.get(), c.src, c.size), c.cut);
        EXPECT_STREQ(buf.get(), c.result);
    }
    // A buffer without a terminator inside its size has no room at all.
    char full[3] = {'a', 'b', 'c'};
    // The search for the end has to stop at size; strlen would run past these three bytes.
    EXPECT_EQ(StrCatBounded(full, "xy", 3), 2);
    EXPECT_EQ(std::string(full, 3), "abc");
    EXPECT_EQ(StrCatBounded(nullptr, "xy", 3), 2);
}

TEST(TextSearch, EmptyHasAndFindChar)
{
    EXPECT_TRUE(IsEmptyStr(nullptr));
    EXPECT_TRUE(IsEmptyStr(""));
    EXPECT_FALSE(IsEmptyStr(" "));
    EXPECT_TRUE(HasChar("a,b", ','));
    EXPECT_FALSE(HasChar("a,b", ';'));
    // The terminator does not count as a character of the text, unlike with strchr.
    EXPECT_FALSE(HasChar("a,b", 0));
    EXPECT_FALSE(HasChar(nullptr, 'a'));
    EXPECT_EQ(FindChar("a,b,c", ','), 1);
    EXPECT_EQ(FindChar("a,b,c", ';'), -1);
    EXPECT_EQ(FindChar("a,b,c", 0), -1);
}

TEST(TextSearch, FindNthCharSkipsFields)
{
    const char* text = "1, 2, 3, 4";
    struct Case {
        char c;
        // Counted from 1, and the result starts just behind that occurrence. 0 or less returns the
        // whole text, except when the character is 0, which gives null.
        int n;
        const char* rest;   // null: no result
    };
    const Case cases[] = {
        {',', 2, " 3, 4"}, {',', 1, " 2, 3, 4"}, {',', 3, " 4"}, {',', 4, nullptr},
        {',', 0, text}, {',', -1, text}, {0, 1, nullptr}, {0, 0, nullptr}, {';', 1, nullptr},
    };
    for (const Case& c : cases) {
        const char* got = FindNthChar(text, c.c, c.n);
        if (c.rest) {
            EXPECT_STREQ(got, c.rest) << c.n;
        } else {
            EXPECT_EQ(got, nullptr) << c.n;
        }
    }
    // The result points into the text itself: the second comma is at index 4.
    EXPECT_EQ(FindNthChar(text, ',', 2), text + 5);
    EXPECT_EQ(FindNthChar(nullptr, ',', 1), nullptr);
}

TEST(TextTrim, TrimCharTable)
{
    struct Case {
        const char* text;
        int flags;
        char c;
        const char* result;
    };
    const Case cases[] = {
        {"  a b  ", kTrimLeading, ' ', "a b  "},
        {"  a b  ", kTrimTrailing, ' ', "  a b"},
        {"  a b  ", kTrimLeading | kTrimTrailing, ' ', "a b"},
        {"  a b  ", kTrimAll | kTrimLeading, ' ', "ab"},
        {"    ", kTrimLeading | kTrimTrailing, ' ', ""},
        {"xxaxx", kTrimLeading, 'x', "axx"},
        {"  a  ", kTrimLeading, 0, "  a  "},
        {"  a  ", 0, ' ', "  a  "},
    };
    for (const Case& c : cases) {
        // TrimChar edits in place, so it gets a writable copy. The string object keeps its old
        // size, hence the comparison through c_str, which ends at the new zero.
        std::string buf = c.text;
        TrimChar(buf.data(), c.flags, c.c);
        EXPECT_STREQ(buf.c_str(), c.result) << '"' << c.text << "\" flags " << c.flags;
    }
    TrimChar(nullptr, kTrimAll, ' ');
}

TEST(TextTrim, BlanksAndTabsAtBothEnds)
{
    EXPECT_EQ(TrimBlanksAndTabs(" \t a \tb\t "), "a \tb");
    EXPECT_EQ(TrimBlanksAndTabs("\t \t"), "");
    EXPECT_EQ(TrimBlanksAndTabs(""), "");
    EXPECT_EQ(TrimBlanksAndTabs("\na\r"), "\na\r");  // other white space stays
}

TEST(TextEscape, EscapeTextTable)
{
    struct Case {
        const char* text;
        int flags;
        // A line feed absorbs one carriage return just before it and all that follow it, so
        // "\n\r\r" gives one \n, while in "\r\r\n" the first return stands alone as \r. A
        // backspace becomes a single backslash.
        const char* escaped;
    };
    const Case cases[] = {
        {"a\r\nb", kEscapeLineEnds, "a\\nb"},
        {"a\rb", kEscapeLineEnds, "a\\rb"},
        {"a\nb", kEscapeLineEnds, "a\\nb"},
        {"a\n\r\rb", kEscapeLineEnds, "a\\nb"},
        {"a\r\n\rb", kEscapeLineEnds, "a\\nb"},
        {"a\n\nb", kEscapeLineEnds, "a\\n\\nb"},
        {"a\r\r\nb", kEscapeLineEnds, "a\\r\\nb"},
        {"\r", kEscapeLineEnds, "\\r"},
        {"a\r\nb", 0, "a\r\nb"},
        {"a\\b", kEscapeBackslash, "a\\\\b"},
        {"a\\b", 0, "a\\b"},
        {"x\by", kEscapeBackspace, "x\\y"},
        {"x\ty", kEscapeTab, "x\\ty"},
        {"x\ty", kEscapeLineEnds, "x\ty"},
        {"\\\t\n", kEscapeBackslash | kEscapeTab | kEscapeLineEnds, "\\\\\\t\\n"},
        {"", 15, ""},
    };
    for (const Case& c : cases) {
        NewStr out;
        EscapeText(c.text, out, c.flags);
        EXPECT_STREQ(out.Text(), c.escaped) << c.text;
        // Room for every character doubled, plus the zero.
        EXPECT_GE(out.Capacity(), 2 * std::strlen(c.text) + 1);
    }
}

TEST(TextEscape, WorstCaseFitsAndOwnTextIsSafe)
{
    // Every character doubled: exactly 2 x length bytes of output.
    NewStr s = NewStr::InitCopy("\\\\\\\\");
    // Source and target are the same block, so the text must be read before that block is
    // overwritten or released.
    EscapeText(s.Text(), s, kEscapeBackslash);
    EXPECT_STREQ(s.Text(), "\\\\\\\\\\\\\\\\");
    EXPECT_EQ(s.Capacity(), 9u);

    // A large enough result keeps its block.
    NewStr big;
    big.SetCapacity(100);
    EscapeText("ab", big, 0);
    // "ab" needs only 2 * 2 + 1 = 5 bytes, so the larger block is not exchanged for a smaller one.
    EXPECT_EQ(big.Capacity(), 101u);
    EscapeText(nullptr, big, 0);
    EXPECT_STREQ(big.Text(), "");
}

TEST(CheckIntegerText, Table)
{
    struct Case {
        const char* text;
        // 1 is an integer, 0 blank or null text, -1 anything else. A lone sign counts as an
        // integer, and "-+5" passes where a minus is allowed, but "+-1" does not. Blanks around
        // the number are skipped, tabs are not.
        int withMinus;
        int withoutMinus;
    };
    const Case cases[] = {
        {" -12 ", 1, -1}, {"+", 1, 1}, {"-", 1, -1}, {"", 0, 0}, {"   ", 0, 0},
        {"42", 1, 1}, {"  +7", 1, 1}, {"-+5", 1, -1}, {"- ", 1, -1}, {"12a", -1, -1},
        {"1 2", -1, -1}, {"+-1", -1, -1}, {"1.0", -1, -1}, {"\t1", -1, -1}, {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(CheckIntegerText(c.text, true), c.withMinus);
        EXPECT_EQ(CheckIntegerText(c.text, false), c.withoutMinus);
    }
}

}  // namespace ORV_UNITY_ID
