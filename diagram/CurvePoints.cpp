// Thinning and clipping the points of a curve.
#include "diagram/CurvePoints.h"

#include <algorithm>
#include <cmath>

#include "diagram/LineDrawer.h"

// Reduces and clips curve points for drawing. ThinPoints keeps one entry in k of parallel arrays,
// while SegmentClipper turns a run of points into moves and lines within the unit square. Start
// has to come first, since LineTo works from the last point and the inside flag left by the call
// before it. ClipToUnitSquare handles a single segment without that state.
uint32_t ThinPoints(std::vector<double>* arrays, int count, std::vector<int32_t>* indices, uint32_t maximum)
{
    if (maximum == 0 || count <= 0)
        return 1;
    const size_t n = arrays[0].size();
    if (n <= maximum)
        return 1;
    // Rounded up so that no more than maximum points remain: 10 points with maximum 4 give k = 3,
    // keeping 0, 3, 6 and 9.
    const size_t k = (n - 1) / maximum + 1;
    const auto keep = [k](auto& v) {
        size_t j = 0;
        for (size_t i = 0; i < v.size(); i += k)
            v[j++] = v[i];
        v.resize(j);
    };
    for (int a = 0; a < count; ++a)
        keep(arrays[a]);
    if (indices) {
        if (indices->empty()) {
            indices->resize(arrays[0].size());
            for (size_t i = 0; i < indices->size(); ++i)
                (*indices)[i] = static_cast<int32_t>(i * k);
        } else {
            keep(*indices);
        }
    }
    return static_cast<uint32_t>(k);
}

namespace {

double Slope(double x0, double y0, double x1, double y1)
{
    double dx = x1 - x0;
    if (std::fabs(dx) < 1e-33)
        dx = dx < 0 ? -1e-33 : 1e-33;
    double s = (y1 - y0) / dx;
    // Crossings divides by the slope, so a level segment gets a tiny nonzero one.
    if (std::fabs(s) < 1e-33)
        s = s < 0 ? -1e-33 : 1e-33;
    return s;
}

}  // namespace

void SegmentClipper::Start(double x, double y)
{
    lastX_ = x, lastY_ = y;
    inside_ = InsideUnit(x, y);
    if (inside_)
        drawer_.MoveTo(x, y);
}

int SegmentClipper::Crossings(double x, double y, double slope, double out[4]) const
{
    int n = 0;
    const auto add = [&](double cx, double cy) {
        if (n < 2 && cx >= 0 && cx <= 1 && cy >= 0 && cy <= 1)
            out[2 * n] = cx, out[2 * n + 1] = cy, ++n;
    };
    // Infinite coordinates make the segment vertical or horizontal.
    const bool vertical = std::isinf(x) || std::isinf(lastX_) ? false : x == lastX_;
    const bool yInf = std::isinf(y) || std::isinf(lastY_);
    const bool xInf = std::isinf(x) || std::isinf(lastX_);
    const double fx = std::isinf(x) ? lastX_ : x, fy = std::isinf(y) ? lastY_ : y;
    for (const double b : {0.0, 1.0}) {
        if (b > std::min(y, lastY_) && b < std::max(y, lastY_))
            add(vertical || yInf ? fx : x + (b - y) / slope, b);
        if (b > std::min(x, lastX_) && b < std::max(x, lastX_))
            add(b, xInf ? fy : y + (b - x) * slope);
    }
    // The crossing nearer the last point goes first, so the line runs in the curve's direction:
    // from (2, 0.5) to (-1, 0.5), x = 0 is found first and swapped behind x = 1.
    if (n == 2 && std::hypot(out[0] - lastX_, out[1] - lastY_) > std::hypot(out[2] - lastX_, out[3] - lastY_)) {
        std::swap(out[0], out[2]);
        std::swap(out[1], out[3]);
    }
    return n;
}

void SegmentClipper::LineTo(double x, double y)
{
    const double slope = Slope(lastX_, lastY_, x, y);
    double c[4];
    // In the drawer's last argument, bit 0 marks a start that is a curve point and bit 1 such an
    // end; a clipped end leaves its bit clear.
    if (InsideUnit(x, y)) {
        if (!inside_) {
            if (Crossings(x, y, slope, c) > 0)
                drawer_.MoveTo(c[0], c[1]);
            else
                drawer_.MoveTo(x, y);
            drawer_.LineTo(x, y, slope, 2);
        } else {
            drawer_.LineTo(x, y, slope, 3);
        }
        inside_ = true;
    } else {
        const int n = Crossings(x, y, slope, c);
        if (inside_ && n > 0)
            drawer_.LineTo(c[0], c[1], slope, 1);
        else if (!inside_ && n == 2) {
            drawer_.MoveTo(c[0], c[1]);
            drawer_.LineTo(c[2], c[3], slope, 0);
        }
        inside_ = false;
    }
    lastX_ = x, lastY_ = y;
}

// Narrows t0..t1 edge by edge, t running from 0 at the start to 1 at the end: (-1, 0.5) to (1,
// 0.5) gives 0.5..1. On false the two values are unfinished.
bool ClipToUnitSquare(double x0, double y0, double x1, double y1, double& t0, double& t1)
{
    t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0, 1 - x0, y0, 1 - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    return true;
}
