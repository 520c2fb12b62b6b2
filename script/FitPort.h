// What the command language asks of a curve-fit window, one typed operation
// per fit request. The fit window's frame implements it over its fit
// document; tests put a real document behind it. Found by window id through
// the client's WindowRegistry.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "data/DocumentWindowPort.h"

class Arry;
struct AxisRequest;
struct AxisValues;
struct TextImportSettings;

// The forms of SETSIM's grid, as the fit window's request codes name them.
enum class FitOperation : int32_t {
    SimulationAtData = 2003,
    SimulationOptimised = 2004,
    SimulationPoints = 2005,
    SimulationRange = 2006,
};

// The first id of the fit windows: window n has id kFitFirstWindowId + n.
constexpr int32_t kFitFirstWindowId = 10302;
// The bits of SETPARAM's parameter word beside the 1-based number.
constexpr int32_t kFitKeepValue = 0x2000, kFitKeepFree = 0x4000, kFitFree = 0x8000;
// The largest point count of a simulation grid.
constexpr int64_t kFitMaxGridPoints = 536870911;

// FIT's forms: an empty window, one that loads a fit file, or no window but
// the id of fit window `number`.
struct FitOpenForm {
    enum class Source { Empty, File, Number };
    Source source = Source::Empty;
    std::string file;
    int32_t number = 0;
};

// VIEW's switches of a fit window: a value >= 0 sets the model curve, the
// difference curve, the fit dialog (shown, and the window shown for 1);
// -1 leaves it.
struct FitViewChange {
    int32_t modelCurve = -1;
    int32_t difference = -1;
    int32_t dialog = -1;
};

// SETPARAM's change of parameter `number` (1-based in its low 12 bits): the
// value unless kept, the free flag unless kept.
struct FitParamChange {
    int32_t number = 0;
    double value = 0;
    bool keepValue = false;
    bool keepFree = false;
    bool free = false;
};

// ITERATE: count steps (0: the window's count), the errors shown or not,
// the relative change of chi-square that ends the fit.
struct FitIteration {
    int32_t count = 0;
    bool showErrors = true;
    double tolerance = 1e-6;
};

// SETSIM's grids: at the data (SimulationAtData), optimised
// (SimulationOptimised), count points over the data (SimulationPoints) or
// over from .. to (SimulationRange).
struct FitSimulationGrid {
    FitOperation form = FitOperation::SimulationAtData;
    int64_t count = 0;
    double from = 0;
    double to = 0;
};

// ADDTOPLOT's target: the plot (0: chosen by the user), its diagram and the
// curves as ADDTOPLOT numbers them; a diagram or curves of 0 ask, -1 keep the
// last choice.
struct FitPlotTarget {
    int32_t plot = 0;
    int32_t diagram = -1;
    int32_t curves = -1;
};

// SUB's section of the data: count elements from start in steps of step,
// counted in the visible section (relative) or the whole data.
struct FitSubRange {
    int32_t start = 0;
    int32_t count = 0;
    int32_t step = 1;
    bool relative = false;
};

class FitPort : public DocumentWindowPort {
public:
    ~FitPort() override = default;

    // The document operations, answered as this window answers them.
    std::string DocumentComment() final;
    int32_t SetDocumentComment(const std::string& text) final;
    int32_t OpenDocument(const DocumentOpenForm& form) final;
    int32_t OpenDocumentText(const std::string& path, const TextImportSettings* options) final;
    int32_t OpenDocumentImage(const DocumentImageForm& form) final;
    int32_t SaveDocument(const DocumentSaveForm& form) final;
    int32_t PasteDocument() final;
    int32_t DocumentFileName(std::string& name) final;
    int32_t SetDocumentFileName(const std::string& name) final;

    // The answer of every operation that sets nothing else: 1 with a model.
    virtual bool HasModel() const { return false; }
    virtual std::string Comment() const { return {}; }
    virtual void SetComment(const std::string& text) {}
    // The fit number (1-based, 0 asks) of the file; the read's flags.
    virtual int32_t OpenFit(const std::string& path, int32_t number) { return 0; }
    // Saves (under the name when given); the mode word's low byte is the
    // request index, a non-zero high byte shows the comment dialog.
    virtual bool Save(const std::string* path, uint32_t mode) { return false; }
    virtual bool Copy() { return false; }
    virtual bool Paste() { return false; }
    virtual void View(const FitViewChange& change) {}
    virtual std::string FileName(bool& named) const { return named = false, std::string(); }
    virtual void SetFileName(const std::string& name) {}
    // A text file with the import options (null: the window's own); 1 when
    // data were read.
    virtual int32_t OpenText(const std::string& path, const TextImportSettings* options) { return 0; }
    // The view's axis operations: limits, step and format (the limits not
    // taken written back), and an axis text.
    virtual int32_t SetAxis(const AxisRequest& r, AxisValues& values) { return 0; }
    virtual int32_t SetAxisText(const AxisRequest& r, const std::string& text) { return 0; }
    // The pair as the window's data: source 0 a copy of set setNumber, 1 a
    // reference to it, 4 own data. 0 when X and Y differ in length.
    virtual int32_t SetData(const Arry& x, const Arry& y, int16_t source, int32_t setNumber) { return 0; }
    // which 0 the data's X, 1 their Y.
    virtual bool GetData(Arry& out, int32_t which) { return false; }
    virtual int32_t SetWeights(const Arry& weights) { return 0; }
    virtual int32_t SetWeightMode(int32_t mode) { return 0; }
    virtual int32_t SetSimulationX(const Arry& x) { return 0; }
    virtual int32_t SetSimulationGrid(const FitSimulationGrid& grid) { return 0; }
    // which 0 the grid, 1 the model's values; 1 when they are current.
    virtual int32_t GetSimulation(Arry& out, int32_t which) { return 0; }
    // With x: y takes the model's values at x. Without: the model curve.
    virtual int32_t CalcSimulation(const Arry* x, Arry* y) { return 0; }
    virtual int32_t ParamCount() { return 0; }
    virtual bool GetParam(int32_t number, double& value) { return false; }
    virtual bool SetParam(const FitParamChange& change) { return false; }
    virtual bool ParamName(int32_t number, std::string& name) { return false; }
    // Number 0: the whole parameter text.
    virtual bool ParamText(int32_t number, std::string& text) { return false; }
    virtual void SetParamFormat(const std::string& format) {}
    virtual int32_t Iterate(const FitIteration& run) { return 0; }
    // -1 without a model.
    virtual double ChiSquare() { return -1; }
    virtual int32_t Undo() { return 0; }
    virtual int32_t SetIterationCount(int32_t count) { return 0; }
    // id 0 chooses interactively, -1 compiles the text, else a built-in
    // model with the count for a model of variable count.
    virtual int32_t SetModel(int32_t id, int64_t count, const std::string* text) { return 0; }
    virtual int32_t ModelId() { return 0; }
    virtual std::string ModelName() { return {}; }
    virtual std::string Equation() { return {}; }
    // The plot's id, or 0 when nothing was plotted.
    virtual int32_t AddToPlot(const FitPlotTarget& target) { return 0; }
    // The section on dimension dim.
    virtual int32_t Sub(const FitSubRange& range, int32_t dim) { return 0; }
    virtual int32_t Unsub(bool reset, int32_t dim) { return 0; }
};

// A call on a fit window's port, as WindowAnswer gives it: `refused` when
// the window is gone or the call throws.
template <class R, class Call>
R FitPortAnswer(FitPort* fit, R refused, Call call)
{
    return WindowAnswer(fit, std::move(refused), call);
}
