// Polynomial fits and values. Fits go through LSqLinearFit / LSqLinear2DFit
// with the power and Poly2D bases over the abscissae moved to their centre
// and scaled to [-1, 1], and the result is expanded back to powers of x and
// y: far from 0 (day numbers, pixel positions) the normal equations of the
// raw powers lose every digit. Values use Horner's scheme, for two variables
// one Horner run in x per power of y.
#include "base/Polynomial.h"

#include "base/ArryDoubles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/Errors.h"
#include "base/LSqLinear2DFit.h"
#include "base/LSqLinearFit.h"

namespace {

// A compact Double copy, for the fit engines (which read doubles only).
void AsDouble(const Arry& a, Arry& out)
{
    out.InitCopy(a, ArryElemType::Double, 0);
}

void Store1D(Arry& result, const std::vector<double>& v)
{
    result.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    std::memcpy(result.Data(), v.data(), sizeof(double) * v.size());
}

// Gives result the Double grid nx x ny unless it already has that shape.
void MakeGrid(Arry& result, uint32_t nx, uint32_t ny)
{
    int32_t counts[Arry::kMaxRank];
    if (result.ElemType() == ArryElemType::Double && result.Rank() == 2 && result.GetCounts(counts) == 2 &&
        counts[0] == static_cast<int32_t>(nx) && counts[1] == static_cast<int32_t>(ny))
        return;
    const int32_t ext[2] = {static_cast<int32_t>(nx), static_cast<int32_t>(ny)};
    result.InitN(ArryElemType::Double, 2, ext);
}

}  // namespace

namespace {

// The map t = alpha·x + beta that takes the finite values of a onto [-1, 1]
// (alpha 1, beta 0 when they span no range).
struct UnitMap {
    double alpha = 1.0;
    double beta = 0.0;
};

UnitMap UnitMapOf(const Arry& a)
{
    const std::vector<double> v = ArryDoubles(a);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (double x : v) {
        if (std::isfinite(x)) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    UnitMap m;
    const double half = (hi - lo) / 2;
    if (lo < hi && std::isfinite(half) && half > 0) {
        m.alpha = 1.0 / half;
        m.beta = -(lo + half) / half;
    }
    return m;
}

// A Double copy of a with every element mapped by m.
void Mapped(const Arry& a, const UnitMap& m, Arry& out)
{
    AsDouble(a, out);
    double* v = reinterpret_cast<double*>(out.Data());
    const uint64_t n = out.GetElemCount();
    for (uint64_t i = 0; i < n; ++i)
        v[i] = v[i] * m.alpha + m.beta;
}

// The power coefficients of (alpha·x + beta)^i for i = 0 .. degree.
std::vector<std::vector<double>> MappedPowers(const UnitMap& m, int degree)
{
    std::vector<std::vector<double>> p(static_cast<size_t>(degree) + 1);
    p[0] = {1.0};
    for (size_t i = 1; i < p.size(); ++i) {
        p[i].assign(i + 1, 0.0);
        for (size_t j = 0; j < i; ++j) {
            p[i][j] += p[i - 1][j] * m.beta;
            p[i][j + 1] += p[i - 1][j] * m.alpha;
        }
    }
    return p;
}

// Offset of the group of y^g in the coefficients of an order-k polynomial.
size_t GroupStart(int order, int g)
{
    return static_cast<size_t>(g * (2 * order + 3 - g) / 2);
}

}  // namespace

void FitPolynomial(const Arry& x, const Arry& y, int degree, double* coeffs)
{
    Arry td, yd;
    const UnitMap m = UnitMapOf(x);
    Mapped(x, m, td);
    AsDouble(y, yd);
    const int count = degree + 1;
    std::vector<double> b(static_cast<size_t>(std::max(count, 0)), 0.0);
    LSqLinearFit fit(b.data(), count, nullptr, nullptr);
    fit.SetData(&td, &yd, nullptr);
    fit.Solve();
    // sum b_i t^i with t = alpha x + beta, in powers of x.
    const auto powers = MappedPowers(m, std::max(degree, 0));
    for (int j = 0; j < count; ++j) {
        double a = 0.0;
        for (int i = j; i < count; ++i)
            a += b[static_cast<size_t>(i)] * powers[static_cast<size_t>(i)][static_cast<size_t>(j)];
        coeffs[j] = a;
    }
}

void FitPolynomialArray(const Arry& x, const Arry& y, int degree, Arry& coeffs)
{
    std::vector<double> c(static_cast<size_t>(degree > 0 ? degree : 0) + 1, 0.0);
    FitPolynomial(x, y, degree, c.data());
    Store1D(coeffs, c);
}

void FitPoly2D(const Arry& x, const Arry& y, const Arry& z, int order, double* coeffs)
{
    Arry td, ud, zd;
    const UnitMap mx = UnitMapOf(x);
    const UnitMap my = UnitMapOf(y);
    Mapped(x, mx, td);
    Mapped(y, my, ud);
    AsDouble(z, zd);
    const int count = (order + 1) * (order + 2) / 2;
    std::vector<double> b(static_cast<size_t>(std::max(count, 0)), 0.0);
    LSqLinear2DFit fit(b.data(), count, nullptr, nullptr);
    fit.SetData(&td, &ud, &zd, nullptr);
    fit.Solve();
    if (order < 0)
        return;
    // b_ig t^i u^g with t, u the mapped x and y, in powers of x and y.
    const auto px = MappedPowers(mx, order);
    const auto py = MappedPowers(my, order);
    std::vector<double> a(static_cast<size_t>(count), 0.0);
    for (int g = 0; g <= order; ++g) {
        for (int i = 0; i + g <= order; ++i) {
            const double bi = b[GroupStart(order, g) + static_cast<size_t>(i)];
            for (int q = 0; q <= g; ++q) {
                for (int p = 0; p <= i; ++p)
                    a[GroupStart(order, q) + static_cast<size_t>(p)] +=
                        bi * px[static_cast<size_t>(i)][static_cast<size_t>(p)] *
                        py[static_cast<size_t>(g)][static_cast<size_t>(q)];
            }
        }
    }
    std::copy(a.begin(), a.end(), coeffs);
}

void FitPoly2DArray(const Arry& x, const Arry& y, const Arry& z, int order, Arry& coeffs)
{
    const int k = order > 0 ? order : 0;
    std::vector<double> c(static_cast<size_t>((k + 1) * (k + 2) / 2), 0.0);
    FitPoly2D(x, y, z, k, c.data());
    Store1D(coeffs, c);
}

int Poly2DOrder(int count)
{
    const int root = static_cast<int>(std::sqrt(8.0 * count + 1.0));
    return (root - 3) / 2;
}

void PolyDerivative(const Arry& coeffs, Arry& result)
{
    const std::vector<double> c = ArryDoubles1D(coeffs);
    std::vector<double> d(c.size() > 1 ? c.size() - 1 : 1, 0.0);
    for (size_t i = 0; i + 1 < c.size(); ++i)
        d[i] = static_cast<double>(i + 1) * c[i + 1];
    Store1D(result, d);
}

void PolyIntegral(const Arry& coeffs, Arry& result)
{
    const std::vector<double> c = ArryDoubles1D(coeffs);
    std::vector<double> r(c.size() + 1, 0.0);
    for (size_t i = 1; i < r.size(); ++i)
        r[i] = c[i - 1] / static_cast<double>(i);
    Store1D(result, r);
}

double PolyValue(double x, const double* coeffs, int degree)
{
    if (degree < 0)
        return 0.0;
    double v = coeffs[degree];
    for (int i = degree - 1; i >= 0; --i)
        v = v * x + coeffs[i];
    return v;
}

void EvalPolynomialArray(const Arry& coeffs, const Arry& x, Arry& result)
{
    const std::vector<double> c = ArryDoubles1D(coeffs);
    EvalPolynomialOn(x, c.data(), static_cast<int>(c.size()) - 1, result);
}

void EvalPolynomialOn(const Arry& x, const double* coeffs, int degree, Arry& result)
{
    Arry out;
    out.InitCopy(x, ArryElemType::Double, 0);
    const uint64_t n = out.GetElemCount();
    double* v = reinterpret_cast<double*>(out.Data());
    for (uint64_t i = 0; i < n; ++i)
        v[i] = PolyValue(v[i], coeffs, degree);
    result.Swap(out);
}

double Poly2DValue(double x, double y, const double* coeffs, int order, bool radial)
{
    if (order < 0)
        return 0.0;
    if (radial)
        return PolyValue(std::trunc(std::sqrt(x * x + y * y)), coeffs, order);
    // Group g (the terms with y^g) holds k - g + 1 coefficients in x.
    double value = PolyValue(x, coeffs, order);
    const double* group = coeffs + order + 1;
    double yg = 1.0;
    for (int g = 1; g <= order; ++g) {
        yg *= y;
        value += yg * PolyValue(x, group, order - g);
        group += order - g + 1;
    }
    return value;
}

void EvalPolynomial(const Arry& x, const Arry& y, Arry& result, const Arry& coeffs, bool radial)
{
    const std::vector<double> c = ArryDoubles1D(coeffs);
    const int n = static_cast<int>(c.size());
    EvalPolynomialGrid(x, y, result, c.data(), radial ? n - 1 : Poly2DOrder(n), radial);
}

void EvalPolynomialGrid(const Arry& x, const Arry& y, Arry& result, const double* coeffs, int order,
                        bool radial)
{
    const std::vector<double> xs = ArryDoubles1D(x);
    const std::vector<double> ys = ArryDoubles1D(y);
    MakeGrid(result, static_cast<uint32_t>(xs.size()), static_cast<uint32_t>(ys.size()));
    Arr2DIter it;
    it.Init(&result);
    for (uint32_t j = 0; j < ys.size(); ++j) {
        for (uint32_t i = 0; i < xs.size(); ++i) {
            const double v = Poly2DValue(xs[i], ys[j], coeffs, order, radial);
            std::memcpy(it.SetPos(i, j), &v, sizeof v);
        }
    }
}

void EvalPoly2DPairs(const Arry& x, const Arry& y, Arry& result, const double* coeffs, int order)
{
    const std::vector<double> xs = ArryDoubles1D(x);
    const std::vector<double> ys = ArryDoubles1D(y);
    if (ys.size() < xs.size())
        throw ArryError(ArryErrorCode::SizeMismatch, &y, static_cast<int32_t>(ys.size()));
    std::vector<double> v(xs.size());
    for (size_t i = 0; i < xs.size(); ++i)
        v[i] = Poly2DValue(xs[i], ys[i], coeffs, order, false);
    Store1D(result, v);
}

void EvalPoly2DList(const Arry& x, const Arry& y, Arry& result, const double* coeffs, int order)
{
    EvalPoly2DPairs(x, y, result, coeffs, order);
}
