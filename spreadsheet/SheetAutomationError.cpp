/*
 * Builds the text for what() once, in the constructor: a given reason alone, else the call and the
 * message joined by a colon. SheetRangeTooLarge passes its whole sentence as that reason, so its
 * call name stays out of the text.
 */
#include "spreadsheet/SheetAutomationError.h"

#include <utility>

SheetAutomationError::SheetAutomationError(std::string call, std::string message, int code, std::string reason)
    : call_(std::move(call)), message_(std::move(message)), code_(code)
{
    if (!reason.empty()) {
        text_ = std::move(reason);
        return;
    }
    text_ = call_;
    if (!message_.empty())
        text_ += (text_.empty() ? "" : ": ") + message_;
}

namespace {

// The name of a cell in the A1 notation.
std::string CellName(int64_t column, int64_t row)
{
    std::string name;
    // The letters have no zero digit, so one is taken off before each division: column 27 starts
    // with c = 28, which gives B and leaves 1, which gives A, hence AB.
    for (int64_t c = column + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), char('A' + (c - 1) % 26));
    return name + std::to_string(row + 1);
}

std::string TooLargeText(int64_t firstColumn, int64_t firstRow, int64_t columns, int64_t rows, int64_t most)
{
    return "Der Datenbereich " + CellName(firstColumn, firstRow) + ":" +
           CellName(firstColumn + columns - 1, firstRow + rows - 1) + " ist mit " + std::to_string(columns) + " x " +
           std::to_string(rows) + " Zellen zu groß; eingelesen werden höchstens " + std::to_string(most) +
           " Zellen.";
}

}  // namespace

SheetRangeTooLarge::SheetRangeTooLarge(int64_t firstColumn, int64_t firstRow, int64_t columns, int64_t rows,
                                       int64_t most)
    : SheetAutomationError("ReadRange", std::string(), 0, TooLargeText(firstColumn, firstRow, columns, rows, most))
{
}
