// The page a diagram is drawn on, without a window: the page settings
// (paper, palette, page font, number characters, aspect mode), the mapping
// of page coordinates (0..1, y up) onto the device of the current paint or
// print job with its rounding (positions floor(v * s + 0.49999971), sizes
// floor(v + 0.5)), the cached pen, brush and font, and the drawing
// primitives through which a diagram draws.
#include "diagram/PageMapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "diagram/Diagram.h"

int32_t PageMapping::captureRange_ = -1;
int32_t PageMapping::hitTolerance_ = -1;

namespace {

// Device coordinates stay well inside int32 so sums of two never overflow;
// NaN goes to the low end.
constexpr double kDevLimit = 1 << 28;

int32_t ToDev(double v)
{
    if (!(v > -kDevLimit))
        return -static_cast<int32_t>(kDevLimit);
    if (v > kDevLimit)
        return static_cast<int32_t>(kDevLimit);
    return static_cast<int32_t>(v);
}

int32_t RoundSize(double v)
{
    return ToDev(std::floor(v + 0.5));
}

int32_t Trunc(double v)
{
    return ToDev(std::trunc(v));
}

constexpr double kTenthsPerRadian = 1800 / std::numbers::pi;

}  // namespace

PageMapping::PageMapping(const char* name)
{
    if (name)
        name_.assign(name, std::min<size_t>(std::char_traits<char>::length(name), 79));
    drawColor_ = palette_.GetColor(0);
    MakePen();
    MakeBrush();
}

PageMapping::~PageMapping() = default;

void PageMapping::ResetPageSettings()
{
    name_.clear();
    pageFont_ = PageFont();
    fontHeightPx_ = 5;
    fontHeightPage_ = 0.01;
    fontStyle_ = 0;
    charset_ = 0;
    paperColor = kNone;
    paperWidth = 297;
    paperHeight = 210;
    fnamePrnPos = 1;
    decimalChar = 0;
    multiplChar = 0;
    pageValue = 100;
    palette_.SetDefaults();
    ReleaseFont();
}

bool PageMapping::SetPalette(const ColorPalette* palette)
{
    if (!palette || !palette->Differs(palette_))
        return false;
    palette_ = *palette;
    return true;
}

bool PageMapping::SetPaletteEntry(int index, uint32_t color)
{
    if (index >= 0 && index < ColorPalette::kSize && palette_.GetColor(index) == color)
        return false;
    palette_.SetColor(index, color);
    return true;
}

uint32_t PageMapping::GetColor(int number) const
{
    if (number <= 0)
        return kNone;
    return palette_.GetColor((number - 1) % ColorPalette::kSize);
}

PageFont PageMapping::GetPageFont(int unit) const
{
    PageFont f = pageFont_;
    if (unit == 0)
        f.height = ToDev(std::floor(f.height / -720.0 * ScreenLogPixelsY() + 0.5));
    else if (unit == 1)
        f.height = ToDev(std::floor(f.height / 10.0 + 0.5));
    return f;
}

void PageMapping::SetPageFont(const PageFont& font, int unit)
{
    pageFont_ = font;
    const int64_t dpi = std::max(1, ScreenLogPixelsY());
    const int64_t h = font.height;
    // MulDiv rounds to the nearest integer.
    const auto mulDiv = [dpi](int64_t v, int64_t m) {
        const int64_t p = v * m;
        return static_cast<int32_t>((p >= 0 ? p + dpi / 2 : p - dpi / 2) / dpi);
    };
    if (unit == 0)
        pageFont_.height = h < 0 ? mulDiv(h, -720) : mulDiv(h, 540);
    else if (unit == 1)
        pageFont_.height = static_cast<int32_t>(std::clamp<int64_t>(h * 10, INT32_MIN, INT32_MAX));
    ReleaseFont();
    PageChanged();
}

void PageMapping::GetPaperSize(double out[4], bool withPrinter) const
{
    out[0] = paperWidth;
    out[1] = paperHeight;
    out[2] = out[3] = 0;
    double mx = 0, my = 0;
    bool landscape = false;
    if (!withPrinter || !PrinterMargins(mx, my, landscape))
        return;
    if (landscape != (paperWidth / paperHeight > 1))
        std::swap(mx, my);
    out[2] = mx * paperWidth;
    out[3] = my * paperHeight;
}

double PageMapping::GetDeviceMetric(DrawSurface* surface, int code) const
{
    DrawSurface* s = surface ? surface : dc_;
    if (!s)
        return 0;
    const SurfaceMetrics m = s->Metrics();
    const bool vertical = (code & 8) != 0;
    const double printable = vertical ? m.vertSizeMM : m.horzSizeMM;
    const double offset = vertical ? m.physicalOffsetY : m.physicalOffsetX;
    const double physical = vertical ? m.physicalHeight : m.physicalWidth;
    const bool printer = s->Kind() == SurfaceKind::Printer && physical > 0;
    switch (code & 7) {
    case 0: return printable;
    case 1: return printer ? printable * (1 + 2 * offset / physical) : printable;
    case 2: return printer ? printable * offset / physical : 0;
    case 3: return printer ? offset / physical : 0;
    default: return printable;
    }
}

int32_t PageMapping::GetMetric(int code) const
{
    const int32_t range = captureRange_ >= 0 ? captureRange_ : 10;
    const int32_t tolerance = hitTolerance_ >= 0 ? hitTolerance_ : 10;
    // The device mapping is the identity: page pixels are device units.
    const int32_t w = std::max(1, Trunc(scaleX_)), h = std::max(1, Trunc(scaleY_));
    switch (code) {
    case 0: return dc_ && dc_->Kind() == SurfaceKind::Metafile ? 1 : 0;
    case 1: return tolerance;
    case 2: return w;
    case 3: return h;
    case 4: return range * 1000 / w;
    case 5: return range * 1000 / h;
    case 6: return tolerance * 1000 / w;
    case 7: return tolerance * 1000 / h;
    case 8: case 9: return 3;
    default: return 0;
    }
}

void PageMapping::SetDevice(DrawSurface* dc, DrawSurface* measure)
{
    dc_ = dc;
    measure_ = dc ? measure : nullptr;
    fontMade_ = false;
    cpStale_ = true;
}

void PageMapping::ReleaseDCObjects()
{
    fontMade_ = false;
}

// ---- mapping

bool PageMapping::SetupPage(const DevRect& r, const DevRect* second)
{
    pageHeightPx_ = r.bottom - r.top;
    scaleY_ = pageHeightPx_;
    originY_ = r.bottom;
    pageWidthPx_ = r.right - r.left;
    scaleX_ = pageWidthPx_;
    originX_ = r.left;
    const SurfaceMetrics m = dc_ ? dc_->Metrics() : SurfaceMetrics();
    if (!dc_ || dc_->Kind() != SurfaceKind::Printer || m.physicalWidth <= 0 || m.physicalHeight <= 0) {
        pageHeightMM_ = paperHeight;
    } else {
        // The page covers the whole sheet, not only its printable part.
        const double mx = static_cast<double>(m.physicalOffsetX) / m.physicalWidth;
        const double my = static_cast<double>(m.physicalOffsetY) / m.physicalHeight;
        pageHeightMM_ = m.vertSizeMM * (1 + 2 * my);
        if (mx < 0.5 && my < 0.5) {
            scaleX_ /= 1 - 2 * mx;
            scaleY_ /= 1 - 2 * my;
            originY_ += Trunc(my * scaleY_);
            originX_ -= Trunc(mx * scaleX_);
            if (second && r.right != r.left && r.bottom != r.top) {
                scaleX_ = scaleX_ * (second->right - second->left) / (r.right - r.left);
                scaleY_ = scaleY_ * (second->bottom - second->top) / (r.bottom - r.top);
                originX_ = Trunc((second->left - r.left) / (1 - 2 * mx)) + originX_;
                originY_ = originY_ - Trunc((second->top - r.top) / (1 - 2 * my));
                pageHeightMM_ = pageHeightMM_ * (second->bottom - second->top) / (r.bottom - r.top);
            }
        }
    }
    mappingValid_ = true;
    aspect_ = aspectMode < AM_FitPage ? (scaleY_ != 0 ? scaleX_ / scaleY_ : 1) : paperWidth / paperHeight;
    ReleaseBrush();
    if (drawColor_ != 0)
        drawColor_ = 0;
    MakePen();
    fontMade_ = false;
    return pageWidthPx_ > 2 && pageHeightPx_ > 2;
}

void PageMapping::FitAspect()
{
    const double c = scaleX_ != 0 ? scaleY_ * aspect_ / scaleX_ : 1;
    if (c > 1.0001) {
        scaleY_ /= c;
        pageHeightPx_ = ToDev(std::floor(pageHeightPx_ / c + 0.5));
    }
    originX_ = 0;
    originY_ = pageHeightPx_;
    if (c < 0.999)
        scaleX_ *= c;
}

void PageMapping::ScalePage(double fx, double fy)
{
    originX_ = 0;
    originY_ = pageHeightPx_;
    scaleX_ *= fx;
    scaleY_ *= fy;
}

void PageMapping::SetPageOrigin(double x, double y)
{
    originX_ = -RoundSize(x * scaleX_);
    originY_ = RoundSize(y * scaleY_) + pageHeightPx_;
}

void PageMapping::AutoLayout(Diagram& d, int points, int flags)
{
    if (!mappingValid_) {
        scaleX_ = 300;
        aspect_ = paperWidth / paperHeight;
        scaleY_ = 300 / aspect_;
    }
    pageFont_.height = points > 0 ? points * 10 : std::abs(RoundSize(50000 / scaleY_)) + 50;
    ReleaseFont();
    double left = 20 / scaleX_ + 0.04, bottom = 20 / scaleY_ + 0.02;
    if (!(flags & 2))
        left += 0.03;
    if (!(flags & 1))
        bottom += 0.03;
    d.SetPosition(left, bottom);
    double width, height, depth = 0;
    if (d.Type() == DT_2D) {
        width = 0.95 - left;
        height = 0.95 - bottom;
    } else {
        width = 0.7 - left;
        height = 0.75 - bottom;
        depth = d.Type() == DT_Contour ? 0.39 : 0.3;
    }
    if (!(flags & 8))
        width -= 0.04;
    if (!(flags & 4))
        height -= 0.03;
    d.SetSize(width, height, depth);
}

void PageMapping::DeviceToPage(int32_t xDev, int32_t yDev, double& x, double& y) const
{
    x = (xDev - originX_) / scaleX_;
    y = (originY_ - yDev) / scaleY_;
}

int32_t PageMapping::DevX(double x) const
{
    return ToDev(originX_ + std::floor(x * scaleX_ + kRound));
}

int32_t PageMapping::DevY(double y) const
{
    return ToDev(originY_ - std::floor(y * scaleY_ + kRound));
}

// ---- pen, brush and font

void PageMapping::MakePen()
{
    if (dc_)
        dc_->SetPen(drawColor_, penWidthPx_, drawColor_ == kNone);
}

void PageMapping::MakeBrush()
{
    brushMade_ = true;
    if (dc_)
        dc_->SetBrush(fillColor_);
}

void PageMapping::SelectFont()
{
    SurfaceFont f;
    f.height = fontHeightPx_;
    f.angle = ToDev(std::floor(textAngle_ * kTenthsPerRadian + 0.5));
    f.weight = fontStyle_ & 1 ? 700 : 400;
    f.italic = fontStyle_ & 2;
    f.strikeOut = fontStyle_ & 4;
    f.underline = fontStyle_ & 8;
    f.charset = charset_;
    f.face = pageFont_.face;
    if (fontMade_ && f == font_)
        return;
    font_ = f;
    fontMade_ = true;
    if (dc_)
        dc_->SetFont(f);
    if (measure_)
        measure_->SetFont(f);
}

// ---- primitives

void PageMapping::SyncPosition()
{
    if (cpStale_) {
        dc_->MoveTo(cpX_, cpY_);
        cpStale_ = false;
    }
}

void PageMapping::MoveTo(double x, double y, bool relative)
{
    if (!dc_)
        return;
    if (relative)
        x += curX_, y += curY_;
    curX_ = x, curY_ = y;
    cpX_ = DevX(x), cpY_ = DevY(y);
    cpStale_ = true;
}

void PageMapping::LineTo(double x, double y, bool relative)
{
    if (!Drawing())
        return;
    if (relative)
        x += curX_, y += curY_;
    curX_ = x, curY_ = y;
    SyncPosition();
    cpX_ = DevX(x), cpY_ = DevY(y);
    dc_->LineTo(cpX_, cpY_);
}

void PageMapping::MovePen(double x, double y)
{
    if (!dc_)
        return;
    cpX_ = DevX(x), cpY_ = DevY(y);
    cpStale_ = true;
}

void PageMapping::DrawPolygon(const double* xy, int n, bool fill)
{
    if (!Drawing() || n <= 0)
        return;
    std::vector<DevPoint> p(static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; ++i)
        p[i] = Dev(xy[2 * i], xy[2 * i + 1]);
    if (fill) {
        dc_->Polygon(p.data(), n, false);
    } else {
        p[n] = p[0];
        dc_->Polyline(p.data(), n + 1);
    }
    cpStale_ = true;
}

void PageMapping::FillRect(double x1, double y1, double x2, double y2)
{
    if (!Drawing() || !brushMade_)
        return;
    const int32_t a = DevX(x1), b = DevY(y1), c = DevX(x2), d = DevY(y2);
    dc_->FillRect(std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d));
}

void PageMapping::SetDrawColor(uint32_t color)
{
    if (color == drawColor_)
        return;
    drawColor_ = color;
    MakePen();
}

void PageMapping::SetFillColor(uint32_t color)
{
    if (color == kNone)
        color = paperColor != kNone ? paperColor : backColor_;
    if (color == fillColor_ && brushMade_)
        return;
    fillColor_ = color;
    MakeBrush();
}

void PageMapping::SetShadedFillColor(uint32_t color, const double* factors)
{
    if (color == kNone)
        color = paperColor != kNone ? paperColor : backColor_;
    if (factors) {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const double v = std::trunc(((color >> (8 * c)) & 0xFF) * factors[c]);
            const uint32_t part = v >= 255 ? 255u : v > 0 ? static_cast<uint32_t>(v) : 0u;
            out |= part << (8 * c);
        }
        color = out;
    }
    SetFillColor(color);
}

void PageMapping::SetPenWidth(double w)
{
    const int32_t px = std::max(1, std::abs(RoundSize(std::sqrt(aspect_) * w * scaleY_)));
    if (px == penWidthPx_)
        return;
    penWidthPx_ = px;
    MakePen();
}

void PageMapping::TextOut(const std::string& text)
{
    if (!Drawing() || drawColor_ == kNone)
        return;
    SelectFont();
    const int32_t advance = dc_->Text(cpX_, cpY_, text, drawColor_);
    cpX_ = ToDev(cpX_ + std::floor(advance * std::cos(textAngle_) + 0.5));
    cpY_ = ToDev(cpY_ - std::floor(advance * std::sin(textAngle_) + 0.5));
    cpStale_ = true;
}

double PageMapping::GetTextWidth(const std::string& text)
{
    if (drawColor_ == kNone || !(scaleX_ > 0))
        return 0;
    if (dc_) {
        SelectFont();
        int32_t w = 0;
        if ((measure_ ? measure_ : dc_)->GetTextWidth(text, w))
            return w / scaleX_;
    }
    size_t chars = 0;
    for (unsigned char c : text)
        chars += (c & 0xC0) != 0x80;
    return static_cast<double>(chars) * fontHeightPx_ * 0.45 / scaleX_;
}

bool PageMapping::SetFontSize(double factor, int points, DiagTextMetrics& out)
{
    const double t = std::max(points * 10.0, static_cast<double>(pageFont_.height));
    fontHeightPage_ = t * factor * 0.03527778 / pageHeightMM_;
    fontHeightPx_ = std::max(1, RoundSize(std::fabs(fontHeightPage_ * scaleY_)));
    SurfaceFontMetrics tm;
    if (dc_ && scaleY_ > 0) {
        SelectFont();
        if ((measure_ ? measure_ : dc_)->GetFontMetrics(tm)) {
            out.characterHeight = (tm.height - tm.internalLeading) / scaleY_;
            fontHeightPage_ = out.characterHeight;
            out.lineHeight = (tm.height + tm.externalLeading) / scaleY_;
            out.descent = tm.descent / scaleY_;
            out.internalLeading = tm.internalLeading / scaleY_;
            out.digitWidth = drawColor_ == kNone ? 0 : GetTextWidth("0");
            return true;
        }
    }
    const double h = fontHeightPage_;
    out.characterHeight = h;
    out.lineHeight = 1.25 * h;
    out.digitWidth = aspect_ != 0 ? 0.6 * h / aspect_ : 0;
    out.descent = 0.15 * h;
    out.internalLeading = 0.1 * h;
    return false;
}

double PageMapping::ScaleFont(double factor)
{
    const double h = std::fabs(fontHeightPage_ * scaleY_);
    fontHeightPx_ = std::max(1, RoundSize(h * factor));
    return h != 0 ? fontHeightPx_ / h : factor;
}

int32_t PageMapping::SetFontStyle(int32_t bits, int op)
{
    const int32_t old = fontStyle_;
    if (op == 0)
        fontStyle_ &= ~bits;
    else if (op == 1)
        fontStyle_ |= bits;
    else if (op == 2)
        fontStyle_ ^= bits;
    return bits & old;
}

int PageMapping::SetCharset(int kind)
{
    const int previous = charset_ == 0 ? 1 : charset_ == 161 ? 2 : charset_ == 2 ? 3 : 0;
    if (kind == 1)
        charset_ = 0;
    else if (kind == 2)
        charset_ = 161;
    else if (kind == 3)
        charset_ = 2;
    return previous;
}

double PageMapping::SetTextAngle(double a)
{
    if (a != textAngle_ && std::isfinite(a))
        textAngle_ = std::floor(a * kTenthsPerRadian + 0.5) / kTenthsPerRadian;
    return textAngle_;
}

double PageMapping::ShiftBaseline(double f)
{
    if (!dc_)
        return f;
    const double d = f * fontHeightPage_;
    cpX_ = ToDev(cpX_ - std::floor(std::sin(textAngle_) * d / aspect_ * scaleX_ + 0.5));
    cpY_ = ToDev(cpY_ - std::floor(std::cos(textAngle_) * d * scaleY_ + 0.5));
    cpStale_ = true;
    return f;
}

void PageMapping::PolygonAt(const SymbolShape& shape, double rx, double ry, double cx, double cy, bool fill)
{
    const int n = shape.count;
    DevPoint local[6];
    std::vector<DevPoint> heap;
    DevPoint* p = local;
    if (n + 1 > 6) {
        heap.resize(static_cast<size_t>(n) + 1);
        p = heap.data();
    }
    for (int k = 0; k < n; ++k) {
        const double a = (shape.start + k * shape.step) * std::numbers::pi / 180;
        p[k] = {ToDev(originX_ + std::floor((std::cos(a) * rx + cx) * scaleX_ + kRound)),
                ToDev(originY_ - std::floor((std::sin(a) * ry + cy) * scaleY_ + kRound))};
    }
    const bool winding = fill && n == 5;
    if (winding && drawColor_ != kNone && drawColor_ != fillColor_) {
        // The outer half of a line twice as wide stays as the outline.
        p[n] = p[0];
        dc_->SetPen(drawColor_, 2 * penWidthPx_, false);
        dc_->Polyline(p, n + 1);
        dc_->SetPen(drawColor_, penWidthPx_, true);
        dc_->Polygon(p, n, true);
        MakePen();
    } else if (fill) {
        dc_->Polygon(p, n, winding);
    } else {
        p[n] = p[0];
        dc_->Polyline(p, n + 1);
    }
}

void PageMapping::DrawSymbol(const SymbolShape& shape, double rx, double ry, double cx, double cy, bool fill)
{
    if (!Drawing())
        return;
    cpStale_ = true;
    const int32_t X = DevX(cx), Y = DevY(cy);
    if (shape.count < 0) {
        const int n = std::min(-shape.count, 360);
        for (int k = 0; k < n; ++k) {
            const double a = (shape.start + k * shape.step) * std::numbers::pi / 180;
            const int32_t w = ToDev(std::floor(rx * scaleX_ * std::cos(a) + kRound));
            const int32_t v = ToDev(std::floor(std::sin(a) * ry * scaleY_ + kRound));
            dc_->MoveTo(X - w, Y + v);
            dc_->LineTo(X + w, Y - v);
            dc_->LineTo(X + w, Y - v);
        }
        return;
    }
    if (shape.count == 0) {
        const int32_t w = RoundSize(scaleX_ * rx), h = RoundSize(scaleY_ * ry);
        if (w > 2 && h > 2) {
            if (fill)
                dc_->Ellipse(X - w, Y - h, X + w, Y + h);
            else
                dc_->Arc(X - w, Y - h, X + w, Y + h, {X + w, Y}, {X + w, Y});
            return;
        }
        PolygonAt({6, 30, 60}, 0.7 * rx, 0.7 * ry, cx, cy, fill);
        return;
    }
    PolygonAt({std::min(shape.count, 360), shape.start, shape.step}, rx, ry, cx, cy, fill);
}

void PageMapping::DrawBox3D(const BoxGeometry& g, uint32_t color, bool fill)
{
    if (!Drawing() || (!fill && color == kNone))
        return;
    const double cx = g.cx, hw = g.hw, dx = g.dx, dy = g.dy;
    const DevPoint c[8] = {
        Dev(cx - hw - dx, g.y1 - dy), Dev(cx + hw - dx, g.y1 - dy), Dev(cx + hw + dx, g.y1 + dy),
        Dev(cx - hw + dx, g.y1 + dy), Dev(cx - hw - dx, g.y2 - dy), Dev(cx + hw - dx, g.y2 - dy),
        Dev(cx + hw + dx, g.y2 + dy), Dev(cx - hw + dx, g.y2 + dy),
    };
    static constexpr int kSilhouette[4][7] = {
        {0, 1, 2, 6, 7, 4, 5},   // dy > 0, dx > 0 (the last: the inner corner)
        {3, 0, 1, 5, 6, 7, 4},   // dy > 0, dx <= 0
        {3, 2, 6, 5, 4, 0, 1},   // dy <= 0, dx > 0
        {2, 1, 5, 4, 7, 3, 0},   // dy <= 0, dx <= 0
    };
    const int* k = kSilhouette[(dy > 0 ? 0 : 2) + (dx > 0 ? 0 : 1)];
    DevPoint s[6];
    for (int j = 0; j < 6; ++j)
        s[j] = c[k[j]];
    const DevPoint i = c[k[6]];
    const bool temporary = color != drawColor_;
    if (color == kNone || (fill && color == fillColor_))
        dc_->SetPen(0, 1, true);
    else if (temporary)
        dc_->SetPen(color, penWidthPx_, false);
    if (fill) {
        dc_->Polygon(s, 6, false);
        const DevPoint a[3] = {s[1], i, s[3]}, b[2] = {s[5], i};
        dc_->Polyline(a, 3);
        dc_->Polyline(b, 2);
    } else {
        const DevPoint a[3] = {s[1], i, s[3]}, b[3] = {s[0], s[5], i};
        dc_->Polyline(s, 6);
        dc_->Polyline(a, 3);
        dc_->Polyline(b, 3);
    }
    if (temporary || color == kNone || (fill && color == fillColor_))
        MakePen();
    cpStale_ = true;
}

int32_t PageMapping::RoundToDevice(double v)
{
    return RoundSize(v);
}

uint32_t ColorOnPage(const PageMapping* page, int number)
{
    return page ? page->GetColor(number) : PageMapping::kNone;
}

double AspectOnPage(const PageMapping* page, double lastAspect)
{
    if (page && page->Aspect() > 0)
        return page->Aspect();
    return lastAspect > 0 ? lastAspect : 1;
}
