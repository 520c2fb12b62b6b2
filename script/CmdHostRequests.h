// Requests that built-ins hand to the host about data sets: the data-slot
// request and the data set an operation addresses, taken from a handle cell.
// Windows are no requests: the built-ins call their ports (CmdWindowPorts.h).
#pragma once

#include <cstdint>

#include "script/CmdRequest.h"

class CmdValue;

// CRQ_DATASLOT with argA the index, argB b, argC c and that status; returns
// the host's status.
int32_t CmdHostDataSetRequest(int32_t index, int32_t status, int64_t b, int64_t c);
// A data set (type CRQ_DATASET, argA its index; a number is a data-set
// number). With checkOnly the set must exist; otherwise a missing set is
// first asked for with CRQ_DATASLOT, and false comes back when the host
// refuses it.
bool CmdDataSetTarget(CmdRequest& request, CmdValue& cell, bool checkOnly);
// The selection a plot handle carries behind its window id: the diagram
// (0: the window's current one) in the low and the curve (0 or 1: the first)
// in the high 16 bits of its position field.
struct CmdPlotSelection {
    int32_t diagram = 0;
    int32_t curve = 0;
};
CmdPlotSelection CmdPlotSelectionOf(const CmdValue& handle);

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
