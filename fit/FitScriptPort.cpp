/*
 * Carries out the commands of a script on one fit document, reading and changing its model, data,
 * weights, curves and files through doc_. Work that needs the surrounding window, such as dialogs,
 * the clipboard, axes and plots, goes to actions_, which may be null; those requests then fail or
 * are skipped. Where values typed into the floating fit dialog matter, a method first calls
 * TakeDialogValues, so that they reach the model before it is read or changed. Changes that affect
 * the curves mark them stale and leave the evaluation to a later recomputation, except in
 * CalcSimulation, which evaluates at once.
 */
#include "fit/FitScriptPort.h"

#include <algorithm>
#include <memory>

#include "base/Errors.h"
#include "base/Arry.h"
#include "data/d2DSet.h"
#include "fit/FitArrays.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitModelChoice.h"
#include "fit/FitModelDesc.h"
#include "fit/FitPlots.h"

namespace {

// An array that is not empty but counts no elements is refused as well, so callers may go on to
// read a range or a first element.
bool Visible(const Arry& a)
{
    return !a.IsEmpty() && a.GetElemCount() > 0;
}

}  // namespace

// Scripts number parameters from 1 in the low 12 bits; higher bits are ignored here. 3 and 0x2003
// both give index 2. 0 gives -1, as does 6 in a model of five parameters, and so does a document
// without a model. Callers rely on this: an index of 0 or more implies that doc_.Model() is not
// null.
int32_t FitScriptPort::ParameterIndex(int32_t word) const
{
    const FitModel* m = doc_.Model();
    const int32_t i = (word & 0xFFF) - 1;
    return m && i >= 0 && i < m->Count() ? i : -1;
}

bool FitScriptPort::HasModel() const
{
    return doc_.Model() != nullptr;
}

// Answers the flag as it was before the call. The dialog's values are taken first, so that nothing
// this does to the flag can undo the state set here.
bool FitScriptPort::SetModified(bool on)
{
    doc_.TakeDialogValues();
    const bool before = doc_.Modified();
    doc_.SetModified(on);
    return before;
}

bool FitScriptPort::IsModified() const
{
    doc_.TakeDialogValues();
    return doc_.Modified();
}

std::string FitScriptPort::Comment() const
{
    return doc_.Files().description;
}

void FitScriptPort::SetComment(const std::string& text)
{
    doc_.SetDescription(text.c_str());
}

// The script counts from 1 and LoadModel from 0, so number 1 asks for entry 0 and number 0 passes
// -1.
int32_t FitScriptPort::OpenFit(const std::string& path, int32_t number)
{
    const int32_t result = doc_.LoadModel(path.c_str(), number - 1, 0);
    if (actions_)
        actions_->ModelSwitched();
    return result;
}

bool FitScriptPort::Save(const std::string* path, uint32_t mode)
{
    FitDisplay display = doc_.Display();
    // The flag is committed to the document before the save and stays set afterwards, so later
    // saves see it too.
    display.displayFlags = static_cast<int16_t>(display.displayFlags | FitDisplay::kSaveData);
    doc_.CommitDisplay(display);
    if (path)
        doc_.Files().fitFile.SetNameOrCurrent(path->c_str(), nullptr);
    // The low byte of mode is passed on as a number, and any bit of the second byte turns the last
    // argument on: 0x0102 gives 2 and true. Without a path the current file name is left alone and
    // the first argument is false.
    return doc_.SaveFit(path != nullptr, static_cast<int>(mode & 0xFF), (mode & 0xFF00) != 0);
}

bool FitScriptPort::Copy()
{
    doc_.TakeDialogValues();
    return actions_ && actions_->CopyFit();
}

bool FitScriptPort::Paste()
{
    doc_.TakeDialogValues();
    return actions_ && actions_->PasteFit();
}

// A negative member of the change means "leave as it is". The document only offers toggles, so
// each wanted state is compared with the present one first; asking for a curve that is already
// shown must not call the toggle, which would hide it.
void FitScriptPort::View(const FitViewChange& change)
{
    if (!doc_.Model())
        return;
    const bool model = (doc_.Display().displayFlags & FitDisplay::kShowModel) != 0;
    const bool diff = (doc_.Display().displayFlags & FitDisplay::kShowDiff) != 0;
    if (change.modelCurve >= 0 && (change.modelCurve != 0) != model)
        doc_.ToggleFitCurve(false);
    if (change.difference >= 0 && (change.difference != 0) != diff)
        doc_.ToggleDifference();
    if (change.dialog >= 0 && actions_)
        actions_->ShowDialog(change.dialog);
}

std::string FitScriptPort::FileName(bool& named) const
{
    // This reports fileFlag, not whether a name exists: ResetAfterModelChange clears the flag, so
    // a name can come back with named false.
    named = doc_.Files().fileFlag != 0;
    const char* name = doc_.Files().fitFile.GetName();
    return name ? name : "";
}

void FitScriptPort::SetFileName(const std::string& name)
{
    doc_.Files().fitFile.SetName(name.c_str(), XFileData::kSetEmpty);
}

int32_t FitScriptPort::SetData(const Arry& x, const Arry& y, int16_t source, int32_t setNumber)
{
    if (!(GetSetShape(&x, &y, nullptr) & 0x100))
        return 0;
    // TakeData gets copies of its own, so the caller's arrays stay untouched whatever it does with
    // them.
    Arry cx = FitCompactCopy(x);
    Arry cy = FitCompactCopy(y);
    // Source 4 keeps the set number the document already has.
    if (source != 4)
        doc_.Data().setNumber = setNumber;
    // Any answer but null or zero is a refusal, and the document is then not marked as modified
    // here.
    if (doc_.TakeData(cx, cy, source))
        return 0;
    doc_.SetModified(true);
    return 1;
}

bool FitScriptPort::GetData(Arry& out, int32_t which)
{
    if (which != 0 && which != 1)
        return false;
    Arry copy = FitCompactCopy(which == 0 ? doc_.Data().dataX : doc_.Data().dataY);
    out.Swap(copy);
    return true;
}

int32_t FitScriptPort::SetWeights(const Arry& weights)
{
    // The weights must fit the data's shape or stand alone; an array of
    // another element type is taken as doubles.
    doc_.SetWeights(weights);
    doc_.ModelModified();
    return 1;
}

int32_t FitScriptPort::SetWeightMode(int32_t mode)
{
    if (!doc_.SetWeightMode(mode))
        return 0;
    doc_.ModelModified();
    return 1;
}

// Makes the given positions the model curve's grid. The y values are only a copy of x to give
// modelY the same shape; the recomputation posted at the end replaces them with model values.
int32_t FitScriptPort::SetSimulationX(const Arry& x)
{
    doc_.SetModified(true);
    if (x.GetElemCount() > static_cast<uint64_t>(kFitMaxGridPoints) || x.ElemType() == ArryElemType::Complex)
        return 0;
    Arry grid = FitCompactCopy(x);
    Arry values = FitCompactCopy(grid);
    doc_.Curves().modelX.Swap(grid);
    doc_.Curves().modelY.Swap(values);
    FitGridState gridState = doc_.Grid();
    // Read from modelX after the swap, since grid now holds the previous positions. A positive
    // point mode also makes ComputeDifference interpolate the model at the data's x instead of
    // subtracting point by point.
    gridState.pointMode = static_cast<int32_t>(doc_.Curves().modelX.GetElemCount());
    doc_.CommitGrid(gridState);
    doc_.Curves().updateFlags = FitCurveState::kModelStale | FitCurveState::kRefitAxes;
    doc_.View().MarkStale();
    doc_.View().PostRecompute();
    return 1;
}

// Two forms need no limits and pass a code to BuildSimulationGrid: 0 for the data's own points, -1
// for the optimised grid. The other two pass a point count. For SimulationPoints with 100 points
// and finite x from 0 to 5, the limits become 0 and 5 and the grid is built with 100.
int32_t FitScriptPort::SetSimulationGrid(const FitSimulationGrid& request)
{
    doc_.SetModified(true);
    const int64_t count = request.count;
    switch (request.form) {
    case FitOperation::SimulationAtData: return doc_.BuildSimulationGrid(0);
    case FitOperation::SimulationOptimised: return doc_.BuildSimulationGrid(-1);
    case FitOperation::SimulationPoints:
    case FitOperation::SimulationRange: break;
    default: return 0;
    }
    // The range dialog's limits hold before anything is allocated.
    if (count < 1 || count > kFitMaxGridPoints)
        return 0;
    FitGridState grid = doc_.Grid();
    if (request.form == FitOperation::SimulationPoints) {
        double lo = 0, hi = 0;
        if (!Visible(doc_.Data().dataX) || !FitFiniteRange(doc_.Data().dataX, lo, hi))
            return 0;
        grid.simFrom = lo;
        grid.simTo = hi;
    } else {
        grid.simFrom = request.from;
        grid.simTo = request.to;
    }
    // BuildSimulationGrid receives only the count, so the limits must be in the document's grid
    // state before it runs. The count was checked in 64 bits, so the cast cannot turn an oversized
    // request into a small one.
    doc_.CommitGrid(grid);
    return doc_.BuildSimulationGrid(static_cast<int32_t>(count));
}

// The copy is handed out even when the answer is 0 for a valid which: 1 says that the model curve
// is shown and no update is pending, so 0 can mean that the values are out of date.
int32_t FitScriptPort::GetSimulation(Arry& out, int32_t which)
{
    if (which != 0 && which != 1)
        return 0;
    Arry copy = FitCompactCopy(which == 0 ? doc_.Curves().modelX : doc_.Curves().modelY);
    out.Swap(copy);
    return (doc_.Display().displayFlags & FitDisplay::kShowModel) && doc_.Curves().updateFlags == 0 ? 1 : 0;
}

// With x, the model is evaluated at those positions into y, and the document's curves stay as they
// are. Without x, the document's own curves are brought up to date at once, and 1 means that this
// succeeded.
int32_t FitScriptPort::CalcSimulation(const Arry* x, Arry* y)
{
    FitModel* m = doc_.Model();
    if (!m)
        return 0;
    if (x) {
        if (!y || x->ElemType() == ArryElemType::Complex)
            return 0;
        Arry xs;
        xs.InitCopy(*x, ArryElemType::Double, 0);
        Arry ys;
        // The copy of xs only gives ys its element type and shape; Evaluate fills in the values.
        ys.InitCopy(xs, ArryElemType::Double, 0);
        try {
            m->Evaluate(xs, ys);
        } catch (const AnyError& e) {
            doc_.ShowError(e.what());
            // After a failed evaluation the caller gets an empty array, not its old contents or
            // half-computed values.
            Arry none;
            y->Swap(none);
            return 0;
        }
        y->Swap(ys);
        return 1;
    }
    const bool diff = (doc_.Display().displayFlags & FitDisplay::kShowDiff) != 0;
    if (doc_.Display().displayFlags & (FitDisplay::kShowModel | FitDisplay::kShowDiff)) {
        doc_.RecomputeCurves();
        return doc_.Curves().updateFlags == 0 ? 1 : 0;
    }
    // Reached only with both curves hidden, so diff is false and the model curve alone is
    // evaluated.
    return doc_.EvaluateModel(diff) ? 1 : 0;
}

int32_t FitScriptPort::ParamCount()
{
    return doc_.Model() ? doc_.Model()->Count() : 0;
}

bool FitScriptPort::GetParam(int32_t number, double& value)
{
    const int32_t i = ParameterIndex(number);
    if (i < 0)
        return false;
    doc_.TakeDialogValues();
    value = doc_.Model()->Values()[i];
    return true;
}

bool FitScriptPort::SetParam(const FitParamChange& change)
{
    const int32_t i = ParameterIndex(change.number);
    if (i < 0)
        return false;
    // Pending dialog edits go in first, so that the script's value is written over them and not
    // the other way round.
    doc_.TakeDialogValues();
    FitModel& m = *doc_.Model();
    if (!change.keepFree && m.SetFree(i, change.free))
        doc_.SetModified(true);
    if (!change.keepValue) {
        m.Values()[i] = change.value;
        doc_.ModelModified();
    }
    // Marks the curves stale and refreshes the dialog or, without one, the parameter text, so the
    // display follows even if only the free state changed.
    doc_.ParametersChanged(0);
    return true;
}

bool FitScriptPort::ParamName(int32_t number, std::string& name)
{
    const int32_t i = ParameterIndex(number);
    if (i < 0)
        return false;
    name = doc_.Model()->ParamName(i);
    return true;
}

// Number 0 formats the whole parameter block, other numbers a single parameter's item. Unlike
// ParameterIndex, this accepts no bits above the low 12: 3 is valid, 0x2003 is not. A parameter
// without a format item still answers true, with empty text.
bool FitScriptPort::ParamText(int32_t number, std::string& text)
{
    doc_.TakeDialogValues();
    text.clear();
    FitModel* m = doc_.Model();
    if (!m)
        return false;
    if (number == 0) {
        m->FormatParametersInto(text, nullptr);
        return true;
    }
    const int32_t i = ParameterIndex(number);
    if (i < 0 || number != (number & 0xFFF))
        return false;
    std::string item;
    if (m->GetFormatItem(i, item) > 0)
        m->FormatParametersInto(text, item.c_str());
    return true;
}

void FitScriptPort::SetParamFormat(const std::string& format)
{
    if (FitModel* m = doc_.Model())
        m->SetFormatText(format.c_str());
}

// The run starts from the values in the dialog. The answer is 0 when the user declines the warning
// about non-finite data or the fit fails; a fit stopped at rounding level counts as converged and
// gives at least 1.
int32_t FitScriptPort::Iterate(const FitIteration& run)
{
    doc_.TakeDialogValues();
    return doc_.RunFit(run.count, run.showErrors, run.tolerance);
}

double FitScriptPort::ChiSquare()
{
    return doc_.Model() ? doc_.Model()->ChiSquare() : -1.0;
}

int32_t FitScriptPort::Undo()
{
    FitModel* m = doc_.Model();
    if (!m)
        return 0;
    // Taken before Restore, so that edits still in the dialog cannot land on top of the restored
    // values.
    doc_.TakeDialogValues();
    const int32_t restored = m->Restore();
    if (restored) {
        doc_.ParametersChanged(0);
        // ParametersChanged marks the curves stale but posts no recomputation itself, so it is
        // requested here if a curve is on show.
        if (doc_.Display().displayFlags & (FitDisplay::kShowModel | FitDisplay::kShowDiff))
            doc_.View().PostRecompute();
    }
    return restored;
}

int32_t FitScriptPort::SetIterationCount(int32_t count)
{
    doc_.TakeDialogValues();
    // Counts below 1 are raised to 1, so 0 and -5 both set one iteration.
    return actions_ ? actions_->SetIterationCount(std::max(count, 1)) : 0;
}

// Id 0 leaves the choice to the user, -1 compiles the given text, and other ids are looked up
// among the built-in models. The new model is built and checked in a local pointer, so a refused
// request leaves the document's present model in place.
int32_t FitScriptPort::SetModel(int32_t id, int64_t count, const std::string* text)
{
    std::unique_ptr<FitModel> m;
    if (id == 0) {
        const bool chosen = actions_ && actions_->ChooseModel();
        return chosen ? 1 : 0;
    }
    if (id == -1) {
        if (!text)
            return 0;
        m = std::make_unique<FitModel>(text->c_str());
        if (!m->Function().Code().Error().empty() || !m->Function().Code().IsCompiled())
            return 0;
    } else {
        const FitModelDesc* desc = FindFitModel(id);
        if (!desc || desc->id == 0)
            return 0;
        // The count is held to the model's limits only where the model asks for one.
        if (desc->countPrompt && (count < desc->minCount || count > desc->maxCount))
            return 0;
        m = std::make_unique<FitModel>(desc);
        // The answer of the first reset decides whether count is applied; the second sets the
        // defaults again after the number has changed.
        if (m->ResetToDefaults()) {
            m->SetCount(static_cast<int>(count));
            m->ResetToDefaults();
        }
    }
    // Must be asked while the old model is still in the document; NameNewModel uses the answer
    // once the new one is installed.
    const bool follows = DescriptionFollowsModel(doc_);
    doc_.SetModel(std::move(m));
    if (actions_)
        actions_->ModelSwitched();
    doc_.ResetAfterModelChange(true);
    NameNewModel(doc_, follows);
    return 1;
}

int32_t FitScriptPort::ModelId()
{
    return doc_.Model() ? doc_.Model()->Id() : -1;
}

std::string FitScriptPort::ModelName()
{
    const FitModel* m = doc_.Model();
    const FitModelDesc* desc = m ? m->Desc() : nullptr;
    return desc && desc->name ? desc->name : "";
}

std::string FitScriptPort::Equation()
{
    FitModel* m = doc_.Model();
    if (!m)
        return "";
    // A model with source text answers with that text; only without it does the description's
    // formula count, and a model with neither gives an empty string.
    if (!m->SourceText().empty())
        return m->SourceText();
    const FitModelDesc* desc = m->Desc();
    return desc && desc->cmdFormula ? desc->cmdFormula : "";
}

int32_t FitScriptPort::OpenText(const std::string& path, const TextImportSettings* options)
{
    return actions_ && actions_->LoadTextData(path, options) ? 1 : 0;
}

int32_t FitScriptPort::SetAxis(const AxisRequest& r, AxisValues& values)
{
    return actions_ && actions_->SetAxis(r, values) ? 1 : 0;
}

int32_t FitScriptPort::SetAxisText(const AxisRequest& r, const std::string& text)
{
    return actions_ && actions_->SetAxisText(r, text) ? 1 : 0;
}

int32_t FitScriptPort::AddToPlot(const FitPlotTarget& target)
{
    doc_.TakeDialogValues();
    // A reference to the shared options, so what this call or the choice dialog sets is still
    // there for the next plot.
    FitPlotOptions& options = TheFitPlotOptions();
    // Diagram above, curves in the low byte: diagram 2 with curves 3 gives 0x203.
    const uint32_t word = (static_cast<uint32_t>(target.diagram) << 8) | (static_cast<uint32_t>(target.curves) & 255u);
    const bool ask = ApplyAddToPlotWord(options, target.plot, word, doc_.Model() != nullptr);
    // A cancelled choice plots nothing and answers 0.
    if (!actions_ || (ask && !actions_->ChoosePlot(options)))
        return 0;
    if (actions_->MakeFitPlot(options) < 1)
        return 0;
    return options.plot;
}

// Common end of Sub and Unsub, to be called once both arrays have their new section. The grid is
// rebuilt with its point mode unchanged, because a model curve lying on the data's points must
// match their new number for the difference to be taken point by point.
void FitScriptPort::DataSectionChanged()
{
    doc_.ModelModified();
    doc_.SetModified(true);
    doc_.ShowDataOnly();
    doc_.BuildSimulationGrid(doc_.Grid().pointMode);
}

int32_t FitScriptPort::Sub(const FitSubRange& range, int32_t dim)
{
    doc_.SetModified(true);
    if (dim != 0 || !Visible(doc_.Data().dataX) || !Visible(doc_.Data().dataY) || doc_.Data().dataX.Rank() != 1 ||
        doc_.Data().dataY.Rank() != 1)
        return 0;
    // A relative range counts within the section now visible, an absolute one within the full
    // extent. With 20 of 100 elements visible, start 30 is refused as relative but accepted as
    // absolute.
    const bool relative = range.relative;
    // A range outside the data leaves them as they are.
    const uint64_t n = relative ? doc_.Data().dataX.GetElemCount() : static_cast<uint64_t>(doc_.Data().dataX.GetDimRecord(0).extent);
    // The signs are tested before the casts below, where a negative number would become a huge
    // unsigned one.
    if (range.start < 0 || range.count <= 0 || range.step <= 0 || static_cast<uint64_t>(range.start) >= n)
        return 0;
    SubFieldRange r;
    r.start = static_cast<uint32_t>(range.start);
    r.count = static_cast<uint32_t>(range.count);
    r.step = static_cast<uint32_t>(range.step);
    // Both arrays get the same range, which keeps each x with its y.
    for (Arry* a : {&doc_.Data().dataX, &doc_.Data().dataY}) {
        if (relative)
            a->NarrowDim(r, 0);
        else
            a->SetDimRange(r, 0);
    }
    doc_.SetRangeLimits(nullptr);
    DataSectionChanged();
    return 1;
}

// Without reset this only answers whether x is narrowed and leaves the sections alone. Dimension 0
// is the only one handled, and a negative dim stands for it too.
int32_t FitScriptPort::Unsub(bool reset, int32_t dim)
{
    doc_.SetModified(true);
    if (dim > 0 || doc_.Data().dataX.IsEmpty() || doc_.Data().dataY.IsEmpty())
        return 0;
    if (!reset)
        return doc_.Data().dataX.IsDimNarrowed(0) ? 1 : 0;
    doc_.Data().dataX.ResetDim(0);
    doc_.Data().dataY.ResetDim(0);
    doc_.SetRangeLimits(nullptr);
    DataSectionChanged();
    return 1;
}
