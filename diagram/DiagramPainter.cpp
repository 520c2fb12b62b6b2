// The painter's page: every line, fill and text goes to the page it was
// given, which maps page coordinates onto its device; without a page
// nothing is drawn. Also the preparation of a drawing (the page's number
// characters, the colours of old records, the axis layout, the font
// metrics) and a window's drawing, which keeps the result in the model.
#include "diagram/DiagramPainter.h"

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "diagram/ContourParams.h"
#include "diagram/DiagramOwner.h"
#include "diagram/PageMapping.h"

namespace {

// Prepares a model for output, draws it through a painter that sees it as const, and copies the
// outcome back. DrawDiagram runs the preparation of the diagram, then that of its curves, and only
// then builds the painter; KeepResult finally stores geometry and error record in the model. The
// painter's surface methods forward to the page's canvas. Without a page they do nothing or return
// a stand-by value, while scale, angle and character set are still tracked in the painter's own
// fields.
uint32_t ColorOfNumber(const PageMapping* page, int number)
{
    // Zero means no colour in these records, so it is never looked up as a palette number.
    return number == 0 ? kDiagNoColor : ColorOnPage(page, number);
}

// What a window keeps of a drawing: its result and its error record.
DiagError KeepResult(Diagram& d, const DiagramPainter& painter)
{
    d.LastDrawing() = painter.Drawing();
    d.error = painter.Error();
    return d.error;
}

}  // namespace

DiagramPainter::DiagramPainter(const Diagram& d, PageMapping* page)
    : d_(d), page_(page), drawn_(d.LastDrawing()), error_(d.error)
{
}

DrawnAxis& DiagramPainter::DrawnAxis(int index)
{
    // An index outside the slots gets the one scratch pair, so callers can write without checking,
    // but what they write is shared and never reaches the result.
    if (index >= 0 && index < DiagramDrawing::kAxisSlots)
        return drawn_.axes[static_cast<size_t>(index)];
    return unslotted_;
}

DrawnCurveTexts& DiagramPainter::DrawnTexts(int index)
{
    const size_t i = static_cast<size_t>(index);
    // Grows to the full curve count at once: index 2 of 5 curves gives 5 entries. A reference
    // obtained earlier may not survive the growth, so fetch it again after asking for another
    // curve.
    if (drawn_.curveTexts.size() <= i)
        drawn_.curveTexts.resize(std::max(i + 1, static_cast<size_t>(d_.CurveCount())));
    return drawn_.curveTexts[i];
}

DiagramDrawing DiagramPainter::Drawing() const
{
    DiagramDrawing result = drawn_;
    // drawn_ still carries the metrics copied from the model at construction; this replaces them
    // with those measured during the drawing, if there were any.
    result.metrics = Metrics();
    return result;
}

uint32_t DiagramPainter::ColorOf(int number) const
{
    return ColorOnPage(page_, number);
}

const ColorPalette* DiagramPainter::Palette() const
{
    return page_ ? &page_->Settings().Palette() : nullptr;
}

double DiagramPainter::PageAspect() const
{
    return AspectOnPage(page_, d_.s.pageAspect);
}

DiagError PrepareForDrawing(Diagram& d, PageMapping* page)
{
    DiagError& error = d.error;
    DiagSettings& s = d.s;
    error.Clear();
    // Without a page the characters of the previous page stay in force.
    if (page) {
        d.pageChars.decimal = page->Settings().GetDecimalChar();
        d.pageChars.middleDot = page->Settings().multiplChar != 0;
    }
    if (s.version == 6) {
        // Colours of old records are palette numbers until the first output.
        s.dataAreaColor = ColorOfNumber(page, s.legacyDataArea);
        s.backgroundColor = ColorOfNumber(page, s.legacyBackground);
        s.legendBackground = ColorOfNumber(page, s.legacyLegendBackground);
        s.textColor = ColorOfNumber(page, s.legacyColorNumbers[3]);
        s.axisColor = ColorOfNumber(page, s.legacyColorNumbers[2]);
        s.gridColor = ColorOfNumber(page, s.legacyColorNumbers[1]);
        s.labelColor = s.captionColor = ColorOfNumber(page, s.legacyColorNumbers[0]);
        // Moves the record past the test above, so later drawings keep these colours even if they
        // have been edited since.
        s.version = 9;
    }
    try {
        const double aspect = AspectOnPage(page, s.pageAspect);
        // Any difference in aspect forces a new layout, even a tiny one. The new aspect must be
        // stored before LayoutAxes, because ComputeProjection corrects the space angle with it.
        if (d.LayoutDirty() || aspect != s.pageAspect) {
            s.pageAspect = aspect;
            d.LayoutAxes();
            d.ClearLayoutDirty();
        }
        if (page)
            page->Canvas().SetFontSize(s.textSize, s.minTextHeight, d.metrics);
    } catch (const AnyError& e) {
        // An AnyError from the layout or the font measurement ends here as an entry in the error
        // record, and DrawDiagram then decides by severity whether to go on.
        error.Set(51520, 3, DA_PrepareOutput, 0, e.What(), 0);
    }
    return error;
}

void PrepareCurveForDrawing(Diagram& d, PageMapping* page, Curve& c)
{
    if (c.version == 5 || c.version == 6) {
        if (c.version == 5) {
            c.colors.startColor = c.legacy.colorA > 0 ? ColorOnPage(page, c.legacy.colorA) : 0xFF0080;
            c.colors.endColor = c.legacy.colorA > 0 ? ColorOnPage(page, c.legacy.colorB) : 0xFF00C0;
            // The product is clamped before the cast because it may not fit 16 bits: 30000 with a
            // factor of 2 becomes 32767.
            if (d.s.oldSymbolFactor > 0)
                c.style.symbolSize = static_cast<int16_t>(std::clamp(c.style.symbolSize * d.s.oldSymbolFactor, -32768.0, 32767.0));
        }
        c.colors.colorA = ColorOfNumber(page, c.legacy.colorA);
        c.colors.colorB = ColorOfNumber(page, c.legacy.colorB);
        c.colors.meshColor = ColorOfNumber(page, c.legacy.meshColor);
        c.colors.fillColor = ColorOfNumber(page, c.legacy.fillColor);
        if (ContourParams* p = c.GetContourParams()) {
            p->ownColor = ColorOfNumber(page, p->ownColorNumber);
            p->boundaryColor = ColorOfNumber(page, p->boundaryColorNumber);
        }
        // Like the diagram's version, this makes the conversion happen once per curve.
        c.version = 12;
    }
    // A 2D curve at a relative section stands where that share of the axis
    // across it puts it.
    if (d.s.type != DT_2D && c.IsValid() && c.form.dimension != 3 && c.section.mode == -2)
        c.SetSectionValue(RelativeToValue(d, c.form.exchanged ? 0 : 1, &c, c.section.position, -1));
}

DiagError DrawDiagram(Diagram& d, PageMapping* page, int number, bool markCurves)
{
    // On a serious error the model keeps the geometry of its previous drawing, since KeepResult is
    // not reached.
    if (PrepareForDrawing(d, page).Severity() >= 3)
        return d.error;
    // Only a whole diagram draws its curves (a number draws a place-holder).
    if (number == 0 || number < -1)
        for (Curve* c = d.FirstCurve(); c; c = c->next)
            PrepareCurveForDrawing(d, page, *c);
    // Must follow the preparation: the constructor copies the error record, which would otherwise
    // still hold the previous drawing's error.
    DiagramPainter painter(d, page);
    painter.Draw(number, markCurves);
    return KeepResult(d, painter);
}

DiagError DrawDiagramCurve(Diagram& d, PageMapping* page, int index, bool markCurves)
{
    if (Curve* c = d.GetCurve(index))
        PrepareCurveForDrawing(d, page, *c);
    // PrepareForDrawing is not called on this path, so the error record is not cleared and the
    // painter starts with whatever the model holds. The geometry of the other parts is carried
    // over from the last drawing in the same way.
    DiagramPainter painter(d, page);
    painter.DrawCurve(index, markCurves);
    return KeepResult(d, painter);
}

void DiagramPainter::LineByRelative(double du, double dv)
{
    // A distance, not a point, so the box origin is left out: du = 0.5 in a box 8 wide draws 4 to
    // the right.
    LineBy(du * d_.s.boxWidth, dv * d_.Projection().height);
}

// ---- the surface

void DiagramPainter::MoveTo(double x, double y)
{
    if (page_)
        page_->Canvas().MoveTo(x, y, false);
}

void DiagramPainter::MoveBy(double dx, double dy)
{
    // The last argument is all that separates the relative calls from the absolute ones.
    if (page_)
        page_->Canvas().MoveTo(dx, dy, true);
}

void DiagramPainter::LineTo(double x, double y)
{
    if (page_)
        page_->Canvas().LineTo(x, y, false);
}

void DiagramPainter::LineBy(double dx, double dy)
{
    if (page_)
        page_->Canvas().LineTo(dx, dy, true);
}

void DiagramPainter::DrawPolygon(const double* xy, int n, bool filled)
{
    if (page_)
        page_->Canvas().DrawPolygon(xy, n, filled);
}

void DiagramPainter::DrawCuboid(const BoxGeometry& g, uint32_t color, bool filled)
{
    if (page_)
        page_->Canvas().DrawBox3D(g, color, filled);
}

void DiagramPainter::FillRect(const DiagRect& r)
{
    // The canvas takes the y1 edge before the y0 edge, the reverse of the order in DiagRect.
    if (page_)
        page_->Canvas().FillRect(r.x0, r.y1, r.x1, r.y0);
}

void DiagramPainter::SetFillColor(uint32_t color)
{
    if (page_)
        page_->Canvas().SetFillColor(color);
}

void DiagramPainter::SetFillColorScaled(uint32_t color, const double* factors)
{
    if (page_)
        page_->Canvas().SetShadedFillColor(color, factors);
}

void DiagramPainter::SetFillToDrawColor()
{
    // Takes the draw colour of this moment; call it again after a later SetDrawColor.
    if (page_)
        page_->Canvas().SetFillColor(page_->Canvas().DrawColor());
}

void DiagramPainter::SetDrawColor(uint32_t color)
{
    if (page_)
        page_->Canvas().SetDrawColor(color);
}

void DiagramPainter::SetDrawColorIndex(int number)
{
    if (page_)
        page_->Canvas().SetDrawColor(page_->Settings().GetColor(number));
}

void DiagramPainter::SetPenWidth(double width)
{
    // Line height 0.04, aspect 4 and width 100 give 0.04 / 2 * 100 / 2000 = 0.001. The result
    // follows the current metrics, so a pen chosen before SetFont uses the model's line height.
    if (page_)
        page_->Canvas().SetPenWidth(Metrics().lineHeight / std::sqrt(PageAspect()) * width / 2000);
}

void DiagramPainter::DrawText(const std::string& text)
{
    if (page_)
        page_->Canvas().TextOut(text);
}

double DiagramPainter::MeasureText(const std::string& text) const
{
    return page_ ? page_->Canvas().GetTextWidth(text) : 0;
}

void DiagramPainter::TextMoveTo(double x, double y)
{
    if (page_)
        page_->Canvas().MovePen(x, y);
}

double DiagramPainter::TextRaise(double d)
{
    // Without a page the requested shift is reported as if it had been carried out in full.
    return page_ ? page_->Canvas().ShiftBaseline(d) : d;
}

bool DiagramPainter::SetFont(double factor, int minimumHeight)
{
    // A new font size cancels any earlier SetTextScale, with or without a page.
    textScale_ = 1;
    if (!page_)
        return false;
    // From here on Metrics() answers with metrics_, which the next call fills, instead of the
    // model's metrics.
    measured_ = true;
    return page_->Canvas().SetFontSize(factor, minimumHeight, metrics_);
}

double DiagramPainter::SetTextScale(double factor)
{
    // Keeps the factor the canvas returns, which need not be the one requested.
    textScale_ = page_ ? page_->Canvas().ScaleFont(factor) : factor;
    return textScale_;
}

double DiagramPainter::SetTextAngle(double radians)
{
    textAngle_ = page_ ? page_->Canvas().SetTextAngle(radians) : radians;
    return textAngle_;
}

int DiagramPainter::ChangeFontStyle(int bits, int mode)
{
    return page_ ? page_->Canvas().SetFontStyle(bits, mode) : 0;
}

int DiagramPainter::SetCharset(int kind)
{
    // With a page the canvas knows the previous kind; charset_ answers only without one. There,
    // SetCharset(2) followed by SetCharset(5) returns 2 and leaves 2 in force.
    const int previous = page_ ? page_->Canvas().SetCharset(kind) : charset_;
    if (kind >= 1 && kind <= 3)
        charset_ = kind;
    return previous;
}

int DiagramPainter::GetMetric(int code) const
{
    return page_ ? page_->GetMetric(code) : 0;
}

void DiagramPainter::DrawSymbol(const SymbolShape& shape, double rx, double ry, double cx, double cy, bool fill)
{
    if (page_)
        page_->Canvas().DrawSymbol(shape, rx, ry, cx, cy, fill);
}

void DiagramPainter::SetOutputEnabled(bool on)
{
    // Recorded even without a page, so that Measuring() stays correct.
    measuring_ = !on;
    if (page_)
        page_->Canvas().SetOutputEnabled(on ? 1 : 0);
}


void DiagramPainter::SelectAxisPen()
{
    SetDrawColor(d_.s.axisColor);
    SetPenWidth(d_.s.axisLineWidth);
}

void DiagramPainter::SelectGridPen()
{
    SetDrawColor(d_.s.gridColor);
    SetPenWidth(d_.s.gridLineWidth);
}

void DiagramPainter::DrawRectOutline(const DiagRect& r)
{
    MoveTo(r.x0, r.y0);
    LineTo(r.x1, r.y0);
    LineTo(r.x1, r.y1);
    LineTo(r.x0, r.y1);
    // Closes the outline and leaves the current point where it began.
    LineTo(r.x0, r.y0);
}
