// Parsers of dates and times typed as values (see DateParse.h). Digit groups
// are limited to nine digits so that no field can overflow.
#include "base/DateParse.h"

#include "base/DayNumber.h"
#include "base/NanInf.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// One to nine digits at p; p moves behind them.
bool ReadDigits(const char*& p, int* value)
{
    // Nine digits reach at most 999999999, which fits an int. A tenth digit fails and leaves value
    // unset, with p already advanced.
    int n = 0;
    int v = 0;
    while (IsDigit(*p)) {
        if (++n > 9)
            return false;
        v = v * 10 + (*p++ - '0');
    }
    *value = v;
    return n > 0;
}

const char* SkipSpace(const char* p)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return (month == 2 && leap) ? 29 : kDays[month - 1];
}

// The hundreds of the current year, for two-digit years.
int CurrentCentury()
{
    double today = TodayNumber();
    // Converting NaN or a double beyond the int range would be undefined, so such a day falls back
    // to 0.
    int day = (today >= -2147483648.0 && today <= 2147483647.0) ? static_cast<int>(today) : 0;
    int year = YearDigits(day, 4);
    // The second modulo keeps the remainder in 0..99 for negative years too: 2023 gives 2000, and
    // -5 gives -100.
    return year - ((year % 100) + 100) % 100;
}

}  // namespace

double ParseDateDMY(const char* text, const char** end)
{
    const char* p = SkipSpace(text);
    int day, month, year;
    // Evaluation stops at the first mismatch, so p is not read again once it has stepped past a
    // terminator.
    if (!ReadDigits(p, &day) || *p++ != '.' || !ReadDigits(p, &month) || *p++ != '.' ||
        !ReadDigits(p, &year))
        return 0.0;
    if (year < 100)
        year += CurrentCentury();
    // The month is checked before DaysInMonth uses it as a table index.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return 0.0;
    if (end)
        *end = p;
    return DayNumber(year, month, day);
}

double ParseTimeHMS(const char* text, const char** end)
{
    const char* p = SkipSpace(text);
    int hours, minutes;
    if (!ReadDigits(p, &hours) || *p++ != ':' || !ReadDigits(p, &minutes))
        return 0.0;
    double seconds = 0.0;
    // Without a digit behind it, the second colon stays unread: "12:30:" ends before that colon.
    if (p[0] == ':' && (IsDigit(p[1]) || (p[1] == '.' && IsDigit(p[2])))) {
        char* stop = nullptr;
        seconds = std::strtod(p + 1, &stop);
        p = stop;
    }
    if (end)
        *end = p;
    // The hours have no upper limit here, so 36:00 gives 1.5 days.
    return ((seconds / 60.0 + minutes) / 60.0 + hours) / 24.0;
}

double ParseDateValue(const char* text, const char** end)
{
    const char* stop = text;
    double value = StrtodNan(text, &stop);
    // "24.12.2023" first reads as 24.12 and stops at the second point, whereas "1.5" is read whole
    // and stays a number.
    if (*stop == '.') {
        const char* dateEnd = text;
        double date = ParseDateDMY(text, &dateEnd);
        // Success shows in the moved end pointer, not the value, since 0 is also the valid date
        // 31.12.1899.
        if (dateEnd != text) {
            value = date;
            stop = dateEnd;
            const char* p = dateEnd;
            while (*p == ' ' || *p == '\t')
                ++p;
            const char* timeEnd = p;
            // The digit test keeps ParseTimeHMS from skipping further white space, such as a line
            // break, to reach a time.
            double time = IsDigit(*p) ? ParseTimeHMS(p, &timeEnd) : 0.0;
            if (timeEnd != p) {
                value += time;
                stop = timeEnd;
            }
        }
    } else if (*stop == ':') {
        const char* timeEnd = text;
        double time = ParseTimeHMS(text, &timeEnd);
        if (timeEnd != text) {
            value = time;
            stop = timeEnd;
        }
    }
    if (end)
        *end = stop;
    return value;
}
