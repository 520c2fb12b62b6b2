// One-dimensional running filters. With a baseline, the filter works on the
// residuals y - B of a least-squares polynomial B and adds the baseline's
// centre value back; the mean of the residuals of a fit over the window
// itself is zero, so a mean without widening is the baseline value alone.
#include "base/RunningFilterArray.h"

#include "base/ArryDoubles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/LSqLinearFit.h"
#include "base/Polynomial.h"

namespace {

Arry Make1D(const double* v, size_t n)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
    std::memcpy(a.Data(), v, sizeof(double) * n);
    return a;
}

// NaN sorts last, so the order is strict and weak.
bool ArrayFilterLess(double a, double b)
{
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

double Median(std::vector<double> w)
{
    std::nth_element(w.begin(), w.begin() + w.size() / 2, w.end(), ArrayFilterLess);
    return w[w.size() / 2];
}

double Mean(const double* v, size_t n)
{
    double s = 0.0;
    for (size_t i = 0; i < n; ++i)
        s += v[i];
    return s / static_cast<double>(n);
}

std::vector<double> MovingAverage(const std::vector<double>& y, int width)
{
    const size_t n = y.size();
    const size_t w = static_cast<size_t>(std::max(width, 1));
    std::vector<double> s(n), r(n);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        s[i] = sum += y[i];
    for (size_t i = 0; i < n; ++i) {
        if (i == 0)
            r[i] = y[0];
        else if (i >= w)
            r[i] = (s[i] - s[i - w]) / static_cast<double>(w);
        else
            r[i] = s[i] / static_cast<double>(i + 1);
    }
    return r;
}

// Baseline values at first .. first + count - 1 from a fit of the given
// order over fitFirst .. fitFirst + fitCount - 1; abscissae x shifted to put
// the centre at 0, or 0, 1, 2 ... without x.
std::vector<double> LocalBaseline(const std::vector<double>& y, const std::vector<double>& x, size_t centre,
                                  size_t fitFirst, size_t fitCount, size_t first, size_t count, int order)
{
    std::vector<double> xs(fitCount);
    for (size_t i = 0; i < fitCount; ++i)
        xs[i] = x.empty() ? static_cast<double>(i) : x[fitFirst + i] - x[centre];
    Arry xa = Make1D(xs.data(), fitCount);
    Arry ya = Make1D(y.data() + fitFirst, fitCount);
    std::vector<double> c(static_cast<size_t>(order) + 1, 0.0);
    LSqLinearFit fit(c.data(), order + 1, nullptr, nullptr);
    fit.SetData(&xa, &ya, nullptr);
    fit.Solve();
    std::vector<double> b(count);
    for (size_t i = 0; i < count; ++i)
        b[i] = PolyValue(xs[first - fitFirst + i], c.data(), order);
    return b;
}

}  // namespace

void RunningFilterArray(const Arry& data, Arry& result, int kind, int width, int order, int extra,
                        const Arry* x)
{
    const std::vector<double> y = ArryDoubles1D(data);
    const size_t n = y.size();
    std::vector<double> xs;
    if (x) {
        xs = ArryDoubles1D(*x);
        if (xs.size() != n)
            throw ArryError(ArryErrorCode::SizeMismatch, x, static_cast<int32_t>(xs.size()));
    }
    if (kind == 2) {
        const std::vector<double> r = MovingAverage(y, width);
        Arry out = Make1D(r.data(), n);
        result.Swap(out);
        return;
    }
    const size_t k = width < 2 ? 1 : static_cast<size_t>(width / 2);
    const size_t e = static_cast<size_t>(std::max(extra, 0));
    if (order > 0 && kind == 1 && e == 0)
        kind = 3;
    // Too few points for one fit window: one baseline over all points.
    std::vector<double> global;
    if (order > 0 && n < 2 * e + 2 * k + 2) {
        std::vector<double> abscissae = xs;
        if (abscissae.empty()) {
            abscissae.resize(n);
            for (size_t i = 0; i < n; ++i)
                abscissae[i] = static_cast<double>(i);
        }
        Arry xa = Make1D(abscissae.data(), n);
        Arry ya = Make1D(y.data(), n);
        std::vector<double> c(static_cast<size_t>(order) + 1, 0.0);
        FitPolynomial(xa, ya, order, c.data());
        global.resize(n);
        for (size_t i = 0; i < n; ++i)
            global[i] = PolyValue(abscissae[i], c.data(), order);
    }
    std::vector<double> r(n);
    for (size_t j = 0; j < n; ++j) {
        const size_t l = std::min({j, k, n - 1 - j});
        const size_t first = j - l, count = 2 * l + 1;
        if (order <= 0 || l == 0) {
            if (kind == 0)
                r[j] = Median(std::vector<double>(y.begin() + first, y.begin() + first + count));
            else if (kind == 1)
                r[j] = Mean(y.data() + first, count);
            else
                r[j] = y[j];
            continue;
        }
        std::vector<double> b;
        if (!global.empty()) {
            b.assign(global.begin() + first, global.begin() + first + count);
        } else {
            const size_t m = std::min({e, j - l, n - 1 - l - j});
            const int o = static_cast<int>(std::min<size_t>(order, l + m));
            b = LocalBaseline(y, xs, j, first - m, count + 2 * m, first, count, o);
        }
        const double bc = b[l];
        std::vector<double> res(count);
        for (size_t i = 0; i < count; ++i)
            res[i] = y[first + i] - b[i];
        if (kind == 0)
            r[j] = Median(res) + bc;
        else if (kind == 1)
            r[j] = Mean(res.data(), count) + bc;
        else
            r[j] = bc;
    }
    Arry out = Make1D(r.data(), n);
    result.Swap(out);
}
