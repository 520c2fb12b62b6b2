// The stacking options dialog 19100 "Bilder überlagern:": the nineteen
// option boxes, the scale radio group and the numeric edits of the image
// list's stacking fields, on an AutoInputDialog. It answers 1 ("&Ok"),
// 2 ("Abw. an&zeigen") or 0 (cancelled).
#pragma once

#include "imagedoc/StackCommand.h"

class QWidget;

// The control ids of the dialog.
enum : int {
    IDD_STACKOPTIONS = 19100,
    IDC_STACK_EDIT_FIRST = 19101,   // 19101 .. 19110
    IDC_STACK_CHECK_FIRST = 19112,  // 19112 + bit
    IDC_STACK_SCALE_GROUP = 19134,  // buttons 19135 .. 19142
    IDC_STACK_OK = 19146,
    IDC_STACK_DEVIATIONS = 19147,
};

// The program keeps the dialog's record between uses (bits 16 to 18 and the
// last result live there): RememberedDialogs().stack.

// Shows the dialog on record and values; whether the deviation display
// may be offered (it needs the plot windows). Returns the record's result.
int RunStackOptionsDialog(QWidget* parent, StackOptionsRecord& record, StackDialogValues& values,
                          bool offerDeviations);
