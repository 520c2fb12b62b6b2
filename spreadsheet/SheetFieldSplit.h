// The 2-D field of a marked workbook range split into lines: by rows or by
// columns, with the first row or column as abscissa, generated numbers or
// none, titled by the range's text cells or "Zeile %d" / "Spalte %d". The
// client's data sets and the plot window's curves take their lines from
// here; the choices are those of the field dialog 15830.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Arry.h"

class SheetImport;

// The choices of the field dialog 15830.
struct SheetFieldOptions {
    bool firstAsX = true;        // 15831
    bool ownX = false;           // 15832
    bool sheetComment = false;   // 15833
    bool fileComment = false;    // 15834
};

// Answers of dialog 15830.
enum : int {
    SFA_CANCEL = 0,
    SFA_ROWS = 1,
    SFA_COLUMNS = 2,
    SFA_FIELD = 3,
    SFA_LINE3D = 4,
};

// The field (Z) of an import as doubles: its first size runs along the
// sheet's columns, its second along the rows, as the range import reads it.
class SheetField {
public:
    explicit SheetField(const Arry& z);
    uint32_t Columns() const { return columns_; }
    uint32_t Rows() const { return rows_; }
    // Row j (row) or column j as a 1-D array of doubles.
    void Line(bool row, uint32_t j, Arry& out) const;
    // Which three lines make a line in space: 0 the three columns, 1 the
    // three rows, -1 neither.
    int Line3DAxis() const;

private:
    uint32_t columns_ = 0, rows_ = 0;
    std::vector<double> values_;  // column-fast, row by row
};

// Whether the field may become one line in space: it has 3 rows, or 3
// columns when both range-import result bits are set.
bool SheetFieldLine3DAllowed(const SheetImport& sheet, int result);

// The lines of a split with their abscissa and titles.
struct SheetSplit {
    bool byRows = false;
    uint32_t first = 0;        // the first row or column that becomes a line
    uint32_t end = 0;          // one past the last
    bool hasX = false;
    Arry x;                    // the abscissa (with hasX)
    bool xFromLine = false;    // x is the field's first line
    std::vector<std::string> titles;  // one per line from first, " vs. " and the X name appended
};

// The split of the import's field by rows or columns. result: the range
// import's bits (bit 0: the first row or column can serve as X). Without
// bit 0 the import's own X is the abscissa when importX is set, else there
// is none. Text cells collected along the other direction are dropped.
SheetSplit PlanSheetSplit(const SheetImport& sheet, int result, bool byRows, bool firstAsX, bool importX);
