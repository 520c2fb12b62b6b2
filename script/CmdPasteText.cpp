// Reading a pasted text into numbers and shaping them into an array.
#include "script/CmdPasteText.h"

#include <algorithm>
#include <cstring>

#include "base/Arry.h"
#include "base/DateParse.h"
#include "data/LineReader.h"
#include "data/TextImportSettings.h"

namespace {

// Scans a text for numbers and lays them out as an array. The import settings detect the decimal
// character first, since a comma must become a point before any value is parsed. Reading records
// how many values the first filled line has, and CmdPastedArray takes that count as the row length
// for all of them.
char DecimalOf(const std::string& text)
{
    LineReader lines(text.c_str());
    TextImportSettings settings;
    settings.DetectFromStream(lines);
    return settings.decimal == ',' ? ',' : '.';
}

// Accepts "7", ".5" and "-.5" but not a lone sign or point. Looking ahead stops at the terminating
// zero, because each test needs the one before it.
bool StartsNumber(const char* p)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (digit(*p))
        return true;
    if (*p == '.')
        return digit(p[1]);
    if (*p == '+' || *p == '-')
        return digit(p[1]) || (p[1] == '.' && digit(p[2]));
    return false;
}

}  // namespace

CmdPastedNumbers CmdReadPastedNumbers(const std::string& source)
{
    CmdPastedNumbers out;
    std::string converted;
    const std::string* text = &source;
    if (DecimalOf(source) == ',') {
        converted = source;
        std::replace(converted.begin(), converted.end(), ',', '.');
        text = &converted;
    }
    // Each value takes at least one character and a separator, so "1 2 3" with 5 characters
    // reserves 3. The cap limits only the first allocation.
    out.values.reserve(std::min<size_t>((text->size() + 1) / 2, 10000));
    const char* p = text->c_str();
    const char* const end = p + text->size();
    bool firstLine = true;
    int32_t inLine = 0;
    while (p < end) {
        if (*p == '\n' || *p == '\r') {
            // Leading lines without values do not count.
            if (firstLine && inLine > 0) {
                out.perLine = inLine;
                firstLine = false;
            }
            ++p;
            continue;
        }
        if (!StartsNumber(p)) {
            ++p;
            continue;
        }
        const char* next = p;
        const double value = ParseDateValue(p, &next);
        // Without this step a text the parser does not accept would hold the loop in place.
        if (next <= p) {
            ++p;
            continue;
        }
        out.values.push_back(value);
        ++inLine;
        p = next;
    }
    // The text ended within its first filled line.
    if (firstLine)
        out.perLine = inLine;
    return out;
}

void CmdPastedArray(const CmdPastedNumbers& numbers, Arry& out)
{
    const size_t n = numbers.values.size();
    const size_t f = numbers.perLine > 1 ? static_cast<size_t>(numbers.perLine) : 1;
    // Rounds up: 7 values at 3 per line make 3 lines, and the last two places become 0.
    const size_t lines = (n + f - 1) / f;
    if (f == 1) {
        out.Init1D(ArryElemType::Double, static_cast<uint32_t>(std::min<size_t>(n, UINT32_MAX)));
        std::memcpy(out.Data(), numbers.values.data(), n * sizeof(double));
        return;
    }
    const int32_t extents[2] = {static_cast<int32_t>(f), static_cast<int32_t>(std::min<size_t>(lines, INT32_MAX))};
    out.InitN(ArryElemType::Double, 2, extents);
    // Dimension 1 is the inner one: the values of line j lie lines apart.
    auto* p = reinterpret_cast<double*>(out.Data());
    for (size_t j = 0; j < lines; ++j) {
        for (size_t i = 0; i < f; ++i) {
            const size_t k = j * f + i;
            // With those 3 lines, value 5 is i = 2 of j = 1 and goes to p[7].
            p[i * lines + j] = k < n ? numbers.values[k] : 0.0;
        }
    }
}
