// Grid restriction to axis ranges with edge interpolation.
#include "diagram/GridWindow.h"

#include <algorithm>
#include <cmath>

// A scan finds the first and last element inside the range, and everything between them is taken
// as inside, which holds only for monotonic x. With x = {0, 10, 20, 30} and the range 5 to 25,
// elements 1 and 2 are inside; both neighbours move to the limits, giving {5, 10, 20, 25}, start
// 0, count 4 and both fractions 0.5.
uint32_t RestrictToRange(std::vector<double>& x, double a, double b, GridWindow& w, bool noInterpolation)
{
    w = GridWindow();
    const double lo = std::min(a, b), hi = std::max(a, b);
    const size_t n = x.size();
    size_t first = n, last = 0;
    for (size_t i = 0; i < n; ++i) {
        if (x[i] >= lo && x[i] <= hi) {
            if (first == n)
                first = i;
            last = i;
        }
    }
    if (first == n) {
        x.clear();
        return 0;
    }
    // The outer element of a cut cell moves to the limit it crossed.
    const auto cut = [&](size_t inside, size_t outside, double& fraction) {
        const double xo = x[outside], xi = x[inside];
        // Written as a negation so that a NaN neighbour, which fails both comparisons, is left out
        // of the window.
        if (!(xo < lo || xo > hi))
            return false;
        const double limit = xo < lo ? lo : hi;
        // An inside element already at the limit needs no cut cell: the fraction would be 0, which
        // stands for none, and the limit would appear twice.
        if (xi == limit)
            return false;
        fraction = (xi - limit) / (xi - xo);
        x[outside] = limit;
        return true;
    };
    if (!noInterpolation) {
        if (first > 0 && cut(first, first - 1, w.startFraction))
            --first;
        if (last + 1 < n && cut(last, last + 1, w.endFraction))
            ++last;
    }
    w.start = static_cast<uint32_t>(first);
    w.count = static_cast<uint32_t>(last - first + 1);
    // The tail goes first, while last still counts from the old beginning.
    x.erase(x.begin() + static_cast<std::ptrdiff_t>(last + 1), x.end());
    x.erase(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(first));
    return w.count;
}

namespace {

// v over count elements at stride step from base, already narrowed.
void InterpolateEnds(double* v, size_t count, size_t step, const GridWindow& w)
{
    if (count < 2)
        return;
    const double f = w.startFraction, g = w.endFraction;
    if (f != 0)
        v[0] = f * v[0] + (1 - f) * v[step];
    // A window cut at both ends has an inside element between them, so neither interpolation reads
    // the other's result.
    if (g != 0) {
        double& l = v[(count - 1) * step];
        l = (1 - g) * v[(count - 2) * step] + g * l;
    }
}

}  // namespace

void ApplyWindowToValues(std::vector<double>& v, const GridWindow& w)
{
    const size_t start = std::min<size_t>(w.start, v.size());
    const size_t end = std::min<size_t>(start + w.count, v.size());
    std::vector<double> out(v.begin() + static_cast<std::ptrdiff_t>(start), v.begin() + static_cast<std::ptrdiff_t>(end));
    InterpolateEnds(out.data(), out.size(), 1, w);
    v.swap(out);
}

void ApplyWindowToGrid(std::vector<double>& z, uint32_t nx, uint32_t ny, const GridWindow& columns,
                       const GridWindow& rows)
{
    if (z.size() < static_cast<size_t>(nx) * ny) {
        z.clear();
        return;
    }
    const size_t c0 = std::min(columns.start, nx), c1 = std::min<size_t>(c0 + columns.count, nx);
    const size_t r0 = std::min(rows.start, ny), r1 = std::min<size_t>(r0 + rows.count, ny);
    const size_t w = c1 - c0, h = r1 - r0;
    std::vector<double> out(w * h);
    for (size_t j = 0; j < h; ++j)
        for (size_t i = 0; i < w; ++i)
            out[j * w + i] = z[(r0 + j) * nx + c0 + i];
    for (size_t j = 0; j < h; ++j)
        InterpolateEnds(out.data() + j * w, w, 1, columns);
    // The second pass works on values already interpolated along the rows, so a corner cut both
    // ways gets the bilinear mix of its cell's four values.
    for (size_t i = 0; i < w; ++i)
        InterpolateEnds(out.data() + i, h, w, rows);
    z.swap(out);
}
