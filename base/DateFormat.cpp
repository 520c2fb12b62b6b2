// Date and time patterns of the number formatter (see DateFormat.h): a
// pre-scan sets the rounding offset and the language of month names, then the
// pattern is written field by field from the calendar functions.
#include "base/DateFormat.h"

#include "base/BoundedText.h"
#include "base/DayNumber.h"
#include "base/NanInf.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

bool IsPatternLetter(char c)
{
    return c && std::strchr("msShHjJyYMtTdDwW", c) != nullptr;
}

// Bytes of the first n characters of a UTF-8 text.
size_t Utf8CharsPrefix(const char* text, int n)
{
    size_t i = 0;
    for (int k = 0; k < n && text[i]; ++k) {
        ++i;
        while ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

void AppendName(BoundedText& w, const char* name, int chars)
{
    w.Append(name, Utf8CharsPrefix(name, chars));
}

// Number of '0' characters behind a '.' at p (0 when p holds no '.').
int FractionZeros(const char* p)
{
    if (*p != '.')
        return 0;
    int z = 0;
    while (p[1 + z] == '0')
        ++z;
    return z;
}

struct TimeOfDay {
    int day;
    int hours, minutes, seconds;
    double secondFraction;
};

}  // namespace

size_t FormatDatePattern(char* out, size_t outSize, const char* pattern, double dayNumber)
{
    BoundedText w(out, outSize);
    if (!pattern)
        return 0;

    // Rounding: 1.2e-7 days (about 10 ms) by default; a field "ss.000" with z
    // zeros lowers it below half a unit of its last decimal,
    // 0.49999 / (86400 * 10^z) days.
    double r = 1.2e-7;
    bool dayOrYear = false;
    for (const char* p = pattern; *p;) {
        if (*p == 'd' || *p == 'y')
            dayOrYear = true;
        if (*p == 's' || *p == 'S') {
            while (*p == 's' || *p == 'S')
                ++p;
            int z = FractionZeros(p);
            if (z > 0)
                r = std::min(r, 0.49999 / (86400.0 * std::pow(10.0, z)));
            continue;
        }
        ++p;
    }

    double h = dayNumber + r;
    double day = std::floor(h);
    if (!(day >= -2147483648.0 && day <= 2147483647.0)) {
        char text[32];
        SprintfNan(text, sizeof text, "%g", dayNumber);
        w.Append(text);
        return w.Length();
    }
    TimeOfDay t;
    t.day = static_cast<int>(day);
    double f = (h - day) * 24.0;
    t.hours = std::min(static_cast<int>(f), 23);
    f = (f - std::floor(f)) * 60.0;
    t.minutes = std::min(static_cast<int>(f), 59);
    f = (f - std::floor(f)) * 60.0;
    t.seconds = std::min(static_cast<int>(f), 59);
    t.secondFraction = f - std::floor(f);

    const char* p = pattern;
    while (*p) {
        if (!IsPatternLetter(*p)) {
            const char* run = p;
            while (*p && !IsPatternLetter(*p))
                ++p;
            w.Append(run, static_cast<size_t>(p - run));
            continue;
        }
        char c = *p;
        int width = 1;
        if (c == 'M' || c == 'm') {
            while (p[width] == c)
                ++width;
        } else {
            while (p[width] && std::tolower(static_cast<unsigned char>(p[width])) ==
                                   std::tolower(static_cast<unsigned char>(c)))
                ++width;
        }
        p += width;
        switch (c == 'M' ? 'M' : std::tolower(static_cast<unsigned char>(c))) {
        case 'M':
            if (width <= 2)
                w.AppendInt(MonthNumber(t.day), width);
            else
                AppendName(w, MonthName(t.day, dayOrYear ? 0 : 1), width == 3 ? 3 : 20);
            break;
        case 'd':
        case 't': {
            bool german = std::tolower(static_cast<unsigned char>(c)) == 't';
            if (width <= 2)
                w.AppendInt(DayOfMonth(t.day), width);
            else if (width <= 4)
                AppendName(w, WeekDayName(t.day, german ? 1 : 0),
                           width == 3 ? (german ? 2 : 3) : 20);
            else if (width == 5)
                w.AppendInt(WeekDay(t.day), 1);
            else
                w.AppendInt(DayOfYear(t.day), 1);
            break;
        }
        case 'h':
            w.AppendInt(t.hours, width);
            break;
        case 'm':
            w.AppendInt(t.minutes, width);
            break;
        case 's': {
            w.AppendInt(t.seconds, width);
            int z = FractionZeros(p);
            if (z > 0) {
                // floor(fraction * 10^z); decimals past the ninth are beyond
                // the precision of a day number and written as zeros.
                int shown = std::min(z, 9);
                int digits = static_cast<int>(t.secondFraction * std::pow(10.0, shown));
                w.AppendChar('.');
                w.AppendInt(digits, shown);
                for (int i = shown; i < z; ++i)
                    w.AppendChar('0');
                p += 1 + z;
            }
            break;
        }
        case 'j':
        case 'y':
            if (width >= 2)
                w.AppendInt(YearDigits(t.day, width), width);
            break;
        case 'w':
            w.AppendInt(WeekOfYear(t.day), width);
            break;
        }
    }
    return w.Length();
}
