// Format conversions and the number formatter (see NumberFormat.h). A
// conversion is taken apart once into prefix, flags, width, precision,
// letter and tail; every printf call then gets a format rebuilt from those
// parts with bounded width and precision, so no value or width can make the
// text grow without limit.
#include "base/NumberFormat.h"

#include "base/BoundedText.h"
#include "base/DateFormat.h"
#include "base/NanInf.h"
#include "base/TextFuncs.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kMaxField = kMaxFormatField;

// Rich-text pieces: the multiplication sign and the superscript brackets.
constexpr const char* kTimesTen = "\xC3\x97" "10\\^";
constexpr const char* kSuperEnd = "\\v";

struct Conversion {
    std::string prefix;     // literal text before the '%'
    std::string flags;      // from "+- #0"
    int width = -1;         // -1: none
    int precision = -1;     // -1: none
    char letter = 0;        // 0: no conversion letter
    std::string tail;       // literal text behind the letter, "%%" already one '%'
};

int ReadField(const char*& p)
{
    int value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (value <= kMaxField)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return value > kMaxField ? kMaxField : value;
}

// printf's rendering of a literal text: "%%" is one '%'.
std::string LiteralText(const char* p)
{
    std::string s;
    for (; *p; ++p) {
        s += *p;
        if (p[0] == '%' && p[1] == '%')
            ++p;
    }
    return s;
}

// Takes a conversion apart. The '_' characters right before the letter are
// moved behind it as blanks, so that they pad the output on the right.
Conversion ParseConversion(const char* directive)
{
    Conversion c;
    const char* pct = std::strchr(directive, '%');
    if (!pct) {
        c.prefix = LiteralText(directive);
        return c;
    }
    c.prefix.assign(directive, pct);
    const char* p = pct + 1;
    while (*p && std::strchr("+- #0", *p))
        c.flags += *p++;
    if (std::isdigit(static_cast<unsigned char>(*p)))
        c.width = ReadField(p);
    if (*p == '.') {
        ++p;
        c.precision = ReadField(p);
    }
    size_t underscores = 0;
    while (*p == '_') {
        ++underscores;
        ++p;
    }
    c.letter = *p;
    if (*p)
        ++p;
    c.tail.assign(underscores, ' ');
    c.tail += LiteralText(p);
    return c;
}

bool IsFloatLetter(char letter)
{
    return letter && std::strchr("eEfFgGaA", letter);
}

// printf format of the conversion with the given letter; the tail's percent
// signs are doubled so that printf shows them as they are.
std::string PrintfFormat(const Conversion& c, char letter)
{
    std::string f = "%" + c.flags;
    if (c.width >= 0)
        f += std::to_string(c.width);
    if (c.precision >= 0)
        f += "." + std::to_string(c.precision);
    if (letter == 'd' || letter == 'i') {
        if (c.precision < 0)
            f += ".0";
        letter = 'f';
    } else if (!IsFloatLetter(letter)) {
        letter = 'g';
    }
    f += letter;
    for (char ch : c.tail) {
        f += ch;
        if (ch == '%')
            f += '%';
    }
    return f;
}

// One value by the conversion (NaN and infinity as their text, which no
// width pads). The format is built here from checked parts, so printf gets
// it directly, with fields up to kMaxField.
std::string Sprintf(const Conversion& c, char letter, double v)
{
    if (!std::isfinite(v)) {
        Conversion plain = c;
        plain.width = -1;
        plain.precision = -1;
        const std::string f = PrintfFormat(plain, letter);
        const int n = SprintfNan(nullptr, 0, f.c_str(), v);
        if (n <= 0)
            return std::string();
        std::string s(static_cast<size_t>(n), '\0');
        SprintfNan(s.data(), s.size() + 1, f.c_str(), v);
        return s;
    }
    const std::string f = PrintfFormat(c, letter);
    const int n = std::snprintf(nullptr, 0, f.c_str(), v);
    if (n <= 0)
        return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    std::snprintf(s.data(), s.size() + 1, f.c_str(), v);
    return s;
}

// printf's exponent "e+05" as rich text "×10\^5\v" (sign kept only when
// negative, leading zeros dropped).
std::string RichExponent(const std::string& s)
{
    size_t i = s.find_first_of("eE");
    if (i == std::string::npos)
        return s;
    size_t j = i + 1;
    bool negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-'))
        negative = s[j++] == '-';
    size_t digits = j;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
        ++j;
    while (digits < j && s[digits] == '0')
        ++digits;
    std::string r = s.substr(0, i) + kTimesTen;
    if (negative)
        r += '-';
    r += digits < j ? s.substr(digits, j - digits) : std::string("0");
    r += kSuperEnd;
    r += s.substr(j);
    return r;
}

struct SiPrefix {
    double threshold;
    double divisor;
    const char* letter;
};

const SiPrefix kSiPrefixes[] = {
    {9.99999e23, 1e24, "Y"},  {9.99999e20, 1e21, "Z"},   {9.99999e17, 1e18, "E"},
    {9.99999e14, 1e15, "P"},  {9.99999e11, 1e12, "T"},   {9.99999e8, 1e9, "G"},
    {999999, 1e6, "M"},       {999.999, 1e3, "k"},       {0.0999999, 1, ""},
    {0.000999999, 1e-3, "m"}, {9.99999e-7, 1e-6, "\xC2\xB5"}, {9.99999e-10, 1e-9, "n"},
    {9.99999e-13, 1e-12, "p"}, {9.99999e-16, 1e-15, "f"}, {9.99999e-19, 1e-18, "a"},
    {9.99999e-22, 1e-21, "z"}, {9.99999e-26, 1e-24, "y"},
};

// The forced scientific form of a non-zero finite magnitude: mantissa,
// "×10\^", exponent, "\v", tail. The mantissa is 10^(log - g) with
// g = floor(log), the log being x itself in logMode; when the mantissa rounds
// up to 10 in the requested precision, the exponent takes the carry.
void WriteScientific(BoundedText& w, const Conversion& c, double log10Value)
{
    double g = std::floor(log10Value);
    std::string m = Sprintf(c, c.letter, std::pow(10.0, log10Value - g));
    if (std::strtod(m.c_str(), nullptr) >= 10.0) {
        g += 1.0;
        m = Sprintf(c, c.letter, std::pow(10.0, log10Value - g));
    }
    while (!m.empty() && m.back() == ' ')
        m.pop_back();
    char exponent[24];
    std::snprintf(exponent, sizeof exponent, "%d", static_cast<int>(g));
    w.Append(m.c_str());
    w.Append(kTimesTen);
    w.Append(exponent);
    w.Append(kSuperEnd);
    w.Append(c.tail.c_str());
}

}  // namespace

bool CopyFormatLiteral(char*& out, char* outEnd, const char*& format)
{
    bool room = out && outEnd > out;
    BoundedText w(out, room ? static_cast<size_t>(outEnd - out) : 0);
    const char* p = format;
    const char* run = p;
    bool conversion = false;
    while (*p) {
        if (*p == '\\') {
            p += p[1] ? 2 : 1;
        } else if (*p == '%' && p[1] == '%') {
            w.Append(run, static_cast<size_t>(p + 1 - run));
            p += 2;
            run = p;
        } else if (*p == '%' && p[1] != 0) {
            w.Append(run, static_cast<size_t>(p - run));
            ++p;
            run = p;
            conversion = true;
            break;
        } else {
            ++p;
        }
    }
    if (!conversion)
        w.Append(run, static_cast<size_t>(p - run));
    if (room)
        out = w.End();
    format = p;
    return conversion;
}

int ParseFormatSpec(char* directive, size_t directiveSize, const char*& format, bool allowCaret)
{
    BoundedText w(directive, directiveSize);
    const char* p = format;
    w.AppendChar('%');
    // Each part is bounded so that the whole stays below 38 characters:
    // 1 + 5 flags + 10 width + 1 + 10 precision + 10 '_'; a letter or a
    // date pattern of up to 38 characters follows.
    auto copyWhile = [&](auto accept, int limit) {
        for (int i = 0; *p && accept(*p); ++p, ++i)
            if (i < limit)
                w.AppendChar(*p);
    };
    auto isDigit = [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; };
    copyWhile([](char ch) { return std::strchr("+- #", ch) != nullptr; }, 5);
    copyWhile(isDigit, 10);
    if (*p == '.') {
        w.AppendChar(*p++);
        copyWhile(isDigit, 10);
    }
    bool caret = allowCaret && *p == '^';
    if (caret)
        ++p;
    copyWhile([](char ch) { return ch == '_'; }, 10);
    format = p;
    char letter = *p;
    if (letter == 0)
        return 0;
    if (letter == '[') {
        size_t n = 0;
        while (p[n] && p[n] != ']')
            ++n;
        w.Append(p, n > 38 ? Utf8PrefixLength(p, 38) : n);
        format = p + n;
        return 0;
    }
    w.AppendChar(caret && (letter == 'e' || letter == 'E') ? 'f' : letter);
    return caret ? std::tolower(static_cast<unsigned char>(letter)) : 0;
}

namespace {

// A date written by the pattern behind the '[' of directive, padded to the
// width of the conversion before it and followed by its '_' blanks.
size_t FormatDate(char* out, size_t outSize, const char* directive, const char* bracket, double day)
{
    const char* pct = std::strchr(directive, '%');
    if (!pct || pct > bracket)
        return FormatDatePattern(out, outSize, bracket + 1, day);
    const std::string fieldText(pct, bracket);
    const Conversion c = ParseConversion((fieldText + 's').c_str());
    // The date alone may take all of the room.
    std::vector<char> date(std::max<size_t>(outSize, 1));
    const size_t n = FormatDatePattern(date.data(), date.size(), bracket + 1, day);
    const size_t width = c.width > 0 ? static_cast<size_t>(c.width) : 0;
    const size_t pad = width > n ? width - n : 0;
    const bool left = c.flags.find('-') != std::string::npos;
    BoundedText w(out, outSize);
    w.Append(directive, static_cast<size_t>(pct - directive));
    for (size_t i = 0; i < pad && !left; ++i)
        w.AppendChar(' ');
    w.Append(date.data(), n);
    for (size_t i = 0; i < pad && left; ++i)
        w.AppendChar(' ');
    w.Append(c.tail.c_str());
    return w.Length();
}

}  // namespace

size_t FormatNumber(char* out, size_t outSize, const char* directive, double x, int mode,
                    bool logMode, double zeroThreshold)
{
    BoundedText w(out, outSize);
    if (!directive)
        directive = "";

    double v = logMode ? std::pow(10.0, x) : x;
    double magnitude = std::fabs(v);
    bool zero = !logMode && magnitude < zeroThreshold;

    if (const char* bracket = std::strchr(directive, '['))
        return FormatDate(out, outSize, directive, bracket, v);

    Conversion c = ParseConversion(directive);
    w.Append(c.prefix.c_str());
    if (c.letter == 0)
        return w.Length();

    if (c.letter == 'P' || c.letter == 'p') {
        c.letter = c.letter == 'P' ? 'G' : 'g';
        if (magnitude > 9.99999e-26 && magnitude < 9.99999e26) {
            if (zero) {
                w.AppendChar('0');
                w.Append(c.tail.c_str());
                return w.Length();
            }
            for (const SiPrefix& si : kSiPrefixes) {
                if (si.threshold <= magnitude) {
                    w.Append(Sprintf(c, c.letter, v / si.divisor).c_str());
                    w.Append(si.letter);
                    return w.Length();
                }
            }
        }
        mode = 0;
    }

    bool fixedTooWide = (c.letter == 'f' || c.letter == 'F') && magnitude > 1e14;
    char letter = fixedTooWide ? 'g' : c.letter;
    if (mode == 0) {
        w.Append(Sprintf(c, letter, v).c_str());
        return w.Length();
    }
    if (mode == 'e' && logMode) {
        // x itself is the exponent and may lie far beyond the range of
        // doubles; past int exponents it shows as infinite or as zero.
        if (std::isfinite(x) && std::fabs(x) <= 2e9)
            WriteScientific(w, c, x);
        else if (x < 0)
            w.AppendChar('0');
        else
            w.Append(Sprintf(c, letter, std::isnan(x) ? x : HUGE_VAL).c_str());
        return w.Length();
    }
    if (!std::isfinite(v)) {
        w.Append(Sprintf(c, letter, v).c_str());
        return w.Length();
    }
    if (zero || magnitude == 0.0) {
        w.AppendChar('0');
        return w.Length();
    }
    if (v < 0)
        w.AppendChar('-');
    if (mode == 'e') {
        WriteScientific(w, c, std::log10(magnitude));
        return w.Length();
    }
    std::string s = Sprintf(c, letter, magnitude);
    w.Append((letter == 'a' || letter == 'A') ? s.c_str() : RichExponent(s).c_str());
    return w.Length();
}

char* FormatFixed(double x, char* out, size_t outSize, int n, bool noLeadingZero)
{
    BoundedText w(out, outSize);
    if (!std::isfinite(x)) {
        char text[8];
        NanText(text, x);
        w.Append(text);
        return w.End();
    }
    // 10^n times a value below 2^31 stays finite for n up to 290.
    n = n < 0 ? 0 : (n > 290 ? 290 : n);
    double scale = std::pow(10.0, n);
    if (x < 0) {
        if (-x * scale >= 0.5)
            w.AppendChar('-');
        x = -x;
    }
    if (x > 2147483647.0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.5g", x);
        w.Append(text);
        return w.End();
    }
    x *= scale;
    while (x > 2147483647.0) {
        --n;
        x *= 0.1;
    }
    char digits[24];
    int len = std::snprintf(digits, sizeof digits, "%lld",
                            static_cast<long long>(std::floor(x + 0.5)));
    if (n <= 0) {
        w.Append(digits);
    } else if (len > n) {
        w.Append(digits, static_cast<size_t>(len - n));
        w.AppendChar('.');
        w.Append(digits + (len - n));
    } else {
        if (!noLeadingZero)
            w.AppendChar('0');
        w.AppendChar('.');
        for (int i = len; i < n; ++i)
            w.AppendChar('0');
        w.Append(digits);
    }
    return w.End();
}
