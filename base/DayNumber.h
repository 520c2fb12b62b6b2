// Day numbers: a date and time as one double counting days, 31 December 1899
// = 0 and 1 January 1900 = 1 (the Julian day number minus 2415020), with the
// time of day as its fraction. Functions that build day numbers, take them
// apart into calendar fields (proleptic Gregorian calendar) and name them.
#pragma once

// Julian day number of day number 0 (31 December 1899).
constexpr int kDayNumberJulianOffset = 2415020;

// The day number of a date. Months outside 1..12 carry into the year and days
// outside the month count on from its first day (month 13 is January of the
// next year, day 0 the last day of the previous month), so every triple
// names exactly one day.
double DayNumber(int year, int month, int day);

// Today's local date as a day number (an integer).
double TodayNumber();

// Now, local time: today plus (hour + (minute + second / 60) / 60) / 24.
double NowNumber();

// Only the fraction of NowNumber: the local time of day.
double TimeOfDayNow();

// Tests pin the clock that TodayNumber, NowNumber and TimeOfDayNow read: a
// finite day number (with fraction) stands for now; NaN restores the system
// clock.
void OverrideNowNumber(double now);

// A file time as seconds since 1 January 1601 (UTC) as a day number with
// fraction: seconds / 86400 - 109206, the days from 1601-01-01 to 1899-12-31.
double SecondsToDayNumber(double secondsSince1601);

// Calendar fields of the integer day number dayNumber.
int DayOfMonth(int dayNumber);   // 1 to 31
int MonthNumber(int dayNumber);  // 1 to 12
int DayOfYear(int dayNumber);    // 1 to 366
int WeekDay(int dayNumber);      // 1 Monday to 7 Sunday

// The week of the year after the rule that week 1 is the week (Monday to
// Sunday) holding the year's first Thursday: days before it belong to the last
// week of the previous year, the last days of a year can belong to week 1 of
// the next one.
int WeekOfYear(int dayNumber);

// The year for width >= 4; the year modulo 1000 for width 3, modulo 100 for
// width 2 and modulo 10 for width 1 or less.
int YearDigits(int dayNumber, int width);

// Names of the weekday and the month: German for language 1 ("Montag",
// "März"), English otherwise. UTF-8 texts of static storage.
const char* WeekDayName(int dayNumber, int language);
const char* MonthName(int dayNumber, int language);
