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

// Where fit plots go and what they carry, one record for the program's run:
// the target plot window (0: a new one), its diagram (0: a new one), the
// curve bits and the bits the choice may offer.
struct FitPlotOptions {
    int32_t plot = 0;
    int32_t diagram = 0;
    uint32_t curves = 3;
    uint32_t enabled = 0;
};
FitPlotOptions& TheFitPlotOptions();

// ADDTOPLOT's plot id and packed word into the options: a plot id of 0,
// a low byte of 0 or bits 8-23 of 0 leave the choice to the user (true);
// 255 and 65535 keep the curves and the diagram; other curve bits come with
// their bits 0 (data) and 1 (simulation) exchanged.
bool ApplyAddToPlotWord(FitPlotOptions& r, int32_t plot, uint32_t word, bool hasModel);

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
