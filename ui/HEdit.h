// The program's base of edit controls: a single-line edit on a dialog control
// id with a text limit (terminator included, as the buffers that read it),
// the modified mark, setting the text without marking it, and the input-error
// box that returns the focus to the edit. The numeric edits and TxtEdit
// derive from it.
#pragma once

#include <QLineEdit>
#include <string>

#include "ui/DialogMessages.h"  // the numeric edits' UM_EDITCHANGED and UM_EDITKEY

// Notification codes of the edits (high word of WM_COMMAND's wParam).
enum : int {
    EN_VALUECHANGED = 317,  // a numeric edit's value changed (UM_EDITCHANGED)
    EN_TEXTTYPED = 318,     // a typed character changed a TxtEdit's text
};


class HEdit : public QLineEdit {
public:
    // Takes the place of the parent's control with that id, if there is one.
    // textLimit counts the terminator: the user may type textLimit - 1
    // characters; 0 means no limit of its own.
    HEdit(QWidget* parent, int id, int textLimit);

    int Id() const;
    int TextLimit() const { return textLimit_; }
    void SetTextLimit(int limit);

    // Replaces the text (none for null) and clears the modified mark.
    void SetText(const char* text);
    void MarkModified() { setModified(true); }
    void SetModified(bool on) { setModified(on); }
    bool IsModified() const { return isModified(); }

    // The nearest enclosing window of the program (the dialog), or null.
    QWidget* OwnerWindow() const;

    // The text as UTF-8.
    std::string WindowText() const;

    // The input-error box "Eingabefehler" quoting the typed text (kinds: 1
    // above the maximum, 2 below the minimum, 3 in the excluded interval, -1
    // a text of its own); then the focus returns to the edit.
    void ReportError(int kind, const char* text);
    // Classifies the text as an integer entry: 1 an integer or a formula
    // the evaluator takes, 0 blank, -1 with the error text (when error is
    // given): too long for 40 bytes, a number that is no integer, or the
    // evaluator's message.
    int CheckIntegerInput(std::string* error, bool minusAllowed) const;

    // True while an input-error box is shown or its focus is being returned:
    // focus changes then are no user leaving a field.
    static bool ReportingError();

private:
    int textLimit_;
};

// True when the edit's modified mark is set.
bool IsEditModified(const QLineEdit* edit);
