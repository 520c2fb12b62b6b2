// The numbers of axis labels: how many digits and decimals the labelled
// ticks need, and the text of one label (fixed point, powers of ten, or the
// plain numbers of log axes).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/NumberFormat.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "diagram/LabelFormat.h"
#include "diagram/TickList.h"

namespace {

// x rounded to n decimals (n < 0 rounds to tens, hundreds, ...).
double RoundToDecimals(double x, int n)
{
    if (n >= 0) {
        const double p = std::pow(10.0, n);
        return std::round(x * p) / p;
    }
    // Dividing by a positive power keeps the scale a whole number: 1234 with n = -2 becomes 12.34,
    // 12, then 1200.
    const double p = std::pow(10.0, -n);
    return std::round(x / p) * p;
}

// A decade exponent as an int; out of range and NaN (infinite or hostile
// labels) stay defined.
int Exponent(double v)
{
    if (!(v == v))
        return 0;
    // Casting a double outside the range of int is undefined, hence the clamp. The cast itself
    // truncates toward zero, so callers that need floor or ceil apply it first.
    return v >= 1e9 ? 1000000000 : v <= -1e9 ? -1000000000 : static_cast<int>(v);
}

void Appendf(std::string& out, const char* format, auto... args)
{
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length the full text would have had, so a cut text is appended only up
    // to the buffer's end; a negative result appends nothing.
    if (n > 0)
        out.append(buffer, static_cast<size_t>(std::min(n, static_cast<int>(sizeof buffer) - 1)));
}

}  // namespace

// Derives the number format shared by the labels of a set from its first, second and last tick,
// then refines the decimals over each of them. FormatLabel reads the results, so this has to run
// before it. A set without a matching tick keeps its old format.
void Axis::LabelDigits(LabelSet& set, bool labelledOnly) const
{
    const TickList& ticks = set.ticks;
    const int first = set.Next(-1, labelledOnly);
    if (first < 0)
        return;
    const int next = set.Next(first, labelledOnly);
    int last = first;
    for (int i = first; i >= 0; i = set.Next(i, labelledOnly))
        last = i;
    const double b = ToDisplay(ticks.At(first).value);
    // With a single label there is no neighbour to measure the spacing from, so the step in
    // display units serves instead.
    const double d = next >= 0 ? ToDisplay(ticks.At(next).value) - b : scale.factor * scale.step;
    const double c = ToDisplay(ticks.At(last).value);
    const bool zerosAlways = owner && owner->s.leadingZeros != 0;

    // The tiny addend keeps log10 finite when both end labels are 0. A largest label of 250 gives
    // 2.4, rounded up to 3.
    const double g = std::ceil(std::log10(std::max(std::fabs(b), std::fabs(c)) + 1e-30));
    int l = 0;
    if ((g > 0 && type != AT_LogPlain) || zerosAlways) {
        set.omitLeadingZero = false;
        l = Exponent(std::max(g, 1.0));
    } else {
        set.omitLeadingZero = true;
        l = Exponent(std::max(g, 0.0));
    }
    set.exponentForm = false;
    if (type <= AT_Linear && (l > 8 || (std::fabs(b) <= 1e-8 && std::fabs(c) <= 1e-8))) {
        set.exponentForm = true;
        l = 5;
    }
    set.decimals = std::max(0, labelStyle.minDigits - l - 2);
    const double l0 = zerosAlways ? 1 : 0;
    // On plain log axes the labels are exponents, and maxLength bounds those that FormatLabel
    // writes out as plain numbers. Ends -2 and 3 without forced leading zeros give 3, so maxLength
    // is 4 unless minDigits is smaller.
    const double widest = std::min(8.0001, std::max({b, c, l0 - b, l0 - c}));
    set.maxLength = std::min<int>(labelStyle.minDigits, Exponent(widest) + 1);

    // More decimals while a labelled value would show rounded, up to 13
    // digits in all (the mantissa's one digit before the point in the
    // exponent form, whose l is no count of shown digits).
    const double tolerance = std::fabs((labelStyle.roundingError / 100.0 + 5e-8) * d);
    // Labels 0, 0.25 and 0.5 with minDigits 3 start at 1 decimal; 0.25 would show as 0.3, off by
    // 0.05, so with a small rounding error a second decimal is added.
    const int before = set.exponentForm ? 1 : l;
    while (before + set.decimals < 13) {
        bool exact = true;
        for (int i = first; i >= 0 && exact; i = set.Next(i, labelledOnly)) {
            const double a = ToDisplay(ticks.At(i).value);
            int n = set.decimals;
            // In exponent form the decimals belong to the mantissa: 2.5e9 with 1 decimal is
            // rounded to 10^8, that is n = 1 - 9 = -8.
            if (set.exponentForm && a != 0)
                n -= Exponent(std::floor(std::log10(std::fabs(a)) + 1e-6));
            exact = std::fabs(a - RoundToDecimals(a, n)) <= tolerance;
        }
        if (exact)
            break;
        ++set.decimals;
    }
}

// Writes one label into out. Bit 1 of flags forces the linear branch on log axes too, and bit 2
// forces powers of ten. The result is 2 when that form was used; a zero passes bit 2 of flags
// through, so a caller can carry the form from label to label.
int Axis::FormatLabel(std::string& out, double x, const LabelSet& set, int flags) const
{
    out.clear();
    const char* times = owner ? GetMultiplySign(*owner) : "\u00D7";
    const bool zerosAlways = owner && owner->s.leadingZeros != 0;
    int result = 0;
    if (type <= AT_Linear || (flags & 1)) {
        const double ax = std::fabs(x);
        if ((flags & 2) || set.exponentForm || ax >= 1e8 || ax <= 1e-8) {
            if (ax < Epsilon(!(flags & 1))) {
                // A zero switches nothing.
                out = "0";
                result = flags & 2;
            } else {
                result = 2;
                // The 1e-6 lifts a logarithm that rounding left just below a whole number. For
                // 2.5e9 the logarithm 9.398 gives k = 9 and mantissa 2.5.
                const int k = Exponent(std::floor(std::log10(ax) + 1e-6));
                const double mantissa = std::pow(10.0, std::log10(ax) - k);
                if (x < 0)
                    out = "-";
                Appendf(out, "%.*f%s10\\^%i\\v", std::max(set.decimals, labelStyle.minDigits - 4), mantissa, times, k);
            }
        } else {
            char buffer[64];
            char* end = FormatFixed(x, buffer, sizeof buffer, set.decimals, set.omitLeadingZero);
            out.assign(buffer, end);
        }
    } else if (type == AT_LogPlain && x < set.maxLength && x > (zerosAlways ? 1 : 0) - set.maxLength) {
        const double v = std::pow(10.0, x);
        if (v > 0.99) {
            Appendf(out, "%.0f", std::round(v));
        } else {
            char buffer[64];
            // The decimals reach the first significant digit: x = -1.301 gives ceil(1.301) = 2 and
            // the text 0.05.
            char* end = FormatFixed(v, buffer, sizeof buffer, static_cast<int>(std::ceil(-x)), false);
            out.assign(buffer, end);
        }
    } else {
        int k = Exponent(std::floor(x + 1e-6));
        double m = std::pow(10.0, x - k);
        // Without this, x = -0.0005 would floor to -1 and show as 9.99 times 10^-1 instead of 1.
        if (std::fabs(x) < 0.001) {
            k = 0;
            m = 1;
        }
        // A mantissa within the rounding error of 1 is dropped, leaving the bare power. When
        // intermediate ticks are labelled, decades keep their mantissa so the labels look alike.
        if (!set.ticks.labelIntermediate && m - 1.000000005 < labelStyle.roundingError / 100.0) {
            Appendf(out, "10\\^%d\\v", k);
        } else {
            // Significant digits follow the rounding error in percent: 1 gives 3 digits, 0.1 gives
            // 4.
            const int precision = labelStyle.roundingError <= 0 ? 4 : 3 - static_cast<int>(std::log10(labelStyle.roundingError));
            Appendf(out, "%.*g%s10\\^%i\\v", precision, m, times, k);
        }
    }
    const char point = owner ? owner->pageChars.decimal : '.';
    // The page's decimal sign goes in last, over the finished text of whichever branch ran.
    if (point != '.')
        std::replace(out.begin(), out.end(), '.', point);
    return result;
}

bool Axis::CheckLabelFormat(const char* format, std::string& error) const
{
    static constexpr const char* kLetters[3] = {"xX", "yY", "zZ"};
    int32_t flags = 0;
    // Only the parse result counts; the flags are dropped. The letters accepted depend on the
    // axis's direction, such as yY for direction 1.
    return LabelFormat::Parse(flags, error, format, kLetters[Direction()]) >= 0;
}
