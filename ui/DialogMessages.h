// The messages of the dialog base and its controls, in a header of their own
// so that the program's list of private messages and the dialogs share them.
#pragma once

enum : unsigned {
    UM_EDITCHANGED = 317,    // numeric edit -> previous control: wParam edit id, lParam the edit
    UM_EDITKEY = 318,        // to a numeric edit: take the value as on Enter; wParam a key code
    UM_DIALOGCLOSED = 1186,  // to the parent: wParam bit 0 window existed, bit 1 code 0
    UM_SETDLGFOCUS = 1187,   // focus item wParam, or the window lParam when wParam is 0
    UM_COLORPICKED = 1188,   // notification code: colour popup -> its button
    UM_PREVIEWCHANGED = 1189,  // notification code: colour controls -> their dialog
    UM_DROPSETS = 1215,      // set list while dragging -> windows; w 0 may drop, 1 drop, 2 copy, 3 paste
};
