// The messages between the image window and the format settings dialog that
// shows its histogram: the dialog registers itself while the window still
// has to compute its picture, and the window tells it once the picture is
// ready. The histogram control reaches the dialog through HistoHost.
#pragma once

#include <cstdint>

enum HistoMessage : int32_t {
    UM_HISTOREGISTER = 1227,  // dialog -> image window; lParam the dialog as a payload (0: closed)
    UM_HISTOREFRESH = 1228,   // image window (posted) -> dialog: draw the histogram anew
};
