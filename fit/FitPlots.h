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
constexpr const char* kFitPlotTargetGone = "Ziel-Plot nicht gefunden - es wird ein neuer Plot erzeugt!";
constexpr const char* kFitPlotNoWindow = "Kann Plotfenster nicht erzeugen!";
constexpr const char* kFitPlotNoMemory = "Nicht genug Speicher für neuen Plot!";

// The model and difference curves ready for a plot: the curves as shown
// when they are current, else evaluated. False with the error (empty when
// the evaluation showed its own).
bool PrepareFitCurves(FitDocument& doc, uint32_t curves, std::string& error);

// The wanted curves (copies of the document's arrays, in the styles kept for
// plots, the parameter text as the plot options say) appended to d, the
// legend shown when d holds more than one curve, and the axes of group 0
// fitted. A fresh diagram first gets the default axes of groups 0 and 1
// without grid lines and the view's diagram title. The fit's error text,
// empty when none.
std::string AddFitCurves(FitDocument& doc, uint32_t curves, Diagram& d, bool fresh);

// "Fit-Plot (%d): %s" of the fit window's plot number and caption.
std::string FitPlotTitle(uint32_t number, const std::string& caption);

// The plot windows a fit plot goes to, by window id.
class FitPlotHost {
public:
    virtual ~FitPlotHost() = default;
    virtual bool PlotExists(int32_t id) = 0;
    // Diagram n (from 1) of the plot window; null when there is none.
    virtual Diagram* PlotDiagram(int32_t id, int32_t n) = 0;
    // A diagram of the plot window took curves: the window redraws and
    // counts as changed.
    virtual void CurvesAdded(int32_t id) = 0;
    // The diagram appended to the plot window's page; its number (from 1),
    // or 0 when the window did not take it.
    virtual int32_t AddDiagram(int32_t id, std::unique_ptr<Diagram> diagram) = 0;
    // A new plot window with the diagram; its id, or 0 (the diagram gone).
    virtual int32_t NewPlot(std::unique_ptr<Diagram> diagram) = 0;
};

// The fit into the options' plot window (gone: the message, and a new plot
// window) and diagram (0: a new one), or into a new plot window; the options
// learn where it went. 1 when done; 0 when no curve was wanted or it failed,
// the error shown and the target plot left as it was.
int32_t MakeFitPlot(FitDocument& doc, FitPlotOptions& r, FitPlotHost& host);
