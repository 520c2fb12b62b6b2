// Day numbers and calendar fields (see DayNumber.h). The calendar arithmetic
// works on Julian day numbers in 64-bit integers with floored division, so
// every int day number, negative ones included, has a well-defined date.
#include "base/DayNumber.h"

#include <cmath>
#include <cstdint>
#include <ctime>

namespace {

struct CivilDate {
    int64_t year;
    int month;
    int day;
};

int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int64_t FloorMod(int64_t a, int64_t b)
{
    return a - FloorDiv(a, b) * b;
}

// Julian day number of a Gregorian date with month 1..12; the day may lie
// outside the month and simply counts on from its first day. March is taken
// as the first month of the computing year so that the leap day comes last:
// 153 days per five months (31 30 31 30 31), 1461 per four years, 146097 per
// four centuries.
int64_t JulianFromCivil(int64_t year, int month, int64_t day)
{
    int64_t a = (month <= 2) ? 1 : 0;
    int64_t y = year + 4800 - a;
    int64_t m = month + 12 * a - 3;
    return day + FloorDiv(153 * m + 2, 5) + 365 * y + FloorDiv(y, 4) - FloorDiv(y, 100) +
           FloorDiv(y, 400) - 32045;
}

// The inverse of JulianFromCivil: peel off 400-year cycles, then centuries,
// four-year cycles, years and months of the March-based computing year.
CivilDate CivilFromJulian(int64_t julian)
{
    int64_t a = julian + 32044;
    int64_t b = FloorDiv(4 * a + 3, 146097);
    int64_t c = a - FloorDiv(146097 * b, 4);
    int64_t d = FloorDiv(4 * c + 3, 1461);
    int64_t e = c - FloorDiv(1461 * d, 4);
    int64_t m = FloorDiv(5 * e + 2, 153);
    CivilDate date;
    date.day = static_cast<int>(e - FloorDiv(153 * m + 2, 5) + 1);
    date.month = static_cast<int>(m + 3 - 12 * FloorDiv(m, 10));
    date.year = 100 * b + d - 4800 + FloorDiv(m, 10);
    return date;
}

int64_t JulianOf(int dayNumber)
{
    return static_cast<int64_t>(dayNumber) + kDayNumberJulianOffset;
}

CivilDate DateOf(int dayNumber)
{
    return CivilFromJulian(JulianOf(dayNumber));
}

// Day number (64-bit) of 1 January of a year.
int64_t NewYearOf(int64_t year)
{
    return JulianFromCivil(year, 1, 1) - kDayNumberJulianOffset;
}

int WeekDayOfJulian(int64_t julian)
{
    return static_cast<int>(FloorMod(FloorMod(julian + 1, 7) + 6, 7)) + 1;
}

const char* const kWeekDayGerman[7] = {"Montag",     "Dienstag", "Mittwoch", "Donnerstag",
                                       "Freitag",    "Samstag",  "Sonntag"};
const char* const kWeekDayEnglish[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
const char* const kMonthGerman[12] = {"Januar", "Februar", "M\xC3\xA4rz", "April",
                                      "Mai",    "Juni",    "Juli",        "August",
                                      "September", "Oktober", "November", "Dezember"};
const char* const kMonthEnglish[12] = {"January", "February", "March",     "April",
                                       "May",     "June",     "July",      "August",
                                       "September", "October", "November", "December"};

double gNowOverride = std::nan("");

// Local date and time of now, or the pinned clock.
void LocalNow(double* today, double* timeOfDay)
{
    if (!std::isnan(gNowOverride)) {
        *today = std::floor(gNowOverride);
        *timeOfDay = gNowOverride - *today;
        return;
    }
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    *today = DayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    *timeOfDay = (tm.tm_hour + (tm.tm_min + tm.tm_sec / 60.0) / 60.0) / 24.0;
}

}  // namespace

double DayNumber(int year, int month, int day)
{
    int64_t m0 = static_cast<int64_t>(month) - 1;
    int64_t y = year + FloorDiv(m0, 12);
    int m = static_cast<int>(FloorMod(m0, 12)) + 1;
    return static_cast<double>(JulianFromCivil(y, m, day) - kDayNumberJulianOffset);
}

double TodayNumber()
{
    double today, timeOfDay;
    LocalNow(&today, &timeOfDay);
    return today;
}

double NowNumber()
{
    double today, timeOfDay;
    LocalNow(&today, &timeOfDay);
    return today + timeOfDay;
}

double TimeOfDayNow()
{
    double today, timeOfDay;
    LocalNow(&today, &timeOfDay);
    return timeOfDay;
}

void OverrideNowNumber(double now)
{
    gNowOverride = std::isfinite(now) ? now : std::nan("");
}

double SecondsToDayNumber(double secondsSince1601)
{
    return secondsSince1601 / 86400.0 - 109206.0;
}

int DayOfMonth(int dayNumber)
{
    return DateOf(dayNumber).day;
}

int MonthNumber(int dayNumber)
{
    return DateOf(dayNumber).month;
}

int DayOfYear(int dayNumber)
{
    return static_cast<int>(dayNumber - NewYearOf(DateOf(dayNumber).year) + 1);
}

int WeekDay(int dayNumber)
{
    return WeekDayOfJulian(JulianOf(dayNumber));
}

int WeekOfYear(int dayNumber)
{
    // A week belongs to the year that holds its Thursday; its number counts
    // the Thursdays of that year up to this one. This is the weekly rule with
    // the year's last days going to week 1 whenever the next year begins on a
    // Tuesday, Wednesday or Thursday, also after a year that began on a Sunday.
    int64_t thursday = static_cast<int64_t>(dayNumber) - WeekDay(dayNumber) + 4;
    int64_t year = CivilFromJulian(thursday + kDayNumberJulianOffset).year;
    return static_cast<int>((thursday - NewYearOf(year)) / 7 + 1);
}

int YearDigits(int dayNumber, int width)
{
    int64_t year = DateOf(dayNumber).year;
    if (width >= 4)
        return static_cast<int>(year);
    if (width == 3)
        return static_cast<int>(year % 1000);
    if (width == 2)
        return static_cast<int>(year % 100);
    return static_cast<int>(year % 10);
}

const char* WeekDayName(int dayNumber, int language)
{
    int i = WeekDay(dayNumber) - 1;
    return language == 1 ? kWeekDayGerman[i] : kWeekDayEnglish[i];
}

const char* MonthName(int dayNumber, int language)
{
    int i = MonthNumber(dayNumber) - 1;
    return language == 1 ? kMonthGerman[i] : kMonthEnglish[i];
}
