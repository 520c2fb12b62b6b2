/*
 * Checks FormatDatePattern with a table of patterns, day numbers and expected texts, and with two
 * cases that need their own set-up. The table rows run as a parameterised test through a helper
 * that formats into a local buffer and also checks the returned length. The whole part of a day
 * number is the date and the fraction the time of day, so 45355.75 is 18:00 on 5 March 2024. The
 * two single tests cover rounding that carries over midnight and output that is longer than its
 * buffer.
 */
#include "base/DateFormat.h"

#include "base/DayNumber.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace ORV_UNITY_ID {

namespace {

std::string Pattern(const char* pattern, double dayNumber)
{
    char out[128];
    size_t n = FormatDatePattern(out, sizeof out, pattern, dayNumber);
    // EXPECT is needed here, since the ASSERT macros return without a value and do not compile in
    // a function that returns a string.
    EXPECT_EQ(n, std::strlen(out));
    return out;
}

struct PatternCase {
    const char* pattern;
    double dayNumber;
    const char* expected;
};

// 45355 is Tuesday, 5 March 2024: day 65 of the year, in week 10.
const PatternCase kPatterns[] = {
    {"dd.MM.yyyy", 45355, "05.03.2024"},
    {"d.M.yy", 45355, "5.3.24"},
    {"tt.MM.jjjj hh:mm:ss", 45355.5, "05.03.2024 12:00:00"},
    {"DD.MM.YYYY HH:mm", 45355.75, "05.03.2024 18:00"},
    {"hh:mm:ss.00", 0.5, "12:00:00.00"},
    {"hh:mm:ss.00", 0.5 - 5e-11, "12:00:00.00"},  // a few microseconds early
    {"hh:mm:ss", 0.5 - 1e-7, "12:00:00"},          // 8.6 ms early, default rounding
    {"hh:mm:ss.00", 0.5 - 1e-7, "11:59:59.99"},    // finer rounding with decimals
    {"s.0", 0.295 / 86400, "0.3"},  // 10 ms offset, then cut
    {"ss.000", 45355 + (3723.0 + 0.125) / 86400, "03.125"},
    {"mm:ss", 45355 + 59.9999 / 86400, "01:00"},
    {"MMM yyyy", 45355, "Mar 2024"},        // 'y' present: English names
    {"MMMM YYYY", 45355, "M\xC3\xA4rz 2024"},  // no 'd', no 'y': German
    {"MMM", 45355, "M\xC3\xA4r"},             // cut to three characters
    {"dddd, d. MMMM yyyy", 45355, "Tuesday, 5. March 2024"},
    {"tttt, t. MMMM JJJJ", 45355, "Dienstag, 5. M\xC3\xA4rz 2024"},
    {"ttt ddd", 45355, "Di Tue"},
    {"ddddd tttttt", 45355, "2 65"},
    {"ww/W", 45355, "10/10"},
    {"y|yy|yyy|yyyy|yyyyy", 45355, "|24|024|2024|02024"},
    {"mMm", 45355.5, "030"},  // minutes and month runs do not mix
    {"\r\nhh:mm", 45355.25, "\r\n06:00"},
    {"Stand: x", 45355, "05an5: x"},  // S, t and d are letters
    {"dd.MM.yyyy", -1, "30.12.1899"},
    {"dd.MM.yyyy hh:mm", -0.25, "30.12.1899 18:00"},
    {"dd.MM.yyyy", 1, "01.01.1900"},
    {"dd.MM.yyyy", -693594, "01.01.0001"},
    {"ss.000000000000", 1.5 / 86400, "01.500000000000"},
    {"dd.MM.yyyy", std::numeric_limits<double>::quiet_NaN(), "+NAN"},
    {"dd.MM.yyyy", -std::numeric_limits<double>::infinity(), "-INF"},
    {"dd.MM.yyyy", 1e20, "1e+20"},
    {"", 45355, ""},
};

// GoogleTest finds this overload through the namespace of PatternCase. Without it, a failing row
// would be printed as raw bytes.
void PrintTo(const PatternCase& c, std::ostream* os)
{
    *os << '"' << c.pattern << "\" " << c.dayNumber;
}

class DatePatternTable : public testing::TestWithParam<PatternCase> {};

TEST_P(DatePatternTable, WritesTheFields)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ(Pattern(c.pattern, c.dayNumber), c.expected) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Patterns, DatePatternTable, testing::ValuesIn(kPatterns));

TEST(DatePattern, RoundingCarriesIntoTheNextDay)
{
    // 1e-8 of a day is 0.86 ms, so rounding has to carry through seconds, minutes, hours, day,
    // month and year.
    double justBeforeMidnight = DayNumber(2023, 12, 31) + 1 - 1e-8;
    EXPECT_EQ(Pattern("dd.MM.yyyy hh:mm:ss", justBeforeMidnight), "01.01.2024 00:00:00");
}

TEST(DatePattern, StaysInsideItsBuffer)
{
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    // Size 12 includes the terminator. "März", a blank and "März" take 5 + 1 + 5 = 11 bytes, which
    // fills it exactly.
    size_t n = FormatDatePattern(buffer, 12, "MMMM MMMM MMMM", 45355);
    EXPECT_EQ(n, 11u);
    EXPECT_STREQ(buffer, "M\xC3\xA4rz M\xC3\xA4rz");  // never half an 'ä'
    // Index 12 is the first byte past the stated size, so it must still hold the fill character.
    EXPECT_EQ(buffer[12], '#');
}

}  // namespace

}  // namespace ORV_UNITY_ID
