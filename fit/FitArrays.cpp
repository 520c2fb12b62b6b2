// Array helpers of the fit document.
#include "fit/FitArrays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The identity as a mapping function: FitCompactCopy needs only the conversion to Double, with no
// change of value.
double Same(double v)
{
    return v;
}

}  // namespace

Arry FitCompactCopy(const Arry& source)
{
    Arry out;
    if (!source.IsEmpty())
        out.InitMapped(ArryElemType::Double, source, &Same);
    return out;
}

std::vector<double> FitValues(const Arry& source)
{
    if (source.IsEmpty())
        return {};
    // The elements of source may lie apart or have another type; the block copy below needs them
    // as adjacent doubles.
    Arry compact = FitCompactCopy(source);
    std::vector<double> v(static_cast<size_t>(compact.GetElemCount()));
    if (!v.empty())
        std::memcpy(v.data(), compact.Data(), v.size() * sizeof(double));
    return v;
}

Arry FitArrayOf(const std::vector<double>& values)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    if (!values.empty())
        std::memcpy(a.Data(), values.data(), values.size() * sizeof(double));
    return a;
}

// Leaves lo and hi as they were when it returns false, so callers must test the result before
// using them.
bool FitFiniteRange(const Arry& source, double& lo, double& hi)
{
    bool any = false;
    for (double v : FitValues(source)) {
        if (!std::isfinite(v))
            continue;
        // The first finite value sets both limits whatever they held on entry; later ones only
        // widen the range.
        if (!any || v < lo)
            lo = v;
        if (!any || v > hi)
            hi = v;
        any = true;
    }
    return any;
}

bool FitHasNonFinite(const Arry& source)
{
    for (double v : FitValues(source))
        if (!std::isfinite(v))
            return true;
    return false;
}

void FitDifferenceAt(const std::vector<double>& gx, const std::vector<double>& gy, const double* x, const double* y,
                     double* out, size_t n)
{
    // The grid's points of a finite x, ascending (a descending grid reversed).
    std::vector<double> ax;
    std::vector<double> ay;
    // Stops at the shorter vector and drops x and y together, so the pairs stay matched.
    for (size_t i = 0; i < std::min(gx.size(), gy.size()); ++i) {
        if (std::isfinite(gx[i])) {
            ax.push_back(gx[i]);
            ay.push_back(gy[i]);
        }
    }
    const size_t m = ax.size();
    // Only the two ends decide the direction; the order in between is tested afterwards.
    if (m > 1 && ax.front() > ax.back()) {
        std::reverse(ax.begin(), ax.end());
        std::reverse(ay.begin(), ay.end());
    }
    // A grid in no order (a damaged stored fit) cannot be read between its points.
    if (m == 0 || !std::is_sorted(ax.begin(), ax.end())) {
        std::fill(out, out + n, std::nan(""));
        return;
    }
    size_t k = 0;  // the interval of the last point: data are mostly sorted
    for (size_t i = 0; i < n; ++i) {
        const double v = x[i];
        double at;
        // Tested first because every comparison with NaN is false, which would send it on to the
        // interval search.
        if (std::isnan(v)) {
            at = std::nan("");
        } else if (m == 1 || v <= ax.front()) {
            at = ay.front();
        } else if (v >= ax.back()) {
            at = ay.back();
        } else {
            // Here v lies strictly between the end points, so the search finds neither the first
            // point nor the end and k + 1 stays valid. For ax = {0, 1, 3} and v = 2 it finds index
            // 2, so k = 1 and t = 0.5.
            if (!(ax[k] <= v && v < ax[k + 1]))
                k = static_cast<size_t>(std::upper_bound(ax.begin(), ax.end(), v) - ax.begin()) - 1;
            const double span = ax[k + 1] - ax[k];
            const double t = span > 0 ? (v - ax[k]) / span : 0.0;
            at = ay[k] + t * (ay[k + 1] - ay[k]);
        }
        out[i] = y[i] - at;
    }
}

const double* FitContiguous(const Arry& a)
{
    if (a.IsEmpty() || a.Rank() != 1 || a.ElemType() != ArryElemType::Double || a.GetElemCount() == 0)
        return nullptr;
    int64_t step = 0;
    const uint8_t* first = a.FirstElemAddress(&step);
    // The step is in bytes. With a single element it does not matter, so any step is accepted. The
    // pointer refers to the array's own memory and is good only while that stays in place.
    return step == static_cast<int64_t>(sizeof(double)) || a.GetElemCount() == 1
               ? reinterpret_cast<const double*>(first)
               : nullptr;
}

double FitInverseWeight(double y)
{
    const double a = std::fabs(y);
    // The 100 replaces a division by zero and is no upper limit: y = 0.001 gives 1000.
    return a != 0.0 ? 1.0 / a : 100.0;
}

double FitExpWeight(double y)
{
    return std::exp(-std::fabs(y));
}
