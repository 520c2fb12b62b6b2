// Data of files into the curves of a plot window's diagram: the xdf path
// (curve records or data sets, by the user's choice), the text path
// (through the text import) and the spreadsheet path with the rules that
// split a 2-D field into curves.
#pragma once

#include <cstdint>
#include <string>

#include "spreadsheet/SheetFieldSplit.h"
#include "spreadsheet/SheetImport.h"
#include "data/TextImportSettings.h"

class DataToCurve;
class PlotWindow;

// The run-long choices of the 2-D field dialog 15830 (initially 15831 only).
SheetFieldOptions& SheetFieldSettings();

// Answers of the question "2D Datenfeld splitten:".
enum : int {
    SSA_CANCEL = 0,
    SSA_OVERWRITE = 1,
    SSA_NEW = 2,
};

// The questions of the loading paths that need more than the window's.
class CurveLoadUi {
public:
    virtual ~CurveLoadUi() = default;
    // "Gewünschte Dimensionalität der Daten:" 2 to 3; false when cancelled.
    virtual bool AskDimension(const std::string& caption, int& dim) = 0;
    // The range import: negative cancelled, 0 the shape read, positive a
    // 2-D field (bit 0 first row or column numeric, bit 1 the first size too).
    virtual int ImportSheetRange(const std::string& path, SheetImport& sheet) = 0;
    // Dialog 15830 on the options; keepEnabled for "Als &2D-Feld erhalten".
    virtual int AskSheetField(SheetFieldOptions& options, int result, bool keepEnabled) = 0;
    virtual int AskSplitTargets() = 0;
    virtual TextImportUi* TextUi() = 0;
};

// The field may stay a field: exactly 3 rows or columns (rows only tested
// with both result bits 0 and 1).
bool SheetFieldKeepAllowed(const SheetImport& sheet, int result);

// The 2-D field by the answer into curves of the request; the number of
// curves filled (1 after "Abbrechen" in the split question), error the
// first failure.
int SplitSheetField(const SheetImport& sheet, int result, int answer, const SheetFieldOptions& options,
                    DataToCurve& out, CurveLoadUi& ui, std::string& error);

// The file at path of the kind into the diagram of that index (none: one
// is made) from target on (negative -n: at most n new curves); the number
// of curves filled. Errors are shown with the file name.
int LoadFileIntoCurves(PlotWindow& w, CurveLoadUi& ui, const std::string& path, int kind, int diagramIndex,
                       int32_t target);
