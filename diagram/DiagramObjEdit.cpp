// Moving and resizing the objects of a diagram by page offsets of the mouse
// (the box, legend, axes and their texts, free texts, title, caption and
// colour references, and the receding axis of 3D diagrams), and the values
// of the curve's axes at a page point.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "diagram/Axis.h"
#include "diagram/Diagram.h"

namespace {

constexpr double kMinSize = 1e-5;

}  // namespace

bool Diagram::MoveObject(const DiagObjRef& ref, double dx, double dy, double snapX, double snapY)
{
    const double height = proj_.height;
    double f = s.boxWidth > 0 ? dx / s.boxWidth : 0;
    double h = height > 0 ? dy / height : 0;
    if (ref.handles & DOH_MoveDepth) {
        h = s.spaceLength != 0 ? dy / s.spaceLength : 0;
        if (!(ref.handles & DOH_MoveX))
            f = height > 0 ? dx / height : 0;
    }
    switch (ref.kind) {
    case DOK_Frame:
    case DOK_Box:
        s.boxX += dx, s.boxY += dy;
        layoutDirty_ = true;
        return true;
    case DOK_Legend:
        if (s.legendShown <= 0 || legendLines_ <= 0)
            return false;
        MoveLegend(f, h, false);
        return true;
    case DOK_Axis: {
        Axis* a = GetAxis(ref.index);
        if (!a)
            return false;
        const double sx = std::min(0.1, s.boxWidth > 0 ? snapX / s.boxWidth : 0);
        const double sy = std::min(0.1, height > 0 ? snapY / height : 0);
        const int d = ref.index % 3;
        if (d == 0) {
            a->MovePosition(1, h, sy);
            if (s.type == DT_3D)
                a->MovePosition(2, f, sy);
        } else if (d == (s.type == DT_2D ? 1 : 2)) {
            a->MovePosition(1, f, sx);
            if (s.type != DT_2D)
                a->MovePosition(2, h, sy);
        } else {
            a->MovePosition(1, h, sy);
            a->MovePosition(2, f, sx);
        }
        layoutDirty_ = true;
        return true;
    }
    case DOK_AxisText: {
        Axis* a = GetAxis(ref.index);
        if (!a)
            return false;
        a->ShiftTextDistance(ref.index % 3 == 0 ? dy : dx);
        return true;
    }
    case DOK_CurveText: {
        Curve* c = GetCurve(ref.index);
        if (!c || !FreeTextsShown(*c))
            return false;
        c->MoveText(ref.sub, f, h);
        return true;
    }
    case DOK_Title:
        if (!(metrics.lineHeight > 0))
            return false;
        s.titleDistance += dy / metrics.lineHeight;
        return true;
    case DOK_Caption:
        if (!(metrics.lineHeight > 0))
            return false;
        s.captionDistance -= dy / metrics.lineHeight;
        return true;
    case DOK_ColorRef: {
        Curve* c = GetCurve(ref.index);
        if (!c)
            return false;
        c->colorRefX += f;
        (s.type == DT_3D ? c->colorRefZ : c->colorRefY) += h;
        layoutDirty_ = true;
        return true;
    }
    default: return false;
    }
}

bool Diagram::ResizeObject(const DiagObjRef& ref, uint32_t edges, double dx, double dy)
{
    const double a = proj_.angle;
    const double cosA = std::cos(a), sinA = std::sin(a);
    const bool left = (edges & 0x04) != 0, bottom = (edges & 0x08) != 0;
    const Axis* axis = ref.kind == DOK_Axis ? GetAxis(ref.index) : nullptr;
    if (ref.kind == DOK_Axis && !axis)
        return false;
    const bool receding = ((edges & 0x100) && s.type == DT_3D && (ref.kind & (DOK_Frame | DOK_Box | DOK_Axis))) ||
                          (axis && (ref.handles & 0x18) == 0x18);
    if (receding) {
        // The far end of the receding axis follows the mouse: a new length
        // and angle.
        const double L = s.spaceLength;
        if (left == (cosA > 0))
            s.boxX += dx, dx = -dx;
        if (bottom == (sinA > 0))
            s.boxY += dy, dy = -dy;
        const double ex = dx + cosA * L, ey = dy + sinA * L;
        double degrees;
        if (std::fabs(ex) < 1e-4) {
            degrees = ey > 0 ? 90 : 270;
        } else {
            degrees = std::atan(ey / ex / GetPageAspect()) * 180 / std::numbers::pi;
            if (ex < 0)
                degrees += 180;
        }
        s.spaceLength = std::max(kMinSize, std::hypot(ex, ey));
        SetSpaceAxisAngle(degrees);
        drawnExtent_ = DiagRect();
        return true;
    }
    switch (ref.kind) {
    case DOK_Frame:
    case DOK_Box:
    case DOK_Axis: {
        double c = 0;
        bool changed = false;
        if (dx != 0) {
            const double w = s.boxWidth;
            const double L = s.spaceLength;
            if (s.type == DT_3D)
                dx *= w / (w + std::fabs(cosA) * L);
            const double w2 = std::max(kMinSize, left ? w - dx : w + dx);
            if (left)
                s.boxX += w - w2;
            if (s.type == DT_3D && w > 0) {
                const double L2 = L * w2 / w;
                const double u = L2 - L;
                if (left == (cosA > 0))
                    s.boxX -= cosA * u;
                if (((edges & 0x02) != 0) == (sinA > 0))
                    c = -u * sinA;
                s.spaceLength = L2;
            }
            s.boxWidth = w2;
            changed = true;
        }
        if (dy != 0) {
            const bool contour = s.type == DT_Contour;
            const double H = contour ? 2 * s.spaceLength : s.boxHeight;
            const double H2 = std::max(kMinSize, bottom ? H - (dy + c) : H + dy + c);
            if (bottom)
                s.boxY += H - H2;
            if (contour)
                s.spaceLength = H2 / 2;
            else
                s.boxHeight = H2;
            changed = true;
        }
        if (changed) {
            layoutDirty_ = true;
            drawnExtent_ = DiagRect();
        }
        return changed;
    }
    case DOK_Legend: {
        DiagRect r;
        if (!GetLegendRect(r))
            return false;
        const double lh = r.y1 - r.y0, lw = r.x1 - r.x0;
        double m = 1;
        if (dy != 0 && lh > 0) {
            const bool top = (edges & 0x02) != 0;
            m = top ? 1 + dy / lh : 1 - dy / lh;
            if (top)
                MoveLegend(0, dy, true);
            const double size = s.legendFontSize;
            s.legendFontSize = static_cast<int16_t>(std::trunc(std::max(std::min(10.0, size / 3), std::min(32767.0, size * m))));
        }
        if (dx != 0 && m > 0) {
            const double u = left ? -dx : dx;
            if (left)
                MoveLegend(dx, 0, true);
            const double unit = LegendCharWidth(1);
            if (unit > 0) {
                const int before = s.legendSymbolWidth;
                const int gain = static_cast<int>(std::trunc((u - lw * (m - 1)) / m / unit));
                s.legendSymbolWidth = static_cast<int16_t>(std::max(1, before + gain));
                if (s.legendFlags & 0x10)
                    MoveLegend((s.legendSymbolWidth - before) * unit, 0, true);
            }
        }
        return dx != 0 || dy != 0;
    }
    case DOK_ColorRef: {
        Curve* c = GetCurve(ref.index);
        if (!c || !(s.boxWidth > 0) || !(s.boxHeight > 0))
            return false;
        if (dx != 0) {
            const double sign = c->colorRefWidth < 0 ? -1 : 1;
            const double w = std::fabs(c->colorRefWidth) * 3e-4;
            const double w2 = std::max(kMinSize, left ? w - dx / s.boxWidth : w + dx / s.boxWidth);
            c->colorRefWidth = static_cast<int16_t>(sign * std::max(1.0, std::min(32767.0, w2 / 3e-4)));
            if (left)
                c->colorRefX += w - w2;
        }
        if (dy != 0) {
            const double l = c->colorRefLength / 100.0;
            const double l2 = std::max(kMinSize, bottom ? l - dy / s.boxHeight : l + dy / s.boxHeight);
            c->colorRefLength = static_cast<int16_t>(std::min(32767.0, l2 * 100));
            // The Y position is the bar's top edge.
            if (!bottom)
                (s.type == DT_3D ? c->colorRefZ : c->colorRefY) += l2 - l;
        }
        layoutDirty_ = true;
        return true;
    }
    default: return false;
    }
}

bool Diagram::RelativeToAxisValues(int curve, double* point, bool displayUnits, int* digits)
{
    const Curve* c = GetCurve(curve);
    const int dims = s.type == DT_3D ? 3 : 2;
    bool all = true;
    for (int d = 0; d < dims; ++d) {
        const Axis* a = FindAxisForCurve(d, c);
        if (digits)
            digits[d] = 3;
        if (!a) {
            all = false;
            continue;
        }
        double v = a->ValueAtPage(point[d]);
        if (a->IsLogScaled()) {
            v = std::pow(10.0, v);
        } else {
            if (displayUnits)
                v = a->ToDisplay(v);
            if (digits) {
                // Enough digits to tell a thousandth of the range apart.
                const double range = std::fabs(a->upper - a->lower);
                const double big = std::max(std::fabs(a->lower), std::fabs(a->upper));
                if (range > 0 && big > 0)
                    digits[d] = std::clamp(static_cast<int>(std::ceil(std::log10(big / range))) + 3, 3, 15);
            }
        }
        point[d] = v;
    }
    return all;
}
