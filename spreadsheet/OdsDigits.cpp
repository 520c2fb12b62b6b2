/*
 * Puts back the digits an office program drops when it writes numbers into an ods or xlsx. A
 * SheetValueLog gathers doubles, from arrays as they are written or from a file scanned by a Log
 * function. A Keep function then copies the archive to another file and replaces each number that
 * is close to its logged value but not equal to it. The XML runs in pieces through a TagStream,
 * whose subclasses follow the cell position and serve both for logging and for rewriting. The log
 * must be filled first, and its cells are matched by sheet, column and row, all counted from 0.
 */
#include "spreadsheet/OdsDigits.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include <zlib.h>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "spreadsheet/WorkbookZip.h"

void SheetValueLog::WriteLine(const Arry& values, int column, int row, bool asColumn)
{
    // Anything but a filled one-dimensional array is passed over and leaves no block.
    if (values.Rank() != 1 || values.GetSize1D() == 0)
        return;
    Arry d;
    d.InitCopy(values, ArryElemType::Double, 0);
    Block b;
    b.sheet = sheet_;
    b.column = column;
    b.row = row;
    const int64_t n = d.GetSize1D();
    // A line is stored as a block of one row or one column, so Find needs no separate case for it.
    b.columns = asColumn ? 1 : n;
    b.rows = asColumn ? n : 1;
    b.values.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i)
        b.values[size_t(i)] = d.GetDouble1D(uint32_t(i));
    blocks_.push_back(std::move(b));
}

// Returns the number of columns logged, 0 when the array does not have two dimensions.
int SheetValueLog::WriteMatrix(const Arry& values, int column, int row)
{
    if (values.Rank() != 2)
        return 0;
    Arry d;
    d.InitCopy(values, ArryElemType::Double, 0);
    Block b;
    b.sheet = sheet_;
    b.column = column;
    b.row = row;
    // Dimension 0 of the array is the columns and dimension 1 the rows, the other way round from
    // CellArray. The block is stored row by row: with 3 columns, the element at column 1, row 2
    // goes to 2 * 3 + 1 = 7.
    b.columns = d.GetDimSize(0);
    b.rows = d.GetDimSize(1);
    b.values.resize(size_t(b.columns * b.rows));
    for (int64_t r = 0; r < b.rows; ++r)
        for (int64_t c = 0; c < b.columns; ++c) {
            const uint32_t at[2] = {uint32_t(c), uint32_t(r)};
            // Reading the address as a double holds only because d was copied with element type
            // Double.
            b.values[size_t(r * b.columns + c)] = *reinterpret_cast<const double*>(d.ElemAddress(at, 1));
        }
    const int columns = static_cast<int>(b.columns);
    blocks_.push_back(std::move(b));
    return columns;
}

void SheetValueLog::Keep(int sheet, int64_t column, int64_t row, double value)
{
    // Once kMostKept cells are held nothing more is taken, not even a new value for a cell already
    // in the map; this bounds the memory a large file can use.
    if (kept_.size() < kMostKept)
        kept_[std::make_tuple(sheet, column, row)] = value;
}

bool SheetValueLog::Find(int sheet, int64_t column, int64_t row, double& value) const
{
    // The later write into a cell is the one the office keeps.
    for (auto b = blocks_.rbegin(); b != blocks_.rend(); ++b) {
        // Start positions are inclusive and ends exclusive, all relative to the sheet.
        if (b->sheet != sheet || column < b->column || row < b->row || column >= b->column + b->columns ||
            row >= b->row + b->rows)
            continue;
        // For a block at column 2, row 5 with 3 columns, the cell at column 4, row 6 is at (6 - 5)
        // * 3 + (4 - 2) = 5.
        value = b->values[size_t((row - b->row) * b->columns + (column - b->column))];
        return true;
    }
    // Values scanned from a file count only where no written block covers the cell. When neither
    // has it, value stays untouched.
    const auto kept = kept_.find(std::make_tuple(sheet, column, row));
    if (kept == kept_.end())
        return false;
    value = kept->second;
    return true;
}

namespace {

// The attribute's value within the tag's text; npos when it has none.
size_t AttributeAt(const std::string& tag, const char* name, size_t& length)
{
    // The blank in front keeps a short name such as "t" from matching the end of a longer one, and
    // the equals sign keeps "office:value" from matching "office:value-type".
    const std::string key = std::string(" ") + name + "=\"";
    size_t at = tag.find(key);
    if (at == std::string::npos) {
        const std::string other = std::string(" ") + name + "='";
        at = tag.find(other);
        if (at == std::string::npos)
            return std::string::npos;
    }
    // Both keys have the same length, so this fits either kind of quote, and tag[at - 1] is the
    // quote that has to close the value.
    at += key.size();
    const size_t end = tag.find(tag[at - 1], at);
    if (end == std::string::npos)
        return std::string::npos;
    length = end - at;
    return at;
}

// A repeat that is missing, zero, negative or no number counts as 1, so the position moves on by
// at least one for every cell or row.
int64_t RepeatOf(const std::string& tag, const char* name)
{
    size_t length = 0;
    const size_t at = AttributeAt(tag, name, length);
    if (at == std::string::npos)
        return 1;
    const long long n = std::atoll(tag.substr(at, length).c_str());
    return n > 0 ? n : 1;
}

// The element's name in a tag's text ("<name ..." or "</name>").
std::string TagName(const std::string& tag)
{
    const size_t from = tag[1] == '/' ? 2 : 1;
    size_t to = from;
    while (to < tag.size() && tag[to] != ' ' && tag[to] != '>' && tag[to] != '/' && tag[to] != '\t' &&
           tag[to] != '\n' && tag[to] != '\r')
        ++to;
    return tag.substr(from, to - from);
}

// The element's name in a start or end tag (its local part when local),
// whether it ends the element and whether it is empty; false for a
// comment, a declaration or an instruction.
bool ElementTag(const std::string& tag, bool local, std::string& name, bool& closing, bool& empty)
{
    // The length test also makes the reads of tag[1] and of the last character but one valid; the
    // shortest element is "<a>".
    if (tag.size() < 3 || tag[1] == '!' || tag[1] == '?')
        return false;
    closing = tag[1] == '/';
    empty = tag[tag.size() - 2] == '/';
    name = TagName(tag);
    if (const size_t colon = name.find(':'); local && colon != std::string::npos)
        name.erase(0, colon + 1);
    return true;
}

// The number does not read back from its 15 significant digits, or is
// one of the small ones the office writes with fewer.
bool ShortenedByTheOffice(double value)
{
    // This range counts as shortened without a look at the digits. Outside it the round trip
    // decides: 0.30000000000000004 prints as 0.3, which reads back as another double, while 0.1
    // comes back unchanged.
    if (std::fabs(value) >= 1e-15 && std::fabs(value) < 1e-6)
        return true;
    char digits[40];
    std::snprintf(digits, sizeof digits, "%.15g", value);
    return std::strtod(digits, nullptr) != value;
}

// An XML part read piece by piece: each tag is looked at whole (and may be
// written otherwise), the text between tags passes as it is.
class TagStream {
public:
    explicit TagStream(std::function<bool(const char*, size_t)> out) : out_(std::move(out)) {}
    virtual ~TagStream() = default;

    // Handles every whole tag received so far and keeps an unfinished one, from its '<', for the
    // next call. With the pieces "<v>1.5</" and "v>", the first call passes on "<v>" and "1.5" and
    // keeps "</"; the second completes "</v>". A false from the output or from Text ends the
    // reading.
    bool Take(const char* data, size_t n)
    {
        pending_.append(data, n);
        size_t at = 0;
        for (;;) {
            const size_t open = pending_.find('<', at);
            if (open == std::string::npos) {
                if (!Text(pending_.data() + at, pending_.size() - at))
                    return false;
                at = pending_.size();
                break;
            }
            if (open > at && !Text(pending_.data() + at, open - at))
                return false;
            const size_t end = TagEnd(open);
            if (end == std::string::npos) {
                at = open;
                break;
            }
            std::string tag = pending_.substr(open, end - open);
            // Look may change the tag's length; end still fits because it is an index into
            // pending_, which is not changed here.
            Look(tag);
            if (!Emit(tag.data(), tag.size()))
                return false;
            at = end;
        }
        // Handled text is dropped once, after the loop, so the indices used inside it stay valid.
        pending_.erase(0, at);
        return true;
    }
    // To be called after the last piece: a rest in pending_ means the XML broke off inside a tag.
    bool Finish() { return pending_.empty(); }

private:
    // The end of the markup starting at open (one past it); npos when it
    // has not come whole yet.
    size_t TagEnd(size_t open) const
    {
        const auto after = [&](const char* marker) {
            const size_t at = pending_.find(marker, open);
            return at == std::string::npos ? at : at + std::strlen(marker);
        };
        // Comments and CDATA sections may hold '>' and single quotes, so they are searched for
        // their own end marker before the general scan gets to see them.
        if (pending_.compare(open, 4, "<!--") == 0)
            return after("-->");
        if (pending_.compare(open, 9, "<![CDATA[") == 0)
            return after("]]>");
        // A comment or section whose start has not come whole yet.
        if (pending_.size() - open < 9 && pending_.compare(open, 2, "<!") == 0)
            return std::string::npos;
        // A '>' inside a quoted value does not end the tag, as in <a b="x>y">. The quote state is
        // not kept between calls; an unfinished tag is scanned again from its start.
        char quote = 0;
        for (size_t i = open + 1; i < pending_.size(); ++i) {
            const char c = pending_[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i + 1;
            }
        }
        return std::string::npos;
    }

protected:
    bool Emit(const char* data, size_t n) { return n == 0 || out_(data, n); }
    virtual void Look(std::string& tag) = 0;
    // The text between tags, as it comes.
    virtual bool Text(const char* data, size_t n) { return Emit(data, n); }

private:
    std::function<bool(const char*, size_t)> out_;
    std::string pending_;
};

// The content of an ods: the positions of the cells follow the tables,
// rows and cells with their repeats.
class ContentDigits : public TagStream {
public:
    // kept, where given, logs the shortened numbers found instead.
    ContentDigits(const SheetValueLog& log, SheetValueLog* kept, std::function<bool(const char*, size_t)> out)
        : TagStream(std::move(out)), log_(log), kept_(kept)
    {
    }

private:
    // While a cell's tag is looked at, row_ and column_ name the first cell it stands for. Columns
    // therefore advance after the cell and rows at the end of the row.
    void Look(std::string& tag) override
    {
        std::string name;
        bool closing = false;
        bool empty = false;
        if (!ElementTag(tag, false, name, closing, empty))
            return;
        if (name == "table:table") {
            if (!closing) {
                ++table_;
                row_ = 0;
            }
        } else if (name == "table:table-row") {
            if (closing) {
                // A row at index 4 repeated 3 times puts the next row at 7.
                row_ += rowRepeat_;
            } else {
                rowRepeat_ = RepeatOf(tag, "table:number-rows-repeated");
                column_ = 0;
                // A row written as a single empty tag has no end tag to advance the position
                // later.
                if (empty)
                    row_ += rowRepeat_;
            }
        } else if (!closing && (name == "table:table-cell" || name == "table:covered-table-cell")) {
            const int64_t repeat = RepeatOf(tag, "table:number-columns-repeated");
            // Covered cells carry no number to restore but still take up columns.
            if (name == "table:table-cell")
                Restore(tag, repeat);
            column_ += repeat;
        }
    }

    // A float cell's value written again when it reads back as another
    // number than the one logged for each cell it stands for.
    void Restore(std::string& tag, int64_t repeat)
    {
        // The tag is left as it is on every early return below, starting with cells whose type is
        // not one of the three numeric ones.
        size_t length = 0;
        const size_t type = AttributeAt(tag, "office:value-type", length);
        if (type == std::string::npos || (tag.compare(type, length, "float") != 0 &&
                                          tag.compare(type, length, "percentage") != 0 &&
                                          tag.compare(type, length, "currency") != 0))
            return;
        const size_t at = AttributeAt(tag, "office:value", length);
        // The loops below visit each repeated cell, so wide fills are skipped: 1024 columns in 4
        // repeated rows make 4096 and are still handled, one more column is not.
        if (at == std::string::npos || repeat * rowRepeat_ > 4096)
            return;
        double written = 0;
        const char* text = tag.data() + at;
        if (std::from_chars(text, text + length, written).ec != std::errc())
            return;
        if (kept_) {
            // The numbers the office writes shorter than they are: in 15
            // significant digits, fewer for the smallest. A formula's
            // result is the office's own.
            size_t formula = 0;
            if (AttributeAt(tag, "table:formula", formula) == std::string::npos && std::isfinite(written) &&
                written != 0 && ShortenedByTheOffice(written))
                for (int64_t r = 0; r < rowRepeat_; ++r)
                    for (int64_t c = 0; c < repeat; ++c)
                        kept_->Keep(table_ - 1, column_ + c, row_ + r, written);
            // Logging ends here, before log_ is read or the tag is changed.
            return;
        }
        double wanted = 0;
        for (int64_t r = 0; r < rowRepeat_; ++r)
            for (int64_t c = 0; c < repeat; ++c) {
                double v = 0;
                // One tag stands for all its repeated cells, so it can be rewritten only when each
                // of them is logged with the same value. The first cell has nothing to compare
                // with yet.
                if (!log_.Find(table_ - 1, column_ + c, row_ + r, v) || (r + c > 0 && v != wanted))
                    return;
                wanted = v;
            }
        // Only a number the office shortened: the same one to its digits.
        if (!std::isfinite(wanted) || written == wanted ||
            std::fabs(written - wanted) > 1e-6 * std::fabs(wanted))
            return;
        // Written 0.3 and logged 0.30000000000000004 get here, while written 0.31 against logged
        // 0.3 counts as another number and stays. A logged zero allows no difference at all, so it
        // never replaces anything.
        char digits[40];
        // Without a precision, to_chars gives the shortest digits that read back as exactly this
        // double.
        const auto result = std::to_chars(digits, digits + sizeof digits, wanted);
        if (result.ec != std::errc())
            return;
        tag.replace(at, length, digits, size_t(result.ptr - digits));
    }

    const SheetValueLog& log_;
    // Not null selects logging, null selects rewriting.
    SheetValueLog* kept_;
    // Counts the tables begun, so the index of the current sheet is table_ - 1.
    int table_ = 0;
    int64_t row_ = 0;
    // Set at the row's start tag and needed until its end tag, for the cells as well as for the
    // advance.
    int64_t rowRepeat_ = 1;
    int64_t column_ = 0;
};

// "B3" as column 1, row 2; false when the text is no cell reference.
bool CellReference(const std::string& ref, int64_t& column, int64_t& row)
{
    size_t i = 0;
    column = 0;
    // Letters are digits of base 26 with A as 1: "AB" gives 1 * 26 + 2 = 28, index 27 after the
    // decrement below. A fourth letter is left for the row loop, which refuses it.
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 3; ++i)
        column = column * 26 + (ref[i] - 'A' + 1);
    if (i == 0 || i == ref.size())
        return false;
    row = 0;
    for (; i < ref.size(); ++i) {
        // The bound is tested before the multiplication, so a long run of digits fails instead of
        // overflowing.
        if (ref[i] < '0' || ref[i] > '9' || row > 10000000)
            return false;
        row = row * 10 + (ref[i] - '0');
    }
    // Rows count from 1 in a reference, so "A0" names no cell.
    if (row == 0)
        return false;
    --column;
    --row;
    return true;
}

// A worksheet of an xlsx: the numbers of its cells (no formula results),
// by their references. kept, where given, logs the numbers the office
// writes shorter; else each such number is written again in the shortest
// digits of the logged value.
class SheetDigits : public TagStream {
public:
    SheetDigits(int sheet, const SheetValueLog& log, SheetValueLog* kept, std::function<bool(const char*, size_t)> out)
        : TagStream(std::move(out)), sheet_(sheet), log_(log), kept_(kept)
    {
    }

private:
    // The tags drive a small state: the start of c decides whether the cell matters, f marks a
    // formula, the start of v begins collecting text and its end releases it. This relies on f
    // standing before v in the cell.
    void Look(std::string& tag) override
    {
        std::string name;
        bool closing = false;
        bool empty = false;
        if (!ElementTag(tag, true, name, closing, empty))
            return;
        if (name == "c") {
            inValue_ = false;
            if (closing || empty) {
                cell_ = false;
                return;
            }
            size_t length = 0;
            const size_t type = AttributeAt(tag, "t", length);
            // A cell without a type is a number; with others, such as "s" for a shared string, the
            // content of v is no number to restore.
            const bool number = type == std::string::npos || (length == 1 && tag[type] == 'n');
            const size_t ref = AttributeAt(tag, "r", length);
            // When the reference cannot be read, column_ and row_ may be half set, but cell_ is
            // then false and keeps them from being used.
            cell_ = number && ref != std::string::npos && CellReference(tag.substr(ref, length), column_, row_);
            formula_ = false;
        } else if (name == "f" && cell_) {
            formula_ = true;
        } else if (name == "v" && cell_ && !formula_) {
            if (!closing && !empty) {
                inValue_ = true;
                value_.clear();
            } else if (closing && inValue_) {
                inValue_ = false;
                // Take sends the tag out only after Look returns, so the text held back lands
                // right in front of the end tag.
                tag.insert(0, Restored());
            }
        }
    }

    // A value may arrive in several pieces, so it is collected until its end tag instead of being
    // passed on. More than 64 characters make Take fail, and with it the whole log or rewrite.
    bool Text(const char* data, size_t n) override
    {
        if (!inValue_)
            return Emit(data, n);
        if (value_.size() + n > 64)
            return false;
        value_.append(data, n);
        return true;
    }

    // The value's text as it stays or is written again.
    std::string Restored()
    {
        // The collected text comes back unchanged when it is no finite number, when logging, or
        // when the log has no close but different value for the cell. The closeness test is the
        // one ContentDigits uses.
        double written = 0;
        const char* text = value_.data();
        if (std::from_chars(text, text + value_.size(), written).ec != std::errc() || !std::isfinite(written))
            return value_;
        if (kept_) {
            if (written != 0 && ShortenedByTheOffice(written))
                kept_->Keep(sheet_, column_, row_, written);
            return value_;
        }
        double wanted = 0;
        if (!log_.Find(sheet_, column_, row_, wanted) || !std::isfinite(wanted) || written == wanted ||
            std::fabs(written - wanted) > 1e-6 * std::fabs(wanted))
            return value_;
        char digits[40];
        const auto result = std::to_chars(digits, digits + sizeof digits, wanted);
        return result.ec == std::errc() ? std::string(digits, result.ptr) : value_;
    }

    int sheet_;
    const SheetValueLog& log_;
    SheetValueLog* kept_;
    // Inside a numeric cell whose reference could be read.
    bool cell_ = false;
    bool formula_ = false;
    bool inValue_ = false;
    int64_t column_ = 0;
    int64_t row_ = 0;
    std::string value_;
};

// The whole inflated text of a small part (the workbook, its relations).
std::string PartText(ZipArchiveFile& zip, const std::string& name)
{
    // Stays empty when the archive has no such part or lists it with more than 16 MiB inflated.
    std::string text;
    for (const ZipEntry& e : zip.entries)
        if (e.name == name && e.inflated <= (uint64_t(16) << 20))
            InflateZipEntry(zip.in, zip.size, e, e.inflated, [&](const char* data, size_t n) {
                text.append(data, n);
                return true;
            });
    return text;
}

// The tags of one element's name (its local part) in a part's text.
std::vector<std::string> TagsNamed(const std::string& text, const char* local)
{
    std::vector<std::string> tags;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        const size_t end = text.find('>', at);
        if (end == std::string::npos)
            break;
        const std::string tag = text.substr(at, end + 1 - at);
        std::string name;
        bool closing = false;
        bool empty = false;
        // End tags are left out, so each element gives one tag, in document order; the sheet
        // numbers depend on that order.
        if (ElementTag(tag, true, name, closing, empty) && !closing && name == local)
            tags.push_back(tag);
    }
    return tags;
}

// An attribute's value whatever its prefix ("r:id" for ":id").
std::string AnyPrefixAttribute(const std::string& tag, const char* suffix)
{
    // From each hit the search goes back to the blank before it to get the full name. In
    // r:id="rId3" the suffix ":id" leads to the name "r:id" and the result "rId3". A hit that is
    // no attribute name is passed over.
    for (size_t at = tag.find(suffix); at != std::string::npos; at = tag.find(suffix, at + 1)) {
        size_t b = at;
        while (b > 0 && tag[b - 1] != ' ' && tag[b - 1] != '\t' && tag[b - 1] != '\n' && tag[b - 1] != '\r')
            --b;
        size_t length = 0;
        const std::string name = tag.substr(b, at + std::strlen(suffix) - b);
        const size_t value = AttributeAt(tag, name.c_str(), length);
        if (value != std::string::npos)
            return tag.substr(value, length);
    }
    return std::string();
}

// The worksheets' part names of an xlsx in the order of its sheets.
std::vector<std::string> XlsxSheetParts(ZipArchiveFile& zip)
{
    std::map<std::string, std::string> targets;
    for (const std::string& tag : TagsNamed(PartText(zip, "xl/_rels/workbook.xml.rels"), "Relationship")) {
        size_t length = 0;
        const size_t id = AttributeAt(tag, "Id", length);
        // Taken now because the next AttributeAt call overwrites length.
        const std::string idText = id == std::string::npos ? std::string() : tag.substr(id, length);
        const size_t target = AttributeAt(tag, "Target", length);
        if (id == std::string::npos || target == std::string::npos)
            continue;
        const std::string path = tag.substr(target, length);
        // A target with a leading slash starts at the archive's root, and entry names carry no
        // such slash. Others are relative to xl/: "worksheets/sheet1.xml" becomes
        // "xl/worksheets/sheet1.xml".
        targets[idText] = !path.empty() && path[0] == '/' ? path.substr(1) : "xl/" + path;
    }
    std::vector<std::string> parts;
    for (const std::string& tag : TagsNamed(PartText(zip, "xl/workbook.xml"), "sheet")) {
        const auto target = targets.find(AnyPrefixAttribute(tag, ":id"));
        // A sheet without a known target still takes a place, so that the index in parts stays the
        // sheet's number.
        parts.push_back(target == targets.end() ? std::string() : target->second);
    }
    return parts;
}

// Zip fields are little-endian, so the bytes are put one by one whatever the machine's order; bits
// above the lowest 16 are dropped.
void PutU16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void PutU32(std::string& s, uint32_t v)
{
    // The low half goes first: 0x02014b50 comes out as the bytes 50 4B 01 02.
    PutU16(s, v & 0xFFFF);
    PutU16(s, v >> 16);
}

// A zip archive written entry by entry into an open file.
class ZipOut {
public:
    explicit ZipOut(int fd) : fd_(fd) {}

    bool Write(const char* data, size_t n)
    {
        while (n > 0) {
            // A write may take fewer bytes than asked for, so the rest is offered again.
            const ssize_t w = ::write(fd_, data, n);
            if (w <= 0)
                return false;
            data += w;
            n -= size_t(w);
            offset_ += uint64_t(w);
        }
        // Offsets in the headers have 32 bits, so an archive that grows beyond them fails here.
        return offset_ < 0xFFFFFFFFull;
    }
    // A local header; its check sum and sizes may be patched in later.
    bool Begin(const std::string& name, uint16_t method, uint32_t crc, uint32_t packed, uint32_t size)
    {
        // The offset is noted before the header is written, as the directory at the end must point
        // to the header's first byte.
        Entry e{name, method, crc, packed, size, uint32_t(offset_)};
        entries_.push_back(e);
        std::string h;
        PutU32(h, kZipLocalHeader);
        PutU16(h, 20);
        PutU16(h, 0);
        PutU16(h, method);
        PutU16(h, 0);
        // A DOS date of month 1 (1 << 5) and day 1, together 0x21; a month or day of zero would be
        // no date.
        PutU16(h, 0x21);
        PutU32(h, crc);
        PutU32(h, packed);
        PutU32(h, size);
        PutU16(h, uint32_t(name.size()));
        PutU16(h, 0);
        h += name;
        return Write(h.data(), h.size());
    }
    // Works on the entry begun last, so it has to run before the next Begin. The entry is updated
    // too, because End repeats the same numbers in the directory.
    bool Patch(uint32_t crc, uint32_t packed, uint32_t size)
    {
        Entry& e = entries_.back();
        e.crc = crc;
        e.packed = packed;
        e.size = size;
        std::string p;
        PutU32(p, crc);
        PutU32(p, packed);
        PutU32(p, size);
        // The check sum follows 4 + 5 * 2 = 14 bytes of the local header. pwrite leaves the file
        // position alone, so later writes go on at the end.
        return ::pwrite(fd_, p.data(), p.size(), off_t(e.local) + 14) == ssize_t(p.size());
    }
    bool End()
    {
        const uint64_t start = offset_;
        std::string d;
        for (const Entry& e : entries_) {
            PutU32(d, 0x02014b50);
            PutU16(d, 20);
            PutU16(d, 20);
            PutU16(d, 0);
            PutU16(d, e.method);
            PutU16(d, 0);
            PutU16(d, 0x21);
            PutU32(d, e.crc);
            PutU32(d, e.packed);
            PutU32(d, e.size);
            PutU16(d, uint32_t(e.name.size()));
            PutU16(d, 0);
            PutU16(d, 0);
            PutU16(d, 0);
            PutU16(d, 0);
            PutU32(d, 0);
            PutU32(d, e.local);
            d += e.name;
        }
        // Taken before the end record is appended to the same string, since it must cover the
        // directory alone.
        const uint32_t directory = uint32_t(d.size());
        PutU32(d, 0x06054b50);
        PutU16(d, 0);
        PutU16(d, 0);
        PutU16(d, uint32_t(entries_.size()));
        PutU16(d, uint32_t(entries_.size()));
        PutU32(d, directory);
        PutU32(d, uint32_t(start));
        PutU16(d, 0);
        // The number of entries has to fit the 16-bit fields above.
        return entries_.size() < 0xFFFF && Write(d.data(), d.size());
    }
    uint64_t Offset() const { return offset_; }

private:
    struct Entry {
        std::string name;
        uint16_t method;
        uint32_t crc;
        uint32_t packed;
        uint32_t size;
        uint32_t local;
    };
    int fd_;
    uint64_t offset_ = 0;
    std::vector<Entry> entries_;
};

// The entry's stored bytes copied as they are.
bool CopyEntry(ZipArchiveFile& zip, const ZipEntry& e, ZipOut& out)
{
    const std::vector<uint8_t> local = ReadZipBytes(zip.in, e.local, 30);
    if (local.size() < 30 || GetU32LE(local.data()) != kZipLocalHeader)
        return false;
    // The data starts after the 30 fixed bytes, the name and the extra field. Both lengths are
    // read from the local header itself, as its extra field may differ from the one in the
    // directory.
    uint64_t at = uint64_t(e.local) + 30 + GetU16LE(&local[26]) + GetU16LE(&local[28]);
    // Check sum and sizes are known from the entry list, so this header is complete at once and
    // needs no Patch.
    if (e.inflated > 0xFFFFFFFFull ||
        !out.Begin(e.name, e.method, e.crc, e.packed, static_cast<uint32_t>(e.inflated)))
        return false;
    for (uint32_t left = e.packed; left > 0;) {
        // Copying at most 1 MiB at a time bounds the memory for large entries.
        const size_t n = std::min<uint32_t>(left, 1 << 20);
        const std::vector<uint8_t> bytes = ReadZipBytes(zip.in, at, n);
        if (bytes.size() != n || !out.Write(reinterpret_cast<const char*>(bytes.data()), n))
            return false;
        at += n;
        left -= uint32_t(n);
    }
    return true;
}

using StreamMaker =
    std::function<std::unique_ptr<TagStream>(std::function<bool(const char*, size_t)> out)>;

// The part read, its digits restored and deflated into the archive.
bool RewritePart(ZipArchiveFile& zip, const ZipEntry& e, ZipOut& out, const StreamMaker& make)
{
    // Check sum and sizes are unknown until the text has gone through, so zeros hold their place
    // until Patch.
    if (!out.Begin(e.name, 8, 0, 0, 0))
        return false;
    // Taken after the header, so that packed below counts the deflated bytes only.
    const uint64_t start = out.Offset();
    z_stream z{};
    // Negative window bits give raw deflate data without the zlib wrapper, as a zip entry
    // requires.
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    uLong crc = crc32(0, nullptr, 0);
    uint64_t size = 0;
    bool ok = true;
    std::vector<char> buffer(size_t(1) << 16);
    const auto deflateSome = [&](const char* data, size_t n, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = static_cast<uInt>(n);
        // A full output buffer means deflate may hold more, so it is called until some room is
        // left over. A call that finds nothing to do reports a buffer error, which is harmless;
        // only a stream error counts.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = static_cast<uInt>(buffer.size());
            const int status = deflate(&z, flush);
            if (status == Z_STREAM_ERROR)
                return false;
            if (!out.Write(buffer.data(), buffer.size() - z.avail_out))
                return false;
        } while (z.avail_out == 0);
        return true;
    };
    // Check sum and size are taken from the text after the rewriting, since that is what the new
    // entry holds.
    const std::unique_ptr<TagStream> digits = make([&](const char* data, size_t n) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n));
        size += n;
        return deflateSome(data, n, Z_NO_FLUSH);
    });
    const bool read = InflateZipEntry(zip.in, zip.size, e, e.inflated, [&](const char* data, size_t n) {
        ok = digits->Take(data, n);
        return ok;
    });
    // The deflate stream is finished only when the whole part was read and no tag was left open.
    ok = ok && read && digits->Finish() && deflateSome(nullptr, 0, Z_FINISH);
    // Reached on success and failure alike, as nothing returns between deflateInit2 and here.
    deflateEnd(&z);
    const uint64_t packed = out.Offset() - start;
    return ok && size <= 0xFFFFFFFFull && packed <= 0xFFFFFFFFull &&
           out.Patch(static_cast<uint32_t>(crc), static_cast<uint32_t>(packed), static_cast<uint32_t>(size));
}

}  // namespace

bool LogOdsValues(const std::string& path, SheetValueLog& log)
{
    ZipArchiveFile zip(path);
    for (const ZipEntry& e : zip.entries) {
        if (e.name != "content.xml")
            continue;
        // The same log is passed as source and target; in logging mode only the target is used.
        // The rewritten text is not wanted, so the output just accepts it.
        ContentDigits digits(log, &log, [](const char*, size_t) { return true; });
        return InflateZipEntry(zip.in, zip.size, e, e.inflated,
                               [&](const char* data, size_t n) { return digits.Take(data, n); }) &&
               digits.Finish();
    }
    return false;
}

namespace {

// The archive at from written into to, the parts make gives a stream for
// rewritten (a deflated part only), every other one copied as it is; false
// unless a part was rewritten and to was written whole.
bool RewriteArchive(ZipArchiveFile& zip, const std::string& to,
                    const std::function<StreamMaker(const ZipEntry&)>& streamFor)
{
    // Tested before the open, which would empty the target even with nothing to copy.
    if (zip.entries.empty())
        return false;
    // There is no O_CREAT, so the target must exist already. It is emptied here while the source
    // is still to be read, so the two must be different files.
    const int fd = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    ZipOut out(fd);
    bool ok = true;
    bool rewritten = false;
    for (const ZipEntry& e : zip.entries) {
        if (!ok)
            break;
        // An empty StreamMaker means copy. Only method 8, deflate, is offered for rewriting.
        const StreamMaker make = e.method == 8 ? streamFor(e) : StreamMaker();
        if (make) {
            rewritten = true;
            ok = RewritePart(zip, e, out, make);
        } else {
            ok = CopyEntry(zip, e, out);
        }
    }
    // The directory is written only after every entry succeeded and at least one was rewritten;
    // fsync makes success mean that the data has reached the storage.
    ok = ok && rewritten && out.End() && ::fsync(fd) == 0;
    // close comes first so that the descriptor is released after a failure too, and its own error
    // also counts.
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool KeepOdsDigits(const std::string& from, const std::string& to, const SheetValueLog& log)
{
    ZipArchiveFile zip(from);
    return RewriteArchive(zip, to, [&](const ZipEntry& e) -> StreamMaker {
        if (e.name != "content.xml")
            return StreamMaker();
        // The captured log outlives this maker, which is used only while RewriteArchive runs. The
        // null makes the stream rewrite instead of log.
        return [&](std::function<bool(const char*, size_t)> out) {
            return std::make_unique<ContentDigits>(log, nullptr, std::move(out));
        };
    });
}

bool LogXlsxValues(const std::string& path, SheetValueLog& log)
{
    ZipArchiveFile zip(path);
    const std::vector<std::string> parts = XlsxSheetParts(zip);
    // A workbook in which no sheets are found counts as a failure.
    bool ok = !parts.empty();
    for (size_t sheet = 0; sheet < parts.size(); ++sheet)
        for (const ZipEntry& e : zip.entries) {
            // Sheets whose part is unknown are skipped without making the result false.
            if (parts[sheet].empty() || e.name != parts[sheet])
                continue;
            SheetDigits digits(static_cast<int>(sheet), log, &log, [](const char*, size_t) { return true; });
            // The earlier result is tested last, so a sheet that failed does not keep the
            // following ones from being logged.
            ok = InflateZipEntry(zip.in, zip.size, e, e.inflated,
                                 [&](const char* data, size_t n) { return digits.Take(data, n); }) &&
                 digits.Finish() && ok;
        }
    return ok;
}

bool KeepXlsxDigits(const std::string& from, const std::string& to, const SheetValueLog& log)
{
    ZipArchiveFile zip(from);
    const std::vector<std::string> parts = XlsxSheetParts(zip);
    return RewriteArchive(zip, to, [&](const ZipEntry& e) -> StreamMaker {
        const auto at = std::find(parts.begin(), parts.end(), e.name);
        // Unresolved sheets are empty strings in parts, so an entry with an empty name would match
        // one of them.
        if (e.name.empty() || at == parts.end())
            return StreamMaker();
        const int sheet = static_cast<int>(at - parts.begin());
        // sheet is captured by value because the maker is called after this lambda has returned
        // and its local is gone.
        return [&log, sheet](std::function<bool(const char*, size_t)> out) {
            return std::make_unique<SheetDigits>(sheet, log, nullptr, std::move(out));
        };
    });
}
