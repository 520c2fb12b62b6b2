// The two questions of a spreadsheet read, asked with the program's input
// dialogs: how date cells are converted (a buttons dialog with a check box
// that keeps the answer for the rest of the import) and what replaces
// invalid cell values (a number input).
#pragma once

#include "spreadsheet/SheetValues.h"

class QWidget;

class SheetQuestionDialogs : public SheetQuestions {
public:
    // parent: the window the running import received from its caller.
    explicit SheetQuestionDialogs(QWidget* parent) : parent_(parent) {}

    int AskDateBase(bool& applyToAll) override;
    bool AskReplacement(double& value) override;

private:
    QWidget* parent_;
};
