// One spreadsheet cell as it crosses the boundary to the office process: a
// small variant with the kinds the value layer converts, and CellArray, a
// range of cells in either of the two layouts an application hands back (a
// two-dimensional block, or an array of rows each holding a row array).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The kind codes are those of the automation variant types.
enum class CellKind : uint16_t {
    Empty = 0,
    Null = 1,
    I2 = 2,
    I4 = 3,
    R4 = 4,
    R8 = 5,
    Currency = 6,  // 64-bit integer in units of 1/10000
    Date = 7,      // day number, the time of day as fraction
    Text = 8,      // UTF-8
    Object = 9,
    Error = 10,
    Bool = 11,     // -1 true, 0 false
    UI1 = 17,
    Array = 0x2000,
};

struct CellArray;

struct CellValue {
    CellKind kind = CellKind::Empty;
    int64_t integer = 0;  // I2, I4, Currency, Bool, UI1
    double real = 0.0;    // R4, R8, Date
    std::string text;     // Text
    std::shared_ptr<const CellArray> array;  // Array

    static CellValue Of(CellKind kind, int64_t integer);
    static CellValue Real(CellKind kind, double value);
    static CellValue Double(double value) { return Real(CellKind::R8, value); }
    static CellValue Bool(bool value) { return Of(CellKind::Bool, value ? -1 : 0); }
    static CellValue Text(std::string value);
    static CellValue Array(std::shared_ptr<const CellArray> value);

    bool IsEmpty() const { return kind == CellKind::Empty; }
    bool IsText() const { return kind == CellKind::Text; }
};

// A range of cells with one or two dimensions. Dimension 0 is the rows (the
// outer array of an array of rows), dimension 1 the columns; each starts at
// its lower bound. Cells are stored row by row.
struct CellArray {
    int dims = 1;                    // 1 or 2
    int32_t lower[2] = {0, 0};
    uint32_t count[2] = {0, 0};
    bool cellElements = true;        // false: an array of another element type
    std::vector<CellValue> cells;

    // A one-dimensional array of the values, lower bound lower.
    static std::shared_ptr<CellArray> Row(std::vector<CellValue> values, int32_t lower = 0);
    // A two-dimensional block rows x columns (values row by row).
    static std::shared_ptr<CellArray> Block(uint32_t rows, uint32_t columns, std::vector<CellValue> values,
                                            int32_t lowerRow = 0, int32_t lowerColumn = 0);

    // The cell at the indices (row only for one dimension); null when an
    // index lies outside the dimension or the cells do not fill the shape.
    const CellValue* At(int64_t row, int64_t column = 0) const;
    // The counts describe exactly the cells held (1 or 2 dimensions).
    bool Whole() const;
};
