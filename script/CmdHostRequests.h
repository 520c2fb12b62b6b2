// Requests that built-ins hand to the host about data sets and windows: the
// data-slot request, window queries, and the target of an object operation
// (a data set or one of the five window kinds) taken from a handle cell.
#pragma once

#include <cstdint>

#include "script/CmdRequest.h"

class CmdValue;

// Mask bits of the window kinds in CmdHandleObjectCode and CmdObjectTarget.
enum CmdWindowMask : uint32_t {
    CMD_MASK_DATAVIEW = 1,
    CMD_MASK_PLOT = 2,
    CMD_MASK_FIT = 4,
    CMD_MASK_OPTICS = 8,
    CMD_MASK_IMAGE = 16,
};

// CRQ_DATASLOT with argA the index, argB b, argC c and that status; returns
// the host's status.
int32_t CmdHostDataSetRequest(int32_t index, int32_t status, int64_t b, int64_t c);
// CRQ_DATAVIEW with the handle's number, b and c, the operation in status;
// returns the host's status.
int32_t CmdWindowQuery(CmdRequest& request, int32_t operation, const CmdValue& handle, CmdRequestArg b,
                       CmdRequestArg c);
// Writes the handle's number as argA and, for a window handle, the request
// type of its kind (true). A mask that does not admit the kind throws the
// wrong-type text; another kind gives type 0 and false with a zero mask.
bool CmdHandleObjectCode(CmdRequest& request, const CmdValue& handle, uint32_t mask);
// A data set (type CRQ_DATASET, argA its index) or a window handle. With
// checkOnly the set must exist; otherwise a missing set is first asked for
// with CRQ_DATASLOT, and false comes back when the host refuses it.
bool CmdObjectTarget(CmdRequest& request, CmdValue& cell, bool checkOnly, uint32_t mask);
// As the data-set branch of CmdObjectTarget; a number is a data-set number.
bool CmdDataSetTarget(CmdRequest& request, CmdValue& cell, bool checkOnly);
// The selection a plot handle carries behind its window id: the diagram
// (0: the window's current one) in the low and the curve (0 or 1: the first)
// in the high 16 bits of its position field.
struct CmdPlotSelection {
    int32_t diagram = 0;
    int32_t curve = 0;
};
CmdPlotSelection CmdPlotSelectionOf(const CmdValue& handle);

// CRQ_FIT, CRQ_PLOT, CRQ_OPTICS or CRQ_IMAGEWIN to the window of a handle of that kind
// (else the wrong-type text): argA its number, b, c, the operation in
// status; returns the host's status.
int32_t CmdFitRequest(CmdRequest& request, const CmdValue& handle, int32_t operation, CmdRequestArg b,
                      CmdRequestArg c);
int32_t CmdPlotRequest(CmdRequest& request, const CmdValue& handle, int32_t operation, CmdRequestArg b,
                       CmdRequestArg c);
int32_t CmdOpticsRequest(CmdRequest& request, const CmdValue& handle, int32_t operation, CmdRequestArg b,
                         CmdRequestArg c);
int32_t CmdImageRequest(CmdRequest& request, const CmdValue& handle, int32_t operation, CmdRequestArg b,
                        CmdRequestArg c);

// A request word holding a number (CmdRefArg: one referring to a value).
inline CmdRequestArg CmdNumberArg(int64_t v)
{
    CmdRequestArg arg;
    arg.value = v;
    return arg;
}
// Argument i truncated to an int, or fallback when it is omitted or beyond
// count.
int32_t CmdArgIntOr(CmdValue* args, int32_t count, int32_t i, int32_t fallback);
