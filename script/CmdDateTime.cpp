// Date and time built-ins: DATE and TIME on day numbers (days since
// 1899-12-31 with the time of day as fraction) and CLOCK, the seconds since
// the program started.
#include "script/CmdDateTime.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/DayNumber.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdFileArgs.h"

namespace {

// Built-ins that see how many arguments were given, pick the form of the call from that and write
// one number to the result. The table at the end ties the script names to these functions and is
// handed out by CmdDateTimeRows. Clock readings count from this static start point unless
// gClockOverride holds a number; NaN there means that no pin is set.
const std::chrono::steady_clock::time_point gProgramStart = std::chrono::steady_clock::now();
double gClockOverride = std::numeric_limits<double>::quiet_NaN();

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The truncated value as an int; false for NaN and values outside int.
bool TruncatedInt(double x, int* out)
{
    const double t = std::trunc(x);
    // NaN fails both comparisons, so the negated test rejects it too. The check comes before the
    // cast because converting a double outside int is undefined; 2147483647.9 truncates first and
    // still passes.
    if (!(t >= -2147483648.0 && t <= 2147483647.0))
        return false;
    *out = static_cast<int>(t);
    return true;
}

double NumberAt(CmdValue* args, int32_t count, int32_t i, double fallback)
{
    // Starts as the fallback, which stands when CmdArgOptNumber writes nothing.
    double x = fallback;
    CmdArgOptNumber(CmdArgAt(args, count, i), &x);
    return x;
}

// Position of the last given argument plus one, not the number given: with only the second
// argument present the result is 2, so the call takes the form with several parts.
int32_t GivenCount(CmdValue* args, int32_t count)
{
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (CmdArgGiven(args, count, i))
            n = i + 1;
    return n;
}

void Date(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const int32_t n = GivenCount(args, count);
    if (n == 0) {
        result.SetNumber(TodayNumber());
        return;
    }
    if (n == 1) {
        const double x = CmdArgNumber(args[0]);
        // DATE(0) means now, not day 0. Floor rounds down for negative numbers as well: -1.25
        // gives -2.
        result.SetNumber(x == 0 ? NowNumber() : std::floor(x));
        return;
    }
    int year = 0, month = 0, day = 0;
    // A missing month or day counts as 1, so DATE(2000, 3) is the first of March. One part outside
    // int makes the whole result NaN.
    const bool valid = TruncatedInt(NumberAt(args, count, 0, 0), &year) &&
                       TruncatedInt(NumberAt(args, count, 1, 1), &month) &&
                       TruncatedInt(NumberAt(args, count, 2, 1), &day);
    result.SetNumber(valid ? DayNumber(year, month, day) : kNaN);
}

void Time(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const int32_t n = GivenCount(args, count);
    if (n == 0) {
        result.SetNumber(TimeOfDayNow());
        return;
    }
    if (n == 1) {
        const double x = CmdArgNumber(args[0]);
        // Floor keeps the fraction from 0 up for negative numbers too: -1.25 gives 0.75.
        result.SetNumber(x - std::floor(x));
        return;
    }
    const double hours = NumberAt(args, count, 0, 0);
    const double minutes = NumberAt(args, count, 1, 0);
    const double seconds = NumberAt(args, count, 2, 0);
    // TIME(6, 30, 0) is 6.5 / 24, about 0.271. Nothing wraps at a day: TIME(36, 0, 0) gives 1.5.
    result.SetNumber((hours + (minutes + seconds / 60) / 60) / 24);
}

void Clock(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const double t = NumberAt(args, count, 0, 0);
    // Passing an earlier reading gives the time since then: at 5.5 seconds CLOCK(2) is 3.5.
    result.SetNumber(CmdClockSeconds() - t);
}

}  // namespace

double CmdClockSeconds()
{
    if (!std::isnan(gClockOverride))
        return gClockOverride;
    const auto elapsed = std::chrono::steady_clock::now() - gProgramStart;
    // The cast drops parts of a millisecond, so 1234.9 ms reads as 1.234.
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<double>(ms) / 1000.0;
}

void CmdOverrideClock(double seconds)
{
    // Infinity also ends the pin, since only a finite value is kept.
    gClockOverride = std::isfinite(seconds) ? seconds : kNaN;
}

namespace {

constexpr CmdRowSpec kDateTimeRows[] = {
    {"DATE", 3, 1, Date,
     {"[year], [month], [day]",
      "today's day number; DATE(x) the day of x; DATE(year, month, day) that date's day number",
      "PRINT(DATE(2000, 1, 1))",
      "36525"}},
    {"TIME", 3, 1, Time,
     {"[hours], [minutes], [seconds]",
      "the time of day as a fraction of a day; TIME(x) the fraction of x; TIME(h, m, s) that time",
      "PRINT(TIME(6, 0, 0))",
      "0.25"}},
    {"CLOCK", 1, 1, Clock,
     {"[t]",
      "the program's processor time in seconds (minus t)",
      "PRINT(CLOCK() >= 0)",
      "1"}},
};

}  // namespace

CmdRowList CmdDateTimeRows()
{
    return kDateTimeRows;
}
