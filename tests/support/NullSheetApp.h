// A spreadsheet application that does nothing and holds one sheet: test
// fakes derive from it and override what their case needs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/CellValue.h"
#include "spreadsheet/SpreadSheetApp.h"

class NullSheetApp : public SpreadSheetApp {
public:
    int BindSheets() override { return SheetCount(); }
    void SheetByName(const std::string&) override {}
    void SheetByIndex(int) override {}
    std::string SheetName() override { return "Tabelle1"; }
    void DeleteSurplusSheets(int) override {}
    int SheetCount() override { return 1; }
    void BindUsedRange(const SheetRequest&) override {}
    void BindSelection(int) override {}
    int ReadRange(CellValue&, int) override { return 0; }
    void Save() override {}
    void SaveAs(const std::string&, int) override {}
    void Close() override {}
    bool Start(const std::string&, int, int) override { return true; }
    void Release() override {}
    void InsertSheet(int, const std::string&) override {}
    void RenameSheet(const std::string&) override {}
    void SetCellText(int, int, const std::string&) override {}
    void WriteLine(const Arry&, int, int, bool) override {}
    int WriteMatrix(const Arry&, int, int) override { return 0; }
};

// Cells as the office reads a range: an array of rows.
inline CellValue SheetRows(const std::vector<std::vector<CellValue>>& rows)
{
    std::vector<CellValue> out;
    for (const auto& row : rows)
        out.push_back(CellValue::Array(CellArray::Row(row)));
    return CellValue::Array(CellArray::Row(std::move(out)));
}
