// Fit built-ins: FIT makes or names fit windows; GETDATA and SETDATA move
// data between programs and fit windows, image windows and plot curves;
// SETWEIGHT, GETSIM, SETSIM and CALCSIM set weights and the model curve;
// GETMODEL, SETMODEL, GETNAME and GETEQUATION the model; GETPARAM, SETPARAM,
// GETPARNAME, GETPARSTR, SETPARFMT and GETPARCOUNT its parameters;
// SETITERCOUNT, ITERATE, GETCHISQR and UNDO the fit. Every action on a fit
// window is one call on its port; a window that is gone or refuses answers 0.
#include <cstdint>
#include <string>

#include "base/Arry.h"
#include "diagram/PlotPort.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHostRequests.h"
#include "script/CmdPlotCalls.h"
#include "script/CmdPorts.h"
#include "script/CmdPorts.h"
#include "script/CmdSession.h"
#include "script/CmdStrings.h"
#include "script/CmdWindowPorts.h"
#include "script/FitPort.h"
#include "script/ImageWindowPort.h"

namespace {

using FitOp = FitOperation;

// Iterate fails with this text when its resolution is exactly 0 or exactly 1.
const char kChiResolutionText[] =
    "Ungültiger Wert für Parameter chi_resolution! (War vor Version 5.5 nicht vorhanden!)";

// SETDATA(image, set, reference): a reference shows the data set in the
// window; a copy makes the set's Z matrix the window's own image and answers
// 0, as the window answers a copy.
int32_t ImageShowDataSet(const CmdValue& image, int32_t index, bool reference)
{
    // The callback does the work on the window's port and its number becomes the script's status,
    // so a shown reference answers 1 or 0 as ShowDataSet succeeds or not.
    return ImageWindowAnswer(CmdImagePortOf(image), [&](ImageWindowPort& p) {
        if (reference)
            return p.ShowDataSet(index) ? 1 : 0;
        // The set is looked up inside the call, and a null result skips the copy. The answer is 0
        // either way, so a script cannot tell from the status whether the image was taken.
        if (const QuelmoData* set = CmdClientDataSet(index))
            p.TakeDataSetImage(*set);
        return 0;
    });
}

// The built-ins here ask this before reading an optional argument, so that a missing one and one
// left empty between commas take the same path.
bool FitArgGiven(const CmdValue* args, int32_t count, int32_t i)
{
    // The bound is tested first because args[i] may be read only for i below count; the short
    // circuit keeps the order.
    return i < count && args[i].Kind() != CmdValueKind::Omitted;
}

// The answer of a call on the port, 0 when the window is gone or throws.
template <class Call>
int32_t FitStatus(FitPort* fit, Call call)
{
    // Calls that need another answer on failure go to FitPortAnswer directly with their own
    // fallback: GetModel -1, GetChiSqr and GetParam 0.0, FitTextOut an empty text.
    return FitPortAnswer(fit, 0, call);
}

// A new empty array registered as the result.
Arry* NewFitResultArray(CmdValue& result)
{
    // Nothing here deletes the array: once registered it belongs to the result, and the returned
    // pointer serves just to fill it. Callers register it before they ask the window, so a window
    // that is gone still leaves an empty array as the answer instead of a number.
    auto* array = new Arry;
    result.SetTempArray(array);
    return array;
}

// FIT(source): no source opens an empty fit window, a text one that loads
// that fit file, a number n answers the id of fit window n.
void Fit(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    // Left as constructed when no source is given, which is the request for an empty window.
    FitOpenForm form;
    if (FitArgGiven(args, count, 0)) {
        // The string test comes first because what is not a text is read as a window number by
        // CmdArgInt.
        if (args[0].IsStringKind()) {
            form.source = FitOpenForm::Source::File;
            form.file = CmdArgString(args[0]);
        } else {
            form.source = FitOpenForm::Source::Number;
            form.number = CmdArgInt(args[0]);
        }
    }
    // The result is made a fit handle of 0 before the opener is asked, so it already has the right
    // kind while OpenFitWindow runs and if that call does not return normally.
    result.SetHandle(CmdValueKind::Fit, 0);
    CmdWindowOpener* opener = CmdSessionPorts().opener;
    // Without a registered opener the handle stays 0 and the script gets no error.
    result.SetHandle(CmdValueKind::Fit, opener ? opener->OpenFitWindow(form) : 0);
}

// GETDATA(object, which, index): a new array the object fills.
void GetData(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    // The kind of the object picks the port. In the three valid cases the window's status is
    // dropped, so a refusal shows just in what the new array holds.
    CmdValue& object = args[0];
    const int32_t which = CmdArgIntOr(args, count, 1, 0);
    const bool image = object.Kind() == CmdValueKind::ImageWindow;
    // The index argument has a meaning for image windows alone; with a plot or a fit a third
    // argument is an error rather than being ignored.
    CmdFailTooMany(!image && FitArgGiven(args, count, 2));
    switch (object.Kind()) {
    case CmdValueKind::Plot: {
        Arry* out = NewFitResultArray(result);
        PlotPort* plot = CmdPlotPortOf(object);
        const PlotAddress t = CmdPlotTargetOf(object);
        // The curve part is passed unsigned, so a negative which wraps to a huge number (-1
        // becomes 4294967295) and it is up to the port to turn it down.
        CmdPlotCall(plot, [&](PlotPort& p) { return p.CurveArray(t, static_cast<uint32_t>(which), *out); });
        return;
    }
    case CmdValueKind::ImageWindow: {
        Arry* out = NewFitResultArray(result);
        const int32_t index = CmdArgIntOr(args, count, 2, 0);
        ImageWindowAnswer(CmdImagePortOf(object),
                          [&](ImageWindowPort& p) { return p.GetData(*out, uint32_t(which), index); });
        return;
    }
    case CmdValueKind::Fit: {
        FitPort* fit = CmdFitPortOf(object);
        Arry* out = NewFitResultArray(result);
        FitStatus(fit, [&](FitPort& port) { return port.GetData(*out, which) ? 1 : 0; });
        return;
    }
    // The condition is the constant true, so an object of another kind always fails here and gets
    // no result array.
    default: CmdFailWrongType(true);
    }
}

// SETDATA on a fit window: a data set (reference or copy) or two arrays.
int32_t SetFitData(CmdValue& object, CmdValue& source, CmdValue* args, int32_t count)
{
    // Both forms use at most the object, the source and one more argument, so the fourth place
    // that the SETDATA row allows is refused here.
    CmdFailTooMany(FitArgGiven(args, count, 3));
    if (source.Kind() == CmdValueKind::DataSet) {
        const int32_t index = CmdArgDataSetIndex(source, false);
        // An omitted third argument means a reference; a script must give 0 to get a copy.
        const bool reference = CmdArgIntOr(args, count, 2, 1) != 0;
        FitPort* fit = CmdFitPortOf(object);
        // The set is checked before its columns are asked for, and a missing window or set answers
        // 0 without an error.
        if (!fit || !CmdHasDataSet(index))
            return 0;
        const Arry* x = CmdDataSetColumn(index, 0);
        const Arry* y = CmdDataSetColumn(index, 1);
        // A fit needs X and Y, so a set lacking either column is turned down before the window is
        // touched.
        if (!x || !y)
            return 0;
        // Reference and copy take the same path: both hand over the two columns and the set's
        // index, and the third argument (1 or 0) tells the window which is meant.
        return FitStatus(fit, [&](FitPort& port) { return port.SetData(*x, *y, reference ? 1 : 0, index); });
    }
    const Arry* x = CmdArgArray(source);
    // Y may be left out without an error, but X alone is no fit data: the callback then answers 0
    // without calling SetData, so F.SETDATA(VECTOR(1, 2, 3)) answers 0 and the window keeps what
    // it had.
    const Arry* y = FitArgGiven(args, count, 2) ? CmdArgArray(args[2]) : nullptr;
    FitPort* fit = CmdFitPortOf(object);
    return FitStatus(fit, [&](FitPort& port) { return y ? port.SetData(*x, *y, 4, -5) : 0; });
}

// SETDATA(object, source, a, b): a data set (reference or copy) or arrays
// become the object's data.
void SetData(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    // The kind of the object decides how the source is read. Each valid case ends in one status
    // that is written to the result at the end; a wrong kind fails before that.
    CmdValue& object = args[0];
    CmdValue& source = args[1];
    int32_t status = 0;
    const bool setSource = source.Kind() == CmdValueKind::DataSet;
    switch (object.Kind()) {
    case CmdValueKind::Plot: {
        PlotCurveSource src;
        // For a plot a plain number also names a data set, so SETDATA(plot, 2) means set 2. Fit
        // windows take a number for an array argument and image windows take it for a value, so
        // this test must not be shared with them.
        if (setSource || source.IsScalarKind()) {
            CmdFailTooMany(FitArgGiven(args, count, 3));
            src.fromSet = true;
            src.setIndex = CmdArgDataSetIndex(source, true);
            src.reference = CmdArgIntOr(args, count, 2, 1) != 0;
        } else {
            src.x = CmdArgArray(source);
            // Y and Z stay null when not given. They are tested separately, so Z can be given with
            // Y left out, and the plot has to cope with that.
            src.y = FitArgGiven(args, count, 2) ? CmdArgArray(args[2]) : nullptr;
            src.z = FitArgGiven(args, count, 3) ? CmdArgArray(args[3]) : nullptr;
        }
        const PlotAddress t = CmdPlotTargetOf(object);
        // The status is what SetCurveData answers; the source is completed by CmdWithClientSet
        // inside the call, just before the port takes it.
        status = CmdPlotCall(CmdPlotPortOf(object),
                             [&](PlotPort& p) { return p.SetCurveData(t, CmdWithClientSet(src)); });
        break;
    }
    case CmdValueKind::Fit: status = SetFitData(object, source, args, count); break;
    case CmdValueKind::ImageWindow: {
        // Only a real data set value takes this path. A scalar goes on to the general change
        // below, where it is a value and not a set number.
        if (setSource) {
            CmdFailTooMany(FitArgGiven(args, count, 3));
            const int32_t index = CmdArgDataSetIndex(source, false);
            const bool reference = CmdArgIntOr(args, count, 2, 1) != 0;
            status = ImageShowDataSet(object, index, reference);
            break;
        }
        ImageDataChange change;
        change.flags = static_cast<uint32_t>(CmdArgIntOr(args, count, 2, 0));
        // The string is declared out here because change.text points into it; declared inside the
        // if, it would be destroyed before SetData reads the pointer.
        std::string text;
        if (FitArgGiven(args, count, 3)) {
            text = CmdArgString(args[3]);
            change.text = text.c_str();
        }
        // The change carries an array or the address of one number, not both. With the source
        // omitted it carries neither, and just the flags and the text reach the window.
        if (source.IsArrayKind()) {
            change.array = CmdArgArray(source);
        } else if (FitArgGiven(args, count, 1)) {
            change.value = CmdArgNumberAddress(source);
            // Marks that a number is present. It is added to the script's own flags, so flags 3
            // with a number arrive as 0x10003.
            change.flags |= 0x10000;
        }
        status = ImageWindowAnswer(CmdImagePortOf(object), [&](ImageWindowPort& p) { return p.SetData(change); });
        break;
    }
    default: CmdFailWrongType(true);
    }
    result.SetNumber(status);
}

// SETWEIGHT(fit, w): an array of weights, or a weight mode.
void SetWeight(CmdValue& result, FitPort* fit, CmdValue* args, int32_t count)
{
    // The kind of the argument decides: an array goes to SetWeights, and what is not an array is
    // read as a mode, with 0 when it is omitted.
    if (FitArgGiven(args, count, 1) && args[1].IsArrayKind()) {
        const Arry* weights = CmdArgArray(args[1]);
        result.SetNumber(FitStatus(fit, [&](FitPort& port) { return port.SetWeights(*weights); }));
        return;
    }
    const int32_t mode = CmdArgIntOr(args, count, 1, 0);
    result.SetNumber(FitStatus(fit, [&](FitPort& port) { return port.SetWeightMode(mode); }));
}

// GETSIM(fit, which): a new array with the model curve's X (0) or Y (1); an
// optics window (the program makes none) leaves it empty.
void GetSim(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    // Two kinds are accepted, which is why this handler checks the object itself instead of being
    // wrapped for a fit port in the table.
    CmdFailWrongType(object.Kind() != CmdValueKind::Fit && object.Kind() != CmdValueKind::Optics);
    const int32_t which = CmdArgInt(args[1]);
    Arry* out = NewFitResultArray(result);
    // The status is dropped, as the result is already the array. For an optics object nothing is
    // called and the array stays empty.
    if (object.Kind() == CmdValueKind::Fit)
        FitStatus(CmdFitPortOf(object), [&](FitPort& port) { return port.GetSimulation(*out, which); });
    (void)count;
}

// SETSIM(fit, a, from, to): the model curve's abscissae, its point count, or
// its count over a range.
void SetSim(CmdValue& result, FitPort* fit, CmdValue* args, int32_t count)
{
    FitSimulationGrid grid;
    // One bound is enough to choose the range form; the other keeps the default of the grid.
    // F.SETSIM(10, 0, 5) gives count 10, from 0 and to 5. This test must come first, since in the
    // range form the first argument is read as a count and not as an array.
    if (FitArgGiven(args, count, 2) || FitArgGiven(args, count, 3)) {
        if (FitArgGiven(args, count, 2))
            grid.from = CmdArgNumber(args[2]);
        if (FitArgGiven(args, count, 3))
            grid.to = CmdArgNumber(args[3]);
        grid.form = FitOp::SimulationRange;
        grid.count = CmdArgIntOr(args, count, 1, -1);
        result.SetNumber(FitStatus(fit, [&](FitPort& port) { return port.SetSimulationGrid(grid); }));
        return;
    }
    if (FitArgGiven(args, count, 1) && args[1].IsArrayKind()) {
        const Arry* x = CmdArgArray(args[1]);
        result.SetNumber(FitStatus(fit, [&](FitPort& port) { return port.SetSimulationX(*x); }));
        return;
    }
    // A count beyond 32 bits stays one (and is refused by the window).
    const double a = FitArgGiven(args, count, 1) ? CmdArgNumber(args[1]) : -1.0;
    // Converting a double outside the int64 range is undefined in C++, so large values are cut off
    // at 9.2e18, a little below 2^63 (about 9.223e18). The conversion drops the fraction: 10.7
    // becomes 10, and 0.5 becomes 0.
    grid.count = a >= 9.2e18 ? INT64_MAX : a <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(a);
    // The sign of the count picks the form: 10 asks for ten points, 0 for the curve at the data,
    // and a negative count for the optimised grid. An omitted argument was read as -1 and so ends
    // in the last form.
    grid.form = grid.count >= 1 ? FitOp::SimulationPoints
                : grid.count == 0 ? FitOp::SimulationAtData
                                  : FitOp::SimulationOptimised;
    result.SetNumber(FitStatus(fit, [&](FitPort& port) { return port.SetSimulationGrid(grid); }));
}

// CALCSIM(fit, x): the model at the elements of x as a new array; without x
// the model curve is computed and the status answered.
void CalcSim(CmdValue& result, FitPort* fit, CmdValue* args, int32_t count)
{
    // The two forms answer different kinds of value: a status number here, an array below. Two
    // null pointers ask the port to compute the window's own curve.
    if (!FitArgGiven(args, count, 1)) {
        result.SetNumber(FitStatus(fit, [](FitPort& port) { return port.CalcSimulation(nullptr, nullptr); }));
        return;
    }
    const Arry* x = CmdArgArray(args[1]);
    Arry* out = NewFitResultArray(result);
    // The status is not passed on, because the result already holds the array the port fills.
    FitStatus(fit, [&](FitPort& port) { return port.CalcSimulation(x, out); });
}

// GETMODEL(fit): the model's id, -1 without one.
void GetModel(CmdValue& result, FitPort* fit, CmdValue*, int32_t)
{
    // The fallback is a double and the id is converted to match it. A window that is gone
    // therefore answers -1, the same as one without a model.
    result.SetNumber(FitPortAnswer(fit, -1.0, [](FitPort& port) { return double(port.ModelId()); }));
}

// GETCHISQR(fit): the model's chi-square, -1 without one.
void GetChiSqr(CmdValue& result, FitPort* fit, CmdValue*, int32_t)
{
    // A window that is gone answers 0, the fallback; any other number is what ChiSquare returns.
    result.SetNumber(FitPortAnswer(fit, 0.0, [](FitPort& port) { return port.ChiSquare(); }));
}

// GETPARAM(fit, n): parameter n's value, 0 when there is none.
void GetParam(CmdValue& result, FitPort* fit, CmdValue* args, int32_t count)
{
    const int32_t number = CmdArgIntOr(args, count, 1, 0);
    result.SetNumber(FitPortAnswer(fit, 0.0, [&](FitPort& port) {
        double value = 0;
        // The value counts only when GetParam reports success. A parameter that is really 0 and
        // one that does not exist look the same to the script.
        return port.GetParam(number, value) ? value : 0.0;
    }));
}

// SETMODEL(fit, model, count): a built-in model (with its count), or a
// program text as a user-defined model.
void SetModel(CmdValue& result, FitPort* fit, CmdValue* args, int32_t count)
{
    if (FitArgGiven(args, count, 1) && args[1].IsStringKind()) {
        // The count belongs to the built-in models; together with a text it is an error.
        CmdFailTooMany(FitArgGiven(args, count, 2));
        std::string text = CmdArgString(args[1]);
        // The escapes are converted in this local copy before the window gets the text, so the
        // script's own string keeps its written form.
        CmdConvertEscapes(text, false);
        result.SetNumber(FitStatus(fit, [&](FitPort& port) { return port.SetModel(-1, 0, &text); }));
        return;
    }
    const int32_t id = CmdArgIntOr(args, count, 1, 0);
    const int32_t modelCount = CmdArgIntOr(args, count, 2, 0);
    result.SetNumber(FitStatus(fit, [&](FitPort& port) {
        // The number -1 stands for the user-defined model, which is passed with a text as in the
        // branch above, here one without content. The count is ignored in this case.
        if (id == -1) {
            const std::string none;
            return port.SetModel(id, 0, &none);
        }
        return port.SetModel(id, modelCount, nullptr);
    }));
}

// A text the window answers, empty when it is gone or refuses.
template <class Call>
void FitTextOut(CmdValue& result, FitPort* fit, Call call)
{
    // The fallback is a std::string, so the callbacks return a string by value and nothing refers
    // to the window's memory after the call.
    result.TakeString(FitPortAnswer(fit, std::string(), call));
}

void GetName(CmdValue& result, FitPort* fit, CmdValue*, int32_t)
{
    FitTextOut(result, fit, [](FitPort& port) { return port.ModelName(); });
}

void GetEquation(CmdValue& result, FitPort* fit, CmdValue*, int32_t)
{
    FitTextOut(result, fit, [](FitPort& port) { return port.Equation(); });
}

void GetParName(CmdValue& result, FitPort* fit, CmdValue* args, int32_t count)
{
    const int32_t number = CmdArgIntOr(args, count, 1, 0);
    FitTextOut(result, fit, [&](FitPort& port) {
        std::string name;
        // What ParamName may have written is used only when it answers true; otherwise the script
        // gets an empty text.
        return port.ParamName(number, name) ? name : std::string();
    });
}

void GetParStr(CmdValue& result, FitPort* fit, CmdValue* args, int32_t count)
{
    const int32_t number = CmdArgIntOr(args, count, 1, 0);
    FitTextOut(result, fit, [&](FitPort& port) {
        std::string text;
        // The text follows the format set by SETPARFMT: with "$1 ist %1(.3f)" and a = 1.5 it reads
        // "a ist 1.500".
        return port.ParamText(number, text) ? text : std::string();
    });
}

// SETPARAM(fit, index, value, free): what is not given is left alone. The
// number's own bits above the low 12 add to what is kept and freed, as the
// window's parameter word always read them.
void SetParam(CmdValue& result, FitPort* fit, CmdValue* args, int32_t count)
{
    FitParamChange change;
    change.number = CmdArgIntOr(args, count, 1, 0);
    // The word starts as the whole number and collects the flags from the arguments. F.SETPARAM(2,
    // 7) gives 2 with kFitKeepFree added: the value becomes 7 and the free state stays.
    int32_t word = change.number;
    if (FitArgGiven(args, count, 2))
        change.value = CmdArgNumber(args[2]);
    else
        word |= kFitKeepValue;
    if (!FitArgGiven(args, count, 3))
        word |= kFitKeepFree;
    else if (CmdArgInt(args[3]) != 0)
        word |= kFitFree;
    // The flags are read back from the word and not from the arguments, so a bit carried in the
    // number has the same effect as an omitted argument. A number with the kFitKeepValue bit keeps
    // the old value even when a new one is given.
    change.keepValue = (word & kFitKeepValue) != 0;
    change.keepFree = (word & kFitKeepFree) != 0;
    change.free = (word & kFitFree) != 0;
    result.SetNumber(FitStatus(fit, [&](FitPort& port) { return port.SetParam(change) ? 1 : 0; }));
}

// SETPARFMT(fit, format): 1 with a model.
void SetParFmt(CmdValue& result, FitPort* fit, CmdValue* args, int32_t count)
{
    const std::string format = FitArgGiven(args, count, 1) ? CmdArgString(args[1]) : std::string();
    result.SetNumber(FitStatus(fit, [&](FitPort& port) {
        // The status is taken before the format is set and tells just whether there is a model.
        // The format is handed to the window in both cases.
        const int32_t status = port.HasModel() ? 1 : 0;
        port.SetParamFormat(format);
        return status;
    }));
}

void GetParCount(CmdValue& result, FitPort* fit, CmdValue*, int32_t)
{
    result.SetNumber(FitStatus(fit, [](FitPort& port) { return port.ParamCount(); }));
}

void SetIterCount(CmdValue& result, FitPort* fit, CmdValue* args, int32_t count)
{
    // An omitted count is passed as 0, and the window decides what that means.
    const int32_t n = CmdArgIntOr(args, count, 1, 0);
    result.SetNumber(FitStatus(fit, [&](FitPort& port) { return port.SetIterationCount(n); }));
}

// ITERATE(fit, count, chi_resolution, flag).
void Iterate(CmdValue& result, FitPort* fit, CmdValue* args, int32_t count)
{
    FitIteration run;
    run.count = CmdArgIntOr(args, count, 1, 0);
    // Errors are shown unless the fourth argument is given as 0.
    run.showErrors = CmdArgIntOr(args, count, 3, 1) != 0;
    if (FitArgGiven(args, count, 2))
        run.tolerance = CmdArgNumber(args[2]);
    // The test runs before the window is asked, so a refused call takes no step. It is an exact
    // comparison: F.ITERATE(100, 1) fails, while F.ITERATE(100, 1e-12, 0) runs with count 100,
    // tolerance 1e-12 and errors not shown. It also covers the default used when no resolution is
    // given.
    CmdFailIf(run.tolerance == 0.0 || run.tolerance == 1.0, kChiResolutionText);
    result.SetNumber(FitStatus(fit, [&](FitPort& port) { return port.Iterate(run); }));
}

void Undo(CmdValue& result, FitPort* fit, CmdValue*, int32_t)
{
    result.SetNumber(FitStatus(fit, [](FitPort& port) { return port.Undo(); }));
}

// In each row the first number equals the count of parameters in the help text and bounds the
// index its handler may ask for, so a new argument has to change all three. Handlers that take a
// FitPort go through CmdWithPort; GetData, SetData, GetSim and Fit stand plain because they accept
// several kinds of object or open the window themselves. The last two texts are an example program
// and the output it prints, so they must follow any change of behaviour.
constexpr CmdRowSpec kFitRows[] = {
    {"GETDATA", 3, 2, GetData,
     {"fit, [which], [index]",
      "a new array of the fit's data (which 0 x, 1 y, ...)",
      "HANDLE F; F = FIT(); F.SETDATA(VECTOR(1, 2, 3), VECTOR(2, 4, 6)); PRINT(F.GETDATA(1)); F.SETDIRTY(0); F.CLOSE()",
      "2  4  6  "}},
    {"SETDATA", 4, 2, SetData,
     {"object, source, [a], [b]",
      "gives a fit window its data (arrays x, y or a data set), or an image window an array; 1 when done",
      "HANDLE F; F = FIT(); PRINT(F.SETDATA(VECTOR(1, 2, 3), VECTOR(2, 4, 6))); F.SETDIRTY(0); F.CLOSE()",
      "1"}},
    {"FIT", 1, 1, Fit,
     {"[source]",
      "opens a new fit window, empty or (with a file name) loading that fit file; a number n answers the handle of fit window n without opening one (a data set is refused); the handle",
      "HANDLE F; F = FIT(); PRINT(ISVALID(F)); F.SETDIRTY(0); F.CLOSE()",
      "1"}},
    {"SETWEIGHT", 2, 2, CmdWithPort<FitPort, SetWeight>,
     {"fit, weights",
      "sets the weights of the fit's points (an array), or a weighting mode (a number); the status",
      "HANDLE F; F = FIT(); F.SETDATA(VECTOR(1, 2, 3), VECTOR(2, 4, 6)); PRINT(F.SETWEIGHT(VECTOR(1, 1, 2))); F.SETDIRTY(0); F.CLOSE()",
      "1"}},
    {"GETSIM", 2, 2, GetSim,
     {"fit, which",
      "a new array of the model's curve (which 0 its x, 1 its y)",
      "HANDLE F; F = FIT(); F.SETMODEL(\"Var a=2;\\ny = a*x;\"); F.SETSIM(VECTOR(1, 2, 3)); F.CALCSIM(); PRINT(F.GETSIM(1)); F.SETDIRTY(0); F.CLOSE()",
      "2  4  6  "}},
    {"SETSIM", 4, 2, CmdWithPort<FitPort, SetSim>,
     {"fit, [a], [from], [to]",
      "sets where the model's curve is computed: the x of an array a, or a points (from from to to); the status",
      "HANDLE F; F = FIT(); PRINT(F.SETSIM(10, 0, 5)); F.SETDIRTY(0); F.CLOSE()",
      "1"}},
    {"CALCSIM", 2, 2, CmdWithPort<FitPort, CalcSim>,
     {"fit, [x]",
      "computes the model's curve (with an array x: answers the model's values there)",
      "HANDLE F; F = FIT(); F.SETMODEL(\"Var a=2;\\ny = a*x;\"); PRINT(F.CALCSIM(VECTOR(1, 5))); F.SETDIRTY(0); F.CLOSE()",
      "2  10  "}},
    {"GETMODEL", 1, 2, CmdWithPort<FitPort, GetModel>,
     {"fit",
      "the number of the fit window's model (-1 when it has none)",
      "HANDLE F; F = FIT(); PRINT(F.GETMODEL()); F.SETDIRTY(0); F.CLOSE()",
      "-1"}},
    {"SETMODEL", 3, 2, CmdWithPort<FitPort, SetModel>,
     {"fit, model, [count]",
      "sets the model: a number of the list, or a text of parameters with start values and the formula of y; the status",
      "HANDLE F; F = FIT(); PRINT(F.SETMODEL(\"Var a=1, b=0;\\ny = a*x + b;\")); F.SETDIRTY(0); F.CLOSE()",
      "1"}},
    {"GETNAME", 1, 2, CmdWithPort<FitPort, GetName>,
     {"fit",
      "the name of the fit's model",
      "HANDLE F; F = FIT(); F.SETMODEL(\"Var a=1;\\ny = a*x;\"); PRINT(F.GETNAME()); F.SETDIRTY(0); F.CLOSE()",
      "Benutzerdefinierte Funktion"}},
    {"GETEQUATION", 1, 2, CmdWithPort<FitPort, GetEquation>,
     {"fit",
      "the formula of the fit's model",
      "HANDLE F; F = FIT(); F.SETMODEL(\"Var a=1;\\ny = a*x;\"); PRINT(F.GETEQUATION()); F.SETDIRTY(0); F.CLOSE()",
      "Var a=1;y = a*x;"}},
    {"GETPARAM", 2, 2, CmdWithPort<FitPort, GetParam>,
     {"fit, index",
      "the value of parameter index (from 1)",
      "HANDLE F; F = FIT(); F.SETMODEL(\"Var a=1.5, b=0;\\ny = a*x + b;\"); PRINT(F.GETPARAM(1)); F.SETDIRTY(0); F.CLOSE()",
      "1.5"}},
    {"SETPARAM", 4, 2, CmdWithPort<FitPort, SetParam>,
     {"fit, index, value, [free]",
      "sets parameter index (from 1) to the value, free to vary (1) or fixed (0); the status",
      "HANDLE F; F = FIT(); F.SETMODEL(\"Var a=1, b=0;\\ny = a*x + b;\"); F.SETPARAM(2, 7); PRINT(F.GETPARAM(2)); F.SETDIRTY(0); F.CLOSE()",
      "7"}},
    {"GETPARNAME", 2, 2, CmdWithPort<FitPort, GetParName>,
     {"fit, index",
      "the name of parameter index (from 1)",
      "HANDLE F; F = FIT(); F.SETMODEL(\"Var a=1, b=0;\\ny = a*x + b;\"); PRINT(F.GETPARNAME(2)); F.SETDIRTY(0); F.CLOSE()",
      "b"}},
    {"GETPARSTR", 2, 2, CmdWithPort<FitPort, GetParStr>,
     {"fit, index",
      "parameter index (from 1) as the fit window shows it",
      "HANDLE F; F = FIT(); F.SETMODEL(\"Var a=1.5;\\ny = a*x;\"); PRINT(F.GETPARSTR(1)); F.SETDIRTY(0); F.CLOSE()",
      "a = 1.5"}},
    {"SETPARFMT", 2, 2, CmdWithPort<FitPort, SetParFmt>,
     {"fit, format",
      "sets how the parameters are shown: one line per parameter (\\n between), $n the name and %n(.3f) the value of parameter n in a printf form; the status",
      "HANDLE F; F = FIT(); F.SETMODEL(\"Var a=1.5;\\ny = a*x;\"); F.SETPARFMT(\"$1 ist %1(.3f)\"); PRINT(F.GETPARSTR(1)); F.SETDIRTY(0); F.CLOSE()",
      "a ist 1.500"}},
    {"GETPARCOUNT", 1, 2, CmdWithPort<FitPort, GetParCount>,
     {"fit",
      "the number of the model's parameters",
      "HANDLE F; F = FIT(); F.SETMODEL(\"Var a=1, b=0;\\ny = a*x + b;\"); PRINT(F.GETPARCOUNT()); F.SETDIRTY(0); F.CLOSE()",
      "2"}},
    {"SETITERCOUNT", 2, 2, CmdWithPort<FitPort, SetIterCount>,
     {"fit, count",
      "while the fit's dialog is open, sets the largest number of steps a fit takes and answers the count before; without the dialog nothing changes and it answers 0",
      "HANDLE F; F = FIT(); F.SETMODEL(\"Var a=1;\\ny = a*x;\"); PRINT(F.SETITERCOUNT(50)); F.SETDIRTY(0); F.CLOSE()",
      "0"}},
    {"ITERATE", 4, 2, CmdWithPort<FitPort, Iterate>,
     {"fit, [count], [resolution], [flag]",
      "fits the model to the data: at most count steps, until chi² changes by less than the resolution; the status",
      "HANDLE F; F = FIT(); F.SETDATA(VECTOR(0, 1, 2, 3), VECTOR(1, 3, 5, 7)); F.SETMODEL(\"Var a=1, b=0;\\ny = a*x + b;\"); F.ITERATE(100, 1e-12, 0); PRINT(FORMAT(\"%.4g, %.4g\", F.GETPARAM(1), F.GETPARAM(2))); F.SETDIRTY(0); F.CLOSE()",
      "2, 1"}},
    {"GETCHISQR", 1, 2, CmdWithPort<FitPort, GetChiSqr>,
     {"fit",
      "chi² of the last fit",
      "HANDLE F; F = FIT(); F.SETDATA(VECTOR(0, 1, 2, 3), VECTOR(1, 3, 5, 8)); F.SETMODEL(\"Var a=1, b=0;\\ny = a*x + b;\"); F.ITERATE(100, 1e-12, 0); PRINT(FORMAT(\"%.3g\", F.GETCHISQR())); F.SETDIRTY(0); F.CLOSE()",
      "0.3"}},
    {"UNDO", 1, 2, CmdWithPort<FitPort, Undo>,
     {"fit",
      "takes back the last fit; the status",
      "HANDLE F; F = FIT(); F.SETDATA(VECTOR(0, 1, 2, 3), VECTOR(1, 3, 5, 7)); F.SETMODEL(\"Var a=1, b=0;\\ny = a*x + b;\"); F.ITERATE(100, 1e-12, 0); F.UNDO(); PRINT(F.GETPARAM(1)); F.SETDIRTY(0); F.CLOSE()",
      "1"}},
};

}  // namespace

CmdRowList CmdFitRows()
{
    // The table has static storage and lasts for the whole program, so the returned list may refer
    // to its rows.
    return kFitRows;
}
