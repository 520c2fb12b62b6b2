// The spreadsheet application realised by the office's Calc over UNO: a
// workbook loaded through the office's desktop, its sheets, the current
// sheet and the current cell range, read and written as arrays of rows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/SpreadSheetApp.h"

class Arry;
class UnoOffice;
struct CalcSlots;
struct CellValue;
struct SheetCells;

// The export filter of a workbook format code ("" for codes without one).
const char* CalcFilterName(int formatCode);

class OpenOfficeCalc : public SpreadSheetApp {
public:
    explicit OpenOfficeCalc(UnoOffice& office);
    ~OpenOfficeCalc() override;

    int BindSheets() override;
    void SheetByName(const std::string& name) override;
    void SheetByIndex(int i) override;
    std::string SheetName() override;
    void DeleteSurplusSheets(int n) override;
    int SheetCount() override;
    void BindUsedRange(const SheetRequest& request) override;
    void BindSelection(int kind) override;
    int ReadRange(CellValue& out, int cellLimit) override;
    int ReadCells(SheetCells& out, int cellLimit) override;
    void Save() override;
    void SaveAs(const std::string& path, int formatCode) override;
    // Stores the document encrypted with the password (none when empty),
    // as a user does through the office's own dialog.
    void SaveAsWithPassword(const std::string& path, int formatCode, const std::string& password);
    void Close() override;
    bool Start(const std::string& path, int formatCode, int startFlags) override;
    void Release() override;
    bool StartCancelled() const override { return startCancelled_; }
    bool StructureProtected() override;
    // Protects the document's structure with the password, as a user does
    // through the office's own menu.
    void ProtectStructure(const std::string& password);

    // The used area (or whole sheet) the request describes, into the range.
    void BindUsedArea(const SheetRequest& request);
    // A new sheet at position n (at the end when n < 0); without a name the
    // office's own name for the n-th sheet, or the next free one.
    void InsertSheet(int n, const std::string& name) override;
    void RenameSheet(const std::string& name) override;
    void BindCell(int column, int row);
    void BindCellRange(int firstColumn, int firstRow, int lastColumn, int lastRow);
    void SetCellText(int column, int row, const std::string& text) override;
    void WriteLine(const Arry& values, int column, int row, bool asColumn) override;
    int WriteMatrix(const Arry& values, int column, int row) override;

    // The URL and the properties ("Name=value;...") the last Start passed
    // to the office, and the URL of the loaded document.
    const std::string& LastUrl() const { return lastUrl_; }
    const std::string& LastProperties() const { return lastProperties_; }
    std::string DocumentUrl();

private:
    // The bound range's cells row by row into addRow, after begin got its
    // columns and rows; the result of ReadRange.
    int ReadRows(int cellLimit, const std::function<void(int64_t, int64_t)>& begin,
                 const std::function<void(std::vector<CellValue>&&)>& addRow);
    // Runs one call into the office within the office's time limit.
    template <class F, class... More>
    auto Call(const char* name, F f, More&&... more) -> decltype(f());

    UnoOffice& office_;
    std::unique_ptr<CalcSlots> slots_;
    std::string lastUrl_;
    std::string lastProperties_;
    bool startCancelled_ = false;
};
