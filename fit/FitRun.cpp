// The fit run of the fit document: preparing the weights, checking the data
// for non-finite values (and leaving such points out of copies), running the
// model's engine, evaluating the model and difference curves, and bringing
// the parameter display up to date after a change.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/ArryCodes.h"
#include "base/ArryOp.h"
#include "base/Errors.h"
#include "base/FitMatrix.h"
#include "base/LevenMarqFit.h"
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
// Both in the units the engine summed in (residuals times 2^exponent), so
// that data of 1e-170 are not taken for residuals of 0.
bool ResidualsAtRoundingLevel(const Arry& y, const Arry* w, double chiSquare, int exponent)
{
    if (!(chiSquare >= 0))
        return false;
    const std::vector<double> values = FitValues(y);
    const std::vector<double> weights = w ? FitValues(*w) : std::vector<double>();
    double size = 0.0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double weight = i < weights.size() ? weights[i] : 1.0;
        const double v = exponent == 0 ? values[i] : std::ldexp(values[i], exponent);
        if (std::isfinite(v) && std::isfinite(weight))
            size += weight * weight * v * v;   // as the engine weighs residuals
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
    if (weighting_.weightMode <= 0)
        return nullptr;
    try {
        if (weighting_.weightMode == 1 || weighting_.weightMode == 2) {
            Arry w;
            if (!data_.dataY.IsEmpty())
                w.InitMapped(ArryElemType::Double, data_.dataY,
                             weighting_.weightMode == 1 ? &FitInverseWeight : &FitExpWeight);
            weighting_.weights.Swap(w);
        } else if (weighting_.weightMode == 3) {
            if (weighting_.weights.IsEmpty() || data_.dataY.IsEmpty() || !weighting_.weights.SameShape(data_.dataY)) {
                weighting_.weightMode = 0;
                weighting_.weights.Free();
                return kWeightsMismatch;
            }
        } else {
            weighting_.weightMode = 0;
            return nullptr;
        }
    } catch (const AnyError& e) {
        weightError_ = e.What() ? e.What() : kUnclear;
        return weightError_.c_str();
    }
    weighting_.weightMode = static_cast<int16_t>(-weighting_.weightMode);
    return nullptr;
}

bool FitDocument::CheckData(bool testWeights)
{
    if (data_.dataCheck != -1)
        return true;
    int32_t found = 0;
    if (FitHasNonFinite(data_.dataX))
        found |= FitDataState::kBadX;
    if (FitHasNonFinite(data_.dataY))
        found |= FitDataState::kBadY;
    if (testWeights && FitHasNonFinite(weighting_.weights))
        found |= FitDataState::kBadWeights;
    data_.dataCheck = found;
    return found == 0 || questions_.AskOkCancel(kNonFinite, kRunCaption);
}

int32_t FitDocument::RunFit(int32_t iterations, bool showErrors, double tolerance)
{
    const bool positive = weighting_.weightMode > 0;
    std::string error;
    if (const char* text = PrepareWeights())
        error = text;
    const bool testWeights = positive && error.empty();
    if (!CheckData(testWeights))
        return 0;
    if (data_.dataCheck == FitDataState::kBadWeights) {
        if (testWeights && !weighting_.weights.IsEmpty()) {
            Arry cleaned;
            cleaned.InitMapped(ArryElemType::Double, weighting_.weights, &ZeroIfNonFinite);
            weighting_.weights.CopyValues(cleaned);
        }
        data_.dataCheck = 0;
    }
    const Arry* x = &data_.dataX;
    const Arry* y = &data_.dataY;
    const Arry* w = weighting_.weightMode != 0 && !weighting_.weights.IsEmpty() ? &weighting_.weights : nullptr;
    Arry cx, cy, cw;
    if (data_.dataCheck & (FitDataState::kBadX | FitDataState::kBadY)) {
        cx = FitCompactCopy(data_.dataX);
        cy = FitCompactCopy(data_.dataY);
        if (w)
            cw.InitMapped(ArryElemType::Double, weighting_.weights, &ZeroIfNonFinite);
        RemoveNonFinite(cx, cy, w ? &cw : nullptr, 1);
        RemoveNonFinite(cx, cy, w ? &cw : nullptr, 2);
        x = &cx;
        y = &cy;
        if (w)
            w = &cw;
    }
    int32_t result = 0;
    if (error.empty() && model_) {
        try {
            result = model_->Fit(iterations, *x, *y, w, tolerance);
            SetModified(true);
        } catch (const AnyError& e) {
            error = e.What() ? e.What() : kUnclear;
            // Residuals at the rounding level leave the normal equations
            // without a step to solve for (a singular system, derivatives
            // that vanish there, or no step that makes them smaller): the
            // fit has converged, in the iterations it made (at least the one
            // that found it). Without counted points there are no
            // residuals, and nothing converged.
            const LevenMarqFit* engine = model_->NonlinearEngine();
            if ((error == kSingularMatrixText || error == kNoStepText || dynamic_cast<const NoInfluenceError*>(&e)) &&
                engine &&
                engine->PointCount() > 0 &&
                ResidualsAtRoundingLevel(*y, w, engine->ScaledChiSquare(), engine->ResidualExponent())) {
                error.clear();
                result = std::max(model_->IterationsDone(), 1);
            }
        } catch (...) {
            error = kUnclear;
        }
    }
    if (showErrors && !error.empty())
        questions_.ShowError(error.c_str(), kFitFailed);
    // The axes follow data and fitted curve (unless the user fixed them).
    curves_.updateFlags |= FitCurveState::kModelStale | FitCurveState::kRefitAxes;
    if (view_.HasFitDialog())
        view_.ShowDialogParameters(-2);
    else if (model_)
        ShowParameterText(false);
    RequestRecompute(false);
    return result;
}

bool FitDocument::EvaluateModel(bool withDifference)
{
    if (!model_)
        return false;
    std::string error;
    try {
        model_->Evaluate(curves_.modelX, curves_.modelY);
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
    const bool onData = grid_.pointMode == -2 || grid_.pointMode == 0;
    const uint64_t n = data_.dataY.IsEmpty() ? 0 : data_.dataY.GetElemCount();
    if (data_.dataX.Rank() != 1 || data_.dataY.Rank() != 1 || data_.dataX.GetElemCount() != n || n == 0 ||
        (onData && curves_.modelY.GetElemCount() != n)) {
        // Data of other shapes go through the array engine.
        Arry diff = FitCompactCopy(data_.dataY);
        if (onData) {
            diff.BinaryOp(ArryOp::Sub, curves_.modelY);
        } else {
            Arry positions;
            positions.Init1D(ArryElemType::Double, 1);
            positions.FractionalIndex(curves_.modelX, data_.dataX);
            Arry at;
            at.InitSelect(2, curves_.modelY, positions);
            diff.BinaryOp(ArryOp::Sub, at);
        }
        curves_.diffY.Swap(diff);
        return;
    }
    // One-dimensional data: straight loops over the visible elements, into
    // the difference array of the last pass when it fits.
    std::vector<double> xCopy, yCopy, mCopy;
    const double* x = FitContiguous(data_.dataX);
    const double* y = FitContiguous(data_.dataY);
    if (!x) {
        xCopy = FitValues(data_.dataX);
        x = xCopy.data();
    }
    if (!y) {
        yCopy = FitValues(data_.dataY);
        y = yCopy.data();
    }
    if (curves_.diffY.IsShared() || curves_.diffY.GetElemCount() != n || FitContiguous(curves_.diffY) == nullptr || curves_.diffY.Rank() != 1) {
        Arry fresh;
        fresh.Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
        curves_.diffY.Swap(fresh);
    }
    auto* out = const_cast<double*>(FitContiguous(curves_.diffY));
    if (onData) {
        const double* m = FitContiguous(curves_.modelY);
        if (!m) {
            mCopy = FitValues(curves_.modelY);
            m = mCopy.data();
        }
        for (uint64_t i = 0; i < n; ++i)
            out[i] = y[i] - m[i];
    } else {
        FitDifferenceAt(FitValues(curves_.modelX), FitValues(curves_.modelY), x, y, out, static_cast<size_t>(n));
    }
}

void FitDocument::ShowParameterText(bool hideOutsideLayer)
{
    if (hideOutsideLayer && !View().VisibleInLayer())
        View().Hide();
    if (!model_)
        return;
    // The window's text field holds 866 characters, of which the parameters
    // may fill 766.
    std::vector<char> text(866, '\0');
    model_->FormatParameters(text.data(), 766, nullptr);
    View().SetParameterText(text.data());
}

void FitDocument::ModelChanged()
{
    curves_.updateFlags |= FitCurveState::kModelStale;
    if (view_.HasFitDialog())
        view_.ShowDialogParameters(-1);
    if (display_.displayFlags & (FitDisplay::kShowModel | FitDisplay::kShowDiff)) {
        if (!view_.HasFitDialog())
            HideModelCurves();
        RequestRecompute(false);
    }
}

void FitDocument::ResetAfterModelChange(bool notify)
{
    files_.fileFlag = 0;
    UpdateTitle();
    SetWeightMode(-1);
    if (notify)
        ModelChanged();
}

void FitDocument::ParametersChanged(int code)
{
    curves_.updateFlags |= FitCurveState::kModelStale;
    if (view_.HasFitDialog())
        view_.ShowDialogParameters(code - 3);
    else if (model_)
        ShowParameterText(false);
}

void FitDocument::TakeDialogValues()
{
    if (view_.CommitDialogValues()) {
        curves_.updateFlags |= FitCurveState::kModelStale;
        RequestRecompute(false);
    }
}
