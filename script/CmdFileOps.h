// The records the file built-ins hand to the object that loads or saves a
// file (a data set through the client, or a window), and the operation codes
// they send in the request's status.
#pragma once

#include <cstdint>

#include "data/RandomFile.h"

// Operation codes of the file built-ins.
enum CmdFileOperation : int32_t {
    CMD_OP_SETDIRTY = 1013,
    CMD_OP_OPEN = 1017,
    CMD_OP_OPENTXT = 1018,
    CMD_OP_OPENBIN = 1019,
    CMD_OP_OPENXLS = 1020,
    CMD_OP_OPENIMG = 1021,
    CMD_OP_SAVE = 1022,
    CMD_OP_SAVEAS = 1023,
    CMD_OP_SAVETXT = 1024,
    CMD_OP_SAVEIMG = 1025,
    CMD_OP_SAVEXLS = 1026,
    CMD_OP_ISDIRTY = 1027,
    CMD_OP_GETFILENAME = 1031,
    CMD_OP_SETFILENAME = 1032,
};

// Sub-codes of CRQ_TEXTIO.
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
