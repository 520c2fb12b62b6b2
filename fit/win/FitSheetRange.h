// The fit window's workbook range: the user marks rows, columns or pairs
// of them in the program's boxes, with the main window out of the way.
#pragma once

#include <string>

class QWidget;
class SheetImport;

// The range import for the fit window (see ImportSheetRange): negative when
// cancelled or failed, error holding the text (empty for a cancel).
int ImportFitSheetRange(QWidget* window, const std::string& path, SheetImport& sheet, std::string& error);
