// The fit run of the fit document: preparing the weights, checking the data
// for non-finite values (and leaving such points out of copies), running the
// model's engine, evaluating the model and difference curves, and bringing
// the parameter display up to date after a change.
#include <cmath>
#include <cstring>
#include <vector>

#include "base/ArryCodes.h"
#include "base/ArryOp.h"
#include "base/Errors.h"
#include "base/FitMatrix.h"
#include "base/TextFuncs.h"
#include "data/RemoveMarkedPoints.h"
#include "fit/FitArrays.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"

namespace {

const char kWeightsMismatch[] = "Die Fit-Gewichte passen nicht zu den Daten! Die Gewichtung wurde abgeschaltet!";
const char kNonFinite[] =
    "Achtung: Die Daten (oder Gewichte) enthalten ungültige oder unendliche Werte, die ausgeblendet werden!";
const char kRunCaption[] = "Fit durchführen:";
const char kFitFailed[] = "Fehler bei der Kurvenanpassung!";
const char kModelFailed[] = "Fehler bei der Modellierung!";
const char kUnclear[] = "Ursache unklar";
constexpr size_t kCaptionLimit = 90;

double ZeroIfNonFinite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// Removes every point at which test array bit `mask` is not finite; when
// every point is, nothing is removed.
void RemoveNonFinite(Arry& x, Arry& y, Arry* w, uint32_t mask)
{
    const int32_t predicate =
        static_cast<int32_t>(ArryUnaryOp::ClassMask) + static_cast<int32_t>(ArryElemClass::NonFinite);
    Arry* arrays[3] = {&x, &y, w};
    RemoveMarkedPointsN(predicate, arrays, 2, mask, w ? 1 : 0, nullptr);
}

// Whether chi-square is what rounding leaves of data y (weights w): the
// residuals below 1e-10 of the data's own size, far below any measurement.
bool ResidualsAtRoundingLevel(const Arry& y, const Arry* w, double chiSquare)
{
    if (!(chiSquare >= 0))
        return false;
    const std::vector<double> values = FitValues(y);
    const std::vector<double> weights = w ? FitValues(*w) : std::vector<double>();
    double size = 0.0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double weight = i < weights.size() ? weights[i] : 1.0;
        if (std::isfinite(values[i]) && std::isfinite(weight))
            size += weight * weight * values[i] * values[i];   // as the engine weighs residuals
    }
    return chiSquare <= 1e-20 * size;
}

}  // namespace

void FitDocument::ShowError(const char* text)
{
    if (!text || !*text)
        return;
    std::string caption = View().ViewTitle();
    caption.resize(Utf8PrefixLength(caption.c_str(), std::min(caption.size(), kCaptionLimit)));
    questions_.ShowError(text, (caption + ", Fehler:").c_str());
}

const char* FitDocument::PrepareWeights()
{
    if (weightMode <= 0)
        return nullptr;
    try {
        if (weightMode == 1 || weightMode == 2) {
            Arry w;
            if (!dataY.IsEmpty())
                w.InitMapped(ArryElemType::Double, dataY, weightMode == 1 ? &FitInverseWeight : &FitExpWeight);
            weights.Swap(w);
        } else if (weightMode == 3) {
            if (weights.IsEmpty() || dataY.IsEmpty() || !weights.SameShape(dataY)) {
                weightMode = 0;
                weights.Free();
                return kWeightsMismatch;
            }
        } else {
            weightMode = 0;
            return nullptr;
        }
    } catch (const AnyError& e) {
        weightError_ = e.What() ? e.What() : kUnclear;
        return weightError_.c_str();
    }
    weightMode = static_cast<int16_t>(-weightMode);
    return nullptr;
}

bool FitDocument::CheckData(bool testWeights)
{
    if (dataCheck != -1)
        return true;
    int32_t found = 0;
    if (FitHasNonFinite(dataX))
        found |= kBadX;
    if (FitHasNonFinite(dataY))
        found |= kBadY;
    if (testWeights && FitHasNonFinite(weights))
        found |= kBadWeights;
    dataCheck = found;
    return found == 0 || questions_.AskOkCancel(kNonFinite, kRunCaption);
}

int32_t FitDocument::RunFit(int32_t iterations, bool showErrors, double tolerance)
{
    const bool positive = weightMode > 0;
    std::string error;
    if (const char* text = PrepareWeights())
        error = text;
    const bool testWeights = positive && error.empty();
    if (!CheckData(testWeights))
        return 0;
    if (dataCheck == kBadWeights) {
        if (testWeights && !weights.IsEmpty()) {
            Arry cleaned;
            cleaned.InitMapped(ArryElemType::Double, weights, &ZeroIfNonFinite);
            weights.CopyValues(cleaned);
        }
        dataCheck = 0;
    }
    const Arry* x = &dataX;
    const Arry* y = &dataY;
    const Arry* w = weightMode != 0 && !weights.IsEmpty() ? &weights : nullptr;
    Arry cx, cy, cw;
    if (dataCheck & (kBadX | kBadY)) {
        cx = FitCompactCopy(dataX);
        cy = FitCompactCopy(dataY);
        if (w)
            cw.InitMapped(ArryElemType::Double, weights, &ZeroIfNonFinite);
        RemoveNonFinite(cx, cy, w ? &cw : nullptr, 1);
        RemoveNonFinite(cx, cy, w ? &cw : nullptr, 2);
        x = &cx;
        y = &cy;
        if (w)
            w = &cw;
    }
    int32_t result = 0;
    if (error.empty() && model) {
        try {
            result = model->Fit(iterations, *x, *y, w, tolerance);
            SetModified(true);
        } catch (const AnyError& e) {
            error = e.What() ? e.What() : kUnclear;
            // Residuals at the rounding level leave the normal equations
            // without a step to solve for: the fit has converged.
            if (error == kSingularMatrixText && ResidualsAtRoundingLevel(*y, w, model->ChiSquare())) {
                error.clear();
                result = 1;
            }
        } catch (...) {
            error = kUnclear;
        }
    }
    if (showErrors && !error.empty())
        questions_.ShowError(error.c_str(), kFitFailed);
    updateFlags |= kModelStale;
    if (fitDialog)
        fitDialog->ShowParameters(-2);
    else if (model)
        ShowParameterText(false);
    RequestRecompute(false);
    return result;
}

bool FitDocument::EvaluateModel(bool withDifference)
{
    if (!model)
        return false;
    std::string error;
    try {
        model->Evaluate(modelX, modelY);
        if (withDifference)
            ComputeDifference();
    } catch (const AnyError& e) {
        error = e.What() ? e.What() : "";
        if (error.empty())
            return false;
    } catch (...) {
        error = kUnclear;
    }
    if (error.empty())
        return true;
    questions_.ShowError(error.c_str(), kModelFailed);
    return false;
}

void FitDocument::ComputeDifference()
{
    const bool onData = pointMode == -2 || pointMode == 0;
    const uint64_t n = dataY.IsEmpty() ? 0 : dataY.GetElemCount();
    if (dataX.Rank() != 1 || dataY.Rank() != 1 || dataX.GetElemCount() != n || n == 0 ||
        (onData && modelY.GetElemCount() != n)) {
        // Data of other shapes go through the array engine.
        Arry diff = FitCompactCopy(dataY);
        if (onData) {
            diff.BinaryOp(ArryOp::Sub, modelY);
        } else {
            Arry positions;
            positions.Init1D(ArryElemType::Double, 1);
            positions.FractionalIndex(modelX, dataX);
            Arry at;
            at.InitSelect(2, modelY, positions);
            diff.BinaryOp(ArryOp::Sub, at);
        }
        diffY.Swap(diff);
        return;
    }
    // One-dimensional data: straight loops over the visible elements, into
    // the difference array of the last pass when it fits.
    std::vector<double> xCopy, yCopy, mCopy;
    const double* x = FitContiguous(dataX);
    const double* y = FitContiguous(dataY);
    if (!x) {
        xCopy = FitValues(dataX);
        x = xCopy.data();
    }
    if (!y) {
        yCopy = FitValues(dataY);
        y = yCopy.data();
    }
    if (diffY.IsShared() || diffY.GetElemCount() != n || FitContiguous(diffY) == nullptr || diffY.Rank() != 1) {
        Arry fresh;
        fresh.Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
        diffY.Swap(fresh);
    }
    auto* out = const_cast<double*>(FitContiguous(diffY));
    if (onData) {
        const double* m = FitContiguous(modelY);
        if (!m) {
            mCopy = FitValues(modelY);
            m = mCopy.data();
        }
        for (uint64_t i = 0; i < n; ++i)
            out[i] = y[i] - m[i];
    } else {
        FitDifferenceAt(FitValues(modelX), FitValues(modelY), x, y, out, static_cast<size_t>(n));
    }
}

void FitDocument::ShowParameterText(bool hideOutsideLayer)
{
    if (hideOutsideLayer && !View().VisibleInLayer())
        View().Hide();
    if (!model)
        return;
    // The window's text field holds 866 characters, of which the parameters
    // may fill 766.
    std::vector<char> text(866, '\0');
    model->FormatParameters(text.data(), 766, nullptr);
    View().SetParameterText(text.data());
}

void FitDocument::ModelChanged()
{
    updateFlags |= kModelStale;
    if (fitDialog)
        fitDialog->ShowParameters(-1);
    if (displayFlags & (kShowModel | kShowDiff)) {
        if (!fitDialog)
            HideModelCurves();
        RequestRecompute(false);
    }
}

void FitDocument::ResetAfterModelChange(bool notify)
{
    fileFlag = 0;
    UpdateTitle();
    SetWeightMode(-1);
    if (notify)
        ModelChanged();
}

void FitDocument::ParametersChanged(int code)
{
    updateFlags |= kModelStale;
    if (fitDialog)
        fitDialog->ShowParameters(code - 3);
    else if (model)
        ShowParameterText(false);
}

void FitDocument::TakeDialogValues()
{
    if (fitDialog && fitDialog->TakeValues() >= 0) {
        updateFlags |= kModelStale;
        RequestRecompute(false);
    }
}
