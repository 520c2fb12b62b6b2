// The spreadsheet application as the transfers see it: one document of a
// running application, with its sheets collection, current sheet and current
// range bound step by step, and the session that one transfer opens around
// it. The office realisation lives in platform/office; tests use fakes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

class Arry;
struct CellValue;
struct SheetCells;
struct SheetRequest;

class SpreadSheetApp {
public:
    virtual ~SpreadSheetApp() = default;

    // Binds the sheet the request names (by name when it has one, else by
    // number); a document without sheets binds none. Always true: a missing
    // sheet arrives as SheetAutomationError.
    virtual bool SelectSheet(const SheetRequest& request);
    // Binds the document's sheets; the number of sheets.
    virtual int BindSheets() = 0;
    virtual void SheetByName(const std::string& name) = 0;
    // Sheet i (from 0); i < 0 binds the active sheet.
    virtual void SheetByIndex(int i) = 0;
    // The bound sheet's name (the active sheet is bound first when none is).
    virtual std::string SheetName() = 0;
    // Deletes sheets from the end until n remain.
    virtual void DeleteSurplusSheets(int n) = 0;
    virtual int SheetCount() = 0;
    // Binds the range the request describes (used area or whole sheet,
    // counts, first row and column from the sheet's first cell); without a
    // count the used area ends with its last row and column holding data.
    virtual void BindUsedRange(const SheetRequest& request) = 0;
    // 0 all cells of the sheet, 1 its used area, 2 the user's selection
    // (up to its last row and column holding data).
    virtual void BindSelection(int kind) = 0;
    // 0 without a bound range; else the range's values into out and 1, or 2
    // when the range exceeded the cell limit (> 0) and was cut at its last
    // row and column holding data (the cells beyond are empty). A range
    // above the limit is read in blocks of at most the limit. When the
    // cells to be read are more than kSheetReadCellsMax, nothing is read
    // and SheetRangeTooLarge names their size.
    virtual int ReadRange(CellValue& out, int cellLimit) = 0;
    // The same read into cells an import walks: by default the value
    // ReadRange hands over; an application may pack the cells block by
    // block as it reads them, so that a large range holds little memory.
    virtual int ReadCells(SheetCells& out, int cellLimit);
    virtual void Save() = 0;
    // Stores under path in the format of the workbook format code.
    virtual void SaveAs(const std::string& path, int formatCode) = 0;
    // Closes the document without saving; every binding but the range ends.
    virtual void Close() = 0;

    // Writing into the bound document: a new sheet at position n (at the
    // end when n < 0), the bound sheet's name, a text into one cell of the
    // bound sheet, a 1-D array down a column or along a row from (column,
    // row), and a 2-D array with its first dimension across the columns (the
    // number of columns written).
    virtual void InsertSheet(int n, const std::string& name) = 0;
    virtual void RenameSheet(const std::string& name) = 0;
    virtual void SetCellText(int column, int row, const std::string& text) = 0;
    virtual void WriteLine(const Arry& values, int column, int row, bool asColumn) = 0;
    virtual int WriteMatrix(const Arry& values, int column, int row) = 0;

    // Opens the workbook at path (a new one when empty) for a transfer;
    // false when the application cannot be started. Start flags: bit 0
    // visible, bit 1 read-only.
    virtual bool Start(const std::string& path, int formatCode, int startFlags) = 0;
    // Drops every binding (the session's end); the application keeps running.
    virtual void Release() = 0;
    // The last Start failed because the user cancelled the application's
    // start.
    virtual bool StartCancelled() const { return false; }
    // The document's structure is protected: no sheet may be added,
    // removed or renamed.
    virtual bool StructureProtected() { return false; }
};

// Start flags of SpreadSheetApp::Start.
enum SheetStartFlags : int {
    SheetStartVisible = 0x1,
    SheetStartReadOnly = 0x2,
};

extern const char* const kSheetAppNotStarted;  // "Kann Excel oder OpenOffice/Calc nicht aktivieren!"

// The most cells a range read takes in: four times the whole-sheet
// import's cell limit. A read holds about 120 MB per million cells while it
// runs, so the program stays within about half a gigabyte; a used area that
// one stray cell far away widens to billions of cells is refused instead.
constexpr int64_t kSheetReadCellsMax = 4000000;

// One transfer's hold on the application: the application once started,
// and the error text of the transfer. Every binding is released at its end.
class SpreadSheetSession {
public:
    explicit SpreadSheetSession(SpreadSheetApp& application);
    ~SpreadSheetSession();
    SpreadSheetSession(const SpreadSheetSession&) = delete;
    SpreadSheetSession& operator=(const SpreadSheetSession&) = delete;

    // Starts the application on path; on failure the error text is set
    // (none when the user cancelled the start) and nothing stays bound.
    bool Start(const std::string& path, int formatCode, int startFlags);
    // The user cancelled the application's start: the transfer ends as
    // cancelled, without an error.
    bool Cancelled() const { return cancelled_; }

    // The started application, null before a successful start.
    SpreadSheetApp* App() const { return chosen_; }
    const std::string& ErrorText() const { return error_; }
    void SetErrorText(std::string text) { error_ = std::move(text); }

private:
    SpreadSheetApp& application_;
    SpreadSheetApp* chosen_ = nullptr;
    std::string error_;
    bool cancelled_ = false;
};
