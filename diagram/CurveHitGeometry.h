// The geometry a curve hit test works with: the click and its tolerances
// relative to the diagram box, the hit on a point within its radii and on a
// line within the tolerance across it; and the polynomial tests of 3D and
// contour diagrams (PolynomialHitTest.cpp).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

class Curve;
class Diagram;

namespace CurveHit {

// The tolerances and radii of one test, relative to the box.
struct HitFrame {
    double u = 0, v = 0;
    double tx = 0, ty = 0;     // plain tolerance
    double rx = 0, ry = 0;     // point radii
    double aspect = 1;         // page aspect x effective height / box width
    double pixelsX = 0;        // the page's device units across (its metric 6)
    double pageAspect = 1;     // the page's aspect
};

// The line from (x1, y1) to (x2, y2) passes within the tolerance of the
// point: its distance across the line, measured in tolerance units.
inline bool SegmentHit(const HitFrame& f, double x1, double y1, double x2, double y2)
{
    if (std::fabs(x2 - x1) < f.tx / 100)
        x1 += f.tx / 99;
    const double k = (y2 - y1) / (x2 - x1) * f.aspect;
    const double q = (f.v - y1) / f.ty - (f.u - x1) / f.tx * k;
    return q * q / (k * k + 1) < 1 && f.u > std::min(x1, x2) - f.tx && f.u < std::max(x1, x2) + f.tx &&
           f.v > std::min(y1, y2) - f.ty && f.v < std::max(y1, y2) + f.ty;
}

inline bool PointHit(const HitFrame& f, double px, double py)
{
    const double a = (f.u - px) / f.rx, b = (f.v - py) / f.ry;
    return a * a + b * b < 1;
}

// The polynomial of a curve in a 3D diagram: of 2D data standing at its
// section, over a grid, or through scattered points.
bool PolynomialHit3D(Diagram& d, const Curve& c, const HitFrame& f, uint32_t mask);
// The polynomial of a contour diagram's curve that is not a grid: 2D data
// along their section line, or scattered 3D points.
bool PolynomialHitContourCurve(Diagram& d, const Curve& c, const HitFrame& f, uint32_t mask);

}  // namespace CurveHit
