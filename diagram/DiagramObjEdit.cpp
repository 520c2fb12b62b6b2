// Moving and resizing the objects of a diagram by page offsets of the mouse
// (the box, legend, axes and their texts, free texts, title, caption and
// colour references, and the receding axis of 3D diagrams), and the values
// of the curve's axes at a page point.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramHitTest.h"
#include "diagram/DiagramLegend.h"
#include "diagram/PageMapping.h"

namespace {

// Turns mouse offsets in page units into changes of the diagram's settings, which use different
// units: the box position is in page units, legend, free text and colour reference move by
// fractions of the box, title and caption by text lines. The object reference says what was
// grabbed and by which handles, and the result whether the edit applied. Resizing the box or the
// receding axis also empties the drawn extent. kMinSize keeps the resized lengths above zero.
constexpr double kMinSize = 1e-5;

}  // namespace

bool DiagramObjEdit::MoveObject(const DiagObjRef& ref, double dx, double dy, double snapX, double snapY)
{
    const double height = d_.Projection().height;
    // A move of 5 in a box 100 wide gives f = 0.05. A box without size gives 0 instead of a
    // division by zero.
    double f = d_.s.boxWidth > 0 ? dx / d_.s.boxWidth : 0;
    double h = height > 0 ? dy / height : 0;
    // With the depth handle dy counts against the length of the receding axis, and without the
    // sideways handle dx counts against the height.
    if (ref.handles & DOH_MoveDepth) {
        h = d_.s.spaceLength != 0 ? dy / d_.s.spaceLength : 0;
        if (!(ref.handles & DOH_MoveX))
            f = height > 0 ? dx / height : 0;
    }
    switch (ref.kind) {
    case DOK_Frame:
    case DOK_Box:
        d_.s.boxX += dx, d_.s.boxY += dy;
        d_.MarkLayoutDirty();
        return true;
    case DOK_Legend:
        if (d_.s.legendShown <= 0 || drawing_.legendLines <= 0)
            return false;
        // The last argument false goes with fractions of the box; ResizeObject passes page lengths
        // with true.
        MoveLegend(d_, f, h, false);
        return true;
    case DOK_Axis: {
        Axis* a = d_.GetAxis(ref.index);
        if (!a)
            return false;
        // The snap distances become fractions too, capped at a tenth: 30 on a width of 100 counts
        // as 0.1, not 0.3.
        const double sx = std::min(0.1, d_.s.boxWidth > 0 ? snapX / d_.s.boxWidth : 0);
        const double sy = std::min(0.1, height > 0 ? snapY / height : 0);
        // Axes come in groups of three, so the remainder is the direction: index 4 is direction 1
        // of the second group.
        const int d = ref.index % 3;
        if (d == 0) {
            a->MovePosition(1, h, sy);
            if (d_.s.type == DT_3D)
                a->MovePosition(2, f, sy);
        } else if (d == (d_.s.type == DT_2D ? 1 : 2)) {
            a->MovePosition(1, f, sx);
            if (d_.s.type != DT_2D)
                a->MovePosition(2, h, sy);
        } else {
            a->MovePosition(1, h, sy);
            a->MovePosition(2, f, sx);
        }
        d_.MarkLayoutDirty();
        return true;
    }
    case DOK_AxisText: {
        Axis* a = d_.GetAxis(ref.index);
        if (!a)
            return false;
        // The text only moves across its axis: up or down for direction 0, sideways for the
        // others.
        a->ShiftTextDistance(ref.index % 3 == 0 ? dy : dx);
        return true;
    }
    case DOK_CurveText: {
        Curve* c = d_.GetCurve(ref.index);
        if (!c || !FreeTextsShown(d_, *c, Page()))
            return false;
        c->MoveText(ref.sub, f, h);
        return true;
    }
    case DOK_Title:
        if (!(d_.metrics.lineHeight > 0))
            return false;
        // Stored in text lines, so the distance follows the font: 10 up at a line height of 4 adds
        // 2.5.
        d_.s.titleDistance += dy / d_.metrics.lineHeight;
        return true;
    case DOK_Caption:
        if (!(d_.metrics.lineHeight > 0))
            return false;
        // Subtracted because the caption's distance grows downwards while page y grows upwards.
        d_.s.captionDistance -= dy / d_.metrics.lineHeight;
        return true;
    case DOK_ColorRef: {
        Curve* c = d_.GetCurve(ref.index);
        if (!c)
            return false;
        c->colorRef.x += f;
        (d_.s.type == DT_3D ? c->colorRef.z : c->colorRef.y) += h;
        d_.MarkLayoutDirty();
        return true;
    }
    default: return false;
    }
}

bool DiagramObjEdit::ResizeObject(const DiagObjRef& ref, uint32_t edges, double dx, double dy)
{
    const double a = d_.Projection().angle;
    const double cosA = std::cos(a), sinA = std::sin(a);
    const bool left = (edges & 0x04) != 0, bottom = (edges & 0x08) != 0;
    const Axis* axis = ref.kind == DOK_Axis ? d_.GetAxis(ref.index) : nullptr;
    if (ref.kind == DOK_Axis && !axis)
        return false;
    // Of the handles SetObjectHandles gives an axis, only those of direction 1 in 3D have both
    // bits of 0x18, so that axis needs no 0x100 edge.
    const bool receding = ((edges & 0x100) && d_.s.type == DT_3D && (ref.kind & (DOK_Frame | DOK_Box | DOK_Axis))) ||
                          (axis && (ref.handles & 0x18) == 0x18);
    if (receding) {
        // The far end of the receding axis follows the mouse: a new length
        // and angle.
        const double L = d_.s.spaceLength;
        // Here the grabbed edge belongs to the front of the box. The box moves with the mouse and
        // the negated offset shortens the axis by the same amount, so the far end stays in place.
        if (left == (cosA > 0))
            d_.s.boxX += dx, dx = -dx;
        if (bottom == (sinA > 0))
            d_.s.boxY += dy, dy = -dy;
        const double ex = dx + cosA * L, ey = dy + sinA * L;
        double degrees;
        // Close to upright the division below would blow up, so the angle is set directly.
        if (std::fabs(ex) < 1e-4) {
            degrees = ey > 0 ? 90 : 270;
        } else {
            // The page aspect is taken out of the slope before the angle is stored. atan only
            // covers the right half, hence the 180 for the left: ex = -1, ey = 1 at aspect 1 gives
            // -45, then 135.
            degrees = std::atan(ey / ex / AspectOnPage(Page(), d_.s.pageAspect)) * 180 / std::numbers::pi;
            if (ex < 0)
                degrees += 180;
        }
        d_.s.spaceLength = std::max(kMinSize, std::hypot(ex, ey));
        d_.SetSpaceAxisAngle(degrees);
        drawing_.extent = DiagRect();
        return true;
    }
    switch (ref.kind) {
    case DOK_Frame:
    case DOK_Box:
    case DOK_Axis: {
        double c = 0;
        bool changed = false;
        if (dx != 0) {
            const double w = d_.s.boxWidth;
            const double L = d_.s.spaceLength;
            // In 3D the receding axis takes part of the overall width, so the box gets only its
            // share of dx. With w = 100, L = 50 and cosA = 0.6 the whole is 130 wide, and dx = 13
            // widens the box by 10.
            if (d_.s.type == DT_3D)
                dx *= w / (w + std::fabs(cosA) * L);
            const double w2 = std::max(kMinSize, left ? w - dx : w + dx);
            // Taken from the limited width, so the right edge stays put even when kMinSize
            // applies.
            if (left)
                d_.s.boxX += w - w2;
            // The depth scales with the width. In the example above L becomes 55, which adds the
            // remaining 3 sideways; boxX gives way by that much when the front edge is the one
            // dragged.
            if (d_.s.type == DT_3D && w > 0) {
                const double L2 = L * w2 / w;
                const double u = L2 - L;
                if (left == (cosA > 0))
                    d_.s.boxX -= cosA * u;
                // c takes the height that the changed depth adds out of the height step below.
                if (((edges & 0x02) != 0) == (sinA > 0))
                    c = -u * sinA;
                d_.s.spaceLength = L2;
            }
            d_.s.boxWidth = w2;
            changed = true;
        }
        if (dy != 0) {
            const bool contour = d_.s.type == DT_Contour;
            // A contour diagram is twice spaceLength high, so its new height is halved again on
            // storing: 40 enlarged to 46 stores 23.
            const double H = contour ? 2 * d_.s.spaceLength : d_.s.boxHeight;
            const double H2 = std::max(kMinSize, bottom ? H - (dy + c) : H + dy + c);
            if (bottom)
                d_.s.boxY += H - H2;
            if (contour)
                d_.s.spaceLength = H2 / 2;
            else
                d_.s.boxHeight = H2;
            changed = true;
        }
        if (changed) {
            d_.MarkLayoutDirty();
            drawing_.extent = DiagRect();
        }
        return changed;
    }
    case DOK_Legend: {
        DiagRect r;
        if (!DiagramLegend::GetLegendRect(d_, r))
            return false;
        const double lh = r.y1 - r.y0, lw = r.x1 - r.x0;
        double m = 1;
        if (dy != 0 && lh > 0) {
            const bool top = (edges & 0x02) != 0;
            // The font grows with the legend's height: 5 up at the top edge of a legend 20 high
            // gives 1.25. The top edge is then moved along, while a drag at the bottom leaves it.
            m = top ? 1 + dy / lh : 1 - dy / lh;
            if (top)
                MoveLegend(d_, 0, dy, true);
            const double size = d_.s.legendFontSize;
            // One drag shrinks the size to no less than 10, or a third of it if that is smaller;
            // the upper limit is what int16_t holds.
            d_.s.legendFontSize = static_cast<int16_t>(std::trunc(std::max(std::min(10.0, size / 3), std::min(32767.0, size * m))));
        }
        if (dx != 0 && m > 0) {
            const double u = left ? -dx : dx;
            if (left)
                MoveLegend(d_, dx, 0, true);
            const double unit = LegendCharWidth(d_, 1);
            if (unit > 0) {
                const int before = d_.s.legendSymbolWidth;
                // The new font alone widens the legend by lw * (m - 1), so only the rest goes to
                // the symbol, in whole characters. At m = 1 a drag of 12 with characters 5 wide
                // gains 2.
                const int gain = static_cast<int>(std::trunc((u - lw * (m - 1)) / m / unit));
                d_.s.legendSymbolWidth = static_cast<int16_t>(std::max(1, before + gain));
                // The shift uses the width really stored, which may differ from gain because of
                // the minimum of 1.
                if (d_.s.legendFlags & 0x10)
                    MoveLegend(d_, (d_.s.legendSymbolWidth - before) * unit, 0, true);
            }
        }
        return dx != 0 || dy != 0;
    }
    case DOK_ColorRef: {
        Curve* c = d_.GetCurve(ref.index);
        if (!c || !(d_.s.boxWidth > 0) || !(d_.s.boxHeight > 0))
            return false;
        if (dx != 0) {
            // The sign of the stored width is kept; only its size follows the mouse.
            const double sign = c->colorRef.width < 0 ? -1 : 1;
            // One unit is 3e-4 of the box width: 100 is 0.03, and a drag of 0.01 more makes 133.
            const double w = std::fabs(c->colorRef.width) * 3e-4;
            const double w2 = std::max(kMinSize, left ? w - dx / d_.s.boxWidth : w + dx / d_.s.boxWidth);
            c->colorRef.width = static_cast<int16_t>(sign * std::max(1.0, std::min(32767.0, w2 / 3e-4)));
            if (left)
                c->colorRef.x += w - w2;
        }
        if (dy != 0) {
            // The length is a percentage of the box height.
            const double l = c->colorRef.length / 100.0;
            const double l2 = std::max(kMinSize, bottom ? l - dy / d_.s.boxHeight : l + dy / d_.s.boxHeight);
            c->colorRef.length = static_cast<int16_t>(std::min(32767.0, l2 * 100));
            // The Y position is the bar's top edge.
            if (!bottom)
                (d_.s.type == DT_3D ? c->colorRef.z : c->colorRef.y) += l2 - l;
        }
        d_.MarkLayoutDirty();
        return true;
    }
    default: return false;
    }
}

bool DiagramObjEdit::RelativeToAxisValues(int curve, double* point, bool displayUnits, int* digits)
{
    const Curve* c = d_.GetCurve(curve);
    const int dims = d_.s.type == DT_3D ? 3 : 2;
    bool all = true;
    for (int d = 0; d < dims; ++d) {
        const Axis* a = d_.FindAxisForCurve(d, c);
        if (digits)
            digits[d] = 3;
        // A direction without an axis keeps its page coordinate and makes the result false, but
        // the other directions are still converted.
        if (!a) {
            all = false;
            continue;
        }
        double v = a->ValueAtPage(point[d]);
        // On a logarithmic axis ValueAtPage yields the exponent. Display units and the digit count
        // below do not apply there, so digits stays 3.
        if (a->IsLogScaled()) {
            v = std::pow(10.0, v);
        } else {
            if (displayUnits)
                v = a->ToDisplay(v);
            if (digits) {
                // Enough digits to tell a thousandth of the range apart.
                const double range = std::fabs(a->scale.upper - a->scale.lower);
                const double big = std::max(std::fabs(a->scale.lower), std::fabs(a->scale.upper));
                // An axis from 990 to 1000 has big / range = 100 and gets 2 + 3 = 5 digits; one
                // from 0 to 100 gets 3.
                if (range > 0 && big > 0)
                    digits[d] = std::clamp(static_cast<int>(std::ceil(std::log10(big / range))) + 3, 3, 15);
            }
        }
        point[d] = v;
    }
    return all;
}
