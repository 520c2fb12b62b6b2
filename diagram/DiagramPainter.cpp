// The painter's page: every line, fill and text goes to the owner's page,
// which maps page coordinates onto its device; without an owner nothing is
// drawn. Also the preparation of an output: the page's number characters,
// the colours of old records and the axis layout.
#include "diagram/DiagramPainter.h"

#include <cmath>

#include "base/Errors.h"
#include "diagram/DiagramOwner.h"
#include "diagram/PageMapping.h"

namespace {

uint32_t ColorOfNumber(const DiagramPainter& painter, int number)
{
    return number == 0 ? kDiagNoColor : painter.ColorOf(number);
}

}  // namespace

DiagramPainter::DiagramPainter(Diagram& d, DiagramOwner* owner)
    : d_(d), owner_(owner), page_(owner ? &owner->OwnerPage() : nullptr)
{
}

uint32_t DiagramPainter::ColorOf(int number) const
{
    return page_ ? page_->GetColor(number) : kDiagNoColor;
}

const ColorPalette* DiagramPainter::Palette() const
{
    return page_ ? &page_->Palette() : nullptr;
}

double DiagramPainter::PageAspect() const
{
    if (page_ && page_->Aspect() > 0)
        return page_->Aspect();
    return d_.s.pageAspect > 0 ? d_.s.pageAspect : 1;
}

DiagError DiagramPainter::PrepareOutput()
{
    DiagError& error = d_.error;
    DiagSettings& s = d_.s;
    error.Clear();
    if (page_) {
        d_.pageChars.decimal = page_->GetDecimalChar();
        d_.pageChars.middleDot = page_->multiplChar != 0;
    }
    if (s.version == 6) {
        // Colours of old records are palette numbers until the first output.
        s.dataAreaColor = ColorOfNumber(*this, s.legacyDataArea);
        s.backgroundColor = ColorOfNumber(*this, s.legacyBackground);
        s.legendBackground = ColorOfNumber(*this, s.legacyLegendBackground);
        s.textColor = ColorOfNumber(*this, s.legacyColorNumbers[3]);
        s.axisColor = ColorOfNumber(*this, s.legacyColorNumbers[2]);
        s.gridColor = ColorOfNumber(*this, s.legacyColorNumbers[1]);
        s.labelColor = s.captionColor = ColorOfNumber(*this, s.legacyColorNumbers[0]);
        s.version = 9;
    }
    try {
        const double aspect = PageAspect();
        if (d_.LayoutDirty() || aspect != s.pageAspect) {
            s.pageAspect = aspect;
            d_.LayoutAxes();
            d_.ClearLayoutDirty();
        }
        SetFont(s.textSize, s.minTextHeight);
    } catch (const AnyError& e) {
        error.Set(51520, 3, DA_PrepareOutput, 0, e.What(), 0);
    }
    return error;
}

void DiagramPainter::LineByRelative(double du, double dv)
{
    LineBy(du * d_.s.boxWidth, dv * d_.Projection().height);
}

// ---- the surface

void DiagramPainter::MoveTo(double x, double y)
{
    if (page_)
        page_->MoveTo(x, y, false);
}

void DiagramPainter::MoveBy(double dx, double dy)
{
    if (page_)
        page_->MoveTo(dx, dy, true);
}

void DiagramPainter::LineTo(double x, double y)
{
    if (page_)
        page_->LineTo(x, y, false);
}

void DiagramPainter::LineBy(double dx, double dy)
{
    if (page_)
        page_->LineTo(dx, dy, true);
}

void DiagramPainter::DrawPolygon(const double* xy, int n, bool filled)
{
    if (page_)
        page_->DrawPolygon(xy, n, filled);
}

void DiagramPainter::DrawCuboid(const BoxGeometry& g, uint32_t color, bool filled)
{
    if (page_)
        page_->DrawBox3D(g, color, filled);
}

void DiagramPainter::FillRect(const DiagRect& r)
{
    if (page_)
        page_->FillRect(r.x0, r.y1, r.x1, r.y0);
}

void DiagramPainter::SetFillColor(uint32_t color)
{
    if (page_)
        page_->SetFillColor(color);
}

void DiagramPainter::SetFillColorScaled(uint32_t color, const double* factors)
{
    if (page_)
        page_->SetShadedFillColor(color, factors);
}

void DiagramPainter::SetFillToDrawColor()
{
    if (page_)
        page_->SetFillColor(page_->DrawColor());
}

void DiagramPainter::SetDrawColor(uint32_t color)
{
    if (page_)
        page_->SetDrawColor(color);
}

void DiagramPainter::SetDrawColorIndex(int number)
{
    if (page_)
        page_->SetDrawColor(page_->GetColor(number));
}

void DiagramPainter::SetPenWidth(double width)
{
    if (page_)
        page_->SetPenWidth(d_.metrics.lineHeight / std::sqrt(PageAspect()) * width / 2000);
}

void DiagramPainter::DrawText(const std::string& text)
{
    if (page_)
        page_->TextOut(text);
}

double DiagramPainter::MeasureText(const std::string& text) const
{
    return page_ ? page_->GetTextWidth(text) : 0;
}

void DiagramPainter::TextMoveTo(double x, double y)
{
    if (page_)
        page_->MovePen(x, y);
}

double DiagramPainter::TextRaise(double d)
{
    return page_ ? page_->ShiftBaseline(d) : d;
}

bool DiagramPainter::SetFont(double factor, int minimumHeight)
{
    textScale_ = 1;
    return page_ && page_->SetFontSize(factor, minimumHeight, d_.metrics);
}

double DiagramPainter::SetTextScale(double factor)
{
    textScale_ = page_ ? page_->ScaleFont(factor) : factor;
    return textScale_;
}

double DiagramPainter::SetTextAngle(double radians)
{
    textAngle_ = page_ ? page_->SetTextAngle(radians) : radians;
    return textAngle_;
}

int DiagramPainter::ChangeFontStyle(int bits, int mode)
{
    return page_ ? page_->SetFontStyle(bits, mode) : 0;
}

int DiagramPainter::SetCharset(int kind)
{
    const int previous = page_ ? page_->SetCharset(kind) : charset_;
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
        page_->DrawSymbol(shape, rx, ry, cx, cy, fill);
}

void DiagramPainter::SetOutputEnabled(bool on)
{
    measuring_ = !on;
    if (page_)
        page_->SetOutputEnabled(on ? 1 : 0);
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
    LineTo(r.x0, r.y0);
}
