// The radial polynomial: model, values and the fit with its start values
// taken from band profiles through the image centre.
#include "base/RadialPolynomial.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/ArryDoubles.h"
#include "base/CoeffFit.h"
#include "base/Errors.h"
#include "base/LevenMarq2DFit.h"
#include "base/Polynomial.h"
#include "base/ProgressInfo.h"

#include <algorithm>
#include <cmath>
#include <vector>

// a[0] and a[1] are the centre, a[2] the constant, and a[i] from 3 on the factor of r^(i - 1). The
// model is subtracted from what value holds on entry, whereas the derivatives are those of the
// model itself.
void RadialPolyModel(double x, double y, const double* a, double* value, double* derivatives, int n, void*)
{
    const double dx = x - a[0];
    const double dy = y - a[1];
    const double s = dx * dx + dy * dy;
    const double r = std::sqrt(s);
    double f = a[2];
    derivatives[2] = 1.0;
    double p = s;
    for (int i = 3; i < n; ++i, p *= r) {
        f += a[i] * p;
        derivatives[i] = p;
    }
    *value -= f;
    // Exact for the r² term; it serves as the centre derivative of all terms.
    if (s < 1e-20) {
        // Dividing by s is impossible at the centre; zero is the limit of the r² term's slope
        // there.
        derivatives[0] = 0.0;
        derivatives[1] = 0.0;
    } else {
        derivatives[0] = -2.0 * (f - a[2]) * dx / s;
        derivatives[1] = -2.0 * (f - a[2]) * dy / s;
    }
}

double RadialPolyValue(double x, double y, const double* a, int n)
{
    const double dx = x - a[0];
    const double dy = y - a[1];
    const double s = dx * dx + dy * dy;
    if (n < 4)
        return n > 2 ? a[2] : 0.0;
    const double r = std::sqrt(s);
    // Horner runs down to a[3] and the factor s then lifts everything by r². With n = 5 this is
    // a[2] + s * (a[4] * r + a[3]).
    double v = a[n - 1];
    for (int i = n - 2; i >= 3; --i)
        v = v * r + a[i];
    return a[2] + s * v;
}

void EvalRadialPolynomial(const Arry& x, const Arry& y, Arry& out, const double* a, int n)
{
    const std::vector<double> xs = ArryDoubles1D(x);
    const std::vector<double> ys = ArryDoubles1D(y);
    const int32_t ext[2] = {int32_t(xs.size()), int32_t(ys.size())};
    out.InitN(ArryElemType::Double, 2, ext);
    double* d = reinterpret_cast<double*>(out.Data());
    // y innermost.
    for (size_t i = 0; i < xs.size(); ++i)
        for (size_t j = 0; j < ys.size(); ++j)
            *d++ = RadialPolyValue(xs[i], ys[j], a, n);
}

void EvalRadialPolynomial(const Arry& x, const Arry& y, Arry& out, const Arry& params)
{
    const std::vector<double> a = ArryDoubles1D(params);
    EvalRadialPolynomial(x, y, out, a.data(), int(a.size()));
}

namespace {

struct Samples {
    Arr2DIter it;
    uint32_t nx = 0, ny = 0;

    explicit Samples(const Arry& s)
    {
        it.Init(&s);
        nx = it.Lane(0).count;
        // A grid without a second dimension counts as a single row, so the profile code needs no
        // special case.
        ny = it.Lane(1).count ? it.Lane(1).count : 1;
    }
    double At(uint32_t i, uint32_t j) { return FitLoad(it.SetPos(i, j)); }
};

// Parabola c0 + c1·u + c2·u² through the profile along axis j, made of the
// lines whose index in the other dimension runs from lo to hi, summed and
// divided by the nominal line count.
void ProfileParabola(Samples& s, const std::vector<double>& axis, int j, int64_t lo, int64_t hi, int nominal,
                     uint16_t limit, double c[3])
{
    const uint32_t len = j == 0 ? s.nx : s.ny;
    Arry u, p;
    u.Init1D(ArryElemType::Double, len);
    p.Init1D(ArryElemType::Double, len);
    double* up = reinterpret_cast<double*>(u.Data());
    double* pp = reinterpret_cast<double*>(p.Data());
    for (uint32_t k = 0; k < len; ++k) {
        double sum = 0.0;
        // If the band was moved entirely off the grid, lo exceeds hi and the profile is zero.
        for (int64_t l = lo; l <= hi; ++l)
            sum += j == 0 ? s.At(k, uint32_t(l)) : s.At(uint32_t(l), k);
        up[k] = axis[k];
        pp[k] = sum / nominal;
    }
    try {
        // A failed parabola does not end the fit: a downward one with its vertex at 0 stands in. A
        // limit of 1000 gives 1000, 0 and -10.
        FitPolynomial(u, p, 2, c);
    } catch (const AnyError&) {
        c[0] = limit ? limit : 1280.0;
        c[1] = 0.0;
        c[2] = -0.01 * c[0];
    }
}

double Span(const std::vector<double>& v)
{
    if (v.empty())
        return 0.0;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}

// Works in two passes: the first takes bands through the middle of the grid, the second moves them
// to the centre just found. The first pass adds into a[2] and a[3], so a must arrive zeroed.
void StartValues(const Arry& x, const Arry& y, const Arry& samples, double* a, int order, uint16_t limit)
{
    const std::vector<double> axes[2] = {ArryDoubles1D(x), ArryDoubles1D(y)};
    Samples s(samples);
    const uint32_t extent[2] = {s.nx, s.ny};
    // The fit engine refuses axes shorter than the grid; so do the profiles.
    if (s.nx == 0 || axes[0].size() < s.nx || axes[1].size() < s.ny)
        throw MathError();
    for (int pass = 0; pass < 2; ++pass) {
        for (int j = 0; j < 2; ++j) {
            const int64_t d = extent[1 - j];
            const int64_t e = d / 16;
            int64_t lo = d / 2 - e, hi = d / 2 + e;
            if (pass == 1) {
                const double span = Span(axes[1 - j]);
                double shift = span > 0.0 ? double(d) * a[1 - j] / span : 0.0;
                // NaN is replaced first because clamp would let it through; the bounds then keep
                // the conversion to int64_t in range.
                shift = std::isnan(shift) ? 0.0 : std::clamp(shift, -double(d), double(d));
                const int64_t c = int64_t(shift) + d / 2;
                lo = std::max<int64_t>(0, c - e);
                hi = std::min<int64_t>(c + e, d - 1);
            }
            double c[3] = {0.0, 0.0, 0.0};
            ProfileParabola(s, axes[j], j, lo, hi, int(2 * e + 1), limit, c);
            // The vertex of the parabola: c[1] = 4 and c[2] = -1 give 2. An almost vanishing
            // curvature has no usable vertex, so the centre becomes 0. In the second pass the y
            // profile already uses the refined x centre.
            a[j] = std::fabs(c[2]) < 1e-33 ? 0.0 : -0.5 * c[1] / c[2];
            if (pass == 0) {
                a[2] += 0.5 * c[0];
                a[3] += 0.5 * c[2];
            } else if (j == 0) {
                // The second pass replaces the earlier estimates with those of the x profile, then
                // averages in the y profile.
                a[2] = c[0];
                a[3] = c[2];
            } else {
                a[2] = 0.5 * (a[2] + c[0]);
                a[3] = 0.5 * (a[3] + c[2]);
            }
        }
    }
    double xMax = axes[0].empty() ? 1.0 : *std::max_element(axes[0].begin(), axes[0].end());
    // Written as a negation so that NaN also falls back to 1; the loop below divides by xMax.
    if (!(xMax > 0.0))
        xMax = 1.0;
    // Makes each higher term a tenth of the one below it at r = xMax. With xMax = 5, a[4] is a[3]
    // / 50.
    for (int i = 4; i <= order + 1; ++i)
        a[i] = a[i - 1] / (10.0 * xMax);
}

} // namespace

const char* FitRadialPolynomial(const Arry& x, const Arry& y, const Arry& samples, Arry& params, int order,
                                uint16_t limit, ProgressInfo* progress)
{
    // Below order 2 there is no term that carries the centre.
    order = std::max(order, 2);
    // Two centre coordinates, the constant and the powers r² to r^order: order 2 has 4 parameters.
    const int n = order + 2;
    params.Init1D(ArryElemType::Double, uint32_t(n));
    params.FillZero();
    // Points into the storage of params, so the start values are written there directly and params
    // is changed even when the fit fails.
    double* a = reinterpret_cast<double*>(params.Data());
    int result = -1;
    try {
        StartValues(x, y, samples, a, order, limit);
        LevenMarq2DFit fit(a, n, nullptr, RadialPolyModel, nullptr, nullptr);
        fit.SetPureModel(true);
        fit.SetData(&x, &y, &samples, nullptr);
        result = fit.Iterate(100, 1e-5, progress);
    } catch (const AnyError&) {
        // Exceptions from the start values or the engine end here and reach the caller as the
        // failure text.
        return kRadialFitFailed;
    }
    if (result >= 0)
        return nullptr;
    // An empty text is distinct from null, so the caller can tell this outcome from both success
    // and failure.
    if (progress && progress->ResultCode() == 2)
        return "";
    // With this code a negative result still counts as success. Without a progress object it is a
    // failure.
    if (progress && progress->ResultCode() == 1)
        return nullptr;
    return kRadialFitFailed;
}
