// Whether a click lies on a curve's polynomial in 3D and contour diagrams:
// the line of 2D data standing at its section, the surface over a grid
// (sampled along the vertical through the click), and the line through the
// polynomial's values at scattered points.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/CurveHitGeometry.h"
#include "diagram/Diagram.h"
#include "diagram/GridWindow.h"

namespace {

using CurveHit::HitFrame;

// At most this many samples along one direction of a grid's polynomial.
constexpr double kMaxSamples = 100000;

// The polynomial's range in view direction dir holds the data value.
bool InPolynomialRange(const Curve& c, int dir, double value)
{
    const double a = c.PolynomialRange(dir, 3), b = c.PolynomialRange(dir | 4, 3);
    return value >= std::min(a, b) && value <= std::max(a, b);
}

// The relative position of a 2D curve's section across the direction it
// runs in.
bool SectionPosition(Diagram& d, const Curve& c, int across, uint32_t mask, double& pos)
{
    Arry a;
    if (!c.GetValuesAt(a, across, 3))
        return false;
    const std::vector<double> v = ArryToVector(a);
    if (v.empty())
        return false;
    pos = ValueToRelative(d, across, &c, v[0], mask);
    return std::isfinite(pos);
}

// A 2D curve standing in 3D at relative position pos across its section.
bool StandingLineHit(Diagram& d, const Curve& c, const HitFrame& f, uint32_t mask, double pos, double kx,
                     double ky)
{
    const auto height = [&](double x, double y) {
        return ValueToRelative(d, 2, &c, c.PolynomialValueAtXY(x, y), mask);
    };
    if (!c.form.exchanged) {
        // Along X at depth pos.
        const double s = RelativeToValue(d, 0, &c, f.u - pos * kx, mask);
        const double up = f.v - pos * ky;
        return up >= 0 && InPolynomialRange(c, 0, s) && std::fabs((up - height(s, 0)) / f.ty) < 1;
    }
    if (std::fabs(kx) <= f.tx) {
        // The receding axis stands almost upright: the line's heights over
        // its range, seen from the front.
        if (std::fabs(f.u - kx / 2 - pos) >= f.tx)
            return false;
        const double lo = c.PolynomialRange(1, 3), hi = c.PolynomialRange(5, 3);
        double low = INFINITY, high = -INFINITY;
        for (int k = 0; k < 50; ++k) {
            const double t = lo + (hi - lo) * k / 49;
            const double h = height(0, t) + ValueToRelative(d, 1, &c, t, mask) * ky;
            low = std::min(low, h), high = std::max(high, h);
        }
        return f.v >= low && f.v <= high;
    }
    // Along the receding axis at X = pos.
    const double r = (f.u - pos) / kx;
    const double s = RelativeToValue(d, 1, &c, r, mask);
    const double up = f.v - r * ky;
    return up >= 0 && InPolynomialRange(c, 1, s) && std::fabs((up - height(0, s)) / f.ty) < 1;
}

// The polynomial over a grid: for the directions X and then Y, samples
// along that direction (the grid's lines for a surface drawn as lines,
// else twice as dense as the tolerance), each moved across to where it
// projects onto the vertical through the click.
bool GridSurfaceHit(Diagram& d, const Curve& c, const HitFrame& f, uint32_t mask, double kx, double ky)
{
    const bool asLines = c.poly.density < 1;
    const bool noInterpolation = (d.s.mapOptions & 2) != 0;
    double best = INFINITY;
    std::vector<double> samples, X, Y, rx, ry, Z;
    for (int dir = 0; dir < 2; ++dir) {
        const int other = 1 - dir;
        if (dir == 0 && kx == 0)
            continue;
        samples.clear();
        if (asLines) {
            Arry a;
            if (!c.GetValuesAt(a, dir, 3))
                continue;
            samples = ArryToVector(a);
            GridWindow w;
            if (d.RestrictToPolynomialRange(d.error, samples, dir, c, w, noInterpolation) == 0)
                continue;
            ArrayToRelative(d, dir, &c, samples, mask);
        } else {
            const double a = ValueToRelative(d, dir, &c, c.PolynomialRange(dir, 3), mask);
            const double b = ValueToRelative(d, dir, &c, c.PolynomialRange(dir | 4, 3), mask);
            const double lo = std::max(0.0, std::min(a, b)), hi = std::min(1.0, std::max(a, b));
            const double tol = dir == 0 ? f.tx : f.ty;
            if (!(lo <= hi))
                continue;
            const double n = std::clamp(2 * std::ceil((hi - lo) / tol), 2.0, kMaxSamples);
            for (int k = 0; k < static_cast<int>(n); ++k)
                samples.push_back(lo + (hi - lo) * k / (n - 1));
        }
        X.clear(), Y.clear(), rx.clear(), ry.clear();
        for (const double s : samples) {
            // Relative x and depth of the point above the vertical through u.
            const double x = dir == 0 ? s : f.u - s * kx;
            const double y = dir == 0 ? (f.u - s) / kx : s;
            const double o = dir == 0 ? y : x;
            if (!(o >= 0 && o <= 1))
                continue;
            const double ov = RelativeToValue(d, other, &c, o, mask);
            if (!InPolynomialRange(c, other, ov))
                continue;
            X.push_back(RelativeToValue(d, 0, &c, x, mask));
            Y.push_back(RelativeToValue(d, 1, &c, y, mask));
            rx.push_back(x), ry.push_back(y);
        }
        c.EvaluatePolynomialAtPoints(X, Y, Z);
        for (size_t k = 0; k < Z.size(); ++k) {
            const double w = ValueToRelative(d, 2, &c, Z[k], mask);
            if (!(w >= -0.01 && w <= 1.01))
                continue;
            const double px = (rx[k] + ry[k] * kx - f.u) / f.tx, py = (w + ry[k] * ky - f.v) / f.ty;
            best = std::min(best, px * px + py * py);
        }
    }
    return best < (asLines ? 1.0 : 0.3);
}

}  // namespace

namespace CurveHit {

bool PolynomialHit3D(Diagram& d, const Curve& c, const HitFrame& f, uint32_t mask)
{
    if (!(f.u >= 0 && f.u <= 1 && f.v >= 0 && f.v <= 1) || !c.HasPolynomial(3))
        return false;
    const DiagProjection& p = d.Projection();
    const double kx = p.depthX / d.s.boxWidth, ky = p.depthY / p.height;
    if (c.form.dimension != 3) {
        double pos = 0;
        return SectionPosition(d, c, c.form.exchanged ? 0 : 1, mask, pos) && StandingLineHit(d, c, f, mask, pos, kx, ky);
    }
    if (c.HasGridZ())
        return GridSurfaceHit(d, c, f, mask, kx, ky);
    std::vector<double> xyz[3];
    const int n = d.PreparePolynomialPoints(d.error, c, xyz, 0);
    bool previous = false;
    double lastX = 0, lastY = 0;
    for (int k = 0; k < n; ++k) {
        const double px = xyz[0][k] + xyz[1][k] * kx, py = xyz[2][k] + xyz[1][k] * ky;
        if (!std::isfinite(px) || !std::isfinite(py)) {
            previous = false;
            continue;
        }
        if (previous && SegmentHit(f, lastX, lastY, px, py))
            return true;
        lastX = px, lastY = py, previous = true;
    }
    return false;
}

bool PolynomialHitContourCurve(Diagram& d, const Curve& c, const HitFrame& f, uint32_t mask)
{
    if (!c.HasPolynomial(3))
        return false;
    const double y = RelativeToValue(d, 1, &c, f.v, mask), x = RelativeToValue(d, 0, &c, f.u, mask);
    const auto heightInBox = [&] {
        const double z = ValueToRelative(d, 2, &c, c.PolynomialValueAtXY(x, y), mask);
        return z >= 0 && z <= 1;
    };
    if (c.form.dimension != 3) {
        // Along the section line: near the line across it, in range along it.
        const int across = c.form.exchanged ? 0 : 1;
        double pos = 0;
        if (!SectionPosition(d, c, across, mask, pos))
            return false;
        if (std::fabs((across == 0 ? f.u : f.v) - pos) >= (across == 0 ? f.tx : f.ty))
            return false;
        return InPolynomialRange(c, 1 - across, across == 0 ? y : x) && heightInBox();
    }
    if (!InPolynomialRange(c, 1, y) || !InPolynomialRange(c, 0, x) || !heightInBox())
        return false;
    std::vector<double> xyz[3];
    const int n = d.PreparePolynomialPoints(d.error, c, xyz, 0);
    for (int k = 1; k < n; ++k)
        if (SegmentHit(f, xyz[0][k - 1], xyz[1][k - 1], xyz[0][k], xyz[1][k]))
            return true;
    return false;
}

}  // namespace CurveHit
