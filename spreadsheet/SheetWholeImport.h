// A sheet of a workbook read without the user's help, as a SheetRequest
// describes it: the sheet, the part of it, the arrays of the target set to
// fill and their layout, and what becomes of header texts, invalid values
// and dates.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct CellValue;
struct SheetCells;
class SheetImport;
class SpreadSheetApp;
struct SheetRequest;

extern const char* const kSheetAccessFailed;    // "Zugriff auf das Arbeitsblatt ist fehlgeschlagen!"
extern const char* const kSheetRangeMissing;    // "Der gewünschte Datenbereich ist nicht verfügbar!"
extern const char* const kSheetNoSuitableData;  // "Keine geeigneten Daten gefunden!"
extern const char* const kSheetCannotImport;    // "Kann Excel nicht zum Dateiimport aktivieren!"
// "Eingelesen wurden nur %zu x %zu Zellen: ..." (columns, rows)
extern const char* const kSheetFewerCellsRead;

// The cells a whole-sheet import reads without row and column counts
// before it cuts the range at its last row and column holding data; with
// counts it reads up to kSheetReadCellsMax.
constexpr int kSheetImportCellLimit = 1000000;

// The interactive range import a request without a sheet hands over to:
// (mode, error out) -> its result.
using SheetRangeImportFn = std::function<int(int mode, std::string& error)>;

// Fills the import's target set (and its texts and source name) from the
// sheet the request names. A request with neither name nor number goes to
// rangeImport (mode 1 without a target set, else 0) and gives its result.
// 0 on success, -1 with the message in error, also when no cell of the
// range holds a number while arrays are wanted. A read of fewer cells than
// the counts asked (they passed the read bound; the range was read up to
// its data) leaves the import's notice naming how many it read.
int ImportWholeSheet(SpreadSheetApp& application, const std::string& path, SheetImport& import, std::string& error,
                     const SheetRequest& request, const SheetRangeImportFn& rangeImport);

// The notice of a read cut at its data: the columns and rows it read.
std::string FewerCellsRead(const CellValue& cells);
std::string FewerCellsRead(const SheetCells& read);

// The message of a failed read: the step's text, a line feed, a carriage
// return and the reason in parentheses, within 399 bytes.
// Why the office is not to load the file at path (of format code format):
// a workbook inflating or declaring more than the read bounds, a text file
// with more rows or columns than a sheet or a number the office would
// change; empty when it may. notice, where given, gets what a text file's
// reading tells the user.
std::string SheetFileRefusal(const std::string& path, int format, std::string* notice = nullptr);
std::string SheetReasonText(const std::string& text, const char* reason);

// The text cut to at most n bytes, at a character's start.
std::string SheetCutText(const std::string& text, size_t n);
