// TextColumnReader: the column and triple layouts of the text import, line by
// line into arrays that grow by an estimate from the file's length and then
// by doubling, up to the arrays' largest count.
#include "data/TextColumnReader.h"

#include <algorithm>
#include <cstdio>

#include "base/Arry.h"
#include "data/AsciiFile.h"
#include "data/TextImportSettings.h"

namespace {

// Collects the wanted columns of a text file in one Double array each. BeginColumns or
// BeginTriples sets up the columns, Step then reads a limited number of lines per call until it
// stops returning More, and TakeArrays hands the result over. Column numbers count from 1, and a 0
// in columns_ marks a slot without an array. A stored error makes each further Step fail until the
// next Begin call clears it.
constexpr uint32_t kFirstRows = 1000;
// Lines read before the row count of the whole file is estimated.
constexpr uint32_t kEstimateAfter = 2000;

}  // namespace

// The stem lacks its ending, which follows the number: "Spalt" gives "1 Spalte fehlt!" but "3
// Spalten fehlen!".
std::string NotEnoughDataText(uint32_t missing, const char* stem)
{
    char text[96];
    std::snprintf(text, sizeof text, "Nicht genügend Daten gefunden: %u %s%s", missing, stem,
                  missing == 1 ? "e fehlt!" : "en fehlen!");
    return text;
}

std::string ReaderFieldError(const AsciiFile& reader)
{
    // An error of the reader itself takes precedence; only without one is the last token to blame.
    if (reader.ErrorCode() != 0)
        return reader.GetErrorText();
    return std::string("Der Eintrag \"") + reader.Token() + "\" ist keine Zahl!";
}

void TextColumnReader::Setup(AsciiFile& reader, TextImportUi* ui)
{
    reader_ = &reader;
    ui_ = ui;
    first_ = true;
    estimated_ = false;
    rows_ = 0;
    replaced_ = 0;
    capacity_ = 0;
    error_.clear();
    arrays_.clear();
    data_.clear();
    // The position where the data start, so that Grow's mean line length leaves out anything
    // before it.
    startOffset_ = reader.SeekBy(0);
}

std::string TextColumnReader::BeginColumns(AsciiFile& reader, int32_t xColumn, int32_t firstY, int32_t yCount,
                                           TextImportUi* ui)
{
    Setup(reader, ui);
    triples_ = false;
    const bool withX = xColumn >= 1;
    const bool withY = firstY >= 1 && yCount >= 1;
    if (!withX && !withY)
        return error_ = "Ungültige Spaltenindizes";
    // Slot 0 belongs to X even when there is none, so the Y columns begin at slot 1 in either
    // case.
    columns_.assign(1, withX ? xColumn : 0);
    int32_t c = firstY;
    // The Y columns run on from firstY but step over X: with X in 3, firstY 2 and three Y columns,
    // columns_ becomes 3, 2, 4, 5.
    for (int32_t j = 0; withY && j < yCount; ++j, ++c) {
        if (c == xColumn)
            ++c;
        columns_.push_back(c);
    }
    if (!withY)
        columns_.push_back(0);
    need_ = 0;
    for (int32_t col : columns_)
        need_ = std::max(need_, static_cast<uint32_t>(std::max(col, 0)));
    // A row must reach X and the first Y; later Y columns may be missing and are filled. In the
    // example above need_ is 5 and minimal_ is 3.
    minimal_ = static_cast<uint32_t>(std::max(withX ? xColumn : 0, withY ? columns_[1] : 0));
    active_ = columns_.size();
    line_.assign(need_, 0);
    return {};
}

std::string TextColumnReader::BeginTriples(AsciiFile& reader, int32_t xColumn, int32_t yColumn, int32_t firstZ,
                                           int32_t zCount, TextImportUi* ui)
{
    Setup(reader, ui);
    triples_ = true;
    // A negative count is taken by its magnitude and 0 as one, so there is at least one Z column.
    zCount = std::max(1, zCount < 0 ? -zCount : zCount);
    if (xColumn < 1 || yColumn < 1 || firstZ < 1)
        return error_ = "Ungültige Spaltenindizes";
    columns_ = {xColumn, yColumn};
    for (int32_t j = 0; j < zCount; ++j)
        columns_.push_back(firstZ + j);
    // X in 1, Y in 2 and four Z columns from 3 give need_ 6 and minimal_ 3.
    need_ = static_cast<uint32_t>(std::max({xColumn, yColumn, firstZ + zCount - 1}));
    minimal_ = static_cast<uint32_t>(std::max({xColumn, yColumn, firstZ}));
    active_ = columns_.size();
    line_.assign(need_, 0);
    return {};
}

TextColumnReader::Status TextColumnReader::Fail(std::string text)
{
    error_ = std::move(text);
    return Failed;
}

std::string TextColumnReader::MissingText(uint32_t missing) const
{
    return NotEnoughDataText(missing, "Spalt");
}

bool TextColumnReader::Grow()
{
    uint64_t wanted = capacity_ == 0 ? kFirstRows : uint64_t(capacity_) * 2;
    if (!estimated_ && rows_ >= kEstimateAfter) {
        // The estimate is tried once; later calls only double.
        estimated_ = true;
        // Rows of the rest of the file at the mean length of the lines so far.
        const int64_t at = reader_->SeekBy(0);
        const int64_t length = reader_->Length();
        if (at > startOffset_ && length > at) {
            // For example, 2000 rows in 40000 bytes make 20 bytes per row. With 1000000 bytes left
            // that is 50000 rows, plus 5 percent, the 2000 present and 64 spare: 54564, which wins
            // over the doubled 4000.
            const double perRow = double(at - startOffset_) / rows_;
            wanted = std::max<uint64_t>(wanted, rows_ + uint64_t(double(length - at) / perRow * 1.05) + 64);
        }
    }
    wanted = std::min<uint64_t>(wanted, Arry::kMaxGrowCount);
    if (wanted <= capacity_)
        return false;
    const auto n = static_cast<uint32_t>(wanted);
    // The larger arrays are completed before the swap, so a failed allocation leaves the rows read
    // so far intact.
    std::vector<Arry> grown(active_);
    for (size_t i = 0; i < active_; ++i) {
        if (columns_[i] <= 0)
            continue;
        grown[i].Init1D(ArryElemType::Double, n);
        if (rows_ > 0)
            std::copy_n(data_[i], rows_, reinterpret_cast<double*>(grown[i].FirstElemAddress()));
    }
    arrays_.swap(grown);
    // The old pointers lead into the arrays just swapped out, which end with this call, so they
    // must be renewed.
    data_.assign(active_, nullptr);
    for (size_t i = 0; i < active_; ++i)
        if (columns_[i] > 0)
            data_[i] = reinterpret_cast<double*>(arrays_[i].FirstElemAddress());
    capacity_ = n;
    return true;
}

void TextColumnReader::AddRow(uint32_t count)
{
    const double fill = reader_->InvalidValue();
    // Requires rows_ below capacity_. Columns beyond count must take the fill value, because line_
    // may still hold numbers of an earlier line there.
    for (size_t i = 0; i < active_; ++i) {
        const int32_t col = columns_[i];
        if (col > 0)
            data_[i][rows_] = static_cast<uint32_t>(col) <= count ? line_[size_t(col - 1)] : fill;
    }
    ++rows_;
}

TextColumnReader::Status TextColumnReader::FirstLine(uint32_t count, int32_t code)
{
    first_ = false;
    // Triples accept a first line that reaches the first Z column, whereas the column layout
    // insists on all need_ columns.
    if (triples_) {
        if (count < minimal_) {
            if (code >= 2)
                return Fail(ReaderFieldError(*reader_));
            return Fail(count == 0 ? "Kann keine Daten finden!" : MissingText(need_ - count));
        }
        return More;
    }
    // A file with fewer columns than asked for gives no data: the user asks
    // again with the count it has.
    if (count < need_)
        return Fail(count > 0 ? MissingText(need_ - count) : "Kann keine Daten finden!");
    return More;
}

TextColumnReader::Status TextColumnReader::ReadLine()
{
    uint32_t count = 0;
    int32_t code = reader_->ReadLineNumbers(need_, line_.data(), &count);
    // A field that is no number behind the columns every row needs takes
    // the replacement value; the values after it in the line are kept.
    while ((code == 2 || code == 3) && count >= minimal_ && count < need_) {
        line_[count++] = reader_->InvalidValue();
        ++replaced_;
        // Nothing follows the bad field in this line, so any columns still missing are left to
        // AddRow.
        if (code == 2) {
            code = 0;
            break;
        }
        uint32_t more = 0;
        code = reader_->ReadLineNumbers(need_ - count, line_.data() + count, &more);
        count += more;
    }
    if (code == 1 || code == 3)
        (void)reader_->SkipLines(1);  // the rest of a longer line
    if (first_) {
        if (Status s = FirstLine(count, code); s != More)
            return s;
    }
    // After the first line, a short one ends the data normally and the rows so far are kept. A
    // field that is no number among the required columns fails instead.
    if (count < minimal_) {
        if (code >= 2)
            return Fail(ReaderFieldError(*reader_));
        return Done;
    }
    // At the largest array size the import ends with the rows it has; the line just read is
    // dropped.
    if (rows_ >= capacity_ && !Grow()) {
        if (ui_)
            ui_->ShowMessage(TooManyPointsText(), TextImportErrorCaption());
        return Done;
    }
    AddRow(count);
    return More;
}

void TextColumnReader::ReportReplaced()
{
    if (replaced_ == 0 || !ui_)
        return;
    char text[128];
    if (replaced_ == 1)
        std::snprintf(text, sizeof text, "1 Eintrag war keine Zahl und erhielt den Ersatzwert!");
    else
        std::snprintf(text, sizeof text, "%u Einträge waren keine Zahl und erhielten den Ersatzwert!", replaced_);
    ui_->ShowMessage(text, TextImportErrorCaption());
    // Reset so that another call does not report the same entries again.
    replaced_ = 0;
}

TextColumnReader::Status TextColumnReader::Step(uint32_t maxLines)
{
    if (!error_.empty())
        return Failed;
    for (uint32_t i = 0; i < maxLines; ++i) {
        Status s = ReadLine();
        // The end of the file is checked after each good line, so Done comes with the last row and
        // not one call later.
        if (s == Done || (s == More && reader_->AtEnd())) {
            ReportReplaced();
            return Done;
        }
        if (s != More)
            return s;
    }
    return More;
}

// The caller passes one pointer per entry of columns_, X first, and null for arrays it does not
// want. Another import has to start with a Begin call, since the buffers are gone afterwards.
void TextColumnReader::TakeArrays(Arry* const* arrays)
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!arrays[i])
            continue;
        // A target without data is emptied, so it does not keep its former content.
        if (i >= active_ || columns_[i] <= 0 || rows_ == 0) {
            arrays[i]->Free();
            continue;
        }
        // The array is as long as the capacity, so it is cut to the rows read before it changes
        // hands.
        arrays_[i].NarrowDimArgs(0, rows_, 1, 0);
        arrays[i]->Swap(arrays_[i]);
    }
    // After the swaps these hold the callers' former contents, which are released here.
    arrays_.clear();
    data_.clear();
    capacity_ = 0;
}
