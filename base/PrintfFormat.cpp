// Checked rebuilding of caller's printf formats (see PrintfFormat.h).
#include "base/PrintfFormat.h"

#include <cctype>
#include <cstring>

namespace {

// Reads a run of digits; false when it is longer than a field may be.
bool ReadField(const char*& p, std::string& out)
{
    int value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p - '0');
        if (value > kMaxPrintfField)
            return false;
        out += *p++;
    }
    return true;
}

// Parses one conversion starting just behind its '%' and appends it, rebuilt,
// to out; p ends behind the letter. False when it does not fit `kind`.
bool RebuildConversion(const char*& p, PrintfArg kind, std::string& out, PrintfArg& read)
{
    std::string conv = "%";
    while (*p && std::strchr("-+ #0", *p))
        conv += *p++;
    if (!ReadField(p, conv))
        return false;
    if (*p == '.') {
        conv += *p++;
        if (!ReadField(p, conv))
            return false;
    }
    std::string length;
    while (*p == 'h' || *p == 'l')
        length += *p++;
    const char letter = *p;
    if (letter == 0)
        return false;
    ++p;
    const bool isInt = std::strchr("diouxXc", letter) != nullptr;
    const bool isDouble = std::strchr("eEfFgGaA", letter) != nullptr;
    if (kind == PrintfArg::Double) {
        // printf ignores 'l' before a floating-point letter.
        if (!isDouble || (!length.empty() && length != "l"))
            return false;
        read = PrintfArg::Double;
    } else {
        if (!isInt)
            return false;
        if (length == "l" && letter != 'c')
            read = PrintfArg::Long;
        else if (length.empty() || length == "h" || length == "hh")
            read = PrintfArg::Int;
        else
            return false;
    }
    out += conv;
    out += length;
    out += letter;
    return true;
}

}  // namespace

bool RebuildPrintfFormat(const char* format, PrintfArg kind, int maxConversions, std::string& out,
                         PrintfArg* first)
{
    out.clear();
    if (first)
        *first = kind;
    if (!format)
        return false;
    if (kind == PrintfArg::Long)
        kind = PrintfArg::Int;
    int conversions = 0;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += "%%";
            ++p;
            continue;
        }
        PrintfArg read = kind;
        if (++conversions > maxConversions || !RebuildConversion(p, kind, out, read)) {
            out.clear();
            return false;
        }
        if (first && conversions == 1)
            *first = read;
    }
    return true;
}
