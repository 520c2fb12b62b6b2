// Label formats: the check with its bound and messages, and the formatting
// of a point's values, indices, error values and expressions (through the
// installed expression evaluator) into rich text.
#include "diagram/LabelFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/NumberFormat.h"
#include "diagram/Axis.h"
#include "diagram/DiagExprEvaluator.h"
#include "diagram/Diagram.h"
#include "diagram/RichText.h"
#include "diagram/TickList.h"

namespace {

constexpr const char kFloatTypes[] = "feEgGpP";
constexpr int64_t kNumberMargin = 17;
// What may follow an index source as its specification; anything else ends
// the field, which then prints the index as it is.
constexpr const char kIndexSpecStart[] = "+-#0123456789.^_*feEgGpPiIxX![";

bool IsCoordLetter(char c)
{
    return c == 'x' || c == 'X' || c == 'y' || c == 'Y' || c == 'z' || c == 'Z';
}

int CoordIndex(char c)
{
    return std::toupper(static_cast<unsigned char>(c)) - 'X';
}

char Upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The coordinate letters a format may use as sources. A leading '-' is no letter but turns on
// signed mode: "-xyY" gives the list "xyY" and last = 1. last is the highest coordinate named, or
// -1 when the list names none; it limits the default source and is the one coordinate not accepted
// as an index.
struct Letters {
    bool signedMode = false;
    std::string list;
    int last = -1;

    explicit Letters(const char* allowed)
    {
        if (!allowed)
            allowed = LabelFormat::kAllLetters;
        signedMode = allowed[0] == '-';
        list = allowed + (signedMode ? 1 : 0);
        for (char c : list) {
            if (IsCoordLetter(c))
                last = std::max(last, CoordIndex(c));
        }
    }
    bool Allowed(char c) const { return c != 0 && IsCoordLetter(c) && list.find(c) != std::string::npos; }
};

std::string LabelPrintf(const char* format, ...)
{
    char buffer[160];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, so the clamp cuts longer texts
    // to the 159 characters that are in the buffer and turns an error into an empty string.
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

// The room a date pattern [begin, end) needs, field by field as the date
// formatter writes it: a number field as many digits as its value can have
// or its width asks for, a name field its longest name in bytes.
int64_t DateBound(const char* begin, const char* end)
{
    int64_t bound = 0;
    for (const char* p = begin; p < end;) {
        const char c = *p;
        if (!std::strchr("msShHjJyYMtTdDwW", c)) {
            ++bound;
            ++p;
            continue;
        }
        // M and m run by their own case, the other letters in either case.
        const auto same = [c](char d) {
            return (c == 'M' || c == 'm') ? d == c : std::tolower(static_cast<unsigned char>(d)) ==
                                                         std::tolower(static_cast<unsigned char>(c));
        };
        int64_t n = 0;
        while (p < end && same(*p))
            ++n, ++p;
        int64_t field = 0;
        switch (c == 'M' ? 'M' : std::tolower(static_cast<unsigned char>(c))) {
        case 'M': field = n <= 2 ? 2 : n == 3 ? 4 : 9; break;         // "Mär", "September"
        case 'd':
        case 't': field = n <= 2 ? 2 : n == 3 ? 3 : n == 4 ? 10 : n == 5 ? 1 : 3; break;   // "Donnerstag"
        case 'j':
        case 'y': field = n < 2 ? 0 : n == 2 ? 3 : n == 3 ? 4 : 8; break;  // a far year's 7 digits and sign
        default: field = 2; break;                                       // hours, minutes, seconds, week
        }
        // The pattern "dd.MM.yyyy" gives 2 + 1 + 2 + 1 + 8 = 14. A run longer than its field
        // counts with its own length.
        bound += std::max(n, field);
    }
    return bound;
}

// Appends a number printed by "%.13lg"; a sign of the number that meets a
// sign in front of it merges with it (the number's place becomes a blank).
void AppendMerged(std::string& out, double v)
{
    std::string text = LabelPrintf("%.13lg", v);
    // After "3-" the value -2 gives "3+ 2", after "3+" it gives "3- 2"; without this the
    // expression would hold two signs in a row.
    if (!out.empty() && (out.back() == '+' || out.back() == '-') && (text[0] == '+' || text[0] == '-')) {
        out.back() = out.back() == text[0] ? '+' : '-';
        text[0] = ' ';
    }
    out += text;
}

// The parts of a conversion written by ParseFormatSpec ("%-08.3__x"),
// with its width and precision cut to what the number formatting honours.
struct Directive {
    std::string flags;
    bool zeroPad = false;
    int width = -1;
    int precision = -1;
    int blanks = 0;
};

// Parts are read in the fixed order flags, zero, width, precision, blanks; -1 marks a width or
// precision that is not given. "%-08.3__x" yields flags "-", zeroPad, width 8, precision 3 and
// blanks 2. The type is not read; FormatInteger gets it as an argument.
Directive ReadDirective(const char* directive)
{
    Directive d;
    const char* p = directive + (*directive == '%' ? 1 : 0);
    while (*p && std::strchr("+- #", *p))
        d.flags += *p++;
    const auto number = [&p] {
        int n = 0;
        // Cutting at every digit keeps n from overflowing however long the run of digits is, and
        // the whole run is still consumed.
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            n = std::min(n * 10 + (*p - '0'), kMaxFormatField);
        return n;
    };
    d.zeroPad = *p == '0';
    if (std::isdigit(static_cast<unsigned char>(*p)))
        d.width = number();
    if (*p == '.') {
        ++p;
        d.precision = number();
    }
    while (*p == '_')
        ++d.blanks, ++p;
    return d;
}

// The room the widest field of a conversion needs beyond its number.
size_t FieldRoom(const char* directive)
{
    const Directive d = ReadDirective(directive);
    return static_cast<size_t>(std::max({d.width, d.precision, 0}));
}

// An integer field: the value rounded and written in decimal ("i", "I") or
// hexadecimal ("x", "X"), a precision giving the least number of digits as
// in printf; each '_' adds a trailing blank. A value beyond the range of
// 64-bit integers (or no number at all) is written as "%g" writes it.
std::string FormatInteger(const char* directive, int type, double value)
{
    const Directive d = ReadDirective(directive);
    const bool hex = type == 'x' || type == 'X';
    std::string f = "%";
    for (char c : d.flags) {
        // printf leaves '#' undefined for decimal conversions, so it is passed on for hexadecimal
        // only.
        if (c != '#' || hex)
            f += c;
    }
    if (d.zeroPad)
        f += '0';
    if (d.width >= 0)
        f += std::to_string(d.width);
    const double r = std::round(value);
    std::string text;
    // The bound lies just below 2^63, about 9.223e18, so the cast to long long stays defined; NaN
    // and infinities take the other branch.
    if (std::isfinite(r) && std::fabs(r) < 9.2e18) {
        if (d.precision >= 0)
            f += "." + std::to_string(d.precision);
        f += hex ? (type == 'x' ? "llx" : "llX") : "lld";
        const long long n = static_cast<long long>(r);
        // Width or precision can each be the longer; 32 more characters hold the sign, the
        // hexadecimal prefix, up to 19 decimal digits and the terminating zero.
        text.resize(static_cast<size_t>(std::max(d.width, d.precision)) + 32);
        const int written = std::snprintf(text.data(), text.size(), f.c_str(), n);
        text.resize(static_cast<size_t>(std::clamp(written, 0, static_cast<int>(text.size()) - 1)));
    } else {
        f += 'g';
        text.resize(static_cast<size_t>(std::max(d.width, 0)) + 32);
        text.resize(FormatNumber(text.data(), text.size(), f.c_str(), value, 0, false, 0));
    }
    text.append(static_cast<size_t>(d.blanks), ' ');
    return text;
}

}  // namespace

// Checks a format and returns an estimate of the longest output, or -1 with the reason in message;
// flags then hold what was seen before the error. The walk follows the same syntax as
// LabelFactory::Format, so the two must change together. "%.2f kg" counts 5 + (2 + 17) = 24 for
// the number and 3 for the literals, together 27.
int32_t LabelFormat::Parse(int32_t& flags, std::string& message, const char* format, const char* allowed)
{
    const Letters letters(allowed);
    flags = 0;
    int64_t bound = 0;
    const char* p = format ? format : "";
    const auto fail = [&](std::string text) {
        message = std::move(text);
        return -1;
    };
    while (*p) {
        if (*p == '\\') {
            bound += p[1] ? 2 : 1;
            flags |= LF_Literal;
            p += p[1] ? 2 : 1;
            continue;
        }
        if (*p == '%' && p[1] == 0)
            return fail("Das Format enthält kein Typ-Zeichen!");
        if (*p != '%' || p[1] == '%') {
            ++bound;
            flags |= LF_Literal;
            p += *p == '%' && p[1] == '%' ? 2 : 1;
            continue;
        }
        ++p;
        if (*p == '|') {
            // The separator adds nothing, and the check goes on behind it, so one call covers all
            // parts, while Format stops there.
            ++p;
            continue;
        }
        bool index = false;
        if (*p == '(') {
            const char* close = RichText::FindClose(p + 1, '(');
            // Only the parentheses are checked here; the expression itself is first evaluated in
            // Format, where a failure prints its text.
            if (!close || close == p + 1)
                return fail(LabelPrintf("Ungültiger Ausdruck: %.40s!", p + 1));
            p = close + 1;
        } else if (*p == 'I' || *p == 'i') {
            ++p;
            if (IsCoordLetter(*p)) {
                // With the letters "xyz", Ix and Iy pass and Iz is refused, as the highest listed
                // coordinate cannot serve as an index.
                if (!letters.Allowed(*p) || CoordIndex(*p) == letters.last)
                    return fail(LabelPrintf("Der Index der %c-Achse kann hier nicht verwendet werden!", Upper(*p)));
                ++p;
            }
            index = true;
            flags |= LF_Index;
        } else if (letters.signedMode && (*p == '+' || *p == '-') && letters.Allowed(p[1])) {
            p += 2;
        } else if (letters.Allowed(*p)) {
            // An allowed letter straight after the '%' is taken as the source, so with x allowed
            // "%xx" prints x in hexadecimal and "%x" alone lacks a type.
            ++p;
        }
        if (index && (*p == 0 || !std::strchr(kIndexSpecStart, *p))) {
            bound += 12;
            continue;
        }
        while (*p && std::strchr("+- #", *p))
            ++p;
        int64_t width = 0, precision = -1;
        bool caret = false;
        if (*p == '*')
            return fail("Ungültiges Format-Zeichen ('*'): indirekte Breitenangaben sind nicht möglich!");
        while (std::isdigit(static_cast<unsigned char>(*p)))
            width = std::min<int64_t>(width * 10 + (*p++ - '0'), kMaxFormatField);
        if (*p == '.') {
            ++p;
            if (*p == '*')
                return fail("Ungültiges Format-Zeichen ('*'): indirekte Breitenangaben sind nicht möglich!");
            precision = 0;
            while (std::isdigit(static_cast<unsigned char>(*p)))
                precision = std::min<int64_t>(precision * 10 + (*p++ - '0'), kMaxFormatField);
        }
        if (*p == '^')
            caret = true, ++p;
        int64_t blanks = 0;
        while (*p == '_')
            ++blanks, ++p;
        const char type = *p;
        // Zero must be caught before the type tests below, since strchr would find it at the end
        // of each of their strings.
        if (type == 0)
            return fail("Das Format enthält kein Typ-Zeichen!");
        // Beyond the digits asked for, a number can need a sign, up to 14
        // integer digits (larger ones are written with an exponent), the
        // point and an exponent: 17 more than the width or precision.
        const int64_t digits = std::max(width, (precision < 0 ? int64_t{13} : precision) + kNumberMargin);
        if (std::strchr(kFloatTypes, type)) {
            bound += 5 + digits + (caret ? 8 : 0) + blanks;
            flags |= LF_Number;
        } else if (std::strchr("iIxX", type)) {
            bound += 5 + digits + blanks;
        } else if (type == '!') {
            // An axis label in exponent form: sign, mantissa, "\u00D710\\^", exponent.
            bound += 12 + kNumberMargin;
            flags |= LF_AxisStyle;
        } else if (type == '[') {
            const char* close = std::strchr(p, ']');
            if (!close)
                return fail("Unvollständiges Datum/Zeit-Format!");
            bound += std::max(width, DateBound(p + 1, close)) + blanks;
            flags |= LF_Number;
            p = close;
        } else if (IsCoordLetter(type)) {
            return fail(LabelPrintf("Die %c-Achse kann hier nicht als Quelle verwendet werden!", Upper(type)));
        } else {
            return fail(LabelPrintf("Ungültiges Typ-Zeichen im Format: '%c' ist nicht in [%s] enthalten!", type, kFloatTypes));
        }
        ++p;
    }
    // The sum is kept in 64 bits and cut here, so that a long format cannot wrap into the negative
    // values that mean failure.
    return static_cast<int32_t>(std::min<int64_t>(bound, INT32_MAX));
}

// ---- LabelFactory

bool LabelFactory::Prepare(int32_t& flags, const char* format, const char* allowed)
{
    allowed_ = allowed ? allowed : LabelFormat::kAllLetters;
    std::string message;
    const int32_t bound = LabelFormat::Parse(flags, message, format, allowed_.c_str());
    if (bound < 0) {
        output_ = message;
        return false;
    }
    output_.clear();
    output_.reserve(std::max<size_t>(static_cast<size_t>(bound), std::strlen(format) + 100));
    return true;
}

void LabelFactory::SetValue(int i, double relative)
{
    // Without an axis there is nothing to convert the relative position, so the old value stays;
    // SetAxisValue in that case stores its argument unchanged.
    if (i >= 0 && i < kMaxCoordinates && coords[i].axis)
        coords[i].value = coords[i].axis->DisplayValueAt(relative);
}

void LabelFactory::SetAxisValue(int i, double axisValue)
{
    if (i >= 0 && i < kMaxCoordinates)
        coords[i].value = coords[i].axis ? coords[i].axis->ToDisplay(axisValue) : axisValue;
}

// Callers pass the coordinate, true for an upper-case letter, and the sign '+' or '-' that stood
// before it.
double LabelFactory::GetErrorValue(int, bool, char)
{
    return 0;
}

double LabelFactory::Shown(int i) const
{
    return coords[i].value;
}

double LabelFactory::Raw(int i) const
{
    const Axis* a = coords[i].axis;
    return a && a->scale.factor != 0 ? a->FromDisplay(coords[i].value) : coords[i].value;
}

bool LabelFactory::IsLog(int i) const
{
    return coords[i].axis && coords[i].axis->IsLogScaled();
}

int LabelFactory::LastCoordinate() const
{
    const Letters letters(allowed_.c_str());
    // The clamp makes the result a valid index into coords even when no letter is listed (last =
    // -1) or count is 0.
    return std::clamp(std::min(letters.last, count - 1), 0, kMaxCoordinates - 1);
}

int LabelFactory::CoordinateOf(char letter) const
{
    // With the letters "xyz" and count 2, z gives min(2, 1) = 1 and so means y.
    return std::min(CoordIndex(letter), LastCoordinate());
}

// Copies the expression with coordinate letters and indices replaced by their numbers, leaving
// function names and other words alone. lastCoord and lastLower keep the last letter replaced,
// which decides in Format whose axis formats the result; without a letter both stay as the caller
// set them. The return value tells whether a coordinate was used, not counting indices.
bool LabelFactory::Substitute(const char* begin, const char* end, bool signedMode, std::string& out, int& lastCoord,
                              bool& lastLower)
{
    const Letters letters(allowed_.c_str());
    const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    bool any = false;
    for (const char* p = begin; p < end;) {
        const char c = *p;
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            // A word that starts with a digit is copied whole, so the e of 1e5 or the x of 0x1F is
            // not taken for a name.
            while (p < end && (isWord(*p) || *p == '.'))
                out += *p++;
            continue;
        }
        if (!isWord(c)) {
            out += *p++;
            continue;
        }
        const char* q = p;
        while (q < end && isWord(*q))
            ++q;
        const size_t length = static_cast<size_t>(q - p);
        const bool alone = !(q < end && *q == '(');
        if (alone && length == 1 && letters.Allowed(c)) {
            const int i = CoordinateOf(c);
            const bool lower = std::islower(static_cast<unsigned char>(c)) != 0;
            double v = 0;
            if (signedMode && !out.empty() && (out.back() == '+' || out.back() == '-')) {
                const char sign = out.back();
                // The sign moves into the choice of the error value, so it is taken back out of
                // the text; the value then stands without it.
                out.pop_back();
                v = GetErrorValue(i, !lower, sign);
            } else {
                // On a logarithmic axis Shown holds the exponent: 2 enters the expression as 100,
                // so that formulas work on plain numbers.
                v = lower ? (IsLog(i) ? std::pow(10.0, Shown(i)) : Shown(i)) : Raw(i);
            }
            AppendMerged(out, v);
            lastCoord = i;
            lastLower = lower;
            any = true;
        } else if (alone && (c == 'I' || c == 'i') &&
                   (length == 1 || (length == 2 && letters.Allowed(p[1]) && CoordIndex(p[1]) != letters.last))) {
            const int dim = length == 2 ? std::min(CoordIndex(p[1]), 1) : 0;
            AppendMerged(out, pointIndex[dim] + (c == 'I' ? 1 : 0));
        } else {
            out.append(p, length);
        }
        p = q;
    }
    return any;
}

void LabelFactory::AppendNumber(const char* directive, int type, int caret, double value, int coord, bool logMode)
{
    const Axis* axis = coords[coord].axis;
    std::string text;
    if (std::strchr("iIxX", type)) {
        text = FormatInteger(directive, type, value);
    } else if (type == '!') {
        if (axis && coord >= 0 && coord < kMaxCoordinates && labelSets[coord]) {
            axis->FormatLabel(text, value, *labelSets[coord], 0);
        } else if (axis) {
            LabelSet set(*axis);
            axis->LimitTicks(set.ticks);
            axis->LabelDigits(set, false);
            axis->FormatLabel(text, value, set, 0);
        } else {
            text = LabelPrintf("%g", value);
        }
    } else {
        const bool zeroRule = caret || type == 'p' || type == 'P';
        const double threshold = zeroRule && axis ? axis->Epsilon(true) : 0;
        const int64_t dateRoom = type == '[' ? DateBound(directive, directive + std::strlen(directive)) : 0;
        std::vector<char> buffer(FieldRoom(directive) + 512 + static_cast<size_t>(dateRoom));
        const size_t n = FormatNumber(buffer.data(), buffer.size(), directive, value, caret ? 'e' : 0, logMode,
                                      threshold);
        text.assign(buffer.data(), n);
        // Dates keep their characters, as a dot in a pattern is a separator and not a decimal
        // point.
        if (diagram_ && type != '[') {
            ApplyDecimalChar(*diagram_, text);
            if (caret)
                ApplyMultiplyChar(*diagram_, text);
        }
    }
    output_ += text;
}

// Returns a reference to output_, which the next Format or Prepare overwrites, so a caller that
// needs the text longer has to copy it. A field without a source shows the last coordinate.
// Malformed fields are not reported here, as Prepare refuses them beforehand.
const std::string& LabelFactory::Format(const char* format, bool signedMode)
{
    output_.clear();
    const Letters letters(allowed_.c_str());
    signedMode = signedMode || letters.signedMode;
    const int last = LastCoordinate();
    const char* p = format ? format : "";
    while (*p) {
        if (*p == '\\') {
            // The pair is copied with its backslash, so an escaped '%' starts no field and the
            // escape is still there for the rich text.
            output_ += *p++;
            if (*p)
                output_ += *p++;
            continue;
        }
        if (*p != '%' || p[1] == 0) {
            output_ += *p++;
            continue;
        }
        ++p;
        if (*p == '%') {
            output_ += *p++;
            continue;
        }
        if (*p == '|')
            break;
        // The source.
        double value = Shown(last);
        int coord = last;
        bool logMode = IsLog(last);
        bool index = false;
        if (*p == '(') {
            const char* close = RichText::FindClose(p + 1, '(');
            if (!close)
                break;   // the check refuses such formats
            std::string text;
            int lastCoord = last;
            bool lastLower = true;
            Substitute(p + 1, close, signedMode, text, lastCoord, lastLower);
            p = close + 1;
            DiagExprEvaluator* evaluator = GetDiagExprEvaluator();
            std::string error;
            double result = 0;
            if (!evaluator || !evaluator->Evaluate(text.c_str(), text.size(), arrays[0], arrays[1], arrays[2],
                                                   result, error)) {
                // Without a result the substituted expression itself is shown. ParseFormatSpec is
                // called only to move p to the type character, which is then skipped, so the
                // specification does not appear as text.
                output_ += text;
                char skip[kFormatSpecSize];
                if (ParseFormatSpec(skip, sizeof skip, p, true) != 0 || *p)
                    p += *p ? 1 : 0;
                continue;
            }
            coord = lastCoord;
            // Back to the exponent only if the last letter was lower-case on a logarithmic axis: a
            // result of 1000 becomes 3 with logMode set. Zero and negative results have no
            // logarithm and stay plain.
            logMode = lastLower && IsLog(coord) && result > 0;
            value = logMode ? std::log10(result) : result;
        } else if (*p == 'I' || *p == 'i') {
            const bool oneBased = *p++ == 'I';
            int dim = 0;
            if (IsCoordLetter(*p) && letters.Allowed(*p) && CoordIndex(*p) != letters.last)
                dim = std::min(CoordIndex(*p++), 1);
            value = pointIndex[dim] + (oneBased ? 1 : 0);
            logMode = false;
            index = true;
        } else if (signedMode && (*p == '+' || *p == '-') && letters.Allowed(p[1])) {
            const char sign = *p;
            const char letter = p[1];
            p += 2;
            coord = CoordinateOf(letter);
            const bool lower = std::islower(static_cast<unsigned char>(letter)) != 0;
            value = GetErrorValue(coord, !lower, sign);
            logMode = lower && IsLog(coord);
        } else if (letters.Allowed(*p)) {
            coord = CoordinateOf(*p);
            const bool lower = std::islower(static_cast<unsigned char>(*p)) != 0;
            // Lower-case takes the displayed value, upper-case the value converted back through
            // the axis, which is not treated as a logarithm.
            value = lower ? Shown(coord) : Raw(coord);
            logMode = lower && IsLog(coord);
            ++p;
        }
        // The same test as in Parse, so that check and output agree on where the field ends.
        if (index && (*p == 0 || !std::strchr(kIndexSpecStart, *p))) {
            output_ += LabelPrintf("%.0f", value);
            continue;
        }
        const char* fieldStart = p;
        char directive[kFormatSpecSize];
        const int caret = ParseFormatSpec(directive, sizeof directive, p, true);
        const char type = *p;
        if (!type)
            break;
        ++p;
        // A date field keeps its whole pattern, however long.
        const char* bracket = std::strchr(directive, '[');
        const char* open =
            bracket ? static_cast<const char*>(std::memchr(fieldStart, '[', static_cast<size_t>(p - fieldStart))) : nullptr;
        if (open) {
            const std::string dated =
                std::string(directive, static_cast<size_t>(bracket - directive)) + std::string(open, p - 1);
            AppendNumber(dated.c_str(), '[', caret, value, coord, logMode);
            continue;
        }
        // The remaining types become 'f' here, which selects the general branch of AppendNumber;
        // the conversion itself is still in directive.
        const int kind = std::strchr("iIxX!", type) ? type : 'f';
        if (kind == 'i' || kind == 'I')
            logMode = false;
        AppendNumber(directive, kind, caret, value, coord, logMode && kind != '!');
    }
    return output_;
}

// Cuts at each "%|" and drops the separator: "a%|b" gives "a" and "b". There is at least one part,
// so an empty format gives one empty string, and a separator at the end adds an empty part.
std::vector<std::string> SplitLabelParts(const std::string& format)
{
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        const size_t end = format.find("%|", at);
        parts.push_back(format.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos)
            return parts;
        at = end + 2;
    }
}
