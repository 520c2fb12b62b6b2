// The window messages that several windows share, with their numbers: the
// frame, the application and the MDI client serve windows and the command
// language (what only the frame and the client exchange is in
// app/FrameMessages.h); document windows report activation and state;
// dialogs, controls and jobs report to their owners. Most are WM_USER + 99 to + 209 (1123 to 1233).
// A record, text or control that goes with a message is lent as a typed
// payload (platform/MessagePayload.h): the word carries the loan's id, never
// an address.
#pragma once

#include <cstdint>

#include "ui/DialogMessages.h"
#include "ui/grid/GridMessages.h"

// Results: 1000 means handled throughout, 1001 handled with an input window
// opened or a transfer taken.
constexpr int32_t kMessageHandled = 1000;
constexpr int32_t kMessageTaken = 1001;

enum PrivateMessage : int32_t {
    // Notification codes of the numeric edits (below WM_USER).
    UM_EDITCHANGE = 317,        // edit -> parent dialog: value changed; w control id, l control
    // UM_EDITCHANGED (317, the numeric edits' own name) and UM_EDITKEY (318):
    // ui/DialogMessages.h.

    UM_ALIGNDRAG = 1123,        // alignment preview -> AlignDialog; w mode flags, l {dx, dy} in 1/256 px (int32_t[2] payload)

    // Frame, application and client.
    UM_STATUSTEXT = 1124,       // -> frame; w 1 message, 2 busy text with bar, 4 second area; l text
    UM_TOOLBARCONTEXT = 1125,   // -> application; w window id, l 0 / -1 closes / -2 ask frame / 1
    UM_SETSTEP = 1127,          // set-number edit -> frame -> client; w edit, (payload); l (id << 16) or step
    UM_PRINTERCHANGED = 1128,   // printer (posted) -> client -> every view
    UM_CLIENTREQUEST = 1144,    // -> client; w 9 attach to the command window, 19/20 the event queue; 1000
    UM_DATANOTIFY = 1145,       // -> views; w 5 fit, 8 data changed, 15 set offered, 17 numbers changed
    UM_SETREQUEST = 1146,       // -> client; w 21 offer all sets to window l
    UM_CMDTEXT = 1147,          // -> command-line window; l text lines
    UM_LOADDROPPEDFILES = 1149, // dialogs and grids -> client on a drop; w drop handle, l 1
    UM_FRAMEMOVED = 1150,       // frame (posted) -> client, children; l (dy << 16) or (dx & 0xFFFF)
    UM_CLIENTFOCUS = 1151,      // (posted) -> client; w 0 focus l, 1 client menu, 2 drop placeholder
    UM_RUNCMDFILE = 1152,       // image window -> client; l command file name
    // The grids' 1031, 1032, 1034, 1164, 1165 and 1495: ui/grid/GridMessages.h.

    UM_CMDEXECUTE = 1174,       // -> command-line window; w 17, l command text; run result, -201
    UM_EXECCMDFILE = UM_CMDEXECUTE,  // the command window's own name for 1174

    UM_LOADFILE = 1185,         // file-info dialog -> window; w 0 by record, 1 whole file, 2 copy
    // 1186 UM_DIALOGCLOSED, 1187 UM_SETDLGFOCUS, 1188 UM_COLORPICKED and
    // 1189 UM_PREVIEWCHANGED: ui/DialogMessages.h.

    UM_CLIENTIGNORED = 1196,    // -> client; 0, no effect

    UM_GETPROFILESECTION = 1205,  // asked as FrameQueries::ProfileSectionFor
    UM_SAVESETTINGS = 1206,     // -> frame, client, windows: store the settings
    UM_GETSTATUSINFO = 1207,    // asked as FrameQueries::StatusBarFont
    UM_GETAPPPRINTER = 1210,    // -> frame; w 0 get, 1 printer set-up
    UM_OPENRECENT = 1211,       // window -> view, else client; w (cmd - 15900) + 256 * list
    UM_SELECTDIAGRAM = 1212,    // client (posted) -> plot window; w diagram 0..8, 9 last, 10, 11
    UM_CHILDACTIVATED = 1213,   // document window -> client; w id, l 1 (0: destroyed)
    UM_MERGEMENU = 1214,        // child frames -> client; w 1 insert, 0 remove, l child menu (payload)
    UM_FRAMESTATE = 1216,       // -> document window; w 0 modified, 1 placement, 2 forced close
    UM_GETWINDOWID = 1217,      // -> document window (its id), frame (active child's id or 0)
    UM_LAYERREQUEST = 1218,     // -> document windows (6 to 9); the client's layer: ClientQueries
    UM_BACKGROUND = 1219,       // stacking -> document window; w 1 keep hidden, 0 show again
    UM_WINDOWTAG = 1220,        // -> document window; w new tag, l null or where to store it
    UM_SHOWOWNEDDIALOGS = 1221, // document window -> diagram print window; w show command

    // Stacking and alignment (the histogram's 1224 to 1228 are the image
    // window's, imagewin/HistoMessages.h).
    UM_STACKPASSDONE = 1229,    // stack job -> image window; w -5 ask (17 again, 16 stop) or code
    UM_ALIGNIMAGE = 1231,       // jobs and dialogs -> image window; w source code 0 to 4
    UM_ALIGNRESULT = 1232,      // jobs -> image window; w 0 or 1, l result or log text
    UM_SETMODIFIED = 1233,      // image window (posted) -> image frame: set the modified bit
};
