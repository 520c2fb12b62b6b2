// Command ids every document window (DMDIChild) handles.
#pragma once

enum ChildCommand : int {
    // Commands every document window takes.
    CM_MAKETARGETPLOT = 11711,  // makes the window the client's target plot
    CM_RECENTFILE_FIRST = 15900,  // the recent-file items
    CM_RECENTFILE_LAST = 15912,
    CM_RECENTDIR_FIRST = 15920,  // the recent-folder items
    CM_RECENTDIR_LAST = 15942,
    CM_RECENTCLIENT_FIRST = 15950,  // recent items the client serves
    CM_RECENTCLIENT_LAST = 15962,

    // Commands of the frame and the client that a document window takes part in.
    CM_CHILDEXIT = 24310,         // the program's exit, enabled in the window's menus
    CM_CLIENTTARGETPLOT = 11712,  // sent to the client: this window is the target plot
};
