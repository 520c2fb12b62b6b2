// Drawing one axis: its line with break mark and arrow head, grids, ticks,
// labels and text, each in the pass where it belongs (behind or in front of
// the curves of 3D diagrams); and the 3D pass decisions and dragging.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "diagram/Axis.h"
#include "diagram/DiagramPainter.h"
#include "diagram/LabelFormat.h"
#include "diagram/RichText.h"
#include "diagram/TextPlacement.h"
#include "diagram/TickList.h"

namespace {

// Draws one axis through a DiagramPainter and supports dragging it. Draw is the entry: it decides
// what belongs to the pass, draws the line, makes one tick list and hands it to DrawGrid,
// DrawTicks and DrawLabels, then sets the axis text beyond the labels. The helpers share penX and
// penY and the direction in the placement, which Rotate depends on, so a helper that turns the
// direction has to turn it back. The drawn extents are gathered in the painter's DrawnAxis record.
// MovePosition stands apart and shifts the axis along a crossing direction, snapping to ticks or
// fixed steps.
constexpr double kPi = std::numbers::pi;
constexpr uint16_t kTickBit = 1;
constexpr uint16_t kLabelBit = 0x10;

// The factor that turns a length in x units into one along a direction of
// tangent t, with the page aspect g.
double AspectConversion(double t, double g)
{
    // The limit of the formula for a vertical direction; a horizontal one, t = 0, gives 1.
    if (!std::isfinite(t))
        return g;
    return std::sqrt((t * t + 1) * g * g / (g * g + t * t));
}

void Include(DiagRect& r, double x, double y)
{
    r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x);
    r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
}

void Include(DiagRect& r, const DiagRect& o)
{
    Include(r, o.x0, o.y0);
    Include(r, o.x1, o.y1);
}

bool Outside(const Axis& a, double rel)
{
    // The tolerance of 1e-5 keeps ticks that rounding has pushed just past a limit.
    return (rel < -1e-5 && !(a.lineFlags & ALF_TicksBeforeLower)) ||
           (rel > 1.00001 && !(a.lineFlags & ALF_TicksBeyondUpper));
}

}  // namespace

bool Axis::LabelsShown() const
{
    return IsDivided() && SideAllowed(2) != 0 && (labelStyle.sideFlags & 0x30) != 0;
}

double Axis::TickLength(const DiagramPainter& painter, int side) const
{
    if (!owner)
        return 0;
    const double g = painter.PageAspect();
    const double v = painter.Metrics().digitWidth * owner->s.tickLength *
                     AspectConversion(std::tan(placement.crossAngle[side != 0 ? 1 : 0]), g);
    const bool contourX = placement.diagType == DT_Contour && Direction() == 0;
    const double position = side == 0 || contourX ? sides[0].position : sides[1].position;
    // The sign points outward along the crossing direction: negative for an axis in the lower
    // half, positive beyond the middle. DrawTicks and DrawLabels rely on it to place tick ends and
    // labels on the outer side.
    return position <= 0.5 ? -v : v;
}

// With an owner, this is true exactly when GridInFront is false for both sides: an axis counts as
// behind while neither of its two positions lies on the limit that faces the front. Change the two
// methods together, or an axis and its grids will be sorted by different rules.
bool Axis::IsBehind() const
{
    if (!owner)
        return false;
    const double dx = owner->Projection().depthX, dy = owner->Projection().depthY;
    switch (Direction()) {
    case 0: return sides[0].position > 0 && (dy >= 0 ? sides[1].position < 1 : sides[1].position > 0);
    case 2: return sides[1].position > 0 && (dx >= 0 ? sides[0].position < 1 : sides[0].position > 0);
    default:
        return (placement.dirX >= 0 ? sides[1].position < 1 : sides[1].position > 0) &&
               (placement.dirY >= 0 ? sides[0].position < 1 : sides[0].position > 0);
    }
}

bool Axis::GridInFront(int side) const
{
    if (!owner)
        return false;
    const double dx = owner->Projection().depthX, dy = owner->Projection().depthY;
    const int own = Direction();
    // The grid runs along the crossed direction, so the plane it lies in is fixed by the position
    // along the other crossing direction. That is why side 0 tests sides[1] and side 1 tests
    // sides[0].
    const int crossed = (own + 1 + (side != 0 ? 1 : 0)) % 3;
    if (own == 0)
        return crossed == 2 ? sides[0].position <= 0 : (dy >= 0 ? sides[1].position >= 1 : sides[1].position <= 0);
    if (own == 2)
        return crossed == 0 ? sides[1].position <= 0 : (dx >= 0 ? sides[0].position >= 1 : sides[0].position <= 0);
    return crossed == 2 ? (placement.dirX >= 0 ? sides[1].position >= 1 : sides[1].position <= 0)
                        : (placement.dirY >= 0 ? sides[0].position >= 1 : sides[0].position <= 0);
}

void Axis::GridLine(DiagramPainter& painter, double a, double b, double c)
{
    double vx, vy;
    Rotate(a, b, vx, vy);
    const double x0 = penX, y0 = penY;
    const double d = std::fabs(c);
    // A segment length of zero, NaN or at least the whole line means a solid line. It starts at
    // the painter's current point, so the caller must have moved there as well as set penX and
    // penY.
    if (!(d > 1e-9) || d >= 1) {
        painter.LineTo(x0 + vx, y0 + vy);
        penX = x0 + vx, penY = y0 + vy;
        return;
    }
    const double length = std::hypot(vx, vy);
    const double dot = length > 0 ? 0.002 / length : 0;
    double e = 1 / d;
    // The first segment is chosen so that the line begins and ends with dashes of equal length.
    // For d = 0.25, e is 4 and f about 0.5: half a dash, gap, dash, gap, half a dash. For d = 0.2,
    // e is 5 and f about 1, giving three full dashes and two gaps.
    const double f = std::fmod(e + 0.999999, 2) * 0.5;
    double at = 0;
    bool drawn = true;
    const auto segment = [&](double fraction) {
        const double end = at + fraction * d;
        // A dotted line ignores the alternation and sets a short stroke, 0.002 long whatever the
        // line's length, at the end of each segment.
        if (c < 0) {
            painter.MoveTo(x0 + (end - dot) * vx, y0 + (end - dot) * vy);
            painter.LineTo(x0 + end * vx, y0 + end * vy);
        } else if (drawn) {
            painter.MoveTo(x0 + at * vx, y0 + at * vy);
            painter.LineTo(x0 + end * vx, y0 + end * vy);
        }
        drawn = !drawn;
        at = end;
    };
    segment(f);
    e -= f;
    // At most 1000 segments a line; a value of -0.0005 is no grid at all.
    for (int n = 0; n < 1000 && e >= 1e-5; ++n) {
        // The last segment is cut to what remains. The 0.999999 used for f can leave a tiny rest,
        // about 5e-7 for d = 0.2, which the loop's 1e-5 bound drops.
        if (e <= 1) {
            segment(e);
            break;
        }
        segment(1);
        e -= 1;
    }
    // The pen goes to the full end of the line even where the last stroke stopped short of it.
    penX = x0 + vx, penY = y0 + vy;
}

void Axis::DrawBreakMark(DiagramPainter& painter)
{
    const double g = painter.PageAspect();
    const double w = 2 * painter.Metrics().digitWidth * owner->s.tickLength;
    const bool space = placement.diagType != DT_2D && Direction() == 1;
    // Both strokes cross the axis at 45 degrees to the horizontal, except on a Y axis outside 2D
    // diagrams, where the angle is taken from the axis's own nominal direction.
    const double e = space ? placement.nominalAngle - kPi / 4 : kPi / 4;
    const double u = w * AspectConversion(std::tan(e), g);
    const double o = (scale.reversed ? -0.4 : 0.4) * w * AspectConversion(std::tan(placement.drawnAngle), g);
    const double ex = std::cos(e), ey = std::sin(e);
    const double ax = placement.dirX, ay = placement.dirY;
    double x = penX - ex * u / 2, y = penY - ey * u / 2;
    painter.MoveTo(x, y);
    painter.LineTo(x + ex * u, y + ey * u);
    // The step across the stroke is added here and taken off again in the next line, so the start
    // moves by o along the axis alone.
    x += ex * u + ax * o, y += ey * u + ay * o;
    x -= ex * u, y -= ey * u;
    painter.MoveTo(x, y);
    painter.LineTo(x + ex * u, y + ey * u);
    // The pen ends at the centre of the second stroke, so that Draw can go on with the line from
    // there and leave a gap between the strokes.
    penX = x + ex * u / 2, penY = y + ey * u / 2;
    painter.MoveTo(penX, penY);
}

void Axis::DrawTicks(DiagramPainter& painter, const LabelSet& list, int side)
{
    if (!HasSideFlag(kTickBit, side))
        return;
    const int s = side != 0 ? 1 : 0;
    double v = TickLength(painter, s);
    double u = labelStyle.outerTick;
    // The part of a tick inside the diagram must not be longer than the crossing length. When it
    // is, just the outer part is kept, or no tick at all if there is none: with v = 4, u = 0.25
    // and a crossing length of 2, the inner 3 is too long, so v becomes 1 and u becomes 1.
    if ((1 - u) * std::fabs(v) > placement.crossLength[s]) {
        if (u <= 0)
            return;
        v *= u;
        u = 1;
    }
    painter.SelectAxisPen();
    const double drawn = placement.angle;
    for (int i = 0; i < list.ticks.Count(); ++i) {
        const TickEntry& t = list.ticks.At(i);
        const double rel = RelativeOf(t.value);
        if (!std::isfinite(rel) || Outside(*this, rel))
            continue;
        double x, y;
        Rotate(rel * placement.length, 0, x, y);
        x += placement.originX, y += placement.originY;
        double k = v, outer = u * v;
        // A tick without a label is scaled to a percentage of the full length, its outer part in
        // proportion.
        if (!(t.flags & TickList::kLabelled)) {
            k = v * owner->s.intermediateTickLength / 100;
            outer = u * k;
        }
        SetDirection(placement.crossAngle[s]);
        double ox, oy, kx, ky;
        Rotate(outer, 0, ox, oy);
        // The stroke starts at the outer end and runs back by the whole length k, so it crosses
        // the axis line when u lies between 0 and 1.
        Rotate(-k, 0, kx, ky);
        // The axis direction must be back before the next tick, whose place along the axis is
        // found with Rotate.
        SetDirection(drawn);
        painter.MoveTo(x + ox, y + oy);
        painter.LineTo(x + ox + kx, y + oy + ky);
    }
}

void Axis::DrawGrid(DiagramPainter& painter, const LabelSet& list, int side)
{
    const int s = side != 0 ? 1 : 0;
    const double grid = s == 0 ? sides[0].grid : sides[1].grid;
    // Bit 4 suppresses the intermediate grid lines of side 0, bit 8 those of side 1.
    const bool skipIntermediate = (labelStyle.sideFlags & (4u << s)) != 0;
    painter.SelectGridPen();
    const double drawn = placement.angle;
    for (int i = 0; i < list.ticks.Count(); ++i) {
        const TickEntry& t = list.ticks.At(i);
        if (skipIntermediate && (t.flags & TickList::kIntermediate))
            continue;
        const double rel = RelativeOf(t.value);
        if (!std::isfinite(rel) || Outside(*this, rel))
            continue;
        double x, y;
        Rotate(rel * placement.length, 0, x, y);
        SetDirection(placement.crossAngle[s]);
        double bx, by;
        // Steps back from the axis to the start of the crossing range, so that the line spans all
        // of it. At crossing position 0.25 and length 8, it starts 2 before the axis and ends 6
        // beyond.
        Rotate(-CrossingPosition(s) * placement.crossLength[s], 0, bx, by);
        penX = placement.originX + x + bx, penY = placement.originY + y + by;
        painter.MoveTo(penX, penY);
        GridLine(painter, placement.crossLength[s], 0, grid);
        SetDirection(drawn);
    }
}

double Axis::DrawLabels(DiagramPainter& painter, LabelSet& list)
{
    Diagram& d = *owner;
    TextPlacement p;
    p.InitFor(d);
    bool free = labelStyle.freeFormatOn != 0 && !labelStyle.labelFormat.empty();
    LabelFactory factory(&d);
    std::vector<std::string> sections;
    double a = 0;
    bool raised = type == AT_Log;
    if (free) {
        int32_t flags = 0;
        const char letters[3] = {"xyz"[Direction()], "XYZ"[Direction()], 0};
        // A format that can't be prepared falls back to the plain number labels, with a left at 0.
        if (!factory.Prepare(flags, labelStyle.labelFormat.c_str(), letters)) {
            free = false;
        } else {
            // Splits the format at "%|" into sections that the labels use in turn. The list holds
            // at least one entry afterwards, which the modulo in the label loop needs.
            for (size_t at = 0;;) {
                const size_t end = labelStyle.labelFormat.find("%|", at);
                sections.push_back(labelStyle.labelFormat.substr(at, end == std::string::npos ? end : end - at));
                if (end == std::string::npos)
                    break;
                at = end + 2;
            }
            // The tallest section sets the height for all labels, so that they keep one common
            // distance from the axis.
            for (const std::string& s : sections)
                a = std::max(a, RichText::CountLines(s.c_str(), painter.TextContext()));
            a *= LineAdvance(d, painter.Metrics());
            raised = labelStyle.labelFormat.find("%^") != std::string::npos || labelStyle.labelFormat.find("\\^") != std::string::npos;
        }
    }
    const double H = painter.Metrics().lineHeight, D = painter.Metrics().digitWidth;
    double extent = 0;
    size_t section = 0;
    for (int s = 0; s < 2; ++s) {
        if (!HasSideFlag(kLabelBit, s))
            continue;
        const bool contourX = placement.diagType == DT_Contour && Direction() == 0;
        const double sign = (s == 0 || contourX ? sides[0].position : sides[1].position) > 0.5 ? 1 : -1;
        double ox = 0, oy = 0, sideExtent = 0;
        if (Direction() == 0) {
            p.flags = TA_Centred;
            // Labels that can carry exponents need extra room for the raised part, or it would run
            // into the axis.
            const double m = labelStyle.tickLabelDistance + 0.675 + (raised ? d.s.raiseFactor * d.s.subFactor * 0.75 : 0);
            oy = sign < 0 ? -(m * H) : H * labelStyle.tickLabelDistance + a;
            sideExtent = (m * H + a) * sign;
        } else {
            double m = 0;
            if (sign <= 0) {
                p.flags = 6;
            } else {
                p.flags = 4;
                m = 0.15;
            }
            m += labelStyle.tickLabelDistance;
            ox = m * sign * D;
            oy = (raised ? -0.35 : -0.3) * H + a / 2;
        }
        if (labelStyle.outerTick > 0 && HasSideFlag(kTickBit, s)) {
            // Moves the labels out by the part of the tick that sticks out. TickLength is signed,
            // so the shift goes to the side the labels are on.
            const double outer = labelStyle.outerTick * TickLength(painter, s);
            ox += outer * std::cos(placement.crossAngle[s]);
            oy += outer * std::sin(placement.crossAngle[s]);
        }
        int flags = 0;
        std::string text;
        for (int i = 0; i < list.ticks.Count(); ++i) {
            TickEntry& t = list.ticks.At(i);
            if (!(t.flags & TickList::kLabelled))
                continue;
            double along = t.value;
            // TickOffset turns the value into a distance along the axis in place. Where that fails
            // the label mark is cleared, so Draw won't count this tick when it centres the axis
            // text.
            if (!TickOffset(along)) {
                t.flags &= ~TickList::kLabelled;
                continue;
            }
            if (free) {
                factory.coords[Direction()].axis = this;
                factory.count = Direction() + 1;
                factory.SetAxisValue(Direction(), t.value);
                // The section counter is not reset between the two sides, so the second side
                // carries on where the first one stopped.
                text = factory.Format(sections[section++ % sections.size()].c_str(), false);
            } else {
                // The flags returned for one label are passed on to the next and start at 0 again
                // for the other side.
                flags = FormatLabel(text, ToDisplay(t.value), list, flags);
            }
            double x, y;
            Rotate(along, 0, x, y);
            p.SetPage(placement.originX + x + ox, placement.originY + y + oy);
            DiagRect bounds;
            painter.DrawRichText(text.c_str(), p, true, &bounds);
            if (bounds.x1 > bounds.x0 || bounds.y1 > bounds.y0) {
                // Grows the record that Draw reset in this same pass; a text with empty bounds
                // must not enlarge it.
                Include(painter.DrawnAxis(placement.axisIndex).line, bounds);
                if (Direction() != 0)
                    sideExtent = std::max(sideExtent, bounds.x1 - bounds.x0);
            }
        }
        // For Y and Z axes the extent is the offset plus the widest label; for X axes it was
        // worked out from line heights above. Draw adds the larger side's value to the distance of
        // the axis text.
        if (Direction() != 0)
            sideExtent = std::fabs(ox) + sideExtent;
        extent = std::max(extent, std::fabs(sideExtent));
    }
    return extent;
}

bool Axis::Draw(DiagramPainter& painter, int pass, bool lineOnly)
{
    if (!owner)
        return false;
    Diagram& d = *owner;
    const int16_t dt = placement.diagType;
    bool linePass;
    if (dt == DT_2D)
        linePass = pass <= 0;
    else if (dt == DT_Contour)
        linePass = pass >= 0;
    else
        linePass = pass == 0 || (pass == -1) == IsBehind();
    // A 3D axis goes on even when its line belongs to another pass, because its grids are sorted
    // separately and may be due now.
    if (dt != DT_3D && !linePass)
        return false;
    if (!IsDivided() && (lineFlags & ALF_NoLine))
        return false;
    placement.length = std::fabs(placement.length);
    const double L = placement.length;
    const double lo = scale.lower + ((lineFlags & ALF_TicksBeforeLower) ? scale.startDistance : 0);
    const double hi = scale.upper - ((lineFlags & ALF_TicksBeyondUpper) ? 0 : scale.endDistance);
    const double r0 = RelativeOf(lo), r1 = RelativeOf(hi);
    // A limit without a finite place, such as one the scale can't represent, stops the axis before
    // anything is drawn or recorded.
    if (!std::isfinite(r0) || !std::isfinite(r1) || !std::isfinite(L))
        return false;
    bool arrow = false;
    if (linePass) {
        const double tx = std::min(0.02, painter.GetMetric(6) / 2000.0 / d.s.boxWidth);
        const double ty = std::min(0.02, painter.GetMetric(7) / 2000.0 / d.Projection().height);
        const double ox = placement.originX, oy = placement.originY;
        // Starts a new record with a small margin around the origin, so that even a very short
        // axis covers some area. It must come before the Include calls for the line end and the
        // labels; a line-only redraw leaves the existing record as it is.
        if (!lineOnly)
            painter.DrawnAxis(placement.axisIndex) = {{ox - tx, oy - ty, ox + tx, oy + ty}, DiagRect()};
        double sx, sy, ex, ey;
        Rotate(r0 * L, 0, sx, sy);
        Rotate(r1 * L, 0, ex, ey);
        sx += ox, sy += oy, ex += ox, ey += oy;
        const bool breakMark = (lineFlags & ALF_BreakMark) && scale.endDistance > 0 && (hi - scale.lower) - scale.endDistance >= 0;
        const bool noLine = (lineFlags & ALF_NoLine) != 0;
        painter.SelectAxisPen();
        painter.MoveTo(sx, sy);
        double bx = ex, by = ey;
        if (breakMark) {
            Rotate(RelativeOf(scale.upper - scale.endDistance) * L, 0, bx, by);
            bx += ox, by += oy;
        }
        if (noLine)
            painter.MoveTo(bx, by);
        else
            painter.LineTo(bx, by);
        // DrawBreakMark starts from this pen position, which is the upper limit less the end
        // distance when there is a mark.
        penX = bx, penY = by;
        double fx = ex, fy = ey;
        if (breakMark) {
            DrawBreakMark(painter);
            Rotate(RelativeOf(scale.upper) * L, 0, fx, fy);
            fx += ox, fy += oy;
            if (!noLine && !(lineFlags & ALF_TicksBeyondUpper))
                painter.LineTo(fx, fy);
        }
        if (!(lineFlags & ALF_TicksBeyondUpper) && d.s.arrowSize != 0 && IsDivided()) {
            arrow = true;
            const bool filled = d.s.arrowFilled != 0;
            // A line-only redraw leaves out a filled head but still draws an open one.
            if (!(lineOnly && filled)) {
                painter.SetFillColor(filled ? d.s.axisColor : painter.ResolveBackground(kDiagNoColor));
                painter.DrawArrow(sx, sy, fx - sx, fy - sy, d.s.arrowSize, filled ? 1 : 0);
            }
        }
        if (!lineOnly)
            Include(painter.DrawnAxis(placement.axisIndex).line, DiagRect{fx - tx, fy - ty, fx + tx, fy + ty});
    }
    if (lineOnly || !IsDivided() || L == 0)
        return linePass;
    LabelSet list(*this);
    MakeTicks(list.ticks, arrow);
    for (int s = 0; s < 2; ++s) {
        const double grid = s == 0 ? sides[0].grid : sides[1].grid;
        if (!SideAllowed(s) || placement.crossLength[s] <= 1e-8 || !(std::fabs(grid) > 0.001))
            continue;
        // Pass 1 draws the grids that lie in front, pass -1 the others, and pass 0 both. Outside
        // 3D the grids go with the line.
        if (dt != DT_3D ? linePass : pass == 0 || (pass == 1) == GridInFront(s))
            DrawGrid(painter, list, s);
    }
    if (!linePass)
        return false;
    // The ticks come before the labels because DrawLabels may clear label marks, and DrawTicks
    // would then shorten those ticks.
    DrawTicks(painter, list, 0);
    DrawTicks(painter, list, 1);
    double E = 0;
    int labelled = 0;
    if (LabelsShown()) {
        LabelDigits(list, true);
        E = DrawLabels(painter, list);
        for (int i = 0; i < list.ticks.Count(); ++i)
            labelled += (list.ticks.At(i).flags & TickList::kLabelled) != 0;
    }
    if (RichText::IsEmpty(text.c_str()))
        return true;
    // The axis text.
    TextPlacement p;
    p.InitFor(d);
    p.color = static_cast<int32_t>(d.s.captionColor);
    p.flags = 6;
    double along = L;
    if (d.s.axisTextCentred) {
        p.flags = 5;
        along = L / 2;
        if (labelled >= 2) {
            double first = -1, last = -1;
            for (int i = 0; i < list.ticks.Count(); ++i) {
                if (!(list.ticks.At(i).flags & TickList::kLabelled))
                    continue;
                const double r = RelativeOf(list.ticks.At(i).value);
                if (first < 0)
                    first = r;
                last = r;
            }
            const double lo2 = std::min(first, last), hi2 = std::max(first, last);
            // The text moves to the middle of the labels when they leave more than a quarter of
            // the axis bare at one end. Labels from 0.4 to 1 put it at 0.7 of the length; labels
            // from 0.1 to 0.9 leave it at the half.
            if (lo2 > 0.25 || hi2 < 0.75)
                along = (first + last) / 2 * L;
        }
    }
    double x, y;
    Rotate(along, 0, x, y);
    x += placement.originX, y += placement.originY;
    const double H = painter.Metrics().lineHeight, sign = placement.sideSign;
    const double lines = RichText::CountLines(text.c_str(), painter.TextContext());
    if (Direction() == 0) {
        y += sign * (H * labelStyle.labelTextDistance + E);
        if (sign > 0)
            y += lines * LineAdvance(d, painter.Metrics()) - 0.675 * H;
    } else {
        double angle = placement.nominalAngle;
        // Text that would stand on its head is turned by 180 degrees, and its alignment changes
        // with it. The small threshold keeps a vertical axis, whose cosine is zero but for
        // rounding, from being turned.
        if (std::cos(angle) < -1e-10) {
            angle += kPi;
            if (p.flags == 6)
                p.flags = 4;
        }
        p.angle = angle;
        x += sign * (painter.Metrics().digitWidth * labelStyle.labelTextDistance + E);
        const bool t = (sign > 0) == (std::tan(angle) < 0);
        // Dividing by the sine turns the text's height into the horizontal room it takes at this
        // angle. Near the horizontal that quotient would grow without bound, so the text is moved
        // up or down by one line instead.
        if (std::fabs(std::sin(angle)) > 0.1)
            x += sign * (t ? lines * d.s.lineSpacing : 0.65) * H / std::fabs(std::sin(angle)) / painter.PageAspect();
        else
            y += t ? H : -H;
    }
    p.SetPage(x, y);
    painter.DrawRichText(text.c_str(), p, true, &painter.DrawnAxis(placement.axisIndex).text);
    return true;
}

void Axis::MovePosition(int which, double delta, double tolerance)
{
    // Also turns away a NaN delta, which would otherwise spoil the stored position for good.
    if (!(std::fabs(delta) >= 1e-6))
        return;
    double& position = which == 1 ? sides[0].position : sides[1].position;
    position += delta;
    if (!(tolerance > 0) || !owner)
        return;
    // The snap distance is at most half the move, so snapping can't take back a whole drag step: a
    // delta of 0.01 with a tolerance of 0.02 gives t = 0.005.
    const double t = std::min(std::fabs(delta) / 2, tolerance);
    const int own = Direction(), dirs = owner->ValidDirections();
    const int crossing = which == 1 ? (own + 1) % dirs : (own + 2) % dirs;
    if (const Axis* other = owner->FindAxis(crossing, static_cast<int>(placement.axisIndex / 3), 3)) {
        LabelSet list(*other);
        other->MakeTicks(list.ticks, false);
        list.ticks.Sort(true);
        for (int i = 0; i < list.ticks.Count(); ++i) {
            const double r = other->RelativeOf(list.ticks.At(i).value);
            // The first tick within reach in sorted order wins, and the fixed steps below are then
            // not tried.
            if (std::fabs(r - position) <= t) {
                position = r;
                return;
            }
        }
    }
    double best = 0;
    bool found = false;
    for (const double unit : {1.0 / 20, 1.0 / 16}) {
        double c = std::round(position / unit) * unit - position;
        // A step that is too far away still attracts, but its correction is halved until it fits
        // within t. From 0.33 with t = 0.006, the twentieths offer 0.02, halved to 0.005, and the
        // sixteenths -0.0175, halved to -0.004375; the smaller one wins and gives 0.325625.
        for (int n = 0; n < 60 && std::fabs(c) > t; ++n)
            c /= 2;
        if (!found || std::fabs(c) < std::fabs(best))
            best = c, found = true;
    }
    position += best;
}
