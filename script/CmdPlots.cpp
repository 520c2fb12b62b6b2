// Plot built-ins: PLOT makes or names plot windows; SELECT and GETSEL move
// and read the diagram and curve a plot handle selects; ADDDIAG, ADDCURVE
// and ADDTOPLOT add to a plot; SETAXIS and SETAXISTEXT set axes; the style
// built-ins (SETCURVESTYLE, SETSYMBOL, SETCURVECOLOR, SETCOLORCODING,
// SETCOLORREF, SETSTYLES, SETLEGEND) act on the selected curve of a plot or
// on the curve layout of a data set. An action on a plot window is a call
// on its port; a data set's layout is changed by the client's services,
// other windows get requests to the host. A window that is gone or refuses answers 0.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "diagram/AxisRequest.h"
#include "diagram/PlotPort.h"
#include "script/ClientPort.h"
#include "script/ClientWindowRequests.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHostRequests.h"
#include "script/CmdImageRecords.h"
#include "script/CmdPlotCalls.h"
#include "script/CmdPorts.h"
#include "script/CmdSession.h"
#include "script/CmdWindowPorts.h"
#include "script/FitPort.h"
#include "script/ImageWindowPort.h"
#include "script/SetLayoutRequests.h"
#include "script/SetPort.h"

namespace {

const char kGroupArgsText[] = "Zu Achsengruppen kann kein weiterer Parameter angegeben werden!";
const char kSectionArgsText[] = "Ausschnitt deaktivieren: Kein weiterer Parameter erlaubt!";
const char kSingleArraysText[] = "Einzelfelder können von Kurven derzeit nicht referenziert werden!";
const char kColorSourceText[] = "Nach einem Handle als Farbquelle sind keine weiteren Angaben erlaubt!";

// The axis requests of the data views and optics windows.

// The handle with a new selection, written back into its variable.
void Reselect(CmdValue& result, CmdValue& handle, int32_t diagram, int32_t curve)
{
    CmdValue changed = handle;
    const auto fields = (static_cast<uint32_t>(curve & 0xFFFF) << 16) | static_cast<uint32_t>(diagram & 0xFFFF);
    changed.SetHandleFields(handle.Kind(), handle.VarRow(), static_cast<uint16_t>(handle.HandleNumber()),
                            static_cast<int32_t>(fields));
    CmdSetHandle(handle, changed);
    result = changed;
}

// The data set whose curve layout a style built-in changes; a missing set
// is made first.
int32_t LayoutSetOf(CmdValue& object)
{
    return CmdDataSetTarget(object, false).index;
}

// The values R[2] onwards of a style built-in as a change of a set's curve
// layout by the client; with read (the colours only) the set's colours come
// back in R.
int32_t ChangeSetLayout(ClientPort& client, int32_t set, SetLayoutCode code, int32_t* R, bool read)
{
    R[0] = R[1] = 0;
    std::vector<int32_t> entries(R, R + SetLayoutEntryCount(code));
    const int32_t answer = client.ChangeSetLayout(set, code, entries, read);
    if (read)
        std::copy(entries.begin(), entries.end(), R);
    return answer;
}

// A style built-in on a data set's curve layout (onSet with the client and
// the set), else on the curve a plot handle selects (onPlot with the port
// and that target); other objects are refused with the wrong-type text.
template <class SetCall, class PlotCall>
int32_t StyleRequest(CmdValue& object, SetCall&& onSet, PlotCall&& onPlot)
{
    if (object.Kind() == CmdValueKind::DataSet) {
        const int32_t set = LayoutSetOf(object);
        return onSet(CmdSessionClient(), set);
    }
    PlotPort* port = CmdPlotPortOf(object);
    const PlotAddress t = CmdPlotTargetOf(object);
    return CmdPlotCall(port, [&](PlotPort& plot) { return onPlot(plot, t); });
}

// The change of a set's layout by the list R (nothing read back).
auto LayoutListChange(SetLayoutCode code, int32_t* R)
{
    return [code, R](ClientPort& client, int32_t set) { return ChangeSetLayout(client, set, code, R, false); };
}

// PLOT(source): no source opens an empty plot window, a text a window that
// loads that plot file, a number n answers the id of plot window n.
void Plot(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdValue& source = args[0];
    PlotOpenForm form;
    if (!CmdArgGiven(source)) {
        form.source = PlotOpenForm::Source::Empty;
    } else if (source.IsStringKind()) {
        form.source = PlotOpenForm::Source::File;
        form.file = CmdArgString(source);
    } else {
        form.source = PlotOpenForm::Source::Number;
        form.number = CmdArgInt(source);
    }
    result.SetHandle(CmdValueKind::Plot, 0);
    const CmdPorts ports = CmdSessionPorts();
    int32_t id = 0;
    if (ports.opener) {
        // Opening a window may run other programs.
        CmdSessionScope restore(CmdSession::Current());
        id = ports.opener->OpenPlotWindow(form);
    }
    result.SetHandle(CmdValueKind::Plot, id);
}

// SELECT(handle, a, b): a plot's diagram a and curve b (each when >= 0);
// the selection a of a data view, fit or optics window.
void Select(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& handle = args[0];
    const int32_t a = CmdArgIntOr(args, count, 1, -1);
    switch (handle.Kind()) {
    case CmdValueKind::Plot: {
        const int32_t b = CmdArgIntOr(args, count, 2, -1);
        const CmdPlotSelection s = CmdPlotSelectionOf(handle);
        Reselect(result, handle, a >= 0 ? a : s.diagram, b >= 0 ? b : s.curve);
        return;
    }
    case CmdValueKind::DataView:
    case CmdValueKind::Fit:
    case CmdValueKind::Optics: {
        if (count > 2)
            args[2].CheckOmitted();
        const CmdPlotSelection s = CmdPlotSelectionOf(handle);
        Reselect(result, handle, s.diagram, a >= 0 ? a : s.curve);
        return;
    }
    default:
        CmdFailWrongType(true);
    }
}

// GETSEL(plot, which): 1 for which 0, the diagram's number for 1, the
// curve's number for 2 or a negative which; 0 above 2.
void GetSel(CmdValue& result, PlotPort* plot, CmdValue* args, int32_t count)
{
    const int32_t which = CmdArgIntOr(args, count, 1, -1);
    if (which > 2) {
        result.SetNumber(0);
        return;
    }
    const PlotAddress t = CmdPlotTargetOf(args[0]);
    const PlotSelectionNumbers n = CmdPlotCall(plot, [&](PlotPort& p) { return p.Selection(t); });
    const bool found = n.diagram > 0;
    if (which == 0)
        result.SetNumber(found);
    else if (which == 1)
        result.SetNumber(found ? n.diagram : 0);
    else
        result.SetNumber(found ? n.curve : 0);
}

// ADDDIAG(plot, type or file, number): a new diagram of the type (0: the
// user chooses), or diagram number of a plot file (-1: the last one).
void AddDiag(CmdValue& result, PlotPort* port, CmdValue* args, int32_t count)
{
    CmdValue& plot = args[0];
    int32_t status = 0;
    if (count > 1 && args[1].IsStringKind()) {
        std::string name = CmdArgString(args[1]);
        const size_t slash = name.find_last_of("/\\");
        if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
            name += ".dgm";
        int32_t number = CmdArgIntOr(args, count, 2, -1);
        if (number < -1)
            number = -1;
        // The window counts the file's diagrams from 0, the language from 1.
        status = CmdPlotCall(port, [&](PlotPort& p) { return p.AddDiagramFromFile(name, number - 1); });
    } else {
        const int32_t type = CmdArgIntOr(args, count, 1, 0);
        status = CmdPlotCall(port, [&](PlotPort& p) { return p.AddNewDiagram(type); });
    }
    if (status > 0) {
        CmdValue ignored;
        Reselect(ignored, plot, status, CmdPlotSelectionOf(plot).curve);
    }
    result.SetNumber(status);
}

// ADDCURVE(plot, set, reference, style) or ADDCURVE(plot, X, Y, Z, 0, style).
void AddCurve(CmdValue& result, PlotPort* port, CmdValue* args, int32_t count)
{
    CmdValue& plot = args[0];
    PlotCurveSource source;
    if (count > 1 && args[1].Kind() == CmdValueKind::DataSet) {
        for (int32_t i = 4; i < count; ++i)
            args[i].CheckOmitted();
        source.fromSet = true;
        source.setIndex = CmdArgDataSet(args[1], false);
        source.reference = CmdArgIntOr(args, count, 2, 1) != 0;
        source.groupMask = CmdArgIntOr(args, count, 3, 1);
    } else {
        CmdFailTooFew(count < 3);
        source.x = CmdArgArray(args[1]);
        source.y = CmdArgArray(args[2]);
        source.z = count > 3 && CmdArgGiven(args[3]) ? CmdArgArray(args[3]) : nullptr;
        CmdFailIf(CmdArgIntOr(args, count, 4, 0) != 0, kSingleArraysText);
        source.groupMask = CmdArgIntOr(args, count, 5, 1);
    }
    const PlotAddress t = CmdPlotTargetOf(plot);
    const int32_t status = CmdPlotCall(port, [&](PlotPort& p) { return p.AddCurve(t, CmdWithClientSet(source)); });
    if (status > 0) {
        CmdValue ignored;
        Reselect(ignored, plot, t.diagram, status);
    }
    result.SetNumber(status);
}

// ADDTOPLOT(object, plot, a, b): the object adds its curves to the plot
// (0: a new one); a plot handle of the window that took them.
void AddToPlot(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    int32_t target = 0;
    if (count > 1 && CmdArgGiven(args[1]))
        target = CmdArgHandle(args[1]);
    const int32_t a = CmdArgIntOr(args, count, 2, -1);
    const int32_t b = CmdArgIntOr(args, count, 3, -1);
    if (args[0].Kind() == CmdValueKind::Fit) {
        const FitPlotTarget plot{target, a, b};
        const int32_t id = FitPortAnswer(CmdFitPortOf(args[0]), 0, [&](FitPort& fit) { return fit.AddToPlot(plot); });
        result.SetHandle(CmdValueKind::Plot, id);
        return;
    }
    // Only a fit window plots itself; a data set is asked of the client's
    // sets, every other window answers no plot.
    int32_t id = 0;
    if (args[0].Kind() == CmdValueKind::DataSet) {
        const CmdSetTarget set = CmdDataSetTarget(args[0], false);
        if (set.addressed)
            id = CmdOnSets([&](SetPort& sets) { return sets.AddToPlot(set.index, target, a, b); });
    }
    result.SetHandle(CmdValueKind::Plot, id);
}

// SETAXIS and SETAXISTEXT on a data view: the client's window operation on
// it; an optics window (the program makes none), a run without a client and
// a window that is gone answer 0.
template <class Operation>
int32_t OnDataView(const CmdValue& window, Operation operation)
{
    if (window.Kind() != CmdValueKind::DataView)
        return 0;
    const int32_t id = window.HandleNumber();
    return CmdOnClientWindows([&](ClientWindowOps& w) { return operation(w, id); });
}

// SETAXIS(window, axis, type, min, max, step, text).
void SetAxis(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& window = args[0];
    const bool image = window.Kind() == CmdValueKind::ImageWindow;
    const int32_t axis = CmdArgInt(args[1]);
    uint32_t flags = 0;
    for (int32_t i = 2; i < count && i < 7; ++i)
        if (CmdArgGiven(args[i]))
            flags |= 1u << (i - 2);
    CmdFailIf(axis < 0 && flags != 0, image ? kSectionArgsText : kGroupArgsText);
    CmdFailWrongType(window.Kind() == CmdValueKind::DataSet || window.Kind() == CmdValueKind::UndefHandle ||
                     !window.IsHandleKind());
    if (image) {
        // The image window's sections: the same bits, the step negated.
        CmdSetRangeRecord record;
        record.selection = window.LiteralPosition();
        record.section = axis < -1 ? -1 : axis;
        record.given = static_cast<int32_t>(flags);
        record.mode = CmdArgIntOr(args, count, 2, 0);
        CmdSetRangeValues values;
        double* places[4] = {&values.x, &values.width, &values.y, &values.height};
        for (int i = 0; i < 4; ++i)
            if (flags & (2u << i))
                *places[i] = CmdArgNumber(args[3 + i]);
        values.y = -values.y;
        // The window sets the range and answers nothing: SETAXIS gives 0.
        ImageWindowAnswer(CmdImagePortOf(window), [&](ImageWindowPort& p) {
            p.SetRange(record, &values, nullptr);
            return 0;
        });
        result.SetNumber(0);
        return;
    }
    AxisValues change;
    const int32_t type = CmdArgIntOr(args, count, 2, 0);
    if (flags & 2)
        change.lower = CmdArgNumber(args[3]);
    if (flags & 4)
        change.upper = CmdArgNumber(args[4]);
    if (flags & 8)
        change.step = CmdArgNumber(args[5]);
    if (flags & 16)
        change.format = CmdArgString(args[6]);
    const CmdPlotSelection s = CmdPlotSelectionOf(window);
    if (window.Kind() == CmdValueKind::Plot) {
        PlotAxisChange axes;
        axes.axis = axis;
        axes.options = flags;
        axes.type = type;
        axes.min = change.lower;
        axes.max = change.upper;
        axes.n = change.step;
        axes.format = change.format;
        const PlotAddress t{s.diagram, axis};
        result.SetNumber(CmdPlotCall(CmdPlotPortOf(window), [&](PlotPort& p) { return p.SetAxis(t, axes); }) != 0);
        return;
    }
    if (window.Kind() == CmdValueKind::Fit) {
        const AxisRequest axisRequest{s.diagram, axis, static_cast<int32_t>(flags), type};
        FitPort* fit = CmdFitPortOf(window);
        result.SetNumber(FitPortAnswer(fit, 0, [&](FitPort& port) { return port.SetAxis(axisRequest, change); }) != 0);
        return;
    }
    const AxisRequest axisRequest{s.diagram, axis, static_cast<int32_t>(flags), type};
    result.SetNumber(OnDataView(window, [&](ClientWindowOps& w, int32_t id) {
                         return w.SetAxisRange(id, axisRequest, change);
                     }) != 0);
}

// SETAXISTEXT(window, axis, text).
void SetAxisText(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& window = args[0];
    CmdFailWrongType(window.Kind() == CmdValueKind::ImageWindow || window.Kind() == CmdValueKind::DataSet);
    const std::string text = count > 2 && CmdArgGiven(args[2]) ? CmdArgString(args[2]) : std::string();
    const CmdPlotSelection s = CmdPlotSelectionOf(window);
    if (window.Kind() == CmdValueKind::Fit) {
        const AxisRequest axisRequest{s.diagram, CmdArgInt(args[1]), 0, 0};
        FitPort* fit = CmdFitPortOf(window);
        result.SetNumber(FitPortAnswer(fit, 0, [&](FitPort& port) { return port.SetAxisText(axisRequest, text); }) != 0);
        return;
    }
    const int32_t axis = CmdArgInt(args[1]);
    if (window.Kind() == CmdValueKind::Plot) {
        const PlotAddress t{s.diagram, axis};
        result.SetNumber(CmdPlotCall(CmdPlotPortOf(window), [&](PlotPort& p) { return p.SetAxisText(t, text); }) !=
                         0);
        return;
    }
    CmdFailWrongType(window.Kind() != CmdValueKind::DataView && window.Kind() != CmdValueKind::Optics);
    const AxisRequest axisRequest{s.diagram, axis, 0, 0};
    result.SetNumber(OnDataView(window, [&](ClientWindowOps& w, int32_t id) {
                         return w.SetAxisText(id, axisRequest, text);
                     }) != 0);
}

// The style values R[2] onwards from the arguments after the object, each
// omitted one given its "keep" value.
template <int N>
void StyleValues(int32_t (&R)[2 + N], CmdValue* args, int32_t count, const int32_t (&keep)[N])
{
    R[0] = R[1] = 0;
    for (int i = 0; i < N; ++i)
        R[2 + i] = CmdArgIntOr(args, count, i + 1, keep[i]);
}

// SETCURVESTYLE(object, pattern, density, width, connection).
void SetCurveStyle(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    int32_t R[6];
    StyleValues<4>(R, args, count, {-1, -1, -1, -1});
    const PlotLineStyle style{R[2], R[3], R[4], R[5]};
    result.SetNumber(StyleRequest(args[0], LayoutListChange(SetLayoutCode::LineStyle, R),
                                  [&](PlotPort& p, const PlotAddress& t) { return p.SetLineStyle(t, style); }));
}

// SETSYMBOL(object, type, size).
void SetSymbol(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    int32_t R[4];
    StyleValues<2>(R, args, count, {-1, 0});
    result.SetNumber(StyleRequest(args[0], LayoutListChange(SetLayoutCode::Symbol, R),
                                  [&](PlotPort& p, const PlotAddress& t) { return p.SetSymbol(t, R[2], R[3]); }));
}

// SETCOLORCODING(object, use, source, start, end, hue turns, saturation).
void SetColorCoding(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    int32_t R[8];
    StyleValues<6>(R, args, count, {-1, -1, -2, -2, INT_MAX, -1});
    const PlotColorCoding coding{R[2], R[3], R[4], R[5], R[6], R[7]};
    result.SetNumber(StyleRequest(args[0], LayoutListChange(SetLayoutCode::ColorScale, R),
                                  [&](PlotPort& p, const PlotAddress& t) { return p.SetColorCoding(t, coding); }));
}

// The colours as a data set's list holds them: R[2] the colour number, R[3]
// to R[6] the area colours.
void ColorsToList(const PlotCurveColors& colors, int32_t* R)
{
    R[2] = colors.color;
    for (int i = 0; i < 4; ++i)
        R[3 + i] = static_cast<int32_t>(colors.area[i]);
}

PlotCurveColors ColorsOfList(const int32_t* R)
{
    PlotCurveColors colors;
    colors.color = R[2];
    for (int i = 0; i < 4; ++i)
        colors.area[i] = R[3 + i];
    return colors;
}

// SETCURVECOLOR(object, colour, c1, c2, c3, c4), or with a plot or data set
// as colour source (object, source).
void SetCurveColor(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    int32_t R[7] = {0, 0, -1, -2, -2, -2, -2};
    if (count > 1 && args[1].IsHandleKind()) {
        for (int32_t i = 2; i < count; ++i)
            CmdFailIf(CmdArgGiven(args[i]), kColorSourceText);
        const int32_t read = StyleRequest(
            args[1],
            [&](ClientPort& client, int32_t set) { return ChangeSetLayout(client, set, SetLayoutCode::Colors, R, true); },
            [&](PlotPort& p, const PlotAddress& t) {
                                              PlotCurveColors colors;
                                              const int32_t done = p.ReadColors(t, colors);
                                              if (done)
                                                  ColorsToList(colors, R);
                                              return done;
                                          });
        if (!read) {
            result.SetNumber(0);
            return;
        }
    } else {
        for (int i = 0; i < 5; ++i)
            R[2 + i] = CmdArgIntOr(args, count, i + 1, i == 0 ? -1 : -2);
        if (R[2] >= 1)
            R[2] = ((R[2] - 1) & 15) + 1;
    }
    result.SetNumber(StyleRequest(args[0], LayoutListChange(SetLayoutCode::Colors, R),
                                  [&](PlotPort& p, const PlotAddress& t) {
                                      return p.SetColors(t, ColorsOfList(R));
                                  }));
}

// SETCOLORREF(object, six values): the given ones set.
void SetColorRef(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    PlotColorRef ref;
    for (int32_t i = 1; i < count && i <= 6; ++i) {
        if (!CmdArgGiven(args[i]))
            continue;
        ref.mask |= 1u << (i - 1);
        ref.values[static_cast<size_t>(i - 1)] = CmdArgNumber(args[i]);
    }
    result.SetNumber(StyleRequest(
        args[0], [&](ClientPort& client, int32_t set) { return client.ChangeSetColorRef(set, ref.mask, ref.values); },
        [&](PlotPort& p, const PlotAddress& t) { return p.SetColorRef(t, ref); }));
}

// The curve a style source names: a plot's selected curve ({window id,
// diagram, curve}); null when the window or the curve is not there.
const Curve* SourceCurve(const int32_t (&from)[3])
{
    PlotPort* other = CmdPlotWindowPort(from[0]);
    return other ? other->FindCurve(PlotAddress{from[1], from[2]}) : nullptr;
}

// The styles of a source's curve copied onto the target: another plot's
// selected curve or a data set ({0, index}).
int32_t CopyStyleFrom(PlotPort& port, const PlotAddress& t, const int32_t (&from)[3])
{
    if (from[0] == 0) {
        const QuelmoData* set = CmdClientDataSet(from[1]);
        return set ? port.CopyStyle(t, static_cast<const CurveLayoutX&>(*set)) : 0;
    }
    const Curve* curve = SourceCurve(from);
    return curve ? port.CopyStyle(t, *curve) : 0;
}

// The styles of a source's curve copied into a data set's curve layout.
int32_t CopyStyleIntoSet(ClientPort& client, int32_t set, const int32_t (&from)[3])
{
    if (from[0] == 0)
        return client.CopySetLayout(set, from[1]);
    const Curve* curve = SourceCurve(from);
    return curve ? client.TakeCurveLayout(set, *curve) : 0;
}

// SETSTYLES(target, source): a plot's selected curve or a data set.
void SetStyles(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    CmdValue& source = args[1];
    int32_t from[3] = {};
    if (source.Kind() == CmdValueKind::DataSet) {
        from[1] = CmdArgDataSet(source, false);
    } else {
        CmdFailWrongType(source.Kind() != CmdValueKind::Plot);
        const CmdPlotSelection s = CmdPlotSelectionOf(source);
        from[0] = source.HandleNumber();
        from[1] = s.diagram;
        from[2] = s.curve;
    }
    result.SetNumber(StyleRequest(
        args[0], [&](ClientPort& client, int32_t set) { return CopyStyleIntoSet(client, set, from); },
        [&](PlotPort& p, const PlotAddress& t) { return CopyStyleFrom(p, t, from); }));
}

// SETLEGEND(object, flag or text).
void SetLegend(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    if (count > 1 && args[1].IsStringKind()) {
        const std::string text = CmdArgString(args[1]);
        if (object.Kind() == CmdValueKind::DataSet) {
            // The set is named even when the client refused to make it.
            const int32_t set = CmdDataSetTarget(object, false).index;
            result.SetNumber(CmdOnSets([&](SetPort& sets) { return sets.Rename(set, text); }));
            return;
        }
        CmdFailWrongType(object.Kind() != CmdValueKind::Plot);
        PlotPort* port = CmdPlotPortOf(object);
        const PlotAddress t = CmdPlotTargetOf(object);
        result.SetNumber(CmdPlotCall(port, [&](PlotPort& p) { return p.SetLegendText(t, text); }));
        return;
    }
    CmdFailWrongType(object.Kind() != CmdValueKind::Plot);
    const bool shown = CmdArgIntOr(args, count, 1, 0) != 0;
    PlotPort* port = CmdPlotPortOf(object);
    const PlotAddress t = CmdPlotTargetOf(object);
    result.SetNumber(CmdPlotCall(port, [&](PlotPort& p) { return p.ShowLegend(t, shown); }));
}

constexpr CmdRowSpec kPlotRows[] = {
    {"SELECT", 3, 2, Select,
     {"plot, [diagram], [curve]",
      "the plot handle with diagram and curve chosen for the requests after it",
      "HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4)); PRINT(P.SELECT(1, 1).GETSEL(2)); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"GETSEL", 2, 2, CmdWithPort<PlotPort, GetSel>,
     {"plot, [which]",
      "the chosen diagram (which 1) or curve (2)",
      "HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4)); PRINT(P.GETSEL(1)); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"ADDTOPLOT", 4, 2, AddToPlot,
     {"object, [plot], [diagram], [curves]",
      "adds a fit window's data and model curves to the plot (left out, or diagram or curves 0: the user chooses); the handle of the plot that took them, 0 when none did (other objects answer 0)",
      "HANDLE F, P; P = PLOT(); F = FIT(); F.SETDATA(VECTOR(1, 2, 3), VECTOR(2, 4, 6)); F.SETMODEL(\"Var a=2;\\ny = a*x;\"); PRINT(F.ADDTOPLOT(P).HANDLE() == P.HANDLE()); F.SETDIRTY(0); F.CLOSE(); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"SETAXIS", 7, 2, SetAxis,
     {"plot, axis, [type], [min], [max], [step], [text]",
      "sets an axis of the chosen diagram (0 x, 1 y, 2 z; a negative value removes axis groups): its type, limits, step and text (what is left out stays); 1 when done",
      "HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4)); PRINT(P.SETAXIS(1, , 0, 10)); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"SETAXISTEXT", 3, 2, SetAxisText,
     {"plot, axis, text",
      "sets the title of an axis (0 x, 1 y, 2 z); 1 when done",
      "HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4)); PRINT(P.SETAXISTEXT(0, \"Zeit\")); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"SETCURVESTYLE", 5, 2, SetCurveStyle,
     {"object, [s1], [s2], [s3], [s4]",
      "sets the four style values of the chosen curve (or of a data set's layout); -1 keeps one; the status",
      "HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4)); PRINT(P.SETCURVESTYLE(1)); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"SETSYMBOL", 3, 2, SetSymbol,
     {"object, [symbol], [size]",
      "sets the point symbol (1 to 17) and its size of the chosen curve (or of a data set); the status",
      "HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4)); PRINT(P.SETSYMBOL(5, 3)); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"SETCURVECOLOR", 6, 2, SetCurveColor,
     {"object, [colour], [c1], [c2], [c3], [c4]",
      "sets the colour (a palette number 1 to 16) and further colours of the chosen curve or data set, or takes them from another curve or set given as colour; the status",
      "HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4)); PRINT(P.SETCURVECOLOR(2)); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"SETCOLORCODING", 7, 2, SetColorCoding,
     {"object, [a], [b], [c], [d], [e], [f]",
      "sets how the chosen curve's colour follows its values (each value left out is kept); the status",
      "HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4)); PRINT(P.SETCOLORCODING(1)); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"SETCOLORREF", 7, 2, SetColorRef,
     {"object, [v1], [v2], [v3], [v4], [v5], [v6]",
      "sets the values given of the colour scale shown beside the diagram; the status",
      "HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4)); PRINT(P.SETCOLORREF(0, 1)); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"SETSTYLES", 2, 2, SetStyles,
     {"target, source",
      "gives the target (a curve or data set) the layout of the source; the status",
      "HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4)); PRINT(DS(1).SETSTYLES(P)); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"SETLEGEND", 2, 2, SetLegend,
     {"object, [flag or text]",
      "shows or hides the legend of the chosen diagram, or sets the curve's legend text; the status",
      "HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4)); PRINT(P.SETLEGEND(1)); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"PLOT", 1, 1, Plot,
     {"[source]",
      "opens a new plot window, empty or (with a file name) loading that plot file; a number n answers the handle of plot window n without opening one (a data set is refused); the handle",
      "HANDLE P; P = PLOT(); PRINT(LEFT(P.GETTITLE(), 4)); P.SETDIRTY(0); P.CLOSE()",
      "Plot"}},
    {"ADDDIAG", 3, 2, CmdWithPort<PlotPort, AddDiag>,
     {"plot, [type or file], [number]",
      "adds a diagram to the plot (type 2 2D, 3 3D, 4 contour; 0 asks the user; a file name loads diagram number of a plot file); the number of diagrams, 0 when none was added",
      "HANDLE P; P = PLOT(); PRINT(P.ADDDIAG(2)); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"ADDCURVE", 6, 2, CmdWithPort<PlotPort, AddCurve>,
     {"plot, source, [y], [z], [a], [b]",
      "adds a curve to the chosen diagram: of the arrays x, y (and z; a must be 0, b the style), or of a data set (then y: refer to the set (1) or copy it, z: the style); the curve's number",
      "HANDLE P; P = PLOT(); PRINT(P.ADDCURVE(VECTOR(1, 2, 3), VECTOR(1, 4, 9))); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
};

}  // namespace

CmdRowList CmdPlotRows()
{
    return kPlotRows;
}
