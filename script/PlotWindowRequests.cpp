// A plot window's document requests read into typed calls of PlotPort.
#include "script/PlotWindowRequests.h"

#include <string>

#include "script/WindowRegistry.h"

namespace {

using Op = PlotOperation;

std::string PlotTextWord(const CmdRequestArg& a)
{
    const char* text = a.Ref<const char>();
    return text ? text : "";
}

bool IsPlotOperation(int32_t code)
{
    switch (static_cast<Op>(code)) {
    case Op::SetModified: case Op::Name: case Op::SetName: case Op::LoadPlot: case Op::IsModified:
    case Op::Copy: case Op::Paste:
        return true;
    }
    return false;
}

void Serve(Op op, CmdPanelRequest& r, PlotPort& port)
{
    switch (op) {
    case Op::SetModified:
        r.status = port.SetModified(r.argB.value != 0) ? 1 : 0;
        return;
    case Op::Name:
        r.text = port.Name();
        if (auto* out = r.argB.Ref<std::string>())
            *out = r.text;
        return;
    case Op::SetName:
        port.SetName(PlotTextWord(r.argB));
        return;
    case Op::LoadPlot:
        if (r.argB.Ref<const char>())
            r.status = port.LoadPlot(PlotTextWord(r.argB), static_cast<int32_t>(r.argC.value - 1));
        return;
    case Op::IsModified:
        r.status = port.IsModified() ? 1 : 0;
        return;
    case Op::Copy:
        r.status = port.Copy() ? 1 : 0;
        return;
    case Op::Paste: {
        port.SetModified(false);
        const bool pasted = port.Paste();
        port.SetModified(true);
        r.status = pasted ? 1 : 0;
        return;
    }
    }
}

}  // namespace

void CmdServePlotRequest(CmdPanelRequest& r, PlotPort& port)
{
    const int32_t code = r.status;
    r.status = 0;
    if (!IsPlotOperation(code))
        return;
    const Op op = static_cast<Op>(code);
    try {
        Serve(op, r, port);
    } catch (...) {
        r.status = 0;
        port.ReportError(std::current_exception());
    }
}

void CmdServePlotWindowRequest(CmdPanelRequest& r, const WindowRegistry& windows)
{
    PlotPort* port = windows.Plot(static_cast<int32_t>(r.argA.value)).port;
    if (!port) {
        r.status = 0;
        r.argA = CmdRequestArg{};
        return;
    }
    CmdServePlotRequest(r, *port);
}
