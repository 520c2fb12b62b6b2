// The plot built-ins' calls on plot windows (see CmdPlotCalls.h).
#include "script/CmdPlotCalls.h"

#include "script/ClientPort.h"
#include "script/WindowRegistry.h"

// Looks up plot windows and client data sets through the session's current ports, answering null
// when the port is absent.
PlotPort* CmdPlotWindowPort(int32_t id)
{
    const CmdPorts ports = CmdSessionPorts();
    return ports.windows ? ports.windows->Plot(id).port : nullptr;
}

QuelmoData* CmdClientDataSet(int32_t index)
{
    const CmdPorts ports = CmdSessionPorts();
    return ports.client ? ports.client->DataSet(index) : nullptr;
}

PlotCurveSource CmdWithClientSet(const PlotCurveSource& source)
{
    // Changes only a copy; a set already present is kept, and an unresolved index leaves it null.
    PlotCurveSource s = source;
    if (s.fromSet && !s.set)
        s.set = CmdClientDataSet(s.setIndex);
    return s;
}
