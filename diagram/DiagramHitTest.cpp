// Finding the object under a page point: the legend, title and caption,
// free texts, colour references, the axes and their texts, then the curves
// and their polynomials. A previous reference makes repeated clicks step
// on through objects that overlap there.
#include "diagram/DiagramHitTest.h"
#include "diagram/ColorRefPainter.h"
#include "diagram/DiagramLegend.h"

#include <algorithm>
#include <cmath>

#include "diagram/Axis.h"
#include "diagram/Diagram.h"

namespace {

bool Contains(const DiagRect& r, double x, double y)
{
    return r.x1 > r.x0 && r.y1 > r.y0 && x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

}  // namespace

int DiagramHitTest::HitTest(double x, double y, DiagObjRef* ref, const DiagObjRef* previous, int flags)
{
    int result = 0;
    const bool inExtent = IsInExtent(x, y);
    const bool inBox = IsInBox(x, y);
    bool inParts = false;
    if (inExtent)
        result |= DOK_Frame;
    if (inBox) {
        result |= DOK_Box;
    } else {
        DiagRect r{d_.s.boxX, d_.s.boxY, d_.s.boxX + d_.s.boxWidth, d_.s.boxY + d_.Projection().height};
        ExtendByParts(d_, drawing_, r, 1);
        inParts = Contains(r, x, y);
    }
    const int prevKind = previous ? previous->kind : 0;
    const int tested = (flags & 2) && prevKind ? prevKind : -1;
    const auto found = [&](int kind, int index, int sub) {
        if (ref)
            SetObjectRef(ref, kind, index, sub);
        return result | kind;
    };

    // Legend: its line under the point.
    DiagRect r;
    if ((tested & DOK_Legend) && DiagramLegend::GetLegendRect(d_, drawing_, r) && Contains(r, x, y)) {
        if (!ref) {
            result |= DOK_Legend;
        } else {
            const double line = std::floor((r.y1 - y) / (r.y1 - r.y0) * (drawing_.legendLines + 0.5) - 0.2) + 1;
            return found(DOK_Legend, static_cast<int>(line), 0);
        }
    }
    if (inExtent) {
        if ((tested & DOK_Title) && Contains(drawing_.titleRect, x, y))
            return found(DOK_Title, 0, 0);
        if ((tested & DOK_Caption) && Contains(drawing_.captionRect, x, y))
            return found(DOK_Caption, 0, 0);
    }
    // Free texts of the curves shown, then their colour references.
    int i = 0;
    for (const Curve* c = d_.FirstCurve(); c; c = c->next, ++i) {
        if (c->style.colorNumber <= 0 && PolynomialColor(*c) <= 0)
            continue;
        if ((tested & DOK_CurveText) && FreeTextsShown(d_, *c, Page()))
            for (int t = 0; t < 3; ++t)
                if (Contains(drawing_.CurveText(i, t), x, y))
                    return found(DOK_CurveText, i, t);
    }
    i = 0;
    if (tested & DOK_ColorRef)
        for (const Curve* c = d_.FirstCurve(); c; c = c->next, ++i)
            if (ColorRefPainter::GetColorRefRect(d_, *c, r) && Contains(r, x, y))
                return found(DOK_ColorRef, i, 0);
    // Axes: after an axis or axis text, its text first and then the lines
    // from the next axis on, so that clicks step through overlapping axes.
    const int slots = d_.Groups().Count() * 3;
    const auto axisShown = [&](const Axis* a, bool back) {
        return a && a->type != 0 && (d_.s.type == DT_3D && a->IsBehind()) == back;
    };
    // The mask with the kind of the first axis or axis text hit, else 0.
    const auto testAxes = [&](bool back) -> int {
        for (int k = 0; k < slots; ++k) {
            const Axis* a = d_.GetAxis(k);
            if (!axisShown(a, back))
                continue;
            if ((tested & DOK_AxisText) && Contains(drawing_.Axis(k).text, x, y))
                return found(DOK_AxisText, k, 0);
            if ((tested & DOK_Axis) && Contains(drawing_.Axis(k).line, x, y))
                return found(DOK_Axis, k, 0);
        }
        return 0;
    };
    if (slots > 0 && (prevKind == DOK_Axis || prevKind == DOK_AxisText)) {
        const Axis* p = d_.GetAxis(previous->index);
        if ((tested & DOK_AxisText) && p && p->type != 0 && Contains(drawing_.Axis(previous->index).text, x, y))
            return found(DOK_AxisText, previous->index, 0);
        if (tested & DOK_Axis) {
            const int start = previous->index + ((flags & 1) ? 0 : 1);
            for (int n = 0; n < slots; ++n) {
                const int k = (start + n) % slots;
                const Axis* a = d_.GetAxis(k);
                if (a && a->type != 0 && Contains(drawing_.Axis(k).line, x, y))
                    return found(DOK_Axis, k, 0);
            }
        }
    } else if (const int m = testAxes(false)) {
        return m;
    }
    // Curves and polynomials.
    if ((inBox || inParts) && (tested & (DOK_Curve | DOK_Polynomial)) && d_.CurveCount() > 0) {
        const int extra = inBox ? 0 : 4;
        const int n = d_.CurveCount();
        int start = 0;
        bool curveFirst = false;
        if (prevKind == DOK_Curve || prevKind == DOK_Polynomial) {
            const int p = std::clamp(previous->index, 0, n - 1);
            if (flags & 1)
                start = p;
            else if ((flags & 2) || prevKind == DOK_Polynomial)
                start = (p + 1) % n;
            else
                curveFirst = true, start = p;
        }
        if (curveFirst) {
            // The marked curve's polynomial first, then the curves after it,
            // the marked one last.
            if (HitTestCurve(start, 2 | extra, x, y, nullptr) == 8)
                return found(DOK_Polynomial, start, 0);
            for (int k = 1; k <= n; ++k) {
                const int c = (start + k) % n;
                const int h = HitTestCurve(c, 3 | extra, x, y, nullptr);
                if (h)
                    return found(h == 8 ? DOK_Polynomial : DOK_Curve, c, 0);
            }
        } else {
            for (int k = 0; k < n; ++k) {
                const int c = (start + k) % n;
                const int h = HitTestCurve(c, 3 | extra, x, y, nullptr);
                if (h)
                    return found(h == 8 ? DOK_Polynomial : DOK_Curve, c, 0);
            }
        }
    }
    if (d_.s.type == DT_3D)
        if (const int m = testAxes(true))
            return m;
    if (ref) {
        if (inBox)
            SetObjectRef(ref, DOK_Box, 0, 0);
        else if (inExtent)
            SetObjectRef(ref, DOK_Frame, 0, 0);
        else
            *ref = DiagObjRef();
    }
    return result;
}
