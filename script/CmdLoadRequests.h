// The file loads that programs ask of the client's data sets (OPEN,
// OPENTXT, OPENBIN, OPENXLS and OPENIMG on a data-set handle), served by the
// client's loader.
#pragma once

#include <functional>

#include "script/CmdRequest.h"

class DataLoader;
struct SheetRequest;

// A sheet read into set n (or the record's array) by the OPENXLS record:
// (file name or null, n, record) -> read.
using CmdSheetLoader = std::function<bool(const char*, int32_t, const SheetRequest&)>;

// Serves operations 1017 to 1021 of CRQ_DATASET, set in argA, file name (or
// null) in argB.ref, answering in the request's status:
// - 1017 the xdf record argC.value - 1 (negative: the last one, 0: the
//   record choice) or another kind of file into the set; the sets read;
// - 1018 a text file with the TextImportSettings at argC.ref (null: the
//   last-used ones and the dialog); the sets read;
// - 1019 a binary file by the BinImportFormat at argC.ref (null: the
//   client's own with its dialog); 1 when it was read;
// - 1020 a sheet by the SheetRequest at argC.ref through sheets; 1 when it
//   was read (without sheets 0 with the client's message shown);
// - 1021 (images into data sets) is not served by this version: 0 with the
//   client's message shown.
// True when the request was one of these.
bool CmdServeLoadRequest(DataLoader& loader, CmdRequest& request, const CmdSheetLoader& sheets = {});
