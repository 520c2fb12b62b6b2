// Hands a window port's typed call a payload of the wrong kind: each case
// (WRONG_PAYLOAD_CASE 1, 2, ...) must not compile. Without a case the file
// makes the right calls and must compile, which shows that a case fails on
// its payload, not on a missing header.
#include <cstdint>

#include "base/Arry.h"
#include "diagram/PlotPort.h"
#include "plot/DiagPrnWin.h"
#include "script/CmdWindowPorts.h"
#include "script/FitPort.h"

namespace {

void FitCurveHandler(CmdValue& result, FitPort* fit, CmdValue*, int32_t)
{
    result.SetNumber(fit ? fit->ParamCount() : 0);
}

[[maybe_unused]] void PlotCurveHandler(CmdValue& result, PlotPort* plot, CmdValue*, int32_t)
{
    result.SetNumber(plot ? 1 : 0);
}

}  // namespace

void WrongPayloadCalls(FitPort& fit, const Arry& data, CmdValue& result, CmdValue* args)
{
    AxisValues values;
    [[maybe_unused]] const Arry* array = &data;
#if !defined(WRONG_PAYLOAD_CASE)
    fit.SetAxis(AxisRequest{}, values);
    fit.View(FitViewChange{1, -1, -1});
    fit.Iterate(FitIteration{20, true, 1e-8});
    fit.SetSimulationGrid(FitSimulationGrid{FitOperation::SimulationRange, 200, 0, 1});
    CmdWithPort<FitPort, FitCurveHandler>(result, 0, args, 1);
#elif WRONG_PAYLOAD_CASE == 1
    // A data array where the axis request is taken.
    fit.SetAxis(array, values);
#elif WRONG_PAYLOAD_CASE == 2
    // A plot window's built-in bound as one of the fit window.
    CmdWithPort<FitPort, PlotCurveHandler>(result, 0, args, 1);
#elif WRONG_PAYLOAD_CASE == 3
    // The generic words of the old requests: three integers for VIEW.
    const int32_t words[3] = {1, -1, -1};
    fit.View(words);
#elif WRONG_PAYLOAD_CASE == 4
    // ITERATE's count, flag and tolerance as loose words.
    fit.Iterate(20, 1, 1e-8);
#elif WRONG_PAYLOAD_CASE == 5
    // A range of two doubles where the simulation grid is taken.
    const double range[2] = {0, 1};
    fit.SetSimulationGrid(range);
#endif
}
