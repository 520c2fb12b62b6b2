// The fit window's operations for the command language over its document:
// data, weights, the simulation grid, the model and its parameters, fits,
// sections and files, each checked before it allocates. What only the
// window can do (clipboard, showing the window or its dialogs, choosing a
// model interactively) goes through FitWindowActions.
#pragma once

#include <cstdint>
#include <string>

#include "script/FitPort.h"

class FitDocument;
struct FitPlotOptions;

class FitWindowActions {
public:
    virtual ~FitWindowActions() = default;
    virtual bool CopyFit() = 0;
    virtual bool PasteFit() = 0;
    // The floating fit dialog shown (or hidden), the window shown for 1
    // and hidden for 0 when it is not visible in the layer.
    virtual void ShowDialog(int32_t show) = 0;
    // With the fit dialog open, its iteration count (and the model's) set
    // to n and the previous count returned; without it nothing changes and
    // 0 is returned.
    virtual int32_t SetIterationCount(int32_t n) = 0;
    // The model chosen by the user; false when cancelled or not possible.
    virtual bool ChooseModel() = 0;
    // The menus follow the model.
    virtual void ModelSwitched() = 0;
    // The text file read with the options (null: the window's own); its
    // error shown; true when data were read.
    virtual bool LoadTextData(const std::string& path, const TextImportSettings* options) = 0;
    // The view's axis operations for programs.
    virtual bool SetAxis(const AxisRequest& r, AxisValues& values) = 0;
    virtual bool SetAxisText(const AxisRequest& r, const std::string& text) = 0;
    // The plot, its diagram and the curves chosen by the user; false when
    // cancelled.
    virtual bool ChoosePlot(FitPlotOptions& options) = 0;
    // The fit plotted as the options say; 1 when done.
    virtual int32_t MakeFitPlot(FitPlotOptions& options) = 0;
};

class FitScriptPort : public FitPort {
public:
    FitScriptPort(FitDocument& doc, FitWindowActions* actions) : doc_(doc), actions_(actions) {}

    // The 0-based index of the 1-based number in the word's low 12 bits;
    // -1 without a model or beyond the count.
    int32_t ParameterIndex(int32_t word) const;

    bool HasModel() const override;
    bool SetModified(bool on) override;
    bool IsModified() const override;
    std::string Comment() const override;
    void SetComment(const std::string& text) override;
    int32_t OpenFit(const std::string& path, int32_t number) override;
    int32_t OpenText(const std::string& path, const TextImportSettings* options) override;
    int32_t SetAxis(const AxisRequest& r, AxisValues& values) override;
    int32_t SetAxisText(const AxisRequest& r, const std::string& text) override;
    bool Save(const std::string* path, uint32_t mode) override;
    bool Copy() override;
    bool Paste() override;
    void View(const FitViewChange& change) override;
    std::string FileName(bool& named) const override;
    void SetFileName(const std::string& name) override;
    int32_t SetData(const Arry& x, const Arry& y, int16_t source, int32_t setNumber) override;
    bool GetData(Arry& out, int32_t which) override;
    int32_t SetWeights(const Arry& weights) override;
    int32_t SetWeightMode(int32_t mode) override;
    int32_t SetSimulationX(const Arry& x) override;
    int32_t SetSimulationGrid(const FitSimulationGrid& grid) override;
    int32_t GetSimulation(Arry& out, int32_t which) override;
    int32_t CalcSimulation(const Arry* x, Arry* y) override;
    int32_t ParamCount() override;
    bool GetParam(int32_t number, double& value) override;
    bool SetParam(const FitParamChange& change) override;
    bool ParamName(int32_t number, std::string& name) override;
    bool ParamText(int32_t number, std::string& text) override;
    void SetParamFormat(const std::string& format) override;
    int32_t Iterate(const FitIteration& run) override;
    double ChiSquare() override;
    int32_t Undo() override;
    int32_t SetIterationCount(int32_t count) override;
    int32_t SetModel(int32_t id, int64_t count, const std::string* text) override;
    int32_t ModelId() override;
    std::string ModelName() override;
    std::string Equation() override;
    int32_t AddToPlot(const FitPlotTarget& target) override;
    int32_t Sub(const FitSubRange& range, int32_t dim) override;
    int32_t Unsub(bool reset, int32_t dim) override;

private:
    // After the data section changed: the model stale, the window modified,
    // the data curve alone, the grid rebuilt with the stored point mode.
    void DataSectionChanged();

    FitDocument& doc_;
    FitWindowActions* actions_;
};
