// Draws a diagram it only reads onto one page (any PageMapping: a window's,
// a printed page's, a metafile's): the whole diagram (data area, axes,
// curves, frame, legend), a numbered place-holder or one curve, and the
// primitives the axis, curve, surface, legend and colour-reference painters
// share. The drawing-time state (the box grown by what was drawn, the style
// of the curve being drawn, the font's scale, angle and character set, the
// arrays texts see) and the drawing's result (the geometry the hit tests
// find the parts in, the error record) live here, in a painter made for one
// drawing, not in the model. What a drawing needs written into the model
// first (the layout, colours of old records, the font metrics) is
// PrepareForDrawing's; DrawDiagram does both and keeps the result, as a
// window draws.
#pragma once

#include <cstdint>
#include <string>

#include "diagram/DiagError.h"
#include "diagram/DiagRect.h"
#include "diagram/Diagram.h"

class ColorPalette;
class ColorScale;
class Curve;
class LineDrawer;
class PageMapping;
struct BoxGeometry;
struct SymbolShape;
struct TextPlacement;
namespace RichText {
struct ExprContext;
}

// The line and symbol of the curve being drawn (DiagramPainter::SetCurveStyle).
struct CurveDrawState {
    bool lineShown = false;
    uint8_t symbolShape = 0;   // 0 none, 1-14 a table row, above 31 a character
    int32_t symbolMode = 0;    // -1 character, 0 open, 1 filled
    double rx = 0, ry = 0;     // page units
};

class DiagramPainter {
public:
    // page null: nothing is drawn (text is measured by its characters) and
    // palette numbers give no colour. The drawing result starts as the
    // model's last one and its error record as the model's.
    DiagramPainter(const Diagram& d, PageMapping* page);
    DiagramPainter(const DiagramPainter&) = delete;
    DiagramPainter& operator=(const DiagramPainter&) = delete;

    const Diagram& Model() const { return d_; }
    bool HasPage() const { return page_ != nullptr; }
    // What drawing reads of the page it draws on: the colour of a palette
    // number (none without a page), the palette, and the page's aspect (the
    // diagram's last one, or 1, while the page has none).
    uint32_t ColorOf(int number) const;
    const ColorPalette* Palette() const;
    double PageAspect() const;

    // ---- the whole diagram (DiagramDraw.cpp)
    // Draws the diagram and returns its error record. number <= 0: the
    // whole diagram (-1 without curves); > 0: only the frame and the
    // place-holder " Diagramm <number>".
    DiagError Draw(int number, bool markCurves);
    DiagError DrawCurve(int index, bool markCurves);
    // The parts drawn by the axis code.
    DiagError DrawAxes(int pass);
    void DrawFrame(bool always);
    void DrawRectOutline(const DiagRect& r);
    void SelectAxisPen();
    void SelectGridPen();
    void LineByRelative(double du, double dv);

    // ---- what the curve painters share (Curve2D.cpp, LineDrawer.cpp)
    void SetCurveStyle(const Curve& c, bool polynomial, LineDrawer* drawer);
    // The drawer on the box (LineDrawer::Init); the device pixel columns
    // across the box, its depth included in 3D. withHorizon attaches a
    // hidden-line horizon when there are at least two such columns.
    int InitLineDrawer(LineDrawer& drawer, bool withHorizon = false);
    void SetupColorScale(ColorScale& scale, const Curve& c, int element) const;
    uint32_t ApplyColorScale(double t, const ColorScale& scale, const double* light);
    // -5 stands for the data-area colour, or the background colour.
    uint32_t ResolveBackground(uint32_t color) const;
    // Half width and the depth offsets of a curve's 3D bars.
    BoxGeometry BarCuboidSize(const Curve& c) const;
    CurveDrawState curveState;

    // ---- the surface: every call goes to the owner's page
    void MoveTo(double x, double y);
    void MoveBy(double dx, double dy);
    void LineTo(double x, double y);
    void LineBy(double dx, double dy);
    void DrawPolygon(const double* xy, int n, bool filled);
    void DrawCuboid(const BoxGeometry& g, uint32_t color, bool filled);
    void FillRect(const DiagRect& r);
    void SetFillColor(uint32_t color);
    void SetFillColorScaled(uint32_t color, const double* factors);
    void SetFillToDrawColor();
    void SetDrawColor(uint32_t color);
    void SetDrawColorIndex(int number);
    // width in 1/2000 of the line height.
    void SetPenWidth(double width);
    void DrawText(const std::string& text);
    double MeasureText(const std::string& text) const;
    void TextMoveTo(double x, double y);
    double TextRaise(double d);
    bool SetFont(double factor, int minimumHeight);
    double SetTextScale(double factor);
    double TextScale() const { return textScale_; }
    double SetTextAngle(double radians);
    double TextAngle() const { return textAngle_; }
    int ChangeFontStyle(int bits, int mode);
    int GetMetric(int code) const;
    void DrawSymbol(const SymbolShape& shape, double rx, double ry, double cx, double cy, bool fill);
    void SetOutputEnabled(bool on);
    bool Measuring() const { return measuring_; }

    // The arrays of the curve being drawn, which expressions in texts see.
    void SetTextContext(const RichText::ExprContext* context) { textContext_ = context; }
    const RichText::ExprContext* TextContext() const { return textContext_; }
    // Draws a rich text (RichTextDraw.cpp); true when it had content. With
    // growBox the box rectangle takes in its bounds.
    bool DrawRichText(const char* text, const TextPlacement& placement, bool growBox, DiagRect* bounds);
    // An arrow head at (x + dx, y + dy) pointing along (dx, dy); flags 2
    // also draws the shaft from (x, y), flags 1 fills the head.
    bool DrawArrow(double x, double y, double dx, double dy, double headSize, int flags);
    // The character set of the text font: 1 normal, 2 Greek, 3 symbol;
    // other kinds change nothing. Returns the previous kind.
    int SetCharset(int kind);
    // The box, grown by the axes and texts drawn.
    DiagRect boxRect;

    // ---- the drawing's result: where the parts went, and what failed
    // A copy, with the metrics below.
    DiagramDrawing Drawing() const;
    // The metrics of the diagram font on this page (the model's until the
    // drawing measures them).
    const DiagTextMetrics& Metrics() const { return measured_ ? metrics_ : d_.metrics; }
    DiagramDrawing& Drawn() { return drawn_; }
    // The rectangles of axis index in the result (a scratch pair outside
    // the slots).
    ::DrawnAxis& DrawnAxis(int index);
    // The free-text rectangles of curve index (>= 0) in the result.
    DrawnCurveTexts& DrawnTexts(int index);
    const DiagError& Error() const { return error_; }
    DiagError& Error() { return error_; }

private:
    // The axes of a pass, without title and caption.
    void DrawAxisLines(int pass);

    const Diagram& d_;
    PageMapping* page_;
    DiagramDrawing drawn_;
    DiagError error_;
    DiagTextMetrics metrics_;
    bool measured_ = false;
    ::DrawnAxis unslotted_;
    const RichText::ExprContext* textContext_ = nullptr;
    int charset_ = 1;
    bool measuring_ = false;
    double textScale_ = 1;
    double textAngle_ = 0;
    int32_t drawingAxis_ = 0;
};

// What a drawing writes into the model before it draws, for the page it
// draws on (null: none): the error record cleared, the page's number
// characters, the colours of old records and curves, the sections of 2D
// curves in 3D views, the axis layout when it is out of date or the page's
// aspect changed, and the metrics of the diagram font on the page.
DiagError PrepareForDrawing(Diagram& d, PageMapping* page);
// What drawing a curve writes into it first: the colours of old records,
// and the section a 2D curve in a 3D view stands at.
void PrepareCurveForDrawing(Diagram& d, PageMapping* page, Curve& c);

// A window's drawing: prepares the model, draws it on the page and keeps
// the drawing result (the geometry and the error record) in the model for
// the hit tests. Returns the error record.
DiagError DrawDiagram(Diagram& d, PageMapping* page, int number, bool markCurves);
// One curve of a prepared diagram, its error record kept in the model.
DiagError DrawDiagramCurve(Diagram& d, PageMapping* page, int index, bool markCurves);
