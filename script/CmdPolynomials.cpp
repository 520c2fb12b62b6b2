// Polynomials and sampled calculus: FITPOLY fits a polynomial in one or two
// variables by linear least squares, POLY evaluates one, DIFFPOLY and
// INTPOLY differentiate and integrate its coefficients (lowest power first),
// DIFF and INT differentiate and integrate sampled data in place.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "base/FitMatrix.h"
#include "base/LSqNormalEq.h"
#include "base/Polynomial.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"

namespace {

void SetDoubles(Arry& a, const std::vector<double>& values)
{
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    std::copy(values.begin(), values.end(), reinterpret_cast<double*>(a.Data()));
}

// The order of a fit, checked against the points before the engine builds
// its matrix: below 0 (or NaN) there is nothing to fit, more terms than
// points make the system singular.
int32_t FitOrder(CmdValue& cell, uint64_t points, bool twoD)
{
    const double k = std::trunc(CmdArgNumber(cell));
    CmdFailIf(!(k >= 0), kLinFitNoParamsText);
    const double terms = twoD ? (k + 1) * (k + 2) / 2 : k + 1;
    CmdFailIf(terms > static_cast<double>(points), kSingularMatrixText);
    return static_cast<int32_t>(k);
}

// FITPOLY(x, y, k) or FITPOLY(x, y, z, k).
void FitPoly(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailIf(count != 3 && count != 4, "Polynomfits erwarten X-, Y-, ggf. Z-Feld und die Ordnung!");
    const Arry* x = CmdArgArray(args[0]);
    const Arry* y = CmdArgArray(args[1]);
    auto out = std::make_unique<Arry>();
    if (count == 3) {
        const int32_t k = FitOrder(args[2], y->GetElemCount(), false);
        FitPolynomialArray(*x, *y, k, *out);
    } else {
        const Arry* z = CmdArgArray(args[2]);
        const int32_t k = FitOrder(args[3], z->GetElemCount(), true);
        FitPoly2DArray(*x, *y, *z, k, *out);
    }
    CmdReleaseTemps(args, count);
    CmdSetTempResult(result, std::move(out));
}

// POLY(x, c) or POLY(x, y, c).
void Poly(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailIf(count != 2 && count != 3, "Polynomberechnungen erwarten X-, ggf. Y- und das Koeffizientenfeld!");
    const Arry* x = CmdArgArray(args[0]);
    const Arry* c = CmdArgArray(args[count - 1]);
    auto out = std::make_unique<Arry>();
    if (count == 2) {
        const std::vector<double> coeffs = CmdDoubleValues(*c);
        EvalPolynomialOn(*x, coeffs.data(), static_cast<int>(coeffs.size()) - 1, *out);
    } else {
        const Arry* y = CmdArgArray(args[1]);
        Arry holder;
        EvalPolynomial(*x, *y, *out, CmdAsDouble(*c, holder), false);
    }
    CmdReleaseTemps(args, count);
    CmdSetTempResult(result, std::move(out));
}

// DIFFPOLY (Derivative) and INTPOLY: plain calls give the new coefficients,
// object notation replaces the object's.
template <bool Derivative>
void PolyCalculus(CmdValue& result, int32_t row, CmdValue* args, int32_t)
{
    Arry* c = CmdArgArrayOf(args[0], row < 0);
    Arry holder;
    const Arry& source = CmdAsDouble(*c, holder);
    auto out = std::make_unique<Arry>();
    if (Derivative)
        PolyDerivative(source, *out);
    else
        PolyIntegral(source, *out);
    if (row < 0) {
        CmdReplaceObjectArray(result, args[0], *out);
        return;
    }
    args[0].ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

// The sampled data of DIFF and INT: A (the object), X (optional), the
// dimension (only 0) and the mode.
struct Samples {
    Arry* a = nullptr;
    std::vector<double> y;
    std::vector<double> x;  // empty without X: spacing 1
    int32_t mode = 0;

    double Step(size_t i) const { return x.empty() ? 1.0 : x[i + 1] - x[i]; }
};

Samples ReadSamples(CmdValue* args, const char* oneElementText)
{
    Samples s;
    s.a = CmdArgArray1D(args[0]);
    CmdFailIf(s.a->GetDimSize(0) < 2, oneElementText);
    if (args[1].Kind() != CmdValueKind::Omitted) {
        const Arry* x = CmdArgArray1D(args[1]);
        CmdFailIf(x->GetDimSize(0) != s.a->GetDimSize(0), "Das X- und das Y-Feld müssen die gleiche Größe haben!");
        s.x = CmdDoubleValues(*x);
    }
    int32_t d = 0;
    CmdArgOptInt(args[2], &d);
    CmdCheckDimIndex(d, s.a->Rank());
    CmdArgOptInt(args[3], &s.mode);
    s.y = CmdDoubleValues(*s.a);
    return s;
}

// The values written into A, in A's own element type (size kept).
void WriteBack(CmdValue& cell, Arry& a, const std::vector<double>& values)
{
    Arry d;
    SetDoubles(d, values);
    a.CopyValues(d);
    CmdNotifyChanged(cell, true);
}

// A.DIFF([X [, d [, mode]]]): neighbour differences (n - 1 values; with X
// the result is the array of their midpoints) or central differences.
void Diff(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    Samples s = ReadSamples(args, "Felder mit nur einem Element können nicht differenziert werden!");
    result.Assign(args[0]);
    const size_t n = s.y.size();
    std::vector<double> slope(n - 1);
    for (size_t i = 0; i + 1 < n; ++i)
        slope[i] = (s.y[i + 1] - s.y[i]) / s.Step(i);
    if (s.mode != 0) {
        std::vector<double> d(n);
        d[0] = slope[0];
        for (size_t i = 1; i + 1 < n; ++i)
            d[i] = (slope[i - 1] + slope[i]) / 2;
        d[n - 1] = slope[n - 2];
        WriteBack(args[0], *s.a, d);
        return;
    }
    Arry replacement;
    SetDoubles(replacement, slope);
    CmdReplaceObjectArray(result, args[0], replacement);
    if (!s.x.empty()) {
        std::vector<double> mid(n - 1);
        for (size_t i = 0; i + 1 < n; ++i)
            mid[i] = s.x[i] + (s.x[i + 1] - s.x[i]) / 2;
        auto out = std::make_unique<Arry>();
        SetDoubles(*out, mid);
        CmdSetTempResult(result, std::move(out));
    }
}

// A.INT([X [, d [, mode]]]): the running trapezoid integral, or the inverse
// of the central differences.
void Int(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    Samples s = ReadSamples(args, "Felder mit nur einem Element können nicht integriert werden!");
    const size_t n = s.y.size();
    std::vector<double> f(n, 0.0);
    if (s.mode == 0) {
        for (size_t i = 1; i < n; ++i)
            f[i] = f[i - 1] + (s.y[i - 1] + s.y[i]) / 2 * s.Step(i - 1);
    } else {
        double l = s.y[0];
        for (size_t i = 1; i < n; ++i) {
            f[i] = f[i - 1] + l * s.Step(i - 1);
            l = 2 * s.y[i] - l;
        }
    }
    WriteBack(args[0], *s.a, f);
    result.Assign(args[0]);
}

constexpr CmdRowSpec kPolynomialRows[] = {
    {"FITPOLY", -2, 1, FitPoly,
     {"x, y, [z], order",
      "the coefficients (constant first) of the polynomial of that order fitted to the points (x, y), or of two variables to (x, y, z)",
      "PRINT(FITPOLY(VECTOR(0, 1, 2, 3), VECTOR(1, 3, 5, 7), 1))",
      "1  2  "}},
    {"POLY", -2, 1, Poly,
     {"x, [y], c",
      "the polynomial with the coefficients c (constant first) at the points of the array x (or x, y)",
      "PRINT(POLY(VECTOR(0, 1, 2), VECTOR(1, 0, 3)))",
      "1  4  13  "}},
    {"INTPOLY", 1, 3, PolyCalculus<false>,
     {"c",
      "the coefficients of the polynomial's integral (constant 0)",
      "PRINT(INTPOLY(VECTOR(1, 2, 3)))",
      "0  1  1  1  "}},
    {"DIFFPOLY", 1, 3, PolyCalculus<true>,
     {"c",
      "the coefficients of the polynomial's derivative",
      "PRINT(DIFFPOLY(VECTOR(1, 2, 3)))",
      "2  6  "}},
    {"DIFF", 4, 2, Diff,
     {"a, [x], [dimension], [mode]",
      "a differentiated in place (over the abscissas x, else spacing 1)",
      "VAR A; A = VECTOR(0, 1, 4, 9, 16); A.DIFF(); PRINT(A)",
      "1  3  5  7  "}},
    {"INT", 4, 2, Int,
     {"a, [x], [dimension], [mode]",
      "a integrated in place (trapezoids over x, else spacing 1); answers a",
      "VAR A; A = VECTOR(1, 1, 1, 1); PRINT(A.INT())",
      "0  1  2  3  "}},
};

}  // namespace

CmdRowList CmdPolynomialRows()
{
    return kPolynomialRows;
}
