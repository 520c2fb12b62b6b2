// The client's answer to UM_CLIENTFOCUS, which a modeless dialog (the
// data-set manager) posts: the keyboard focus to a window, the client's own
// menu while the dialog is in use, and the document window of before once
// the dialog has closed.
#pragma once

#include <cstdint>

class Quelmo;

// wParam 0: the focus to the window lent in lParam (a QWidget sent, or a
// QPointer<QWidget> posted); 1: unless the active document window is
// maximised, no document window stays active (the frame shows the client's
// menu) and the focus goes back where it was; 2: when no document window is
// active, the one active last becomes active again. Pending events are
// handled first. Returns 1.
intptr_t ServeClientFocus(Quelmo& client, uintptr_t wParam, intptr_t lParam);
