#include "spreadsheet/TextSheetLayout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/LineReader.h"
#include "spreadsheet/WorkbookSignature.h"

const char* const kTextSheetFieldTooLong =
    "Das Feld in Zeile %" PRIu64 " ist mit %" PRIu64 " Zeichen zu lang; eine Zelle nimmt höchstens 65535 Zeichen auf.";
const char* const kTextSheetNumberTooLarge =
    "Die Zahl %s in Zeile %" PRIu64 " liegt außerhalb des Zahlenbereichs.";

namespace {

// The head the separator and the decimal character are told from.
constexpr size_t kHeadBytes = 256 * 1024;
constexpr size_t kHeadRecords = 1000;
// A field longer than this is no number.
constexpr size_t kNumberBytes = 400;

bool Blank(char c)
{
    return c == ' ' || c == '\t';
}

// The records of the head with their quotes taken out, and whether a tab or
// a semicolon separates fields anywhere in them.
struct HeadRecords {
    std::vector<std::string> lines;
    bool tab = false;
    bool semicolon = false;
    bool comma = false;
};

HeadRecords SplitHead(const char* data, size_t size)
{
    HeadRecords head;
    std::string line;
    bool quoted = false;
    // A byte-order mark is no part of the first line.
    const size_t start = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    for (size_t i = start; i < size && head.lines.size() < kHeadRecords; ++i) {
        const char c = data[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == '\n' || c == '\r')) {
            if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
                ++i;
            head.lines.push_back(line);
            line.clear();
            continue;
        }
        if (!quoted) {
            head.tab = head.tab || c == '\t';
            head.semicolon = head.semicolon || c == ';';
            head.comma = head.comma || c == ',';
        }
        line += c == 0 ? ' ' : c;
    }
    if (!line.empty() && head.lines.size() < kHeadRecords)
        head.lines.push_back(line);
    return head;
}

// The decimal character as the text import decides it: from the first
// data line that decides it, a comment line's trailing separator hinting
// at a comma between fields.
char DecideDecimal(const HeadRecords& head)
{
    char hint = 0;
    for (const std::string& text : head.lines) {
        if (text.find_first_not_of(" \t") == std::string::npos)
            continue;
        LineReader line(text.c_str());
        if (!line.ReadLine())
            continue;
        const char removed = line.StripTrailingSeparators(0);
        double value = 0;
        if (line.ScanNumber(&value, hint)) {
            if (line.DecimalSeparator() != 0)
                return line.DecimalSeparator();
            continue;
        }
        if (hint == 0)
            hint = removed;
    }
    return '.';
}

// Walks every field of the file once the separator is known: the
// character set, the longest field, the rows of quoted and unquoted
// numbers and the first number beyond the double range.
class FieldScan {
public:
    explicit FieldScan(const TextSheetLayout& layout) : layout_(layout) {}

    void Feed(const char* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            Take(static_cast<unsigned char>(data[i]));
    }

    void Finish(TextSheetLayout& layout)
    {
        if (inField_ || quoted_)
            EndField();
        layout.utf8 = utf8_ && pending_ == 0;
        layout.quotedAsText = firstNumberRow_ != kNone && (lastQuotedNumberRow_ == kNone ||
                                                           lastQuotedNumberRow_ < firstNumberRow_);
        char text[600];
        const Long& longest = layout.utf8 ? longChars_ : longBytes_;
        if (longest.row != kNone) {
            std::snprintf(text, sizeof text, kTextSheetFieldTooLong, longest.row + 1, longest.length);
            layout.refusal = text;
            return;
        }
        const Huge& huge = !layout.quotedAsText && quotedHuge_.row != kNone &&
                                   (hugeNumber_.row == kNone || quotedHuge_.row < hugeNumber_.row)
                               ? quotedHuge_
                               : hugeNumber_;
        if (huge.row != kNone) {
            std::snprintf(text, sizeof text, kTextSheetNumberTooLarge, huge.text.c_str(), huge.row + 1);
            layout.refusal = text;
        }
    }

private:
    static constexpr uint64_t kNone = UINT64_MAX;
    struct Long {
        uint64_t row = kNone;
        uint64_t length = 0;
    };
    struct Huge {
        uint64_t row = kNone;
        std::string text;
    };

    void Take(unsigned char c)
    {
        CheckUtf8(c);
        if (first_) {
            first_ = false;
            bom_ = c == 0xEF ? 1 : 0;
        } else if (bom_ > 0 && bom_ < 3) {
            bom_ = (bom_ == 1 && c == 0xBB) || (bom_ == 2 && c == 0xBF) ? bom_ + 1 : 0;
            if (bom_ == 3) {
                // The byte-order mark is no part of the first field.
                field_.clear();
                chars_ = bytes_ = 0;
                inField_ = false;
                return;
            }
        }
        if (quoted_) {
            if (c == '"') {
                quoted_ = false;
                closedQuote_ = true;
                return;
            }
            Add(c);
            return;
        }
        if (c == '"') {
            if (closedQuote_) {
                // A doubled quote inside a quoted field.
                quoted_ = true;
                closedQuote_ = false;
                Add(c);
                return;
            }
            if (!inField_ || field_.find_first_not_of(" \t") == std::string::npos) {
                quoted_ = true;
                wasQuoted_ = true;
                inField_ = true;
                field_.clear();
                return;
            }
        }
        closedQuote_ = false;
        if (c == '\n' || c == '\r') {
            if (c == '\n' && lastWasCr_) {
                lastWasCr_ = false;
                return;
            }
            EndField();
            ++row_;
            lastWasCr_ = c == '\r';
            return;
        }
        lastWasCr_ = false;
        const bool separates = layout_.separator == ' ' ? Blank(static_cast<char>(c)) : c == uint8_t(layout_.separator);
        if (separates) {
            EndField();
            return;
        }
        inField_ = true;
        Add(c);
    }

    void Add(unsigned char c)
    {
        inField_ = true;
        ++bytes_;
        if ((c & 0xC0) != 0x80)
            ++chars_;
        if (field_.size() <= kNumberBytes)
            field_ += static_cast<char>(c);
    }

    void CheckUtf8(unsigned char c)
    {
        if (!utf8_)
            return;
        if (pending_ > 0) {
            const bool ok = (c & 0xC0) == 0x80 && c >= low_ && c <= high_;
            low_ = 0x80;
            high_ = 0xBF;
            if (!ok)
                utf8_ = false;
            --pending_;
            return;
        }
        if (c < 0x80)
            return;
        low_ = 0x80;
        high_ = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            pending_ = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            pending_ = 2;
            low_ = c == 0xE0 ? 0xA0 : 0x80;
            high_ = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            pending_ = 3;
            low_ = c == 0xF0 ? 0x90 : 0x80;
            high_ = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            utf8_ = false;
        }
    }

    // The field's text as a number, or false when it is none.
    bool Number(const std::string& field, double& value) const
    {
        const size_t b = field.find_first_not_of(" \t");
        if (b == std::string::npos)
            return false;
        const size_t e = field.find_last_not_of(" \t");
        std::string t;
        size_t i = b;
        if (field[i] == '+' || field[i] == '-')
            t += field[i++];
        bool digits = false;
        bool point = false;
        for (; i <= e; ++i) {
            const char c = field[i];
            if (c >= '0' && c <= '9') {
                digits = true;
                t += c;
            } else if (c == layout_.decimal && !point) {
                point = true;
                t += '.';
            } else if (c == '.' && layout_.decimal == ',' && !point) {
                // a thousands point of a German number
            } else {
                break;
            }
        }
        if (!digits)
            return false;
        if (i <= e && (field[i] == 'e' || field[i] == 'E')) {
            t += 'e';
            ++i;
            if (i <= e && (field[i] == '+' || field[i] == '-'))
                t += field[i++];
            bool exponent = false;
            for (; i <= e && field[i] >= '0' && field[i] <= '9'; ++i) {
                exponent = true;
                t += field[i];
            }
            if (!exponent)
                return false;
        }
        if (i <= e)
            return false;
        value = std::strtod(t.c_str(), nullptr);
        return true;
    }

    void EndField()
    {
        if (chars_ > kTextSheetFieldMax && longChars_.row == kNone)
            longChars_ = {row_, chars_};
        if (bytes_ > kTextSheetFieldMax && longBytes_.row == kNone)
            longBytes_ = {row_, bytes_};
        double value = 0;
        if (bytes_ <= kNumberBytes && Number(field_, value)) {
            const size_t b = field_.find_first_not_of(" \t");
            const std::string shown = field_.substr(b, field_.find_last_not_of(" \t") - b + 1);
            Huge& huge = wasQuoted_ ? quotedHuge_ : hugeNumber_;
            if (std::isinf(value) && huge.row == kNone)
                huge = {row_, shown};
            if (wasQuoted_)
                lastQuotedNumberRow_ = lastQuotedNumberRow_ == kNone ? row_ : std::max(lastQuotedNumberRow_, row_);
            else if (firstNumberRow_ == kNone)
                firstNumberRow_ = row_;
        }
        field_.clear();
        chars_ = bytes_ = 0;
        inField_ = false;
        quoted_ = false;
        wasQuoted_ = false;
        closedQuote_ = false;
    }

    const TextSheetLayout& layout_;
    std::string field_;
    uint64_t chars_ = 0;
    uint64_t bytes_ = 0;
    uint64_t row_ = 0;
    bool inField_ = false;
    bool quoted_ = false;
    bool wasQuoted_ = false;
    bool closedQuote_ = false;
    bool lastWasCr_ = false;
    bool first_ = true;
    int bom_ = 0;
    bool utf8_ = true;
    int pending_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    uint64_t firstNumberRow_ = kNone;
    uint64_t lastQuotedNumberRow_ = kNone;
    Long longChars_;
    Long longBytes_;
    Huge hugeNumber_;
    Huge quotedHuge_;
};

void Decide(TextSheetLayout& layout, const char* head, size_t size)
{
    const HeadRecords records = SplitHead(head, size);
    layout.decimal = DecideDecimal(records);
    if (records.tab)
        layout.separator = '\t';
    else if (records.semicolon)
        layout.separator = ';';
    else if (layout.decimal == ',' || !records.comma)
        layout.separator = ' ';
    else
        layout.separator = ',';
}

}  // namespace

std::string TextSheetLayout::FilterOptions() const
{
    const char* fields = separator == '\t' ? "9" : separator == ';' ? "59" : separator == ' ' ? "32/MRG" : "44";
    return std::string(fields) + ",34," + (utf8 ? "76" : "1") + ",1,," + (decimal == ',' ? "1031" : "1033") + "," +
           (quotedAsText ? "true" : "false") + ",false";
}

TextSheetLayout DetectTextSheetLayout(const char* data, size_t size)
{
    TextSheetLayout layout;
    Decide(layout, data, std::min(size, kHeadBytes));
    FieldScan scan(layout);
    scan.Feed(data, size);
    scan.Finish(layout);
    return layout;
}

TextSheetLayout DetectTextSheetLayout(const std::string& path)
{
    TextSheetLayout layout;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return layout;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        st.st_size = 0;
    if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > kWorkbookInflatedMax) {
        ::close(fd);
        char text[200];
        std::snprintf(text, sizeof text, kWorkbookTooLarge, uint64_t(st.st_size), kWorkbookInflatedMax);
        layout.refusal = text;
        return layout;
    }
    // Small files take a buffer of their size, large ones are read a
    // megabyte at a time.
    std::vector<char> buffer(static_cast<size_t>(std::clamp<int64_t>(int64_t(st.st_size) + 1, 65536, 1 << 20)));
    bool decided = false;
    FieldScan scan(layout);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (!decided) {
            Decide(layout, buffer.data(), std::min<size_t>(size_t(n), kHeadBytes));
            decided = true;
        }
        scan.Feed(buffer.data(), size_t(n));
    }
    ::close(fd);
    scan.Finish(layout);
    return layout;
}
