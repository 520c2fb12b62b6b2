// The digits of an ods or xlsx export: the office writes a number with at
// most 15 significant digits, in an ods also with at most 20 places after
// the point, so that a value between 1e-14 and 1e-7 keeps only 7 to 14.
// The export logs the values it wrote into each sheet of an ods, and the
// numbers the sheets of a workbook appended to held before, and the stored
// workbook's sheets are written again with each such cell's value in the
// shortest digits that read back as exactly that number.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

class Arry;

// The numbers an export wrote, by sheet, column and row, in the calls the
// export makes into the office (SpreadSheetApp::WriteLine, WriteMatrix).
class SheetValueLog {
public:
    // The sheet (from 0) the following writes go into.
    void SetSheet(int sheet) { sheet_ = sheet; }
    void WriteLine(const Arry& values, int column, int row, bool asColumn);
    int WriteMatrix(const Arry& values, int column, int row);

    // A number a sheet held before the export (read from the workbook).
    void Keep(int sheet, int64_t column, int64_t row, double value);

    bool Empty() const { return blocks_.empty() && kept_.empty(); }
    // The number written into the cell; false when none was.
    bool Find(int sheet, int64_t column, int64_t row, double& value) const;

private:
    struct Block {
        int sheet = 0;
        int64_t column = 0;
        int64_t row = 0;
        int64_t columns = 0;
        int64_t rows = 0;
        std::vector<double> values;  // row by row
    };
    // At most so many numbers kept from the workbook.
    static constexpr size_t kMostKept = 1000000;
    std::vector<Block> blocks_;
    std::map<std::tuple<int, int64_t, int64_t>, double> kept_;
    int sheet_ = 0;
};

// Keeps in the log the numbers of the ods workbook at path that the office
// writes shorter than they are (in 15 significant digits, fewer between
// 1e-15 and 1e-6), so that the sheets of a workbook an export appends to
// keep every bit of them; false when it cannot be read.
bool LogOdsValues(const std::string& path, SheetValueLog& log);

// The same for the xlsx workbook at path: the numbers of its worksheets'
// cells (not formula results) that the office writes in 15 significant
// digits where they need more.
bool LogXlsxValues(const std::string& path, SheetValueLog& log);
// Writes the xlsx workbook at from again into to (an empty file), the
// numbers of its worksheets at the logged cells that read back as another
// number in the logged value's shortest exact digits, every other part as
// it was. False when the workbook cannot be read or to cannot be written
// whole.
bool KeepXlsxDigits(const std::string& from, const std::string& to, const SheetValueLog& log);

// Writes the ods workbook at from again into to (an empty file), its
// content's numbers at the logged cells that read back as another number
// in the logged value's shortest exact digits, every other part as it was.
// False when the workbook cannot be read or to cannot be written whole.
bool KeepOdsDigits(const std::string& from, const std::string& to, const SheetValueLog& log);
