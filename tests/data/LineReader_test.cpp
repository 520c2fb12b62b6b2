/*
 * Checks the reader that splits text into lines and takes numbers, separators and keywords from
 * the current line. ReadLine must succeed before anything is scanned, and each scan moves on a
 * position that the next call continues from. The decimal separator is decided while numbers are
 * scanned and carries over to later lines, which the table of cases covers with and without an
 * earlier decision. The other tests cover line ends, very long lines, blank lines and keyword
 * matching, on text in memory and through an AsciiFile.
 */
#include "data/LineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/AsciiFile.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// `before` and `after` are the decimal separator ahead of and following the scan, with 0 for
// undecided. `hint` goes to ScanNumber as its second argument: "1,5 2,5" decides for ',' without a
// hint, but for '.' when the hint says that the comma separates values.
struct DecimalCase {
    const char* name;
    const char* line;
    char before;
    char hint;
    bool number;
    char after;
};

void PrintTo(const DecimalCase& c, std::ostream* os) { *os << c.name; }

// The decision starts from `before` (set by a first line "1,5 2,5" or
// "1.5 2.5" when not 0).
const DecimalCase kDecimalCases[] = {
    {"CommaWithDigits", "1,5 2,5", 0, 0, true, ','},
    {"PointInsideNumber", "1.5,2.5", 0, 0, true, '.'},
    {"CommaListOfIntegers", "1,2,3", 0, 0, true, '.'},
    {"SemicolonLaterKeepsComma", "1;2;3", ',', 0, true, ','},
    {"SemicolonLaterKeepsPoint", "1;2;3", '.', 0, true, '.'},
    {"SemicolonAfterCommaDecimal", "1,5;2,5", 0, 0, true, ','},
    {"CommaHintGivesPoint", "1,5 2,5", 0, ',', true, '.'},
    {"PointLaterInLine", "1 2.5", 0, 0, true, '.'},
    {"LeadingComma", "-,5 1", 0, 0, true, ','},
    {"UnitIsNoData", "1/cm 2", 0, 0, false, 0},
    {"UnitAnyCase", "1/CM", 0, 0, false, 0},
    {"LabelIsNoData", "1a 2", 0, 0, false, 0},
    {"UnderscoreIsNoData", "2_x", 0, 0, false, 0},
    {"TextIsNoData", "Zeit Wert", 0, 0, false, 0},
    {"NanText", "+NAN 2.5", 0, 0, true, '.'},
};

class LineReaderDecimal : public testing::TestWithParam<DecimalCase> {};

}  // namespace

TEST_P(LineReaderDecimal, DecidesFromTheFirstNumber)
{
    const DecimalCase& c = GetParam();
    std::string text;
    if (c.before == ',')
        text = "1,5 2,5\n";
    else if (c.before == '.')
        text = "1.5 2.5\n";
    text += c.line;
    LineReader reader(text.c_str());
    double value = 0;
    // The earlier decision is reached by really scanning a first line, and asserted, so the case
    // can't start from a state other than the one it names.
    if (c.before) {
        ASSERT_TRUE(reader.ReadLine());
        ASSERT_TRUE(reader.ScanNumber(&value, 0));
        ASSERT_EQ(reader.DecimalSeparator(), c.before);
    }
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.ScanNumber(&value, c.hint), c.number);
    EXPECT_EQ(reader.DecimalSeparator(), c.after);
    // Only a decision made on this line is tied to its index. Where `before` equals `after`, as
    // for "1;2;3" after a comma line, it may stem from the line before.
    if (c.number && c.after != c.before) {
        EXPECT_EQ(reader.DecisionLine(), reader.LineIndex());
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, LineReaderDecimal, testing::ValuesIn(kDecimalCases),
                         NamedCaseName());

TEST(LineReader, MemoryLineEndsCountOnceAndLongLinesStayWhole)
{
    // A line of 20000 characters: every number on it stays one number.
    std::string longLine;
    // Each piece has 10 characters, so the loop stops at exactly 20000.
    while (longLine.size() < 20000)
        longLine += "123456789 ";
    // Mixed pairs and runs of line ends: "\r\n", "\n\r" and "\r\r\r" each end just one line, so no
    // empty lines appear between "a" and "d".
    std::string text = "a\r\nb\n\rc\r\r\rd\n" + longLine + "\nz";
    LineReader reader(text.c_str());
    std::vector<std::string> lines;
    while (reader.ReadLine())
        lines.emplace_back(reader.Line());
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", longLine, "z"}));
    // Six lines count from 0, and the ReadLine that failed at the end did not raise the index.
    EXPECT_EQ(reader.LineIndex(), 5);

    reader.Rewind();
    EXPECT_EQ(reader.LineIndex(), -1);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_STREQ(reader.Line(), "a");
}

TEST(LineReader, LongMemoryLineReadsAsNumbers)
{
    std::string text;
    // Five digits and a blank, 4000 times, make 24000 characters. A number cut at some buffer edge
    // would show up as a wrong value or a wrong count.
    for (int i = 0; i < 4000; ++i)
        text += std::to_string(10000 + i) + " ";
    ASSERT_GT(text.size(), 20000u);
    AsciiFile f;
    f.AttachMemory(text.data(), static_cast<uint32_t>(text.size()));
    LineReader reader(text.c_str());
    ASSERT_TRUE(reader.ReadLine());
    std::vector<double> values;
    double v = 0;
    // SkipSpaces returns the next character or 0 at the end of the line, so the blank after the
    // last number does not lead to another scan.
    while (reader.SkipSpaces() != 0 && reader.ScanNumber(&v, ' '))
        values.push_back(v);
    ASSERT_EQ(values.size(), 4000u);
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(values[i], 10000 + i) << i;
}

TEST(LineReader, ReadsLinesOfATextFileAndSkipsBlankOnes)
{
    std::string text = "kopf\n  \t\n\n x 1\n";
    AsciiFile f;
    f.AttachMemory(text.data(), static_cast<uint32_t>(text.size()));
    LineReader reader(&f);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_STREQ(reader.Line(), "kopf");
    ASSERT_TRUE(reader.SkipBlankLines());
    EXPECT_STREQ(reader.Line(), " x 1");
    // The two blank lines in between are counted: "kopf" is 0, the blanks are 1 and 2, and " x 1"
    // is 3.
    EXPECT_EQ(reader.LineIndex(), 3);
    EXPECT_FALSE(reader.SkipBlankLines());

    // Where char is signed, 0xE4 is negative; it must still count as text and not as a blank.
    std::string high = "\n\xE4\n";
    LineReader memory(high.c_str());
    ASSERT_TRUE(memory.SkipBlankLines());
    EXPECT_STREQ(memory.Line(), "\xE4");
}

TEST(LineReader, SeparatorsKeywordsAndCharacters)
{
    // The entry with the null name ends the table. The number beside a keyword is what
    // MatchKeyword returns for it, and -1 means no match.
    static const LineKeyword kTable[] = {{"Zeit", 1}, {"Z", 2}, {"x=", 4}, {nullptr, 0}};
    LineReader reader(" ;, zeitwert ZEIT x=5,;;");
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.SkipSeparators(), 'z');
    // The line goes on with a letter after "zeit" and after "z".
    EXPECT_EQ(reader.MatchKeyword(kTable), -1);
    // A failed match leaves the position alone, so the 'z' is still next.
    EXPECT_EQ(reader.NextChar(), 'z');
    // Position 13 is the 'Z' of "ZEIT", which a blank follows, so the keyword matches here despite
    // its case.
    reader.SetPosition(13);
    EXPECT_EQ(reader.MatchKeyword(kTable), 1);
    EXPECT_EQ(reader.SkipSpaces(), 'x');
    EXPECT_EQ(reader.MatchKeyword(kTable), 4);
    EXPECT_EQ(reader.MatchKeyword(kTable), -1);
    // Cuts ",;;" off the end of the line and returns ','. With nothing left to cut, the calls
    // below return their argument instead.
    EXPECT_EQ(reader.StripTrailingSeparators(0), ',');
    EXPECT_STREQ(reader.Line(), " ;, zeitwert ZEIT x=5");
    EXPECT_EQ(reader.StripTrailingSeparators('a'), 'a');
    EXPECT_EQ(reader.StripTrailingSeparators(0), 0);
    // Stripping the end did not move the position, which is still behind "x=". Past the last
    // character NextChar keeps returning 0.
    EXPECT_EQ(reader.NextChar(), '5');
    EXPECT_EQ(reader.NextChar(), 0);
    EXPECT_EQ(reader.NextChar(), 0);
}

}  // namespace ORV_UNITY_ID
