// Command ids the main frame handles itself (the window-list items are in
// WindowMenu.h).
#pragma once

enum FrameCommand : int {
    // The frame's own commands.
    CM_EXIT = 24310,
    CM_STATUSBARDECORATION = 32040,
    CM_TOOLBARDECORATION = 32041,
    CM_SUPPORTMAIL = 11708,
    CM_PRINTERSETUP = 11714,
    CM_EDITCOPY = 6672,  // passed to the active window
    CM_EDITCUT = 6673,  // passed to the active window
    CM_EDITPASTE = 6675,  // passed to the active window
};
