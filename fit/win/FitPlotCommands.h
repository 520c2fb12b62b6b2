// The fit window's plots: "&Plot erstellen..." and the fit dialog's plot
// command choose the target and the curves in "Fit plotten", "Fit- und
// Datenkurve einem Plot hinzufügen" takes the kept or the active plot
// without asking, and the command language's ADDTOPLOT asks only what its
// word leaves open. The plot windows are the client's, found by window id.
#pragma once

#include <cstdint>
#include <memory>

#include "fit/FitPlots.h"

class FitFrame;
class PlotWidget;

class FitPlotCommands : public FitPlotHost {
public:
    explicit FitPlotCommands(FitFrame& frame) : frame_(frame) {}

    // The curves offered (all with a model, else the data alone) and chosen
    // in "Fit plotten", then the plot.
    void PlotFit();
    // Into the kept plot window while it exists, else into the active plot
    // window's current diagram, else into a new plot window.
    void AddFitToPlot();
    // "Fit plotten" on the options; true on OK.
    bool ChoosePlot(FitPlotOptions& options);
    int32_t MakeFitPlot(FitPlotOptions& options);
    // A new plot window "Fit-Plot (n): caption" with the diagram, named
    // after the fit file without its extension; its id, or 0.
    int32_t NewFitPlot(std::unique_ptr<Diagram> diagram);

    // ---- FitPlotHost
    bool PlotExists(int32_t id) override { return Plot(id) != nullptr; }
    Diagram* PlotDiagram(int32_t id, int32_t n) override;
    void CurvesAdded(int32_t id) override;
    int32_t AddDiagram(int32_t id, std::unique_ptr<Diagram> diagram) override;
    int32_t NewPlot(std::unique_ptr<Diagram> diagram) override { return NewFitPlot(std::move(diagram)); }

private:
    PlotWidget* Plot(int32_t id) const;

    FitFrame& frame_;
};
