// A plot of the selected data sets: each selected set becomes a curve of a
// target diagram (an existing one of a plot window, or a new one from the
// new-diagram dialog), on an axis group of its own unless it shares the
// first group's axes; a new diagram goes to the target plot window or to a
// new plot window named after the sets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ColorPalette;
class Diagram;
class PlotSelection;
class PlotWindow;

// What making a plot asks of the program.
class PlotMakerHost {
public:
    virtual ~PlotMakerHost() = default;
    // The plot window of that id; null when there is none or the window is
    // of another kind.
    virtual PlotWindow* FindPlotWindow(int32_t id) = 0;
    virtual void ShowError(const std::string& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Ask(const std::string& text, const std::string& caption) = 0;
    // The new-diagram dialog for the type; null when it made none.
    virtual std::unique_ptr<Diagram> NewDiagram(int type) = 0;
    // A new plot window owning the diagram; null when none could be made.
    virtual PlotWindow* NewPlotWindow(std::unique_ptr<Diagram> diagram) = 0;
    // A new plot window made for a plot file: it takes the focus and loads
    // the file.
    virtual void LoadPlotInto(PlotWindow& window) {}
};

// Bits of a set's selection word besides PSW_Selected.
constexpr uint32_t kPlotSharedAxes = 0x2;
constexpr uint32_t kPlotByReference = 0x4;

// target: {plot window id or 0 for a new plot window, diagram number from
// 1 or 0 for a new diagram}, updated to where the curves went. fromFile
// takes no sets (the new window loads a plot file). Returns the plot
// window, null when nothing was made.
PlotWindow* MakePlot(PlotSelection& sets, int32_t target[2], const ColorPalette* palette, bool fromFile,
                     PlotMakerHost& host);
