// The diagram's drawing surface: every line, fill and text goes to the
// owner's page, which maps page coordinates onto its device; without an
// owner nothing is drawn and palette numbers give no colour. Also the
// preparation of an output and the coordinate helpers.
#include "diagram/Diagram.h"

#include <cmath>

#include "base/Errors.h"
#include "diagram/PageMapping.h"

namespace {

uint32_t ColorOfNumber(const Diagram& d, int number)
{
    return number == 0 ? kDiagNoColor : d.GetColor(number);
}

}  // namespace

void Diagram::NotifyOwner(DiagChange change)
{
    if (owner_)
        owner_->DiagramChanged(&change);
}

void Diagram::SetOwnerModified()
{
    layoutDirty_ = true;
    if (owner_)
        owner_->DiagramModified();
}

const ColorPalette* Diagram::GetPalette() const
{
    return page_ ? &page_->Palette() : nullptr;
}

uint32_t Diagram::PaletteColor(int number) const
{
    return page_ ? page_->GetColor(number) : kDiagNoColor;
}

DiagError Diagram::PrepareOutput(DiagramOwner* owner)
{
    error.Clear();
    SetOwner(owner);
    if (page_) {
        pageChars.decimal = page_->GetDecimalChar();
        pageChars.middleDot = page_->multiplChar != 0;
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
        const double aspect = GetPageAspect();
        if (layoutDirty_ || aspect != s.pageAspect) {
            s.pageAspect = aspect;
            LayoutAxes();
            layoutDirty_ = false;
        }
        SetFont(s.textSize, s.minTextHeight);
    } catch (const AnyError& e) {
        error.Set(51520, 3, DA_PrepareOutput, 0, e.What(), 0);
    }
    return error;
}

void Diagram::LayoutAxes()
{
    nominalSpaceAngle_ = ComputeProjection();
    SyncLinkedAxes();
    UpdateAxisSlots();
    PlaceAxes();
}

void Diagram::PlaceAxes()
{
    const int dirs = ValidDirections();
    const int vertical = s.type == DT_2D ? 1 : 2;
    const int groups = groups_.Count();
    for (int g = 0; g < groups; ++g) {
        for (int d = 0; d < dirs; ++d) {
            Axis* a = GetAxisAt(d, g);
            if (!a)
                continue;
            const uint32_t index = static_cast<uint32_t>(g * 3 + d);
            if (d == 0)
                a->SetGeometry(index, s.type, s.boxWidth, 0, 0);
            else if (d == vertical)
                a->SetGeometry(index, s.type, proj_.verticalLength, kContourAngle, kContourAngle);
            else
                a->SetGeometry(index, s.type, proj_.spaceLength, nominalSpaceAngle_, proj_.angle);
        }
    }
    for (int g = 0; g < groups; ++g) {
        for (int d = 0; d < dirs; ++d) {
            Axis* a = GetAxisAt(d, g);
            if (!a)
                continue;
            for (int side = 0; side < dirs - 1; ++side) {
                const int other = (d + 1 + side) % dirs;
                // Its own group first, then the lower ones, the highest after 0.
                const Axis* crossing = nullptr;
                for (int k = 0; k < groups && !crossing; ++k)
                    crossing = GetAxisAt(other, ((g - k) % groups + groups) % groups);
                a->SetCrossing(crossing, side);
            }
        }
    }
}

void Diagram::GetBoxRect(DiagRect& out) const
{
    out = {s.boxX, s.boxY, s.boxX + s.boxWidth, s.boxY + proj_.height};
    if (s.type == DT_3D) {
        (proj_.depthX > 0 ? out.x1 : out.x0) += proj_.depthX;
        (proj_.depthY > 0 ? out.y1 : out.y0) += proj_.depthY;
    }
}

bool Diagram::GetExtent(DiagRect& out)
{
    if (layoutDirty_) {
        ComputeProjection();
        LayoutAxes();
        GetBoxRect(out);
        return false;
    }
    out = drawn_.extent;
    return true;
}

void Diagram::ResetLayoutState()
{
    layoutDirty_ = true;
    undo_.reset();
    ClearCurves();
    template_.reset();
    textContext_ = nullptr;
    metrics.characterHeight = 0;
    drawn_.extent = DiagRect();
}

void Diagram::RelativeToPage(double u, double v, double w, double& x, double& y) const
{
    x = s.boxX + u * s.boxWidth;
    if (s.type == DT_3D) {
        x += v * proj_.depthX;
        y = s.boxY + w * proj_.height + v * proj_.depthY;
    } else {
        y = s.boxY + v * proj_.height;
    }
}

void Diagram::PageToRelative(double x, double y, double& u, double& v) const
{
    u = (x - s.boxX) / s.boxWidth;
    v = (y - s.boxY) / proj_.height;
}

void Diagram::LineByRelative(double du, double dv)
{
    LineBy(du * s.boxWidth, dv * proj_.height);
}

// ---- forwarding

void Diagram::MoveTo(double x, double y)
{
    if (page_)
        page_->MoveTo(x, y, false);
}

void Diagram::MoveBy(double dx, double dy)
{
    if (page_)
        page_->MoveTo(dx, dy, true);
}

void Diagram::LineTo(double x, double y)
{
    if (page_)
        page_->LineTo(x, y, false);
}

void Diagram::LineBy(double dx, double dy)
{
    if (page_)
        page_->LineTo(dx, dy, true);
}

void Diagram::DrawPolygon(const double* xy, int n, bool filled)
{
    if (page_)
        page_->DrawPolygon(xy, n, filled);
}

void Diagram::DrawCuboid(const BoxGeometry& g, uint32_t color, bool filled)
{
    if (page_)
        page_->DrawBox3D(g, color, filled);
}

void Diagram::FillRect(const DiagRect& r)
{
    if (page_)
        page_->FillRect(r.x0, r.y1, r.x1, r.y0);
}

void Diagram::SetFillColor(uint32_t color)
{
    if (page_)
        page_->SetFillColor(color);
}

void Diagram::SetFillColorScaled(uint32_t color, const double* factors)
{
    if (page_)
        page_->SetShadedFillColor(color, factors);
}

void Diagram::SetFillToDrawColor()
{
    if (page_)
        page_->SetFillColor(page_->DrawColor());
}

void Diagram::SetDrawColor(uint32_t color)
{
    if (page_)
        page_->SetDrawColor(color);
}

void Diagram::SetDrawColorIndex(int number)
{
    if (page_)
        page_->SetDrawColor(page_->GetColor(number));
}

void Diagram::SetPenWidth(double width)
{
    if (page_)
        page_->SetPenWidth(metrics.lineHeight / std::sqrt(GetPageAspect()) * width / 2000);
}

void Diagram::DrawText(const std::string& text)
{
    if (page_)
        page_->TextOut(text);
}

double Diagram::MeasureText(const std::string& text) const
{
    return page_ ? page_->GetTextWidth(text) : 0;
}

void Diagram::TextMoveTo(double x, double y)
{
    if (page_)
        page_->MovePen(x, y);
}

double Diagram::TextRaise(double d)
{
    return page_ ? page_->ShiftBaseline(d) : d;
}

bool Diagram::SetFont(double factor, int minimumHeight)
{
    textScale_ = 1;
    return page_ && page_->SetFontSize(factor, minimumHeight, metrics);
}

double Diagram::SetTextScale(double factor)
{
    textScale_ = page_ ? page_->ScaleFont(factor) : factor;
    return textScale_;
}

double Diagram::SetTextAngle(double radians)
{
    textAngle_ = page_ ? page_->SetTextAngle(radians) : radians;
    return textAngle_;
}

int Diagram::ChangeFontStyle(int bits, int mode)
{
    return page_ ? page_->SetFontStyle(bits, mode) : 0;
}

int Diagram::SetCharset(int kind)
{
    const int previous = page_ ? page_->SetCharset(kind) : charset_;
    if (kind >= 1 && kind <= 3)
        charset_ = kind;
    return previous;
}

int Diagram::GetMetric(int code) const
{
    return page_ ? page_->GetMetric(code) : 0;
}

void Diagram::DrawSymbol(const SymbolShape& shape, double rx, double ry, double cx, double cy, bool fill)
{
    if (page_)
        page_->DrawSymbol(shape, rx, ry, cx, cy, fill);
}

void Diagram::SetOutputEnabled(bool on)
{
    measuring_ = !on;
    if (page_)
        page_->SetOutputEnabled(on ? 1 : 0);
}

double Diagram::GetPageAspect() const
{
    if (page_ && page_->Aspect() > 0)
        return page_->Aspect();
    return s.pageAspect > 0 ? s.pageAspect : 1;
}

void Diagram::SelectAxisPen()
{
    SetDrawColor(s.axisColor);
    SetPenWidth(s.axisLineWidth);
}

void Diagram::SelectGridPen()
{
    SetDrawColor(s.gridColor);
    SetPenWidth(s.gridLineWidth);
}

void Diagram::DrawRectOutline(const DiagRect& r)
{
    MoveTo(r.x0, r.y0);
    LineTo(r.x1, r.y0);
    LineTo(r.x1, r.y1);
    LineTo(r.x0, r.y1);
    LineTo(r.x0, r.y0);
}
