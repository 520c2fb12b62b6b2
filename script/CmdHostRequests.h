// The built-ins' way to the client's data sets (SetPort.h, a typed call per
// operation), the data set an operation addresses, taken from a handle cell,
// and small readers of handles and arguments. Windows are no requests
// either: the built-ins call their ports (CmdWindowPorts.h).
#pragma once

#include <cstdint>

#include "script/CmdSession.h"

class CmdValue;
class SetPort;

// The set port of the running session's host. Without a host: AnyError
// "Diese Funktion ist hier nicht erlaubt!"; a host that hands out none:
// AnyError "Dieser Befehl ist im aktuellen Kontext nicht verfügbar!", as a
// request its host does not serve.
SetPort& CmdSessionSets();
// An operation on the client's sets; the running session is restored
// afterwards (the client may run other programs meanwhile).
template <class Operation>
auto CmdOnSets(Operation operation)
{
    SetPort& sets = CmdSessionSets();
    CmdSessionScope restore(CmdSession::Current());
    return operation(sets);
}

// The data set an operation addresses (a number is a data-set number). With
// checkOnly the set must exist; otherwise a missing set is first made by the
// client (SetPort::CreateSets), and addressed is false when it refused.
struct CmdSetTarget {
    int32_t index = -1;
    bool addressed = false;
};
CmdSetTarget CmdDataSetTarget(CmdValue& cell, bool checkOnly);
// The selection a plot handle carries behind its window id: the diagram
// (0: the window's current one) in the low and the curve (0 or 1: the first)
// in the high 16 bits of its position field.
struct CmdPlotSelection {
    int32_t diagram = 0;
    int32_t curve = 0;
};
CmdPlotSelection CmdPlotSelectionOf(const CmdValue& handle);

// Argument i truncated to an int, or fallback when it is omitted or beyond
// count.
int32_t CmdArgIntOr(CmdValue* args, int32_t count, int32_t i, int32_t fallback);
