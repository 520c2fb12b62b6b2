// Where a curve's polynomial is drawn: its ranges cut to the axes, the
// points of each view with the polynomial's values at them, relative to the
// box; the overlay of a 2D view and the polynomial surface of 3D and
// contour views.

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/ContourDraw.h"
#include "diagram/CurvePainter.h"
#include "diagram/DiagramPainter.h"
#include "diagram/GridWindow.h"
#include "diagram/LineDrawer.h"
#include "diagram/SurfacePainter.h"

namespace {

// At most this many points on a polynomial of a 2D view, whatever the
// density and box size read from a file.
constexpr int kMaxPolynomialPoints = 1 << 20;

// The direction a 2D curve shown in 3D stands across (its section
// coordinate), -1 for other curves and views.
int AcrossDirection(const Diagram& d, const Curve& c)
{
    if (d.Type() == DT_2D || c.form.dimension == 3)
        return -1;
    return c.form.exchanged ? 0 : 1;
}

bool ValuesOf(const Curve& c, int dir, int viewDims, std::vector<double>& out)
{
    Arry a;
    if (!c.GetValuesAt(a, dir, viewDims))
        return false;
    out = ArryToVector(a);
    return !out.empty();
}

}  // namespace

uint32_t Diagram::RestrictToPolynomialRange(DiagError& error, std::vector<double>& v, int dir, const Curve& c, GridWindow& window,
                                            bool noInterpolation) const
{
    window = GridWindow();
    const Axis* axis = FindAxisForCurve(dir, &c);
    if (!axis) {
        v.clear();
        return 0;
    }
    double lo = axis->scale.lower, hi = axis->scale.upper;
    if ((LogAxisMask(*this, &c) >> dir) & 1)
        lo = std::pow(10.0, lo), hi = std::pow(10.0, hi);
    if (lo > hi)
        std::swap(lo, hi);
    // A 2D curve in 3D stands at its section coordinate: only the axis cuts it.
    if (dir != AcrossDirection(*this, c)) {
        const int viewDims = s.type == DT_2D ? 2 : 3;
        const double a = c.PolynomialRange(dir, viewDims), b = c.PolynomialRange(dir | 4, viewDims);
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
    }
    if (!(lo <= hi)) {
        v.clear();
        return 0;
    }
    return RestrictToRange(v, lo, hi, window, noInterpolation);
}

int Diagram::PreparePolynomialPoints(DiagError& error, const Curve& c, std::vector<double>* xyz, int count) const
{
    for (int d = 0; d < 3; ++d)
        xyz[d].clear();
    const bool flat = s.type == DT_2D;
    const int viewDims = flat ? 2 : 3;
    if (!c.HasPolynomial(viewDims))
        return 0;
    const uint32_t mask = LogAxisMask(*this, &c);
    std::vector<double>&X = xyz[0], &Y = xyz[1], &Z = xyz[2];
    if (flat) {
        double lo = c.PolynomialRange(0, 2), hi = c.PolynomialRange(4, 2);
        if (c.form.dimension == 3 && c.PolynomialKind(2) == 3) {
            // A section by value: over the grid's X where the range and the
            // axis overlap.
            std::vector<double> t;
            GridWindow w;
            if (!ValuesOf(c, 0, 2, t) || RestrictToPolynomialRange(error, t, 0, c, w, false) == 0)
                return 0;
            lo = t.front(), hi = t.back();
        }
        if (!std::isfinite(lo) || !std::isfinite(hi))
            return 0;
        double n = count > 0 ? count : std::trunc(s.polyDensity * s.boxWidth);
        n = std::isfinite(n) ? std::clamp(n, 2.0, static_cast<double>(kMaxPolynomialPoints)) : 2.0;
        const int points = static_cast<int>(n);
        X.resize(static_cast<size_t>(points));
        for (int k = 0; k < points; ++k)
            X[static_cast<size_t>(k)] = lo + (hi - lo) * k / (points - 1);
        c.EvaluatePolynomial(X, Y);
        ArrayToRelative(*this, error, 0, &c, X, mask);
        ArrayToRelative(*this, error, 1, &c, Y, mask);
        return points;
    }
    if (!ValuesOf(c, 0, 3, X) || !ValuesOf(c, 1, 3, Y))
        return 0;
    if (c.form.dimension != 3 || c.HasGridZ()) {
        const bool noInterpolation = s.type == DT_3D && (s.mapOptions & 2) != 0;
        for (int d = 0; d < 2; ++d) {
            GridWindow w;
            if (RestrictToPolynomialRange(error, xyz[d], d, c, w, noInterpolation) == 0) {
                X.clear(), Y.clear();
                return 0;
            }
        }
        c.EvaluatePolynomialOn(X, Y, Z);
    } else {
        const size_t n = std::min(X.size(), Y.size());
        X.resize(n), Y.resize(n);
        c.EvaluatePolynomialAtPoints(X, Y, Z);
    }
    for (int d = 0; d < 3; ++d)
        ArrayToRelative(*this, error, d, &c, xyz[d], mask);
    return static_cast<int>(X.size());
}

namespace {

// The points of a polynomial shown as its own curve, with its style and the
// curve's pen set up; its palette number, 0 for nothing to draw.
int SetUpPolynomial(DiagramPainter& painter, const Curve& c, std::vector<double>* xyz, LineDrawer* drawer)
{
    const Diagram& d = painter.Model();
    const int P = PolynomialColor(c);
    if (P <= 0 || d.PreparePolynomialPoints(painter.Error(), c, xyz, 0) <= 0)
        return 0;
    painter.SetCurveStyle(c, true, drawer);
    painter.SetPenWidth(c.line.penWidth);
    return P;
}

}  // namespace

void CurvePainter::DrawPolynomialCurve2D(Curve& c, LineDrawer& drawer, bool markCurves)
{
    std::vector<double> xyz[3];
    const int P = SetUpPolynomial(p_, c, xyz, &drawer);
    if (P <= 0)
        return;
    p_.SetDrawColor(p_.ColorOf(P));
    DrawPolyline(xyz[0], xyz[1], drawer);
    if (markCurves)
        DrawCurveNumber(xyz[0], xyz[1], -(d_.IndexOfCurve(&c) + 1));
}

void CurvePainter::DrawPolynomialSurface(const Curve& c)
{
    std::vector<double> xyz[3];
    const int P = SetUpPolynomial(p_, c, xyz, nullptr);
    if (P <= 0)
        return;
    const uint32_t color = p_.ColorOf(P);
    if (c.form.dimension == 3 && !c.HasGridZ()) {
        // Scattered data: the polynomial's heights at the points, joined in
        // their order where both ends lie in the box.
        p_.SetDrawColor(color);
        bool pen = false;
        for (size_t k = 0; k < xyz[2].size(); ++k) {
            const double u = xyz[0][k], v = xyz[1][k], w = xyz[2][k];
            if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1 && w >= 0 && w <= 1)) {
                pen = false;
                continue;
            }
            double x = 0, y = 0;
            RelativeToPage(d_, u, v, w, x, y);
            if (pen)
                p_.LineTo(x, y);
            else
                p_.MoveTo(x, y);
            pen = true;
        }
        return;
    }
    for (double& x : xyz[0])
        x = d_.s.boxX + x * d_.s.boxWidth;
    for (double& y : xyz[1])
        y *= d_.Projection().spaceLength;
    ContourGrid g;
    g.Set(xyz[0], xyz[1], xyz[2]);
    // The surface code draws the curve it is given: one in the polynomial's
    // colour, unshaded, opaque for a density of 1 or more.
    Curve look(d_.s.type);
    look.CopySettings(c);
    look.style.colorNumber = static_cast<int16_t>(P);
    look.colors.colorA = look.colors.colorB = look.colors.meshColor = color;
    look.colors.shading = 0;
    look.colors.scaleUse = 0;
    look.style.surfaceLines = c.poly.density >= 1 ? 1 : 0;
    if (g.nx > 1 && g.ny > 1)
        SurfacePainter(p_).DrawSurfaceCells(g, look);
    else
        SurfacePainter(p_).DrawSurfaceLines(g, look, g.nx > 1, true);
}

void CurvePainter::DrawPolynomialSurfaceAt(const Curve& c, bool before)
{
    if ((c.poly.pattern < 0) != before || PolynomialColor(c) <= 0 || !d_.FindAxisForCurve(2, &c))
        return;
    if (!before && d_.error.Severity() >= 3)
        return;
    DrawPolynomialSurface(c);
}
