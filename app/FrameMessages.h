// Messages that only the program's frame, client and application exchange,
// or that other processes send to the frame. They come from the number range
// of shell/PrivateMessages.h and repeat none of its numbers.
#pragma once

#include <cstdint>

enum FrameMessage : int32_t {
    UM_USERBUTTONS = 1126,      // client (posted) -> application; l the user-defined buttons
    UM_PROCESSFILES = 1148,     // frame -> client; w -1 handed-over files, l a DropPoint payload or 0
    UM_IDENTIFY = 1195,         // other processes -> frame; answers 1195
    UM_NEXTCMDLINEFILE = 1204,  // client -> frame; l a NextFileRecord payload; 1000
    UM_FILESFROMCLIPBOARD = 1208,  // other processes -> frame; w count, l total length or 0
    UM_SHOWABOUT = 1209,        // application (posted) -> frame: the about box
};

// Position of a drop in client coordinates; x is -1 outside the client
// (UM_PROCESSFILES).
struct DropPoint {
    int32_t x;
    int32_t y;
};
