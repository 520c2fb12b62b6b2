#include "base/DayNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace ORV_UNITY_ID {

namespace {

struct DateCase {
    int year, month, day;
    int dayNumber;
    int weekDay;
    int dayOfYear;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.year << '-' << c.month << '-' << c.day; }

// Reference values counted independently of the code under test.
const DateCase kDates[] = {
    {1899, 12, 31, 0, 7, 365},
    {1900, 1, 1, 1, 1, 1},
    {1900, 2, 28, 59, 3, 59},
    {1900, 3, 1, 60, 4, 60},  // 1900 is no leap year: no 29 February
    {1904, 2, 29, 1520, 1, 60},
    {2000, 2, 29, 36584, 2, 60},  // 2000 is one (divisible by 400)
    {2000, 3, 1, 36585, 3, 61},
    {2024, 1, 1, 45291, 1, 1},
    {2024, 2, 29, 45350, 4, 60},
    {2024, 12, 31, 45656, 2, 366},
    {2100, 3, 1, 73109, 1, 60},  // 2100 is none
    {1970, 1, 1, 25568, 4, 1},
    {1800, 12, 31, -36159, 3, 365},
    {1601, 1, 1, -109206, 1, 1},
    {1, 1, 1, -693594, 1, 1},
    {9999, 12, 31, 2958464, 5, 365},
};

class DayNumberTable : public testing::TestWithParam<DateCase> {};

TEST_P(DayNumberTable, BuildsDayNumberFromDate)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.dayNumber);
}

TEST_P(DayNumberTable, TakesDayNumberApart)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(YearDigits(c.dayNumber, 4), c.year);
    EXPECT_EQ(MonthNumber(c.dayNumber), c.month);
    EXPECT_EQ(DayOfMonth(c.dayNumber), c.day);
    EXPECT_EQ(WeekDay(c.dayNumber), c.weekDay);
    EXPECT_EQ(DayOfYear(c.dayNumber), c.dayOfYear);
}

template <class Case>
std::string DateName(const testing::TestParamInfo<Case>& info)
{
    const Case& c = info.param;
    return "Y" + std::to_string(c.year) + "_" + std::to_string(c.month) + "_" + std::to_string(c.day);
}

INSTANTIATE_TEST_SUITE_P(Dates, DayNumberTable, testing::ValuesIn(kDates), DateName<DateCase>);

TEST(DayNumber, RoundTripsEveryDayOverTenThousandYears)
{
    // From 4713 BC (Julian day 0 and beyond) to AD 9999: each day follows the
    // previous one by exactly one calendar step, and rebuilding it from its
    // fields gives it back.
    int prevYear = YearDigits(-2415021, 4), prevMonth = MonthNumber(-2415021),
        prevDay = DayOfMonth(-2415021);
    for (int n = -2415020; n <= 2958465; ++n) {
        int y = YearDigits(n, 4), m = MonthNumber(n), d = DayOfMonth(n);
        ASSERT_EQ(DayNumber(y, m, d), n) << y << "-" << m << "-" << d;
        bool nextDay = (y == prevYear && m == prevMonth && d == prevDay + 1);
        bool nextMonth = (y == prevYear && m == prevMonth + 1 && d == 1);
        bool nextYear = (y == prevYear + 1 && m == 1 && d == 1 && prevMonth == 12 && prevDay == 31);
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << n;
        ASSERT_EQ(WeekDay(n), (WeekDay(n - 1) % 7) + 1) << n;
        prevYear = y, prevMonth = m, prevDay = d;
    }
}

TEST(DayNumber, LeapDaysFollowTheGregorianRule)
{
    for (int year : {1600, 1896, 1904, 2000, 2024, 2400}) {
        int feb29 = static_cast<int>(DayNumber(year, 2, 29));
        EXPECT_EQ(MonthNumber(feb29), 2) << year;
        EXPECT_EQ(DayOfYear(static_cast<int>(DayNumber(year, 12, 31))), 366) << year;
    }
    for (int year : {1700, 1800, 1900, 2023, 2100}) {
        EXPECT_EQ(MonthNumber(static_cast<int>(DayNumber(year, 2, 29))), 3) << year;
        EXPECT_EQ(DayOfYear(static_cast<int>(DayNumber(year, 12, 31))), 365) << year;
    }
}

TEST(DayNumber, CarriesMonthsAndDaysOutsideTheirRange)
{
    EXPECT_EQ(DayNumber(2023, 13, 1), DayNumber(2024, 1, 1));
    EXPECT_EQ(DayNumber(2024, 0, 1), DayNumber(2023, 12, 1));
    EXPECT_EQ(DayNumber(2024, -11, 1), DayNumber(2023, 1, 1));
    EXPECT_EQ(DayNumber(2024, 3, 0), DayNumber(2024, 2, 29));
    EXPECT_EQ(DayNumber(2024, 1, 366), DayNumber(2024, 12, 31));
}

TEST(DayNumber, ExtremeArgumentsStayDefined)
{
    // int range at both ends: the calendar fields are plain values.
    for (int n : {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX}) {
        int m = MonthNumber(n);
        EXPECT_GE(m, 1);
        EXPECT_LE(m, 12);
        EXPECT_GE(WeekOfYear(n), 1);
        EXPECT_LE(WeekOfYear(n), 53);
        EXPECT_EQ(DayNumber(YearDigits(n, 4), m, DayOfMonth(n)), n);
    }
    EXPECT_TRUE(std::isfinite(DayNumber(INT_MAX, INT_MAX, INT_MAX)));
    EXPECT_TRUE(std::isfinite(DayNumber(INT_MIN, INT_MIN, INT_MIN)));
}

struct WeekCase {
    int year, month, day;
    int week;
};

void PrintTo(const WeekCase& c, std::ostream* os) { *os << c.year << '-' << c.month << '-' << c.day; }

const WeekCase kWeeks[] = {
    {1900, 1, 1, 1},
    {2005, 1, 1, 53},    // Saturday: last week of 2004
    {2010, 1, 3, 53},    // Sunday before the first Monday
    {2012, 12, 30, 52},
    {2012, 12, 31, 1},   // 2012 began on a Sunday and 2013 on a Tuesday
    {2013, 1, 1, 1},
    {2015, 12, 31, 53},
    {2016, 1, 3, 53},
    {2019, 12, 30, 1},
    {2020, 12, 31, 53},
    {2021, 1, 1, 53},    // Friday: last week of 2020
    {2021, 1, 3, 53},
    {2021, 1, 4, 1},
    {2024, 12, 29, 52},
    {2024, 12, 31, 1},   // 2025 begins on a Wednesday
    {2026, 12, 31, 53},
    {2040, 12, 30, 52},
    {2040, 12, 31, 1},   // again a leap year that began on a Sunday
};

class WeekOfYearTable : public testing::TestWithParam<WeekCase> {};

TEST_P(WeekOfYearTable, GivesTheWeekOfTheThursday)
{
    const WeekCase& c = GetParam();
    EXPECT_EQ(WeekOfYear(static_cast<int>(DayNumber(c.year, c.month, c.day))), c.week);
}

INSTANTIATE_TEST_SUITE_P(Weeks, WeekOfYearTable, testing::ValuesIn(kWeeks), DateName<WeekCase>);

TEST(WeekOfYear, ChangesOnlyOnMondaysAndCountsUp)
{
    int prev = WeekOfYear(-1);
    for (int n = 0; n < 73415; ++n) {  // 1900 to 2100
        int w = WeekOfYear(n);
        if (WeekDay(n) == 1)
            EXPECT_TRUE(w == prev + 1 || (w == 1 && (prev == 52 || prev == 53))) << n;
        else
            EXPECT_EQ(w, prev) << n;
        prev = w;
    }
}

// The week rule as the calendar documents it, step by step: from the day of
// the year b and the weekday c of 1 January, w = (b + c - 2) / 7; a year that
// begins Friday to Sunday starts with the last week of the previous year; the
// last days go to week 1 when the next year begins Tuesday to Thursday. That
// last check is made for every year, also one that began on a Sunday (a leap
// year such as 2012, whose 31 December is a Monday).
int DocumentedWeekOfYear(int a)
{
    int b = DayOfYear(a);
    int c = WeekDay(a - b + 1);
    int w = (b + c - 2) / 7;
    int year = YearDigits(a, 4);
    int d = static_cast<int>(DayNumber(year + 1, 1, 1) - DayNumber(year, 1, 1));
    int e = WeekDay(a - b + 1 + d);
    if (e >= 2 && e <= 4 && d - b < e - 1)
        return 1;
    if (c >= 5)
        return w != 0 ? w : DocumentedWeekOfYear(a - 7) + 1;
    return w + 1;
}

TEST(WeekOfYear, MatchesTheDocumentedRuleFrom1600To2400)
{
    for (int n = static_cast<int>(DayNumber(1600, 1, 1)); n <= DayNumber(2400, 12, 31); ++n)
        ASSERT_EQ(WeekOfYear(n), DocumentedWeekOfYear(n)) << n;
}

TEST(YearDigits, CutsTheYearToTheWidth)
{
    int n = static_cast<int>(DayNumber(2024, 6, 1));
    EXPECT_EQ(YearDigits(n, 4), 2024);
    EXPECT_EQ(YearDigits(n, 7), 2024);
    EXPECT_EQ(YearDigits(n, 3), 24);
    EXPECT_EQ(YearDigits(n, 2), 24);
    EXPECT_EQ(YearDigits(n, 1), 4);
    EXPECT_EQ(YearDigits(n, 0), 4);
    EXPECT_EQ(YearDigits(static_cast<int>(DayNumber(1987, 1, 1)), 3), 987);
}

TEST(CalendarNames, GermanForLanguageOneElseEnglish)
{
    int march = static_cast<int>(DayNumber(2024, 3, 15));  // a Friday
    EXPECT_STREQ(MonthName(march, 1), "M\xC3\xA4rz");
    EXPECT_STREQ(MonthName(march, 0), "March");
    EXPECT_STREQ(WeekDayName(march, 1), "Freitag");
    EXPECT_STREQ(WeekDayName(march, 2), "Friday");
    EXPECT_STREQ(WeekDayName(45291, 1), "Montag");
    EXPECT_STREQ(MonthName(static_cast<int>(DayNumber(2024, 12, 1)), 1), "Dezember");
    EXPECT_STREQ(WeekDayName(0, 1), "Sonntag");
}

TEST(SecondsToDayNumber, ConvertsFileTimeSeconds)
{
    // 1601-01-01 to 2024-01-01: 154497 days.
    double seconds = (45291.0 + 109206.0) * 86400.0;
    EXPECT_EQ(SecondsToDayNumber(seconds), DayNumber(2024, 1, 1));
    EXPECT_EQ(SecondsToDayNumber(0.0), -109206.0);
    EXPECT_DOUBLE_EQ(SecondsToDayNumber(seconds + 43200.0), 45291.5);
    // A FILETIME of 2024-01-01 12:00 in 100 ns units, as the file layer divides it.
    double fileTime = 133485840000000000.0;
    EXPECT_DOUBLE_EQ(SecondsToDayNumber(fileTime / 1e7), 45291.5);
}

class PinnedClock : public testing::Test {
protected:
    void TearDown() override { OverrideNowNumber(std::nan("")); }
};

TEST_F(PinnedClock, TodayNowAndTimeOfDayFollowTheClock)
{
    OverrideNowNumber(45291.75);
    EXPECT_EQ(TodayNumber(), 45291.0);
    EXPECT_EQ(NowNumber(), 45291.75);
    EXPECT_EQ(TimeOfDayNow(), 0.75);
}

TEST_F(PinnedClock, SystemClockGivesAPlausibleToday)
{
    OverrideNowNumber(std::nan(""));
    double today = TodayNumber();
    EXPECT_EQ(today, std::floor(today));
    EXPECT_GT(today, DayNumber(2020, 1, 1));
    double t = TimeOfDayNow();
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 1.0);
}

}  // namespace

}  // namespace ORV_UNITY_ID
