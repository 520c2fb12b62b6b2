// The digits of an ods export: the office writes a number's office:value
// with at most 20 places after the point, so that a value between 1e-14
// and 1e-7 keeps only 7 to 14 significant digits. The export logs the
// values it wrote into each sheet, and the stored workbook's content is
// written again with each such cell's value in the shortest digits that
// read back as exactly that number.
#pragma once

#include <cstdint>
#include <string>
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

    bool Empty() const { return blocks_.empty(); }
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
    std::vector<Block> blocks_;
    int sheet_ = 0;
};

// Writes the ods workbook at from again into to (an empty file), its
// content's numbers at the logged cells that read back as another number
// in the logged value's shortest exact digits, every other part as it was.
// False when the workbook cannot be read or to cannot be written whole.
bool KeepOdsDigits(const std::string& from, const std::string& to, const SheetValueLog& log);
