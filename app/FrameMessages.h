// Messages that only the program's frame, client and application exchange,
// or that other processes send to the frame. They come from the number range
// of shell/PrivateMessages.h and repeat none of its numbers.
#pragma once

#include <cstdint>

enum FrameMessage : int32_t {
    UM_USERBUTTONS = 1126,      // client (posted) -> application; l the user-defined buttons
    UM_PROCESSFILES = 1148,     // frame -> client; w -1 handed-over files, l drop point or null
    UM_IDENTIFY = 1195,         // other processes -> frame; answers 1195
    UM_NEXTCMDLINEFILE = 1204,  // client -> frame; l {type code, files left, name}; 1000
    UM_FILESFROMCLIPBOARD = 1208,  // other processes -> frame; w count, l total length or 0
    UM_SHOWABOUT = 1209,        // application (posted) -> frame: the about box
};
