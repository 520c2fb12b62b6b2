// The read cursor over the cells of a range as an application delivered
// them: a two-dimensional block (rows first) or an array of rows. Reads
// convert the cells from the current position into double arrays, the first
// dimension running across the columns.
#pragma once

#include <cstdint>
#include <memory>

#include "base/ArryShape.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetCells.h"
#include "spreadsheet/SheetValues.h"

class Arry;

class pSA {
public:
    // The cursor over value's array, placed on its first cell. A value that
    // is no array of cells raises SheetAutomationError with code 1.
    explicit pSA(const CellValue& value, SheetValuePolicies& policies = SheetPolicies());
    // The cursor over cells as an import read them, packed or not.
    explicit pSA(const SheetCells& cells, SheetValuePolicies& policies = SheetPolicies());

    // Takes value's array (shared, not copied); false without one.
    bool Init(const CellValue& value);
    // Makes row r of an array of rows the inner array (raises code 1 when
    // there is no such row).
    void SelectRow(int64_t r);

    // The cells from the current position to the end into target (columns x
    // rows); null, or "Datenfeld unvollständig gelesen!" when a cell could
    // not be fetched or converted.
    const char* Read2D(Arry& target);
    // The cells along a row (direction 0) or down a column (1), starting skip
    // cells past the current position; false when the start lies beyond the
    // end or a cell could not be read.
    bool Read1D(Arry& target, int direction, int32_t skip);

    // The cell at (column, row), counted like Column() and Row(); null when
    // there is none.
    const CellValue* CellAt(int64_t column, int64_t row) { return Fetch(column, row); }

    int64_t Column() const { return column_; }
    int64_t Row() const { return row_; }
    void SetPosition(int64_t column, int64_t row)
    {
        column_ = column;
        row_ = row;
    }
    const ArryDims& Shape() const { return shape_; }
    bool IsRowArray() const { return rowArray_; }
    // Cells left from the current position: columns (0) or rows (1).
    int64_t Remaining(int direction) const;

private:
    void Place(const CellValue& value);
    const CellValue* Fetch(int64_t column, int64_t row);
    // Every cell of the rectangle is there (checked before a read allocates).
    bool Covers(int64_t firstColumn, int64_t firstRow, int64_t lastColumn, int64_t lastRow) const;
    bool Convert(int64_t column, int64_t row, double& out);

    SheetValuePolicies& policies_;
    std::shared_ptr<const CellArray> array_;
    CellValue cell_;                          // the current row of an array of rows
    std::shared_ptr<const CellArray> inner_;
    std::shared_ptr<const PackedCells> packed_;
    CellValue scratch_;                       // the packed cell fetched last
    int64_t column_ = 0;
    int64_t row_ = 0;
    int32_t lowerColumn_ = 0;
    int32_t lowerRow_ = 0;
    ArryDims shape_;
    bool rowArray_ = false;
    int64_t currentRow_ = -1;
    bool haveRow_ = false;
};
