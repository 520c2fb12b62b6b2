#include "spreadsheet/WorkbookWork.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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
