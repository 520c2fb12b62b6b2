// Dialog 15840 "Datensätze als Text exportieren:": the arrangement of the
// text export (rows, columns, matrix with X and Y, matrix, coordinate list)
// and four boxes for the decimal comma, the comma separator, the tab and
// the file name as comment line. The choices are kept for the program run.
#pragma once

#include "ui/AutoDialog.h"

class QWidget;
struct TextExportChoice;

struct TextExportDialogIds {
    static constexpr int kResource = 15840, kOk = 15841, kGroup = 15842;
    // Radio button i is kGroup + 1 + i; the boxes are kFirstCheck + bit.
    static constexpr int kRows = 15843, kColumns = 15844, kMatrixXY = 15845, kMatrix = 15846, kList = 15847;
    static constexpr int kFirstCheck = 15848;
    static constexpr int kHelpTopic = 5220;
};

// The dialog's options record (first shown: columns, no box checked).
AutoOptions& TextExportDialogOptions();

// Runs the dialog; true with the choice when it was closed with "&Ok".
bool AskTextExport(QWidget* parent, TextExportChoice& choice);
