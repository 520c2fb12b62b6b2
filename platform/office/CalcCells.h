// The cells of a Calc sheet as the program reads them: one cell's value as
// the office hands it over, where a range's data end, and which of its
// rows hold texts, so that a read can bound what one call hands over.
#pragma once

#include <cstdint>
#include <vector>

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>

#include "spreadsheet/CellValue.h"

// The most cells holding text the office hands over in one call: the text
// of a formula's result or of a binary workbook's cell has at most 65535
// characters, so a block stays within some 100 MB in both processes however
// long its texts are.
constexpr int64_t kBlockTextCells = 256;

// The cell's value as the program keeps it.
CellValue CellOfAny(const css::uno::Any& a);

// The range cut at its last row and column holding data (a value, a
// text, a date or a formula), so that the empty cells a used area, a whole
// sheet or marked whole columns reach beyond the data are not read; at
// least its first cell. A text of blanks alone, far from the data, does
// not widen it.
css::table::CellRangeAddress DataEnd(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet,
                                     const css::table::CellRangeAddress& a);

// The cells of range a holding text (a text, or a formula whose result is
// one), counted for each of its rows.
std::vector<int64_t> TextCellsByRow(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet,
                                    const css::table::CellRangeAddress& a);
