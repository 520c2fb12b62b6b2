// An edit bound to a text: a growable NewStr (limit -1) or a character buffer
// of a fixed size (limit = its size, terminator included). It shows the text
// when made or bound, stores the typed text on TransferOut (a buffer takes at
// most limit - 1 bytes, cut on a character boundary), and tells its dialog of
// every typed change with WM_COMMAND code 318 (EN_TEXTTYPED).
#pragma once

#include "ui/HEdit.h"

class NewStr;

class TxtEdit : public HEdit {
public:
    // Bound to a growable text; no length limit of the control.
    TxtEdit(QWidget* parent, int id, NewStr& text);
    // Unbound, with a text limit (negative taken as 0).
    TxtEdit(QWidget* parent, int id, int textLimit);
    // Bound to a buffer of bufferSize bytes (negative taken as 0).
    TxtEdit(QWidget* parent, int id, char* buffer, int bufferSize);

    // Binds a character buffer and shows its text.
    void Bind(char* buffer, int bufferSize);
    // Shows the bound text again and clears the modified mark.
    void Refresh();
    // Stores the control's text into the bound text; nothing when unbound.
    void TransferOut();

    int Limit() const { return limit_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void* bound_ = nullptr;  // NewStr* when limit_ < 0, else char*
    int limit_;
};
