// What programs and other windows change on a plot window without holding
// it: its name and modified mark, its diagrams, their curves and axes. Each
// operation takes a diagram and curve number as a request gives them and
// answers 0 when the diagram or curve is not there; nothing here asks the
// user. The window's script port hands its requests to these operations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class Arry;
class Curve;
class Diagram;
class PlotWindow;
class QuelmoData;
class CurveLayoutX;

// The diagram and curve a request addresses. diagram: 0 the window's
// current diagram, n > 0 the n-th of its list, below 0 the first; curve:
// 1-based, 0 counts as 1 (for axis requests it is the axis index, group
// times 3 plus direction).
struct PlotAddress {
    int32_t diagram = 0;
    int32_t curve = 0;
};

// The data of a new curve or of a curve's new data: a data set (set not
// null), or copies of the arrays x, y and z (z may be null).
struct PlotCurveSource {
    const Arry* x = nullptr;
    const Arry* y = nullptr;
    const Arry* z = nullptr;
    bool copy = false;        // the arrays are copied with copy mode 4
    QuelmoData* set = nullptr;
    int32_t setIndex = -1;    // the set's index in the client's store
    bool reference = false;   // the curve refers to the set's arrays
    bool fromSet = false;     // the data-set form (set may still be null)
    int32_t groupMask = 1;    // the axis groups of a new curve
};

// Axis settings. options: bit 0 the type code, bits 1 and 2 min and max,
// bit 3 the tick intervals n, bit 4 the label format. The limits not taken
// are written back.
struct PlotAxisChange {
    int32_t axis = 0;   // below 0: the groups of -axis fitted to their data
    uint32_t options = 0;
    int32_t type = 0;
    double min = 0, max = 0, n = 0;
    std::string format;
};

// The colour number and the four area colours 3, 0, 1, 2 of a curve
// (-1: none; when set, -1 keeps the colour number and -2 an area colour).
struct PlotCurveColors {
    int32_t color = -1;
    int64_t area[4] = {-2, -2, -2, -2};
};

// The colour coding of a curve as Curve::SetColorScale takes it; each
// default keeps its field.
struct PlotColorCoding {
    int32_t use = -1;
    int32_t source = -1;
    int64_t start = -2, end = -2;
    int32_t hueTurns = INT32_MAX;
    int32_t saturation = -1;
};

// A curve's line style as a request changes it; -1 keeps a value.
struct PlotLineStyle {
    int32_t pattern = -1;
    int32_t density = -1;
    int32_t width = -1;
    int32_t connection = -1;
};

// A curve's colour reference: value i of {x, y, z, width, length, fields}
// is set when bit i of mask is (a value that is not finite is passed over).
struct PlotColorRef {
    uint32_t mask = 0;
    std::array<double, 6> values{};
};

// Numbers of a window's diagram and curve (1-based; curve 0: none).
struct PlotSelectionNumbers {
    int32_t diagram = 0;
    int32_t curve = 0;
};

// Bits of a curve-array request: the array's number in the low two bits,
// and whether the array is stored into the curve.
enum : uint32_t {
    kPlotArrayNumberMask = 3,
    kPlotArrayStore = 16,
};

class PlotRequests {
public:
    explicit PlotRequests(PlotWindow& window) : w_(window) {}

    // The diagram and curve a target names, null when they are not there.
    Diagram* DiagramOf(const PlotAddress& t) const;
    Curve* CurveOf(const PlotAddress& t) const;

    // The modified mark before it is set to on.
    bool SetModified(bool on);
    std::string Name() const;
    // The page's name, at most 79 characters, then a redraw.
    void SetName(const std::string& name);
    // 1 when the plot file loaded (index as LoadPlot takes it), else 0.
    int32_t LoadPlot(const std::string& path, int32_t index);

    // A new curve in the target's diagram; the number of its curves, or 0.
    int32_t AddCurve(const PlotAddress& t, const PlotCurveSource& source);
    // 1 done, 0 refused (no diagram, no such groups, a group of 15 or more,
    // an invalid label format or a failed fit).
    int32_t SetAxis(const PlotAddress& t, PlotAxisChange& change);
    int32_t SetAxisText(const PlotAddress& t, const std::string& text);
    // The target's curve (or with curve -1 every curve, -2 diagrams); 1
    // when something went.
    int32_t Remove(const PlotAddress& t);
    int32_t SetLineStyle(const PlotAddress& t, const PlotLineStyle& style);
    // The curve's colours into colors (no colour: -1).
    int32_t ReadColors(const PlotAddress& t, PlotCurveColors& colors) const;
    int32_t SetColors(const PlotAddress& t, const PlotCurveColors& colors);
    int32_t SetColorCoding(const PlotAddress& t, const PlotColorCoding& coding);
    int32_t SetColorRef(const PlotAddress& t, const PlotColorRef& ref);
    // Type 1 to 17 stored plus 3, below 0 kept; size 1 and more set.
    int32_t SetSymbol(const PlotAddress& t, int32_t type, int32_t size);
    // The curve's legend text, then (unless it is empty) the diagram's
    // legend shown.
    int32_t SetLegendText(const PlotAddress& t, const std::string& text);
    // The legend of the target's diagram shown or hidden (the curve must
    // exist).
    int32_t ShowLegend(const PlotAddress& t, bool shown);
    // The styles of a curve, or of a data set's curve layout (data labels
    // copied or removed).
    int32_t CopyStyle(const PlotAddress& t, const Curve& source);
    int32_t CopyStyle(const PlotAddress& t, const CurveLayoutX& source);
    // Curve array bits & 3 copied into array, or with kPlotArrayStore the
    // array stored as that curve array.
    int32_t CurveArray(const PlotAddress& t, uint32_t bits, Arry& array);
    int32_t SetCurveData(const PlotAddress& t, const PlotCurveSource& source);
    // The diagram's number (the current one's for 0) and the curve's
    // number when it exists.
    PlotSelectionNumbers Selection(const PlotAddress& t) const;
    // Appends the diagram (null: nothing); the number of diagrams, or 0.
    int32_t AddDiagram(std::unique_ptr<Diagram> diagram);
    // Diagram number (0-based) of the plot file at path, or with a negative
    // number the last one; 0 when nothing was read.
    int32_t AddDiagramFromFile(const std::string& path, int32_t number);

private:
    // The curve of the source added to d; false when it is refused.
    bool AddCurveTo(Diagram& d, const PlotCurveSource& source);

    PlotWindow& w_;
};

// The group mask of a new curve may name at most the model's 15 groups.
constexpr int32_t kPlotMaxAxisGroups = 15;
