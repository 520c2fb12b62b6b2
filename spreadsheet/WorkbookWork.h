// The work a zip workbook (xlsx, ods) declares for the office, read from
// its parts before the office loads it: the cells it fills (repeated rows
// and columns counted as often as they repeat) and the text of those cells
// (a shared string counted once for each cell that refers to it); of a
// binary workbook (xls) the text of its cells alone. A small file may
// declare far more than its bytes: a workbook beyond the read bound is
// refused, naming what is too large.
#pragma once

#include <cstdint>
#include <string>

// The most cells a read takes in (the read bound of a range).
constexpr uint64_t kWorkbookCellsMax = 4000000;
// The most bytes of cell text a workbook may give: the program holds them
// twice at most (the cells read and the import's texts taken from them),
// with a block of them on its way from the office, within 256 MB.
constexpr uint64_t kWorkbookTextMax = uint64_t(64) << 20;

// "Die Arbeitsmappe ist mit %llu Zellen zu groß; ..." (cells, bound)
extern const char* const kWorkbookTooManyCells;
// "Die Arbeitsmappe ist mit %llu Bytes Zelltext zu groß; ..." (bytes, bound)
extern const char* const kWorkbookTooMuchText;

// "Die Arbeitsmappe ist mit mehr als %llu Bytes Zelltext zu groß; ..."
// (bytes read, bound): a read from the office that passed the text bound.
extern const char* const kWorkbookTextBeyondBound;
std::string TextBeyondBound(uint64_t textBytes);

struct WorkbookWork {
    uint64_t cells = 0;      // cells holding a value or a text
    uint64_t textBytes = 0;  // the bytes of their texts
};

// The declared work of the workbook at path; zero for any other file.
WorkbookWork DeclaredWorkbookWork(const std::string& path);
// The message for a workbook whose declared work passes a bound, naming
// what is too large; empty for any other file.
std::string WorkbookWorkTooLarge(const std::string& path);
