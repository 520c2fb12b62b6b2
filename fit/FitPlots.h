// The fit window's contents as a diagram for plot pages: the data, the model
// curve ("Simulation ...") and the difference ("Differenz") in the styles
// the window keeps for plots, on default axes without grid lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Diagram;
class FitDocument;

// The curve bits of a fit plot.
enum FitPlotCurve : uint32_t {
    kFitPlotSimulation = 1,
    kFitPlotData = 2,
    kFitPlotDifference = 4,
};

constexpr const char* kFitPlotNoModel = "Die Simulationsparameter sind nicht initialisiert!";

// The curves the window shows: the data, the model with a model, the
// difference while it is shown.
uint32_t FitPlotCurvesShown(const FitDocument& doc);

// A new 2D diagram with the wanted curves (copies of the document's arrays),
// the view's diagram title, a legend when it holds more than one curve, and
// its axes fitted. Null with the error (empty: no curve wanted).
std::unique_ptr<Diagram> MakeFitDiagram(FitDocument& doc, uint32_t curves, std::string& error);

// "Fit-Plot (%d): %s" of the fit window's plot number and caption.
std::string FitPlotTitle(uint32_t number, const std::string& caption);
