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
    : setNumber(number), view_(view), questions_(questions)
{
    fitFile.SetFilter(kFitFilter);
    fitFile.SetDefaultExtension("fmo");
    fitFile.SetFileKind(XFileData::kXdf);
    fitFile.SetOwner(&questions);
    dataFile.SetFilter(kDataFilter);
    dataFile.SetDefaultExtension("xdf");
    dataFile.SetOwner(&questions);
    // The style curves carry no data; they stand for curves of x and y.
    for (auto& c : plotCurves) {
        c = std::make_unique<Curve>(2);
        c->form.dimension = 2;
    }
}

FitDocument::~FitDocument() = default;

FitStateBlock FitDocument::State() const
{
    FitStateBlock s;
    s.setNumber = setNumber;
    s.pointMode = pointMode;
    s.simFrom = simFrom;
    s.simTo = simTo;
    s.weightMode = weightMode;
    s.dataDims = dataDims;
    s.displayFlags = displayFlags;
    s.plotOptions = plotOptions;
    return s;
}

void FitDocument::SetState(const FitStateBlock& s)
{
    setNumber = s.setNumber;
    pointMode = s.pointMode;
    simFrom = s.simFrom;
    simTo = s.simTo;
    weightMode = s.weightMode;
    dataDims = s.dataDims;
    displayFlags = s.displayFlags;
    plotOptions = s.plotOptions;
}

// ---- title

std::string FitDocument::DataSourceText() const
{
    if (fileFlag)
        return fitFile.GetName() ? fitFile.GetName() : "";
    switch (dataSource) {
    case 0: return "(Kopie D" + std::to_string(int64_t(setNumber) + 1) + ")";
    case 1: {
        std::string text = "(D" + std::to_string(int64_t(setNumber) + 1);
        std::string title;
        if (client_ && client_->SetTitle(setNumber, title) && !title.empty())
            text += ", " + title;
        return text + ")";
    }
    case 3: return dataFile.GetName() ? dataFile.GetName() : "";
    default: return {};
    }
}

std::string FitDocument::UpdateTitle()
{
    std::string head = view_.ViewTitle();
    head = head.empty() ? "KurvenFit" : head.substr(0, Utf8PrefixLength(head.c_str(), std::min(head.size(), kHeadLimit)));
    head += ": ";
    std::string s = DataSourceText();
    const std::string& d = description;
    const long limit = static_cast<long>(kTitleSize);
    auto lengthOfD = [&] { return static_cast<long>(d.size()) + (!s.empty() && !d.empty() ? 3 : 0); };
    const long h = static_cast<long>(head.size());
    if (h + static_cast<long>(s.size()) + lengthOfD() + 1 > limit)
        s = FileNamePartOf(s);
    const long sl = static_cast<long>(s.size());
    const long dl = lengthOfD();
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
        title += CutToBuffer(s, std::max(0L, sl - (over - dl) - 3)) + "...";
    }
    // The title buffer holds 169 bytes of text whatever the parts gave.
    if (title.size() > kTitleSize - 1)
        title.resize(Utf8PrefixLength(title.c_str(), kTitleSize - 1));
    title_ = title;
    view_.SetWindowTitle(title);
    return title;
}

// ---- curves and grid

void FitDocument::ShowDataCurveAlone()
{
    view_.ShowDataOnly();
    curvesAttached = 0;
    view_.MarkStale();
}

void FitDocument::ShowDataOnly()
{
    ShowDataCurveAlone();
}

void FitDocument::RecomputeCurves()
{
    if (!ShowsCurves()) {
        view_.Redraw();
        return;
    }
    if (recomputeState != 0) {
        recomputeState = 2;
        return;
    }
    try {
        do {
            const uint32_t taken = updateFlags;
            updateFlags = 0;
            recomputeState = 1;
            view_.SetBusy(true);
            if ((taken & kModelStale) && !EvaluateModel((displayFlags & kShowDiff) != 0)) {
                updateFlags |= taken;
                view_.SetBusy(false);
                ShowDataCurveAlone();
                recomputeState = 0;
                view_.Redraw();
                return;
            }
            view_.SetBusy(false);
            if (!curvesAttached) {
                if (displayFlags & kShowModel)
                    view_.AttachCurve(FitView::kModelCurve);
                if (displayFlags & kShowDiff)
                    view_.AttachCurve(FitView::kDiffCurve);
                if (ShowsCurves())
                    view_.UpdateSettingsDialogs();
                curvesAttached = 1;
            }
            if (taken & kRefitAxes)
                view_.FitAxes();
        } while (recomputeState == 2);
    } catch (const AnyError& e) {
        view_.SetBusy(false);
        ShowError(e.What());
        ShowDataCurveAlone();
    }
    recomputeState = 0;
    view_.Redraw();
}

void FitDocument::RequestRecompute(bool forceStale)
{
    if (forceStale)
        view_.MarkStale();
    if (forceStale || ShowsCurves())
        view_.PostRecompute();
}

int FitDocument::BuildSimulationGrid(int32_t mode)
{
    weightMode = static_cast<int16_t>(std::abs(weightMode));
    if (weightMode == 3)
        WeightsFollowData();
    if (dataX.IsEmpty() && mode < 1)
        return 0;
    pointMode = mode;
    uint32_t n = 0;
    if (mode <= 0) {
        double lo = 0.0, hi = 0.0;
        if (FitFiniteRange(dataX, lo, hi)) {
            simFrom = lo;
            simTo = hi;
        }
        if (mode < 0) {
            pointMode = -1;
            n = static_cast<uint32_t>(dataX.GetElemCount());
            if (n < kMinGrid)
                n = kMinGrid;
            else if (n <= kMaxGrid)
                pointMode = -2;
            else
                n = kMaxGrid;
        }
    } else {
        n = static_cast<uint32_t>(std::min(mode, kMaxPointMode));
    }
    if (pointMode == -2 || pointMode == 0) {
        modelX = FitCompactCopy(dataX);
    } else {
        std::vector<double> x(n);
        const bool logarithmic = view_.LogX() && simFrom > 0 && simTo > 0;
        const double a = logarithmic ? std::log(simFrom) : simFrom;
        const double b = logarithmic ? std::log(simTo) : simTo;
        for (uint32_t i = 0; i < n; ++i) {
            const double t = n > 1 ? a + (b - a) * i / (n - 1) : a;
            x[i] = logarithmic ? std::exp(t) : t;
        }
        if (logarithmic && n > 1) {
            x.front() = simFrom;
            x.back() = simTo;
        }
        modelX = FitArrayOf(x);
    }
    modelY = FitCompactCopy(modelX);
    updateFlags = kModelStale | kRefitAxes;
    view_.MarkStale();
    view_.PostRecompute();
    return 1;
}

void FitDocument::WeightsFollowData()
{
    if (dataY.IsEmpty() || weights.Rank() != dataY.Rank())
        return;
    int32_t a[16] = {}, b[16] = {};
    const int n = dataY.GetExtents(a);
    weights.GetExtents(b);
    if (!std::equal(a, a + n, b))
        return;
    for (int d = 0; d < n; ++d) {
        uint32_t start = 0, count = 0, step = 0, extent = 0;
        dataY.GetDimInfo(d, &start, &count, &step, &extent);
        weights.SetDimRangeArgs(start, count, step, d);
    }
}

// ---- display switches

void FitDocument::ToggleDifference()
{
    displayFlags = static_cast<int16_t>(displayFlags ^ kShowDiff);
    if (displayFlags & kShowDiff) {
        updateFlags = kModelStale | kRefitAxes;
        curvesAttached = 0;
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
    displayFlags = static_cast<int16_t>(displayFlags | kShowModel);
    if (!fitDialog)
        ShowParameterText(false);
    updateFlags = kModelStale | kRefitAxes;
    curvesAttached = 0;
    view_.MarkStale();
    view_.PostRecompute();
}

void FitDocument::ToggleFitCurve(bool hideAll)
{
    if (displayFlags & kShowModel) {
        if (hideAll && ShowsCurves()) {
            displayFlags = static_cast<int16_t>(displayFlags & ~(kShowModel | kShowDiff));
            view_.FreeImage();
            view_.ShowDataOnly();
            curvesAttached = 0;
        } else {
            displayFlags = static_cast<int16_t>(displayFlags & ~kShowModel);
            view_.DetachCurve(FitView::kModelCurve);
            view_.UpdateSettingsDialogs();
            view_.FitAxes();
        }
        view_.Redraw();
    } else if (model) {
        SwitchOnFitCurve();
    }
}

void FitDocument::ShowFitCurve()
{
    if (model && !(displayFlags & kShowModel))
        SwitchOnFitCurve();
}

void FitDocument::HideModelCurves()
{
    if (!ShowsCurves())
        return;
    displayFlags = static_cast<int16_t>(displayFlags & ~(kShowModel | kShowDiff));
    view_.FreeImage();
    view_.ShowDataOnly();
    curvesAttached = 0;
    view_.Redraw();
}

// ---- weights, range, description, source

int FitDocument::SetWeightMode(int mode)
{
    if (mode > 2)
        return 0;
    weightMode = static_cast<int16_t>(std::max(mode, 0));
    if (mode <= 0)
        weights.Free();
    if (mode >= 0 && model)
        model->MarkRestart();
    dataCheck = -1;
    return 1;
}

int FitDocument::SetWeights(const Arry& array)
{
    if (std::abs(weightMode) == 3 && !weights.IsEmpty() && array.SameShape(weights)) {
        weights.CopyValues(array);
    } else if (!dataY.IsEmpty() && dataY.GetElemCount() > 0 && dataY.SameShape(array)) {
        int32_t extents[16] = {};
        const int n = dataY.GetExtents(extents);
        Arry w;
        w.InitN(ArryElemType::Double, n, extents);
        double* values = reinterpret_cast<double*>(w.Data());
        std::fill(values, values + w.GetElemCount(), 1.0);
        for (int d = 0; d < n; ++d) {
            uint32_t start = 0, count = 0, step = 0, extent = 0;
            dataY.GetDimInfo(d, &start, &count, &step, &extent);
            w.SetDimRangeArgs(start, count, step, d);
        }
        w.CopyValues(array);
        weights.Swap(w);
    } else {
        Arry w = FitCompactCopy(array);
        weights.Swap(w);
    }
    weightMode = 3;
    if (model)
        model->MarkRestart();
    dataCheck = -1;
    return 1;
}

void FitDocument::SetRangeLimits(const double* limits)
{
    if (limits) {
        rangeFrom = limits[0];
        rangeTo = limits[1];
        return;
    }
    const std::vector<double> x = FitValues(dataX);
    if (!x.empty()) {
        rangeFrom = x.front();
        rangeTo = x.back();
    }
}

void FitDocument::SetDescription(const char* text)
{
    if (text) {
        const std::string t = text;
        description = t.substr(0, Utf8PrefixLength(t.c_str(), std::min(t.size(), kDescriptionSize - 1)));
    }
    if (model) {
        if (description.empty())
            if (const FitModelDesc* desc = model->Desc())
                description = desc->name ? desc->name : "";
        model->SetName(description.c_str());
    }
    modified_ = true;
    UpdateTitle();
}

void FitDocument::ModelModified()
{
    if (!model)
        return;
    model->MarkRestart();
    modified_ = true;
}

void FitDocument::SetDataSource(int kind)
{
    dataSource = static_cast<int16_t>(kind);
    if (kind == 0)
        displayFlags = static_cast<int16_t>(displayFlags | kDataCopy);
    else
        displayFlags = static_cast<int16_t>(displayFlags & ~kDataCopy);
}

const char* FitDocument::TakeData(Arry& x, Arry& y, int kind)
{
    if (x.IsEmpty() || y.IsEmpty() || x.Rank() != 1 || y.Rank() != 1 || x.GetElemCount() != y.GetElemCount())
        return kBadShape;
    view_.SetBusy(true);
    dataX.Swap(x);
    dataY.Swap(y);
    dataDims = 2;
    if (model)
        model->MarkRestart();
    SetDataSource(kind);
    dataCheck = -1;
    UpdateTitle();
    view_.SetBusy(false);
    BuildSimulationGrid(-1);
    ShowDataCurveAlone();
    return nullptr;
}

void FitDocument::DataNotify(int code, bool isReferencedSet, int32_t newNumber)
{
    if (dataSource != 1)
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
        if (newNumber != setNumber) {
            setNumber = newNumber;
            UpdateTitle();
        }
        return;
    default: return;
    }
}

// ---- the model

void FitDocument::SetModel(std::unique_ptr<FitModel> m)
{
    model = std::move(m);
}

void FitDocument::CloseModel()
{
    HideModelCurves();
    model.reset();
    view_.SetParameterText("");
}
