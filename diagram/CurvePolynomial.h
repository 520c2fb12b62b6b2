// The least-squares polynomial a curve can carry: y(x) for curves shown in
// two dimensions, z(x, y) for 3D data. The record that travels between the
// curve and the polynomial dialog, its coefficient layout, range proposals
// and the display settings; the curve's own operations are in Curve.h.
#pragma once

#include <cstdint>

class Curve;

// Coefficients of y(x): c_0 .. c_k. Of z(x, y): grouped by the power of y,
// (x^0 .. x^k), y (x^0 .. x^(k-1)), y² (x^0 .. x^(k-2)), .., y^k.
struct CurvePolynomial {
    static constexpr int kCoefficients = 11;

    double rangeA[2] = {};   // y(x): the drawn X range; z(x, y): the Y range
    double rangeB[2] = {};   // y(x): the fitted X range; z(x, y): the X range
    int16_t order = -1;      // negative: no polynomial yet
    int16_t kind = 2;        // 2: y(x); 3: z(x, y)
    double coeffs[kCoefficients] = {};

    // k + 1 for kind 2, (k + 1)(k + 2) / 2 for kind 3; 0 for a negative order.
    static int CoefficientCount(int order, int kind);
    int CoefficientCount() const { return CoefficientCount(order, kind); }
    // The largest order whose coefficients fit: 10 for y(x), 3 for z(x, y).
    static int MaxOrder(int kind) { return kind == 3 ? 3 : 10; }
    // An order from 0 to MaxOrder; anything else counts as no polynomial.
    static bool OrderUsable(int order, int kind) { return order >= 0 && order <= MaxOrder(kind); }

    // The coefficients in use become 0.
    static void ClearCoefficients(CurvePolynomial& r);
    // Proposals from the curve's data: bit 0 the fit range, bit 1 the display
    // range. Ranges are widened outwards by a thousandth of each bound's
    // magnitude (a ten-thousandth for the Y range of z(x, y)), so negative
    // data keep their end points inside.
    static void SetRangeFromCurve(const Curve& c, CurvePolynomial& r, int what);
};

// Coefficients ready for evaluation.
struct PolyCoeffs {
    double c[CurvePolynomial::kCoefficients] = {};
    int order = -1;
    int kind = 2;

    void Set(const double* coeffs, int order, int kind);
    // A z(x, y) polynomial with the roles of x and y exchanged: the
    // coefficient of x^a y^b becomes that of x^b y^a. A y(x) one is copied.
    void SetTransposed(const double* coeffs, int order, int kind);
    // y(x) by Horner's rule; NaN without a polynomial.
    double Value(double x) const;
    // z(x, y) group by group; NaN without a polynomial.
    double Value(double x, double y) const;
};

// Display of the polynomial: mode 0 off, 1 an additional curve, 2 lower
// bound, 3 upper bound, 4 lower limit, 5 upper limit, 6 difference, 7 in
// place of the curve. Colour negative: the curve's colour. Density 0 or
// less: the curve's style.
struct PolynomialDisplay {
    int16_t mode = 0;
    int16_t color = -1;
    int16_t pattern = -1111;
    int16_t density = -20;
    bool operator==(const PolynomialDisplay&) const = default;
};

// The value a curve in polynomial mode 2 to 7 shows at a point with data
// value v and polynomial value p (NaN: the point is removed).
double PolynomialModeValue(int mode, double v, double p);
