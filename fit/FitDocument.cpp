// The fit document's state: construction, the window title, the simulation
// grid, the recomputation of the model and difference curves, the display
// switches, the weights store and the reactions to data notices.
#include "fit/FitDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/Errors.h"
#include "base/TextFuncs.h"
#include "diagram/Curve.h"
#include "fit/FitArrays.h"
#include "fit/FitModel.h"

namespace {

const char kFitFilter[] = "Fit-Modell (*.fmo)|*.fmo|Daten (*.xdf)|*.xdf|Alle Dateien  (*.*)|*.*|";
const char kDataFilter[] =
    "Quelmo Daten (*.xdf, *.mmp)|*.xdf; *.mmp|Excel Arbeitsmappe (*.xls)|*.xls|Textformate (*.txt, *.asc, "
    "*.csv)|*.txt;*.asc;*.csv|Fit-Modell (*.fmo)|*.fmo|Alle Dateien  (*.*)|*.*|";
const char kBadShape[] = "Die gelesenen Daten haben keine geeignete (2D-)Form!";

// The grid sizes of the optimised mode: fewer data points than the lower
// limit give that many grid points, more than the upper limit that many.
constexpr uint32_t kMinGrid = 50, kMaxGrid = 200;
// The longest view title the window title takes.
constexpr size_t kHeadLimit = 163;

// text cut to what a buffer of size bytes keeps (size - 1 bytes, whole
// characters); a size of 0 or less keeps nothing.
std::string CutToBuffer(const std::string& text, long size)
{
    if (size <= 1)
        return {};
    const size_t keep = std::min(text.size(), static_cast<size_t>(size - 1));
    return text.substr(0, Utf8PrefixLength(text.c_str(), keep));
}

std::string FileNamePartOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FitDocument::FitDocument(FitView& view, FitQuestions& questions, int32_t number)
    : view_(view), questions_(questions)
{
    data_.setNumber = number;
    files_.fitFile.SetFilter(kFitFilter);
    files_.fitFile.SetDefaultExtension("fmo");
    files_.fitFile.SetFileKind(XFileData::kXdf);
    files_.fitFile.SetOwner(&questions);
    data_.dataFile.SetFilter(kDataFilter);
    data_.dataFile.SetDefaultExtension("xdf");
    data_.dataFile.SetOwner(&questions);
    // The style curves carry no data; they stand for curves of x and y.
    for (auto& c : curves_.plotCurves) {
        c = std::make_unique<Curve>(2);
        c->form.dimension = 2;
    }
}

// Defined here because the unique_ptr members need Curve and FitModel as complete types to delete
// them, and the header only declares them.
FitDocument::~FitDocument() = default;

FitStateBlock FitDocument::State() const
{
    FitStateBlock s;
    s.setNumber = data_.setNumber;
    s.pointMode = grid_.pointMode;
    s.simFrom = grid_.simFrom;
    s.simTo = grid_.simTo;
    s.weightMode = weighting_.weightMode;
    s.dataDims = data_.dataDims;
    s.displayFlags = display_.displayFlags;
    s.plotOptions = display_.plotOptions;
    return s;
}

// Copies the fields only: no grid is built, no curve is recomputed and the title stays as it was,
// so a caller that needs these must ask for them afterwards. The fit range and the weight values
// are not in the block.
void FitDocument::SetState(const FitStateBlock& s)
{
    data_.setNumber = s.setNumber;
    grid_.pointMode = s.pointMode;
    grid_.simFrom = s.simFrom;
    grid_.simTo = s.simTo;
    weighting_.weightMode = s.weightMode;
    data_.dataDims = s.dataDims;
    display_.displayFlags = s.displayFlags;
    display_.plotOptions = s.plotOptions;
}

// ---- title

std::string FitDocument::DataSourceText() const
{
    // A set file flag outranks the data source, so the fit file's name is shown wherever the data
    // came from.
    if (files_.fileFlag)
        return files_.fitFile.GetName() ? files_.fitFile.GetName() : "";
    switch (data_.dataSource) {
    // Set numbers count from 0 but are shown from 1, so set 0 reads "(Kopie D1)". Widening to 64
    // bits first keeps the addition from overflowing at the largest number.
    case 0: return "(Kopie D" + std::to_string(int64_t(data_.setNumber) + 1) + ")";
    case 1: {
        std::string text = "(D" + std::to_string(int64_t(data_.setNumber) + 1);
        std::string title;
        if (client_ && client_->SetTitle(data_.setNumber, title) && !title.empty())
            text += ", " + title;
        return text + ")";
    }
    case 3: return data_.dataFile.GetName() ? data_.dataFile.GetName() : "";
    default: return {};
    }
}

std::string FitDocument::UpdateTitle()
{
    std::string head = view_.ViewTitle();
    head = head.empty() ? "KurvenFit" : head.substr(0, Utf8PrefixLength(head.c_str(), std::min(head.size(), kHeadLimit)));
    head += ": ";
    std::string s = DataSourceText();
    const std::string& d = files_.description;
    const long limit = static_cast<long>(FitFileState::kTitleSize);
    // Reads s by reference, so the second call below sees the shortened source. The 3 stands for
    // the " - " that is written only between two non-empty parts.
    auto lengthOfD = [&] { return static_cast<long>(d.size()) + (!s.empty() && !d.empty() ? 3 : 0); };
    const long h = static_cast<long>(head.size());
    if (h + static_cast<long>(s.size()) + lengthOfD() + 1 > limit)
        s = FileNamePartOf(s);
    const long sl = static_cast<long>(s.size());
    const long dl = lengthOfD();
    // The number of bytes by which the title exceeds its buffer, the terminating zero included.
    // The branches below give up text in this order: the end of the description, the whole
    // description, the end of the source, and finally the source too. With a head of 20, a source
    // of 30 and a description of 140 bytes, over is 24; the description is cut to 112 bytes plus
    // "...", and the title has 168.
    const long over = h + sl + dl + 1 - limit;
    std::string title = head;
    if (over <= 0) {
        title += s;
        if (!s.empty() && !d.empty())
            title += " - ";
        title += d;
    } else if (dl > over + 6) {
        title += s;
        if (!s.empty())
            title += " - ";
        title += CutToBuffer(d, std::max(0L, 163 - h - sl)) + "...";
    } else if (over <= dl) {
        title += s;
    } else if (sl > over - dl + 6) {
        // over - dl is what is still too much once the description is dropped. A head of 20 and a
        // source of 200 bytes without description give 51, so 145 bytes of the source remain and
        // the title has 168.
        title += CutToBuffer(s, std::max(0L, sl - (over - dl) - 3)) + "...";
    }
    // The title buffer holds 169 bytes of text whatever the parts gave.
    if (title.size() > FitFileState::kTitleSize - 1)
        title.resize(Utf8PrefixLength(title.c_str(), FitFileState::kTitleSize - 1));
    title_ = title;
    view_.SetWindowTitle(title);
    return title;
}

// ---- curves and grid

void FitDocument::ShowDataCurveAlone()
{
    view_.ShowDataOnly();
    // Clearing this makes the next RecomputeCurves attach the model and difference curves to the
    // view again.
    curves_.curvesAttached = 0;
    view_.MarkStale();
}

void FitDocument::ShowDataOnly()
{
    ShowDataCurveAlone();
}

// Runs as a small state machine in recomputeState: 0 is idle, 1 is running, and 2 means that
// another call arrived during the run. Such a nested call only leaves its mark and returns; the
// outer loop then makes one more pass, however many calls came in.
void FitDocument::RecomputeCurves()
{
    if (!ShowsCurves()) {
        view_.Redraw();
        return;
    }
    if (curves_.recomputeState != 0) {
        curves_.recomputeState = 2;
        return;
    }
    try {
        do {
            // The flags are taken and cleared before the work starts, so that flags set during the
            // evaluation survive for the next pass instead of being wiped at the end.
            const uint32_t taken = curves_.updateFlags;
            curves_.updateFlags = 0;
            curves_.recomputeState = 1;
            view_.SetBusy(true);
            if ((taken & FitCurveState::kModelStale) &&
                !EvaluateModel((display_.displayFlags & FitDisplay::kShowDiff) != 0)) {
                // The taken flags go back, merged with newly set ones, so that the next call tries
                // the evaluation again rather than showing outdated curves.
                curves_.updateFlags |= taken;
                view_.SetBusy(false);
                ShowDataCurveAlone();
                curves_.recomputeState = 0;
                view_.Redraw();
                return;
            }
            view_.SetBusy(false);
            if (!curves_.curvesAttached) {
                if (display_.displayFlags & FitDisplay::kShowModel)
                    view_.AttachCurve(FitView::kModelCurve);
                if (display_.displayFlags & FitDisplay::kShowDiff)
                    view_.AttachCurve(FitView::kDiffCurve);
                if (ShowsCurves())
                    view_.UpdateSettingsDialogs();
                curves_.curvesAttached = 1;
            }
            if (taken & FitCurveState::kRefitAxes)
                view_.FitAxes();
        } while (curves_.recomputeState == 2);
    } catch (const AnyError& e) {
        view_.SetBusy(false);
        ShowError(e.What());
        ShowDataCurveAlone();
    }
    curves_.recomputeState = 0;
    view_.Redraw();
}

void FitDocument::RequestRecompute(bool forceStale)
{
    if (forceStale)
        view_.MarkStale();
    if (forceStale || ShowsCurves())
        view_.PostRecompute();
}

// A positive mode asks for that many points between the stored limits, 0 for the data's own
// abscissae, and a negative one for the optimised choice. Without data only a positive mode can
// work, and 0 is returned otherwise. On success the model is only marked stale here;
// RecomputeCurves does the evaluation.
int FitDocument::BuildSimulationGrid(int32_t mode)
{
    weighting_.weightMode = static_cast<int16_t>(std::abs(weighting_.weightMode));
    if (weighting_.weightMode == 3)
        WeightsFollowData();
    if (data_.dataX.IsEmpty() && mode < 1)
        return 0;
    grid_.pointMode = mode;
    uint32_t n = 0;
    if (mode <= 0) {
        double lo = 0.0, hi = 0.0;
        // When no range is found, the former limits stay in force.
        if (FitFiniteRange(data_.dataX, lo, hi)) {
            grid_.simFrom = lo;
            grid_.simTo = hi;
        }
        // 30 data points give an even grid of 50, 1000 give one of 200, and both are recorded as
        // mode -1. With 120 points the data's own abscissae serve, recorded as -2.
        if (mode < 0) {
            grid_.pointMode = -1;
            n = static_cast<uint32_t>(data_.dataX.GetElemCount());
            if (n < kMinGrid)
                n = kMinGrid;
            else if (n <= kMaxGrid)
                grid_.pointMode = -2;
            else
                n = kMaxGrid;
        }
    } else {
        n = static_cast<uint32_t>(std::min(mode, FitGridState::kMaxPointMode));
    }
    if (grid_.pointMode == -2 || grid_.pointMode == 0) {
        curves_.modelX = FitCompactCopy(data_.dataX);
    } else {
        std::vector<double> x(n);
        // Logarithms need both limits above zero; otherwise the spacing is linear even on a
        // logarithmic axis. From 1 to 100 with three points the logarithmic grid is 1, 10, 100 and
        // the linear one 1, 50.5, 100.
        const bool logarithmic = view_.LogX() && grid_.simFrom > 0 && grid_.simTo > 0;
        const double a = logarithmic ? std::log(grid_.simFrom) : grid_.simFrom;
        const double b = logarithmic ? std::log(grid_.simTo) : grid_.simTo;
        for (uint32_t i = 0; i < n; ++i) {
            // A single point sits at the lower limit; the test also avoids dividing by zero.
            const double t = n > 1 ? a + (b - a) * i / (n - 1) : a;
            x[i] = logarithmic ? std::exp(t) : t;
        }
        // Going through log and exp can change the last digits, so the end points are set to the
        // exact limits.
        if (logarithmic && n > 1) {
            x.front() = grid_.simFrom;
            x.back() = grid_.simTo;
        }
        curves_.modelX = FitArrayOf(x);
    }
    // This gives modelY the length of modelX; the values are abscissae, not model results, until
    // the stale flag below has been served.
    curves_.modelY = FitCompactCopy(curves_.modelX);
    curves_.updateFlags = FitCurveState::kModelStale | FitCurveState::kRefitAxes;
    view_.MarkStale();
    view_.PostRecompute();
    return 1;
}

void FitDocument::WeightsFollowData()
{
    if (data_.dataY.IsEmpty() || weighting_.weights.Rank() != data_.dataY.Rank())
        return;
    int32_t a[16] = {}, b[16] = {};
    const int n = data_.dataY.GetExtents(a);
    weighting_.weights.GetExtents(b);
    if (!std::equal(a, a + n, b))
        return;
    // Copying start, count and step keeps each weight beside its point: if the data show 50 of 100
    // points from index 10, the weights show the same 50.
    for (int d = 0; d < n; ++d) {
        uint32_t start = 0, count = 0, step = 0, extent = 0;
        data_.dataY.GetDimInfo(d, &start, &count, &step, &extent);
        weighting_.weights.SetDimRangeArgs(start, count, step, d);
    }
}

// ---- display switches

void FitDocument::ToggleDifference()
{
    // Switching on needs a new evaluation and a fresh attachment, whereas switching off only
    // detaches the curve and leaves the model values as they are.
    display_.displayFlags = static_cast<int16_t>(display_.displayFlags ^ FitDisplay::kShowDiff);
    if (display_.displayFlags & FitDisplay::kShowDiff) {
        curves_.updateFlags = FitCurveState::kModelStale | FitCurveState::kRefitAxes;
        curves_.curvesAttached = 0;
        view_.MarkStale();
        view_.PostRecompute();
        return;
    }
    view_.DetachCurve(FitView::kDiffCurve);
    view_.UpdateSettingsDialogs();
    view_.FitAxes();
    view_.Redraw();
}

void FitDocument::SwitchOnFitCurve()
{
    display_.displayFlags = static_cast<int16_t>(display_.displayFlags | FitDisplay::kShowModel);
    if (!view_.HasFitDialog())
        ShowParameterText(false);
    curves_.updateFlags = FitCurveState::kModelStale | FitCurveState::kRefitAxes;
    curves_.curvesAttached = 0;
    view_.MarkStale();
    view_.PostRecompute();
}

void FitDocument::ToggleFitCurve(bool hideAll)
{
    // With hideAll the difference goes together with the model curve; without it the difference
    // keeps its switch. A hidden curve is switched on only when there is a model.
    if (display_.displayFlags & FitDisplay::kShowModel) {
        if (hideAll && ShowsCurves()) {
            display_.displayFlags = static_cast<int16_t>(display_.displayFlags & ~(FitDisplay::kShowModel | FitDisplay::kShowDiff));
            view_.FreeImage();
            view_.ShowDataOnly();
            curves_.curvesAttached = 0;
        } else {
            display_.displayFlags = static_cast<int16_t>(display_.displayFlags & ~FitDisplay::kShowModel);
            view_.DetachCurve(FitView::kModelCurve);
            view_.UpdateSettingsDialogs();
            view_.FitAxes();
        }
        view_.Redraw();
    } else if (model_) {
        SwitchOnFitCurve();
    }
}

void FitDocument::ShowFitCurve()
{
    if (model_ && !(display_.displayFlags & FitDisplay::kShowModel))
        SwitchOnFitCurve();
}

void FitDocument::HideModelCurves()
{
    if (!ShowsCurves())
        return;
    display_.displayFlags = static_cast<int16_t>(display_.displayFlags & ~(FitDisplay::kShowModel | FitDisplay::kShowDiff));
    view_.FreeImage();
    view_.ShowDataOnly();
    curves_.curvesAttached = 0;
    view_.Redraw();
}

// ---- weights, range, description, source

int FitDocument::SetWeightMode(int mode)
{
    // Mode 3 is refused because it stands for weights given as an array, which only SetWeights can
    // supply. Negative modes are stored as 0 and free the weights like 0, but do not restart the
    // model.
    if (mode > 2)
        return 0;
    weighting_.weightMode = static_cast<int16_t>(std::max(mode, 0));
    if (mode <= 0)
        weighting_.weights.Free();
    if (mode >= 0 && model_)
        model_->MarkRestart();
    // -1 sets every check bit, the value a new document starts with, so results of an earlier
    // check are not carried over.
    data_.dataCheck = -1;
    return 1;
}

int FitDocument::SetWeights(const Arry& array)
{
    // Weights already given with this shape are overwritten in place, which keeps their section.
    // An array shaped like the data is embedded in one of the data's full extents, and anything
    // else is stored as a compact copy.
    if (std::abs(weighting_.weightMode) == 3 && !weighting_.weights.IsEmpty() && array.SameShape(weighting_.weights)) {
        weighting_.weights.CopyValues(array);
    } else if (!data_.dataY.IsEmpty() && data_.dataY.GetElemCount() > 0 && data_.dataY.SameShape(array)) {
        int32_t extents[16] = {};
        const int n = data_.dataY.GetExtents(extents);
        Arry w;
        w.InitN(ArryElemType::Double, n, extents);
        double* values = reinterpret_cast<double*>(w.Data());
        // The ones are written before the section is set, so they fill the full array; points
        // outside the section keep weight 1 after the values are copied in.
        std::fill(values, values + w.GetElemCount(), 1.0);
        for (int d = 0; d < n; ++d) {
            uint32_t start = 0, count = 0, step = 0, extent = 0;
            data_.dataY.GetDimInfo(d, &start, &count, &step, &extent);
            w.SetDimRangeArgs(start, count, step, d);
        }
        w.CopyValues(array);
        weighting_.weights.Swap(w);
    } else {
        Arry w = FitCompactCopy(array);
        weighting_.weights.Swap(w);
    }
    weighting_.weightMode = 3;
    if (model_)
        model_->MarkRestart();
    data_.dataCheck = -1;
    return 1;
}

void FitDocument::SetRangeLimits(const double* limits)
{
    if (limits) {
        grid_.rangeFrom = limits[0];
        grid_.rangeTo = limits[1];
        return;
    }
    // These are the first and last values in data order, not the smallest and largest: 5, 3, 1
    // gives a range from 5 to 1. Without values the old range stays.
    const std::vector<double> x = FitValues(data_.dataX);
    if (!x.empty()) {
        grid_.rangeFrom = x.front();
        grid_.rangeTo = x.back();
    }
}

// Null keeps the present text but still passes it to the model, marks the document modified and
// rebuilds the title. Longer text is cut to at most 79 bytes at a character boundary, and an empty
// description takes the name of the model's description record.
void FitDocument::SetDescription(const char* text)
{
    if (text) {
        const std::string t = text;
        files_.description = t.substr(0, Utf8PrefixLength(t.c_str(), std::min(t.size(), FitFileState::kDescriptionSize - 1)));
    }
    if (model_) {
        if (files_.description.empty())
            if (const FitModelDesc* desc = model_->Desc())
                files_.description = desc->name ? desc->name : "";
        model_->SetName(files_.description.c_str());
    }
    modified_ = true;
    UpdateTitle();
}

void FitDocument::ModelModified()
{
    if (!model_)
        return;
    model_->MarkRestart();
    modified_ = true;
}

void FitDocument::SetDataSource(int kind)
{
    // The source and the kDataCopy switch must agree, so both are set together here; the switch is
    // on for kind 0 only.
    data_.dataSource = static_cast<int16_t>(kind);
    if (kind == 0)
        display_.displayFlags = static_cast<int16_t>(display_.displayFlags | FitDisplay::kDataCopy);
    else
        display_.displayFlags = static_cast<int16_t>(display_.displayFlags & ~FitDisplay::kDataCopy);
}

const char* FitDocument::TakeData(Arry& x, Arry& y, int kind)
{
    // The test comes before any change, so refused arrays stay with the caller and the document
    // keeps its data. After success x and y hold the previous data.
    if (x.IsEmpty() || y.IsEmpty() || x.Rank() != 1 || y.Rank() != 1 || x.GetElemCount() != y.GetElemCount())
        return kBadShape;
    view_.SetBusy(true);
    data_.dataX.Swap(x);
    data_.dataY.Swap(y);
    data_.dataDims = 2;
    if (model_)
        model_->MarkRestart();
    // The source must be set before UpdateTitle, which reads it for the text.
    SetDataSource(kind);
    data_.dataCheck = -1;
    UpdateTitle();
    view_.SetBusy(false);
    BuildSimulationGrid(-1);
    ShowDataCurveAlone();
    return nullptr;
}

void FitDocument::DataNotify(int code, bool isReferencedSet, int32_t newNumber)
{
    // Only data of source 1 follow their set; copies and file data ignore the notices.
    if (data_.dataSource != 1)
        return;
    switch (code) {
    case 0:
    case 3:
    case 4:
    case 6:
        if (!isReferencedSet)
            return;
        if (code == 6) {
            UpdateTitle();
            return;
        }
        view_.MarkStale();
        if (client_)
            if (const char* error = client_->TransferDataSet(-2, true))
                ShowError(error);
        return;
    case 5:
        // A new number changes just the reference and the title; the data are not transferred
        // again.
        if (newNumber != data_.setNumber) {
            data_.setNumber = newNumber;
            UpdateTitle();
        }
        return;
    default: return;
    }
}

// ---- the model

void FitDocument::SetModel(std::unique_ptr<FitModel> m)
{
    model_ = std::move(m);
}

void FitDocument::CloseModel()
{
    // The curves are switched off while the model still exists, so a later RecomputeCurves finds
    // nothing to show and does not evaluate a missing model.
    HideModelCurves();
    model_.reset();
    view_.SetParameterText("");
}
