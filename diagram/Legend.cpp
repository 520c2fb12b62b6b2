// The legend of a diagram: which curves get an entry, the legend's size in
// lines and its rectangle, drawing it with a sample of each curve (line,
// bar, symbol) beside its text, finding the entry of a legend line, its
// texts and moving it.

#include <algorithm>
#include <cmath>
#include <string>

#include "base/TextEncoding.h"
#include "data/CurveLayout.h"
#include "diagram/CurvePainter.h"
#include "diagram/DiagramLegend.h"
#include "diagram/PageMapping.h"
#include "diagram/ExtraGeometry.h"
#include "diagram/DiagramPainter.h"
#include "diagram/LineDrawer.h"
#include "diagram/RichText.h"
#include "diagram/TextPlacement.h"

namespace {

// The text after its leading comments; null when nothing is left.
const char* EntryText(const std::string& text)
{
    // A text that is empty or consists of comments alone counts as no entry. Measuring, drawing
    // and line lookup all test through here, so they skip the same texts.
    const char* t = RichText::SkipComments(text.c_str());
    return t && *t ? t : nullptr;
}

}  // namespace

DiagramLegend::DiagramLegend(DiagramPainter& painter) : p_(painter), d_(painter.Model()) {}

uint32_t DiagramPainter::ResolveBackground(uint32_t color) const
{
    // An unset colour falls back to the data area's colour and then to the diagram background.
    if (color != kDiagNoColor)
        return color;
    const DiagSettings& s = d_.s;
    return s.dataAreaColor != kDiagNoColor ? s.dataAreaColor : s.backgroundColor;
}

BoxGeometry DiagramPainter::BarCuboidSize(const Curve& c) const
{
    const DiagSettings& s = d_.s;
    BoxGeometry g;
    // Half the bar width as a page fraction: a bar width of 0.1 in a box 0.6 wide gives 0.03. The
    // depth is derived from it, so wider bars are also deeper. Only hw, dx and dy are set; the
    // caller places the cuboid through cx, y1 and y2.
    g.hw = c.bars.width * 0.5 * s.boxWidth;
    double depth = c.bars.depth * PageAspect() * 0.005 * g.hw;
    if (s.type == DT_Contour)
        depth *= 2;
    g.dx = depth * d_.Projection().cosA;
    g.dy = depth * d_.Projection().sinA;
    return g;
}

bool DiagramLegend::HasLegendEntry(const Curve* c)
{
    if (!c || c->style.colorNumber <= 0)
        return false;
    // Overwrites the painter's curveState, which the next test reads. Callers that go on to draw
    // must set the style again with their own drawer.
    p_.SetCurveStyle(*c, false, nullptr);
    if (p_.curveState.lineShown || p_.curveState.symbolShape != 0 || c->bars.on)
        return true;
    // Outside 2D a curve may be visible through its contour settings or surface mesh alone,
    // without line, symbol or bars, and still needs an entry.
    if (d_.s.type != DT_2D) {
        const ContourParams* p = c->GetContourParams();
        if (p && (p->placeFlags & (0x001 | 0x020 | 0x400)))
            return true;
        if (c->HasGridZ() && c->style.surfaceMesh == 3 && c->style.surfaceLines > 0)
            return true;
    }
    const int dims = d_.ValidDirections();
    // Each direction owns two neighbouring slots, 2 * i and 2 * i + 1; one filled slot is enough
    // for an entry.
    for (int slot = 0; slot < 2 * dims; ++slot) {
        if (c->HasExtraData(slot, dims))
            return true;
    }
    const DataLabelParams* labels = c->GetDataLabelParams();
    return labels && labels->interval > 0;
}

double DiagramLegend::LegendSampleWidth(const Diagram& d_, const DiagTextMetrics& metrics)
{
    const double sz = d_.s.legendFontSize / 100.0, d = metrics.digitWidth;
    // With a digit width of 0.01 at 100 %, a symbol width of 6 gives 0.0725. Without a sample only
    // a gap of 0.0075 remains before the text.
    return d_.s.legendSymbolWidth > 0 ? d * (d_.s.legendSymbolWidth + 1.25) * sz : d * 0.75 * sz;
}

void DiagramLegend::MeasureLegend()
{
    // Cleared before the early return, so a hidden legend leaves zero lines and GetLegendRect
    // reports no rectangle.
    p_.Drawn().legendLines = 0;
    p_.Drawn().legendWidest = 0;
    p_.Drawn().legendValid = false;
    if (d_.s.legendShown <= 0)
        return;
    const double sz = d_.s.legendFontSize / 100.0;
    const auto add = [&](const std::string& text) {
        const char* t = EntryText(text);
        if (!t)
            return;
        // An entry takes CountLines + 1 lines. DrawLegendEntry advances by the same amount, so a
        // change here must be made there too, or the entries no longer fit the rectangle.
        p_.Drawn().legendLines += RichText::CountLines(t, p_.TextContext()) + 1;
        p_.Drawn().legendWidest = std::max(p_.Drawn().legendWidest, sz * RichText::MeasureWidth(p_, t, true, 1));
    };
    for (Curve* c = d_.FirstCurve(); c; c = c->next) {
        RichText::ExprContext context{c->GetArray(0), c->GetArray(1), c->GetArray(2)};
        // Expressions in a text are evaluated with the arrays of its own curve. The context is a
        // local of this loop pass, so the outer one must be put back before the pass ends.
        const RichText::ExprContext* outer = p_.TextContext();
        p_.SetTextContext(&context);
        if (HasLegendEntry(c))
            add(c->legend.text);
        if (PolynomialColor(*c) > 0)
            add(c->legend.polyText);
        p_.SetTextContext(outer);
    }
    const char* title = EntryText(d_.s.legendTitle);
    // A title alone makes no legend: it is added only when some entry has contributed lines. The
    // extra 0.2 line separates it from the entries.
    if (p_.Drawn().legendLines > 0 && title) {
        p_.Drawn().legendLines += RichText::CountLines(title, p_.TextContext()) + 1 + 0.2;
        // The title starts at the left edge, not behind the sample. GetLegendRect adds the sample
        // width to the widest text, so it is taken off here, and the added 0.75 digit leaves a gap
        // on the right equal to the one on the left.
        p_.Drawn().legendWidest = std::max(p_.Drawn().legendWidest, sz * RichText::MeasureWidth(p_, title, true, 1) -
                                                    LegendSampleWidth(d_, p_.Metrics()) + p_.Metrics().digitWidth * 0.75 * sz);
    }
    // Must come last, because the rectangle is worked out from the lines and width summed above.
    p_.Drawn().legendValid = GetLegendRect(d_, p_.Drawing(), p_.Drawn().legendRect);
}

bool DiagramLegend::GetLegendRect(const Diagram& d_, DiagRect& out)
{
    // The model's last drawing with the metrics of the page it was prepared for.
    DiagramDrawing drawn = d_.LastDrawing();
    drawn.metrics = d_.metrics;
    return GetLegendRect(d_, drawn, out);
}

bool DiagramLegend::GetLegendRect(const Diagram& d_, const DiagramDrawing& drawn, DiagRect& out)
{
    if (d_.s.legendShown <= 0 || drawn.legendLines <= 0)
        return false;
    const double sz = d_.s.legendFontSize / 100.0;
    const bool page = (d_.s.legendFlags & 0x40) != 0;
    // Without flag 0x40 the position is a fraction of the box: legendX = 0.5 in a box from 0.1
    // with width 0.8 gives 0.5 on the page. The height is taken from the projection instead of
    // boxHeight, as it depends on the diagram type.
    const double x = page ? d_.s.legendX : d_.s.boxX + d_.s.legendX * d_.s.boxWidth;
    const double y = page ? d_.s.legendY : d_.s.boxY + d_.s.legendY * d_.Projection().height;
    const double width = LegendSampleWidth(d_, drawn.metrics) + drawn.metrics.digitWidth * 0.75 * sz + drawn.legendWidest;
    const double height = LineAdvance(d_, drawn.metrics) * (drawn.legendLines + 0.5) * sz;
    // The stored position is a corner of the legend: flag 0x10 lets it grow to the left and 0x20
    // upwards; otherwise it extends right and down.
    out.x0 = d_.s.legendFlags & 0x10 ? x - width : x;
    out.x1 = out.x0 + width;
    out.y0 = d_.s.legendFlags & 0x20 ? y : y - height;
    out.y1 = out.y0 + height;
    return true;
}

void DiagramLegend::DrawLegend()
{
    DiagRect r;
    // Relies on the sizes left by MeasureLegend; with no measured lines nothing is drawn, not even
    // the title.
    if (!GetLegendRect(d_, p_.Drawing(), r))
        return;
    if (!d_.s.legendTransparent) {
        p_.SetFillColor(p_.ResolveBackground(d_.s.legendBackground));
        p_.FillRect(r);
    }
    if (d_.s.legendFrame) {
        p_.SelectAxisPen();
        p_.DrawRectOutline(r);
    }
    const double sz = d_.s.legendFontSize / 100.0, d = p_.Metrics().digitWidth, L = LineAdvance(d_, p_.Metrics());
    // Lines used so far, counted from the top edge. The title and each entry advance it, and it
    // sets the next baseline.
    double running = 0;
    if (const char* title = EntryText(d_.s.legendTitle)) {
        TextPlacement p;
        p.InitFor(d_);
        p.size *= sz;
        p.lineSpacing *= 0.95;
        const bool centred = (d_.s.legendFlags & 0x01) != 0;
        p.flags = centred ? TA_Centred : 0;
        p.SetPage(centred ? (r.x0 + r.x1) / 2 : r.x0 + d * 0.75 * sz, r.y1 - sz * L * 1.1);
        p_.DrawRichText(title, p, false, nullptr);
        // The same 0.2 line gap that MeasureLegend counted for the title.
        running = RichText::CountLines(title, p_.TextContext()) + 1 + 0.2;
    }
    LineDrawer drawer;
    drawer.Init(p_);
    // With origin 0 and scale 1 the drawer takes page coordinates directly, as the samples are
    // placed on the page and not on the axes.
    drawer.SetOrigin(0, 0);
    drawer.SetScale(1, 1);
    const int n = d_.CurveCount();
    for (int k = 0; k < n; ++k) {
        // Flag 0x80 lists the curves backwards: three curves come as 2, 1, 0. Measuring may ignore
        // this, since a sum and a maximum do not depend on the order.
        Curve* c = d_.GetCurve(d_.s.legendFlags & 0x80 ? n - 1 - k : k);
        if (!c)
            continue;
        RichText::ExprContext context{c->GetArray(0), c->GetArray(1), c->GetArray(2)};
        const RichText::ExprContext* outer = p_.TextContext();
        p_.SetTextContext(&context);
        if (HasLegendEntry(c)) {
            // HasLegendEntry set the style without a drawer; this second call hands it over for
            // the sample line.
            p_.SetCurveStyle(*c, false, &drawer);
            p_.SetPenWidth(c->line.penWidth);
            DrawLegendEntry(r.x0, r.y1, p_.ColorOf(c->style.colorNumber), c->legend.text, c, drawer, running);
        }
        if (const int P = PolynomialColor(*c); P > 0) {
            p_.SetCurveStyle(*c, true, &drawer);
            p_.SetPenWidth(c->line.penWidth);
            // The null curve limits a polynomial's sample to its line: bars, error arms and symbol
            // are skipped.
            DrawLegendEntry(r.x0, r.y1, p_.ColorOf(P), c->legend.polyText, nullptr, drawer, running);
        }
        p_.SetTextContext(outer);
    }
    p_.SetTextScale(1);
}

void DiagramLegend::DrawLegendEntry(double left, double top, uint32_t color, const std::string& text, const Curve* c,
                              LineDrawer& drawer, double& running)
{
    const char* t = EntryText(text);
    // Returns before running is advanced, so an entry without text leaves no blank line, just as
    // in measuring.
    if (!t)
        return;
    const double lines = RichText::CountLines(t, p_.TextContext()) + 1;
    const double sz = d_.s.legendFontSize / 100.0, d = p_.Metrics().digitWidth, L = LineAdvance(d_, p_.Metrics());
    // The first baseline lies 1.1 lines below the top; after one single-line entry the next lies
    // at 2.1. centreY is 0.3 line above the baseline, so the sample sits at mid-height of the
    // first text line.
    const double baseline = top - L * (running + 1.1) * sz;
    const double e = L * sz, centreY = baseline + 0.3 * e, m = LegendSampleWidth(d_, p_.Metrics());
    const double centreX = left + m / 2;
    if (d_.s.legendSymbolWidth > 0) {
        if (p_.curveState.lineShown) {
            p_.SetDrawColor(color);
            drawer.MoveTo(left + 0.9 * d * sz, centreY);
            drawer.DashedLineTo(left + m - d * sz, centreY);
        }
        if (c && c->bars.on) {
            p_.SetFillColor(color);
            // An outline in the bar's own colour would not be seen, so it is dropped.
            uint32_t edge = c->colors.fillColor == color ? kDiagNoColor : c->colors.fillColor;
            if (d_.s.type != DT_2D && c->bars.depth > 0) {
                BoxGeometry g = p_.BarCuboidSize(*c);
                // Half the sample width left after a gap of one digit, with one digit as the least
                // width. If half width plus depth offset is 0.0625 and room is 0.03125, all three
                // sizes are halved, which keeps the cuboid's proportions.
                const double room = std::max(m - d * sz, d * sz) / 2, across = g.hw + std::fabs(g.dx);
                if (across > room && across > 0) {
                    const double f = room / across;
                    g.hw *= f, g.dx *= f, g.dy *= f;
                }
                // Bounds the vertical depth offset to 0.3 line for a single-line entry. The bar
                // height below relies on this bound to stay positive.
                const double vroom = (lines - 0.4) * e / 2;
                if (std::fabs(g.dy) > vroom && g.dy != 0) {
                    const double f = vroom / std::fabs(g.dy);
                    g.hw *= f, g.dx *= f, g.dy *= f;
                }
                g.cx = centreX;
                if (d_.s.type == DT_Contour) {
                    // In a contour diagram the sample has no height; only its width and depth
                    // show.
                    g.y1 = g.y2 = centreY;
                } else {
                    g.y2 = centreY + 0.6 * e - std::fabs(g.dy);
                    // With the offset bounded above, the second term is at least 0.3 line, so the
                    // front face never turns upside down; the first term keeps bars beside long
                    // texts to 0.9 line.
                    g.y1 = g.y2 - std::min(0.9 * e, (lines - 0.1) * e - 2 * std::fabs(g.dy));
                }
                p_.DrawCuboid(g, edge, true);
            } else {
                // Shows the bar at its true page width unless the sample area is narrower. A bar
                // without width becomes a vertical stroke, as a filled rectangle would vanish.
                const double hw = std::min(std::max(m - 2 * d * sz, d * sz) / 2, c->bars.width * 0.5 * d_.s.boxWidth);
                if (hw <= 0) {
                    p_.SetDrawColor(color);
                    p_.MoveTo(centreX, centreY - 0.3 * e);
                    p_.LineTo(centreX, centreY + 0.5 * e);
                } else {
                    const DiagRect bar{centreX - hw, centreY - 0.3 * e, centreX + hw, centreY + 0.5 * e};
                    p_.FillRect(bar);
                    if (edge != kDiagNoColor) {
                        p_.SetDrawColor(edge);
                        p_.DrawRectOutline(bar);
                    }
                }
            }
        }
        if (c) {
            ExtraGeometry extra;
            extra.Prepare(*c, d_, LogAxisMask(d_, c), nullptr, p_.Metrics().digitWidth, p_.PageAspect());
            p_.SetDrawColor(color);
            if (extra.step == 1) {
                // Error bars: an arm per present slot, minus slots left or down.
                for (int slot = 0; slot < extra.slotCount; ++slot) {
                    if (!(extra.present & (1u << slot)))
                        continue;
                    extra.slot = static_cast<uint32_t>(slot);
                    // Slots 0 and 1 are the horizontal arms and reach across half the sample; the
                    // others are vertical and limited to 0.6 line.
                    const double length = slot / 2 == 0 ? std::max((m - 2 * d * sz) / 2, d * sz) : 0.6 * e;
                    // Needs extra.slot set first; the arm's end and the cap offset used below
                    // belong to that slot.
                    extra.LegendArm(length);
                    p_.MoveTo(centreX, centreY);
                    p_.LineBy(extra.end[0], extra.end[1]);
                    if (d_.s.capSize > 0) {
                        // From the arm's end the pen moves half a cap to one side, then draws back
                        // twice that distance, so the cap is centred on the arm.
                        p_.MoveBy(extra.capOffset[0], extra.capOffset[1]);
                        p_.LineBy(-2 * extra.capOffset[0], -2 * extra.capOffset[1]);
                    }
                }
            } else if (extra.step == 2) {
                const double length = std::max((m - 2 * d * sz) * 0.8, d * sz);
                // The vector rises from 0.3 line below centreY to 0.3 above it, which centres it
                // in the sample both ways.
                const double x0 = centreX - length / 2, y0 = centreY - 0.3 * e;
                extra.SetVector(length, 0.6 * e);
                p_.MoveTo(x0, y0);
                p_.LineBy(length, 0.6 * e);
                double head[8];
                // The head is filled only when caps have a size and ArrowHead delivers one; head
                // holds four points as x, y pairs.
                if (d_.s.capSize > 0 && extra.ArrowHead(x0, y0, p_.PageAspect(), head)) {
                    p_.SetFillColor(color);
                    p_.DrawPolygon(head, 4, true);
                }
            }
        }
        if (c && p_.curveState.symbolShape != 0) {
            if (c->style.symbolSize > 200) {
                // Larger symbols are shown at size 200.
                const double f = 200.0 / c->style.symbolSize;
                p_.curveState.ry *= f;
                // A character symbol is measured again at text scale 2, its size at 200, instead
                // of scaling the old width. The text scale must be back at 1 before the entry text
                // is drawn.
                if (p_.curveState.symbolMode < 0) {
                    p_.SetTextScale(2);
                    p_.curveState.rx = p_.MeasureText(Cp1252ToUtf8(std::string(1, static_cast<char>(p_.curveState.symbolShape)))) / 2;
                } else {
                    p_.curveState.rx *= f;
                }
            }
            p_.SetFillColor(color);
            // Only symbol mode 1 takes the curve's fill colour for its outline, and only if one is
            // set; otherwise outline and filling match.
            p_.SetDrawColor(p_.curveState.symbolMode == 1 && c->colors.fillColor != kDiagNoColor ? c->colors.fillColor : color);
            CurvePainter(p_).DrawSymbolAt(centreX, centreY);
            p_.SetTextScale(1);
        }
    }
    TextPlacement p;
    p.InitFor(d_);
    if (d_.s.legendTextInCurveColor)
        p.color = static_cast<int32_t>(color);
    p.size *= sz;
    p.lineSpacing *= 0.95;
    p.SetPage(left + m, baseline);
    p_.DrawRichText(t, p, false, nullptr);
    // Advanced last, since the baseline above needs the count before this entry.
    running += lines;
}

int LegendEntryAtLine(Diagram& d, int line)
{
    const DiagSettings& s = d.s;
    DiagramPainter painter(d, nullptr);   // which entries show needs no page
    const char* title = EntryText(s.legendTitle);
    double count = title ? RichText::CountLines(title, painter.TextContext()) + 2 : 1;
    if (line < count)
        return 0;
    int last = 0;
    const int n = d.CurveCount();
    for (int k = 0; k < n; ++k) {
        const int i = s.legendFlags & 0x80 ? n - 1 - k : k;
        Curve* c = d.GetCurve(i);
        if (!c)
            continue;
        // Positive ids name a curve's entry and negative ones its polynomial, both 1-based so that
        // 0 stays free for the title. With flag 0x80 the id still holds the curve's real index,
        // not its place in the legend.
        const std::pair<const std::string*, int> entries[2] = {
            {DiagramLegend(painter).HasLegendEntry(c) ? &c->legend.text : nullptr, i + 1},
            {PolynomialColor(*c) > 0 ? &c->legend.polyText : nullptr, -(i + 1)},
        };
        for (const auto& [text, id] : entries) {
            const char* t = text ? EntryText(*text) : nullptr;
            if (!t)
                continue;
            count += RichText::CountLines(t, painter.TextContext()) + 1;
            last = id;
            if (count > line)
                return id;
        }
    }
    // A line past the end selects the last entry, or the title if no entry shows.
    return last;
}

bool GetLegendText(Diagram& d, int line, std::string& out)
{
    const DiagSettings& s = d.s;
    out.clear();
    // A negative line collects all non-empty texts, one per line, including those of curves
    // without a legend entry. Comments inside the texts are kept.
    if (line < 0) {
        const auto add = [&](const std::string& t) {
            if (t.empty())
                return;
            if (!out.empty())
                out += "\r\n";
            out += t;
        };
        add(s.legendTitle);
        for (Curve* c = d.FirstCurve(); c; c = c->next) {
            add(c->legend.text);
            add(c->legend.polyText);
        }
        return true;
    }
    const int entry = LegendEntryAtLine(d, line);
    if (entry == 0) {
        out = s.legendTitle;
        return true;
    }
    // Undoes the 1-based id: both 3 and -3 lead to curve 2, and the sign then picks the entry or
    // polynomial text.
    const Curve* c = d.GetCurve(std::abs(entry) - 1);
    if (!c)
        return false;
    out = entry > 0 ? c->legend.text : c->legend.polyText;
    return true;
}

void MoveLegend(Diagram& d, double dx, double dy, bool pageUnits)
{
    DiagSettings& s = d.s;
    const bool page = (s.legendFlags & 0x40) != 0;
    // Converts the shift to the unit the position is stored in: 0.08 of the page in a box 0.8 wide
    // becomes 0.1 of the box. Matching units need no conversion.
    if (page && !pageUnits)
        dx *= s.boxWidth, dy *= s.boxHeight;
    else if (!page && pageUnits)
        dx /= s.boxWidth, dy /= s.boxHeight;
    s.legendX += dx;
    s.legendY += dy;
}
