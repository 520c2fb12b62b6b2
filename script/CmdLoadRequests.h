// The file loads that programs ask of the client's data sets (OPEN,
// OPENTXT, OPENBIN, OPENXLS and OPENIMG on a data-set handle), served by the
// client's loader.
#pragma once

#include "script/CmdRequest.h"

class DataLoader;

// Serves operations 1017 to 1021 of CRQ_DATASET, set in argA, file name (or
// null) in argB.ptr, answering in the request's status:
// - 1017 the xdf record argC.value - 1 (negative: the last one, 0: the
//   record choice) or another kind of file into the set; the sets read;
// - 1018 a text file with the TextImportSettings at argC.ptr (null: the
//   last-used ones and the dialog); the sets read;
// - 1019 a binary file by the BinImportFormat at argC.ptr (null: the
//   client's own with its dialog); 1 when it was read;
// - 1020 (spreadsheets) and 1021 (images into data sets) are not served by
//   this version: 0 with the client's message shown.
// True when the request was one of these.
bool CmdServeLoadRequest(DataLoader& loader, CmdRequest& request);
