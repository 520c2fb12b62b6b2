// The text-table reader: rows of numbers with a decimal comma through the
// text data file, grown as they come, and the table as a grey frame with its
// first row at the top of the picture.
#include "image/TextTableImage.h"

#include "base/Arry.h"
#include "base/Arr2DIter.h"
#include "data/AsciiFile.h"
#include "data/DataFileError.h"
#include "image/GreyTarget.h"
#include "image/ImageFileIter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Turns a text table into a grey frame in two stages. ReadTextTableImage takes the claimed size
// from the first line, uses it at most to prepare the table, and hands the file, now positioned
// behind that line, to ReadTextTable. That collects the rows in a growing buffer and stores them
// column by column in the array. The frame then takes its size from the rows really read, not from
// the claim.
constexpr uint32_t kMaxTableValues = 0x1FFFFFFF;
constexpr uint32_t kFirstRowWidth = 300;
constexpr uint32_t kFirstRowCapacity = 200;
// Claimed sizes from this on are not taken to prepare the table.
constexpr int64_t kMaxClaimedSize = 10000;

// The number after key in the line, 0 when the key is missing.
int64_t NumberAfter(const char* line, const char* key)
{
    // From "consisting of 512 lines with 640" the two keys give 512 and 640; a key without a
    // number behind it also gives 0.
    const char* p = line ? std::strstr(line, key) : nullptr;
    return p ? std::strtoll(p + std::strlen(key), nullptr, 10) : 0;
}

}  // namespace

// The first line fixes the column count for the whole table. An error there returns false, but
// once one row is held a later error only ends the loop: the rows so far are delivered with true,
// and message tells why reading stopped.
bool ReadTextTable(AsciiFile& file, uint32_t skipColumns, Arry& array, std::string& message)
{
    message.clear();
    const bool twoD = array.Rank() == 2;
    const uint32_t width = twoD ? std::max<uint32_t>(array.GetDimSize(0), 1) : kFirstRowWidth;
    std::vector<double> row(width, 0.0);
    uint32_t c = 0;
    int32_t code = file.ReadLineNumbers(width, row.data(), &c);
    if (code == 1 || code == 3)
        (void)file.SkipLines(1);
    if (code == 4) {
        message = file.GetErrorText();
        return false;
    }
    // This also keeps columns at 1 or more, so the subtraction cannot wrap and the division for
    // maxRows cannot be by zero.
    if (c <= skipColumns) {
        message = "Zu wenige Spalten gefunden!";
        return false;
    }
    const uint32_t columns = c - skipColumns;
    const uint32_t maxRows = kMaxTableValues / columns;
    uint32_t capacity = std::min(twoD ? std::max<uint32_t>(array.GetDimSize(1), 1) : kFirstRowCapacity, maxRows);
    std::vector<double> values;
    values.reserve(size_t(capacity) * columns);
    values.insert(values.end(), row.begin() + skipColumns, row.begin() + c);
    uint32_t rows = 1;
    while (!file.AtEnd()) {
        // The row buffer keeps the line before's values for a shorter line.
        uint32_t n = 0;
        // The limit is now c, the first line's count. If that was 4 and this line has 2 numbers,
        // the last two values come from the line before, as the copy below runs up to c and not to
        // n.
        code = file.ReadLineNumbers(c, row.data(), &n);
        if (code == 1 || code == 3)
            (void)file.SkipLines(1);
        if (code == 4) {
            message = file.GetErrorText();
            break;
        }
        // An empty end of the file is a normal finish and leaves no message.
        if (n == 0 && file.AtEnd())
            break;
        if (n <= skipColumns) {
            message = "Einlesen beendet wegen Formatänderung!";
            break;
        }
        if (rows == capacity) {
            if (capacity >= maxRows) {
                message = "Abbruch wegen Speichermangel!";
                break;
            }
            // Doubles from 200 to 400 to 800; past half of maxRows it goes straight to maxRows, so
            // the limit is met exactly.
            capacity = capacity > maxRows / 2 ? maxRows : capacity * 2;
            values.reserve(size_t(capacity) * columns);
        }
        values.insert(values.end(), row.begin() + skipColumns, row.begin() + c);
        ++rows;
    }
    const int32_t extents[2] = {static_cast<int32_t>(columns), static_cast<int32_t>(rows)};
    array.InitN(ArryElemType::Double, 2, extents);
    auto* out = reinterpret_cast<double*>(array.FirstElemAddress());
    // Turns line order into column order: with 3 columns and 2 rows, row 1 of column 0 moves from
    // index 3 to index 1.
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t col = 0; col < columns; ++col)
            out[size_t(col) * rows + r] = values[size_t(r) * columns + col];
    return true;
}

bool ReadTextTableImage(const char* name, int handle, int32_t frameIndex, bool asArray, ImageFileIter& iter,
                        bool infoOnly)
{
    AsciiFile file;
    if (frameIndex != 0) {
        // The handle is passed on even when the frame is refused, as it is on the normal path.
        if (handle > 0)
            (void)file.Attach(handle);
        iter.SetError("Die Datei enthält nur ein Bild!");
        return false;
    }
    if (const char* error = handle > 0 ? file.Attach(handle) : file.Open(name, 0)) {
        iter.SetError(error);
        return false;
    }
    NewStr line;
    if (const char* error = file.ReadLine(line)) {
        iter.SetError(error);
        return false;
    }
    const int64_t rows = NumberAfter(line.Text(), "consisting of ");
    const int64_t columns = NumberAfter(line.Text(), "lines with ");
    if (iter.infoText)
        iter.infoText->Assign(line.Text() ? line.Text() : "");
    iter.channels = 1;
    iter.bits = -16;
    if (infoOnly) {
        // A negative claim becomes 0 and one of 5000000000 becomes INT32_MAX.
        iter.width = static_cast<int32_t>(std::clamp<int64_t>(columns, 0, INT32_MAX));
        iter.height = static_cast<int32_t>(std::clamp<int64_t>(rows, 0, INT32_MAX));
        iter.SetError(nullptr);
        return true;
    }
    Arry table;
    if (rows > 0 && columns > 0 && rows < kMaxClaimedSize && columns < kMaxClaimedSize) {
        // Every value takes two characters at least (a digit and its end),
        // so a table the file cannot hold is refused before it is allocated.
        const int64_t rest = file.Length() - static_cast<int64_t>(line.Length());
        // The first row needs all its columns, but each later row only one value, since short
        // lines are filled up. For 640 columns and 512 rows that is 2 * (640 + 511) = 2302
        // characters.
        if (2 * (columns + rows - 1) > rest) {
            iter.SetError(DataFileErrorText(DFE_UnexpectedEof));
            return false;
        }
        const int32_t extents[2] = {static_cast<int32_t>(columns), static_cast<int32_t>(rows)};
        table.InitN(ArryElemType::Double, 2, extents);
    }
    // Must be set before the numbers are read, so that "3,5" is taken as one value.
    file.SetDecimalPoint(',');
    std::string message;
    if (!ReadTextTable(file, 0, table, message)) {
        iter.SetError(message.c_str());
        return false;
    }
    const int32_t w = static_cast<int32_t>(table.GetDimSize(0));
    const int32_t h = static_cast<int32_t>(table.GetDimSize(1));
    Arr2DIter cursor;
    if (!iter.PrepareTarget(w, h, asArray, &cursor, false))
        return false;
    iter.channels = 1;
    iter.bits = -16;
    const GreyLevels levels(iter.raw);
    const auto* values = reinterpret_cast<const double*>(table.FirstElemAddress());
    const int64_t step = cursor.Lane(0).byteStep;
    for (int32_t r = 0; r < h; ++r) {
        // Text row 0 goes to the last target row, h - 1, and the rows after it count down to 0.
        uint8_t* p = cursor.SetPos(0, static_cast<uint32_t>(h - 1 - r));
        for (int32_t x = 0; x < w; ++x, p += step)
            StoreGreyPixel(p, levels(values[size_t(x) * size_t(h) + size_t(r)]), asArray);
    }
    iter.ResetCursor();
    iter.SetError(nullptr);
    // A message after a successful read means the table was cut short, so it becomes a note and
    // not an error.
    if (!message.empty())
        iter.SetNoteIfNone(message.c_str());
    return true;
}
