#include "spreadsheet/WorkbookWork.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "spreadsheet/WorkbookEncryption.h"
#include "spreadsheet/WorkbookSignature.h"
#include "spreadsheet/WorkbookXml.h"
#include "spreadsheet/WorkbookZip.h"

const char* const kWorkbookTooManyCells =
    "Die Arbeitsmappe ist mit %" PRIu64 " Zellen zu groß; eingelesen werden höchstens %" PRIu64 " Zellen.";
const char* const kWorkbookTooMuchText =
    "Die Arbeitsmappe ist mit %" PRIu64 " Bytes Zelltext zu groß; eingelesen werden höchstens %" PRIu64 " Bytes.";

const char* const kWorkbookTextBeyondBound =
    "Die Arbeitsmappe ist mit mehr als %" PRIu64 " Bytes Zelltext zu groß; eingelesen werden höchstens %" PRIu64
    " Bytes.";

std::string TextBeyondBound(uint64_t textBytes)
{
    char text[200];
    std::snprintf(text, sizeof text, kWorkbookTextBeyondBound, textBytes, kWorkbookTextMax);
    return text;
}

namespace {

uint64_t SaturatingProduct(uint64_t a, uint64_t b)
{
    uint64_t p = 0;
    return __builtin_mul_overflow(a, b, &p) ? UINT64_MAX : p;
}

uint64_t SaturatingSum(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// A repeat count as the attribute gives it; 1 when absent or unreadable.
uint64_t Repeat(const char* value)
{
    if (!value)
        return 1;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(value, &end, 10);
    return end == value || n == 0 ? 1 : n;
}

// Counts the work into work. The whole part is read, so that the message
// names the whole count; the inflation bound, checked before, bounds it.
class WorkScan : public XmlPartScan {
public:
    explicit WorkScan(WorkbookWork& work) : work_(work) {}

protected:
    void Count(uint64_t cells, uint64_t textBytes)
    {
        work_.cells = SaturatingSum(work_.cells, cells);
        work_.textBytes = SaturatingSum(work_.textBytes, textBytes);
    }

    WorkbookWork& work_;
};

// The length of each shared string of an Office workbook, in order. Past
// kWorkbookCellsMax strings (more than any workbook within the bound
// refers to) only the longest is kept, standing for each string beyond.
class SharedStringScan : public XmlPartScan {
public:
    std::vector<uint32_t> lengths;
    uint64_t longestBeyond = 0;

protected:
    void Start(const char* name, const char**) override
    {
        if (std::strcmp(XmlLocalName(name), "si") == 0) {
            inString_ = true;
            length_ = 0;
        }
    }
    void End(const char* name) override
    {
        if (!inString_ || std::strcmp(XmlLocalName(name), "si") != 0)
            return;
        inString_ = false;
        if (lengths.size() < kWorkbookCellsMax)
            lengths.push_back(static_cast<uint32_t>(std::min<uint64_t>(length_, UINT32_MAX)));
        else
            longestBeyond = std::max(longestBeyond, length_);
    }
    void Text(const char*, int length) override
    {
        if (inString_)
            length_ += static_cast<uint64_t>(length);
    }

private:
    bool inString_ = false;
    uint64_t length_ = 0;
};

// The cells of an Office worksheet: each <c>, its text a shared string
// (t="s", the index in <v>), an inline string (<is>) or a formula's text
// result (t="str").
class XlsxSheetScan : public WorkScan {
public:
    XlsxSheetScan(WorkbookWork& work, const SharedStringScan& shared) : WorkScan(work), shared_(shared) {}

protected:
    void Start(const char* name, const char** attributes) override
    {
        const char* local = XmlLocalName(name);
        if (std::strcmp(local, "c") == 0) {
            const char* type = XmlAttribute(attributes, "t");
            kind_ = !type ? Kind::Number
                    : std::strcmp(type, "s") == 0 ? Kind::Shared
                    : std::strcmp(type, "inlineStr") == 0 || std::strcmp(type, "str") == 0 ? Kind::Text
                                                                                           : Kind::Number;
            inCell_ = true;
            value_.clear();
            textBytes_ = 0;
        } else if (inCell_ && std::strcmp(local, "v") == 0) {
            inValue_ = true;
        }
    }
    void End(const char* name) override
    {
        const char* local = XmlLocalName(name);
        if (std::strcmp(local, "v") == 0) {
            inValue_ = false;
        } else if (inCell_ && std::strcmp(local, "c") == 0) {
            inCell_ = false;
            uint64_t text = kind_ == Kind::Text ? textBytes_ : 0;
            if (kind_ == Kind::Shared) {
                const unsigned long long index = std::strtoull(value_.c_str(), nullptr, 10);
                text = index < shared_.lengths.size() ? shared_.lengths[index] : shared_.longestBeyond;
            }
            Count(1, text);
        }
    }
    void Text(const char* text, int length) override
    {
        if (!inCell_)
            return;
        textBytes_ += static_cast<uint64_t>(length);
        if (inValue_ && kind_ == Kind::Shared && value_.size() < 32)
            value_.append(text, static_cast<size_t>(std::min(length, 32)));
    }

private:
    enum class Kind { Number, Shared, Text };
    const SharedStringScan& shared_;
    Kind kind_ = Kind::Number;
    bool inCell_ = false;
    bool inValue_ = false;
    std::string value_;
    uint64_t textBytes_ = 0;
};

// The cells of a spreadsheet's content: each table cell holding a value
// (office:value-type, a formula) or a text, counted as often as its row
// and it repeat, its text as often.
class OdsContentScan : public WorkScan {
public:
    using WorkScan::WorkScan;

protected:
    void Start(const char* name, const char** attributes) override
    {
        const char* local = XmlLocalName(name);
        if (std::strcmp(local, "table-row") == 0) {
            rowRepeat_ = Repeat(XmlAttribute(attributes, "number-rows-repeated"));
        } else if (depth_ == 0 &&
                   (std::strcmp(local, "table-cell") == 0 || std::strcmp(local, "covered-table-cell") == 0)) {
            depth_ = 1;
            cellRepeat_ = Repeat(XmlAttribute(attributes, "number-columns-repeated"));
            holdsValue_ = XmlAttribute(attributes, "value-type") || XmlAttribute(attributes, "formula");
            textBytes_ = 0;
        } else if (depth_ > 0) {
            ++depth_;
        }
    }
    void End(const char* name) override
    {
        if (depth_ == 0)
            return;
        if (--depth_ > 0)
            return;
        if (holdsValue_ || textBytes_ > 0) {
            const uint64_t times = SaturatingProduct(rowRepeat_, cellRepeat_);
            Count(times, SaturatingProduct(times, textBytes_));
        }
        (void)name;
    }
    void Text(const char*, int length) override
    {
        // Only the text of the cell's paragraphs, not the blanks between
        // its elements.
        if (depth_ > 1)
            textBytes_ += static_cast<uint64_t>(length);
    }

private:
    uint64_t rowRepeat_ = 1;
    uint64_t cellRepeat_ = 1;
    int depth_ = 0;  // inside a cell: 1 the cell itself, more its content
    bool holdsValue_ = false;
    uint64_t textBytes_ = 0;
};

// The cell texts of a binary workbook's stream: the length of each shared
// string (its table SST and the CONTINUE records it runs on in), counted
// for each cell that refers to it (LABELSST), and the text results of
// formulas stored with them (STRING). Only the text is counted: the read's
// own bound refuses too many cells.
class BiffTextScan {
public:
    explicit BiffTextScan(WorkbookWork& work) : work_(work) {}

    bool Take(const uint8_t* data, size_t n)
    {
        for (size_t i = 0; i < n;) {
            if (header_.size() < 4) {
                header_.push_back(data[i++]);
                if (header_.size() == 4) {
                    type_ = uint16_t(header_[0] | header_[1] << 8);
                    length_ = uint16_t(header_[2] | header_[3] << 8);
                    body_.clear();
                    if (length_ == 0 && !Record())
                        return false;
                }
                continue;
            }
            const size_t part = std::min<size_t>(n - i, length_ - body_.size());
            body_.insert(body_.end(), data + i, data + i + part);
            i += part;
            if (body_.size() == length_ && !Record())
                return false;
        }
        return true;
    }

private:
    // One whole record; false ends the scan (an encrypted workbook).
    bool Record()
    {
        header_.clear();
        const auto u16 = [&](size_t at) { return uint32_t(body_[at] | body_[at + 1] << 8); };
        const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
        switch (type_) {
        case 0x002F:  // FILEPASS: what follows is encrypted
            return false;
        case 0x00FC:  // SST
            inTable_ = true;
            strings_.clear();
            state_ = State::Header;
            Strings(body_.size() >= 8 ? 8 : body_.size(), false);
            break;
        case 0x003C:  // CONTINUE
            if (inTable_)
                Strings(0, true);
            break;
        case 0x00FD:  // LABELSST
            inTable_ = false;
            if (body_.size() >= 10) {
                const uint32_t index = u32(6);
                Count(index < strings_.size() ? strings_[index] : 0);
            }
            break;
        case 0x0207:  // STRING
            inTable_ = false;
            if (body_.size() >= 2)
                Count(u16(0));
            break;
        default:
            inTable_ = false;
            break;
        }
        return true;
    }

    void Count(uint64_t textBytes)
    {
        work_.textBytes = work_.textBytes > UINT64_MAX - textBytes ? UINT64_MAX : work_.textBytes + textBytes;
    }

    // The strings of the table in the body from at; a continuation that
    // goes on with a string's characters starts with their width.
    void Strings(size_t at, bool continued)
    {
        if (continued && state_ == State::Chars && left_ > 0 && at < body_.size())
            wide_ = body_[at++] & 1;
        while (at < body_.size()) {
            switch (state_) {
            case State::Header:
                fields_.push_back(body_[at++]);
                if (fields_.size() == 3) {
                    left_ = fields_[0] | fields_[1] << 8;
                    wide_ = fields_[2] & 1;
                    rich_ = fields_[2] & 8;
                    ext_ = fields_[2] & 4;
                    chars_ = static_cast<uint32_t>(left_);
                    fields_.clear();
                    state_ = rich_ || ext_ ? State::Sizes : State::Chars;
                    need_ = (rich_ ? 2 : 0) + (ext_ ? 4 : 0);
                }
                break;
            case State::Sizes:
                fields_.push_back(body_[at++]);
                if (fields_.size() == need_) {
                    trailing_ = rich_ ? 4 * uint64_t(fields_[0] | fields_[1] << 8) : 0;
                    if (ext_) {
                        const size_t e = rich_ ? 2 : 0;
                        trailing_ += uint64_t(fields_[e] | fields_[e + 1] << 8 | fields_[e + 2] << 16) |
                                     uint64_t(fields_[e + 3]) << 24;
                    }
                    fields_.clear();
                    state_ = State::Chars;
                }
                break;
            case State::Chars: {
                const size_t width = wide_ ? 2 : 1;
                const uint64_t take = std::min<uint64_t>(left_, (body_.size() - at) / width);
                at += size_t(take * width);
                left_ -= take;
                if (left_ > 0) {
                    at = body_.size();  // the rest comes in a continuation
                    break;
                }
                if (strings_.size() < kWorkbookCellsMax)
                    strings_.push_back(chars_);
                state_ = trailing_ > 0 ? State::Trailing : State::Header;
                break;
            }
            case State::Trailing: {
                const uint64_t skip = std::min<uint64_t>(trailing_, body_.size() - at);
                at += size_t(skip);
                trailing_ -= skip;
                if (trailing_ == 0)
                    state_ = State::Header;
                break;
            }
            }
        }
    }

    enum class State { Header, Sizes, Chars, Trailing };
    WorkbookWork& work_;
    std::vector<uint8_t> header_;
    std::vector<uint8_t> body_;
    uint16_t type_ = 0;
    size_t length_ = 0;
    bool inTable_ = false;
    std::vector<uint32_t> strings_;  // the characters of each shared string
    State state_ = State::Header;
    std::vector<uint8_t> fields_;
    size_t need_ = 0;
    uint64_t left_ = 0;
    uint32_t chars_ = 0;
    uint64_t trailing_ = 0;
    bool wide_ = false;
    bool rich_ = false;
    bool ext_ = false;
};

bool EndsWith(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

WorkbookWork DeclaredWorkbookWork(const std::string& path)
{
    WorkbookWork work;
    ZipArchiveFile zip(path);
    if (zip.entries.empty()) {
        BiffTextScan scan(work);
        ReadBinaryWorkbookStream(path, kWorkbookInflatedMax,
                                 [&](const uint8_t* data, size_t n) { return scan.Take(data, n); });
        return work;
    }
    SharedStringScan shared;
    for (const ZipEntry& e : zip.entries)
        if (e.name == "xl/sharedStrings.xml")
            shared.Run(zip, e, kWorkbookInflatedMax);
    for (const ZipEntry& e : zip.entries) {
        if (e.name.rfind("xl/worksheets/", 0) == 0 && EndsWith(e.name, ".xml")) {
            XlsxSheetScan scan(work, shared);
            scan.Run(zip, e, kWorkbookInflatedMax);
        } else if (e.name == "content.xml") {
            OdsContentScan scan(work);
            scan.Run(zip, e, kWorkbookInflatedMax);
        }
    }
    return work;
}

std::string WorkbookWorkTooLarge(const std::string& path)
{
    const WorkbookWork work = DeclaredWorkbookWork(path);
    char text[200];
    if (work.cells > kWorkbookCellsMax)
        std::snprintf(text, sizeof text, kWorkbookTooManyCells, work.cells, kWorkbookCellsMax);
    else if (work.textBytes > kWorkbookTextMax)
        std::snprintf(text, sizeof text, kWorkbookTooMuchText, work.textBytes, kWorkbookTextMax);
    else
        return std::string();
    return text;
}
