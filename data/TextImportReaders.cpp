// The layout readers of the text import: rows, columns, triples, the two
// matrix forms and the free arrangement.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "base/Arry.h"
#include "data/AsciiFile.h"
#include "data/TextColumnReader.h"
#include "data/TextImportSettings.h"
#include "data/d2DSet.h"

namespace {

// Parses lines of numbers into arrays, one routine per layout, starting where the reader stands.
// Rows are fetched in ascending line order because the reader only moves forward here. Columns and
// triples go through a column reader that is stepped until it is done, and a matrix takes its
// width from its first lines and is transposed at the end. Hard errors return a text, while limits
// and format changes further down a matrix show a message and keep what was read. The code
// returned for each line decides whether its remainder must still be skipped.
constexpr uint32_t kLineChunk = 256;
// Only the first reservation, not a limit: 10 columns reserve 2000 values, and further rows let
// the vector grow.
constexpr uint32_t kFirstMatrixRows = 200;

// Every value of the current line (up to limit) into values; the reader's
// code of the last part read (0 line ended, 1 more behind the limit, 2 or 3
// a field that is no number, 4 a read error).
int32_t ReadWholeLine(AsciiFile& reader, std::vector<double>& values, uint32_t limit)
{
    values.clear();
    for (;;) {
        const size_t at = values.size();
        // With a limit of 600 the chunks are 256, 256 and 88; the next one would be 0, which ends
        // the loop with code 1.
        const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(kLineChunk, limit - at));
        if (chunk == 0)
            return 1;
        values.resize(at + chunk);
        uint32_t count = 0;
        const int32_t code = reader.ReadLineNumbers(chunk, values.data() + at, &count);
        // Cut back to what was really delivered, so that the next chunk joins without a gap and
        // the caller sees no padding.
        values.resize(at + count);
        if (code != 1 || count < chunk)
            return code;
    }
}

void ToArray(const std::vector<double>& values, Arry& array)
{
    // No values means a freed array, not an array of length 0.
    if (values.empty()) {
        array.Free();
        return;
    }
    Arry out;
    out.Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    std::copy(values.begin(), values.end(), reinterpret_cast<double*>(out.FirstElemAddress()));
    array.Swap(out);
}

std::string RowsText(const char* format, uint32_t rows)
{
    char text[128];
    // The second argument is the plural ending: 1 gives "1 Zeile", 5 gives "5 Zeilen". Longer
    // texts are cut to the buffer.
    std::snprintf(text, sizeof text, format, rows, rows == 1 ? "" : "n");
    return text;
}

void Show(TextImportUi* ui, const std::string& text)
{
    if (ui)
        ui->ShowMessage(text.c_str(), TextImportErrorCaption());
}

}  // namespace

std::string TextImportSettings::ReadRows(AsciiFile& reader, const int32_t* lines, Arry* const* arrays, int count,
                                         TextImportUi* ui)
{
    std::vector<int> order;
    for (int i = 0; i < count; ++i)
        if (lines[i] >= 0)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lines[a] < lines[b]; });
    int64_t at = 0;  // the line the reader stands on
    int previous = -1;
    bool limitHit = false;
    std::vector<double> values;
    for (size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        // The line is already consumed, so its array is copied. previous stays on the array that
        // was read, which also serves a third request for the same line.
        if (previous >= 0 && lines[previous] == lines[i]) {
            arrays[i]->Assign(*arrays[previous], 0);
            continue;
        }
        // The count in the message is that of the arrays still unfilled, this one included.
        if (lines[i] > at && !reader.SkipLines(static_cast<int>(lines[i] - at)))
            return NotEnoughDataText(static_cast<uint32_t>(order.size() - k), "Reih");
        const int32_t code = ReadWholeLine(reader, values, Arry::kMaxGrowCount);
        // After codes 1 and 3 the rest of the line is skipped, because at is set below as if the
        // reader stood on the following line.
        if (code == 1) {
            limitHit = true;
            (void)reader.SkipLines(1);
        } else if (code == 3) {
            (void)reader.SkipLines(1);
        }
        if (code == 4)
            return reader.GetErrorText();
        at = lines[i] + 1;
        if (values.empty())
            return NotEnoughDataText(static_cast<uint32_t>(order.size() - k), "Reih");
        ToArray(values, *arrays[i]);
        previous = i;
    }
    // Told once after all rows, however many were cut; the shortened rows are kept.
    if (limitHit)
        Show(ui, TooManyPointsText());
    return {};
}

std::string TextImportSettings::ReadTwoRows(AsciiFile& reader, int32_t xLine, int32_t yLine, d2DSet& set,
                                            TextImportUi* ui)
{
    // A position of 0 becomes -1, which ReadRows takes as not wanted, so that array stays
    // untouched.
    const int32_t lines[2] = {xLine - 1, yLine - 1};
    Arry* arrays[2] = {&set.X, &set.Y};
    return ReadRows(reader, lines, arrays, 2, ui);
}

std::string TextImportSettings::ReadThreeRows(AsciiFile& reader, int32_t xLine, int32_t yLine, int32_t zLine,
                                              Arry* const* arrays, TextImportUi* ui)
{
    const int32_t lines[3] = {xLine - 1, yLine - 1, zLine - 1};
    return ReadRows(reader, lines, arrays, 3, ui);
}

namespace {

// Reads every block of lines of the column reader begun with error (empty:
// begun) and hands its arrays over.
std::string ReadAllColumns(TextColumnReader& columns, std::string error, Arry* const* arrays)
{
    if (!error.empty())
        return error;
    TextColumnReader::Status s;
    // No progress is shown here, so the largest block is asked for; the loop still allows for a
    // reader that stops earlier with More.
    do
        s = columns.Step(UINT32_MAX);
    while (s == TextColumnReader::More);
    if (s == TextColumnReader::Failed)
        return columns.Error();
    columns.TakeArrays(arrays);
    return {};
}

}  // namespace

std::string TextImportSettings::ReadColumns(AsciiFile& reader, int32_t xColumn, int32_t firstY, int32_t yCount,
                                            Arry* const* arrays, TextImportUi* ui)
{
    TextColumnReader columns;
    return ReadAllColumns(columns, columns.BeginColumns(reader, xColumn, firstY, yCount, ui), arrays);
}

std::string TextImportSettings::ReadTripleColumns(AsciiFile& reader, int32_t xColumn, int32_t yColumn,
                                                  int32_t firstZ, int32_t zCount, Arry* const* arrays,
                                                  TextImportUi* ui)
{
    TextColumnReader columns;
    return ReadAllColumns(columns, columns.BeginTriples(reader, xColumn, yColumn, firstZ, zCount, ui), arrays);
}

std::string TextImportSettings::ReadMatrix(const TextImportSettings* settings, AsciiFile& reader, int32_t x,
                                           d2DSet& set, bool withXY, TextImportUi* ui)
{
    // Values to ignore at the start of each line: x = 3 skips 2, and x = 1 or less skips none.
    const uint32_t skipped = static_cast<uint32_t>(std::max(x, 1) - 1);
    std::vector<double> row;
    int32_t code = ReadWholeLine(reader, row, Arry::kMaxGrowCount);
    if (code == 1 || code == 3)
        (void)reader.SkipLines(1);
    if (code == 4)
        return reader.GetErrorText();
    std::vector<double> header;
    uint32_t c = static_cast<uint32_t>(row.size());
    uint32_t dropped = skipped;
    if (withXY) {
        // The header's values after the skipped ones run along X; each data
        // line holds the skipped values, its line value (Y) and one Z value
        // per header value.
        if (row.size() > skipped)
            header.assign(row.begin() + skipped, row.end());
        // c is the full width of a data line, dropped the part that is not Z. With x = 2 and a
        // first line of 4 values, the header keeps 3, c is 5 and dropped is 2, which leaves 3 Z
        // columns.
        c = static_cast<uint32_t>(row.size()) + 1;
        dropped = skipped + 1;
        row.assign(c, 0);
        uint32_t n = 0;
        code = reader.ReadLineNumbers(c, row.data(), &n);
        if (code == 1 || code == 3)
            (void)reader.SkipLines(1);
        if (code == 4)
            return reader.GetErrorText();
        // The first data line must have exactly the expected width; later lines may be shorter and
        // are filled up.
        if (n != c || code == 1)
            return "Kann Dateiformat nicht erkennen!";
    }
    // Keeps the unsigned subtraction below from wrapping and the division after it from dividing
    // by 0.
    if (c <= dropped)
        return "Zu wenige Spalten gefunden!";
    const uint32_t columns = c - dropped;
    // Rows times columns is thereby held within the element limit of an array.
    const uint32_t maxRows = Arry::kMaxGrowCount / columns;
    // The first data line is already in row, so it is stored here and rows starts at 1.
    std::vector<double> values(row.begin() + dropped, row.end());
    std::vector<double> lineValues;
    values.reserve(size_t(std::min(kFirstMatrixRows, maxRows)) * columns);
    if (withXY)
        lineValues.push_back(row[skipped]);
    uint32_t rows = 1;
    if (settings && ui)
        ui->StatusText("Textdatei importieren ");
    const double fill = reader.InvalidValue();
    std::vector<double> line(c);
    for (;;) {
        if (rows >= maxRows) {
            Show(ui, RowsText("Abbruch wegen Speichermangel nach %u Zeile%s!", rows));
            break;
        }
        uint32_t n = 0;
        code = reader.ReadLineNumbers(c, line.data(), &n);
        if (code == 1 || code == 3)
            (void)reader.SkipLines(1);
        // A field that is no number, or a read error, ends the matrix: this line is dropped and
        // the rows before it are still stored.
        if (code >= 2) {
            Show(ui, ReaderFieldError(reader));
            break;
        }
        if (n == 0)
            break;
        if (n <= dropped) {
            Show(ui, RowsText("Einlesen beendet wegen Formatänderung nach %u Zeile%s!", rows - 1));
            break;
        }
        // Missing values at the end become the reader's invalid value: with c = 5 and n = 3,
        // entries 3 and 4 are filled. The buffer is reused, so they must not be left as they are.
        std::fill(line.begin() + n, line.end(), fill);
        values.insert(values.end(), line.begin() + dropped, line.end());
        if (withXY)
            lineValues.push_back(line[skipped]);
        ++rows;
        if (reader.AtEnd())
            break;
    }
    if (settings && ui)
        ui->StatusText(nullptr);
    // Z (column, row) with the rows along the second dimension.
    Arry z;
    const int32_t extents[2] = {static_cast<int32_t>(columns), static_cast<int32_t>(rows)};
    z.InitN(ArryElemType::Double, 2, extents);
    auto* out = reinterpret_cast<double*>(z.FirstElemAddress());
    // values runs row by row, but the array keeps each column together. With 3 columns and 2 rows,
    // row 0 of column 2 moves from index 2 to index 2 * 2 + 0 = 4.
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t col = 0; col < columns; ++col)
            out[size_t(col) * rows + r] = values[size_t(r) * columns + col];
    // The set is first touched here, so the error returns above leave it unchanged. Without XY its
    // X and Y stay as they were.
    set.Z.Swap(z);
    set.twoD = 0;
    if (withXY) {
        ToArray(header, set.X);
        ToArray(lineValues, set.Y);
    }
    return {};
}

std::string TextImportSettings::ReadFree(AsciiFile& reader, int32_t firstLine, d2DSet& set, uint32_t* lines)
{
    if (firstLine > 1)
        (void)reader.SkipLines(firstLine - 1);  // an early end shows as no data
    uint32_t count = 0;
    const char* error = reader.ReadAllNumbers(set.Y, &count);
    if (lines)
        *lines = count;
    // The reader reports success as null, which must not be turned into a string directly.
    return error ? error : "";
}
