// The records the file built-ins hand to the object that loads or saves a
// file (a data set through the client's set port, or a window), and the
// sub-codes of their text requests.
#pragma once

#include <cstdint>

#include "data/RandomFile.h"

// Sub-codes of the host's text reads and writes (CmdHost::ReadText, WriteText).
enum CmdTextIoCode : int32_t {
    CMD_TEXT_READ_LINES = 0,
    CMD_TEXT_READ_BYTES = 1,
    CMD_TEXT_ASK_PIPE = 2,
    CMD_TEXT_SAVE = 3,
    CMD_TEXT_WRITE_PIPE = 4,
};

// SAVETXT: the file name and the three separator texts (null: none).
struct CmdTextExportNames {
    const char* name = nullptr;
    const char* separators[3] = {nullptr, nullptr, nullptr};
};
