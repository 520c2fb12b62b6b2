// What a whole-sheet spreadsheet import reads: the target, the sheet by name
// or number, the flags and the range. The import front end and the command
// language fill it; the spreadsheet exchange reads it.
#pragma once

#include <cstdint>

#include "base/NewStr.h"

class Arry;

// Bits of SheetRequest::flags.
enum SheetRequestFlags : uint32_t {
    SheetFillX = 0x1,
    SheetFillY = 0x2,
    SheetFillZ = 0x4,
    SheetLinePerArray = 0x8,      // each wanted array is one line of its own
    SheetLinesAreRows = 0x10,     // with SheetLinePerArray: rows, else columns
    SheetWholeSheet = 0x20,       // the whole sheet instead of the used range
    SheetAskInvalid = 0x40,       // ask what replaces invalid cell values
    SheetAskDates = 0x80,         // ask how date cells are converted
    SheetOmitSheetName = 0x100,   // the text output leaves out the sheet name
    SheetHeaderFirstColumn = 0x200,
    SheetHeaderFirstRow = 0x400,  // both header bits: no header scan
    SheetNoHeaderScan = 0x600,
    SheetAllCellsAsText = 0x800,  // every cell of the range is collected as a text entry
    SheetKeepEmptyCells = 0x1000, // empty cells are collected as empty text entries
    SheetKeepHeaders = 0x2000,    // header rows and columns are collected but never skipped
};

struct SheetRequest {
    int32_t targetSet = -1;     // index of an existing data set to fill; -1 none
    Arry* targetArray = nullptr;
    NewStr* textOutput = nullptr;  // receives the collected texts; null: none wanted
    NewStr sheetName;           // empty: the sheet is chosen by number
    int32_t sheetNumber = 1;    // 1-based
    uint32_t flags = SheetFillZ;
    int32_t rowCount = -1;      // 0 or less: up to the end of the used range
    int32_t columnCount = -1;
    int32_t firstRow = 0;       // 0-based offset; 0 or less: none
    int32_t firstColumn = 0;
};
