// The fit window's requests read into port calls (see FitWindowRequests.h).
#include "script/FitWindowRequests.h"

#include <exception>
#include <string>

#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "data/TextImportSettings.h"
#include "plot/DiagPrnWin.h"
#include "script/WindowRegistry.h"

namespace {

using FitOp = FitOperation;

// Turns a generic request record, whose words are bare numbers or pointers, into calls on a fit
// window's port. The window id in argA selects the port, the operation code in status selects the
// case, and the case decides how argB and argC are read. The answer goes back into status, while
// texts, arrays and doubles go into the record or through its pointers. Exceptions derived from
// std::exception are turned into the answer 0 on the way out.
std::string Text(const CmdRequestArg& a)
{
    const char* text = a.Ref<const char>();
    return text ? text : "";
}

// Narrows a word to 32 bits; the grid and model counts are taken from value directly instead.
int32_t Int(const CmdRequestArg& a)
{
    return static_cast<int32_t>(a.value);
}

// The fit window's own operations (its document operations are typed calls
// of DocumentWindowPort).
void Serve(CmdPanelRequest& r, FitPort& port, const std::function<QuelmoData*(int32_t)>& dataSet)
{
    // status carries the code in and the answer out, so the code must be saved before the next
    // line overwrites it.
    const auto op = static_cast<FitOp>(r.status);
    // The default answer, taken before the operation runs. Cases that return without setting
    // status, such as SetParamFormat or ModelName, answer with it.
    r.status = port.HasModel() ? 1 : 0;
    switch (op) {
    case FitOp::View:
        if (const auto* values = r.argB.Ref<const int32_t>())
            port.View(values);
        return;
    case FitOp::SetDataSet: {
        const int64_t word = r.argC.value;
        const bool reference = word < 0;
        // The sign marks a reference and the complement recovers the index, so that set 0 can be
        // referenced too: 3 copies set 3, -4 refers to set 3 and -1 to set 0.
        const auto index = static_cast<int32_t>(reference ? ~word : word);
        const QuelmoData* set = dataSet ? dataSet(index) : nullptr;
        r.status = set ? port.SetData(set->X, set->Y, reference ? 1 : 0, index) : 0;
        return;
    }
    case FitOp::SetData: {
        const auto* x = r.argB.Ref<const Arry>();
        const auto* y = r.argC.Ref<const Arry>();
        // Source 4 means own data, so no set index comes from the request; -5 fills that argument.
        r.status = x && y ? port.SetData(*x, *y, 4, -5) : 0;
        return;
    }
    case FitOp::GetData:
    case FitOp::GetSimulation: {
        auto* out = r.argB.Ref<Arry>();
        if (!out) {
            r.status = 0;
            return;
        }
        // GetData answers a bool that is mapped to 1 or 0, whereas the number from GetSimulation
        // is passed on unchanged.
        r.status = op == FitOp::GetData ? (port.GetData(*out, Int(r.argC)) ? 1 : 0) : port.GetSimulation(*out, Int(r.argC));
        return;
    }
    case FitOp::SetWeights:
    case FitOp::SetSimulationX: {
        const auto* a = r.argB.Ref<const Arry>();
        r.status = !a ? 0 : op == FitOp::SetWeights ? port.SetWeights(*a) : port.SetSimulationX(*a);
        return;
    }
    case FitOp::SetWeightMode: r.status = port.SetWeightMode(Int(r.argB)); return;
    case FitOp::SimulationAtData:
    case FitOp::SimulationOptimised:
    case FitOp::SimulationPoints:
        r.status = port.SetSimulationGrid(op, r.argB.value, nullptr);
        return;
    case FitOp::SimulationRange: {
        const auto* range = r.argC.Ref<const double>();
        r.status = range ? port.SetSimulationGrid(op, r.argB.value, range) : 0;
        return;
    }
    // Both pointers may be null here, so neither is checked: a null x asks for the model curve
    // instead of values at x.
    case FitOp::CalcSimulation: r.status = port.CalcSimulation(r.argB.Ref<const Arry>(), r.argC.Ref<Arry>()); return;
    case FitOp::ParamCount: r.status = port.ParamCount(); return;
    case FitOp::GetParam: {
        auto* value = r.argC.Ref<double>();
        double v = 0;
        // The value is read into a local first, so the caller's double stays untouched when the
        // port refuses. Without a target the call only tests the number, and success keeps the
        // default answer.
        if (!port.GetParam(Int(r.argB), v))
            r.status = 0;
        else if (value)
            *value = v;
        return;
    }
    case FitOp::SetParam: {
        const auto* value = r.argC.Ref<const double>();
        // A missing double means that the value is to be kept: word 3 becomes 0x2003, and the 0.0
        // passed below is then only a filler.
        const int32_t word = Int(r.argB) | (value ? 0 : kFitKeepValue);
        if (!port.SetParam(word, value ? *value : 0.0))
            r.status = 0;
        return;
    }
    case FitOp::ParamName:
        // The port writes the name straight into the record. Success keeps the default answer,
        // unlike ParamText below, which answers 1 whether or not there is a model.
        if (!port.ParamName(Int(r.argB), r.text))
            r.status = 0;
        return;
    case FitOp::ParamText: r.status = port.ParamText(Int(r.argB), r.text) ? 1 : 0; return;
    case FitOp::SetParamFormat: port.SetParamFormat(Text(r.argB)); return;
    case FitOp::Iterate: {
        const auto* words = r.argB.Ref<const int32_t>();
        const auto* tolerance = r.argC.Ref<const double>();
        r.status = words && tolerance ? port.Iterate(words[0], words[1] != 0, *tolerance) : 0;
        return;
    }
    case FitOp::ChiSquare:
    case FitOp::ModelId:
        // The result travels through the double, with the model id converted to one, so a
        // chi-square of -1 never ends up in status.
        if (auto* out = r.argB.Ref<double>())
            *out = op == FitOp::ChiSquare ? port.ChiSquare() : port.ModelId();
        return;
    case FitOp::Undo: r.status = port.Undo(); return;
    case FitOp::SetIterationCount: r.status = port.SetIterationCount(Int(r.argB)); return;
    case FitOp::SetModel: {
        const int32_t id = Int(r.argB);
        // The id decides what argC is: a pointer to the program text for -1, otherwise a plain
        // count.
        if (id == -1) {
            const std::string text = Text(r.argC);
            r.status = port.SetModel(id, 0, &text);
        } else {
            r.status = port.SetModel(id, r.argC.value, nullptr);
        }
        return;
    }
    case FitOp::ModelName: r.text = port.ModelName(); return;
    case FitOp::Equation: r.text = port.Equation(); return;
    case FitOp::Sub: {
        const auto* range = r.argB.Ref<const int32_t>();
        r.status = range ? port.Sub(range, Int(r.argC)) : 0;
        return;
    }
    case FitOp::Unsub: r.status = port.Unsub(r.argB.value != 0, Int(r.argC)); return;
    case FitOp::AddToPlot:
        r.status = port.AddToPlot(Int(r.argB), static_cast<uint32_t>(r.argC.value));
        return;
    case FitOp::SetAxis:
    case FitOp::SetAxisText: {
        const auto* request = r.argB.Ref<const AxisRequest>();
        auto* values = r.argC.Ref<AxisValues>();
        // argC holds the values for SetAxis but the text for SetAxisText, so the values pointer is
        // required and used only for SetAxis.
        if (!request || (op == FitOp::SetAxis && !values))
            r.status = 0;
        else
            r.status = op == FitOp::SetAxis ? port.SetAxis(*request, *values) : port.SetAxisText(*request, Text(r.argC));
        return;
    }
    // Named without being served: the break leads to the 0 below, as does a code that matches no
    // case.
    case FitOp::Open: break;
    }
    // Codes the fit window does not serve.
    r.status = 0;
}

}  // namespace

void CmdServeFitRequest(CmdPanelRequest& r, FitPort& port, const std::function<QuelmoData*(int32_t)>& dataSet)
{
    try {
        Serve(r, port, dataSet);
    } catch (const std::exception&) {
        // Replaces the default answer that Serve may already have stored before the port threw.
        r.status = 0;
    }
}

void CmdServeFitWindowRequest(CmdPanelRequest& r, const WindowRegistry& windows,
                              const std::function<QuelmoData*(int32_t)>& dataSet)
{
    const WindowLookup<FitPort> found = windows.Fit(static_cast<int32_t>(r.argA.value));
    // Clearing argA lets the caller tell an unknown window from an operation that answered 0,
    // since a request that reaches the port leaves argA alone.
    if (!found) {
        r.status = 0;
        r.argA = CmdRequestArg{};
        return;
    }
    CmdServeFitRequest(r, *found.port, dataSet);
}
