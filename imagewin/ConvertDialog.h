// The convert options dialog 19200 "Bilder konvertieren": the visible option
// boxes (the others hidden, their bits kept), the scale radio group and the
// edits of the JPEG quality, the selection limits, the offset and the block,
// on an AutoInputDialog. It answers 1 ("&Ok") or 0 (cancelled).
#pragma once

#include "imagedoc/ConvertCommand.h"

class QWidget;

enum : int {
    IDD_CONVERTOPTIONS = 19200,
    IDC_CONVERT_CHECK_FIRST = 19212,  // 19212 + bit
    IDC_CONVERT_SCALE_GROUP = 19227,  // buttons 19228 .. 19235
    IDC_CONVERT_OK = 19239,
};

// The program keeps the dialog's record: RememberedDialogs().convert.

// Shows the dialog on record and values; returns the record's result.
int RunConvertDialog(QWidget* parent, ConvertOptionsRecord& record, ConvertDialogValues& values);
