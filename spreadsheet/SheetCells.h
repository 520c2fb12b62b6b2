// The cells of a range as an import reads them: either the value the
// application handed over, or the same cells packed row by row, a number,
// a truth value or an empty cell in ten bytes and any other cell (a text,
// an error) kept whole beside them, so that a read of millions of numbers
// holds a small part of what as many cell values take.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/CellValue.h"

class PackedCells {
public:
    // Room for the cells of columns x rows (at least one column).
    PackedCells(int64_t columns, int64_t rows);

    // The next cell, row by row.
    void Append(CellValue&& cell);

    int64_t Columns() const { return columns_; }
    // The rows held whole.
    int64_t Rows() const { return int64_t(kinds_.size()) / columns_; }
    // The cell at (column, row), both from 0; null outside the rows held
    // whole. A number comes in scratch, so the pointer holds until the next
    // call with the same scratch.
    const CellValue* At(int64_t column, int64_t row, CellValue& scratch) const;

private:
    int64_t columns_;
    std::vector<CellKind> kinds_;
    std::vector<uint64_t> words_;  // the integer or the real's bits; else the index into whole_
    std::vector<CellValue> whole_;
    static constexpr CellKind kWhole = CellKind(0xFFFF);
};

struct SheetCells {
    CellValue value;                       // as the application handed them over, when not packed
    std::shared_ptr<const PackedCells> packed;
};
