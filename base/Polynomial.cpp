// Polynomial fits and values. Fits go through LSqLinearFit / LSqLinear2DFit
// with the power and Poly2D bases; values use Horner's scheme, for two
// variables one Horner run in x per power of y.
#include "base/Polynomial.h"

#include "base/ArryDoubles.h"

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

void FitPolynomial(const Arry& x, const Arry& y, int degree, double* coeffs)
{
    Arry xd, yd;
    AsDouble(x, xd);
    AsDouble(y, yd);
    LSqLinearFit fit(coeffs, degree + 1, nullptr, nullptr);
    fit.SetData(&xd, &yd, nullptr);
    fit.Solve();
}

void FitPolynomialArray(const Arry& x, const Arry& y, int degree, Arry& coeffs)
{
    std::vector<double> c(static_cast<size_t>(degree > 0 ? degree : 0) + 1, 0.0);
    FitPolynomial(x, y, degree, c.data());
    Store1D(coeffs, c);
}

void FitPoly2D(const Arry& x, const Arry& y, const Arry& z, int order, double* coeffs)
{
    Arry xd, yd, zd;
    AsDouble(x, xd);
    AsDouble(y, yd);
    AsDouble(z, zd);
    LSqLinear2DFit fit(coeffs, (order + 1) * (order + 2) / 2, nullptr, nullptr);
    fit.SetData(&xd, &yd, &zd, nullptr);
    fit.Solve();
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
