// Fit built-ins: FIT makes or names fit windows; GETDATA and SETDATA move
// data between programs and fit windows, image windows and plot curves;
// SETWEIGHT, GETSIM, SETSIM and CALCSIM set weights and the model curve;
// GETMODEL, SETMODEL, GETNAME and GETEQUATION the model; GETPARAM, SETPARAM,
// GETPARNAME, GETPARSTR, SETPARFMT and GETPARCOUNT its parameters;
// SETITERCOUNT, ITERATE, GETCHISQR and UNDO the fit. Every action is one
// request to the window; a window that is gone or refuses answers 0.
#include <cstdint>
#include <string>

#include "base/Arry.h"
#include "imagedoc/ImageScriptRequests.h"
#include "plot/PlotRequests.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHostRequests.h"
#include "script/CmdSession.h"
#include "script/CmdStrings.h"
#include "script/CmdWindowPorts.h"
#include "script/FitPort.h"
#include "script/ImageWindowPort.h"
#include "script/PlotPort.h"

namespace {

using FitOp = FitOperation;

const char kChiResolutionText[] =
    "Ungültiger Wert für Parameter chi_resolution! (War vor Version 5.5 nicht vorhanden!)";

// SETDATA(image, set, reference): a reference shows the data set in the
// window; the image window takes no copy of a set (answers 0).
int32_t ImageShowDataSet(const CmdValue& image, int32_t index, bool reference)
{
    if (!reference)
        return 0;
    return ImageWindowAnswer(CmdImagePortOf(image), [&](ImageWindowPort& p) { return p.ShowDataSet(index); });
}

bool FitArgGiven(const CmdValue* args, int32_t count, int32_t i)
{
    return i < count && args[i].Kind() != CmdValueKind::Omitted;
}

int32_t Code(FitOp op)
{
    return static_cast<int32_t>(op);
}

// A new empty array registered as the result.
Arry* NewFitResultArray(CmdValue& result)
{
    auto* array = new Arry;
    result.SetTempArray(array);
    return array;
}

int32_t FitCall(CmdValue& fit, FitOp op, CmdRequestArg b = {}, CmdRequestArg c = {}, std::string* text = nullptr)
{
    CmdRequest request;
    const int32_t status = CmdFitRequest(request, fit, Code(op), b, c);
    if (text)
        *text = status ? request.text : std::string();
    return status;
}

// FIT(source): no source opens an empty fit window, a text one that loads
// that fit file, a number n answers the id of fit window n.
void Fit(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdRequest request;
    request.type = CRQ_FIT;
    request.status = Code(FitOp::Open);
    std::string name;
    if (!FitArgGiven(args, count, 0)) {
        request.argC.value = 2;
    } else if (args[0].IsStringKind()) {
        name = CmdArgString(args[0]);
        request.argB.ref = name.data();
        request.argC.value = 0;
    } else {
        request.argB.value = CmdArgInt(args[0]);
        request.argC.value = 1;
    }
    result.SetHandle(CmdValueKind::Fit, 0);
    CmdHostCall(request);
    result.SetHandle(CmdValueKind::Fit, request.status);
}

// GETDATA(object, which, index): a new array the object fills.
void GetData(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    const int32_t which = CmdArgIntOr(args, count, 1, 0);
    const bool image = object.Kind() == CmdValueKind::ImageWindow;
    CmdFailTooMany(!image && FitArgGiven(args, count, 2));
    CmdRequest request;
    switch (object.Kind()) {
    case CmdValueKind::Plot: {
        Arry* out = NewFitResultArray(result);
        const CmdPlotSelection s = CmdPlotSelectionOf(object);
        int32_t R[3] = {s.diagram, s.curve, which};
        CmdPlotRequest(request, object, static_cast<int32_t>(PlotOperation::CurveArray), CmdRefArg(R),
                       CmdRefArg(out));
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
        Arry* out = NewFitResultArray(result);
        CmdFitRequest(request, object, Code(FitOp::GetData), CmdRefArg(out), CmdNumberArg(which));
        return;
    }
    default: CmdFailWrongType(true);
    }
}

// SETDATA(object, source, a, b): a data set (reference or copy) or arrays
// become the object's data.
void SetData(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    CmdValue& source = args[1];
    CmdRequest request;
    int32_t status = 0;
    const bool setSource = source.Kind() == CmdValueKind::DataSet;
    switch (object.Kind()) {
    case CmdValueKind::Plot: {
        const CmdPlotSelection s = CmdPlotSelectionOf(object);
        int32_t R[2] = {s.diagram, s.curve};
        PlotCurveSource src;
        if (setSource || source.IsScalarKind()) {
            CmdFailTooMany(FitArgGiven(args, count, 3));
            src.fromSet = true;
            src.setIndex = CmdArgDataSetIndex(source, true);
            src.reference = CmdArgIntOr(args, count, 2, 1) != 0;
        } else {
            src.x = CmdArgArray(source);
            src.y = FitArgGiven(args, count, 2) ? CmdArgArray(args[2]) : nullptr;
            src.z = FitArgGiven(args, count, 3) ? CmdArgArray(args[3]) : nullptr;
        }
        status = CmdPlotRequest(request, object, static_cast<int32_t>(PlotOperation::SetCurveData),
                                CmdRefArg(R), CmdRefArg(&src));
        break;
    }
    case CmdValueKind::ImageWindow:
    case CmdValueKind::Fit: {
        const bool fit = object.Kind() == CmdValueKind::Fit;
        if (setSource) {
            CmdFailTooMany(FitArgGiven(args, count, 3));
            const int32_t index = CmdArgDataSetIndex(source, false);
            const bool reference = CmdArgIntOr(args, count, 2, 1) != 0;
            const CmdRequestArg word = CmdNumberArg(reference ? ~static_cast<int64_t>(index) : index);
            status = fit ? CmdFitRequest(request, object, Code(FitOp::SetDataSet), {}, word)
                         : ImageShowDataSet(object, index, reference);
            break;
        }
        if (fit) {
            CmdFailTooMany(FitArgGiven(args, count, 3));
            const Arry* x = CmdArgArray(source);
            const Arry* y = FitArgGiven(args, count, 2) ? CmdArgArray(args[2]) : nullptr;
            status = FitCall(object, FitOp::SetData, CmdRefArg(x), CmdRefArg(y));
            break;
        }
        SetDataRecord record;
        record.flags = static_cast<uint32_t>(CmdArgIntOr(args, count, 2, 0));
        std::string text;
        if (FitArgGiven(args, count, 3)) {
            text = CmdArgString(args[3]);
            record.text = text.c_str();
        }
        ImageDataChange change;
        if (source.IsArrayKind()) {
            change.array = CmdArgArray(source);
        } else if (FitArgGiven(args, count, 1)) {
            change.value = CmdArgNumberAddress(source);
            record.flags |= 0x10000;
        }
        change.flags = record.flags;
        change.text = record.text;
        status = ImageWindowAnswer(CmdImagePortOf(object), [&](ImageWindowPort& p) { return p.SetData(change); });
        break;
    }
    default: CmdFailWrongType(true);
    }
    result.SetNumber(status);
}

// SETWEIGHT(fit, w): an array of weights, or a weight mode.
void SetWeight(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    if (FitArgGiven(args, count, 1) && args[1].IsArrayKind())
        result.SetNumber(FitCall(args[0], FitOp::SetWeights, CmdRefArg(CmdArgArray(args[1]))));
    else
        result.SetNumber(FitCall(args[0], FitOp::SetWeightMode, CmdNumberArg(CmdArgIntOr(args, count, 1, 0))));
}

// GETSIM(fit, which): a new array with the model curve's X (0) or Y (1); an
// optics window is asked the same.
void GetSim(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    CmdFailWrongType(object.Kind() != CmdValueKind::Fit && object.Kind() != CmdValueKind::Optics);
    const int32_t which = CmdArgInt(args[1]);
    Arry* out = NewFitResultArray(result);
    CmdRequest request;
    if (object.Kind() == CmdValueKind::Optics)
        CmdOpticsRequest(request, object, Code(FitOp::GetSimulation), CmdRefArg(out), CmdNumberArg(which));
    else
        CmdFitRequest(request, object, Code(FitOp::GetSimulation), CmdRefArg(out), CmdNumberArg(which));
    (void)count;
}

// SETSIM(fit, a, from, to): the model curve's abscissae, its point count, or
// its count over a range.
void SetSim(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& fit = args[0];
    if (FitArgGiven(args, count, 2) || FitArgGiven(args, count, 3)) {
        double range[2] = {0, 0};
        if (FitArgGiven(args, count, 2))
            range[0] = CmdArgNumber(args[2]);
        if (FitArgGiven(args, count, 3))
            range[1] = CmdArgNumber(args[3]);
        result.SetNumber(FitCall(fit, FitOp::SimulationRange, CmdNumberArg(CmdArgIntOr(args, count, 1, -1)),
                                 CmdRefArg(range)));
        return;
    }
    if (FitArgGiven(args, count, 1) && args[1].IsArrayKind()) {
        result.SetNumber(FitCall(fit, FitOp::SetSimulationX, CmdRefArg(CmdArgArray(args[1]))));
        return;
    }
    // A count beyond 32 bits stays one (and is refused by the window).
    const double a = FitArgGiven(args, count, 1) ? CmdArgNumber(args[1]) : -1.0;
    const int64_t n = a >= 9.2e18 ? INT64_MAX : a <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(a);
    const FitOp op = n >= 1 ? FitOp::SimulationPoints : n == 0 ? FitOp::SimulationAtData : FitOp::SimulationOptimised;
    result.SetNumber(FitCall(fit, op, CmdNumberArg(n)));
}

// CALCSIM(fit, x): the model at the elements of x as a new array; without x
// the model curve is computed and the status answered.
void CalcSim(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    if (!FitArgGiven(args, count, 1)) {
        result.SetNumber(FitCall(args[0], FitOp::CalcSimulation));
        return;
    }
    const Arry* x = CmdArgArray(args[1]);
    CmdFailWrongType(args[0].Kind() != CmdValueKind::Fit);
    Arry* out = NewFitResultArray(result);
    FitCall(args[0], FitOp::CalcSimulation, CmdRefArg(x), CmdRefArg(out));
}

// The result first holds the start value; the window writes into it.
void NumberOut(CmdValue& result, CmdValue& fit, FitOp op, double start, CmdRequestArg first = {})
{
    result.SetNumber(start);
    double* out = result.NumberAddress();
    if (op == FitOp::GetParam)
        FitCall(fit, op, first, CmdRefArg(out));
    else
        FitCall(fit, op, CmdRefArg(out));
}

void GetModel(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    NumberOut(result, args[0], FitOp::ModelId, -1);
}

void GetChiSqr(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    NumberOut(result, args[0], FitOp::ChiSquare, 0);
}

void GetParam(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    NumberOut(result, args[0], FitOp::GetParam, 0, CmdNumberArg(CmdArgIntOr(args, count, 1, 0)));
}

// SETMODEL(fit, model, count): a built-in model (with its count), or a
// program text as a user-defined model.
void SetModel(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    if (FitArgGiven(args, count, 1) && args[1].IsStringKind()) {
        CmdFailTooMany(FitArgGiven(args, count, 2));
        std::string text = CmdArgString(args[1]);
        CmdConvertEscapes(text, false);
        result.SetNumber(FitCall(args[0], FitOp::SetModel, CmdNumberArg(-1), CmdRefArg(text.c_str())));
        return;
    }
    result.SetNumber(FitCall(args[0], FitOp::SetModel, CmdNumberArg(CmdArgIntOr(args, count, 1, 0)),
                             CmdNumberArg(CmdArgIntOr(args, count, 2, 0))));
}

void TextOut(CmdValue& result, CmdValue& fit, FitOp op, CmdRequestArg b = {})
{
    std::string text;
    FitCall(fit, op, b, {}, &text);
    result.TakeString(std::move(text));
}

void GetName(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    TextOut(result, args[0], FitOp::ModelName);
}

void GetEquation(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    TextOut(result, args[0], FitOp::Equation);
}

void GetParName(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    TextOut(result, args[0], FitOp::ParamName, CmdNumberArg(CmdArgIntOr(args, count, 1, 0)));
}

void GetParStr(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    TextOut(result, args[0], FitOp::ParamText, CmdNumberArg(CmdArgIntOr(args, count, 1, 0)));
}

// SETPARAM(fit, index, value, free): the flags tell what is left alone.
void SetParam(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    int32_t word = CmdArgIntOr(args, count, 1, 0);
    double value = 0;
    if (FitArgGiven(args, count, 2))
        value = CmdArgNumber(args[2]);
    else
        word |= kFitKeepValue;
    if (!FitArgGiven(args, count, 3))
        word |= kFitKeepFree;
    else if (CmdArgInt(args[3]) != 0)
        word |= kFitFree;
    result.SetNumber(value);
    const int32_t status = FitCall(args[0], FitOp::SetParam, CmdNumberArg(word), CmdRefArg(result.NumberAddress()));
    result.SetNumber(status);
}

void SetParFmt(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const std::string format = FitArgGiven(args, count, 1) ? CmdArgString(args[1]) : std::string();
    result.SetNumber(FitCall(args[0], FitOp::SetParamFormat, CmdRefArg(format.c_str())));
}

void GetParCount(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    result.SetNumber(FitCall(args[0], FitOp::ParamCount));
}

void SetIterCount(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    result.SetNumber(FitCall(args[0], FitOp::SetIterationCount, CmdNumberArg(CmdArgIntOr(args, count, 1, 0))));
}

// ITERATE(fit, count, chi_resolution, flag).
void Iterate(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailWrongType(args[0].Kind() != CmdValueKind::Fit);
    const int32_t words[2] = {CmdArgIntOr(args, count, 1, 0), CmdArgIntOr(args, count, 3, 1)};
    double tolerance = 1e-6;
    if (FitArgGiven(args, count, 2))
        tolerance = CmdArgNumber(args[2]);
    CmdFailIf(tolerance == 0.0 || tolerance == 1.0, kChiResolutionText);
    result.SetNumber(FitCall(args[0], FitOp::Iterate, CmdRefArg(words), CmdRefArg(&tolerance)));
}

void Undo(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    result.SetNumber(FitCall(args[0], FitOp::Undo));
}

}  // namespace

void CmdInstallFits()
{
    CmdBindHandler("FIT", Fit);
    CmdBindHandler("GETDATA", GetData);
    CmdBindHandler("SETDATA", SetData);
    CmdBindHandler("SETWEIGHT", SetWeight);
    CmdBindHandler("GETSIM", GetSim);
    CmdBindHandler("SETSIM", SetSim);
    CmdBindHandler("CALCSIM", CalcSim);
    CmdBindHandler("GETMODEL", GetModel);
    CmdBindHandler("SETMODEL", SetModel);
    CmdBindHandler("GETNAME", GetName);
    CmdBindHandler("GETEQUATION", GetEquation);
    CmdBindHandler("GETPARAM", GetParam);
    CmdBindHandler("SETPARAM", SetParam);
    CmdBindHandler("GETPARNAME", GetParName);
    CmdBindHandler("GETPARSTR", GetParStr);
    CmdBindHandler("SETPARFMT", SetParFmt);
    CmdBindHandler("GETPARCOUNT", GetParCount);
    CmdBindHandler("SETITERCOUNT", SetIterCount);
    CmdBindHandler("ITERATE", Iterate);
    CmdBindHandler("GETCHISQR", GetChiSqr);
    CmdBindHandler("UNDO", Undo);
}
