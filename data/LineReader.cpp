// LineReader: lines from a text file or from memory, blanks, separators,
// keywords, and the decimal point or comma decided from a data line.
#include "data/LineReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "base/NanInf.h"
#include "data/AsciiFile.h"

namespace {

// Reads numeric text line by line and walks a position along the current line. A file or a text in
// memory fills line_, depending on whether file_ is set, and the scanning methods then work on
// line_ alone. A line must be read before scanning, and ReadLine puts the position back to 0.
// ScanNumber judges from a number and its line whether the decimal sign is a point or a comma.
// That verdict outlives Rewind, so a caller can probe a data line, rewind and read again knowing
// it.
constexpr int64_t kInitialLineCapacity = 200;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes from 128 up count as no letter or digit, whatever the locale; the cast keeps negative
// chars out of isalnum.
bool IsAlnum(char c)
{
    return static_cast<unsigned char>(c) < 128 && std::isalnum(static_cast<unsigned char>(c));
}

bool IsAlpha(char c)
{
    return static_cast<unsigned char>(c) < 128 && std::isalpha(static_cast<unsigned char>(c));
}

}  // namespace

LineReader::LineReader(AsciiFile* file) : file_(file)
{
    line_.SetCapacity(kInitialLineCapacity - 1);
}

LineReader::LineReader(const char* text) : text_(text ? text : "")
{
    line_.SetCapacity(kInitialLineCapacity - 1);
}

void LineReader::Rewind()
{
    if (file_)
        (void)file_->SeekTo(0);  // a failed seek shows as lines that do not read
    else
        textPosition_ = 0;
    lineIndex_ = -1;
    position_ = 0;
}

uint32_t LineReader::LineLength() const
{
    return line_.Text() ? static_cast<uint32_t>(std::strlen(line_.Text())) : 0;
}

char LineReader::At(uint32_t i) const
{
    return i < LineLength() ? line_.Text()[i] : 0;
}

void LineReader::SetPosition(uint32_t position)
{
    position_ = std::min(position, LineLength());
}

void LineReader::StoreLine(const std::string& text)
{
    if (text.size() + 1 > line_.Capacity())
        line_.SetCapacity(static_cast<int64_t>(text.size()));
    std::memcpy(line_.Text(), text.c_str(), text.size() + 1);
}

// A memory line is read whole, however long: a line cut at a fixed length
// would split the number standing across the cut into two values.
bool LineReader::ReadMemoryLine()
{
    const char* p = text_ + textPosition_;
    if (*p == 0)
        return false;
    size_t n = std::strcspn(p, "\r\n");
    StoreLine(std::string(p, n));
    p += n;
    // A run of '\r' with one '\n' after it is a single line end, so "\r\r\n" yields no empty line,
    // while "\n\n" does.
    if (*p == '\r') {
        while (*p == '\r')
            ++p;
        if (*p == '\n')
            ++p;
    } else if (*p == '\n') {
        ++p;
        while (*p == '\r')
            ++p;
    }
    textPosition_ = static_cast<size_t>(p - text_);
    return true;
}

bool LineReader::ReadLine()
{
    position_ = 0;
    bool ok;
    if (file_) {
        const char* error = file_->ReadLine(line_);
        // A last line without a line end still counts; only an empty line at the end of the file
        // means there is no more.
        ok = !error && !(file_->AtEnd() && LineLength() == 0);
    } else {
        ok = ReadMemoryLine();
    }
    if (ok)
        ++lineIndex_;
    return ok;
}

bool LineReader::SkipBlankLines()
{
    while (ReadLine()) {
        // Control characters count as blank here; bytes from 128 up are content because the
        // comparison is unsigned.
        for (const char* p = line_.Text(); *p; ++p)
            if (!IsBlank(*p) && static_cast<unsigned char>(*p) > ' ')
                return true;
    }
    return false;
}

char LineReader::SkipSpaces()
{
    while (IsBlank(At(position_)))
        ++position_;
    return At(position_);
}

char LineReader::SkipSeparators()
{
    for (char c = At(position_); IsBlank(c) || c == ',' || c == ';'; c = At(position_))
        ++position_;
    return At(position_);
}

char LineReader::NextChar()
{
    char c = At(position_);
    if (c != 0)
        ++position_;
    return c;
}

char LineReader::StripTrailingSeparators(char c)
{
    uint32_t n = LineLength();
    char removed = 0;
    while (n > 0 && (line_.Text()[n - 1] == ',' || line_.Text()[n - 1] == ';')) {
        removed = line_.Text()[--n];
        line_.Text()[n] = 0;
    }
    // The line may now be shorter than the position, so the position is clamped to the new end.
    SetPosition(position_);
    return c != 0 ? c : removed;
}

int32_t LineReader::MatchKeyword(const LineKeyword* table)
{
    const char* at = line_.Text() ? line_.Text() + position_ : "";
    for (const LineKeyword* k = table; k->text; ++k) {
        size_t n = std::strlen(k->text);
        // The first match in table order wins. An empty keyword would match anywhere and is passed
        // over.
        if (n == 0 || strncasecmp(at, k->text, n) != 0)
            continue;
        // A word must end where the keyword ends.
        if (IsAlnum(k->text[n - 1]) && IsAlnum(at[n]))
            continue;
        position_ += static_cast<uint32_t>(n);
        return k->flags;
    }
    return -1;
}

bool LineReader::ScanNumber(double* out, char hint)
{
    SkipSpaces();
    const char* line = line_.Text() ? line_.Text() : "";
    const char* start = line + position_;
    const char* end = start;
    double value = StrtodNan(start, &end);
    if (end == start) {
        // With ',' known as the field separator, a leading comma is an empty field and not the
        // start of ",5".
        if (hint == ',')
            return false;
        const char* p = start;
        while (*p == '+' || *p == '-')
            ++p;
        // ",5" or "-,5" settles the decimal comma, but *out and the position stay as they were, so
        // true does not prove that a value was stored.
        if (*p == ',' && IsDigit(p[1])) {
            decimal_ = ',';
            decisionLine_ = lineIndex_;
            return true;
        }
        return false;
    }
    *out = value;
    // "12abc" is a label and "1/cm" a unit; *out is already overwritten, but the position stays at
    // the start of the text.
    const char c = *end;
    if (IsAlpha(c) || c == '_' || strncasecmp(start, "1/cm", 4) == 0)
        return false;
    position_ = static_cast<uint32_t>(end - line);
    decisionLine_ = lineIndex_;

    const bool stoppedAtPoint = c == '.';
    const char* s;
    // A number that ends at a point, as 12.05 in "12.05.2024", looks like a date and proves no
    // decimal point; another point further on in the line is needed.
    if (stoppedAtPoint) {
        const char* p = end + 1;
        while (IsDigit(*p))
            ++p;
        s = std::strchr(p, '.');
    } else {
        s = std::strchr(start, '.');
    }
    if (!stoppedAtPoint && (hint == ',' || (s && s < end))) {
        decimal_ = '.';
        return true;
    }
    // The number was read up to the comma, so "3,14" stores 3 and leaves the position on the
    // comma. What follows decides: "1,2,3" and "1,2.5" use the comma as separator, "3,14" and
    // "3,14;2" as decimal sign.
    if (c == ',') {
        const char* p = end + 1;
        const char* digits = p;
        while (IsDigit(*p))
            ++p;
        const bool hadDigits = p > digits;
        if (*p == 'e' || *p == 'E') {
            ++p;
            if (*p == '+' || *p == '-')
                ++p;
            while (IsDigit(*p))
                ++p;
        }
        while (IsBlank(*p))
            ++p;
        if (*p == ',' || *p == '.') {
            decimal_ = '.';
            return true;
        }
        if (hadDigits || *p == ';') {
            decimal_ = ',';
            return true;
        }
    }
    if (s) {
        decimal_ = '.';
        return true;
    }
    const bool commaAfter = std::strchr(start, ',') != nullptr;
    // Nothing is decided for "3 4" or "3, 4": decimal_ keeps its value although decisionLine_ is
    // already set. "3;4,5" goes on to the decimal comma.
    if (!commaAfter || (c == ',' && !std::strchr(line, ';')))
        return true;
    decimal_ = ',';
    return true;
}
