// What the command language and other windows ask of a plot window, one
// typed operation each. The plot window's frame implements it over the
// window's PlotRequests; tests put a fake in its place. Found by window id
// through the client's WindowRegistry; the plot built-ins call it directly.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "plot/PlotRequests.h"
#include "script/DocumentWindowPort.h"

class Arry;
class Curve;
class CurveLayoutX;
class Diagram;

// PLOT's source: a new window that loads a plot file (an empty name: an
// empty window), the plot window of a number, or a new empty window.
struct PlotOpenForm {
    enum class Source { File, Number, Empty };
    Source source = Source::Empty;
    std::string file;
    int32_t number = 0;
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

    virtual std::string Name() const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual int32_t LoadPlot(const std::string& path, int32_t index) = 0;
    // The page to the clipboard; the clipboard into the page.
    virtual bool Copy() = 0;
    virtual bool Paste() = 0;

    virtual int32_t AddCurve(const PlotAddress& t, const PlotCurveSource& source) = 0;
    virtual int32_t SetAxis(const PlotAddress& t, PlotAxisChange& change) = 0;
    virtual int32_t SetAxisText(const PlotAddress& t, const std::string& text) = 0;
    virtual int32_t Remove(const PlotAddress& t) = 0;
    virtual int32_t SetLineStyle(const PlotAddress& t, const PlotLineStyle& style) = 0;
    virtual int32_t ReadColors(const PlotAddress& t, PlotCurveColors& colors) const = 0;
    virtual int32_t SetColors(const PlotAddress& t, const PlotCurveColors& colors) = 0;
    virtual int32_t SetColorCoding(const PlotAddress& t, const PlotColorCoding& coding) = 0;
    virtual int32_t SetColorRef(const PlotAddress& t, const PlotColorRef& ref) = 0;
    virtual int32_t SetSymbol(const PlotAddress& t, int32_t type, int32_t size) = 0;
    virtual int32_t SetLegendText(const PlotAddress& t, const std::string& text) = 0;
    virtual int32_t ShowLegend(const PlotAddress& t, bool shown) = 0;
    // The curve a target names in this window, null when there is none:
    // the source of another window's CopyStyle.
    virtual const Curve* FindCurve(const PlotAddress& t) const = 0;
    virtual int32_t CopyStyle(const PlotAddress& t, const Curve& source) = 0;
    virtual int32_t CopyStyle(const PlotAddress& t, const CurveLayoutX& source) = 0;
    virtual int32_t CurveArray(const PlotAddress& t, uint32_t bits, Arry& array) = 0;
    virtual int32_t SetCurveData(const PlotAddress& t, const PlotCurveSource& source) = 0;
    virtual PlotSelectionNumbers Selection(const PlotAddress& t) const = 0;
    // A new diagram of type 3 (3D), 4 (contour) or another (2D) from the
    // stored defaults; type 0 asks for it with the new-diagram dialog.
    virtual int32_t AddNewDiagram(int32_t type) = 0;
    virtual int32_t AddDiagramFromFile(const std::string& path, int32_t number) = 0;
};
