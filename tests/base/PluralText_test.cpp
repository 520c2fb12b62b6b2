/*
 * Checks how a count picks wording inside a text, first by editing a buffer in place, then by
 * pointing at one alternative within an unchanged string. The last tests run the in-place choice
 * through NewStr, which formats the count into the text as well. The tables and helpers compare
 * whole results, so leftover separators show up as failures.
 */
#include "base/PluralText.h"

#include "base/NewStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace ORV_UNITY_ID {

namespace {

std::string Plural(const char* text, int count, char separator = '|')
{
    // SelectPlural edits its argument, so the literal needs a writable copy. The copy is
    // unbounded: texts must stay under 128 bytes with their terminator.
    char buffer[128];
    std::strcpy(buffer, text);
    SelectPlural(buffer, count, separator);
    return buffer;
}

TEST(SelectPlural, ChoosesSingularOnlyForOne)
{
    EXPECT_EQ(Plural("1 Eintr|ag|\xC3\xA4ge|", 1), "1 Eintrag");
    EXPECT_EQ(Plural("0 Eintr|ag|\xC3\xA4ge|", 0), "0 Eintr\xC3\xA4ge");
    EXPECT_EQ(Plural("2 Eintr|ag|\xC3\xA4ge|", 2), "2 Eintr\xC3\xA4ge");
    EXPECT_EQ(Plural("-1 Eintr|ag|\xC3\xA4ge|", -1), "-1 Eintr\xC3\xA4ge");
}

TEST(SelectPlural, ResolvesEveryGroupAndEmptyAlternatives)
{
    EXPECT_EQ(Plural("1 Dateiname||n| bereit", 1), "1 Dateiname bereit");
    EXPECT_EQ(Plural("3 Dateiname||n| bereit", 3), "3 Dateinamen bereit");
    // The count only selects here and is never printed, so a %d in the chosen part would stay as
    // it is.
    EXPECT_EQ(Plural("|Eine Datei wurde|%d Dateien wurden| kopiert", 1), "Eine Datei wurde kopiert");
    EXPECT_EQ(Plural("3 Datei||en| wurde||n| kopiert", 3), "3 Dateien wurden kopiert");
    EXPECT_EQ(Plural("ohne Gruppe", 5), "ohne Gruppe");
}

TEST(SelectPlural, UnfinishedGroupsAndOtherSeparators)
{
    // A missing last separator still ends the singular at the end of the text, while a missing
    // plural counts as empty.
    EXPECT_EQ(Plural("a|b", 1), "ab");
    EXPECT_EQ(Plural("a|b", 2), "a");
    EXPECT_EQ(Plural("a|b|", 2), "a");
    EXPECT_EQ(Plural("x#eins#zwei#", 1, '#'), "xeins");
    // A separator of 0 leaves the text untouched.
    EXPECT_EQ(Plural("x|eins|zwei|", 1, 0), "x|eins|zwei|");
    SelectPlural(nullptr, 1, '|');
}

struct AlternativeCase {
    const char* text;
    int k;
    const char* expected;
};

// The index wraps: with three alternatives, 4 gives 4 mod 3 = 1, so "b", while a negative index
// gives the first. "%%" is skipped as a pair and kept, so its second '%' does not form a separator
// with the '|' after it.
const AlternativeCase kAlternatives[] = {
    {"a%|b%|c", 0, "a"},   {"a%|b%|c", 1, "b"},  {"a%|b%|c", 2, "c"},
    {"a%|b%|c", 4, "b"},   {"a%|b%|c", -1, "a"}, {"a%|b%|", 2, "a"},  // no empty third
    {"a%|b%|", 1, "b"},    {"a%||b", 1, "|b"},   {"50%%|x%|y", 1, "y"},
    {"50%%|x%|y", 0, "50%%|x"}, {"nur eine", 7, "nur eine"}, {"", 3, ""},
    {"%|b", 0, ""},        {"%|b", 1, "b"},
};

void PrintTo(const AlternativeCase& c, std::ostream* os)
{
    *os << '"' << c.text << "\" " << c.k;
}

class SelectAlternativeTable : public testing::TestWithParam<AlternativeCase> {};

TEST_P(SelectAlternativeTable, PicksAlternativeModuloCount)
{
    const AlternativeCase& c = GetParam();
    size_t length = 0;
    const char* start = SelectAlternative(c.text, c.k, &length);
    ASSERT_NE(start, nullptr);
    // The alternative is not terminated where it ends, so the length must bound the copy.
    EXPECT_EQ(std::string(start, length), c.expected) << c.text << " " << c.k;
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectAlternativeTable, testing::ValuesIn(kAlternatives));

TEST(SelectAlternative, ReturnsPointerIntoTheText)
{
    const char* text = "eins%|zwei";
    EXPECT_EQ(SelectAlternative(text, 1), text + 6);
    EXPECT_EQ(SelectAlternative(nullptr, 1), nullptr);
}

TEST(NewStrFormatCount, FormatsAndResolvesTheCount)
{
    NewStr one = NewStr::InitFormatCount("%d Eintr|ag|\xC3\xA4ge|", 1, '|');
    EXPECT_STREQ(one.Text(), "1 Eintrag");
    EXPECT_EQ(one.Capacity(), std::strlen("%d Eintr|ag|\xC3\xA4ge|") + 14);
    NewStr many = NewStr::InitFormatCount("%d Dateiname||n| bereit", 12, '|');
    EXPECT_STREQ(many.Text(), "12 Dateinamen bereit");
}

TEST(NewStrFormatCount, AppendResolvesOnlyTheAppendedPart)
{
    NewStr s = NewStr::InitCopy("a|b|c| ");
    // The separators already in the string must survive, since only the new part is resolved.
    s.AppendFormatCount("%d Eintr|ag|\xC3\xA4ge|", 3, '|');
    EXPECT_STREQ(s.Text(), "a|b|c| 3 Eintr\xC3\xA4ge");

    NewStr empty;
    empty.AppendFormatCount("%d Datei||en|", 1, '|');
    EXPECT_STREQ(empty.Text(), "1 Datei");
}

}  // namespace

}  // namespace ORV_UNITY_ID
