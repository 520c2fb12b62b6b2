// A plot built-in's call on the port of a plot window, as the window serves
// it: a window that is gone answers 0 (or nothing); what the window throws
// it shows itself (as a failed plot request) and the answer is 0. The call
// may run nested programs; the running session is the same afterwards.
#pragma once

#include <type_traits>

#include "diagram/PlotPort.h"
#include "script/CmdHostRequests.h"
#include "script/CmdSession.h"

class QuelmoData;

template <class Call>
auto CmdPlotCall(PlotPort* port, Call&& call) -> std::invoke_result_t<Call, PlotPort&>
{
    CmdSessionScope restore(CmdSession::Current());
    return WindowAnswer(port, std::invoke_result_t<Call, PlotPort&>{}, call);
}

// The plot port of window id (the style source of SETSTYLES), and the
// client's data set of that index (a curve's data or style source); null
// when there is none.
PlotPort* CmdPlotWindowPort(int32_t id);
QuelmoData* CmdClientDataSet(int32_t index);
// The source with the client's set in place of a set given by its index.
PlotCurveSource CmdWithClientSet(const PlotCurveSource& source);

// The diagram and curve a plot handle selects, as the port's target.
inline PlotAddress CmdPlotTargetOf(const CmdValue& handle)
{
    const CmdPlotSelection s = CmdPlotSelectionOf(handle);
    return PlotAddress{s.diagram, s.curve};
}
