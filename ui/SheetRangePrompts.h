// The conversation of a range import in the program's windows: the prompt
// to mark a range, the box of a failed range and the question for more
// values, with the main window minimised meanwhile; and the range import
// run for a window with the program's spreadsheet application.
#pragma once

#include <string>

#include <QWidget>

#include "spreadsheet/SheetRangeImport.h"

class SheetRangePrompts : public SheetRangeDialogs {
public:
    // window: the caller's window (the owner of the boxes).
    explicit SheetRangePrompts(QWidget* window) : window_(window) {}

    bool AskForRange(const std::string& prompt) override;
    bool ShowRangeError(const std::string& text) override;
    int AskForMore() override;
    void MinimiseMain() override;
    void RestoreMain() override;

private:
    QWidget* window_;
    QWidget* minimised_ = nullptr;
    // The main window's state before the prompt minimised it (maximised or
    // not), given back as it was.
    Qt::WindowStates before_ = Qt::WindowNoState;
};

// ImportSheetRange with the program's application, these prompts and the
// value questions of the window; without an application -1 and the error
// of an application that cannot start.
int ImportSheetRangeFor(QWidget* window, const std::string& path, SheetImport& import, int mode,
                        std::string& error);
