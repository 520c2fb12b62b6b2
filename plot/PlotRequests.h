// What programs and other windows change on a plot window without holding
// it: its name and modified mark, its diagrams, their curves and axes. Each
// operation takes a diagram and curve number as a request gives them and
// answers 0 when the diagram or curve is not there; nothing here asks the
// user. They serve the plot port on the window's page; what needs the
// window's Qt side (the clipboard, the new-diagram dialog, the error box)
// answers "nothing done" here, and the window's port overrides it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "diagram/PlotPort.h"

class Arry;
class Curve;
class Diagram;
class PlotWindow;
class CurveLayoutX;

class PlotRequests : public PlotPort {
public:
    explicit PlotRequests(PlotWindow& window) : w_(window) {}

    // The diagram and curve a target names, null when they are not there.
    Diagram* DiagramOf(const PlotAddress& t) const;
    Curve* CurveOf(const PlotAddress& t) const;

    // The modified mark before it is set to on; the mark.
    bool SetModified(bool on) override;
    bool IsModified() const override;
    std::string Name() const override;
    // The page's name, at most 79 characters, then a redraw.
    void SetName(const std::string& name) override;
    // 1 when the plot file loaded (index as LoadPlot takes it), else 0.
    int32_t LoadPlot(const std::string& path, int32_t index) override;

    // A new curve in the target's diagram; the number of its curves, or 0.
    int32_t AddCurve(const PlotAddress& t, const PlotCurveSource& source) override;
    // 1 done, 0 refused (no diagram, no such groups, a group of 15 or more,
    // an invalid label format or a failed fit).
    int32_t SetAxis(const PlotAddress& t, PlotAxisChange& change) override;
    int32_t SetAxisText(const PlotAddress& t, const std::string& text) override;
    // The target's curve (or with curve -1 every curve, -2 diagrams); 1
    // when something went.
    int32_t Remove(const PlotAddress& t) override;
    int32_t SetLineStyle(const PlotAddress& t, const PlotLineStyle& style) override;
    // The curve's colours into colors (no colour: -1).
    int32_t ReadColors(const PlotAddress& t, PlotCurveColors& colors) const override;
    int32_t SetColors(const PlotAddress& t, const PlotCurveColors& colors) override;
    int32_t SetColorCoding(const PlotAddress& t, const PlotColorCoding& coding) override;
    int32_t SetColorRef(const PlotAddress& t, const PlotColorRef& ref) override;
    // Type 1 to 17 stored plus 3, below 0 kept; size 1 and more set.
    int32_t SetSymbol(const PlotAddress& t, int32_t type, int32_t size) override;
    // The curve's legend text, then (unless it is empty) the diagram's
    // legend shown.
    int32_t SetLegendText(const PlotAddress& t, const std::string& text) override;
    // The legend of the target's diagram shown or hidden (the curve must
    // exist).
    int32_t ShowLegend(const PlotAddress& t, bool shown) override;
    // The styles of a curve, or of a data set's curve layout (data labels
    // copied or removed).
    int32_t CopyStyle(const PlotAddress& t, const Curve& source) override;
    int32_t CopyStyle(const PlotAddress& t, const CurveLayoutX& source) override;
    // Curve array bits & 3 copied into array, or with kPlotArrayStore the
    // array stored as that curve array.
    int32_t CurveArray(const PlotAddress& t, uint32_t bits, Arry& array) override;
    int32_t SetCurveData(const PlotAddress& t, const PlotCurveSource& source) override;
    // The diagram's number (the current one's for 0) and the curve's
    // number when it exists.
    PlotSelectionNumbers Selection(const PlotAddress& t) const override;
    const Curve* FindCurve(const PlotAddress& t) const override { return CurveOf(t); }
    // Appends the diagram (null: nothing); the number of diagrams, or 0.
    int32_t AddDiagram(std::unique_ptr<Diagram> diagram);
    // Diagram number (0-based) of the plot file at path, or with a negative
    // number the last one; 0 when nothing was read.
    int32_t AddDiagramFromFile(const std::string& path, int32_t number) override;

    // Without the window's Qt side: no clipboard and no new-diagram
    // defaults, so nothing is done.
    bool Copy() override { return false; }
    bool Paste() override { return false; }
    int32_t AddNewDiagram(int32_t) override { return 0; }

private:
    // The curve of the source added to d; false when it is refused.
    bool AddCurveTo(Diagram& d, const PlotCurveSource& source);

    PlotWindow& w_;
};

// The group mask of a new curve may name at most the model's 15 groups.
constexpr int32_t kPlotMaxAxisGroups = 15;
