// Curve polynomials: coefficient layout, range proposals, fits of known
// polynomials with their messages, evaluation with exchanged axes and the
// modes that combine the polynomial with the curve's data.
#include "diagram/CurvePolynomial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Curve.h"
#include "support/DiagramFixtures.h"
#include "support/GridFixtures.h"
#include "support/LeastSquaresReference.h"

namespace ORV_UNITY_ID {

namespace {

Arry* Values(const std::vector<double>& v)
{
    return ValuesArry(v).release();
}

std::vector<double> Range(double from, double to, int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + (to - from) * i / (n - 1));
    return v;
}

// A 3D curve on a grid over xs and ys with z = f(x, y).
void SetGrid(Curve& c, const std::vector<double>& xs, const std::vector<double>& ys,
             const std::function<double(double, double)>& f)
{
    c.SetData(Values(xs), Values(ys), GridArry(xs, ys, f), true, false);
}

double Quadric(double x, double y)
{
    return 1 + 2 * x + 3 * y + 4 * x * x + 5 * x * y + 6 * y * y;
}

// The quadric on a grid, fitted with order 2 over the proposed ranges and
// stored with the curve.
CurvePolynomial FitQuadricGrid(Curve& g, const std::vector<double>& xs, const std::vector<double>& ys)
{
    SetGrid(g, xs, ys, Quadric);
    CurvePolynomial q;
    q.kind = 3;
    q.order = 2;
    CurvePolynomial::SetRangeFromCurve(g, q, 3);
    EXPECT_EQ(g.ComputePolynomial(q), nullptr);
    EXPECT_TRUE(g.SetPolynomial(q, 3));
    return q;
}

}  // namespace

TEST(CurvePolynomial, CoefficientLayoutAndLimits)
{
    EXPECT_EQ(CurvePolynomial::CoefficientCount(3, 3), 10);
    EXPECT_EQ(CurvePolynomial::CoefficientCount(2, 2), 3);
    EXPECT_EQ(CurvePolynomial::CoefficientCount(-1, 3), 0);
    EXPECT_EQ(CurvePolynomial::MaxOrder(2), 10);
    EXPECT_EQ(CurvePolynomial::MaxOrder(3), 3);
    EXPECT_LE(CurvePolynomial::CoefficientCount(CurvePolynomial::MaxOrder(3), 3), CurvePolynomial::kCoefficients);
    EXPECT_GT(CurvePolynomial::CoefficientCount(CurvePolynomial::MaxOrder(3) + 1, 3), CurvePolynomial::kCoefficients);

    CurvePolynomial r;
    r.kind = 3;
    r.order = 2;
    for (double& c : r.coeffs)
        c = 7;
    CurvePolynomial::ClearCoefficients(r);
    for (int i = 0; i < CurvePolynomial::kCoefficients; ++i)
        EXPECT_EQ(r.coeffs[i], i < 6 ? 0.0 : 7.0) << i;

    // An order read from a file beyond what fits counts as no polynomial.
    Curve c(2);
    c.SetData(Values({0, 1, 2}), Values({0, 1, 2}), nullptr, true, false);
    c.poly.order = 50;
    c.poly.mode = 7;
    EXPECT_FALSE(c.HasPolynomial(2));
    EXPECT_TRUE(std::isnan(c.PolynomialValueAt(1)));
    Arry out[2];
    ASSERT_TRUE(c.GetValues(out, 2));
    EXPECT_EQ(ArryToVector(out[1]), (std::vector<double>{0, 1, 2}));
    r = CurvePolynomial();
    r.order = 50;
    EXPECT_STREQ(c.ComputePolynomial(r), "Ungültige Polynom-Ordnung!");
}

TEST(CurvePolynomial, RangeProposalsWidenOutwards)
{
    struct Case {
        std::vector<double> x;
        double fit[2];
        double shown[2];
    };
    const Case cases[] = {
        {Range(1, 10, 10), {0.999, 10.01}, {1 - 1.0 / 3, 10 + 1.0 / 3}},
        // Negative data keep both end points inside the fit range.
        {Range(-10, -1, 10), {-10.01, -0.999}, {-10 - 1.0 / 3, -1 + 1.0 / 3}},
        {{4}, {3.996, 4.004}, {4, 4}},
        {{-2, NAN, 3}, {-2.002, 3.003}, {-2 - 5.0 / 6, 3 + 5.0 / 6}},
    };
    for (const Case& k : cases) {
        Curve c(2);
        c.SetData(Values(k.x), Values(std::vector<double>(k.x.size(), 1.0)), nullptr, true, false);
        CurvePolynomial r;
        CurvePolynomial::SetRangeFromCurve(c, r, 3);
        EXPECT_NEAR(r.rangeB[0], k.fit[0], 1e-12) << k.x.front();
        EXPECT_NEAR(r.rangeB[1], k.fit[1], 1e-12) << k.x.front();
        EXPECT_NEAR(r.rangeA[0], k.shown[0], 1e-12) << k.x.front();
        EXPECT_NEAR(r.rangeA[1], k.shown[1], 1e-12) << k.x.front();
        // Bit 0 alone leaves the display range.
        CurvePolynomial only;
        CurvePolynomial::SetRangeFromCurve(c, only, 1);
        EXPECT_EQ(only.rangeA[0], 0.0);
        EXPECT_EQ(only.rangeB[0], r.rangeB[0]);
    }
    // z(x, y): the Y range by a ten-thousandth.
    Curve g(3);
    SetGrid(g, {1, 2, 3}, {-5, 2}, Quadric);
    CurvePolynomial r;
    r.kind = 3;
    CurvePolynomial::SetRangeFromCurve(g, r, 3);
    EXPECT_NEAR(r.rangeB[0], 0.999, 1e-12);
    EXPECT_NEAR(r.rangeB[1], 3.003, 1e-12);
    EXPECT_NEAR(r.rangeA[0], -5.0005, 1e-12);
    EXPECT_NEAR(r.rangeA[1], 2.0002, 1e-12);
}

TEST(CurvePolynomial, FitsKnownPolynomials)
{
    // y = 2 - 3x + 0.5x² at 10 points, one NaN point among them.
    std::vector<double> x = Range(-3, 6, 10), y;
    for (double v : x)
        y.push_back(2 - 3 * v + 0.5 * v * v);
    x.push_back(NAN);
    y.push_back(1);
    Curve c(2);
    c.SetData(Values(x), Values(y), nullptr, true, false);
    CurvePolynomial r;
    r.order = 2;
    CurvePolynomial::SetRangeFromCurve(c, r, 3);
    ASSERT_EQ(c.ComputePolynomial(r), nullptr);
    EXPECT_NEAR(r.coeffs[0], 2, 1e-9);
    EXPECT_NEAR(r.coeffs[1], -3, 1e-9);
    EXPECT_NEAR(r.coeffs[2], 0.5, 1e-9);
    EXPECT_EQ(r.coeffs[3], 0.0);
    ASSERT_TRUE(c.SetPolynomial(r, 2));
    EXPECT_NEAR(c.PolynomialValueAt(2), -2, 1e-9);

    // z = 1 + 2x + 3y + 4x² + 5xy + 6y² on a 5 x 5 grid, grouped by the power of y.
    const std::vector<double> expected = {1, 2, 4, 3, 5, 6};
    Curve g(3);
    CurvePolynomial q = FitQuadricGrid(g, Range(-1, 1, 5), Range(0, 2, 5));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(q.coeffs[i], expected[i], 1e-9) << i;
    EXPECT_NEAR(g.PolynomialValueAtXY(0.5, 1.5), Quadric(0.5, 1.5), 1e-9);

    // Order 3 fills ten coefficients, the cubic ones 0 for this surface.
    q.order = 3;
    ASSERT_EQ(g.ComputePolynomial(q), nullptr);
    const std::vector<double> cubic = {1, 2, 4, 0, 3, 5, 0, 6, 0, 0};
    for (size_t i = 0; i < cubic.size(); ++i)
        EXPECT_NEAR(q.coeffs[i], cubic[i], 1e-8) << i;

    // The same surface as scattered points.
    std::vector<double> px, py, pz;
    for (double yy : Range(0, 2, 4))
        for (double xx : Range(-1, 1, 4))
            px.push_back(xx), py.push_back(yy), pz.push_back(Quadric(xx, yy));
    Curve s(3);
    s.SetData(Values(px), Values(py), Values(pz), true, false);
    CurvePolynomial sq;
    sq.kind = 3;
    sq.order = 2;
    CurvePolynomial::SetRangeFromCurve(s, sq, 3);
    ASSERT_EQ(s.ComputePolynomial(sq), nullptr);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(sq.coeffs[i], expected[i], 1e-9) << i;
}

// Curves over day numbers and far-away positions: the curve's polynomial
// gives the fitted values of an independent QR fit of the same points.
TEST(CurvePolynomial, FitsFarFromZeroAgreeWithAnIndependentFit)
{
    for (double offset : {0.0, 1e3, 45283.0, 1e5, 1e6}) {
        const lsq_reference::Samples s = lsq_reference::SamplesAt(offset, {3, -2, 0.5L});
        const std::vector<double>& x = s.x;
        const std::vector<double>& y = s.wobbled;
        const double size = s.size;
        Curve c(2);
        c.SetData(Values(x), Values(y), nullptr, true, false);
        CurvePolynomial r;
        r.order = 2;
        CurvePolynomial::SetRangeFromCurve(c, r, 3);
        ASSERT_EQ(c.ComputePolynomial(r), nullptr) << offset;
        ASSERT_TRUE(c.SetPolynomial(r, 2));
        const auto ref = lsq_reference::FittedValues(x, {}, y, lsq_reference::Powers1D(2));
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(c.PolynomialValueAt(x[i]), static_cast<double>(ref[i]), 1e-9 * size) << offset;

        // z(x, y) on a grid of positions far from zero.
        std::vector<double> gx, gy, px, py, pz;
        for (int i = 0; i <= 8; ++i)
            gx.push_back(offset + i);
        for (int j = 0; j <= 6; ++j)
            gy.push_back(offset / 2 + 2 * j);
        double zsize = 0;
        const auto surface = [&](double u, double v) {
            const long double a = u, b = v;
            return static_cast<double>(1 + 2 * a - b + 0.5L * a * a + 0.25L * a * b + 0.125L * b * b);
        };
        for (double v : gy)
            for (double u : gx)
                zsize = std::max(zsize, std::fabs(surface(u, v)));
        Curve g(3);
        SetGrid(g, gx, gy, [&](double u, double v) {
            const double exact = surface(u, v);
            return exact + 0.37 * (static_cast<int>(u + 3 * v) % 5 - 2) * (1 + exact * 1e-8);
        });
        for (double v : gy)
            for (double u : gx) {
                const double exact = surface(u, v);
                px.push_back(u), py.push_back(v);
                pz.push_back(exact + 0.37 * (static_cast<int>(u + 3 * v) % 5 - 2) * (1 + exact * 1e-8));
            }
        CurvePolynomial q;
        q.kind = 3;
        q.order = 2;
        CurvePolynomial::SetRangeFromCurve(g, q, 3);
        ASSERT_EQ(g.ComputePolynomial(q), nullptr) << offset;
        ASSERT_TRUE(g.SetPolynomial(q, 3));
        const auto zref = lsq_reference::FittedValues(px, py, pz, lsq_reference::Powers2D(2));
        for (size_t k = 0; k < px.size(); ++k)
            ASSERT_NEAR(g.PolynomialValueAtXY(px[k], py[k]), static_cast<double>(zref[k]), 1e-9 * zsize) << offset;
    }
}

TEST(CurvePolynomial, FitMessages)
{
    Curve c(2);
    c.SetData(Values(Range(1, 10, 10)), Values(Range(3, 12, 10)), nullptr, true, false);
    CurvePolynomial r;
    r.order = 2;
    r.kind = 3;
    EXPECT_STREQ(c.ComputePolynomial(r), "Die Polynom-Dimensionalität passt nicht zur dargestellten Kurve!");
    EXPECT_FALSE(c.SetPolynomial(r, 2));
    EXPECT_EQ(c.poly.order, -1);

    r.kind = 2;
    // Three points in range carry order 2; two do not (the engine's own
    // text when it refuses them, else the count message).
    r.rangeB[0] = 0.5;
    r.rangeB[1] = 3.5;
    EXPECT_EQ(c.ComputePolynomial(r), nullptr);
    r.rangeB[1] = 2.5;
    // Over the scaled abscissae the engine sees that two points cannot
    // carry order 2.
    EXPECT_EQ(std::string(c.ComputePolynomial(r)).rfind("Singuläre Gauss-Jordan Matrix!", 0), 0u);
    // Order 1 on the same two points is exact.
    r.order = 1;
    EXPECT_EQ(c.ComputePolynomial(r), nullptr);
    r.order = 2;
    r.rangeB[0] = 100;
    r.rangeB[1] = 200;
    // No point in the fit range: the engine's text.
    const char* m = c.ComputePolynomial(r);
    EXPECT_STREQ(m, "LinFit: Keine Daten vorhanden!");

    Curve nan(2);
    nan.SetData(Values({NAN, 1}), Values({1, NAN}), nullptr, true, false);
    EXPECT_STREQ(nan.ComputePolynomial(r), "Keine gültigen Datenpunkte!");

    // A single row in the Y range of z(x, y): the fit engine refuses it,
    // and its text comes back in place of the count message.
    Curve g(3);
    SetGrid(g, Range(0, 4, 5), Range(0, 4, 5), Quadric);
    CurvePolynomial q;
    q.kind = 3;
    q.order = 1;
    q.rangeB[0] = -1;
    q.rangeB[1] = 5;
    q.rangeA[0] = 0.5;
    q.rangeA[1] = 1.5;
    m = g.ComputePolynomial(q);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(m).rfind("Singuläre Gauss-Jordan Matrix!", 0), 0u) << m;
}

TEST(CurvePolynomial, ExchangedAxesTransposeTheSurface)
{
    PolyCoeffs p, t;
    const double c[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    p.Set(c, 3, 3);
    t.SetTransposed(c, 3, 3);
    for (double x : {-1.5, 0.0, 2.0})
        for (double y : {-0.5, 1.0, 3.0})
            EXPECT_NEAR(t.Value(y, x), p.Value(x, y), 1e-9 * (1 + std::fabs(p.Value(x, y))));

    Curve g(3);
    const CurvePolynomial q = FitQuadricGrid(g, Range(-1, 1, 5), Range(0, 2, 5));
    g.form.exchanged = 1;
    // The view's X is the data's Y.
    EXPECT_NEAR(g.PolynomialValueAtXY(1.5, 0.5), Quadric(0.5, 1.5), 1e-9);
    EXPECT_DOUBLE_EQ(g.PolynomialRange(0, 3), q.rangeA[0]);
    EXPECT_DOUBLE_EQ(g.PolynomialRange(1 | 4, 3), q.rangeB[1]);
    // A section by value in a 2D view shows z(section value, t).
    g.SetSection(-1, 0.25);
    EXPECT_EQ(g.PolynomialKind(2), 3);
    EXPECT_NEAR(g.PolynomialValueAt(1.0), Quadric(0.25, 1.0), 1e-9);
    // A section at a grid index takes a y(x) polynomial.
    g.SetSection(2, 0);
    EXPECT_EQ(g.PolynomialKind(2), 2);
    EXPECT_EQ(g.PolynomialKind(3), 3);
}

TEST(CurvePolynomial, ModesCombineDataAndPolynomial)
{
    // Data y = 1 at x = 0 .. 3, polynomial p(x) = x.
    struct Case {
        int mode;
        std::vector<double> x, y;
    };
    const Case cases[] = {
        {2, {0, 1, 2, 3}, {1, 1, 2, 3}},  {3, {0, 1, 2, 3}, {0, 1, 1, 1}}, {4, {0, 1}, {1, 1}},
        {5, {1, 2, 3}, {1, 1, 1}},        {6, {0, 1, 2, 3}, {1, 0, -1, -2}}, {7, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {1, {0, 1, 2, 3}, {1, 1, 1, 1}},
    };
    for (const Case& k : cases) {
        for (int exchanged = 0; exchanged < 2; ++exchanged) {
            Curve c(2);
            c.SetData(Values({0, 1, 2, 3}), Values({1, 1, 1, 1}), nullptr, true, false);
            c.poly.order = 1;
            c.poly.coeffs[0] = 0;
            c.poly.coeffs[1] = 1;
            c.SetPolynomialDisplay({static_cast<int16_t>(k.mode), -1, -1111, -20});
            c.form.exchanged = static_cast<int16_t>(exchanged);
            Arry out[2];
            ASSERT_TRUE(c.GetValues(out, 2)) << k.mode;
            EXPECT_EQ(ArryToVector(out[exchanged]), k.x) << k.mode << " " << exchanged;
            EXPECT_EQ(ArryToVector(out[1 - exchanged]), k.y) << k.mode << " " << exchanged;
            double range[2];
            ASSERT_TRUE(c.DataRange(1 - exchanged, 2, range, false, 0)) << k.mode;
            EXPECT_EQ(range[0], *std::min_element(k.y.begin(), k.y.end())) << k.mode;
            EXPECT_EQ(range[1], *std::max_element(k.y.begin(), k.y.end())) << k.mode;
        }
    }
    // A lower limit above all data removes every point.
    Curve c(2);
    c.SetData(Values({0, 1, 2}), Values({1, 2, 3}), nullptr, true, false);
    c.poly.order = 0;
    c.poly.coeffs[0] = 10;
    c.poly.mode = 4;
    Arry out[2];
    EXPECT_FALSE(c.GetValues(out, 2));
    double range[2];
    EXPECT_FALSE(c.DataRange(1, 2, range, false, 0));

    // A grid in a 3D view: the difference to the fitted surface vanishes.
    Curve g(3);
    FitQuadricGrid(g, Range(-1, 1, 4), Range(0, 2, 3));
    g.poly.mode = 6;
    Arry grid[3];
    ASSERT_TRUE(g.GetValues(grid, 3));
    for (double v : ArryToVector(grid[2]))
        EXPECT_NEAR(v, 0, 1e-9);
}

TEST(CurvePolynomial, DisplayRecordAndKindGuard)
{
    Curve c(2);
    EXPECT_EQ(c.GetPolynomialDisplay(), Curve::GetDefaultPolynomialDisplay());
    const PolynomialDisplay d{1, 4, 2222, 0};
    c.SetPolynomialDisplay(d);
    EXPECT_EQ(c.GetPolynomialDisplay(), d);

    Curve g(3);
    SetGrid(g, {0, 1}, {0, 1}, Quadric);
    CurvePolynomial r;
    g.GetPolynomial(r, 3);
    EXPECT_EQ(r.kind, 3);
    r.kind = 2;
    r.order = 1;
    EXPECT_FALSE(g.SetPolynomial(r, 3));
    EXPECT_EQ(g.poly.order, -1);
    g.SetSection(0, 0);
    EXPECT_TRUE(g.SetPolynomial(r, 2));
    EXPECT_EQ(g.poly.order, 1);
}

}  // namespace ORV_UNITY_ID
