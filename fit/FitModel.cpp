// The fit model object: construction and reset, the parameters, the engine
// over the parameter block and the fit run.
#include "fit/FitModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/LSqLinearFit.h"
#include "base/LevenMarqFit.h"
#include "base/NanInf.h"
#include "fit/FitArrays.h"
#include "fit/FitModelFunctions.h"
#include "fit/UserModelColumns.h"
#include "script/UserFunction.h"

namespace {

const char kNoFreeParameter[] = "Es ist kein Parameter zur Anpassung freigegeben!";
const char kUnknownModel[] = "Fitfunktion nicht identifizierbar!";

// The Levenberg-Marquardt engine of the fit models: a point whose residual,
// or the derivative of a free parameter, is not a finite number (an arc sine
// outside -1..1) is skipped like a point without a measured value. A
// user-defined model that works element by element is evaluated over all
// points at once when a walk begins, with the same numbers as point by point.
//
// The difference step of a user-defined model's parameter (a millionth of
// it, 1e-11 at 0) may change no model value beyond its rounding: 1e-11 added
// to a parameter beside a model value of 10^6 is lost. A walk in which a
// free parameter's step changed no counted point by more than rounding is
// made again with a larger step for it: first the step a zero parameter
// takes in the common difference schemes (1.5e-8, or as much of the
// parameter), then one scaled to the model's largest value. The steps grow
// for that walk only, so that a parameter that moves on takes its own step
// again. A parameter whose larger steps changed no value at all has no
// influence here (an exponential that underflowed): it is not tried again
// in this fit.
class FitModelEngine : public LevenMarqFit {
public:
    using LevenMarqFit::LevenMarqFit;

    // Every parameter back to the step of its value alone, and tried again.
    void ResetSteps()
    {
        const size_t n = static_cast<size_t>(std::max(Count(), 0));
        floors_.assign(n, 0.0);
        levels_.assign(n, 0);
        hopeless_.assign(n, 0);
        retrying_ = false;
    }

    FitPointCode NextPoint(double* value, double* derivatives, const double* params, double* weight2) override
    {
        const double measured = UserModel() ? *value : 0.0;
        FitPointCode code;
        if (columns_.Ready())
            code = ColumnPoint(value, derivatives, weight2);
        else if (UserModel())
            code = UserPoint(value, derivatives, params, weight2);
        else
            code = LevenMarqFit::NextPoint(value, derivatives, params, weight2);
        if (code != FitPointPlain && code != FitPointWeighted)
            return code;
        if (!std::isfinite(*value))
            return FitPointSkipped;
        for (int i = 0; i < Count(); ++i)
            if (IsFree(i) && !std::isfinite(derivatives[i]))
                return FitPointSkipped;
        if (watching_ > 0)
            Watch(columnValue_ ? lastValue_ : measured - *value, derivatives);
        return code;
    }

protected:
    void BeginWalk(const double* params) override
    {
        columns_.Clear();
        StartWatching(params);
        if (!UserModel())
            return;
        x_.resize(xIter_.Count());
        for (uint32_t i = 0; i < xIter_.Count(); ++i)
            x_[i] = FitLoad(xIter_.SetPos(i));
        xIter_.Rewind();
        columns_.Fill(*static_cast<UserFunctionCode*>(user_), x_, const_cast<double*>(params), Count(), Symmetric(),
                      floors_.data());
    }

    void BeginPointWalk() override
    {
        columns_.Clear();
        watching_ = 0;
    }

    bool RepeatWalk(uint64_t points) override
    {
        if (watching_ == 0 || points == 0)
            return false;
        bool again = false;
        for (int k = 0; k < Count(); ++k) {
            const size_t i = static_cast<size_t>(k);
            if (!IsFree(k) || resolved_[i] || hopeless_[i])
                continue;
            if (levels_[i] >= 2) {
                // Nothing moved it at the largest step either.
                if (!moved_[i])
                    hopeless_[i] = 1;
                continue;
            }
            // The second step moves a model value of the largest size by
            // 2^-40 of it through a derivative of 1, but by no more than a
            // thousandth of the parameter (or of 1): a model that overflowed
            // somewhere says nothing of the step its parameters need.
            const double a = std::fabs(params_[k]);
            double floor = kRootEpsilon * std::max(a, 1.0);
            if (++levels_[i] == 2)
                floor = std::max(floor, std::min(largestValue_ * 0x1p-40, 1e-3 * std::max(a, 1.0)));
            floors_[i] = std::max(floors_[i], floor);
            again = true;
        }
        retrying_ = again;
        return again;
    }

private:
    static constexpr double kRootEpsilon = 1.4901161193847656e-08;  // sqrt(2^-52)

    bool UserModel() const { return (model_ == UserModelPoint || model_ == UserModelPointSymmetric) && user_; }
    bool Symmetric() const { return model_ == UserModelPointSymmetric; }

    // Notes the steps of this walk's free parameters (each its own, unless
    // the walk is tried again); none is seen to move the model yet.
    void StartWatching(const double* params)
    {
        watching_ = 0;
        columnValue_ = false;
        if (!UserModel())
            return;
        const size_t n = static_cast<size_t>(std::max(Count(), 0));
        if (floors_.size() != n)
            ResetSteps();
        if (!retrying_) {
            std::fill(floors_.begin(), floors_.end(), 0.0);
            std::fill(levels_.begin(), levels_.end(), 0);
        }
        retrying_ = false;
        steps_.assign(n, 0.0);
        resolved_.assign(n, 1);
        moved_.assign(n, 0);
        for (int k = 0; k < Count(); ++k) {
            const size_t i = static_cast<size_t>(k);
            steps_[i] = UserModelStep(params[k], floors_[i]);
            if (IsFree(k) && !hopeless_[i]) {
                resolved_[i] = 0;
                ++watching_;
            }
        }
        largestValue_ = 0.0;
    }

    // Whether this point's steps moved the model value f beyond rounding.
    void Watch(double f, const double* derivatives)
    {
        const double size = std::fabs(f);
        largestValue_ = std::max(largestValue_, size);
        const double rounding = size * kRoundingLevel;
        for (size_t i = 0; i < resolved_.size(); ++i) {
            if (resolved_[i])
                continue;
            const double change = std::fabs(derivatives[i] * steps_[i]);
            moved_[i] |= change != 0.0;
            if (change > rounding) {
                resolved_[i] = 1;
                --watching_;
            }
        }
    }

    // A change of the model value below 64 units of its last place.
    static constexpr double kRoundingLevel = 1.4210854715202004e-14;  // 2^-46

    // LevenMarqFit::NextPoint with the model's numbers from the columns.
    FitPointCode ColumnPoint(double* value, double* derivatives, double* weight2)
    {
        if (xIter_.AtEnd())
            return FitPointEnd;
        const uint32_t i = xIter_.Pos();
        *value = FitLoad(yIter_.Ptr());
        const bool weighted = weightIter_.Ptr() != nullptr;
        xIter_.Advance();
        yIter_.Advance();
        if (std::isnan(*value)) {
            if (weighted)
                weightIter_.Step();
            return FitPointSkipped;
        }
        lastValue_ = columns_.Value(i);
        columnValue_ = true;
        *value -= lastValue_;
        for (int k = 0; k < Count(); ++k)
            derivatives[k] = columns_.Derivative(k, i);
        return weighted ? WeightedPoint(weight2) : FitPointPlain;
    }

    // LevenMarqFit::NextPoint with the user model's steps of this walk.
    FitPointCode UserPoint(double* value, double* derivatives, const double* params, double* weight2)
    {
        if (const FitPointCode read = ReadMeasured(value); read != FitPointPlain)
            return read;
        columnValue_ = false;
        UserModelPointFloors(FitLoad(xIter_.Ptr()), params, value, derivatives, Count(), user_, Symmetric(),
                             floors_.size() == static_cast<size_t>(Count()) ? floors_.data() : nullptr);
        return PassEvaluated(weight2);
    }

    UserModelColumns columns_;
    std::vector<double> x_;
    std::vector<double> floors_;   // per parameter: the least step of this walk
    std::vector<int> levels_;      // per parameter: how often its step grew for this walk
    std::vector<char> hopeless_;   // per parameter: no step moved it in this fit
    std::vector<char> moved_;      // per parameter: a step of this walk changed a value
    bool retrying_ = false;        // the next walk is this one tried again
    std::vector<double> steps_;    // per parameter: the step of this walk
    std::vector<char> resolved_;   // per parameter: a point of this walk saw it move the model
    int watching_ = 0;             // free parameters not yet seen to move the model
    double largestValue_ = 0.0;    // the largest model value of this walk
    double lastValue_ = 0.0;
    bool columnValue_ = false;
};

// Unbinds the engine's data when a fit ends, so that nothing walks the
// arrays of a finished run.
class DataBinding {
public:
    DataBinding(CoeffFit& engine, const Arry& x, const Arry& y, const Arry* w) : engine_(engine)
    {
        engine_.SetData(&x, &y, w);
    }
    ~DataBinding() { engine_.SetData(nullptr, nullptr, nullptr); }
    DataBinding(const DataBinding&) = delete;
    DataBinding& operator=(const DataBinding&) = delete;

private:
    CoeffFit& engine_;
};

// The longest prefix of text of at most limit bytes that ends on a
// character boundary.
std::string CutText(const char* text, size_t limit)
{
    std::string s = text ? text : "";
    if (s.size() <= limit)
        return s;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    s.resize(n);
    return s;
}

}  // namespace

FitModel::FitModel(const char* programText) : function_(this)
{
    id_ = FitModelUser;
    name_ = FindFitModel(FitModelUser)->name;
    function_.Compile(programText, false);
}

FitModel::FitModel(const FitModelDesc* desc) : function_(this)
{
    if (desc) {
        id_ = desc->id;
        name_ = desc->name;
    }
    function_.Params().Reserve(kFitMaxParams);
}

FitModel::~FitModel()
{
    DeleteEngines();
}

bool FitModel::ResetToDefaults()
{
    const FitModelDesc* desc = Desc();
    if (!desc)
        return false;
    UserParamBlock& block = function_.Params();
    if (!desc->countFn) {
        block.Reserve(kFitMaxParams);
        block.count = desc->paramCount;
        for (int i = 0; i < desc->paramCount; ++i) {
            block.values[static_cast<size_t>(i)] = desc->defaults[i];
            block.flags[static_cast<size_t>(i)] = desc->initialFlags[i] & kFitParamFree;
        }
        function_.StoreText(desc->formula);
        if (id_ == FitModelUser)
            function_.Check(nullptr, nullptr, false);
        Rebuild(true);
        return false;
    }
    if (block.count == 0) {
        block.count = 1;
        return true;
    }
    Rebuild(true);
    return false;
}

void FitModel::SetCount(int n)
{
    const FitModelDesc* desc = Desc();
    if (!desc || !desc->countFn)
        return;
    UserParamBlock& block = function_.Params();
    if (block.values.size() < static_cast<size_t>(kFitMaxParams))
        block.Reserve(kFitMaxParams);
    block.count = desc->countFn(n, block.values.data(), block.flags.data());
}

int FitModel::EngineCount() const
{
    const UserParamBlock& block = function_.Params();
    if (id_ != FitModelUser)
        return block.count;
    return std::min(function_.FitParameterCount(), block.count);
}

void FitModel::RefreshEngineFlags()
{
    engineFlags_.fill(0);
    const UserParamBlock& block = function_.Params();
    const int n = std::min<int>(block.count, kFitMaxParams);
    for (int i = 0; i < n; ++i)
        engineFlags_[static_cast<size_t>(i)] =
            (block.flags[static_cast<size_t>(i)] & kFitParamFree) && IsAdjustable(i) ? 1 : 0;
}

UserFunctionParams FitModel::EngineParams()
{
    RefreshEngineFlags();
    UserFunctionParams params;
    params.values = function_.Params().values.data();
    params.freeFlags = engineFlags_.data();
    params.count = EngineCount();
    params.evalBlock = &function_.Code();
    return params;
}

void FitModel::BuildEngine()
{
    DeleteEngines();
    linearChiSquare_ = -1.0;
    const FitModelDesc* desc = Desc();
    if (!desc)
        return;
    const UserFunctionParams params = EngineParams();
    if (desc->nonlinear) {
        nonlinear_ = std::make_unique<FitModelEngine>(params, desc->point, desc->limit);
        nonlinear_->SetHoldWithoutInfluence(true);
    } else {
        linear_ = std::make_unique<LSqLinearFit>(params, nullptr);
        linear_->SetRefuseUnderdetermined(true);
    }
}

int32_t FitModel::Rebuild(bool modelChanged)
{
    const FitModelDesc* desc = Desc();
    if (desc && id_ != FitModelUser)
        function_.StoreText(desc->formula);
    std::string format;
    BuildFormatText(format, "\\n");
    SetFormatText(format.c_str());
    BuildEngine();
    freeFlagsChanged_ = false;
    restart_ = false;
    const int32_t result = modelChanged ? 0 : Count();
    if (result != function_.History().LastCount())
        function_.History().Clear();
    return result;
}

void FitModel::DeleteEngines()
{
    nonlinear_.reset();
    linear_.reset();
}

std::string FitModel::ParamName(int i) const
{
    const UserParamBlock& block = function_.Params();
    if (i < 0 || i >= block.count)
        return "(unbekannt)";
    if (id_ == FitModelUser)
        return block.names[static_cast<size_t>(i)].data();
    const FitModelDesc* desc = Desc();
    if (!desc || !desc->paramNames || i >= desc->maxParams)
        return "(unbekannt)";
    return desc->paramNames[i];
}

bool FitModel::IsAdjustable(int i) const
{
    const FitModelDesc* desc = Desc();
    return !(desc && i >= 0 && i < desc->tableLength && (desc->initialFlags[i] & kFitParamSetting));
}

int FitModel::SetFree(int i, bool on)
{
    UserParamBlock& block = function_.Params();
    if (i < 0 || i >= block.count)
        return 0;
    uint16_t& flag = block.flags[static_cast<size_t>(i)];
    if (((flag & kFitParamFree) != 0) == on)
        return 0;
    flag = static_cast<uint16_t>(on ? flag | kFitParamFree : flag & ~kFitParamFree);
    freeFlagsChanged_ = true;
    return 1;
}

void FitModel::SetName(const char* text)
{
    name_ = CutText(text, FitModelHead::kNameSize - 1);
}

void FitModel::SetFormatText(const char* text)
{
    format_ = CutText(text, FitModelHead::kFormatSize - 1);
}

int32_t FitModel::Restore()
{
    const int32_t before = function_.History().Pop(function_);
    if (before > 0)
        restart_ = true;
    return before;
}

namespace {

// The engine's run, its iterations added to done. Parameters held without
// influence when it ended are named as the user knows them into held (the
// run's count is then the one it made); other errors are thrown.
int IterateNamingParams(LevenMarqFit& engine, const FitModel& model, int32_t iterations, double tolerance,
                        int32_t& done, std::unique_ptr<NoInfluenceError>& held)
{
    int n = 0;
    try {
        n = engine.Iterate(iterations, tolerance, nullptr);
    } catch (const NoInfluenceError& e) {
        std::vector<std::string> names;
        for (int i : e.Params())
            names.push_back(model.ParamName(i));
        held = std::make_unique<NoInfluenceError>(e.Params(), names, e.AtDegenerateEnd());
        n = engine.Iterations();
    } catch (...) {
        done += std::abs(engine.Iterations());
        throw;
    }
    done += std::abs(n);
    return n;
}

} // namespace

int32_t FitModel::Fit(int32_t iterations, const Arry& x, const Arry& y, const Arry* w, double tolerance)
{
    const FitModelDesc* desc = Desc();
    if (!desc || (!nonlinear_ && !linear_))
        throw MathError(kUnknownModel);
    CoeffFit& engine = nonlinear_ ? static_cast<CoeffFit&>(*nonlinear_) : static_cast<CoeffFit&>(*linear_);
    DataBinding binding(engine, x, y, w);
    if (freeFlagsChanged_) {
        RefreshEngineFlags();
        engine.SetFreeFlags(engineFlags_.data());
    }
    if (nonlinear_) {
        const int n = EngineCount();
        if (std::none_of(engineFlags_.begin(), engineFlags_.begin() + n, [](int16_t f) { return f != 0; }))
            throw MathError(kNoFreeParameter);
        freeFlagsChanged_ = false;
        if (restart_) {
            nonlinear_->Restart();
            restart_ = false;
        }
    } else {
        freeFlagsChanged_ = false;
    }
    function_.History().Push(function_);
    UserParamBlock& block = function_.Params();
    for (int32_t i = 0; i < block.count; ++i)
        if (DblIsNonFinite(&block.values[static_cast<size_t>(i)]))
            block.values[static_cast<size_t>(i)] = 0.0;
    if (nonlinear_) {
        if (iterations <= 0)
            iterations = iterationCount;
        iterationsDone_ = 0;
        static_cast<FitModelEngine&>(*nonlinear_).ResetSteps();
        std::unique_ptr<NoInfluenceError> held;
        int done = IterateNamingParams(*nonlinear_, *this, iterations, tolerance, iterationsDone_, held);
        if (id_ == FitModelUser && done > 0 && done < iterations)
            done += RefineUserFit(iterations - done, tolerance, held);
        // A run that ends holding a parameter is no fit of it: it says which.
        if (held)
            throw *held;
        return done < 0 ? 0 : done;
    }
    linearChiSquare_ = -1.0;
    linear_->Solve();
    linearChiSquare_ = linear_->ChiSquare(0);
    return -1;
}

// Forward differences leave a converged user-defined fit off the least-
// squares minimum by the order of their step (a millionth of each value),
// which on ill-conditioned problems costs the sixth digit. The run goes on
// from there with symmetric differences of the same steps until it
// converges again; the engine then returns to the model's own point
// function. Only a converged run is refined, so the evaluations of a run
// that needs all its iterations stay one per parameter.
int32_t FitModel::RefineUserFit(int32_t iterations, double tolerance, std::unique_ptr<NoInfluenceError>& held)
{
    const FitModelDesc* desc = Desc();
    class PointFunctionBack {
    public:
        PointFunctionBack(FitModel& model, const FitModelDesc& desc) : model_(model), desc_(desc) {}
        ~PointFunctionBack() { model_.nonlinear_->Rebind(model_.EngineParams(), desc_.point, desc_.limit); }
        PointFunctionBack(const PointFunctionBack&) = delete;
        PointFunctionBack& operator=(const PointFunctionBack&) = delete;

    private:
        FitModel& model_;
        const FitModelDesc& desc_;
    } back(*this, *desc);
    nonlinear_->Rebind(EngineParams(), UserModelPointSymmetric, desc->limit);
    std::unique_ptr<NoInfluenceError> stillHeld;
    const int more = IterateNamingParams(*nonlinear_, *this, iterations, tolerance, iterationsDone_, stillHeld);
    held = std::move(stillHeld);
    return more > 0 ? more : 0;
}

double FitModel::ChiSquare() const
{
    const double run = nonlinear_ ? nonlinear_->ChiSquare(0) : linearChiSquare_;
    return run >= 0 ? run : valuesChiSquare_;
}

double FitModel::RememberChiSquare(const Arry& x, const Arry& y, const Arry* w)
{
    // The sum the engines minimise, at the values as they stand: squared
    // residuals of the finite points, each times its squared weight.
    valuesChiSquare_ = -1.0;
    if (x.IsEmpty() || y.IsEmpty())
        return valuesChiSquare_;
    Arry at = FitCompactCopy(x);
    Arry model = FitCompactCopy(x);
    try {
        Evaluate(at, model);
    } catch (const AnyError&) {
        return valuesChiSquare_;
    }
    const std::vector<double> data = FitValues(y);
    const std::vector<double> curve = FitValues(model);
    const std::vector<double> weights = w ? FitValues(*w) : std::vector<double>();
    if (curve.size() != data.size() || (w && weights.size() != data.size()))
        return valuesChiSquare_;
    double sum = 0.0;
    for (size_t i = 0; i < data.size(); ++i) {
        const double r = (data[i] - curve[i]) * (w ? weights[i] : 1.0);
        if (std::isfinite(r))
            sum += r * r;
    }
    valuesChiSquare_ = sum;
    return sum;
}

void FitModel::Evaluate(Arry& x, Arry& y)
{
    const FitModelDesc* desc = Desc();
    if (!desc)
        throw MathError(kUnknownModel);
    desc->curve(x, y, Values(), Count(), &function_.Code());
}
