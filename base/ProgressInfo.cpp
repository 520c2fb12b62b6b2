// Format text of the progress reporters (see ProgressInfo.h).
#include "base/ProgressInfo.h"

#include <cstdio>
#include <cstring>

namespace {

// Width and precision from a format are bounded so a stray "%999999999d"
// cannot make a huge text.
constexpr int kProgressMaxField = 255;

int ReadProgressField(const char*& p)
{
    // Accumulation stops once v exceeds the limit, so v never passes 2559 and cannot overflow. The
    // remaining digits are still consumed, leaving p behind the whole number. No digits give 0.
    int v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v <= kProgressMaxField)
            v = v * 10 + (*p - '0');
        ++p;
    }
    return v > kProgressMaxField ? kProgressMaxField : v;
}

} // namespace

std::string FormatWithInt(const char* format, int value)
{
    std::string out;
    if (!format)
        return out;
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        // Turning "%%" into "%" is what lets a template be filled twice: the first pass leaves
        // "%d" behind for the position.
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        const char* start = p++;
        std::string flags;
        while (*p && std::strchr("-+ 0#", *p))
            flags += *p++;
        int width = ReadProgressField(p);
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = ReadProgressField(p);
        }
        // Length modifiers are dropped because the value is always passed as a long with its own
        // 'l'; "%hd" therefore prints the whole int.
        while (*p == 'h' || *p == 'l' || *p == 'z' || *p == 'j' || *p == 't')
            ++p;
        // The test for zero comes first because strchr also finds the terminator. For other
        // letters p stays on the letter, which the main loop then copies as text.
        char conv = *p;
        if (conv && std::strchr("diuxXo", conv)) {
            ++p;
            // A missing width is written as 0, which printf takes as a zero flag without a width,
            // so nothing is padded.
            std::string directive = "%" + flags + std::to_string(width);
            if (precision >= 0)
                directive += "." + std::to_string(precision);
            directive += 'l';
            directive += conv;
            char buf[kProgressMaxField * 2 + 64];
            // The unsigned branch converts through unsigned first, so -1 with "%x" gives ffffffff
            // even where long has 64 bits.
            if (conv == 'd' || conv == 'i')
                std::snprintf(buf, sizeof buf, directive.c_str(), static_cast<long>(value));
            else
                std::snprintf(buf, sizeof buf, directive.c_str(),
                              static_cast<unsigned long>(static_cast<unsigned>(value)));
            out += buf;
        } else {
            // Not an integer conversion: keep the text as written.
            out.append(start, static_cast<size_t>(p - start));
        }
    }
    return out;
}

void ProgressInfo::SetText(const char* format, int low, int high)
{
    // The text is stored before SetRange, so an implementation can already use it there.
    format_ = format ? format : "";
    SetRange(low, high);
}

int ProgressInfo::SetTextFormat(const char* templ, int n)
{
    format_ = FormatWithInt(templ, n);
    return static_cast<int>(format_.size());
}

// The temporary string lives until SetText returns, and SetText keeps its own copy.
void ProgressInfo::SetCountText(const char* templ, int n)
{
    SetText(FormatWithInt(templ, n).c_str(), 0, n);
}

std::string ProgressInfo::FormattedText(int position) const
{
    return format_.empty() ? std::string() : FormatWithInt(format_.c_str(), position);
}
