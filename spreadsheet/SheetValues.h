// Cell values turned into numbers and numbers into cell values: the
// conversion of one cell with the program's policies for dates and invalid
// values (asking the user through SheetQuestions when a policy says so), and
// the array of rows that writes a line or a matrix into a sheet.
#pragma once

#include "spreadsheet/CellValue.h"

class Arry;

// The two questions of a read; ui/ answers them with its dialogs.
class SheetQuestions {
public:
    virtual ~SheetQuestions() = default;
    // How date cells are converted: 1 base year 1900, 2 base year 1904, 3 not
    // at all, 0 when the dialog was left without an answer. applyToAll comes
    // in as the check box's starting state and goes out as its last state.
    virtual int AskDateBase(bool& applyToAll) = 0;
    // The value that replaces invalid cells (in: the current one); false
    // when the dialog was not confirmed.
    virtual bool AskReplacement(double& value) = 0;
};

// The policies of the conversion; they keep their values between imports.
struct SheetValuePolicies {
    int invalidValuePolicy = 1;   // 0 ask, 1 replace silently
    double replacementValue;      // NaN at first
    int datePolicy = 1;           // 1 base 1900, 2 base 1904, 3 none; < 0: ask first
    bool dateApplyToAll = true;   // the date dialog's check box as it last closed
    SheetQuestions* questions = nullptr;

    SheetValuePolicies();
};

// The process-wide policies the transfers set when they begin.
SheetValuePolicies& SheetPolicies();

// A text cell's number (a decimal comma taken as the point); false when
// the text is no number.
bool SheetTextToDouble(const std::string& text, double& out);

// One cell as a number; false when it is invalid and not replaced.
bool VariantToDouble(const CellValue& cell, double& out, SheetValuePolicies& policies = SheetPolicies());

// A number as a cell for writing: NaN an empty cell, +-INF +-1e308.
CellValue CellOfDouble(double value);

// The array of rows for a range: a 2-D array of extents e0 x e1 gives e1
// rows of e0 values (element (j, i) in row i); a 1-D array gives one row, or
// one value per row as column. False for any other rank.
bool BuildNestedArray(CellValue& holder, const Arry& values, bool asColumn);
