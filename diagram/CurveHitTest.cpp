// Whether a page point lies on one curve: its data points, bars and line on
// the points the renderer prepares, and its polynomial, all in coordinates
// relative to the box with tolerances that come from the window's hit
// tolerance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/ContourParams.h"
#include "diagram/CurveHitGeometry.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DiagramHitTest.h"

namespace {

using CurveHit::HitFrame;
using CurveHit::PointHit;
using CurveHit::SegmentHit;

// The bars of a curve in a 3D or contour diagram: the base on the value
// axis (relative), the horizontal reach hb and the vertical allowance w of
// the bar's depth.
struct BarReach {
    bool on = false;
    double base = 0, hb = 0, w = 0;
};

BarReach BarsOf(Diagram& d, const Curve& c, const HitFrame& f, uint32_t mask)
{
    BarReach b;
    b.on = c.bars.on != 0;
    if (!b.on)
        return b;
    const int valueAxis = d.Type() == DT_2D ? 1 : 2;
    b.base = std::clamp(ValueToRelative(d, valueAxis, &c, c.bars.base, mask), -1e-6, 1.000001);
    double h = c.bars.width / 2;
    const DiagProjection& p = d.Projection();
    const double e = c.bars.depth * f.pageAspect * h * 0.005 * (d.Type() == DT_Contour ? 2 : 1);
    h += std::fabs(p.cosA) * e;
    b.w = e * std::fabs(p.sinA) * d.s.boxWidth / p.height;
    b.hb = std::max(f.tx, h);
    return b;
}

// v between a and b, both widened by w.
bool Between(double v, double a, double b, double w)
{
    return v >= std::min(a, b) - w && v <= std::max(a, b) + w;
}

// The curve's values of direction d relative to its axes.
bool RelativeValues(Diagram& d, const Curve& c, int dir, uint32_t mask, std::vector<double>& out)
{
    Arry a;
    if (!c.GetShownValuesAt(a, dir, 3))
        return false;
    out = ArryToVector(a);
    ArrayToRelative(d, dir, &c, out, mask);
    return true;
}

// A 2D curve in a 3D or contour diagram holds one coordinate across its
// section: repeated for each of its points, so they pair up like scattered
// points.
void SpreadSectionCoordinate(const Curve& c, std::vector<double>* rel)
{
    if (c.form.dimension == 3)
        return;
    for (int dir = 0; dir < 2; ++dir)
        if (rel[dir].size() == 1)
            rel[dir].assign(rel[2].size(), rel[dir][0]);
}

// The relative height of a grid at (u, v): the fractional indices of u in X
// and v in Y; the row at the whole x index interpolated at the y index,
// mixed with the next row when the x fraction exceeds 1e-5.
double GridHeightAt(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z,
                    double u, double v)
{
    const size_t nx = x.size(), ny = y.size();
    const double fi = FractionalIndexOf(x, u), fj = FractionalIndexOf(y, v);
    const auto row = [&](size_t i) {
        const size_t j = std::min(static_cast<size_t>(std::max(fj, 0.0)), ny - 1);
        const double t = fj - j;
        const double a = z[i + j * nx];
        return t > 0 && j + 1 < ny ? a + t * (z[i + (j + 1) * nx] - a) : a;
    };
    const size_t i = std::min(static_cast<size_t>(std::max(fi, 0.0)), nx - 1);
    const double t = fi - i;
    const double h = row(i);
    return t > 1e-5 && i + 1 < nx ? h + t * (row(i + 1) - h) : h;
}

// The distance from c to the nearest value of the table.
double NearestDistance(const std::vector<double>& table, double c)
{
    double best = INFINITY;
    for (double t : table)
        best = std::min(best, std::fabs(t - c));
    return best;
}

// The projection planes of a 3D grid drawn as areas (plane 1, then plane
// 2; with outsideOnly those at a level outside the box): the click at
// (u, v) lies on a plane at level l where the depth offset q = (v - l) dx /
// dy and r = u - q fall within the grid and the surface above (r, q) has a
// height in (0, 1], the part of the plane its contour areas cover.
bool PlaneHit(const Curve& c, const HitFrame& f, const std::vector<double>* rel, double kx, double ky)
{
    const ContourParams* cp = c.GetContourParams();
    if (!cp || ky == 0 || kx == 0)
        return false;
    const std::vector<double>&X = rel[0], &Y = rel[1], &Z = rel[2];
    std::vector<double> depth(Y.size());
    for (size_t j = 0; j < Y.size(); ++j)
        depth[j] = Y[j] * kx;
    const auto [dlo, dhi] = std::minmax_element(depth.begin(), depth.end());
    const auto [xlo, xhi] = std::minmax_element(X.begin(), X.end());
    for (const int b : {5, 10}) {
        if (!(cp->placeFlags & (1u << b)) || !(cp->placeFlags & (2u << b)))
            continue;
        const double l = b == 5 ? cp->plane1Height : cp->plane2Height;
        const double q = (f.v - l) * kx / ky;
        const double r = f.u - q;
        if (q < *dlo || q > *dhi || r < *xlo || r > *xhi)
            continue;
        const double w = GridHeightAt(X, depth, Z, r, q);
        if (w > 0 && w <= 1)
            return true;
    }
    return false;
}

// Whether the curve has a projection plane drawn as areas at a level
// outside the box (plane 2 first): only such planes lie beside the box.
bool HasPlaneBesideBox(const Curve& c)
{
    const ContourParams* cp = c.GetContourParams();
    if (!cp)
        return false;
    for (const int b : {10, 5}) {
        const double l = b == 5 ? cp->plane1Height : cp->plane2Height;
        if ((cp->placeFlags & (1u << b)) && (cp->placeFlags & (2u << b)) && (l < 0 || l > 1))
            return true;
    }
    return false;
}

// A curve of a 3D diagram. Points are projected along the receding axis:
// px = u + v dx / box width, py = w + v dy / effective height. Scattered
// points: a point 1, the line from the last valid point 4. Grids, in the
// box: a filled surface 4, a node 4, the mesh's edges in the directions it
// draws 4; then the projection planes 16, also beside the box.
int HitCurve3D(Diagram& d, const Curve& c, const HitFrame& f, bool symbols, bool line, bool pointsOnly,
               bool planesOnly, uint32_t mask, CurveHitPoint* selection)
{
    std::vector<double> rel[3];
    for (int dir = 0; dir < 3; ++dir)
        if (!RelativeValues(d, c, dir, mask, rel[dir]))
            return 0;
    SpreadSectionCoordinate(c, rel);
    const BarReach bars = BarsOf(d, c, f, mask);
    const DiagProjection& p = d.Projection();
    const double kx = p.depthX / d.s.boxWidth, ky = p.depthY / p.height;
    const size_t nx = rel[0].size(), ny = rel[1].size();
    const bool grid = c.HasGridZ() && nx >= 2 && ny >= 2 && rel[2].size() == nx * ny;
    if (!grid && planesOnly)
        return 0;
    if (!grid) {
        const size_t n = std::min({nx, ny, rel[2].size()});
        bool havePrevious = false;
        double lastX = 0, lastY = 0;
        for (size_t k = 0; k < n; ++k) {
            const double u = rel[0][k], v = rel[1][k], w = rel[2][k];
            if (std::isnan(u) || std::isnan(v) || std::isnan(w)) {
                havePrevious = false;
                continue;
            }
            const double px = u + v * kx, py = w + v * ky;
            if ((symbols || line || pointsOnly) && PointHit(f, px, py)) {
                if (selection)
                    selection->i = static_cast<int32_t>(k), selection->j = -1;
                return 1;
            }
            if (bars.on) {
                // The bar stands on the base shifted by the point's depth.
                const double lift = v * ky;
                if (std::fabs(f.u - px) <= bars.hb && Between(f.v, bars.base + lift, std::clamp(py, lift, lift + 1), bars.w)) {
                    if (selection)
                        selection->i = static_cast<int32_t>(k), selection->j = -1;
                    return 2;
                }
            }
            if (line && !pointsOnly && havePrevious && SegmentHit(f, lastX, lastY, px, py))
                return 4;
            lastX = px, lastY = py, havePrevious = true;
        }
        return 0;
    }
    const bool inBox = f.u >= 0 && f.u <= 1 && f.v >= 0 && f.v <= 1;
    if (!inBox || planesOnly)
        return !pointsOnly && d.Projection().tanA != 0 && PlaneHit(c, f, rel, kx, ky) ? 16 : 0;
    const auto node = [&](size_t i, size_t j, double& px, double& py) {
        const double w = rel[2][i + j * nx];
        px = rel[0][i] + rel[1][j] * kx;
        py = w + rel[1][j] * ky;
        return !std::isnan(px) && !std::isnan(py);
    };
    const bool filled = c.style.surfaceMesh == 3 && c.style.surfaceLines != 0;
    if (filled && !pointsOnly) {
        // Each row crosses the vertical line through u once (between the two
        // nodes whose projected x enclose it), held to the box at the row's
        // depth; the click is on the surface between two rows' crossings.
        bool havePrevious = false;
        double previous = 0;
        for (size_t j = 0; j < ny; ++j) {
            bool found = false;
            double cross = 0;
            for (size_t i = 1; i < nx && !found; ++i) {
                double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                if (!node(i - 1, j, x0, y0) || !node(i, j, x1, y1))
                    continue;
                if (f.u < std::min(x0, x1) || f.u > std::max(x0, x1))
                    continue;
                cross = std::fabs(x1 - x0) <= 1e-12 ? (y0 + y1) / 2 : y0 + (f.u - x0) / (x1 - x0) * (y1 - y0);
                found = true;
            }
            if (!found) {
                havePrevious = false;
                continue;
            }
            const double lift = rel[1][j] * ky;
            cross = std::clamp(cross, lift, 1 + lift);
            if (havePrevious && f.v >= std::min(previous, cross) && f.v <= std::max(previous, cross))
                return 4;
            previous = cross, havePrevious = true;
        }
    }
    for (size_t j = 0; j < ny && (symbols || pointsOnly || bars.on); ++j) {
        for (size_t i = 0; i < nx; ++i) {
            double px = 0, py = 0;
            if (!node(i, j, px, py))
                continue;
            int hit = 0;
            if ((symbols || pointsOnly) && PointHit(f, px, py)) {
                hit = 4;
            } else if (bars.on && std::fabs(f.u - px) <= bars.hb) {
                // From the projected base to the value, held to the box.
                const double w = rel[2][i + j * nx], lift = rel[1][j] * ky;
                const bool outside = (bars.base < 0 && w < 0) || (bars.base > 1 && w > 1);
                if (!outside && Between(f.v, bars.base + lift, std::clamp(w, 0.0, 1.0) + lift, bars.w))
                    hit = 2;
            }
            if (hit) {
                if (selection)
                    selection->i = static_cast<int32_t>(i), selection->j = static_cast<int32_t>(j);
                return hit;
            }
        }
    }
    if (pointsOnly)
        return 0;
    // An edge counts where its own height, interpolated at u, lies in the box.
    const auto edge = [&](size_t i0, size_t j0, size_t i1, size_t j1) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!node(i0, j0, x0, y0) || !node(i1, j1, x1, y1) || !SegmentHit(f, x0, y0, x1, y1))
            return false;
        const double w0 = rel[2][i0 + j0 * nx], w1 = rel[2][i1 + j1 * nx];
        const double t = x1 != x0 ? std::clamp((f.u - x0) / (x1 - x0), 0.0, 1.0) : 0.5;
        const double w = w0 + t * (w1 - w0);
        return w > -0.01 && w < 1.01;
    };
    if (!filled) {
        for (size_t j = 0; j < ny; ++j) {
            for (size_t i = 0; i < nx; ++i) {
                if ((c.style.surfaceMesh & 1) && i + 1 < nx && edge(i, j, i + 1, j))
                    return 4;
                if ((c.style.surfaceMesh & 2) && j + 1 < ny && edge(i, j, i, j + 1))
                    return 4;
            }
        }
    }
    return d.Projection().tanA != 0 && PlaneHit(c, f, rel, kx, ky) ? 16 : 0;
}

// A curve of a contour diagram (u along X, v along Y, the height its Z).
// Grids: inside the grid where the interpolated height lies in the box, a
// filled curve 4, else a mesh line near the point 4; a node 1. Scattered
// points: a point 1, the line from the last point 4 where its height at u
// lies in the box.
int HitCurveContour(Diagram& d, const Curve& c, const HitFrame& f, bool symbols, bool line, bool pointsOnly,
                    uint32_t mask, CurveHitPoint* selection)
{
    std::vector<double> rel[3];
    for (int dir = 0; dir < 3; ++dir)
        if (!RelativeValues(d, c, dir, mask, rel[dir]))
            return 0;
    SpreadSectionCoordinate(c, rel);
    const std::vector<double>&X = rel[0], &Y = rel[1], &Z = rel[2];
    const size_t nx = X.size(), ny = Y.size();
    const bool nodes = symbols || pointsOnly;
    // A bar seen from above: its footprint around the point, unless the base
    // and the height lie on the same side outside the box.
    const BarReach bars = BarsOf(d, c, f, mask);
    const auto barHit = [&](double x, double y, double h) {
        const bool outside = (bars.base < 0 && h < 0) || (bars.base > 1 && h > 1);
        return bars.on && !outside && std::fabs(x - f.u) < bars.hb && std::fabs(y - f.v) < bars.w;
    };
    if (c.HasGridZ() && nx >= 1 && ny >= 1 && Z.size() == nx * ny) {
        const ContourParams* cp = c.GetContourParams();
        bool areas = false;
        for (int b : {0, 5, 10})
            areas = areas || (cp && (cp->placeFlags & (1u << b)) && (cp->placeFlags & (2u << b)));
        areas = !pointsOnly && (areas || (c.style.surfaceMesh == 3 && c.style.surfaceLines != 0));
        const auto within = [](const std::vector<double>& t, double at, double tol) {
            const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
            return t.size() == 1 ? std::fabs(at - *lo) < tol : at >= *lo && at <= *hi;
        };
        const bool inside = within(X, f.u, f.tx) && within(Y, f.v, f.ty);
        if (inside) {
            const double h = GridHeightAt(X, Y, Z, f.u, f.v);
            if (h > -1e-4 && h < 1.0001) {
                if (areas)
                    return 4;
                if (!pointsOnly && (((c.style.surfaceMesh == 1 || c.style.surfaceMesh == 3) && NearestDistance(Y, f.v) < f.ty) ||
                                    ((c.style.surfaceMesh == 2 || c.style.surfaceMesh == 3) && NearestDistance(X, f.u) < f.tx)))
                    return 4;
            }
        }
        for (size_t j = 0; j < ny && (nodes || bars.on); ++j) {
            for (size_t i = 0; i < nx; ++i) {
                const double h = Z[i + j * nx];
                const int hit = nodes && h >= 0 && h <= 1 && PointHit(f, X[i], Y[j]) ? 1 : barHit(X[i], Y[j], h) ? 2 : 0;
                if (hit) {
                    if (selection)
                        selection->i = static_cast<int32_t>(i), selection->j = static_cast<int32_t>(j);
                    return hit;
                }
            }
        }
        return 0;
    }
    const size_t n = std::min({nx, ny, Z.size()});
    bool havePrevious = false;
    size_t last = 0;
    for (size_t k = 0; k < n; ++k) {
        const double h = Z[k];
        if (std::isnan(h) || std::isnan(X[k]) || std::isnan(Y[k]))
            continue;
        const int hit = h >= 0 && h <= 1 && PointHit(f, X[k], Y[k]) ? 1 : barHit(X[k], Y[k], h) ? 2 : 0;
        if (hit) {
            if (selection)
                selection->i = static_cast<int32_t>(k), selection->j = -1;
            return hit;
        }
        if (line && !pointsOnly && havePrevious && SegmentHit(f, X[last], Y[last], X[k], Y[k])) {
            const double t = X[k] != X[last] ? std::clamp((f.u - X[last]) / (X[k] - X[last]), 0.0, 1.0) : 0.5;
            const double at = Z[last] + t * (h - Z[last]);
            if (at >= -f.tx && at <= 1 + f.tx)
                return 4;
        }
        last = k, havePrevious = true;
    }
    return 0;
}

// The polynomial surface z(x, y) of a grid curve in a contour diagram, in
// the box and inside the polynomial's ranges where its height lies in the
// box: drawn opaque (density 1 or more) everywhere, drawn as lines near
// the bottom or top of the box or on the grid's lines.
bool ContourPolynomialHit(Diagram& d, const Curve& c, const HitFrame& f, uint32_t mask)
{
    if (f.u < 0 || f.u > 1 || f.v < 0 || f.v > 1)
        return false;
    if (c.form.dimension != 3 || !c.HasGridZ())
        return CurveHit::PolynomialHitContourCurve(d, c, f, mask);
    const double x = RelativeToValue(d, 0, &c, f.u, mask), y = RelativeToValue(d, 1, &c, f.v, mask);
    const auto inRange = [&](int dir, double value) {
        const double lo = c.PolynomialRange(dir, 3), hi = c.PolynomialRange(dir | 4, 3);
        return value >= std::min(lo, hi) && value <= std::max(lo, hi);
    };
    if (!inRange(1, y) || !inRange(0, x))
        return false;
    const double z = ValueToRelative(d, 2, &c, c.PolynomialValueAtXY(x, y), mask);
    if (!(z >= 0 && z <= 1))
        return false;
    if (c.poly.density >= 1)
        return true;
    std::vector<double> gx, gy;
    if (!RelativeValues(d, c, 0, mask, gx) || !RelativeValues(d, c, 1, mask, gy))
        return false;
    const double near = 0.0003 * f.pixelsX;
    return z <= near || z >= 1 - near || NearestDistance(gy, f.v) < f.ty || NearestDistance(gx, f.u) < f.tx;
}

}  // namespace

int DiagramHitTest::HitTestCurve(int index, int mode, double x, double y, CurveHitPoint* selection)
{
    Curve* c = d_.GetCurve(index);
    if (!c || (c->style.colorNumber <= 0 && PolynomialColor(*c) <= 0))
        return 0;
    const double height = d_.Projection().height;
    if (!(d_.s.boxWidth > 0) || !(height > 0))
        return 0;
    HitFrame f;
    f.u = (x - d_.s.boxX) / d_.s.boxWidth;
    f.v = (y - d_.s.boxY) / height;
    // The symbol of the curve is measured as the painter draws it.
    DiagramPainter painter(d_, window_ ? &window_->OwnerPage() : nullptr);
    f.pixelsX = painter.GetMetric(6);
    f.tx = f.pixelsX * 0.001 / d_.s.boxWidth;
    f.ty = painter.GetMetric(7) * 0.001 / height;
    if (!(f.tx > 0) || !(f.ty > 0))
        return 0;
    f.pageAspect = painter.PageAspect();
    f.aspect = height / (d_.s.boxWidth * f.pageAspect);
    painter.SetCurveStyle(*c, false, nullptr);
    const CurveDrawState& style = painter.curveState;
    const bool symbols = style.symbolShape != 0;
    const bool line = style.lineShown;
    f.rx = symbols ? std::max(f.tx, style.rx / d_.s.boxWidth) : f.tx;
    f.ry = symbols ? std::max(f.ty, style.ry / height) : f.ty;
    // Beside the box only projection planes drawn there can be hit.
    const bool planesOnly = (mode & 4) != 0;
    if (planesOnly && (d_.s.type != DT_3D || c->form.dimension != 3 || d_.Projection().tanA == 0 || !HasPlaneBesideBox(*c)))
        return 0;
    const bool pointsOnly = (mode & 8) != 0;
    const uint32_t mask = LogAxisMask(d_, c);
    if (d_.s.type == DT_3D) {
        if ((mode & 1) && c->style.colorNumber > 0)
            if (const int hit = HitCurve3D(d_, *c, f, symbols, line, pointsOnly, planesOnly, mask, selection))
                return hit;
        return (mode & 2) && !pointsOnly && !planesOnly && PolynomialColor(*c) > 0 &&
                       CurveHit::PolynomialHit3D(d_, *c, f, mask)
                   ? 8
                   : 0;
    }
    if (d_.s.type == DT_Contour) {
        if ((mode & 1) && c->style.colorNumber > 0)
            if (const int hit = HitCurveContour(d_, *c, f, symbols, line, pointsOnly, mask, selection))
                return hit;
        return (mode & 2) && !pointsOnly && PolynomialColor(*c) > 0 && ContourPolynomialHit(d_, *c, f, mask) ? 8 : 0;
    }

    if ((mode & 1) && c->style.colorNumber > 0) {
        // Bars: the base on the value axis, the half width across.
        const bool bars = c->bars.on != 0;
        const double base = std::clamp(ValueToRelative(d_, 1, c, c->bars.base, mask), -1e-6, 1.000001);
        const double hb = std::max(f.tx, c->bars.width / 2);
        const bool testLine = line && !pointsOnly;
        const bool testPoints = symbols || bars || pointsOnly;
        std::vector<double>* xy = d_.PointBuffer();
        std::vector<int32_t> indices;
        std::vector<uint8_t> gaps;
        c->ResetSections(2);
        do {
            if (!testLine && !symbols && !bars && !pointsOnly)
                continue;
            const int n = d_.PrepareCurvePoints(d_.error, *c, xy, &indices, testLine ? &gaps : nullptr);
            if (n <= 0)
                return 0;
            const double* X = xy[0].data();
            const double* Y = xy[1].data();
            for (int k = 0; k < n; ++k) {
                const double px = X[k], py = Y[k];
                if (testPoints || testLine) {
                    // A line without symbols is still found at its points.
                    if (PointHit(f, px, py)) {
                        if (selection)
                            selection->i = indices[k], selection->j = -1;
                        return 1;
                    }
                }
                if (bars && std::fabs(f.u - px) <= hb && f.v >= std::min(base, py) && f.v <= std::max(base, py)) {
                    if (selection)
                        selection->i = indices[k], selection->j = -1;
                    return 2;
                }
                if (testLine && k > 0 && !gaps[k] && SegmentHit(f, X[k - 1], Y[k - 1], px, py))
                    return 4;
            }
        } while (c->NextSection());
    }

    // The polynomial drawn as its own curve, strictly inside its range.
    if ((mode & 2) && !pointsOnly && PolynomialColor(*c) > 0 && f.u >= 0 && f.u <= 1 && f.v >= 0 && f.v <= 1) {
        const double lo = c->PolynomialRange(0, 2), hi = c->PolynomialRange(4, 2);
        const bool ex = c->form.exchanged != 0;
        const double along = RelativeToValue(d_, ex ? 1 : 0, c, ex ? f.v : f.u, mask);
        if (along > std::min(lo, hi) && along < std::max(lo, hi)) {
            const double p = ValueToRelative(d_, ex ? 0 : 1, c, c->PolynomialValueAt(along), mask);
            if (std::fabs(p - (ex ? f.u : f.v)) < (ex ? f.tx : f.ty))
                return 8;
        }
    }
    return 0;
}
