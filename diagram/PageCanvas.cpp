// The drawing on a page: the cached pen, brush and font, the device
// position that lines and texts share, and the primitives, each mapped and
// rounded through the page's device mapping.
#include "diagram/PageCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "diagram/DeviceMapping.h"
#include "diagram/DiagramDrawing.h"
#include "diagram/PageSettings.h"

namespace {

// For values the caller has already rounded with floor; sizes that still have a fraction go
// through RoundSize instead.
int32_t ToDev(double v)
{
    return DeviceMapping::ClampToDevice(v);
}

int32_t RoundSize(double v)
{
    return DeviceMapping::RoundToDevice(v);
}

// Turns radians into tenths of a degree, the unit of the font angle: a quarter turn gives 900.
constexpr double kTenthsPerRadian = 1800 / std::numbers::pi;
constexpr double kRound = DeviceMapping::kRound;

}  // namespace

PageCanvas::PageCanvas(const PageSettings& settings, const DeviceMapping& mapping) : settings_(settings), map_(mapping)
{
    drawColor_ = settings_.Palette().GetColor(0);
    MakePen();
    MakeBrush();
}

// A new surface knows neither the font nor the position, so both are marked to be sent again
// before their next use. Pen and brush are not sent here; they reach the surface with the next
// MakePen and MakeBrush.
void PageCanvas::SetDevice(DrawSurface* dc, DrawSurface* measure)
{
    dc_ = dc;
    measure_ = dc ? measure : nullptr;
    fontMade_ = false;
    cpStale_ = true;
}

void PageCanvas::MappingChanged()
{
    // Makes the next SetFillColor send its brush even for an unchanged colour. Until then FillRect
    // draws nothing.
    brushMade_ = false;
    if (drawColor_ != 0)
        drawColor_ = 0;
    MakePen();
    fontMade_ = false;
}

void PageCanvas::ResetText()
{
    fontHeightPx_ = 5;
    fontHeightPage_ = 0.01;
    fontStyle_ = 0;
    charset_ = 0;
    fontMade_ = false;
}

// ---- pen, brush and font

void PageCanvas::MakePen()
{
    if (dc_)
        dc_->SetPen(drawColor_, penWidthPx_, drawColor_ == PageSettings::kNone);
}

void PageCanvas::MakeBrush()
{
    brushMade_ = true;
    if (dc_)
        dc_->SetBrush(fillColor_);
}

// Called just before text is drawn or measured, so any number of style, size and angle changes
// costs one font selection. Both surfaces get the same font, or measured widths would not fit the
// drawn text.
void PageCanvas::SelectFont()
{
    SurfaceFont f;
    f.height = fontHeightPx_;
    f.angle = ToDev(std::floor(textAngle_ * kTenthsPerRadian + 0.5));
    f.weight = fontStyle_ & 1 ? 700 : 400;
    f.italic = fontStyle_ & 2;
    f.strikeOut = fontStyle_ & 4;
    f.underline = fontStyle_ & 8;
    f.charset = charset_;
    f.face = settings_.GetPageFontRaw().face;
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

void PageCanvas::SyncPosition()
{
    // Moves are merely noted in cpX_ and cpY_ and sent when a line needs them, so a run of moves
    // costs one call. The caller must have checked that there is a surface.
    if (cpStale_) {
        dc_->MoveTo(cpX_, cpY_);
        cpStale_ = false;
    }
}

void PageCanvas::MoveTo(double x, double y, bool relative)
{
    if (!dc_)
        return;
    if (relative)
        x += curX_, y += curY_;
    curX_ = x, curY_ = y;
    cpX_ = map_.DevX(x), cpY_ = map_.DevY(y);
    cpStale_ = true;
}

void PageCanvas::LineTo(double x, double y, bool relative)
{
    if (!Drawing())
        return;
    if (relative)
        x += curX_, y += curY_;
    curX_ = x, curY_ = y;
    // Has to come before cpX_ and cpY_ take the new end, as the surface must first stand at the
    // line's start. After the line it stands at the end, so a following line needs no move.
    SyncPosition();
    cpX_ = map_.DevX(x), cpY_ = map_.DevY(y);
    dc_->LineTo(cpX_, cpY_);
}

// Moves the device position but not curX_ and curY_. After MoveTo(0.2, 0.2) and MovePen(0.5, 0.5),
// a relative line by (0.1, 0) starts at the device point of (0.5, 0.5) and ends at (0.3, 0.2).
void PageCanvas::MovePen(double x, double y)
{
    if (!dc_)
        return;
    cpX_ = map_.DevX(x), cpY_ = map_.DevY(y);
    cpStale_ = true;
}

void PageCanvas::DrawPolygon(const double* xy, int n, bool fill)
{
    if (!Drawing() || n <= 0)
        return;
    // One point more than the corners: the outline repeats the first corner to close itself, while
    // a filled polygon takes just n points.
    std::vector<DevPoint> p(static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; ++i)
        p[i] = map_.Dev(xy[2 * i], xy[2 * i + 1]);
    if (fill) {
        dc_->Polygon(p.data(), n, false);
    } else {
        p[n] = p[0];
        dc_->Polyline(p.data(), n + 1);
    }
    cpStale_ = true;
}

void PageCanvas::FillRect(double x1, double y1, double x2, double y2)
{
    if (!Drawing() || !brushMade_)
        return;
    // Device y grows downwards, so the lower page edge has the larger device value; sorting gives
    // the surface ordered corners whichever way they were passed.
    const int32_t a = map_.DevX(x1), b = map_.DevY(y1), c = map_.DevX(x2), d = map_.DevY(y2);
    dc_->FillRect(std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d));
}

void PageCanvas::SetDrawColor(uint32_t color)
{
    if (color == drawColor_)
        return;
    drawColor_ = color;
    MakePen();
}

void PageCanvas::SetFillColor(uint32_t color)
{
    // Converted before the comparison because fillColor_ holds converted colours.
    color = settings_.OpaqueColor(color);
    if (color == fillColor_ && brushMade_)
        return;
    fillColor_ = color;
    MakeBrush();
}

void PageCanvas::SetShadedFillColor(uint32_t color, const double* factors)
{
    color = settings_.OpaqueColor(color);
    if (factors) {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            // Each byte is scaled by its own factor, lowest byte first, cut to a whole number and
            // held within 0 to 255. 0x804020 with the factors 0.5, 1.5 and 2 gives 0x10, 0x60 and
            // 256 held at 0xFF, so 0xFF6010.
            const double v = std::trunc(((color >> (8 * c)) & 0xFF) * factors[c]);
            const uint32_t part = v >= 255 ? 255u : v > 0 ? static_cast<uint32_t>(v) : 0u;
            out |= part << (8 * c);
        }
        color = out;
    }
    SetFillColor(color);
}

void PageCanvas::SetPenWidth(double w)
{
    // Aspect 0.64, ScaleY 1000 and w = 0.002 give 0.8 * 2 = 1.6, rounded to 2 pixels. The lower
    // bound of 1 keeps lines of width 0 visible.
    const int32_t px = std::max(1, std::abs(RoundSize(std::sqrt(map_.Aspect()) * w * map_.ScaleY())));
    if (px == penWidthPx_)
        return;
    penWidthPx_ = px;
    MakePen();
}

void PageCanvas::TextOut(const std::string& text)
{
    if (!Drawing() || drawColor_ == PageSettings::kNone)
        return;
    SelectFont();
    const int32_t advance = dc_->Text(cpX_, cpY_, text, drawColor_);
    // The position advances along the baseline, so the next text joins on at any angle. With an
    // advance of 40 at a quarter turn, x stays and y falls by 40, which is upwards on the device.
    cpX_ = ToDev(cpX_ + std::floor(advance * std::cos(textAngle_) + 0.5));
    cpY_ = ToDev(cpY_ - std::floor(advance * std::sin(textAngle_) + 0.5));
    cpStale_ = true;
}

double PageCanvas::GetTextWidth(const std::string& text)
{
    if (drawColor_ == PageSettings::kNone || !(map_.ScaleX() > 0))
        return 0;
    if (dc_) {
        SelectFont();
        int32_t w = 0;
        if ((measure_ ? measure_ : dc_)->GetTextWidth(text, w))
            return w / map_.ScaleX();
    }
    // Reached without a surface or when measuring fails: 0.45 of the font height per character,
    // UTF-8 continuation bytes not counted. Five characters at 20 pixels and ScaleX 1000 give
    // 0.045.
    size_t chars = 0;
    for (unsigned char c : text)
        chars += (c & 0xC0) != 0x80;
    return static_cast<double>(chars) * fontHeightPx_ * 0.45 / map_.ScaleX();
}

bool PageCanvas::SetFontSize(double factor, int points, DiagTextMetrics& out)
{
    // Tenths of a point; the page font's height acts as a lower bound. 12 points give 120, times
    // 0.03527778 mm is 4.23 mm, or about 0.014 of a page 297 mm high.
    const double t = std::max(points * 10.0, static_cast<double>(settings_.GetPageFontRaw().height));
    fontHeightPage_ = t * factor * 0.03527778 / map_.PageHeightMM();
    fontHeightPx_ = std::max(1, RoundSize(std::fabs(fontHeightPage_ * map_.ScaleY())));
    SurfaceFontMetrics tm;
    if (dc_ && map_.ScaleY() > 0) {
        SelectFont();
        if ((measure_ ? measure_ : dc_)->GetFontMetrics(tm)) {
            out.characterHeight = (tm.height - tm.internalLeading) / map_.ScaleY();
            // From here on the measured character height replaces the requested one, so
            // ShiftBaseline and ScaleFont work from the font the surface really chose.
            fontHeightPage_ = out.characterHeight;
            out.lineHeight = (tm.height + tm.externalLeading) / map_.ScaleY();
            out.descent = tm.descent / map_.ScaleY();
            out.internalLeading = tm.internalLeading / map_.ScaleY();
            out.digitWidth = drawColor_ == PageSettings::kNone ? 0 : GetTextWidth("0");
            return true;
        }
    }
    // The estimates fill out completely too; the result false tells the caller that nothing was
    // measured.
    const double h = fontHeightPage_;
    out.characterHeight = h;
    out.lineHeight = 1.25 * h;
    out.digitWidth = map_.Aspect() != 0 ? 0.6 * h / map_.Aspect() : 0;
    out.descent = 0.15 * h;
    out.internalLeading = 0.1 * h;
    return false;
}

// Leaves fontHeightPage_ alone, so factors refer to the size last set and do not add up: 0.5 twice
// is still half. The result is the factor reached after rounding: 15 pixels times 0.65 become 10,
// which returns 0.667.
double PageCanvas::ScaleFont(double factor)
{
    const double h = std::fabs(fontHeightPage_ * map_.ScaleY());
    fontHeightPx_ = std::max(1, RoundSize(h * factor));
    return h != 0 ? fontHeightPx_ / h : factor;
}

// op 0 clears the bits, 1 sets them, 2 toggles them, and other values change nothing. The result
// tells which of the given bits were set before.
int32_t PageCanvas::SetFontStyle(int32_t bits, int op)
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

int PageCanvas::SetCharset(int kind)
{
    // The previous kind can be passed back to restore the charset. An unlisted charset gives 0,
    // which as a kind changes nothing.
    const int previous = charset_ == 0 ? 1 : charset_ == 161 ? 2 : charset_ == 2 ? 3 : 0;
    if (kind == 1)
        charset_ = 0;
    else if (kind == 2)
        charset_ = 161;
    else if (kind == 3)
        charset_ = 2;
    return previous;
}

double PageCanvas::SetTextAngle(double a)
{
    if (a != textAngle_ && std::isfinite(a))
        textAngle_ = std::floor(a * kTenthsPerRadian + 0.5) / kTenthsPerRadian;
    return textAngle_;
}

double PageCanvas::ShiftBaseline(double f)
{
    if (!dc_)
        return f;
    // Shifts across the baseline by f character heights. At angle 0, f = 0.5 with a height of 0.02
    // and ScaleY 1000 moves the position 10 pixels up. The height is a fraction of the page
    // height, hence the division by Aspect for x.
    const double d = f * fontHeightPage_;
    cpX_ = ToDev(cpX_ - std::floor(std::sin(textAngle_) * d / map_.Aspect() * map_.ScaleX() + 0.5));
    cpY_ = ToDev(cpY_ - std::floor(std::cos(textAngle_) * d * map_.ScaleY() + 0.5));
    cpStale_ = true;
    return f;
}

void PageCanvas::PolygonAt(const SymbolShape& shape, double rx, double ry, double cx, double cy, bool fill)
{
    const int n = shape.count;
    DevPoint local[6];
    std::vector<DevPoint> heap;
    DevPoint* p = local;
    // Up to five corners and the closing point fit the local array; larger shapes go to the heap.
    if (n + 1 > 6) {
        heap.resize(static_cast<size_t>(n) + 1);
        p = heap.data();
    }
    for (int k = 0; k < n; ++k) {
        const double a = (shape.start + k * shape.step) * std::numbers::pi / 180;
        p[k] = {ToDev(map_.OriginX() + std::floor((std::cos(a) * rx + cx) * map_.ScaleX() + kRound)),
                ToDev(map_.OriginY() - std::floor((std::sin(a) * ry + cy) * map_.ScaleY() + kRound))};
    }
    // Five corners may form a star whose sides cross, and the winding rule fills its middle too.
    const bool winding = fill && n == 5;
    if (winding && drawColor_ != PageSettings::kNone && drawColor_ != fillColor_) {
        // The outer half of a line twice as wide stays as the outline.
        p[n] = p[0];
        // The outline is drawn before the fill, which then covers the lines crossing inside the
        // star.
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

void PageCanvas::DrawSymbol(const SymbolShape& shape, double rx, double ry, double cx, double cy, bool fill)
{
    if (!Drawing())
        return;
    cpStale_ = true;
    const int32_t X = map_.DevX(cx), Y = map_.DevY(cy);
    if (shape.count < 0) {
        // A negative count means strokes through the centre, each giving two arms: -2 with start 0
        // and step 90 draws a level and an upright stroke, a plus sign.
        const int n = std::min(-shape.count, 360);
        for (int k = 0; k < n; ++k) {
            const double a = (shape.start + k * shape.step) * std::numbers::pi / 180;
            const int32_t w = ToDev(std::floor(rx * map_.ScaleX() * std::cos(a) + kRound));
            const int32_t v = ToDev(std::floor(std::sin(a) * ry * map_.ScaleY() + kRound));
            dc_->MoveTo(X - w, Y + v);
            dc_->LineTo(X + w, Y - v);
            dc_->LineTo(X + w, Y - v);
        }
        return;
    }
    if (shape.count == 0) {
        const int32_t w = RoundSize(map_.ScaleX() * rx), h = RoundSize(map_.ScaleY() * ry);
        // With a radius of 2 pixels or less, a hexagon of 0.7 times the size takes the ellipse's
        // place.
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

void PageCanvas::DrawBox3D(const BoxGeometry& g, uint32_t color, bool fill)
{
    if (!Drawing() || (!fill && color == PageSettings::kNone))
        return;
    const double cx = g.cx, hw = g.hw, dx = g.dx, dy = g.dy;
    // Corners 0 to 3 lie at y1 and 4 to 7 at y2, in the same order around the box; 0, 1, 4 and 5
    // are on the side shifted by -dx, -dy.
    const DevPoint c[8] = {
        map_.Dev(cx - hw - dx, g.y1 - dy), map_.Dev(cx + hw - dx, g.y1 - dy), map_.Dev(cx + hw + dx, g.y1 + dy),
        map_.Dev(cx - hw + dx, g.y1 + dy), map_.Dev(cx - hw - dx, g.y2 - dy), map_.Dev(cx + hw - dx, g.y2 - dy),
        map_.Dev(cx + hw + dx, g.y2 + dy), map_.Dev(cx - hw + dx, g.y2 + dy),
    };
    static constexpr int kSilhouette[4][7] = {
        {0, 1, 2, 6, 7, 4, 5},   // dy > 0, dx > 0 (the last: the inner corner)
        {3, 0, 1, 5, 6, 7, 4},   // dy > 0, dx <= 0
        {3, 2, 6, 5, 4, 0, 1},   // dy <= 0, dx > 0
        {2, 1, 5, 4, 7, 3, 0},   // dy <= 0, dx <= 0
    };
    // The signs of dx and dy decide which faces show. With both positive the outline is 0, 1, 2,
    // 6, 7, 4, the inner corner is 5, where the three visible faces meet, and corner 3 is hidden.
    const int* k = kSilhouette[(dy > 0 ? 0 : 2) + (dx > 0 ? 0 : 1)];
    DevPoint s[6];
    for (int j = 0; j < 6; ++j)
        s[j] = c[k[j]];
    const DevPoint i = c[k[6]];
    const bool temporary = color != drawColor_;
    // Edges in the fill colour would not stand out, so they get no pen. drawColor_ keeps its value
    // throughout, which lets MakePen restore the pen at the end.
    if (color == PageSettings::kNone || (fill && color == fillColor_))
        dc_->SetPen(0, 1, true);
    else if (temporary)
        dc_->SetPen(color, penWidthPx_, false);
    if (fill) {
        dc_->Polygon(s, 6, false);
        const DevPoint a[3] = {s[1], i, s[3]}, b[2] = {s[5], i};
        dc_->Polyline(a, 3);
        dc_->Polyline(b, 2);
    } else {
        // The outline polyline is left open, so the second line begins at s[0] to close it before
        // running on to the inner corner. The filled polygon closes itself and needs just the edge
        // from s[5].
        const DevPoint a[3] = {s[1], i, s[3]}, b[3] = {s[0], s[5], i};
        dc_->Polyline(s, 6);
        dc_->Polyline(a, 3);
        dc_->Polyline(b, 3);
    }
    if (temporary || color == PageSettings::kNone || (fill && color == fillColor_))
        MakePen();
    cpStale_ = true;
}
