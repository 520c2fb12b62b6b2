// The saves and exports that programs ask of the client's data sets (SAVE,
// SAVEAS, SAVETXT, SAVEIMG and SAVEXLS on a data-set handle), served by the
// client's exports.
#pragma once

#include "script/CmdRequest.h"

class SetExports;

// Serves operations 1022 to 1026 of CRQ_DATASET, set in argA, answering 1
// or 0 in the request's status (0 also for a set beyond the count):
// - 1022 the set into its own xdf file, argC.value the mode index (low
//   byte) and, in its second byte, the comment dialog when not 0;
// - 1023 the same into the file argB.ref (empty: the dialog);
// - 1024 a text export with the CmdTextExportNames at argB.ref and the
//   arrangement, export flags and mode index at argC.ref;
// - 1025 (bitmaps) and 1026 (workbooks) with the file argB.ref and the mode
//   index first at argC.ref.
// True when the request was one of these.
bool CmdServeSaveRequest(SetExports& exports, CmdRequest& request);
