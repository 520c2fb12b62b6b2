// Number texts of the edits (see NumberText.h).
#include "ui/NumberText.h"

#include <cstdio>
#include <cstring>

#include "base/NanInf.h"

namespace {

// Reads one number after blanks and one '='; nothing but blanks may follow.
const char* EvalNumberOnly(const char* text, double& result)
{
    // The text is checked from behind the '=' on, and result is written only once the check has
    // passed, so a failed call leaves the caller's value as it was.
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '=')
        ++p;
    if (CheckNumberText(p, true) != 1)
        return "Ungültige Zahl";
    result = AtofNan(p);
    return nullptr;
}

FormulaEvaluator g_evaluator = EvalNumberOnly;

// Number of UTF-8 characters of the first bytes of text up to maxChars
// characters: returns the byte length of that prefix.
size_t PrefixBytes(const std::string& text, size_t maxChars)
{
    size_t chars = 0, i = 0;
    while (i < text.size()) {
        // Continuation bytes (10xxxxxx) are not counted, and the loop ends only at the first byte
        // of the character after the last wanted one, so no character is split: "aüb" with
        // maxChars 2 gives 3 bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                break;
            ++chars;
        }
        ++i;
    }
    return i;
}

} // namespace

FormulaEvaluator SetFormulaEvaluator(FormulaEvaluator eval)
{
    FormulaEvaluator previous = g_evaluator;
    g_evaluator = eval ? eval : EvalNumberOnly;
    // The built-in reader is reported as null, so handing the returned value back to this function
    // restores the former state exactly.
    return previous == EvalNumberOnly ? nullptr : previous;
}

const char* EvalFormula(const char* text, double& result) { return g_evaluator(text, result); }

namespace {

ArrayFormulaEvaluator g_arrayEvaluator = nullptr;

} // namespace

ArrayFormulaEvaluator SetArrayFormulaEvaluator(ArrayFormulaEvaluator eval)
{
    ArrayFormulaEvaluator previous = g_arrayEvaluator;
    g_arrayEvaluator = eval;
    return previous;
}

const char* EvalFormulaOver(const char* text, Arry* const arrays[3], double& result)
{
    // Without an array evaluator the arrays are ignored, and names such as DX mean whatever the
    // plain evaluator makes of them.
    return g_arrayEvaluator ? g_arrayEvaluator(text, arrays, result) : EvalFormula(text, result);
}

const char* EvalFormulaCommaRetry(const char* text, double& result)
{
    const char* error = EvalFormula(text, result);
    // A text holding a '.' keeps its first error, since its commas cannot all be decimal ones.
    // "3,5" fails first and is then read as "3.5".
    if (!error || std::strchr(text, '.') || !std::strchr(text, ','))
        return error;
    std::string dotted(text);
    for (char& c : dotted)
        if (c == ',')
            c = '.';
    return EvalFormula(dotted.c_str(), result);
}

double EvalNumberText(const char* text)
{
    double x = 0;
    // A non-null return is an error message. Failure and a true 0 look alike here;
    // EvalFormulaCommaRetry tells them apart.
    if (EvalFormulaCommaRetry(text, x))
        return 0;
    return x;
}

std::string FormatLimit(double value, int digits)
{
    char buf[64];
    // NanText fills buf itself for special values and returns 0 for ordinary ones. With digits 3,
    // 1234.56 becomes "1235", as four significant digits are kept.
    if (NanText(buf, value) == 0)
        std::snprintf(buf, sizeof buf, "%.*g", digits + 1, value);
    return buf;
}

std::string CutUtf8(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t n = maxBytes;
    // text[n] is the first byte to be dropped; it exists because of the size test above. While it
    // continues a character, the cut moves back: "aü" at 2 bytes gives "a".
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

std::string ComposeInputError(const std::string& typed, int kind, const std::string& text)
{
    std::string m = "Ungültige Eingabe   »»»»»   ";
    m += typed.substr(0, PrefixBytes(typed, 19));
    m += "   «««««\n\n";
    switch (kind) {
    case 0: break;
    case 1: m += "(Größter erlaubter Wert ist " + text + ")"; break;
    case 2: m += "(Kleinster erlaubter Wert ist " + text + ")"; break;
    case 3: m += "(Nicht erlaubter Bereich ist " + text + ")"; break;
    // Kinds above 3 get only the closing bracket, so the opening one has to come with text;
    // negative kinds take text unchanged.
    default:
        m += text;
        if (kind > 0)
            m += ")";
        break;
    }
    // The limit counts characters, not bytes, and covers the whole message, so an overlong text
    // loses its end, closing bracket included.
    return m.substr(0, PrefixBytes(m, 199));
}
