// The colour reference of a curve: a bar of colour fields beside the data
// area with a copy of the reference axis as its scale, in every diagram
// type; its rectangle serves the extents, the frame and hit testing.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/ColorRefPainter.h"
#include "diagram/ColorScale.h"
#include "diagram/DiagramPainter.h"

namespace {

// A right angle in radians, cut after twelve decimals, so its cosine is about 9e-13 instead of
// exactly 0.
constexpr double kUpright = 1.570796326794;

// The finite range of an array; false when it holds no finite value.
bool FiniteRange(const Arry* a, double& lo, double& hi)
{
    // The range starts inverted, so lo <= hi stays false until a finite value has been seen. After
    // a false return lo and hi hold infinities and must not be used.
    lo = std::numeric_limits<double>::infinity(), hi = -lo;
    if (!a)
        return false;
    for (const double v : ArryToVector(*a))
        if (std::isfinite(v))
            lo = std::min(lo, v), hi = std::max(hi, v);
    return lo <= hi;
}

}  // namespace

ColorRefPainter::ColorRefPainter(DiagramPainter& painter) : p_(painter), d_(painter.Model()) {}

bool ColorRefPainter::ColorRefShown(const Diagram& d_, const Curve& curve)
{
    return (curve.style.colorNumber > 0 || PolynomialColor(curve) > 0) && curve.HasColorRef();
}

bool ColorRefPainter::GetColorRefRect(const Diagram& d_, const Curve& curve, DiagRect& out)
{
    out = DiagRect();
    if (!ColorRefShown(d_, curve))
        return false;
    double x0 = d_.s.boxX + curve.colorRef.x * d_.s.boxWidth;
    // The Y position is the top of the bar, which hangs down by its length:
    // the default (1, 100 %) lies beside the whole box.
    double top = d_.s.boxY + curve.colorRef.y * d_.Projection().height;
    // In a 3D diagram the bar also moves along the depth direction, by the fraction colorRef.z of
    // the projected depth.
    if (d_.s.type == DT_3D)
        x0 += d_.Projection().depthX * curve.colorRef.z, top += d_.Projection().depthY * curve.colorRef.z;
    const double length = curve.colorRef.length / 100.0 * d_.Projection().height;
    // A negative length makes the bar rise from its position instead of hanging; min and max keep
    // y0 <= y1 in both cases.
    out = {x0, std::min(top, top - length), x0 + curve.colorRef.width * 3e-4, std::max(top, top - length)};
    return std::isfinite(out.x0) && std::isfinite(out.y0) && std::isfinite(out.x1) && std::isfinite(out.y1);
}

bool ColorRefPainter::DrawColorRef(const Curve& curve)
{
    DiagRect r;
    if (!GetColorRefRect(d_, curve, r))
        return false;
    // True means that the bar is shown, not that a scale was drawn: without labels or a reference
    // axis DrawColorRefBar still paints the fields.
    if (!curve.colorRef.labelled)
        return true;
    const bool grid = curve.HasGridZ();
    Axis* reference = d_.FindAxisForCurve(d_.s.type == DT_2D ? 1 : 2, &curve);
    if (!reference)
        return true;
    // The scale is changed freely below, so it works on a copy and leaves the diagram's own axis
    // alone until the steps are written back at the end.
    Axis scale(*reference);
    scale.owner = reference->owner;
    const auto makeLinear = [&](double lo, double hi) {
        scale.type = AT_Linear;
        scale.scale.reversed = 0;
        scale.scale.factor = 1, scale.scale.offset = 0;
        scale.labelStyle.freeFormatOn = 0;
        scale.scale.lower = lo, scale.scale.upper = hi;
    };
    double lo = 0, hi = 0;
    if (curve.colors.colorSource == 6) {
        const Arry* x = curve.GetArray(0);
        // Colours by element index: 5 elements give the scale 0 to 4. A missing array or a single
        // element gives 0 to 1, so the range is never empty.
        makeLinear(0, x && x->GetElemCount() > 1 ? x->GetElemCount() - 1.0 : 1.0);
        scale.AutoStep();
    } else if (d_.s.type == DT_2D && curve.form.dimension == 3 && !grid && FiniteRange(curve.GetArray(1), lo, hi)) {
        // When all finite values are equal, the range is widened by 1, for example 3 to 4, so the
        // axis has a length to divide.
        makeLinear(lo, hi > lo ? hi : lo + 1);
        scale.AutoStep();
        scale.text.clear();
        // The title comes from the first group in the curve's mask that has an axis in direction
        // 1; without one it stays empty.
        for (int g = 0; g < 16 && d_.Groups().HasGroup(g); ++g)
            if (((curve.form.groupMask >> g) & 1) && d_.GetAxisAt(1, g)) {
                scale.text = d_.GetAxisAt(1, g)->text;
                break;
            }
    } else if (!scale.IsDivided()) {
        // An undivided reference axis keeps its limits here and only gets a linear division and a
        // visible line.
        scale.type = AT_Linear;
        scale.lineFlags = static_cast<uint16_t>(scale.lineFlags & ~ALF_NoLine);
        scale.AutoStep();
    }
    // An upright axis of a plain diagram on the bar's outer edge: the
    // labels go away from the data area, no grid.
    const bool right = curve.colorRef.x >= 0.5;
    scale.sides[0].position = right ? 1 : 0;
    scale.sides[0].grid = scale.sides[1].grid = 0;
    const uint16_t ticks = (scale.labelStyle.sideFlags & 0x03) ? 0x01 : 0, labels = (scale.labelStyle.sideFlags & 0x30) ? 0x10 : 0;
    // Ticks and labels of either side are gathered on one side: flags 0x22 become 0x11. Both bits
    // were read before the mask clears them.
    scale.labelStyle.sideFlags = static_cast<uint16_t>((scale.labelStyle.sideFlags & ~0x8033) | ticks | labels);
    scale.SetGeometry(1, DT_2D, r.y1 - r.y0, kUpright, kUpright);
    scale.placement.crossLength[0] = r.x1 - r.x0;
    scale.placement.crossAngle[0] = 0;
    scale.placement.crossLength[1] = 0;
    scale.placement.originX = right ? r.x1 : r.x0;
    scale.placement.originY = r.y0;
    scale.UpdateSideSign();
    scale.Draw(p_, 0, false);
    scale.Draw(p_, 0, true);
    const bool hidden = reference->type == 0 || (reference->lineFlags & ALF_NoLine);
    // This writes to the diagram's axis itself, so the steps outlast the call.
    // ComputeContourLevels takes its tick levels from that axis in 3D and contour diagrams, so the
    // layout of the bar has to come before the contours.
    if ((!reference->IsDivided() && hidden) || d_.s.type == DT_Contour) {
        // The contour levels that follow the axis ticks then follow the bar.
        reference->scale.step = scale.scale.step;
        reference->scale.intermediate = scale.scale.intermediate;
        reference->scale.startDistance = scale.scale.startDistance;
        reference->scale.labelIntermediate = scale.scale.labelIntermediate;
    }
    return true;
}

void ColorRefPainter::DrawColorRefBar(const Curve& curve)
{
    if (!DrawColorRef(curve))
        return;
    DiagRect r;
    // The result needs no test, because DrawColorRef has just succeeded with the same rectangle.
    GetColorRefRect(d_, curve, r);
    ColorScale scale;
    scale.Init(ColorScale::CS_Fill);
    uint32_t a = curve.colors.startColor, b = curve.colors.endColor;
    const Axis* reference = d_.FindAxisForCurve(d_.s.type == DT_2D ? 1 : 2, &curve);
    const bool byValue = (curve.colors.colorSource >= 1 && curve.colors.colorSource <= 5) || (d_.s.type != DT_2D && curve.HasGridZ());
    // DrawContours swaps the colours in the same way on a reversed axis, so the bar and the coded
    // contours agree.
    if (reference && reference->scale.reversed && byValue)
        std::swap(a, b);
    scale.SetGradient(a, b, curve.colors.hueTurns, curve.colors.saturation);
    // The magnitude of steps is the number of fields, and a negative sign asks for the outline.
    // With 0 the loop paints nothing, and the max below avoids a division by zero.
    const int n = std::abs(static_cast<int>(curve.colorRef.steps));
    const double step = (r.y1 - r.y0) / std::max(n, 1);
    for (int i = 0; i < n; ++i) {
        // Each field takes the colour at its middle: 4 fields use 0.125, 0.375, 0.625 and 0.875.
        p_.ApplyColorScale((i + 0.5) / n, scale, nullptr);
        p_.FillRect({r.x0, r.y0 + i * step, r.x1, i + 1 == n ? r.y1 : r.y0 + (i + 1) * step});
    }
    if (curve.colorRef.steps < 0) {
        p_.SelectAxisPen();
        p_.DrawRectOutline(r);
    }
}

void ColorRefPainter::LayoutColorRefs()
{
    for (Curve* c = d_.FirstCurve(); c; c = c->next)
        DrawColorRef(*c);
}
