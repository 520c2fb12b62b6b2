// The typed port of the window a handle names, as the window built-ins reach
// it through the running session's ports. A handle of another kind fails
// with the wrong-type error every window built-in gives; a run without a
// host fails "Diese Funktion ist hier nicht erlaubt!"; a window that is gone
// (or a client without windows) gives null, which the built-ins answer as a
// window that refuses.
//
// A built-in whose first argument is a window of one kind names its port
// (and so the window kind) in its row through CmdWithPort; the dispatcher
// checks the kind once and hands the built-in its port:
//     {"GETPARAM", 2, 2, CmdWithPort<FitPort, GetParam>},
//     void GetParam(CmdValue& result, FitPort* fit, CmdValue* args, int32_t count);
#pragma once

#include <cstdint>

#include "data/DocumentWindowPort.h"
#include "script/ClientWindowRequests.h"
#include "script/CmdValue.h"

class ClientWindowPort;
class FitPort;
class ImageWindowPort;
class PlotPort;

FitPort* CmdFitPortOf(const CmdValue& handle);
PlotPort* CmdPlotPortOf(const CmdValue& handle);
ImageWindowPort* CmdImagePortOf(const CmdValue& handle);

// The port of a window of the kind Port stands for.
template <class Port>
Port* CmdPortOf(const CmdValue& handle);
template <>
inline FitPort* CmdPortOf<FitPort>(const CmdValue& handle)
{
    return CmdFitPortOf(handle);
}
template <>
inline PlotPort* CmdPortOf<PlotPort>(const CmdValue& handle)
{
    return CmdPlotPortOf(handle);
}
template <>
inline ImageWindowPort* CmdPortOf<ImageWindowPort>(const CmdValue& handle)
{
    return CmdImagePortOf(handle);
}

template <class Port>
using CmdPortHandler = void (*)(CmdValue& result, Port* port, CmdValue* args, int32_t count);

// The handler of the symbol table for a built-in on a window of Port's kind
// (its first argument); the port is null when the window is gone.
template <class Port, CmdPortHandler<Port> Handler>
void CmdWithPort(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    Handler(result, CmdPortOf<Port>(args[0]), args, count);
}

// The document port of a window handle of any kind: a fit, plot or image
// window's port, null for a data view, an optics window, a window that is
// gone or a run without windows. Other handles fail with the wrong-type
// error.
DocumentWindowPort* CmdDocumentPortOf(const CmdValue& handle);
// The client's operations on its windows by id; null in a run without a
// client.
ClientWindowPort* CmdClientWindowPort();
// An operation on the client's windows (with their rules, ClientWindowOps);
// 0 in a run without a client.
template <class Operation>
int32_t CmdOnClientWindows(Operation operation)
{
    ClientWindowPort* port = CmdClientWindowPort();
    if (!port)
        return 0;
    ClientWindowOps ops(*port);
    return operation(ops);
}

// Runs a document operation; what it throws is reported by the window and
// answered 0.
template <class Operation>
int32_t CmdDocumentCall(DocumentWindowPort& port, Operation operation)
{
    return WindowAnswer(&port, int32_t{0}, [&](DocumentWindowPort&) { return operation(); });
}
