// FITPOLY, POLY, DIFFPOLY, INTPOLY, DIFF and INT: coefficients lowest power
// first, the 2-D coefficient order, the refusal of orders the points cannot
// carry before the fit is built, and sampled differences and integrals.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "CmdCaseTable.h"
#include "support/LeastSquaresReference.h"

namespace ORV_UNITY_ID {

namespace {

// The variables are global, so the destructor clears them even when an ASSERT leaves a test early.
// Declare is not part of the constructor because the fitting tests set arrays of their own.
class CmdPolynomialTest : public testing::Test {
protected:
    ~CmdPolynomialTest() override { CmdClearAll(); }

    // XV 0, 1, 2, 3; AV 0, 1, 4, 9; OV 1, 1, 1; XW 0, 2, 5; YV 0, 1, 2.
    void Declare()
    {
        CmdSetArrayVariable("XV", {0, 1, 2, 3});
        CmdSetArrayVariable("AV", {0, 1, 4, 9});
        CmdSetArrayVariable("OV", {1, 1, 1});
        CmdSetArrayVariable("XW", {0, 2, 5});
        CmdSetArrayVariable("YV", {0, 1, 2});
        // As coefficients this is 1 + 2x, which gives 1, 3, 5, 7 over XV.
        CmdSetArrayVariable("CV", {1, 2});
        // A single element, too short for DIFF and INT, which must refuse it.
        CmdSetArrayVariable("SV", {5});
    }
};

class CmdPolynomials : public CmdPolynomialTest, public testing::WithParamInterface<CmdCase> {};

TEST_P(CmdPolynomials, GiveTheirValue)
{
    // Runs before every row, since calls such as CV.DIFFPOLY() and AV.DIFF() change the variable
    // they are applied to.
    Declare();
    CmdCheckCase(GetParam(), CmdEvalProgram(GetParam().program));
}

// FITPOLY over day numbers and far-away positions: its polynomial gives the
// fitted values of an independent QR fit of the same points, in one and in
// two variables (z a grid over x and y).
TEST_F(CmdPolynomialTest, FitsFarFromZeroAgreeWithAnIndependentFit)
{
    // The further the points lie from zero, the more nearly alike the powers of x become: at 1e6
    // the cubic term is near 1e18 while the points stay close together. Coefficients would then be
    // a poor measure, so the fitted values are compared.
    for (double offset : {0.0, 1e3, 45283.0, 1e5, 1e6}) {
        const lsq_reference::Samples s = lsq_reference::SamplesAt(offset, {1, 0.5L, -0.25L, 0.125L});
        const std::vector<double>& x = s.x;
        // The disturbed samples do not lie on a cubic, so the fit leaves residuals and has to be
        // compared with another fit rather than with the coefficients put in.
        const std::vector<double>& y = s.wobbled;
        const double size = s.size;
        CmdSetArrayVariable("XF", x);
        CmdSetArrayVariable("YF", y);
        const CmdProgramValue c = CmdEvalProgram("FITPOLY(XF, YF, 3)");
        ASSERT_EQ(c.error, "") << offset;
        ASSERT_EQ(c.values.size(), 4u);
        // The empty second list stands for the missing y of a fit in one variable.
        const auto ref = lsq_reference::FittedValues(x, {}, y, lsq_reference::Powers1D(3));
        for (size_t i = 0; i < x.size(); ++i) {
            const double fitted = c.values[0] + x[i] * (c.values[1] + x[i] * (c.values[2] + x[i] * c.values[3]));
            // The bound grows with the size of the values, so the same relative accuracy is asked
            // at every offset.
            ASSERT_NEAR(fitted, static_cast<double>(ref[i]), 1e-9 * size) << offset << " x " << x[i];
        }

        // Order 1 in x and y: 1, x, y, on a 6 x 5 grid.
        std::vector<double> gx, gy, grid, px, py, pz;
        for (int i = 0; i < 6; ++i)
            gx.push_back(offset + i);
        for (int j = 0; j < 5; ++j)
            gy.push_back(2 * offset + 3 * j);
        // Largest undisturbed value, used to scale the tolerance; at offset 0 it is 17, reached at
        // i = 5, j = 0.
        double zsize = 0;
        for (size_t j = 0; j < gy.size(); ++j)
            for (size_t i = 0; i < gx.size(); ++i) {
                const double exact = 2 + 3 * gx[i] - gy[j];
                px.push_back(gx[i]), py.push_back(gy[j]);
                // The disturbance takes the five values -0.74, -0.37, 0, 0.37 and 0.74, so the
                // points do not lie on a plane.
                pz.push_back(exact + 0.37 * static_cast<double>((i + 3 * j) % 5) - 0.74);
                zsize = std::max(zsize, std::fabs(exact));
            }
        CmdSetArrayVariable("GX", gx);
        CmdSetArrayVariable("GY", gy);
        // The grid element (i, j) at i * ny + j.
        std::vector<double> z(gx.size() * gy.size());
        // The point lists run over x fastest, the array over y fastest, so the values have to be
        // reordered. With 6 x and 5 y positions the point i = 2, j = 1 moves from pz[8] to z[11].
        // Without this step FITPOLY and the reference would fit different surfaces.
        for (size_t j = 0; j < gy.size(); ++j)
            for (size_t i = 0; i < gx.size(); ++i)
                z[i * gy.size() + j] = pz[j * gx.size() + i];
        CmdSetArrayVariable("ZF", z, {static_cast<int32_t>(gx.size()), static_cast<int32_t>(gy.size())});
        const CmdProgramValue c2 = CmdEvalProgram("FITPOLY(GX, GY, ZF, 1)");
        ASSERT_EQ(c2.error, "") << offset;
        ASSERT_EQ(c2.values.size(), 3u);
        const auto zref = lsq_reference::FittedValues(px, py, pz, lsq_reference::Powers2D(1));
        for (size_t k = 0; k < px.size(); ++k)
            ASSERT_NEAR(c2.values[0] + c2.values[1] * px[k] + c2.values[2] * py[k], static_cast<double>(zref[k]),
                        1e-9 * zsize)
                << offset;
    }
}

// Expected whenever an order needs more coefficients than there are points: order 4 needs five,
// and XV has four.
const char kSingular[] = "Singuläre Gauss-Jordan Matrix!\n(Zu wenige X-Werte / zu viele Parameter.)";

// An order of 1.9 counts as 1, and a NaN order is refused like a negative one. Planes list x
// before y: 1 + 2x + 3y over x 0, 1 and y 0, 2 gives 1, 7, 3, 9. AV.DIFF(XV) returns the midpoints
// 0.5, 1.5, 2.5 and leaves the slopes 1, 3, 5 in AV. Central differences keep the length:
// one-sided 1 and 5 at the ends, (4 - 0) / 2 = 2 and (9 - 1) / 2 = 4 inside. INT starts at 0 and
// adds trapezoids: 0.5, then 2.5, then 6.5 make 0, 0.5, 3, 9.5.
const CmdCase kPolynomials[] = {
    {"FitLine", "FITPOLY(XV, 2 * XV + 1, 1)", 0, {1, 2}, {2}, nullptr},
    {"FitParabola", "FITPOLY(XV, AV, 2)", 0, {0, 0, 1}, {3}, nullptr},
    {"FitOrderTruncated", "FITPOLY(XV, 2 * XV + 1, 1.9)", 0, {1, 2}, {2}, nullptr},
    {"FitNegativeOrder", "FITPOLY(XV, AV, -1)", 0, {}, {}, "LinFit: Keine Parameter anzupassen!"},
    {"FitNaNOrder", "FITPOLY(XV, AV, 0/0)", 0, {}, {}, "LinFit: Keine Parameter anzupassen!"},
    {"FitHugeOrder", "FITPOLY(XV, AV, 1e9)", 0, {}, {}, kSingular},
    {"FitOrderOfPointCount", "FITPOLY(XV, AV, 4)", 0, {}, {}, kSingular},
    {"Fit2DNegativeOrder", "FITPOLY(XV, YV, MATRIX(3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), -2)", 0, {}, {},
     "LinFit: Keine Parameter anzupassen!"},
    {"Fit2DHugeOrder", "FITPOLY(XV, YV, MATRIX(3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 1e9)", 0, {}, {}, kSingular},
    {"FitWrongCount", "FITPOLY(XV, AV)", 0, {}, {}, "Polynomfits erwarten X-, Y-, ggf. Z-Feld und die Ordnung!"},
    {"Poly", "POLY(XV, CV)", 0, {1, 3, 5, 7}, {4}, nullptr},
    {"PolyShape", "POLY(MATRIX(2, 1, 2, 3, 4), VECTOR(0, 0, 1))", 0, {1, 9, 4, 16}, {2, 2}, nullptr},
    {"PolyPlane", "POLY(VECTOR(0, 1), VECTOR(0, 2), VECTOR(1, 2, 3))", 0, {1, 7, 3, 9}, {2, 2}, nullptr},
    {"PolyOrderTwo2D", "POLY(VECTOR(2), VECTOR(3), VECTOR(1, 2, 3, 4, 5, 6))", 0,
     {1 + 2 * 2 + 3 * 4 + 4 * 3 + 5 * 3 * 2 + 6 * 9}, {1, 1}, nullptr},
    {"PolyWrongCount", "POLY(XV)", 0, {}, {}, "Polynomberechnungen erwarten X-, ggf. Y- und das Koeffizientenfeld!"},
    {"DiffPoly", "DIFFPOLY(VECTOR(1, 2, 3))", 0, {2, 6}, {2}, nullptr},
    {"IntPoly", "INTPOLY(VECTOR(2, 6))", 0, {0, 2, 3}, {3}, nullptr},
    {"DiffPolyObject", "CV.DIFFPOLY(), CV", 0, {2}, {1}, nullptr},
    {"IntPolyObject", "CV.INTPOLY(), CV", 0, {0, 1, 1}, {3}, nullptr},
    {"DiffPolyPlainKeeps", "DIFFPOLY(CV), CV", 0, {1, 2}, {2}, nullptr},
    {"Diff", "AV.DIFF()", 0, {1, 3, 5}, {3}, nullptr},
    {"DiffWithX", "AV.DIFF(XV)", 0, {0.5, 1.5, 2.5}, {3}, nullptr},
    {"DiffWithXChangesA", "AV.DIFF(XV), AV", 0, {1, 3, 5}, {3}, nullptr},
    {"DiffCentral", "AV.DIFF(XV, 0, 1)", 0, {1, 2, 4, 5}, {4}, nullptr},
    {"DiffCentralWithoutX", "AV.DIFF(, , 1)", 0, {1, 2, 4, 5}, {4}, nullptr},
    {"DiffOneElement", "SV.DIFF()", 0, {}, {}, "Felder mit nur einem Element können nicht differenziert werden!"},
    {"DiffXSize", "AV.DIFF(OV)", 0, {}, {}, "Das X- und das Y-Feld müssen die gleiche Größe haben!"},
    {"DiffBadDim", "AV.DIFF(XV, 1)", 0, {}, {}, "Ungültige Dimensionsangabe!"},
    {"Int", "OV.INT()", 0, {0, 1, 2}, {3}, nullptr},
    {"IntWithX", "OV.INT(XW)", 0, {0, 2, 5}, {3}, nullptr},
    {"IntTrapezoid", "AV.INT(XV)", 0, {0, 0.5, 3, 9.5}, {4}, nullptr},
    {"IntInvertsCentral", "AV.DIFF(XV, 0, 1), AV.INT(XV, 0, 1)", 0, {0, 1, 4, 9}, {4}, nullptr},
    {"IntOneElement", "SV.INT()", 0, {}, {}, "Felder mit nur einem Element können nicht integriert werden!"},
};
// gtest requires the names made by CmdCaseName to be unique within the suite, so a new row needs a
// name of its own.
INSTANTIATE_TEST_SUITE_P(Table, CmdPolynomials, testing::ValuesIn(kPolynomials), CmdCaseName);

// Without noise and with x between -1 and 1 the powers stay well apart, so the coefficients
// themselves can be compared, here for orders 0 to 5.
TEST_F(CmdPolynomialTest, NoiselessFitsRecoverTheirCoefficients)
{
    // A fixed seed repeats the same number sequence at each run, so a failure can be reproduced.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-2, 2);
    std::vector<double> x(40);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = -1 + 2.0 * static_cast<double>(i) / 39.0;
    CmdSetArrayVariable("XV", x);
    for (int k = 0; k <= 5; ++k) {
        std::vector<double> c(static_cast<size_t>(k) + 1);
        for (double& v : c)
            v = u(rng);
        std::vector<double> y(x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            double p = 0;
            // Horner's scheme from the highest power down; for k = 2 it builds (c2 * x + c1) * x +
            // c0. The index is signed because the loop ends when it falls below 0.
            for (int j = k; j >= 0; --j)
                p = p * x[i] + c[static_cast<size_t>(j)];
            y[i] = p;
        }
        CmdSetArrayVariable("YV", y);
        const std::string program = "FITPOLY(XV, YV, " + std::to_string(k) + ")";
        const CmdProgramValue v = CmdEvalProgram(program.c_str());
        // Stops before the loop below would read beyond a short or empty result, and shows the
        // error text.
        ASSERT_EQ(v.values.size(), c.size()) << v.error;
        for (size_t j = 0; j < c.size(); ++j)
            EXPECT_NEAR(v.values[j], c[j], 1e-10) << "order " << k << " term " << j;
    }
}

TEST_F(CmdPolynomialTest, NoiselessSurfaceFitsRecoverEveryTerm)
{
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-2, 2);
    std::vector<double> x(12), y(9);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = -1 + 2.0 * static_cast<double>(i) / 11.0;
    for (size_t j = 0; j < y.size(); ++j)
        y[j] = -0.5 + 1.5 * static_cast<double>(j) / 8.0;
    CmdSetArrayVariable("XV", x);
    CmdSetArrayVariable("YV", y);
    for (int k = 0; k <= 3; ++k) {
        // An order k in two variables has (k + 1)(k + 2) / 2 terms: 1, 3, 6 and 10 for k from 0 to
        // 3.
        std::vector<double> c(static_cast<size_t>((k + 1) * (k + 2) / 2));
        for (double& v : c)
            v = u(rng);
        // Terms by the power of y, then of x: y^b x^a with a + b <= k.
        std::vector<double> z(x.size() * y.size());
        for (size_t i = 0; i < x.size(); ++i) {
            for (size_t j = 0; j < y.size(); ++j) {
                double sum = 0;
                // Counts through the coefficients in the order of the two loops. For k = 2 that is
                // 1, x, x^2, y, xy, y^2, so t = 4 is the term xy. The order must be the one
                // FITPOLY returns, or correct fits would fail the comparison.
                size_t t = 0;
                for (int b = 0; b <= k; ++b) {
                    for (int a = 0; a <= k - b; ++a)
                        sum += c[t++] * std::pow(x[i], a) * std::pow(y[j], b);
                }
                // y runs fastest, which matches the dimensions 12 and 9 given with ZV.
                z[i * y.size() + j] = sum;
            }
        }
        CmdSetArrayVariable("ZV", z, {static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size())});
        const std::string program = "FITPOLY(XV, YV, ZV, " + std::to_string(k) + ")";
        const CmdProgramValue v = CmdEvalProgram(program.c_str());
        ASSERT_EQ(v.values.size(), c.size()) << v.error;
        for (size_t t = 0; t < c.size(); ++t)
            EXPECT_NEAR(v.values[t], c[t], 1e-10) << "order " << k << " term " << t;
        // The order is 3 whatever k is: a surface of lower order is also one of order 3, with the
        // higher terms near 0. Passing the result straight to POLY shows that both built-ins agree
        // on the order of the coefficients and on the layout of the grid.
        const CmdProgramValue back = CmdEvalProgram("POLY(XV, YV, FITPOLY(XV, YV, ZV, 3))");
        ASSERT_EQ(back.values.size(), z.size());
        for (size_t i = 0; i < z.size(); ++i)
            EXPECT_NEAR(back.values[i], z[i], 1e-9);
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
