// A curve's polynomial: the record, range proposals, the fit with its
// messages, evaluation in the views and the modes that combine it with the
// curve's data.
#include "diagram/CurvePolynomial.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/Polynomial.h"
#include "diagram/ArryValues.h"
#include "diagram/Curve.h"

namespace {

const char kDimensionMismatch[] = "Die Polynom-Dimensionalität passt nicht zur dargestellten Kurve!";
const char kNoValidPoints[] = "Keine gültigen Datenpunkte!";
const char kTooFewPoints[] = "Zu wenige Datenpunkte für die gewünschte Polynom-Ordnung!";
const char kTooFewPointsY[] = "Zu wenige Datenpunkte in Y-Richtung für die gewünschte Polynom-Ordnung!";
const char kBadOrder[] = "Ungültige Polynom-Ordnung!";
const char kException[] = "Ausnahmefehler";

// Index of the coefficient of x^a y^b in an order-k z(x, y) polynomial.
int Index2D(int a, int b, int k)
{
    // Row b, the terms with y^b, follows b rows of k + 1, k, ... terms, which add up to b(k + 1) -
    // b(b - 1) / 2. For k = 2 the rows start at 0, 3 and 5, so x y has index 4. Valid only for a +
    // b <= k.
    return b * (k + 1) - b * (b - 1) / 2 + a;
}

// Values in the data's own order, before any exchange of axes. A missing or empty array gives an
// empty vector, so callers need no null test.
std::vector<double> RawValues(const Curve& c, int i)
{
    const Arry* a = c.RawArray(i);
    if (!a || a->IsEmpty() || a->GetElemCount() == 0)
        return {};
    return ArryToVector(*a);
}

// Infinities are skipped like NaN, so a proposed range stays finite. Without any finite value the
// result is false and lo and hi keep what they held.
bool FiniteMinMax(const std::vector<double>& v, double& lo, double& hi)
{
    bool any = false;
    for (double x : v) {
        if (!std::isfinite(x))
            continue;
        if (!any || x < lo)
            lo = x;
        if (!any || x > hi)
            hi = x;
        any = true;
    }
    return any;
}

// Moves both bounds outwards by the fraction of their own magnitude.
void Widen(double lo, double hi, double fraction, double out[2])
{
    out[0] = lo - std::fabs(lo) * fraction;
    out[1] = hi + std::fabs(hi) * fraction;
}

// Both bounds belong to the range; a NaN compares false and so counts as outside.
bool Inside(double v, const double range[2])
{
    return v >= range[0] && v <= range[1];
}

// Sections along which the polynomial is a y(x) of its own. For the other negative modes a 2D view
// cuts z(x, y) at SectionValue().
bool IsIndexSection(const Curve& c)
{
    return c.section.mode >= 0 || c.section.mode == -3;
}

// The message of a fit error, kept until the next one.
const char* HoldMessage(const char* text)
{
    // The exception's text may not outlive the catch block, so it is copied. Each thread has its
    // own copy, which makes the returned pointer good until the next call on the same thread.
    thread_local std::string held;
    held = text ? text : "";
    return held.c_str();
}

// Replaces out (keeping its shape) by mode applied to its values.
template <class F>
void ModifyValues(Arry& out, F&& polyAt)
{
    // polyAt receives the flat index and the old value. For a matrix the first dimension runs
    // fastest, which callers rely on to find the coordinates of an element.
    std::vector<double> v = ArryToVector(out);
    const bool grid = out.Rank() == 2;
    const uint32_t n0 = grid ? out.GetDimSize(0) : 0, n1 = grid ? out.GetDimSize(1) : 0;
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = polyAt(i, v[i]);
    if (grid)
        VectorToMatrix(out, v, n0, n1);
    else
        VectorToArry(out, v);
}

}  // namespace

int CurvePolynomial::CoefficientCount(int order, int kind)
{
    if (order < 0)
        return 0;
    return kind == 3 ? (order + 1) * (order + 2) / 2 : order + 1;
}

void CurvePolynomial::ClearCoefficients(CurvePolynomial& r)
{
    // The limit matters for a record with an unusable order: order 5 of z(x, y) counts 21
    // coefficients, but the array holds 11.
    const int n = std::min(r.CoefficientCount(), kCoefficients);
    std::fill(r.coeffs, r.coeffs + n, 0.0);
}

// If the argument array has no finite value, both ranges in r stay as they were.
void CurvePolynomial::SetRangeFromCurve(const Curve& c, CurvePolynomial& r, int what)
{
    // A y(x) of 3D data runs along the section, and with exchanged axes that is the data's Y
    // direction.
    const bool alongY = r.kind == 2 && c.form.dimension == 3 && c.form.exchanged;
    const std::vector<double> u = RawValues(c, alongY ? 1 : 0);
    double lo = 0, hi = 0;
    if (!FiniteMinMax(u, lo, hi))
        return;
    // Data from -10 to 20 give a fit range of -10.01 to 20.02.
    if (what & 1)
        Widen(lo, hi, 0.001, r.rangeB);
    if (!(what & 2))
        return;
    // For z(x, y) rangeA takes part in the fit as the Y range, so it is taken from the Y data
    // rather than from the extent of X.
    if (r.kind == 3) {
        double vlo = 0, vhi = 0;
        if (FiniteMinMax(RawValues(c, 1), vlo, vhi))
            Widen(vlo, vhi, 0.0001, r.rangeA);
        return;
    }
    // The drawn range reaches a third of the mean point spacing beyond the data: 11 points from 0
    // to 10 give d = 10 / 30, hence about -0.33 to 10.33. A single point has no spacing and gets d
    // = 0.
    const size_t n = u.size();
    const double d = n > 1 ? (hi - lo) / (3.0 * static_cast<double>(n) - 3.0) : 0.0;
    r.rangeA[0] = lo - d;
    r.rangeA[1] = hi + d;
}

void PolyCoeffs::Set(const double* coeffs, int k, int kd)
{
    // An unusable order becomes -1, whose coefficient count is 0, so nothing is copied and Value
    // returns NaN. The check also keeps the copy inside c: the largest orders need 11 coefficients
    // for y(x) and 10 for z(x, y).
    order = CurvePolynomial::OrderUsable(k, kd) ? k : -1;
    kind = kd;
    std::fill(std::begin(c), std::end(c), 0.0);
    std::copy(coeffs, coeffs + CurvePolynomial::CoefficientCount(order, kind), c);
}

void PolyCoeffs::SetTransposed(const double* coeffs, int k, int kd)
{
    // Set supplies order, kind and the plain copy that a y(x) keeps. coeffs must not point into c,
    // since the loop below still reads it after Set has overwritten c.
    Set(coeffs, k, kd);
    if (kind != 3 || order < 0)
        return;
    // With order 2, the coefficient of x moves from index 1 to 3 and that of x² from 2 to 5, while
    // x y stays at 4.
    for (int b = 0; b <= order; ++b)
        for (int a = 0; a + b <= order; ++a)
            c[Index2D(b, a, order)] = coeffs[Index2D(a, b, order)];
}

double PolyCoeffs::Value(double x) const
{
    if (order < 0)
        return NAN;
    return PolyValue(x, c, order);
}

double PolyCoeffs::Value(double x, double y) const
{
    if (order < 0)
        return NAN;
    return Poly2DValue(x, y, c, order, false);
}

double PolynomialModeValue(int mode, double v, double p)
{
    // A point missing in the data stays missing in every mode, even where the polynomial has a
    // value.
    if (std::isnan(v))
        return v;
    switch (mode) {
    // Without a polynomial value the bounds of modes 2 and 3 leave v alone. Modes 4 and 5 do so
    // too, because a comparison with NaN is false; modes 6 and 7 pass the NaN on.
    case 2: return std::isnan(p) ? v : std::max(v, p);
    case 3: return std::isnan(p) ? v : std::min(v, p);
    case 4: return p > v ? NAN : v;
    case 5: return v > p ? NAN : v;
    case 6: return v - p;
    case 7: return p;
    default: return v;
    }
}

// ---- the curve's side

int Curve::PolynomialKind(int viewDims) const
{
    // The same 3D data can have either kind: an index section in a 2D view carries y(x), a 3D view
    // needs z(x, y). The stored coefficients are read according to this answer, so it must be
    // asked for the view at hand.
    if (form.dimension == 3 && viewDims != 3 && IsIndexSection(*this))
        return 2;
    return form.dimension == 3 ? 3 : 2;
}

bool Curve::HasPolynomial(int viewDims) const
{
    // The limit depends on the view: a stored order of 5 is a polynomial for an index section but
    // none for z(x, y), which ends at order 3.
    return CurvePolynomial::OrderUsable(poly.order, PolynomialKind(viewDims));
}

void Curve::GetPolynomial(CurvePolynomial& out, int viewDims) const
{
    std::copy(poly.rangeA, poly.rangeA + 2, out.rangeA);
    std::copy(poly.rangeB, poly.rangeB + 2, out.rangeB);
    out.order = poly.order;
    out.kind = static_cast<int16_t>(PolynomialKind(viewDims));
    std::copy(std::begin(poly.coeffs), std::end(poly.coeffs), out.coeffs);
}

bool Curve::SetPolynomial(const CurvePolynomial& r, int viewDims)
{
    // The coefficient layouts of the two kinds differ, so a record of the wrong kind is refused
    // before anything is changed. The order is not checked here; HasPolynomial judges it on use.
    if (r.kind != PolynomialKind(viewDims))
        return false;
    std::copy(r.rangeA, r.rangeA + 2, poly.rangeA);
    std::copy(r.rangeB, r.rangeB + 2, poly.rangeB);
    poly.order = r.order;
    std::copy(std::begin(r.coeffs), std::end(r.coeffs), poly.coeffs);
    return true;
}

void Curve::SetPolynomialDisplay(const PolynomialDisplay& d)
{
    poly.mode = d.mode;
    poly.color = d.color;
    poly.pattern = d.pattern;
    poly.density = d.density;
}

PolynomialDisplay Curve::GetPolynomialDisplay() const
{
    return {poly.mode, poly.color, poly.pattern, poly.density};
}

// Returns null on success, else a message. The ranges, order and kind in r are input, and only its
// coefficients are written; the curve itself is not changed until SetPolynomial.
const char* Curve::ComputePolynomial(CurvePolynomial& r) const
{
    try {
        std::vector<double> x, y, z;
        bool grid = false;
        std::vector<double> gx, gy;   // grid coordinates
        // Unlike the other branches this one accepts kind 2 for 3D data: the argument is the
        // coordinate along the section, the values are the row or column that ExtractSection takes
        // from Z.
        if (r.kind == 2 && form.dimension == 3 && IsIndexSection(*this)) {
            x = RawValues(*this, form.exchanged ? 1 : 0);
            const Arry* za = RawArray(2);
            if (za && za->GetElemCount() > 0) {
                Arry section;
                ExtractSection(section, *za);
                y = ArryToVector(section);
            }
        } else if (r.kind != (form.dimension == 3 ? 3 : 2)) {
            return kDimensionMismatch;
        } else if (r.kind == 2) {
            x = RawValues(*this, 0);
            y = RawValues(*this, 1);
        } else {
            gx = RawValues(*this, 0);
            gy = RawValues(*this, 1);
            z = RawValues(*this, 2);
            const Arry* za = RawArray(2);
            // Only a matrix whose two sizes match the coordinate arrays is read as a grid;
            // anything else is taken as a list of points x, y, z.
            grid = za && za->Rank() == 2 && za->GetDimSize(0) == gx.size() && za->GetDimSize(1) == gy.size();
        }
        // This has to precede the clearing and the fit, which rely on a coefficient count that
        // fits the array.
        if (!CurvePolynomial::OrderUsable(r.order, r.kind))
            return kBadOrder;
        CurvePolynomial::ClearCoefficients(r);
        const char* m = nullptr;
        Arry ax, ay, az;
        if (r.kind == 2) {
            std::vector<double> fx, fy;
            const size_t n = std::min(x.size(), y.size());
            bool any = false;
            for (size_t i = 0; i < n; ++i) {
                if (std::isnan(x[i]) || std::isnan(y[i]))
                    continue;
                // any is set before the range test, which separates data without a single valid
                // point from data that merely lie outside the fit range.
                any = true;
                if (Inside(x[i], r.rangeB))
                    fx.push_back(x[i]), fy.push_back(y[i]);
            }
            if (!any)
                return kNoValidPoints;
            // Order k needs at least k + 1 points: a parabola with 2 points gets the message. The
            // fit is still called, so a message does not mean that the coefficients were left at
            // 0.
            if (static_cast<size_t>(r.order) >= fx.size())
                m = kTooFewPoints;
            VectorToArry(ax, fx);
            VectorToArry(ay, fy);
            FitPolynomial(ax, ay, r.order, r.coeffs);
            return m;
        }
        // z(x, y): the points left after NaN, in the X range, then in the Y range.
        std::vector<double> px, py, pz;
        // On a grid these count the coordinates inside each range; for a list of points inY counts
        // the points that passed both tests.
        size_t inX = 0, inY = 0;
        bool any = false;
        if (grid) {
            std::vector<char> useX(gx.size()), useY(gy.size());
            for (size_t i = 0; i < gx.size(); ++i)
                useX[i] = Inside(gx[i], r.rangeB), inX += useX[i];
            for (size_t j = 0; j < gy.size(); ++j)
                useY[j] = Inside(gy[j], r.rangeA), inY += useY[j];
            // The block from the first to the last coordinate in range.
            const auto span = [](const std::vector<char>& use, size_t& first, size_t& last) {
                // For the marks 0 1 0 1 0, f gives first = 1, and the search from the back stops
                // after one step, so last = 5 - 1 - 1 = 3.
                const auto f = std::find(use.begin(), use.end(), 1);
                if (f == use.end())
                    return false;
                first = static_cast<size_t>(f - use.begin());
                last = use.size() - 1 - static_cast<size_t>(std::find(use.rbegin(), use.rend(), 1) - use.rbegin());
                return true;
            };
            // The whole grid is searched, not just the block in range, so that this test means the
            // same as for a list of points.
            for (size_t j = 0; j < gy.size(); ++j)
                for (size_t i = 0; i < gx.size(); ++i)
                    any = any || !(std::isnan(z[j * gx.size() + i]) || std::isnan(gx[i]) || std::isnan(gy[j]));
            size_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            if (span(useX, x0, x1) && span(useY, y0, y1)) {
                for (size_t j = y0; j <= y1; ++j)
                    for (size_t i = x0; i <= x1; ++i) {
                        const double v = z[j * gx.size() + i];
                        if (std::isnan(v) || std::isnan(gx[i]) || std::isnan(gy[j]))
                            continue;
                        px.push_back(gx[i]), py.push_back(gy[j]), pz.push_back(v);
                    }
            }
        } else {
            const size_t n = std::min({gx.size(), gy.size(), z.size()});
            for (size_t i = 0; i < n; ++i) {
                if (std::isnan(gx[i]) || std::isnan(gy[i]) || std::isnan(z[i]))
                    continue;
                any = true;
                if (!Inside(gx[i], r.rangeB))
                    continue;
                ++inX;
                if (!Inside(gy[i], r.rangeA))
                    continue;
                ++inY;
                px.push_back(gx[i]), py.push_back(gy[i]), pz.push_back(z[i]);
            }
        }
        if (!any)
            return kNoValidPoints;
        if (static_cast<size_t>(r.order) >= inX)
            m = kTooFewPoints;
        if (static_cast<size_t>(r.order) >= inY)
            m = kTooFewPointsY;
        VectorToArry(ax, px);
        VectorToArry(ay, py);
        VectorToArry(az, pz);
        FitPoly2D(ax, ay, az, r.order, r.coeffs);
        return m;
    } catch (const AnyError& e) {
        return HoldMessage(e.What());
    } catch (...) {
        return kException;
    }
}

PolyCoeffs Curve::ViewPolynomial(int viewDims) const
{
    // A default PolyCoeffs has order -1, so without a polynomial the result evaluates to NaN
    // everywhere and callers need no test of their own.
    PolyCoeffs p;
    const int kind = PolynomialKind(viewDims);
    if (!HasPolynomial(viewDims))
        return p;
    // The coefficients are stored for the data's axes. Transposing them once lets callers pass
    // view coordinates directly; a y(x) has one argument, which the callers pick themselves.
    if (kind == 3 && form.exchanged)
        p.SetTransposed(poly.coeffs, poly.order, kind);
    else
        p.Set(poly.coeffs, poly.order, kind);
    return p;
}

// X is input, but for exchanged 2D data it is also overwritten: the two vectors trade places at
// the end.
void Curve::EvaluatePolynomial(std::vector<double>& X, std::vector<double>& Y) const
{
    Y.resize(X.size());
    const PolyCoeffs p = ViewPolynomial(2);
    if (p.kind == 2) {
        for (size_t k = 0; k < X.size(); ++k)
            Y[k] = p.Value(X[k]);
    } else {
        // A section by value through z(x, y): the coefficients are the data's own.
        PolyCoeffs raw;
        raw.Set(poly.coeffs, poly.order, 3);
        const double s = SectionValue();
        // s is the fixed coordinate: the data's X when the axes are exchanged, otherwise its Y.
        // Using ViewPolynomial's transposed coefficients here would exchange the axes twice.
        for (size_t k = 0; k < X.size(); ++k)
            Y[k] = form.exchanged ? raw.Value(s, X[k]) : raw.Value(X[k], s);
    }
    // y(x) of exchanged data: the view's X shows the values.
    if (form.dimension != 3 && form.exchanged)
        X.swap(Y);
}

void Curve::EvaluatePolynomialOn(const std::vector<double>& X, const std::vector<double>& Y,
                                 std::vector<double>& Z) const
{
    const PolyCoeffs p = ViewPolynomial(3);
    const size_t nx = X.size(), ny = Y.size();
    Z.resize(nx * ny);
    // X runs fastest: with nx = 4, the value at i = 2, j = 1 is Z[6]. A y(x) depends on one
    // direction only and is repeated across the other.
    for (size_t j = 0; j < ny; ++j)
        for (size_t i = 0; i < nx; ++i)
            Z[j * nx + i] = p.kind == 2 ? p.Value(form.exchanged ? Y[j] : X[i]) : p.Value(X[i], Y[j]);
}

void Curve::EvaluatePolynomialAtPoints(const std::vector<double>& X, const std::vector<double>& Y,
                                       std::vector<double>& Z) const
{
    const PolyCoeffs p = ViewPolynomial(3);
    // Surplus entries of the longer vector are ignored, and Z gets the length of the shorter one.
    const size_t n = std::min(X.size(), Y.size());
    Z.resize(n);
    for (size_t k = 0; k < n; ++k)
        Z[k] = p.kind == 2 ? p.Value(form.exchanged ? Y[k] : X[k]) : p.Value(X[k], Y[k]);
}

double Curve::PolynomialValueAt(double x) const
{
    std::vector<double> X{x}, Y;
    EvaluatePolynomial(X, Y);
    // For exchanged 2D data EvaluatePolynomial has swapped the vectors, so the value is now in X
    // and Y holds the argument.
    return form.dimension != 3 && form.exchanged ? X[0] : Y[0];
}

double Curve::PolynomialValueAtXY(double x, double y) const
{
    std::vector<double> Z;
    EvaluatePolynomialAtPoints({x}, {y}, Z);
    return Z[0];
}

double Curve::PolynomialRange(int bound, int viewDims) const
{
    // Bit 0 of bound selects the view direction and bit 2 the end: 0 and 4 are the lower and upper
    // bound in X, 1 and 5 those in Y.
    const int dir = bound & 1;
    const int side = (bound & 4) ? 1 : 0;
    if (viewDims != 3) {
        if (dir == 1)
            return form.dimension == 3 ? SectionValue() : NAN;
        if (PolynomialKind(viewDims) == 2)
            return poly.rangeA[side];
        // A section by value through z(x, y) runs along one data axis and takes that axis's fit
        // range.
        return form.exchanged ? poly.rangeA[side] : poly.rangeB[side];
    }
    if (form.dimension != 3) {
        // The coordinate the view places the curve at across its section.
        const int across = form.exchanged ? 0 : 1;
        // Across its direction the curve has no extent, so both ends return the same position.
        return dir == across ? (section.mode == -2 ? sectionValue_ : section.position) : poly.rangeA[side];
    }
    // Exchanged axes swap the ranges: direction 0 of the view then shows the data's Y, whose range
    // is rangeA.
    const bool xRange = (dir == 0) != (form.exchanged != 0);
    return xRange ? poly.rangeB[side] : poly.rangeA[side];
}

bool Curve::GetShownValuesAt(Arry& out, int d, int viewDims) const
{
    const int n = viewDims == 3 ? 3 : 2;
    if (d < 0 || d >= n || !PolynomialShapesValues(viewDims))
        return GetValuesAt(out, d, viewDims);
    // Shaping one direction takes the others as arguments, so all are fetched even though just one
    // is returned.
    Arry all[3];
    for (int k = 0; k < n; ++k)
        if (!GetValuesAt(all[k], k, viewDims))
            return false;
    ApplyPolynomialMode(all, viewDims, poly.mode);
    out.Swap(all[d]);
    return true;
}

bool Curve::ApplyPolynomialMode(Arry* out, int viewDims, int mode) const
{
    // True is returned for modes 4 and 5 alone, those that cut points off at the polynomial. False
    // therefore does not mean that the values were left unchanged.
    if (mode < 2 || mode > 7 || !HasPolynomial(viewDims))
        return false;
    const bool limits = mode == 4 || mode == 5;
    if (viewDims != 3) {
        if (form.dimension == 3) {
            const std::vector<double> t = ArryToVector(out[0]);
            const bool byIndex = PolynomialKind(viewDims) == 2;
            PolyCoeffs p;
            // The raw coefficients are used, not ViewPolynomial's, because the exchange is handled
            // below by the order of the arguments to Value.
            p.Set(poly.coeffs, poly.order, byIndex ? 2 : 3);
            const double s = byIndex ? 0.0 : SectionValue();
            ModifyValues(out[1], [&](size_t i, double v) {
                // A value without a matching argument is passed through unchanged; the same holds
                // for the other lists below.
                if (i >= t.size())
                    return v;
                const double pv = byIndex ? p.Value(t[i]) : form.exchanged ? p.Value(s, t[i]) : p.Value(t[i], s);
                return PolynomialModeValue(mode, v, pv);
            });
            return limits;
        }
        // y(x) of the data: for exchanged axes the view's Y is the argument.
        const int xi = form.exchanged ? 1 : 0;
        // The arguments are copied before ModifyValues rewrites the other array, and out[xi]
        // itself is not touched.
        const std::vector<double> t = ArryToVector(out[xi]);
        PolyCoeffs p;
        p.Set(poly.coeffs, poly.order, 2);
        ModifyValues(out[1 - xi], [&](size_t i, double v) {
            return i < t.size() ? PolynomialModeValue(mode, v, p.Value(t[i])) : v;
        });
        return limits;
    }
    const PolyCoeffs p = ViewPolynomial(3);
    if (form.dimension != 3) {
        // A 2D curve standing in 3D: its heights over the direction it runs in.
        const std::vector<double> t = ArryToVector(out[form.exchanged ? 1 : 0]);
        ModifyValues(out[2], [&](size_t i, double v) {
            return i < t.size() ? PolynomialModeValue(mode, v, p.Value(t[i])) : v;
        });
        return limits;
    }
    const std::vector<double> xs = ArryToVector(out[0]), ys = ArryToVector(out[1]);
    const bool grid = out[2].Rank() == 2 && out[2].GetDimSize(0) == xs.size() && out[2].GetDimSize(1) == ys.size();
    ModifyValues(out[2], [&](size_t i, double v) {
        // The flat index is split into column and row: with 4 columns, i = 6 is x index 2 and y
        // index 1.
        if (grid)
            return PolynomialModeValue(mode, v, p.Value(xs[i % xs.size()], ys[i / xs.size()]));
        return i < xs.size() && i < ys.size() ? PolynomialModeValue(mode, v, p.Value(xs[i], ys[i])) : v;
    });
    return limits;
}
