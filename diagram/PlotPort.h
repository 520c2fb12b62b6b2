// What the command language and other windows ask of a plot window, one
// typed operation each. PlotRequests serves it on the window's page; the
// window's frame adds the clipboard, the new-diagram dialog and its error
// box; tests put a fake in its place. Found by window id through the
// client's WindowRegistry; the plot built-ins call it directly.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "data/DocumentWindowPort.h"

class Arry;
class Curve;
class CurveLayoutX;
class QuelmoData;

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

class PlotPort : public DocumentWindowPort {
public:
    ~PlotPort() override = default;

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

    virtual std::string Name() const { return {}; }
    virtual void SetName(const std::string& name) {}
    virtual int32_t LoadPlot(const std::string& path, int32_t index) { return 0; }
    // The page to the clipboard; the clipboard into the page.
    virtual bool Copy() { return false; }
    virtual bool Paste() { return false; }

    virtual int32_t AddCurve(const PlotAddress& t, const PlotCurveSource& source) { return 0; }
    virtual int32_t SetAxis(const PlotAddress& t, PlotAxisChange& change) { return 0; }
    virtual int32_t SetAxisText(const PlotAddress& t, const std::string& text) { return 0; }
    virtual int32_t Remove(const PlotAddress& t) { return 0; }
    virtual int32_t SetLineStyle(const PlotAddress& t, const PlotLineStyle& style) { return 0; }
    virtual int32_t ReadColors(const PlotAddress& t, PlotCurveColors& colors) const { return 0; }
    virtual int32_t SetColors(const PlotAddress& t, const PlotCurveColors& colors) { return 0; }
    virtual int32_t SetColorCoding(const PlotAddress& t, const PlotColorCoding& coding) { return 0; }
    virtual int32_t SetColorRef(const PlotAddress& t, const PlotColorRef& ref) { return 0; }
    virtual int32_t SetSymbol(const PlotAddress& t, int32_t type, int32_t size) { return 0; }
    virtual int32_t SetLegendText(const PlotAddress& t, const std::string& text) { return 0; }
    virtual int32_t ShowLegend(const PlotAddress& t, bool shown) { return 0; }
    // The curve a target names in this window, null when there is none:
    // the source of another window's CopyStyle.
    virtual const Curve* FindCurve(const PlotAddress& t) const { return nullptr; }
    virtual int32_t CopyStyle(const PlotAddress& t, const Curve& source) { return 0; }
    virtual int32_t CopyStyle(const PlotAddress& t, const CurveLayoutX& source) { return 0; }
    virtual int32_t CurveArray(const PlotAddress& t, uint32_t bits, Arry& array) { return 0; }
    virtual int32_t SetCurveData(const PlotAddress& t, const PlotCurveSource& source) { return 0; }
    virtual PlotSelectionNumbers Selection(const PlotAddress& t) const { return {}; }
    // A new diagram of type 3 (3D), 4 (contour) or another (2D) from the
    // stored defaults; type 0 asks for it with the new-diagram dialog.
    virtual int32_t AddNewDiagram(int32_t type) { return 0; }
    virtual int32_t AddDiagramFromFile(const std::string& path, int32_t number) { return 0; }
};

// A plot window keeps no file name of its own and reads no texts or images.

inline std::string PlotPort::DocumentComment()
{
    return Name();
}

inline int32_t PlotPort::SetDocumentComment(const std::string& text)
{
    SetName(text);
    return 0;
}

inline int32_t PlotPort::OpenDocument(const DocumentOpenForm& form)
{
    return LoadPlot(form.path, form.number - 1);
}

inline int32_t PlotPort::OpenDocumentText(const std::string&, const TextImportSettings*)
{
    return 0;
}

inline int32_t PlotPort::OpenDocumentImage(const DocumentImageForm&)
{
    return 0;
}

inline int32_t PlotPort::SaveDocument(const DocumentSaveForm&)
{
    return 0;
}

// The paste marks the page modified whatever it took.
inline int32_t PlotPort::PasteDocument()
{
    SetModified(false);
    const bool pasted = Paste();
    SetModified(true);
    return pasted ? 1 : 0;
}

inline int32_t PlotPort::DocumentFileName(std::string& name)
{
    name.clear();
    return 0;
}

inline int32_t PlotPort::SetDocumentFileName(const std::string&)
{
    return 0;
}
