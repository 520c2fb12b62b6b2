/*
 * Edits a gradation curve as plain x and y vectors and copies it from and to the view parameters.
 * A drag step loads the points, moves one, settles the order with its neighbours and stores the
 * result, handing back the index the point now has. Index i means the same point in both vectors,
 * so each edit changes them together. Interpolation needs the points sorted by x, which insertion
 * and the drag's neighbour loops maintain.
 */
#include "imagedoc/GradationCurveEdit.h"

#include "base/ArryDoubles.h"
#include "calib/TransferTables.h"
#include "image/ImageViewParams.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

void SwapPoints(CurvePoints& c, int32_t a, int32_t b)
{
    std::swap(c.x[size_t(a)], c.x[size_t(b)]);
    std::swap(c.y[size_t(a)], c.y[size_t(b)]);
}

// Sorts the points by x (equal x keep their order); the new index of
// point `follow`.
int32_t SortByX(CurvePoints& curve, size_t follow)
{
    std::vector<size_t> order(curve.x.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorting indices instead of values lets both vectors be rebuilt in the same order and shows
    // where the followed point went.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return curve.x[a] < curve.x[b]; });
    CurvePoints sorted;
    int32_t at = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == follow)
            at = static_cast<int32_t>(i);
        sorted.x.push_back(curve.x[order[i]]);
        sorted.y.push_back(curve.y[order[i]]);
    }
    curve = std::move(sorted);
    return at;
}

// Linear interpolation of a curve sorted by x, flat beyond its ends.
double Interpolate(const CurvePoints& c, double t)
{
    if (t <= c.x.front())
        return c.y.front();
    if (t >= c.x.back())
        return c.y.back();
    // The two end checks above keep j between 1 and the last index, so j - 1 and j both exist. For
    // x = 0, 0.5, 1 and t = 0.6, j is 2.
    const size_t j = static_cast<size_t>(std::upper_bound(c.x.begin(), c.x.end(), t) - c.x.begin());
    const double x0 = c.x[j - 1];
    const double x1 = c.x[j];
    if (x1 <= x0)
        return c.y[j];
    return c.y[j - 1] + (t - x0) / (x1 - x0) * (c.y[j] - c.y[j - 1]);
}

}  // namespace

CurvePoints GetCurvePoints(const ImageViewParams& params)
{
    CurvePoints c;
    if (!params.HasCurve())
        return c;
    c.x = ArryDoubles1D(params.curve.X);
    c.y = ArryDoubles1D(params.curve.Y);
    // Y takes the length of X: missing values become 0 and surplus ones go, so an index valid for
    // x is valid for y.
    c.y.resize(c.x.size(), 0.0);
    return c;
}

void PutCurvePoints(ImageViewParams& params, const CurvePoints& points)
{
    if (points.x.empty()) {
        params.curve.X.Free();
        params.curve.Y.Free();
        return;
    }
    AssignDoubles(params.curve.X, points.x);
    AssignDoubles(params.curve.Y, points.y);
}

int32_t AddCurvePoint(CurvePoints& curve, double x, double y)
{
    // The new point enters at index 0, the one SortByX follows; the stable sort puts it before
    // older points of equal x.
    curve.x.insert(curve.x.begin(), x);
    curve.y.insert(curve.y.begin(), y);
    return SortByX(curve, 0);
}

bool DeleteCurvePoint(CurvePoints& curve, int32_t index)
{
    if (index < 0 || index >= curve.Size())
        return false;
    curve.x.erase(curve.x.begin() + index);
    curve.y.erase(curve.y.begin() + index);
    return true;
}

int32_t DragCurvePoint(CurvePoints& c, int32_t p, double x0, double y, uint32_t keys)
{
    const double x = std::clamp(x0, 0.0, 1.0);
    if (p < 0 || p >= c.Size())
        return AddCurvePoint(c, x, y);
    const bool shift = (keys & kCurveDragShift) != 0;
    const bool ctrl = (keys & kCurveDragCtrl) != 0;
    if (shift) {
        const double dy = y - c.y[size_t(p)];
        for (int32_t n = c.Size() - 1; n >= 0; --n) {
            // Distance is measured from the unclamped mouse position. The weight below falls from
            // near 1 close by to about 0.56 at 0.05 and 0.10 at 0.1.
            const double d = c.x[size_t(n)] - x0;
            if (std::fabs(d) <= 0)
                continue;
            double& yn = c.y[size_t(n)];
            if (std::fabs(d) < 0.11)
                yn = std::clamp(yn + std::exp(-230.0 * d * d) * dy, 0.0, 1.0);
            // Neighbours left of the point stay at or below it, those right
            // of it at or above it.
            if ((y < yn) == (d < 0))
                yn = y;
        }
    }
    // This comes after the Shift loop, which also runs over point p and may have changed its y.
    c.y[size_t(p)] = y;
    c.x[size_t(p)] = x;
    int32_t e = p;
    // Comparing x0, not the clamped x, lets a mouse beyond the axis pass a neighbour lying exactly
    // at 0 or 1. With Shift only the x values move on, so the y values keep their order.
    while (e > 0 && x0 < c.x[size_t(e - 1)]) {
        if (shift) {
            c.x[size_t(e)] = c.x[size_t(e - 1)];
            c.x[size_t(e - 1)] = x;
        } else if (ctrl) {
            if (!DeleteCurvePoint(c, e - 1))
                break;
        } else {
            SwapPoints(c, e, e - 1);
        }
        --e;
    }
    while (e < c.Size() - 1 && x0 > c.x[size_t(e + 1)]) {
        if (shift) {
            c.x[size_t(e)] = c.x[size_t(e + 1)];
            c.x[size_t(e + 1)] = x;
            ++e;
        } else if (ctrl) {
            // Removing the right neighbour leaves e in place, unlike the left loop, where the
            // point itself slides down by one. With x = 0.2, 0.4, 0.6, dragging point 0 to 0.5
            // with Ctrl deletes 0.4 and returns 0; without keys it swaps and returns 1.
            if (!DeleteCurvePoint(c, e + 1))
                break;
        } else {
            SwapPoints(c, e, e + 1);
            ++e;
        }
    }
    return e;
}

void SpreadCurveOnDiagonal(CurvePoints& curve)
{
    const int32_t n = curve.Size();
    for (int32_t i = 0; i < n; ++i) {
        const double v = n == 1 ? 0.5 : double(i) / (n - 1);
        curve.x[size_t(i)] = v;
        curve.y[size_t(i)] = v;
    }
}

CurvePoints NewCurvePoints(int32_t n, bool preset, const ImageViewParams& params)
{
    CurvePoints c;
    if (n < 1)
        return c;
    c.x.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        c.x[size_t(i)] = n == 1 ? 0.5 : 0.001 + i * (1.0 - 0.001) / (n - 1);
    c.y = c.x;
    if (!preset)
        return c;
    if (params.gradationType == kGradationCurve) {
        CurvePoints old = GetCurvePoints(params);
        if (old.x.empty())
            return c;
        // Interpolate relies on sorted x, which a stored curve need not have; the returned index
        // is of no interest here.
        SortByX(old, 0);
        for (int32_t i = 0; i < n; ++i)
            c.y[size_t(i)] = Interpolate(old, c.x[size_t(i)]);
        return c;
    }
    // At least two entries keep the step 1 / (k - 1) finite; a single point then takes the mean of
    // both.
    const int32_t k = std::max(n, 2);
    std::vector<uint16_t> table(static_cast<size_t>(k));
    BuildGradationTable(table.data(), uint32_t(k), 1.0 / (k - 1), params);
    if (n == 1)
        table[0] = static_cast<uint16_t>((uint32_t(table[0]) + table[1]) / 2);
    for (int32_t i = 0; i < n; ++i)
        c.y[size_t(i)] = table[size_t(i)] / 65535.0;
    return c;
}

// The returned index has to be passed as p in the next step, since swaps and deletions renumber
// the points.
int32_t GradationCurveDrag::Step(ImageViewParams& params, int32_t p, double x0, double y, uint32_t keys)
{
    CurvePoints c = GetCurvePoints(params);
    const int32_t e = DragCurvePoint(c, p, x0, y, keys);
    PutCurvePoints(params, c);
    return e;
}

bool GradationCurveDrag::Cancel(ImageViewParams& params)
{
    if (saved_.x.empty())
        return false;
    PutCurvePoints(params, saved_);
    return true;
}
