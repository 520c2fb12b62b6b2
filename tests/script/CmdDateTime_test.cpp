// Date and time built-ins: day numbers of DATE and TIME, NaN for arguments
// that name no day, and CLOCK on a pinned clock that a PAUSE moves on.
#include "script/CmdDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CmdCaseTable.h"
#include "base/DayNumber.h"
#include "script/CmdHost.h"

namespace ORV_UNITY_ID {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Day 1 is 1 January 1900. The hundred years up to 2000 have 36500 days plus 24 leap days, which
// gives 1 + 36524 = 36525. Fractions of year, month and day are cut off, but a day number is
// rounded down, so -0.25 falls on day -1. For TIME, 12:30 is 12.5 / 24, and 36 seconds count as
// 0.6 minutes.
const CmdCase kDateCases[] = {
    {"Date2000", "DATE(2000, 1, 1)", 36525, {}, {}, nullptr},
    {"Date1900", "DATE(1900, 1, 1)", 1, {}, {}, nullptr},
    {"DateTruncates", "DATE(2000.9, 1.7, 1.2)", 36525, {}, {}, nullptr},
    {"DateMonthCarries", "DATE(1999, 13, 1)", 36525, {}, {}, nullptr},
    {"DateDayPart", "DATE(36525.75)", 36525, {}, {}, nullptr},
    {"DateDayPartNegative", "DATE(-0.25)", -1, {}, {}, nullptr},
    {"DateNaN", "DATE(+NAN, 1, 1)", kNaN, {}, {}, nullptr},
    {"DateHugeYear", "DATE(1e10, 1, 1)", kNaN, {}, {}, nullptr},
    {"DateHugeDay", "DATE(2000, 1, -1e300)", kNaN, {}, {}, nullptr},
    {"DateInfinite", "DATE(2000, +INF, 1)", kNaN, {}, {}, nullptr},
    {"DateOfNaN", "DATE(+NAN)", kNaN, {}, {}, nullptr},
    {"TimeFraction", "TIME(36525.75)", 0.75, {}, {}, nullptr},
    {"TimeOfHoursAndMinutes", "TIME(12, 30)", 0.5208333333333334, {}, {}, nullptr},
    {"TimeWithSeconds", "TIME(6, 0, 36)", (6 + 0.6 / 60) / 24, {}, {}, nullptr},
    {"TimeOfNaN", "TIME(+NAN)", kNaN, {}, {}, nullptr},
    {"TimeOfInfinity", "TIME(+INF)", kNaN, {}, {}, nullptr},
};

class CmdDateCases : public testing::TestWithParam<CmdCase> {};

TEST_P(CmdDateCases, GivesTheDayNumber)
{
    CmdCheckCase(GetParam(), CmdEvalProgram(GetParam().program));
}

INSTANTIATE_TEST_SUITE_P(Table, CmdDateCases, testing::ValuesIn(kDateCases), CmdCaseName);

TEST(CmdDateNow, TodayAndNowFollowThePinnedClock)
{
    OverrideNowNumber(36525.75);
    // DATE without an argument drops the time of day, whereas DATE(0) keeps it and does not mean
    // day number 0.
    EXPECT_EQ(CmdEvalProgram("DATE()").number, 36525);
    EXPECT_EQ(CmdEvalProgram("DATE(0)").number, 36525.75);
    EXPECT_EQ(CmdEvalProgram("TIME()").number, 0.75);
    // Ends the pinning, so that later tests do not see this day.
    OverrideNowNumber(kNaN);
}

// Serves a pause by moving the pinned clock on.
class PauseHost : public CmdHost {
public:
    double clock = 100;

    int32_t Pause(int32_t ms) override
    {
        // The pause comes in milliseconds and the clock counts in seconds. Nothing really waits,
        // so the test is fast and its difference exact.
        clock += static_cast<double>(ms) / 1000.0;
        CmdOverrideClock(clock);
        return 1;
    }
};

TEST(CmdClock, APauseOfASecondMovesTheClockByOne)
{
    PauseHost host;
    CmdOverrideClock(host.clock);
    CmdEvalProgram("VAR QT");
    // The parts run from left to right and the last one is the value: QT takes 100, the pause
    // moves the clock to 101, and 101 - 100 = 1.
    const CmdProgramValue v = CmdEvalProgram("QT = CLOCK(), PAUSE(1000), CLOCK() - QT", nullptr, &host);
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 1);
    // An argument is subtracted from the clock, now 101: 101 - 40 = 61.
    EXPECT_EQ(CmdEvalProgram("CLOCK(40)").number, 61);
    CmdOverrideClock(kNaN);
    CmdClearAll();
    // The real clock counts whole milliseconds from the program's start.
    const double now = CmdClockSeconds();
    EXPECT_GE(now, 0);
    // Rounding to milliseconds must give back the same number, which fails if the clock carries
    // finer digits.
    EXPECT_EQ(std::round(now * 1000) / 1000, now);
}

}  // namespace

}  // namespace ORV_UNITY_ID
