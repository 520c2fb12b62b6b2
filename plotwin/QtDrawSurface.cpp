// The QPainter surface: GDI's conventions on Qt (line end pixels left out,
// right and bottom edges of filled rectangles excluded, text on its
// baseline turned counter-clockwise in tenths of a degree).
#include "plotwin/QtDrawSurface.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Larger glyphs only cost time: nothing of them fits on a page.
constexpr int kMaxPixelSize = 8000;
// When this many fonts are cached, Font() drops them all and starts again.
constexpr size_t kMaxFonts = 32;
// Runs of lines are drawn in polylines of at most this many points.
constexpr int kRunLength = 4096;

QPoint ToQPoint(const DevPoint& p)
{
    return {p.x, p.y};
}

}  // namespace

// The painter must be active and outlive the surface, whose destructor still draws. Between calls
// it holds pen_ and no brush; methods that need another pen or a fill put these back.
QtDrawSurface::QtDrawSurface(QPainter& painter, SurfaceKind kind, const SurfaceMetrics& metrics)
    : p_(painter), kind_(kind), metrics_(metrics)
{
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setBackgroundMode(Qt::TransparentMode);
    // A resolution of zero or less counts as not given and is taken from the painter's device.
    if (metrics_.logPixelsY <= 0 && p_.device())
        metrics_.logPixelsY = p_.device()->logicalDpiY();
    pen_ = QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p_.setPen(pen_);
    p_.setBrush(Qt::NoBrush);
}

QtDrawSurface::~QtDrawSurface()
{
    Flush();
}

SurfaceMetrics QtDrawSurface::PrinterMetrics(QPrinter& printer)
{
    SurfaceMetrics m;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // The casts cut off fractions of a device pixel. The offsets are the unprintable margin at the
    // left and top: a page starting 141.7 pixels into the paper gives 141.
    m.physicalWidth = static_cast<int32_t>(paper.width());
    m.physicalHeight = static_cast<int32_t>(paper.height());
    m.physicalOffsetX = static_cast<int32_t>(page.left() - paper.left());
    m.physicalOffsetY = static_cast<int32_t>(page.top() - paper.top());
    m.horzSizeMM = printer.widthMM();
    m.vertSizeMM = printer.heightMM();
    m.logPixelsY = printer.logicalDpiY();
    return m;
}

QString QtDrawSurface::FamilyFor(const std::string& face)
{
    if (face.empty() || face == "Arial")
        return QStringLiteral("Liberation Sans");
    return QString::fromStdString(face);
}

void QtDrawSurface::Flush()
{
    // A single point is what LineTo carries over after a full run; no line has followed it, so
    // nothing is drawn.
    if (run_.size() > 1)
        p_.drawPolyline(run_);
    run_.clear();
}

void QtDrawSurface::SetPen(uint32_t color, int32_t width, bool null)
{
    // The collected lines still belong to the old pen and must be drawn before it changes. Widths
    // of 0 and 1 both give the thin pen, and widths above 65536 are cut to that.
    Flush();
    if (null) {
        pen_ = QPen(Qt::NoPen);
    } else if (width <= 1) {
        // A cosmetic pen takes the raster engine's fast path for thin lines.
        pen_ = QPen(ToQColor(color), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen_.setCosmetic(true);
    } else {
        // Wide solid pens of GDI have round ends and joins.
        pen_ = QPen(ToQColor(color), std::min(width, 1 << 16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }
    p_.setPen(pen_);
}

void QtDrawSurface::SetBrush(uint32_t color)
{
    Flush();
    // Only stored: Polygon and Ellipse hand it to the painter for their own call, FillRect passes
    // it along.
    brush_ = ToQColor(color);
}

void QtDrawSurface::SetFont(const SurfaceFont& font)
{
    // No flush, since lines don't use the font. Font() looks it up when text or metrics are next
    // needed.
    font_ = font;
}

// Tries the last font used, then the cache, then makes a new one. The entries are held by pointer,
// so current_ stays valid when the vector grows. Clearing a full cache ends every reference
// returned before; current_ is set again before it is read.
const QtDrawSurface::CachedFont& QtDrawSurface::Font()
{
    if (current_ && current_->key == font_)
        return *current_;
    for (const auto& f : fonts_) {
        if (f->key == font_)
            return *(current_ = f.get());
    }
    if (fonts_.size() >= kMaxFonts)
        fonts_.clear();
    QFont q(FamilyFor(font_.face));
    // Qt needs a pixel size above zero: a height of 0 becomes 1, and 20000 becomes 8000.
    q.setPixelSize(std::clamp(font_.height, 1, kMaxPixelSize));
    q.setWeight(font_.weight >= 700 ? QFont::Bold : QFont::Normal);
    q.setItalic(font_.italic);
    q.setUnderline(font_.underline);
    q.setStrikeOut(font_.strikeOut);
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferNoHinting);
    auto made = std::make_unique<CachedFont>(CachedFont{font_, q, QFontMetrics(q, p_.device())});
    current_ = made.get();
    fonts_.push_back(std::move(made));
    return *current_;
}

bool QtDrawSurface::GetFontMetrics(SurfaceFontMetrics& out)
{
    // A metafile has no font to measure here; false leaves the output untouched.
    if (kind_ == SurfaceKind::Metafile)
        return false;
    const QFontMetrics& m = Font().metrics;
    out.ascent = m.ascent();
    out.descent = m.descent();
    out.height = out.ascent + out.descent;
    // The part of the glyph height beyond the requested size: ascent 18 and descent 5 at size 20
    // leave 3.
    out.internalLeading = std::max(0, out.height - std::clamp(font_.height, 1, kMaxPixelSize));
    out.externalLeading = std::max(0, m.leading());
    return true;
}

bool QtDrawSurface::GetTextWidth(const std::string& text, int32_t& width)
{
    if (kind_ == SurfaceKind::Metafile)
        return false;
    width = Font().metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    return true;
}

void QtDrawSurface::MoveTo(int32_t x, int32_t y)
{
    // Ends the run; the next LineTo starts a new one at this position.
    Flush();
    position_ = {x, y};
}

void QtDrawSurface::LineTo(int32_t x, int32_t y)
{
    // A run begins at the current position, which other drawing calls leave alone. A line can
    // therefore continue after, say, a FillRect between two LineTo calls.
    if (run_.isEmpty())
        run_.append(position_);
    else if (position_ == QPoint(x, y))
        return;   // a line of no length adds nothing to the run
    run_.append({x, y});
    position_ = {x, y};
    // At 4096 points the run is drawn and its last point starts the next run, so the line goes on
    // without a gap.
    if (run_.size() >= kRunLength) {
        Flush();
        run_.append(position_);
    }
}

void QtDrawSurface::Polyline(const DevPoint* points, int n)
{
    Flush();
    QPolygon poly(n);
    for (int i = 0; i < n; ++i)
        poly[i] = ToQPoint(points[i]);
    p_.drawPolyline(poly);
}

void QtDrawSurface::Polygon(const DevPoint* points, int n, bool winding)
{
    Flush();
    QPolygon poly(n);
    for (int i = 0; i < n; ++i)
        poly[i] = ToQPoint(points[i]);
    p_.setBrush(brush_);
    // The outline uses the current pen. The brush is taken away afterwards, or the ellipse in Arc
    // would be filled.
    p_.drawPolygon(poly, winding ? Qt::WindingFill : Qt::OddEvenFill);
    p_.setBrush(Qt::NoBrush);
}

void QtDrawSurface::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Flush();
    p_.setBrush(brush_);
    // Qt's outline reaches one pixel past width and height. With the -1, a box from 0 to 10 covers
    // pixels 0 to 9, leaving out right and bottom.
    p_.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    p_.setBrush(Qt::NoBrush);
}

void QtDrawSurface::Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, DevPoint start, DevPoint end)
{
    Flush();
    const QRect box(left, top, right - left - 1, bottom - top - 1);
    // Equal points mean the whole ellipse, not an empty arc.
    if (start == end) {
        p_.drawEllipse(box);
        return;
    }
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    // Device y grows downwards, so it is subtracted from the centre to get angles
    // counter-clockwise from three o'clock, as drawArc counts them.
    const double a = std::atan2(cy - start.y, start.x - cx) * 180 / std::numbers::pi;
    double span = std::atan2(cy - end.y, end.x - cx) * 180 / std::numbers::pi - a;
    // Keeps the arc counter-clockwise. From the top (90) to the right (0) the difference is -90,
    // which becomes 270; two points in the same direction give a full turn.
    if (span <= 0)
        span += 360;
    // Qt counts in sixteenths of a degree: 90 degrees are 1440.
    p_.drawArc(box, static_cast<int>(std::lround(a * 16)), static_cast<int>(std::lround(span * 16)));
}

void QtDrawSurface::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Flush();
    // From 10 to 20 fills columns 10 to 19. Empty or reversed rectangles draw nothing.
    if (right > left && bottom > top)
        p_.fillRect(QRect(left, top, right - left, bottom - top), brush_);
}

int32_t QtDrawSurface::Text(int32_t x, int32_t y, const std::string& text, uint32_t color)
{
    Flush();
    const CachedFont& f = Font();
    const QString s = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    p_.setFont(f.font);
    p_.setPen(ToQColor(color));
    // Whole turns are drawn directly. Otherwise the origin moves to the text position and turns
    // there; rotate() goes clockwise, hence the minus: 900 becomes -90 degrees and the text runs
    // upwards.
    if (font_.angle % 3600 == 0) {
        p_.drawText(QPoint(x, y), s);
    } else {
        p_.save();
        p_.translate(x, y);
        p_.rotate(-font_.angle / 10.0);
        p_.drawText(QPoint(0, 0), s);
        p_.restore();
    }
    // The text colour went in through the pen, so the line pen is put back.
    p_.setPen(pen_);
    return f.metrics.horizontalAdvance(s);
}

void QtDrawSurface::SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Pending lines are drawn under the old clip, which the new one then replaces.
    Flush();
    p_.setClipRect(QRect(left, top, right - left, bottom - top));
}

void QtDrawSurface::Save()
{
    Flush();
    p_.save();
}

void QtDrawSurface::Restore()
{
    Flush();
    p_.restore();
    // The painter's restore brings back the pen of the matching Save, but pen_ isn't saved.
    // Setting it again keeps the two the same, so the pen last set stays in force.
    p_.setPen(pen_);
}

void QtDrawSurface::XorRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Flush();
    p_.save();
    // White inverts each colour bit, so drawing the same rectangle twice restores the picture:
    // 0x102030 turns into 0xEFDFCF and back.
    p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p_.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    p_.restore();
}
