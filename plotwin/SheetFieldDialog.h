// The question how a 2-D field from a spreadsheet range is taken (dialog
// 15830 "2D Datenfeld importieren:": split by rows or columns, a line in
// space, or the field kept, with the run's check boxes), and the question
// whether a split overwrites the curves after the target.
#pragma once

#include "plot/CurveFileLoad.h"
#include "ui/HDialog.h"

class SheetFieldDialog : public HDialog {
public:
    // The answer buttons' ids.
    enum : int {
        IDC_SPLIT_ROWS = 15835,
        IDC_SPLIT_COLUMNS = 15836,
        IDC_KEEP_FIELD = 15837,
        IDC_LINE3D = 15838,
    };
    SheetFieldDialog(QWidget* parent, SheetFieldOptions& options, int result, bool keepEnabled);
    void HandleCommand(int id, int code, QObject* sender) override;
    // SFA_ answer; SFA_CANCEL when closed otherwise.
    int Answer() const { return answer_; }

private:
    SheetFieldOptions& options_;
    int answer_ = SFA_CANCEL;
};

// "2D Datenfeld splitten:": SSA_OVERWRITE, SSA_NEW or SSA_CANCEL.
int AskSplitQuestion(QWidget* parent);
