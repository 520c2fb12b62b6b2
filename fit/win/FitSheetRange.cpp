#include "fit/win/FitSheetRange.h"

#include "ui/SheetRangePrompts.h"

namespace {

// Rows, columns and pairs of them: one series of X and Y.
constexpr int kRowsColumnsAndPairs = 256;

}  // namespace

int ImportFitSheetRange(QWidget* window, const std::string& path, SheetImport& sheet, std::string& error)
{
    return ImportSheetRangeFor(window, path, sheet, kRowsColumnsAndPairs, error);
}
