// Output built-ins of the command language: PRINT, the display operator '?',
// PREC (digits shown), ECHO and CLS, the value display behind them, and
// FORMAT, which builds a string from a format and values.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/NanInf.h"
#include "base/NumberFormat.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"
#include "script/CmdStrings.h"

namespace {

int32_t g_precision = 6;

// Widths and precisions of a conversion above this are refused, so that no
// conversion asks for an unbounded buffer.
constexpr long kMaxFieldWidth = 65535;
// More digits than this show nothing a double holds; they are not asked of
// printf, whose output would otherwise grow with the precision.
constexpr int32_t kMaxDigits = 400;
const char kBadLetterText[] = "Ungültiges Format-Zeichen!";

void Print(const std::string& text)
{
    CmdOnHost([&](CmdHost& host) { return host.Print(text); });
}

void DisplayValue(CmdValue& value, int32_t count, const CmdValue* separator)
{
    if (value.IsScalarKind()) {
        const std::string text = CmdDisplayNumber(CmdArgNumber(value));
        Print(text.c_str());
    } else if (value.IsHandleKind()) {
        std::string text;
        value.HandleText(text);
        Print(text.c_str());
    } else if (value.IsArrayKind()) {
        CmdFailIf(!value.ArrayPtr() || value.ArrayPtr()->RecordCount() == 0, "Dieses Array ist nicht initialisiert!");
        const std::string format = g_precision != 0 ? CmdDisplayFormat() + "  " : std::string();
        Arry& array = *value.ArrayPtr();
        const char* shown = format.empty() ? nullptr : format.c_str();
        CmdOnHost([&](CmdHost& host) { return host.PrintArray(array, shown); });
    } else if (value.IsStringKind()) {
        const std::vector<std::string> entries = CmdStringEntries(value);
        const std::vector<std::string> separators =
            separator ? CmdStringEntries(*separator) : std::vector<std::string>{" /\n"};
        const std::string whole = separator ? CmdArgString(*separator) : std::string();
        std::string text = entries[0];
        for (size_t i = 1; i < entries.size(); ++i) {
            if (!separator)
                text += separators[0];
            else if (count > 0)
                text += separators[(i - 1) % separators.size()];
            else
                text += whole;
            text += entries[i];
        }
        if (separator || count == 0)
            CmdConvertEscapes(text, true);
        Print(text.c_str());
    } else {
        CmdThrow("Daten dieses Typs können nicht angezeigt werden!");
    }
}

void PrintBuiltin(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdRequireHost();
    CmdFailTooFew(count < 1);
    CmdFailTooMany(count > 2);
    int32_t n = 0;
    const CmdValue* separator = nullptr;
    if (count > 1 && args[0].IsStringKind() && args[1].IsStringKind()) {
        separator = &args[1];
        const size_t entries = CmdStringEntries(args[1]).size();
        n = entries > 1 ? static_cast<int32_t>(entries) : 0;
    } else if (count > 1) {
        CmdArgOptInt(args[1], &n);
    }
    DisplayValue(args[0], n, separator);
    result.Assign(args[0]);
}

}  // namespace

void CmdQueryOp(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdRequireHost();
    CmdCheckArgCount(count - 1);
    DisplayValue(args[0], 0, nullptr);
    result.Assign(args[0]);
}

namespace {

void Prec(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdRequireHost();
    CmdFailTooMany(count > 1);
    const int32_t previous = g_precision;
    if (count > 0)
        CmdArgOptInt(args[0], &g_precision);
    result.SetNumber(previous);
}

void Echo(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooMany(count > 1);
    int32_t on = -1;
    if (count > 0)
        CmdArgOptInt(args[0], &on);
    const int32_t before = CmdOnHost([&](CmdHost& host) { return host.Echo(on); });
    result.SetNumber(before != 0 ? 1 : 0);
}

}  // namespace

void CmdClsKeyword(CmdValue& result, int32_t, CmdValue*, int32_t)
{
    result.SetNumber(CmdOnHost([](CmdHost& host) { return host.Clear(); }));
}

namespace {

// Width and precision of a conversion that starts at its '%' ("%-12.3f");
// false when either is above the limit.
bool FieldSizes(const char* directive, long* width, long* precision)
{
    const char* p = directive + 1;
    while (*p && std::strchr("+- #0_^", *p))
        ++p;
    *width = 0;
    *precision = 0;
    while (*p >= '0' && *p <= '9') {
        *width = *width * 10 + (*p++ - '0');
        if (*width > kMaxFieldWidth)
            return false;
    }
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') {
            *precision = *precision * 10 + (*p++ - '0');
            if (*precision > kMaxFieldWidth)
                return false;
        }
    }
    return true;
}

// The directive for printf: '_' characters dropped, the letter replaced.
std::string PrintfDirective(const char* directive, char letter)
{
    std::string out;
    for (const char* p = directive; *p; ++p) {
        if (*p != '_')
            out.push_back(*p);
    }
    if (!out.empty())
        out.back() = letter;
    return out;
}

void FormatBuiltin(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailIf(count < 1, "Diese Funktion erwartet mindestens einen Format-String!");
    if (count == 1 && args[0].IsNumericKind() && !args[0].IsArrayKind()) {
        result.TakeString(CmdDisplayNumber(CmdArgNumber(args[0])));
        return;
    }
    const std::string formatText = CmdArgString(args[0]);
    const char* format = formatText.c_str();
    std::string out;
    std::vector<char> literal(formatText.size() + 1);
    std::vector<char> piece;
    int32_t next = 1;
    for (;;) {
        char* at = literal.data();
        const bool conversion = CopyFormatLiteral(at, literal.data() + literal.size(), format);
        out.append(literal.data(), static_cast<size_t>(at - literal.data()));
        if (!conversion)
            break;
        // The widths as written: the shared parser cuts them to its own bound.
        long width = 0;
        long precision = 0;
        CmdFailIf(!FieldSizes(format - 1, &width, &precision), kBadLetterText);
        char directive[kFormatSpecSize];
        const int mode = ParseFormatSpec(directive, sizeof directive, format, true);
        CmdFailIf(!FieldSizes(directive, &width, &precision), kBadLetterText);
        const char letter = *format;
        if (letter != '\0')
            ++format;
        CmdFailIf(next >= count, "Weiterer Parameter erwartet!");
        CmdValue& value = args[next++];
        if (std::strchr("efgEGpP]", letter) && letter != '\0') {
            const size_t size = static_cast<size_t>(width + precision) + 512;
            piece.assign(size, '\0');
            const size_t n = FormatNumber(piece.data(), size, directive, CmdArgNumber(value), mode, false, 0);
            out.append(piece.data(), n);
        } else if (letter == 'i' || letter == 'x' || letter == 'X' || letter == 'I') {
            const std::string printfText = PrintfDirective(directive, letter == 'I' ? 'i' : letter);
            const int32_t x = CmdTruncToInt(CmdArgNumber(value));
            const size_t size = static_cast<size_t>(width + precision) + 32;
            piece.assign(size, '\0');
            const int n = std::snprintf(piece.data(), size, printfText.c_str(), x);
            out.append(piece.data(), n > 0 ? std::min(static_cast<size_t>(n), size - 1) : 0);
        } else if (letter == 's') {
            const std::string printfText = PrintfDirective(directive, 's');
            const std::string text = CmdArgString(value);
            const size_t size = static_cast<size_t>(width) + text.size() + 1;
            piece.assign(size, '\0');
            const int n = std::snprintf(piece.data(), size, printfText.c_str(), text.c_str());
            out.append(piece.data(), n > 0 ? std::min(static_cast<size_t>(n), size - 1) : 0);
        } else {
            CmdThrow(kBadLetterText);
        }
    }
    result.TakeString(std::move(out));
}

}  // namespace

std::string CmdDisplayFormat()
{
    char format[32];
    if (g_precision == 0)
        return "%lg";
    if (g_precision > 0)
        std::snprintf(format, sizeof format, "%%.%dlg", std::min(g_precision, kMaxDigits));
    else
        std::snprintf(format, sizeof format, "%%.%dlf", g_precision < -kMaxDigits ? kMaxDigits : -g_precision);
    return format;
}

std::string CmdDisplayNumber(double x)
{
    const std::string format = CmdDisplayFormat();
    const int n = SprintfNan(nullptr, 0, format.c_str(), x);
    if (n <= 0)
        return std::string();
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SprintfNan(text.data(), text.size(), format.c_str(), x);
    text.resize(static_cast<size_t>(n));
    return text;
}

int32_t CmdDisplayPrecision()
{
    return g_precision;
}

namespace {

constexpr CmdRowSpec kOutputRows[] = {
    {"PRINT", 2, 3, PrintBuiltin,
     {"value, [option]",
      "writes the value into the command window (an array element by element, a text as it is; the option: for a text of several entries, what stands between them) and answers it; two PRINTs write on one line",
      "PRINT(\"Summe: \"); PRINT(2 + 3)",
      "Summe: 5"}},
    {"PREC", 1, 1, Prec,
     {"[digits]",
      "sets how numbers are shown: 0 as short as exact (arrays in their elements' own form), p > 0 p significant digits, p < 0 -p decimals; answers the setting before",
      "VAR N; N = PREC(3); PRINT(PI); PREC(N)",
      "3.14"}},
    {"ECHO", 1, 1, Echo,
     {"[on]",
      "shows the lines of command files as they run (1) or not (0); answers the setting before",
      "PRINT(ECHO())",
      "0"}},
    {"FORMAT", -2, 1, FormatBuiltin,
     {"format, value, ...",
      "the text the printf format makes of the values (numbers with %g, %f, %e, texts with %s)",
      "PRINT(FORMAT(\"%05.1f|%s|%g\", PI, \"Stern\", 42))",
      "003.1|Stern|42"}},
};

}  // namespace

CmdRowList CmdOutputRows()
{
    return kOutputRows;
}
