// The two messages of the dialog base, in a header of their own so that the
// program's list of private messages and the dialog base share them.
#pragma once

enum : unsigned {
    UM_DIALOGCLOSED = 1186,  // to the parent: wParam bit 0 window existed, bit 1 code 0
    UM_SETDLGFOCUS = 1187,   // focus item wParam, or the window lParam when wParam is 0
};
