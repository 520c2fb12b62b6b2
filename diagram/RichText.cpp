// The reading side of rich texts: comments, codes and their arguments,
// brackets, line counts, and the tables of Greek letters and symbols.
#include "diagram/RichText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diagram/DiagExprEvaluator.h"

namespace RichText {

namespace {

// Codes that take a numeric argument, and those without.
constexpr const char kArgCodes[] = "/AaCcl";
// The letters g, m and > stand here too, but SkipCode handles them before this lookup, because g
// and m take the next character along and > may carry a bracket.
constexpr const char kPlainCodes[] = "biuk+-^v_~s,.ngm{}>";

// Greek capitals by Latin letter, as the Windows-1253 table maps them
// (V gives Nu, J gives Iota), in UTF-8.
constexpr const char* kGreekCapitals[26] = {
    "\u0391", "\u0392", "\u03A7", "\u0394", "\u0395", "\u03A6", "\u0393", "\u0397", "\u0399",
    "\u0399", "\u039A", "\u039B", "\u039C", "\u039D", "\u03A9", "\u03A0", "\u0398", "\u03A1",
    "\u03A3", "\u03A4", "\u03A5", "\u039D", "\u03A9", "\u039E", "\u03A8", "\u0396"};
// The small letters: the capital's Windows-1253 code + 0x20.
constexpr const char* kGreekSmall[26] = {
    "\u03B1", "\u03B2", "\u03C7", "\u03B4", "\u03B5", "\u03C6", "\u03B3", "\u03B7", "\u03B9",
    "\u03B9", "\u03BA", "\u03BB", "\u03BC", "\u03BD", "\u03C9", "\u03C0", "\u03B8", "\u03C1",
    "\u03C3", "\u03C4", "\u03C5", "\u03BD", "\u03C9", "\u03BE", "\u03C8", "\u03B6"};

struct SymbolEntry {
    char character;
    const char* text;
};
constexpr SymbolEntry kSymbols[] = {
    {'+', "\u00B1"}, {'x', "\u00D7"}, {'%', "\u2030"}, {'*', "\u2022"}, {'-', "\u2013"},
    {'<', "\u00AB"}, {'>', "\u00BB"}, {'.', "\u00B7"}, {'/', "\u00F7"}, {'[', "\u2039"},
    {']', "\u203A"}, {'2', "\u00BD"}, {'4', "\u00BC"}, {'o', "\u00F8"}, {'O', "\u00D8"},
};

// The whole range must be consumed and end in a digit: "12" and "1e3" pass, while "1+2", "3." and
// "inf" fail and are left to the expression evaluator.
bool IsPlainNumber(const char* begin, const char* end)
{
    if (begin == end)
        return false;
    char* stop = nullptr;
    const std::string text(begin, end);
    std::strtod(text.c_str(), &stop);
    return stop && *stop == 0 && std::isdigit(static_cast<unsigned char>(text.back())) != 0;
}

}  // namespace

// Expects code at the > behind the backslash. Both commas are required, but an empty field keeps
// its default: ">(,,2)" gives flags 3, dx 0 and dy 2. out is written only on success.
bool ParseArrow(const char* code, const ExprContext* context, ArrowArgs& out)
{
    if (code[0] != '>' || code[1] != '(')
        return false;
    const char* close = FindClose(code + 2, '(');
    if (!close)
        return false;
    double values[3] = {3, 0, 0};
    const char* p = code + 2;
    for (int k = 0; k < 3; ++k) {
        const char* end = k < 2 ? FindClose(p, ',') : close;
        // The search for a comma does not stop at the bracket: in ">(1,2) a,b" the second comma
        // found lies behind it, so the arrow is rejected.
        if (!end || end > close)
            return false;
        if (end > p) {
            std::string error;
            if (IsPlainNumber(p, end)) {
                values[k] = std::strtod(std::string(p, end).c_str(), nullptr);
            } else {
                DiagExprEvaluator* evaluator = GetDiagExprEvaluator();
                if (!evaluator || !evaluator->Evaluate(p, static_cast<size_t>(end - p), context ? context->x : nullptr,
                                                       context ? context->y : nullptr,
                                                       context ? context->z : nullptr, values[k], error))
                    return false;
            }
        }
        p = end + 1;
    }
    // Converting a double outside the int32_t range is undefined, so such values fall back to the
    // default 3. NaN fails the comparison and ends there too.
    out.flags = std::fabs(values[0]) < 2147483647.0 ? static_cast<int32_t>(values[0]) : 3;
    out.dx = values[1];
    out.dy = values[2];
    out.end = close + 1;
    return true;
}

// Skips only comments at the very start, one after another. They do not nest: the first closing
// mark ends a comment, and an unclosed one swallows the rest of the text.
const char* SkipComments(const char* text)
{
    while (text[0] == '\\' && text[1] == '{') {
        const char* end = std::strstr(text + 2, "\\}");
        if (!end)
            return text + std::strlen(text);
        text = end + 2;
    }
    return text;
}

bool IsEmpty(const char* text)
{
    return !text || *SkipComments(text) == 0;
}

// For a bracket, text must start behind the opening one: with '(' the text "a(b)c)" yields the
// last bracket. A comma is simply the next one, whatever the nesting.
const char* FindClose(const char* text, char opening)
{
    if (opening == ',')
        return std::strchr(text, ',');
    const char* pairs = "([{<)]}>";
    const char* p = std::strchr(pairs, opening);
    // Only the first four characters open a pair. The closing ones at 4 to 7, and the terminator
    // that strchr finds for 0, are turned away, which keeps the index + 4 inside the string.
    if (!p || opening == 0 || p - pairs >= 4)
        return nullptr;
    const char closing = pairs[p - pairs + 4];
    int depth = 0;
    for (; *text; ++text) {
        if (*text == opening) {
            ++depth;
        } else if (*text == closing) {
            if (depth == 0)
                return text;
            --depth;
        }
    }
    return nullptr;
}

// Takes code at the code letter and returns the position behind its argument, or null when there
// is none. "l1.5x" stores 1.5 and returns "x". allowMinus matters only without brackets. A
// bracketed expression is evaluated even when out is null, so it can fail there as well.
const char* ParseArg(const char* code, bool allowMinus, const ExprContext* context, double* out)
{
    const char* p = code + 1;
    if (*p == '(') {
        const char* close = FindClose(p + 1, '(');
        if (!close || close == p + 1)
            return nullptr;
        double value = 0;
        if (IsPlainNumber(p + 1, close)) {
            value = std::strtod(std::string(p + 1, close).c_str(), nullptr);
        } else {
            DiagExprEvaluator* evaluator = GetDiagExprEvaluator();
            std::string error;
            if (!evaluator ||
                !evaluator->Evaluate(p + 1, static_cast<size_t>(close - p - 1), context ? context->x : nullptr,
                                     context ? context->y : nullptr, context ? context->z : nullptr, value, error))
                return nullptr;
        }
        if (out)
            *out = value;
        return close + 1;
    }
    const char* start = p;
    if (allowMinus && *p == '-')
        ++p;
    const char* digits = p;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '.') {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
    }
    // Rejects an argument without digits, such as a lone minus or point; ".5" and "12." are
    // accepted.
    if (p == digits || (p == digits + 1 && *digits == '.'))
        return nullptr;
    if (out)
        *out = std::strtod(std::string(start, p).c_str(), nullptr);
    return p;
}

// Returns the position behind the code and its argument. An unknown code returns the pointer
// unchanged, so a loop has to step on by itself.
const char* SkipCode(const char* code)
{
    const char c = *code;
    // Tested first because strchr also finds the terminator: a 0 would count as a code with an
    // argument.
    if (c == 0)
        return code;
    if (c == '>') {
        if (code[1] == '(') {
            if (const char* close = FindClose(code + 2, '('))
                return close + 1;
        }
        return code + 1;
    }
    if (std::strchr(kArgCodes, c)) {
        const char* end = ParseArg(code, true, nullptr, nullptr);
        if (!end && code[1] == '(') {
            // An expression argument is skipped whole without evaluating it.
            if (const char* close = FindClose(code + 2, '('))
                return close + 1;
        }
        // Without a usable argument only the letter is skipped, so "lx" leaves "x" as text.
        return end ? end : code + 1;
    }
    if (c == 'g' || c == 'm')
        return code[1] ? code + 2 : code + 1;
    if (std::strchr(kPlainCodes, c))
        return code + 1;
    return code;
}

// Gives 1 for a character that ends a line, -1 for a carriage return belonging to a neighbouring
// line feed, and 0 otherwise. A pair in either order thus counts once.
int LineEndAt(const char* text, const char* p)
{
    if (*p == '\n')
        return 1;
    if (*p == '\r')
        return (p[1] != '\n' && !(p > text && p[-1] == '\n')) ? 1 : -1;
    return 0;
}

// Returns the furthest distance below the first line, in line units, so a text without breaks
// gives 0. A line feed, the code l2 and another line feed give 1 + 2 = 3.
double CountLines(const char* text, const ExprContext* context)
{
    double spacing = 1, running = 0, most = 0;
    for (const char* p = text; p && *p;) {
        const char c = *p;
        if (const int end = LineEndAt(text, p)) {
            if (end > 0)
                running += spacing;
            most = std::fmax(most, running);
            ++p;
            continue;
        }
        // Character 8 forms a pair with the one behind it: n breaks the line, and other pairs are
        // passed over without counting.
        if (c == 8 && p[1]) {
            if (p[1] == 'n') {
                running += spacing;
                most = std::fmax(most, running);
            }
            p += 2;
            continue;
        }
        if (c != '\\') {
            ++p;
            continue;
        }
        const char code = p[1];
        if (code == 0)
            break;
        if (code == '{') {
            p = SkipComments(p);
            continue;
        }
        if (code == 'n') {
            running += spacing;
            most = std::fmax(most, running);
        } else if (code == 'l') {
            double v = 0;
            // A new spacing applies to later breaks only; an unreadable argument keeps the current
            // one.
            if (ParseArg(p + 1, true, context, &v))
                spacing = v;
        }
        if (code == '>') {
            ArrowArgs arrow;
            // The default flags 3 have neither bit set, so a plain arrow moves the count. A dy of
            // -2 takes it from 1 to 3; a positive dy lowers it, while the peak reached so far
            // stays in most.
            if (ParseArrow(p + 1, context, arrow) && !(arrow.flags & 0x08) && !(arrow.flags & 0x10)) {
                // Upward arrows lift the running count, downward ones add.
                running -= arrow.dy;
                most = std::fmax(most, running);
            }
        }
        // Unknown codes are dropped with their backslash.
        const char* next = code == '\\' ? p + 2 : SkipCode(p + 1);
        // An unchanged pointer from SkipCode means an unknown code; stepping over both characters
        // keeps the loop moving.
        p = next == p + 1 ? p + 2 : next;
    }
    return most;
}

// Returns static text, or null for anything but A to Z and a to z. 'C' is index 2 and gives Chi.
const char* GreekLetter(char letter)
{
    if (letter >= 'A' && letter <= 'Z')
        return kGreekCapitals[letter - 'A'];
    if (letter >= 'a' && letter <= 'z')
        return kGreekSmall[letter - 'a'];
    return nullptr;
}

// Case matters, as 'o' and 'O' have separate entries; a character not in the table gives null.
const char* Symbol(char character)
{
    for (const SymbolEntry& s : kSymbols) {
        if (s.character == character)
            return s.text;
    }
    return nullptr;
}

}  // namespace RichText
