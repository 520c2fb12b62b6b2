// Plot built-ins: PLOT makes or names plot windows; SELECT and GETSEL move
// and read the diagram and curve a plot handle selects; ADDDIAG, ADDCURVE
// and ADDTOPLOT add to a plot; SETAXIS and SETAXISTEXT set axes; the style
// built-ins (SETCURVESTYLE, SETSYMBOL, SETCURVECOLOR, SETCOLORCODING,
// SETCOLORREF, SETSTYLES, SETLEGEND) act on the selected curve of a plot or
// on the curve layout of a data set. Every action is a request to the host;
// a window that is gone or refuses answers 0.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "plot/DiagPrnWin.h"
#include "plot/PlotRequests.h"
#include "script/ClientPort.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHostRequests.h"
#include "script/CmdImageRecords.h"
#include "script/CmdSession.h"
#include "script/CmdWindowPorts.h"
#include "script/FitPort.h"
#include "script/ImageWindowPort.h"
#include "script/PlotPort.h"
#include "script/SetLayoutRequests.h"

namespace {

const char kGroupArgsText[] = "Zu Achsengruppen kann kein weiterer Parameter angegeben werden!";
const char kSectionArgsText[] = "Ausschnitt deaktivieren: Kein weiterer Parameter erlaubt!";
const char kSingleArraysText[] = "Einzelfelder können von Kurven derzeit nicht referenziert werden!";
const char kColorSourceText[] = "Nach einem Handle als Farbquelle sind keine weiteren Angaben erlaubt!";

constexpr int32_t kSetComment = 1015;

using Op = PlotOperation;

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
    CmdRequest request;
    CmdDataSetTarget(request, object, false);
    return static_cast<int32_t>(request.argA.value);
}

// The values R[2] onwards of a style built-in as a change of a data set's
// curve layout by the client; with read (the colours only) the set's colours
// come back in R.
int32_t ChangeSetLayout(CmdValue& object, Op op, int32_t* R, bool read)
{
    const int32_t set = LayoutSetOf(object);
    SetLayoutCode code;
    switch (op) {
    case Op::SetLineStyle: code = SetLayoutCode::LineStyle; break;
    case Op::Colors: code = SetLayoutCode::Colors; break;
    case Op::SetColorCoding: code = SetLayoutCode::ColorScale; break;
    case Op::SetSymbol: code = SetLayoutCode::Symbol; break;
    default: return 0;
    }
    R[0] = R[1] = 0;
    std::vector<int32_t> entries(R, R + SetLayoutEntryCount(code));
    const int32_t answer = CmdSessionClient().ChangeSetLayout(set, code, entries, read);
    if (read)
        std::copy(entries.begin(), entries.end(), R);
    return answer;
}

// A request of the value list R to the selected curve of a plot, or to the
// curve layout of a data set (R[0] and R[1] 0; c's value not 0 reads the
// colours); other objects are refused.
int32_t CurveRequest(CmdValue& object, Op op, int32_t* R, CmdRequestArg c)
{
    CmdRequest request;
    if (object.Kind() == CmdValueKind::DataSet)
        return ChangeSetLayout(object, op, R, op == Op::Colors && c.value != 0);
    const CmdPlotSelection s = CmdPlotSelectionOf(object);
    R[0] = s.diagram;
    R[1] = s.curve;
    return CmdPlotRequest(request, object, static_cast<int32_t>(op), CmdRefArg(R), c);
}

// PLOT(source): no source opens an empty plot window, a text a window that
// loads that plot file, a number n answers the id of plot window n.
void Plot(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdValue& source = args[0];
    CmdRequest request;
    request.type = CRQ_PLOT;
    request.status = static_cast<int32_t>(Op::Open);
    std::string name;
    if (!CmdArgGiven(source)) {
        request.argC.value = 2;
    } else if (source.IsStringKind()) {
        name = CmdArgString(source);
        request.argB.ref = name.data();
        request.argC.value = 0;
    } else {
        request.argB.value = CmdArgInt(source);
        request.argC.value = 1;
    }
    result.SetHandle(CmdValueKind::Plot, 0);
    CmdHostCall(request);
    result.SetHandle(CmdValueKind::Plot, request.status);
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
void GetSel(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailWrongType(args[0].Kind() != CmdValueKind::Plot);
    const int32_t which = CmdArgIntOr(args, count, 1, -1);
    if (which > 2) {
        result.SetNumber(0);
        return;
    }
    int32_t R[2] = {};
    CmdRequest request;
    const CmdPlotSelection s = CmdPlotSelectionOf(args[0]);
    R[0] = s.diagram;
    R[1] = s.curve;
    const int32_t status = CmdPlotRequest(request, args[0], static_cast<int32_t>(Op::Selection), CmdRefArg(R), {});
    if (which == 0)
        result.SetNumber(status != 0);
    else if (which == 1)
        result.SetNumber(static_cast<double>(status ? request.argB.value : 0));
    else
        result.SetNumber(static_cast<double>(status ? request.argC.value : 0));
}

// ADDDIAG(plot, type or file, number): a new diagram of the type (0: the
// user chooses), or diagram number of a plot file (-1: the last one).
void AddDiag(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& plot = args[0];
    CmdFailWrongType(plot.Kind() != CmdValueKind::Plot);
    CmdRequest request;
    std::string name;
    int32_t status = 0;
    if (count > 1 && args[1].IsStringKind()) {
        name = CmdArgString(args[1]);
        const size_t slash = name.find_last_of("/\\");
        if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
            name += ".dgm";
        int32_t number = CmdArgIntOr(args, count, 2, -1);
        if (number < -1)
            number = -1;
        status = CmdPlotRequest(request, plot, static_cast<int32_t>(Op::AddDiagram), CmdRefArg(name.c_str()),
                                CmdNumberArg(number));
    } else {
        const int32_t type = CmdArgIntOr(args, count, 1, 0);
        status = CmdPlotRequest(request, plot, static_cast<int32_t>(Op::AddDiagram), CmdNumberArg(type),
                                CmdNumberArg(kPlotNewDiagram));
    }
    if (status > 0) {
        CmdValue ignored;
        Reselect(ignored, plot, status, CmdPlotSelectionOf(plot).curve);
    }
    result.SetNumber(status);
}

// ADDCURVE(plot, set, reference, style) or ADDCURVE(plot, X, Y, Z, 0, style).
void AddCurve(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& plot = args[0];
    CmdFailWrongType(plot.Kind() != CmdValueKind::Plot);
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
    int32_t R[2] = {};
    const CmdPlotSelection s = CmdPlotSelectionOf(plot);
    R[0] = s.diagram;
    R[1] = s.curve;
    CmdRequest request;
    const int32_t status = CmdPlotRequest(request, plot, static_cast<int32_t>(Op::AddCurve), CmdRefArg(R),
                                          CmdRefArg(&source));
    if (status > 0) {
        CmdValue ignored;
        Reselect(ignored, plot, s.diagram, status);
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
    CmdRequest request;
    int32_t id = 0;
    if (CmdObjectTarget(request, args[0], false, 0)) {
        request.status = static_cast<int32_t>(FitOperation::AddToPlot);
        request.argB = CmdNumberArg(target);
        request.argC = CmdNumberArg((static_cast<int64_t>(a) << 8) | (b & 255));
        CmdHostCall(request);
        id = request.status;
    }
    result.SetHandle(CmdValueKind::Plot, id);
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
    if (window.Kind() == CmdValueKind::Fit) {
        const AxisRequest axisRequest{s.diagram, axis, static_cast<int32_t>(flags), type};
        FitPort* fit = CmdFitPortOf(window);
        result.SetNumber(FitPortAnswer(fit, 0, [&](FitPort& port) { return port.SetAxis(axisRequest, change); }) != 0);
        return;
    }
    int32_t R[4] = {s.diagram, axis, static_cast<int32_t>(flags), type};
    CmdRequest request;
    CmdHandleObjectCode(request, window, 0);
    request.status = static_cast<int32_t>(Op::SetAxis);
    request.argB = CmdRefArg(R);
    request.argC = CmdRefArg(&change);
    CmdHostCall(request);
    result.SetNumber(request.status != 0);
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
    // The record of the data views' axis requests: {diagram, axis, flags, value}.
    int32_t R[4] = {s.diagram, CmdArgInt(args[1]), 0, 0};
    CmdRequest request;
    CmdHandleObjectCode(request, window, CMD_MASK_DATAVIEW | CMD_MASK_PLOT | CMD_MASK_FIT | CMD_MASK_OPTICS);
    request.status = static_cast<int32_t>(Op::SetAxisText);
    request.argB = CmdRefArg(R);
    request.argC = CmdRefArg(text.c_str());
    CmdHostCall(request);
    result.SetNumber(request.status != 0);
}

// The style built-ins: R[2] onwards from the arguments after the object,
// each omitted one given its "keep" value.
template <Op op, int N>
void StyleValues(CmdValue& result, CmdValue* args, int32_t count, const int32_t (&keep)[N])
{
    int32_t R[2 + N];
    for (int i = 0; i < N; ++i)
        R[2 + i] = CmdArgIntOr(args, count, i + 1, keep[i]);
    result.SetNumber(CurveRequest(args[0], op, R, {}));
}

void SetCurveStyle(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    StyleValues<Op::SetLineStyle>(result, args, count, {-1, -1, -1, -1});
}

void SetSymbol(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    StyleValues<Op::SetSymbol>(result, args, count, {-1, 0});
}

void SetColorCoding(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    StyleValues<Op::SetColorCoding>(result, args, count, {-1, -1, -2, -2, INT_MAX, -1});
}

// SETCURVECOLOR(object, colour, c1, c2, c3, c4), or with a plot or data set
// as colour source (object, source).
void SetCurveColor(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    int32_t R[7] = {0, 0, -1, -2, -2, -2, -2};
    if (count > 1 && args[1].IsHandleKind()) {
        for (int32_t i = 2; i < count; ++i)
            CmdFailIf(CmdArgGiven(args[i]), kColorSourceText);
        if (!CurveRequest(args[1], Op::Colors, R, CmdNumberArg(1))) {
            result.SetNumber(0);
            return;
        }
    } else {
        for (int i = 0; i < 5; ++i)
            R[2 + i] = CmdArgIntOr(args, count, i + 1, i == 0 ? -1 : -2);
        if (R[2] >= 1)
            R[2] = ((R[2] - 1) & 15) + 1;
    }
    result.SetNumber(CurveRequest(args[0], Op::Colors, R, CmdNumberArg(0)));
}

// SETCOLORREF(object, six values): the given ones set.
void SetColorRef(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    double values[6] = {};
    uint32_t mask = 0;
    for (int32_t i = 1; i < count && i <= 6; ++i) {
        if (!CmdArgGiven(args[i]))
            continue;
        mask |= 1u << (i - 1);
        values[i - 1] = CmdArgNumber(args[i]);
    }
    if (args[0].Kind() == CmdValueKind::DataSet) {
        std::array<double, 6> picked{};
        std::copy(std::begin(values), std::end(values), picked.begin());
        const int32_t set = LayoutSetOf(args[0]);
        result.SetNumber(CmdSessionClient().ChangeSetColorRef(set, mask, picked));
        return;
    }
    int32_t R[3] = {0, 0, static_cast<int32_t>(mask)};
    result.SetNumber(CurveRequest(args[0], Op::SetColorRef, R, CmdRefArg(values)));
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
    if (args[0].Kind() == CmdValueKind::DataSet) {
        // A plot curve as the source is the plot windows' to copy.
        const int32_t set = LayoutSetOf(args[0]);
        result.SetNumber(from[0] == 0 ? CmdSessionClient().CopySetLayout(set, from[1]) : 0);
        return;
    }
    int32_t R[2] = {};
    result.SetNumber(CurveRequest(args[0], Op::CopyStyle, R, CmdRefArg(from)));
}

// SETLEGEND(object, flag or text).
void SetLegend(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    if (count > 1 && args[1].IsStringKind()) {
        const std::string text = CmdArgString(args[1]);
        if (object.Kind() == CmdValueKind::DataSet) {
            CmdRequest request;
            CmdDataSetTarget(request, object, false);
            request.status = kSetComment;
            request.argB = CmdRefArg(text.c_str());
            CmdHostCall(request);
            result.SetNumber(request.status);
            return;
        }
        CmdFailWrongType(object.Kind() != CmdValueKind::Plot);
        int32_t R[3] = {0, 0, -1};
        result.SetNumber(CurveRequest(object, Op::SetLegend, R, CmdRefArg(text.c_str())));
        return;
    }
    CmdFailWrongType(object.Kind() != CmdValueKind::Plot);
    int32_t R[3] = {0, 0, CmdArgIntOr(args, count, 1, 0) != 0 ? 1 : 0};
    result.SetNumber(CurveRequest(object, Op::SetLegend, R, {}));
}

}  // namespace

void CmdInstallPlots()
{
    CmdBindHandler("PLOT", Plot);
    CmdBindHandler("SELECT", Select);
    CmdBindHandler("GETSEL", GetSel);
    CmdBindHandler("ADDDIAG", AddDiag);
    CmdBindHandler("ADDCURVE", AddCurve);
    CmdBindHandler("ADDTOPLOT", AddToPlot);
    CmdBindHandler("SETAXIS", SetAxis);
    CmdBindHandler("SETAXISTEXT", SetAxisText);
    CmdBindHandler("SETCURVESTYLE", SetCurveStyle);
    CmdBindHandler("SETSYMBOL", SetSymbol);
    CmdBindHandler("SETCURVECOLOR", SetCurveColor);
    CmdBindHandler("SETCOLORCODING", SetColorCoding);
    CmdBindHandler("SETCOLORREF", SetColorRef);
    CmdBindHandler("SETSTYLES", SetStyles);
    CmdBindHandler("SETLEGEND", SetLegend);
}
