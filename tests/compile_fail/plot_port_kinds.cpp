// Calls between the plot built-ins and the plot port with arguments of a
// wrong kind, and built-in rows without a handler or with the handler of
// another window kind: each case must fail to compile
// (tests/compile_fail_check.cmake compiles it once per case); the calls and
// the row of the right kinds compile.
#include <cstdint>

#include "base/Arry.h"
#include "diagram/PlotPort.h"
#include "plot/DiagPrnWin.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdWindowPorts.h"
#include "script/FitPort.h"

namespace {

void FitHandler(CmdValue&, FitPort*, CmdValue*, int32_t) {}
void PlotHandler(CmdValue&, PlotPort*, CmdValue*, int32_t) {}

[[maybe_unused]] int32_t Calls(PlotPort& port, const PlotAddress& t)
{
#if defined(CASE_RIGHT_KINDS)
    [[maybe_unused]] constexpr CmdRowSpec row{"X", 1, 2, CmdWithPort<PlotPort, PlotHandler>};
    PlotAxisChange axis;
    Arry array;
    return port.SetLineStyle(t, PlotLineStyle{}) + port.SetColorRef(t, PlotColorRef{}) +
           port.AddCurve(t, PlotCurveSource{}) + port.SetAxis(t, axis) + port.CurveArray(t, 1, array);
#elif defined(CASE_STYLE_WORDS)
    const int32_t words[4] = {1, 2, 3, 4};
    return port.SetLineStyle(t, words);
#elif defined(CASE_COLOR_REF_WORDS)
    const double values[6] = {};
    return port.SetColorRef(t, 63u, values);
#elif defined(CASE_AXIS_RECORD_AS_CURVE)
    AxisValues record;
    return port.AddCurve(t, record);
#elif defined(CASE_CURVE_AS_AXIS)
    PlotCurveSource source;
    return port.SetAxis(t, source);
#elif defined(CASE_NUMBER_AS_ARRAY)
    double number = 0;
    return port.CurveArray(t, 1, number);
#elif defined(CASE_FIT_HANDLER_ON_PLOT)
    [[maybe_unused]] constexpr CmdRowSpec row{"X", 1, 2, CmdWithPort<PlotPort, FitHandler>};
    return 0;
#elif defined(CASE_ROW_WITHOUT_HANDLER)
    [[maybe_unused]] constexpr CmdRowSpec row{"X", 1, 2};
    return 0;
#else
#error "no case"
#endif
}

}  // namespace
