#include "spreadsheet/SheetWholeImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "base/TextFuncs.h"
#include "data/d2DSet.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetCells.h"
#include "spreadsheet/SheetExport.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetRequest.h"
#include "spreadsheet/SheetValues.h"
#include "spreadsheet/SpreadSheetApp.h"
#include "spreadsheet/TextSheetLayout.h"
#include "spreadsheet/WorkbookSignature.h"
#include "spreadsheet/pSA.h"

const char* const kSheetAccessFailed = "Zugriff auf das Arbeitsblatt ist fehlgeschlagen!";
const char* const kSheetRangeMissing = "Der gewünschte Datenbereich ist nicht verfügbar!";
const char* const kSheetNoSuitableData = "Keine geeigneten Daten gefunden!";
const char* const kSheetFewerCellsRead =
    "Eingelesen wurden nur %zu x %zu Zellen, bis zu den letzten Daten des angefragten Bereichs; er ist größer "
    "als die höchstens 4000000 Zellen eines Imports.";

const char* const kSheetCannotImport = "Kann Excel nicht zum Dateiimport aktivieren!";

namespace {

// The message room of an import: 399 bytes of text.
constexpr size_t kRoom = 399;

// The office keeps a number below the smallest normal double as a text;
// it is a number all the same, never a header text.
bool IsTinyNumberText(const CellValue& cell)
{
    double v = 0;
    return cell.IsText() && SheetTextToDouble(cell.text, v) && std::fpclassify(v) == FP_SUBNORMAL;
}

bool IsNumberCell(const CellValue& cell)
{
    switch (cell.kind) {
    case CellKind::I2:
    case CellKind::I4:
    case CellKind::UI1:
    case CellKind::R4:
    case CellKind::R8:
    case CellKind::Currency:
    case CellKind::Date:
    case CellKind::Bool:
        return true;
    case CellKind::Text: {
        double v = 0;
        return SheetTextToDouble(cell.text, v);
    }
    default:
        return false;
    }
}

// Some cell from the cursor on holds a number.
bool HoldsNumber(pSA& cursor)
{
    const int64_t c0 = cursor.Column();
    const int64_t r0 = cursor.Row();
    const int64_t columns = cursor.Remaining(0);
    const int64_t rows = cursor.Remaining(1);
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < columns; ++c)
            if (const CellValue* cell = cursor.CellAt(c0 + c, r0 + r); cell && IsNumberCell(*cell))
                return true;
    return false;
}

// The rows of empty cells above the first text or number.
int64_t EmptyRowsOnTop(pSA& cursor, int64_t c0, int64_t r0, int64_t columns, int64_t rows)
{
    int64_t r = 0;
    for (; r < rows; ++r)
        for (int64_t c = 0; c < columns; ++c) {
            const CellValue* cell = cursor.CellAt(c0 + c, r0 + r);
            if (!cell || cell->kind != CellKind::Empty)
                return r;
        }
    return r;
}

// The header texts: every cell, or the leading text cells of the rows
// walked. Moves the cursor past the header rows and columns it finds, and
// past rows of empty cells above the first text or number.
void CollectTexts(pSA& cursor, SheetImport& import, uint32_t flags)
{
    const bool keepEmpty = flags & SheetKeepEmptyCells;
    const int64_t c0 = cursor.Column();
    int64_t r0 = cursor.Row();
    const int64_t columns = cursor.Remaining(0);
    int64_t rows = cursor.Remaining(1);
    if (flags & SheetAllCellsAsText) {
        for (int64_t r = 0; r < rows; ++r)
            for (int64_t c = 0; c < columns; ++c)
                if (const CellValue* cell = cursor.CellAt(c0 + c, r0 + r))
                    import.AppendCellAsText(*cell, keepEmpty);
        return;
    }
    if ((flags & SheetNoHeaderScan) == SheetNoHeaderScan)
        return;
    const int64_t examined = (flags & SheetHeaderFirstColumn) ? 1 : columns;
    const bool rowsCanBeHeaders = !(flags & (SheetKeepHeaders | SheetHeaderFirstColumn));
    if (rowsCanBeHeaders) {
        const int64_t top = EmptyRowsOnTop(cursor, c0, r0, columns, rows);
        if (top < rows) {
            r0 += top;
            rows -= top;
        }
    }
    bool allHeaders = true;
    int64_t headerRows = 0;
    int64_t blockRows = 0;  // leading rows of texts and empty cells
    int64_t leading = examined;
    for (int64_t r = 0; r < rows; ++r) {
        if (r > 0 && (flags & SheetHeaderFirstRow))
            break;
        if (!cursor.CellAt(c0, r0 + r))
            break;
        int64_t k = 0;
        bool text = false;
        while (k < examined) {
            const CellValue* cell = cursor.CellAt(c0 + k, r0 + r);
            if (!cell || IsTinyNumberText(*cell) || import.AppendHeaderText(*cell, keepEmpty) != 1)
                break;
            text = text || cell->IsText();
            ++k;
        }
        leading = std::min(leading, k);
        // The header rows end with the last row of the leading block that
        // holds a text: rows of empty cells alone below it are data (of
        // invalid values), not a header.
        if (k == examined && allHeaders && rowsCanBeHeaders) {
            ++blockRows;
            if (text)
                headerRows = blockRows;
        } else {
            allHeaders = false;
        }
    }
    if (flags & (SheetKeepHeaders | SheetHeaderFirstRow))
        leading = 0;
    cursor.SetPosition(c0 + leading, r0 + headerRows);
}

// The wanted arrays from the cursor on; null, or the message of the read
// that failed.
const char* ReadArrays(pSA& cursor, d3DSet& set, uint32_t flags)
{
    Arry* const arrays[3] = {&set.X, &set.Y, &set.Z};
    const uint32_t wanted = flags & (SheetFillX | SheetFillY | SheetFillZ);
    const int n = ((wanted & SheetFillX) ? 1 : 0) + ((wanted & SheetFillY) ? 1 : 0) + ((wanted & SheetFillZ) ? 1 : 0);
    if (n == 0)
        return nullptr;
    if (flags & SheetLinePerArray) {
        const bool rowsOfCells = flags & SheetLinesAreRows;
        set.Set2D(true);
        for (int i = 0; i < 3; ++i) {
            if (!(wanted & (1u << i)))
                continue;
            if (!cursor.Read1D(*arrays[i], rowsOfCells ? 0 : 1, 0))
                return kSheetNoSuitableData;
            cursor.SetPosition(cursor.Column() + (rowsOfCells ? 0 : 1), cursor.Row() + (rowsOfCells ? 1 : 0));
        }
        return nullptr;
    }
    set.Set2D(false);
    if (n == 3) {
        if (!cursor.Read1D(set.X, 0, 1) || !cursor.Read1D(set.Y, 1, 1))
            return kSheetNoSuitableData;
        cursor.SetPosition(cursor.Column() + 1, cursor.Row() + 1);
        return cursor.Read2D(set.Z);
    }
    if (n == 2) {
        if (wanted & SheetFillX) {
            if (!cursor.Read1D(set.X, 0, 0))
                return kSheetNoSuitableData;
            cursor.SetPosition(cursor.Column(), cursor.Row() + 1);
        } else {
            if (!cursor.Read1D(set.Y, 1, 0))
                return kSheetNoSuitableData;
            cursor.SetPosition(cursor.Column() + 1, cursor.Row());
        }
        return cursor.Read2D((wanted & SheetFillZ) ? set.Z : set.Y);
    }
    const int only = (wanted & SheetFillX) ? 0 : (wanted & SheetFillY) ? 1 : 2;
    return cursor.Read2D(*arrays[only]);
}

}  // namespace

std::string SheetCutText(const std::string& s, size_t n)
{
    return s.size() <= n ? s : s.substr(0, Utf8PrefixLength(s.data(), n));
}

std::string SheetReasonText(const std::string& text, const char* reason)
{
    std::string s = SheetCutText(text, 349) + "\n\r(";
    s += SheetCutText(reason ? reason : "", kRoom - s.size() - 1);
    return s + ")";
}

std::string FewerCellsRead(const SheetCells& read)
{
    if (!read.packed)
        return FewerCellsRead(read.value);
    const size_t rows = size_t(read.packed->Rows());
    const size_t columns = rows > 0 ? size_t(read.packed->Columns()) : 0;
    char text[200];
    std::snprintf(text, sizeof text, kSheetFewerCellsRead, columns, rows);
    return text;
}

std::string FewerCellsRead(const CellValue& cells)
{
    const size_t rows = cells.array ? cells.array->cells.size() : 0;
    const size_t columns = rows > 0 && cells.array->cells[0].array ? cells.array->cells[0].array->cells.size() : 0;
    char text[200];
    std::snprintf(text, sizeof text, kSheetFewerCellsRead, columns, rows);
    return text;
}

std::string SheetFileRefusal(const std::string& path, int format, std::string* notice)
{
    std::string refusal = WorkbookTooLarge(path);
    if (refusal.empty() && IsTextSheetFormat(format)) {
        const TextSheetLayout layout = DetectTextSheetLayout(path);
        refusal = layout.refusal;
        if (notice)
            *notice = layout.notice;
    }
    return refusal;
}

int ImportWholeSheet(SpreadSheetApp& application, const std::string& path, SheetImport& import, std::string& error,
                     const SheetRequest& request, const SheetRangeImportFn& rangeImport)
{
    error.clear();
    if (!request.sheetName.Text() || !request.sheetName.Text()[0]) {
        if (request.sheetNumber == 0) {
            if (!rangeImport)
                return -1;
            return rangeImport(request.targetSet < 0 ? 1 : 0, error);
        }
    }
    SheetValuePolicies& policies = SheetPolicies();
    policies.invalidValuePolicy = (request.flags & SheetAskInvalid) ? 0 : 1;
    policies.datePolicy = (request.flags & SheetAskDates) ? -std::abs(policies.datePolicy) : 1;

    // A workbook that inflates beyond the read bound, and a text file with a
    // field or number the office would cut or change, are refused before
    // the office loads them.
    const int format = SheetFormatCode(path.c_str());
    import.notice.clear();
    std::string notice;
    const std::string refusal = SheetFileRefusal(path, format, &notice);
    if (!refusal.empty()) {
        error = SheetReasonText(kSheetNoSuitableData, refusal.c_str());
        return -1;
    }

    SpreadSheetSession session(application);
    try {
        if (!session.Start(path, format, SheetStartReadOnly)) {
            error = session.ErrorText();
            return -1;
        }
    } catch (const std::exception& e) {
        // The office runs but cannot load the file as a workbook.
        error = SheetReasonText(kSheetCannotImport, e.what());
        return -1;
    }
    SpreadSheetApp& app = *session.App();
    try {
        error = kSheetAccessFailed;
        app.SelectSheet(request);
        if (import.headerState != -1) {
            try {
                import.SetSourceName(app.SheetName());
            } catch (const std::exception&) {
            }
        }
        error = kSheetRangeMissing;
        app.BindUsedRange(request);
    } catch (const std::exception& e) {
        error = SheetReasonText(kSheetCannotImport, e.what());
    }
    if (error == kSheetRangeMissing) {
        error = kSheetNoSuitableData;
        try {
            SheetCells cells;
            // Counts given read the cells asked for, up to the read bound;
            // without them a range beyond the import's limit is cut at its
            // last row and column holding data.
            const bool counted = request.rowCount > 0 || request.columnCount > 0;
            const int got = app.ReadCells(cells, counted ? int(kSheetReadCellsMax) : kSheetImportCellLimit);
            // Counts beyond the read bound read the range up to its data:
            // the user is told how much that was.
            if (got == 2 && counted)
                import.notice = FewerCellsRead(cells);
            if (got != 0) {
                pSA cursor(cells, policies);
                if (import.headerState != -1)
                    CollectTexts(cursor, import, request.flags);
                const bool wanted = request.flags & (SheetFillX | SheetFillY | SheetFillZ);
                // A sheet without a single number gives nothing: the user is
                // told so rather than handed empty arrays.
                const char* failure = nullptr;
                if (wanted && !HoldsNumber(cursor)) {
                    failure = kSheetNoSuitableData;
                } else {
                    d3DSet scratch;
                    failure = ReadArrays(cursor, import.target ? *import.target : scratch, request.flags);
                }
                error = failure ? failure : "";
            }
        } catch (const std::exception& e) {
            error = error.empty() ? SheetCutText(e.what(), kRoom) : SheetReasonText(error, e.what());
        } catch (...) {
        }
    }
    // The hidden document opened for the import is closed in any case.
    try {
        app.Close();
    } catch (const std::exception& e) {
        if (error.empty())
            error = SheetReasonText(kSheetCannotImport, e.what());
    }
    // How a text file was read, where another reading gives other numbers,
    // before what the read itself told.
    if (error.empty() && !notice.empty())
        import.notice = import.notice.empty() ? notice : notice + "\n" + import.notice;
    else if (!error.empty())
        import.notice.clear();
    return error.empty() ? 0 : -1;
}
