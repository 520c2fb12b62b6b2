// Smoothed contour lines: the cubic spline solves one tridiagonal system
// per coordinate (a cyclic one, by the Sherman-Morrison correction, when
// the line is closed); the B-spline runs de Boor's recursion over uniform
// knots, clamped at the ends of an open line and wrapped round a closed one.
#include "diagram/ContourSmoothing.h"

#include <algorithm>
#include <cmath>

#include "diagram/ContourTracer.h"

namespace {

// a[i] x[i-1] + b[i] x[i] + c[i] x[i+1] = r[i] (a[0] and c[n-1] unused).
void SolveTridiagonal(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c,
                      const std::vector<double>& r, std::vector<double>& x)
{
    const size_t n = b.size();
    std::vector<double> cp(n), rp(n);
    cp[0] = c[0] / b[0];
    rp[0] = r[0] / b[0];
    for (size_t i = 1; i < n; ++i) {
        const double m = b[i] - a[i] * cp[i - 1];
        cp[i] = c[i] / m;
        rp[i] = (r[i] - a[i] * rp[i - 1]) / m;
    }
    x.assign(n, 0);
    x[n - 1] = rp[n - 1];
    for (size_t i = n - 1; i-- > 0;)
        x[i] = rp[i] - cp[i] * x[i + 1];
}

// The same with the corners: a[0] couples x[0] to x[n-1], c[n-1] couples
// x[n-1] to x[0] (n >= 3).
void SolveCyclic(const std::vector<double>& a, std::vector<double> b, const std::vector<double>& c,
                 const std::vector<double>& r, std::vector<double>& x)
{
    const size_t n = b.size();
    const double alpha = c[n - 1], beta = a[0];
    const double gamma = -b[0];
    b[0] -= gamma;
    b[n - 1] -= alpha * beta / gamma;
    SolveTridiagonal(a, b, c, r, x);
    std::vector<double> u(n, 0), z;
    u[0] = gamma;
    u[n - 1] = alpha;
    SolveTridiagonal(a, b, c, u, z);
    const double fact = (x[0] + beta * x[n - 1] / gamma) / (1 + z[0] + beta * z[n - 1] / gamma);
    for (size_t i = 0; i < n; ++i)
        x[i] -= fact * z[i];
}

// Steps for a piece of length l at the density, at least one.
int StepsFor(double l, double density)
{
    const double s = std::ceil(l * density);
    return s >= 1 ? static_cast<int>(std::min<double>(s, kMaxStepsPerChord)) : 1;
}

// The line without repeated consecutive points.
void Distinct(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& dx,
              std::vector<double>& dy)
{
    dx.clear(), dy.clear();
    for (size_t k = 0; k < x.size() && k < y.size(); ++k) {
        if (!dx.empty() && x[k] == dx.back() && y[k] == dy.back())
            continue;
        dx.push_back(x[k]), dy.push_back(y[k]);
    }
}

}  // namespace

void ParametricCubicSpline(const std::vector<double>& x, const std::vector<double>& y, bool closed, double density,
                           std::vector<double>& outX, std::vector<double>& outY)
{
    std::vector<double> px, py;
    Distinct(x, y, px, py);
    if (closed && px.size() > 1 && px.front() == px.back() && py.front() == py.back())
        px.pop_back(), py.pop_back();
    // m nodes; a closed line returns to node 0 after node m - 1.
    const size_t m = px.size();
    outX.clear(), outY.clear();
    if (m < 3) {
        outX = px, outY = py;
        if (closed && !px.empty())
            outX.push_back(px[0]), outY.push_back(py[0]);
        return;
    }
    const size_t chords = closed ? m : m - 1;
    const auto node = [&](size_t k, const std::vector<double>& p) { return p[k % m]; };
    std::vector<double> h(chords);
    for (size_t k = 0; k < chords; ++k)
        h[k] = std::hypot(node(k + 1, px) - px[k], node(k + 1, py) - py[k]);
    // Second derivatives with respect to the chord length.
    std::vector<double> mx(m, 0), my(m, 0);
    const auto slope = [&](size_t k, const std::vector<double>& p) { return (node(k + 1, p) - p[k]) / h[k]; };
    if (closed) {
        std::vector<double> a(m), b(m), c(m), rx(m), ry(m);
        for (size_t i = 0; i < m; ++i) {
            const size_t prev = (i + m - 1) % m;
            a[i] = h[prev], b[i] = 2 * (h[prev] + h[i]), c[i] = h[i];
            rx[i] = 6 * (slope(i, px) - slope(prev, px));
            ry[i] = 6 * (slope(i, py) - slope(prev, py));
        }
        SolveCyclic(a, b, c, rx, mx);
        SolveCyclic(a, b, c, ry, my);
    } else {
        const size_t n = m - 2;
        std::vector<double> a(n), b(n), c(n), rx(n), ry(n), sx, sy;
        for (size_t q = 0; q < n; ++q) {
            const size_t i = q + 1;
            a[q] = h[i - 1], b[q] = 2 * (h[i - 1] + h[i]), c[q] = h[i];
            rx[q] = 6 * (slope(i, px) - slope(i - 1, px));
            ry[q] = 6 * (slope(i, py) - slope(i - 1, py));
        }
        SolveTridiagonal(a, b, c, rx, sx);
        SolveTridiagonal(a, b, c, ry, sy);
        std::copy(sx.begin(), sx.end(), mx.begin() + 1);
        std::copy(sy.begin(), sy.end(), my.begin() + 1);
    }
    const auto value = [&](size_t k, double s, const std::vector<double>& p, const std::vector<double>& M) {
        const double l = h[k], r = l - s;
        const double m0 = M[k], m1 = M[(k + 1) % m];
        return (m0 * r * r * r + m1 * s * s * s) / (6 * l) + (p[k] / l - m0 * l / 6) * r +
               (node(k + 1, p) / l - m1 * l / 6) * s;
    };
    outX.push_back(px[0]), outY.push_back(py[0]);
    for (size_t k = 0; k < chords; ++k) {
        const int steps = StepsFor(h[k], density);
        // Steps of 1 / density from the node, the next node last.
        const double step = steps < kMaxStepsPerChord && density > 0 ? 1 / density : h[k] / steps;
        for (int q = 1; q < steps; ++q) {
            const double s = q * step;
            if (s >= h[k])
                break;
            outX.push_back(value(k, s, px, mx)), outY.push_back(value(k, s, py, my));
        }
        outX.push_back(node(k + 1, px)), outY.push_back(node(k + 1, py));
    }
}

void ContourBSpline(const std::vector<double>& x, const std::vector<double>& y, bool closed, int degree,
                    double density, std::vector<double>& outX, std::vector<double>& outY)
{
    std::vector<double> px, py;
    Distinct(x, y, px, py);
    if (closed && px.size() > 1 && px.front() == px.back() && py.front() == py.back())
        px.pop_back(), py.pop_back();
    const int m = static_cast<int>(px.size());
    outX.clear(), outY.clear();
    if (m < 3 || degree < 1) {
        outX = px, outY = py;
        if (closed && !px.empty())
            outX.push_back(px[0]), outY.push_back(py[0]);
        return;
    }
    // Control points: the nodes, wrapped by p more when closed.
    const int p = std::min({degree, kMaxContourDegree, closed ? m : m - 1});
    const int n = closed ? m + p : m;
    const auto control = [&](int k, const std::vector<double>& v) { return v[static_cast<size_t>(k % m)]; };
    // Uniform knots; clamped (p + 1 equal knots) at both ends when open.
    const auto knot = [&](int k) {
        if (closed)
            return static_cast<double>(k);
        return static_cast<double>(k <= p ? 0 : k < n ? k - p : n - p);
    };
    std::vector<double> dx(static_cast<size_t>(p) + 1), dy(static_cast<size_t>(p) + 1);
    const auto eval = [&](double t, int j) {
        for (int k = 0; k <= p; ++k)
            dx[static_cast<size_t>(k)] = control(j - p + k, px), dy[static_cast<size_t>(k)] = control(j - p + k, py);
        for (int r = 1; r <= p; ++r)
            for (int k = p; k >= r; --k) {
                const int i = j - p + k;
                const double den = knot(i + p - r + 1) - knot(i);
                const double a = den != 0 ? (t - knot(i)) / den : 0;
                dx[static_cast<size_t>(k)] = (1 - a) * dx[static_cast<size_t>(k) - 1] + a * dx[static_cast<size_t>(k)];
                dy[static_cast<size_t>(k)] = (1 - a) * dy[static_cast<size_t>(k) - 1] + a * dy[static_cast<size_t>(k)];
            }
        outX.push_back(dx[static_cast<size_t>(p)]), outY.push_back(dy[static_cast<size_t>(p)]);
    };
    // Spans j = p .. n - 1, each over [knot(j), knot(j + 1)).
    for (int j = p; j < n; ++j) {
        const double t0 = knot(j), t1 = knot(j + 1);
        if (t1 <= t0)
            continue;
        // The length of the span's control polygon bounds that of the span.
        double l = 0;
        for (int k = j - p; k < j; ++k)
            l += std::hypot(control(k + 1, px) - control(k, px), control(k + 1, py) - control(k, py));
        l /= p;
        const int steps = StepsFor(l, density);
        for (int q = 0; q < steps; ++q)
            eval(t0 + (t1 - t0) * q / steps, j);
    }
    if (closed) {
        outX.push_back(outX[0]), outY.push_back(outY[0]);
    } else {
        outX.push_back(px[static_cast<size_t>(m) - 1]), outY.push_back(py[static_cast<size_t>(m) - 1]);
    }
}

void SmoothContourLine(ContourLine& line, int interpolation, double density)
{
    const size_t n = std::min(line.x.size(), line.y.size());
    if (interpolation <= 0 || n < 3)
        return;
    const bool closed = std::fabs(line.x[0] - line.x[n - 1]) <= ContourTracer::kSamePoint &&
                        std::fabs(line.y[0] - line.y[n - 1]) <= ContourTracer::kSamePoint;
    if (closed) {
        // Exactly closed, so the spline sees the repeated node.
        line.x[n - 1] = line.x[0], line.y[n - 1] = line.y[0];
    }
    std::vector<double> x, y;
    if (interpolation == 1)
        ParametricCubicSpline(line.x, line.y, closed, density, x, y);
    else
        ContourBSpline(line.x, line.y, closed, interpolation, density, x, y);
    // Far-flung points (a grid on a non-monotonic axis) can overflow the
    // spline: such a line stays straight.
    for (size_t k = 0; k < x.size(); ++k)
        if (!std::isfinite(x[k]) || !std::isfinite(y[k]))
            return;
    line.x.swap(x);
    line.y.swap(y);
}
