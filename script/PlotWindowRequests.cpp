// The plot-window requests read into typed calls of PlotPort.
#include "script/PlotWindowRequests.h"

#include <string>

#include "data/QuelmoData.h"
#include "plot/DiagPrnWin.h"
#include "script/WindowRegistry.h"

namespace {

using Op = PlotOperation;

// Turns a missing text into an empty string, because building a std::string from a null pointer is
// undefined. SetLegend relies on this and still reaches the port without a text, while SetAxisText
// tests the pointer first and then answers 0.
std::string PlotTextWord(const CmdRequestArg& a)
{
    const char* text = a.Ref<const char>();
    return text ? text : "";
}

// Gates the raw code before Serve acts on it. Open is listed but refused, so it answers 0 like an
// unknown code.
bool IsPlotOperation(int32_t code)
{
    switch (static_cast<Op>(code)) {
    case Op::AddCurve: case Op::SetAxis: case Op::SetAxisText:
    case Op::Remove: case Op::SetLineStyle: case Op::Colors: case Op::SetColorCoding: case Op::SetColorRef:
    case Op::SetSymbol: case Op::SetLegend: case Op::FindCurve: case Op::CopyStyle: case Op::CurveArray:
    case Op::SetCurveData: case Op::Selection: case Op::AddDiagram:
        return true;
    case Op::Open:
        return false;
    }
    return false;
}

// Both words are emptied first, so the list pointer that came in argB does not remain beside the
// numbers. Diagram 2 without a curve gives argB.value 2, argC.value 0 and status 1; diagram 0
// gives status 0.
void AnswerSelection(CmdPanelRequest& r, const PlotSelectionNumbers& n)
{
    r.argB = CmdRequestArg{};
    r.argC = CmdRequestArg{};
    r.argB.value = n.diagram;
    r.argC.value = n.curve;
    r.status = n.diagram > 0 ? 1 : 0;
}

// The first word picks the form: {0, 3} takes the style of data set 3, and {7, 1, 2} that of curve
// 2 in diagram 1 of window 7. The third word is read only in the window form, so the short form
// may hold just two.
int32_t CopyStyle(const CmdPanelRequest& r, const PlotAddress& t, PlotPort& port, const PlotRequestContext& context)
{
    const auto* source = r.argC.Ref<const int32_t>();
    if (!source)
        return 0;
    if (source[0] == 0) {
        const QuelmoData* set = context.dataSet ? context.dataSet(source[1]) : nullptr;
        // The cast names the base explicitly, which selects the CurveLayoutX overload of CopyStyle
        // rather than the Curve one.
        return set ? port.CopyStyle(t, static_cast<const CurveLayoutX&>(*set)) : 0;
    }
    // An unset callback, an unknown window and a missing curve all end as a null curve, and so as
    // answer 0.
    PlotPort* other = context.plotWindow ? context.plotWindow(source[0]) : nullptr;
    const Curve* curve = other ? other->FindCurve(PlotAddress{source[1], source[2]}) : nullptr;
    return curve ? port.CopyStyle(t, *curve) : 0;
}

// The source with the client's set in place of a set given by its index.
PlotCurveSource WithSet(const PlotCurveSource& source, const PlotRequestContext& context)
{
    // Works on a copy because the caller's record is const. A set already present wins over the
    // index, and an index that finds nothing leaves the set null for the port to judge.
    PlotCurveSource s = source;
    if (s.fromSet && !s.set && context.dataSet)
        s.set = context.dataSet(s.setIndex);
    return s;
}

// R must hold at least two words, since the address is read before the code is looked at. Status
// is already 0 on entry, so a branch whose record is missing can simply return.
void ServeList(Op op, CmdPanelRequest& r, int32_t* R, PlotPort& port, const PlotRequestContext& context)
{
    const PlotAddress t{R[0], R[1]};
    switch (op) {
    case Op::AddCurve:
        if (const auto* source = r.argC.Ref<const PlotCurveSource>())
            r.status = port.AddCurve(t, WithSet(*source, context));
        return;
    case Op::SetAxis:
        if (auto* values = r.argC.Ref<AxisValues>()) {
            PlotAxisChange change;
            change.axis = R[1];
            change.options = static_cast<uint32_t>(R[2]);
            change.type = R[3];
            change.min = values->lower;
            change.max = values->upper;
            change.n = values->step;
            change.format = values->format;
            r.status = port.SetAxis(t, change);
            // The port takes the change by reference and may alter its limits. They are copied
            // back whatever the status is, but not when SetAxis throws.
            values->lower = change.min;
            values->upper = change.max;
        }
        return;
    case Op::SetAxisText:
        if (r.argC.Ref<const char>())
            r.status = port.SetAxisText(t, PlotTextWord(r.argC));
        return;
    case Op::Remove:
        r.status = port.Remove(t);
        return;
    case Op::SetLineStyle:
        r.status = port.SetLineStyle(t, R + 2);
        return;
    case Op::Colors: {
        PlotCurveColors colors;
        const bool read = r.argC.value != 0;
        if (!read) {
            colors.color = R[2];
            for (int i = 0; i < 4; ++i)
                colors.area[i] = R[3 + i];
        }
        r.status = port.Colors(t, colors, read);
        // The caller's list is overwritten only after a successful read, so a failed one leaves
        // its values as they were.
        if (read && r.status) {
            R[2] = colors.color;
            for (int i = 0; i < 4; ++i)
                R[3 + i] = static_cast<int32_t>(colors.area[i]);
        }
        return;
    }
    case Op::SetColorCoding:
        r.status = port.SetColorCoding(t, PlotColorCoding{R[2], R[3], R[4], R[5], R[6], R[7]});
        return;
    case Op::SetColorRef:
        if (const auto* values = r.argC.Ref<const double>())
            r.status = port.SetColorRef(t, static_cast<uint32_t>(R[2]), values);
        return;
    case Op::SetSymbol:
        r.status = port.SetSymbol(t, R[2], R[3]);
        return;
    case Op::SetLegend:
        r.status = port.SetLegend(t, R[2], PlotTextWord(r.argC));
        return;
    case Op::FindCurve: {
        // The selection supplies the numbers, FindCurve only the proof that the curve exists.
        // Without a curve the numbers are reset, which makes the answer 0.
        PlotSelectionNumbers n = port.Selection(t);
        if (!port.FindCurve(t))
            n = PlotSelectionNumbers{};
        AnswerSelection(r, n);
        return;
    }
    case Op::CopyStyle:
        r.status = CopyStyle(r, t, port, context);
        return;
    case Op::CurveArray:
        if (auto* array = r.argC.Ref<Arry>())
            r.status = port.CurveArray(t, static_cast<uint32_t>(R[2]), *array);
        return;
    case Op::SetCurveData:
        if (const auto* source = r.argC.Ref<const PlotCurveSource>())
            r.status = port.SetCurveData(t, WithSet(*source, context));
        return;
    case Op::Selection:
        AnswerSelection(r, port.Selection(t));
        return;
    default:
        return;
    }
}

// AddDiagram is split off before argB is taken as a list, because there argB holds a type number
// or a file name. The other codes need the list and keep status 0 without it.
void Serve(Op op, CmdPanelRequest& r, PlotPort& port, const PlotRequestContext& context)
{
    switch (op) {
    case Op::AddDiagram:
        // In the file form the diagram number travels raised by one: argC.value 3 asks for number
        // 2.
        if (r.argC.value == kPlotNewDiagram)
            r.status = port.AddNewDiagram(static_cast<int32_t>(r.argB.value));
        else if (r.argB.Ref<const char>())
            r.status = port.AddDiagramFromFile(PlotTextWord(r.argB), static_cast<int32_t>(r.argC.value - 1));
        return;
    default:
        if (auto* R = r.argB.Ref<int32_t>())
            ServeList(op, r, R, port, context);
        return;
    }
}

}  // namespace

void CmdServePlotRequest(CmdPanelRequest& r, PlotPort& port, const PlotRequestContext& context)
{
    // The status field is both input and output, so the code must be saved before the answer is
    // preset to 0.
    const int32_t code = r.status;
    r.status = 0;
    if (!IsPlotOperation(code))
        return;
    const Op op = static_cast<Op>(code);
    try {
        Serve(op, r, port, context);
    } catch (...) {
        // A branch may have set the status before something threw, so it is cleared again. The
        // exception is fetched inside the handler, where it is still the current one.
        r.status = 0;
        port.ReportError(std::current_exception());
    }
}

void CmdServePlotWindowRequest(CmdPanelRequest& r, const WindowRegistry& windows,
                               const std::function<QuelmoData*(int32_t index)>& dataSet)
{
    // Clearing argA lets the caller tell a missing window from an operation that failed, since the
    // latter leaves the id in place.
    PlotPort* port = windows.Plot(static_cast<int32_t>(r.argA.value)).port;
    if (!port) {
        r.status = 0;
        r.argA = CmdRequestArg{};
        return;
    }
    PlotRequestContext context;
    // The lambda holds windows by reference; that is enough because the context lives only for
    // this call.
    context.plotWindow = [&windows](int32_t id) { return windows.Plot(id).port; };
    context.dataSet = dataSet;
    CmdServePlotRequest(r, *port, context);
}
