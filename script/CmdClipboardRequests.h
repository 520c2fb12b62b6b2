// The clipboard operations that programs ask of the client's data sets: a
// set copied as a set object, and the clipboard pasted into a set.
#pragma once

#include <cstdint>

#include "script/CmdRequest.h"

class ClipboardPort;
class DataImporter;
class SetPasteHost;

enum CmdSetClipOperation : int32_t {
    CMD_OP_COPYSET = 1028,
    CMD_OP_PASTESET = 1029,
};

// Serves operations 1028 (copy set argA) and 1029 (paste into set argA,
// without layout and labels of a set object and without error box) of
// CRQ_DATASET, answering 1 or 0 in the status. True when the request was
// one of these.
bool CmdServeClipboardRequest(ClipboardPort& port, DataImporter& importer, SetPasteHost& host,
                              CmdRequest& request);
