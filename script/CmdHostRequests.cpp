// The built-ins' way to the client's data sets, built on the running
// session's ports.
#include "script/CmdHostRequests.h"

#include "base/Errors.h"
#include "script/CmdArgs.h"
#include "script/CmdValue.h"
#include "script/SetPort.h"

SetPort& CmdSessionSets()
{
    SetPort* sets = CmdSessionPorts().sets;
    if (!sets)
        throw AnyError(kCmdNotAvailable);
    return *sets;
}

CmdSetTarget CmdDataSetTarget(CmdValue& cell, bool checkOnly)
{
    CmdSetTarget target;
    // A plain number is accepted as a data-set number too.
    target.index = CmdArgDataSetIndex(cell, true);
    if (checkOnly) {
        CmdDataSetAt(target.index);
        target.addressed = true;
        return target;
    }
    const int32_t index = target.index;
    // The client is asked to create the set only when it is missing; a negative answer leaves
    // addressed false.
    target.addressed = CmdHasDataSet(index) || CmdOnSets([&](SetPort& s) { return s.CreateSets(index, 0); }) >= 0;
    return target;
}

CmdPlotSelection CmdPlotSelectionOf(const CmdValue& handle)
{
    // Unsigned, so that the shift brings in zeros: position 0x00010002 gives diagram 2 and curve
    // 1.
    const auto fields = static_cast<uint32_t>(handle.LiteralPosition());
    return CmdPlotSelection{static_cast<int32_t>(fields & 0xFFFF), static_cast<int32_t>(fields >> 16)};
}

int32_t CmdArgIntOr(CmdValue* args, int32_t count, int32_t i, int32_t fallback)
{
    // Preset, so an omitted argument leaves the fallback standing; the test of i keeps args from
    // being read past count.
    int32_t v = fallback;
    if (i < count)
        CmdArgOptInt(args[i], &v);
    return v;
}
