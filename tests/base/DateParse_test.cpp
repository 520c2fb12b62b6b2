/*
 * Checks how numbers, day.month.year dates and times are read from the start of a text, both the
 * value and the point where reading stops. The fixture pins the clock to noon on 15 June 2026,
 * because two-digit years depend on the current century. A table drives ParseDateValue, while
 * ParseDateDMY and ParseTimeHMS are called directly for centuries, leap days and failures.
 */
#include "base/DateParse.h"

#include "base/DayNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace ORV_UNITY_ID {

namespace {

class DateParse : public testing::Test {
protected:
    void SetUp() override { OverrideNowNumber(DayNumber(2026, 6, 15) + 0.5); }
    // NaN ends the override, so a pinned date does not reach later tests in the same process.
    void TearDown() override { OverrideNowNumber(std::nan("")); }
};

struct ValueCase {
    const char* text;
    double value;
    // Leading blanks count too: " 24.12.2023" gives 11. Text without a value gives 0, so the end
    // is then the start of the text.
    int consumed;  // characters read
};

const double kTime1830 = (30.0 / 60 + 18) / 24;

const ValueCase kValues[] = {
    {"24.12.2023", 45283, 10},
    {" 24.12.2023", 45283, 11},
    {"24.12.23", 45283, 8},  // two-digit year: the current century
    {"24.12.2023 18:30", 45283 + kTime1830, 16},
    {"24.12.2023\t18:30:15.5rest", 45283 + ((15.5 / 60 + 30) / 60 + 18) / 24, 21},
    {"24.12.2023 x", 45283, 10},  // no time: the blank stays unread
    {"24.12.2023 18", 45283, 10},
    {"18:30", kTime1830, 5},
    {"7:05:30", ((30.0 / 60 + 5) / 60 + 7) / 24, 7},
    {"7:05:", (5.0 / 60 + 7) / 24, 4},
    {"36:00", 1.5, 5},  // durations beyond a day stay
    {"12.05.", 12.05, 5},  // day and month only: the number before the second point
    {"31.02.2024", 31.02, 5},  // no such day
    {"1.13.2024", 1.13, 4},
    {"1234567890.1.2024", 1234567890.1, 12},  // too many day digits
    {"1.5", 1.5, 3},
    {"-2.5e3", -2500, 6},
    {"12:", 12, 2},
    {"abc", 0, 0},
    {"", 0, 0},
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

// DateParse already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ParseDateValueTable : public DateParse, public testing::WithParamInterface<ValueCase> {};

TEST_P(ParseDateValueTable, ReadsNumberDateOrTime)
{
    const ValueCase& c = GetParam();
    const char* end = nullptr;
    double v = ParseDateValue(c.text, &end);
    // The relative part allows about 4.5e-8 days, or 4 ms, at 45283. The absolute part keeps a
    // margin where the expected value is 0.
    EXPECT_NEAR(v, c.value, 1e-12 * std::fabs(c.value) + 1e-15) << c.text;
    EXPECT_EQ(end - c.text, c.consumed) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Values, ParseDateValueTable, testing::ValuesIn(kValues));

TEST_F(DateParse, TwoDigitYearsTakeTheCenturyOfToday)
{
    OverrideNowNumber(DayNumber(2150, 1, 1));
    EXPECT_EQ(ParseDateDMY("24.12.23", nullptr), DayNumber(2123, 12, 24));
    OverrideNowNumber(DayNumber(1999, 12, 31));
    EXPECT_EQ(ParseDateDMY("1.1.05", nullptr), DayNumber(1905, 1, 1));
    // The value of the year decides, not its digit count: 0099 is below 100 and gets the century,
    // while 100 stays the year 100.
    EXPECT_EQ(ParseDateDMY("1.1.0099", nullptr), DayNumber(1999, 1, 1));
    EXPECT_EQ(ParseDateDMY("1.1.100", nullptr), DayNumber(100, 1, 1));
}

TEST_F(DateParse, ReadsTheNaNTexts)
{
    const char* end = nullptr;
    const char* text = "-NAN";
    EXPECT_TRUE(std::isnan(ParseDateValue(text, &end)));
    EXPECT_EQ(end, text + 4);
}

TEST_F(DateParse, FailuresLeaveTheEndAlone)
{
    // The marker lies outside the parsed texts, so any write to the end pointer shows.
    const char* marker = "marker";
    for (const char* text : {"1.2.", "1..2024", ".1.2024", "a.1.2024", "29.02.2023", "0.1.2024"}) {
        const char* end = marker;
        // 0 is also the day number of 31 December 1899, so only the untouched end tells a failure
        // from that date.
        EXPECT_EQ(ParseDateDMY(text, &end), 0.0) << text;
        EXPECT_EQ(end, marker) << text;
    }
    for (const char* text : {"7", "7:", ":30", "x7:30"}) {
        const char* end = marker;
        EXPECT_EQ(ParseTimeHMS(text, &end), 0.0) << text;
        EXPECT_EQ(end, marker) << text;
    }
}

TEST_F(DateParse, LeapDaysAreDates)
{
    EXPECT_EQ(ParseDateDMY("29.02.2024", nullptr), DayNumber(2024, 2, 29));
    EXPECT_EQ(ParseDateDMY("29.2.2000", nullptr), DayNumber(2000, 2, 29));
    EXPECT_EQ(ParseDateDMY("29.2.1900", nullptr), 0.0);
}

}  // namespace

}  // namespace ORV_UNITY_ID
