/*
 * Checks the least-squares fit of a polynomial in x and y to values on a rectangular grid, and its
 * row-wise evaluation, against point-by-point routines. Init takes the axes and the order,
 * RowMoments condenses one grid row into order + 1 numbers, and Solve turns the moments of all
 * rows, stored one row after another, into coefficients, so the calls must come in that order. The
 * parameterized tests share one table of grids; the plain tests cover a singular grid, refused
 * orders and PolyRowValues. The random generators have fixed seeds, so a failure repeats.
 */
#include "base/PolyGridFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FitTestData.h"
#include "base/Errors.h"
#include "base/LSqLinear2DFit.h"
#include "base/Polynomial.h"

namespace ORV_UNITY_ID {

namespace {

// Evenly spaced values with both ends included: Axis(5, -1, 1) gives -1, -0.5, 0, 0.5, 1. n must
// be at least 2, because the step divides by n - 1.
std::vector<double> Axis(uint32_t n, double lo, double hi)
{
    std::vector<double> v(n);
    for (uint32_t i = 0; i < n; ++i)
        v[i] = lo + (hi - lo) * i / (n - 1);
    return v;
}

struct GridCase {
    const char* name;
    int order;
    uint32_t nx, ny;
    double span;  // the axes run from -span to span
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class PolyGridFitCases : public testing::TestWithParam<GridCase> {};

// The factored normal equations give the coefficients of the per-sample
// least squares on the same noisy grid.
TEST_P(PolyGridFitCases, AgreesWithThePointByPointFit)
{
    const GridCase& c = GetParam();
    const std::vector<double> xs = Axis(c.nx, -c.span, c.span), ys = Axis(c.ny, -0.7 * c.span, 0.7 * c.span);
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 40.0);
    std::vector<double> z(size_t(c.nx) * c.ny);  // row-major, x fastest
    for (uint32_t y = 0; y < c.ny; ++y)
        for (uint32_t x = 0; x < c.nx; ++x) {
            // Dividing by span gives the surface the same height on every grid: u runs over -1..1
            // and v over -0.7..0.7 whether span is 1 or 5.
            const double u = xs[x] / c.span, v = ys[y] / c.span;
            z[size_t(y) * c.nx + x] = 30000.0 - 5000.0 * u * u + 2000.0 * u * v - 3000.0 * v + noise(rng);
        }
    // Number of terms whose powers of x and y add up to at most the order: order 2 gives 3 * 4 / 2
    // = 6, order 9 gives 55.
    const int n = (c.order + 1) * (c.order + 2) / 2;
    std::vector<double> reference(n, 0.0), fast(n, 0.0);
    Arry xa = FitVector(xs), ya = FitVector(ys);
    Arry za = FitGrid(int(c.nx), int(c.ny), [&](int i, int j) { return z[size_t(j) * c.nx + i]; });
    LSqLinear2DFit fit(reference.data(), n, nullptr, nullptr);
    fit.SetData(&xa, &ya, &za, nullptr);
    fit.Solve();

    PolyGridFit grid;
    grid.Init(xs.data(), c.nx, ys.data(), c.ny, c.order);
    ASSERT_EQ(grid.Count(), n);
    // Each row owns order + 1 consecutive moments, so with order 2 the moments of row 3 start at
    // index 9.
    std::vector<double> moments(size_t(c.ny) * (c.order + 1));
    for (uint32_t y = 0; y < c.ny; ++y)
        grid.RowMoments(z.data() + size_t(y) * c.nx, moments.data() + size_t(y) * (c.order + 1));
    grid.Solve(moments.data(), fast.data());
    // Compared as surfaces: coefficients of high powers may trade off.
    for (uint32_t y = 0; y < c.ny; y += 7)
        for (uint32_t x = 0; x < c.nx; x += 5) {
            const double r = Poly2DValue(xs[x], ys[y], reference.data(), c.order, false);
            const double f = Poly2DValue(xs[x], ys[y], fast.data(), c.order, false);
            // The tolerance is relative: near 30000 the two surfaces may differ by about 0.03.
            ASSERT_NEAR(f, r, 1e-6 * std::fabs(r)) << x << "," << y;
        }
}

// Row moments of 32-bit words read with a stride equal those of doubles.
TEST_P(PolyGridFitCases, WordMomentsEqualDoubleMoments)
{
    const GridCase& c = GetParam();
    const std::vector<double> xs = Axis(c.nx, -c.span, c.span), ys = Axis(c.ny, -1.0, 1.0);
    PolyGridFit grid;
    grid.Init(xs.data(), c.nx, ys.data(), c.ny, c.order);
    std::mt19937 rng(5);
    // Four words per x position, of which only the one at offset 2 is filled. The others stay 0,
    // so a wrong stride or start would change the moments.
    std::vector<uint32_t> words(size_t(4) * c.nx);
    std::vector<double> values(c.nx);
    for (uint32_t x = 0; x < c.nx; ++x) {
        words[4 * x + 2] = rng() % 70000;
        values[x] = words[4 * x + 2];
    }
    std::vector<double> a(c.order + 1), b(c.order + 1);
    grid.RowMoments(values.data(), a.data());
    grid.RowMoments(words.data() + 2, 4, b.data());
    // The bits must match, not just the values within a tolerance; integers below 70000 convert to
    // double without rounding.
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(double)));
}

INSTANTIATE_TEST_SUITE_P(Orders, PolyGridFitCases,
                         testing::Values(GridCase{"Order0", 0, 30, 20, 1.0}, GridCase{"Order1", 1, 31, 17, 1.0},
                                         GridCase{"Order2Tile", 2, 48, 48, 5.0},
                                         GridCase{"Order3Tile", 3, 64, 40, 5.0},
                                         GridCase{"Order4Wide", 4, 120, 80, 1.0},
                                         GridCase{"Order6", 6, 90, 70, 1.0},
                                         GridCase{"Order9Registers", 9, 60, 60, 1.0}),
                         [](const testing::TestParamInfo<GridCase>& i) { return std::string(i.param.name); });

TEST(PolyGridFit, GridTooSmallForTheOrderIsSingular)
{
    // Order 2 needs 6 coefficients but the grid has 4 samples, and x² is 1 at both x positions,
    // just like the constant term. Init stands outside the EXPECT_THROW, so the error has to come
    // from Solve.
    const std::vector<double> xs = Axis(2, -1.0, 1.0), ys = Axis(2, -1.0, 1.0);
    PolyGridFit grid;
    grid.Init(xs.data(), 2, ys.data(), 2, 2);
    const std::vector<double> moments(6, 1.0);
    std::vector<double> coeffs(6, 0.0);
    EXPECT_THROW(grid.Solve(moments.data(), coeffs.data()), MathError);
}

TEST(PolyGridFit, OrderOutsideTheRangeIsRefused)
{
    const std::vector<double> xs = Axis(4, -1.0, 1.0);
    PolyGridFit grid;
    EXPECT_THROW(grid.Init(xs.data(), 4, xs.data(), 4, -1), ArryError);
    EXPECT_THROW(grid.Init(xs.data(), 4, xs.data(), 4, PolyGridFit::kMaxOrder + 1), ArryError);
}

// Row values are those of Poly2DValue to the bit, for every order.
TEST(PolyRowValues, EqualPointValuesToTheBit)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> coeff(-3.0, 3.0);
    const std::vector<double> xs = Axis(37, -5.0, 5.0), ys = Axis(23, -1.3, 1.1);
    // Order -1 is the polynomial without coefficients (n = 0); the spare element keeps the vector
    // non-empty even then.
    for (int order = -1; order <= 16; ++order) {
        const int n = order < 0 ? 0 : (order + 1) * (order + 2) / 2;
        std::vector<double> c(n + 1);
        for (double& v : c)
            v = coeff(rng);
        PolyRowValues rows;
        rows.Init(xs.data(), 37, c.data(), order);
        std::vector<double> out(37);
        for (double y : ys) {
            // One Init serves all 23 rows, so anything a row left behind in the object would show
            // up in the next.
            rows.Row(y, out.data());
            for (uint32_t x = 0; x < 37; ++x) {
                const double expected = Poly2DValue(xs[x], y, c.data(), order, false);
                ASSERT_EQ(0, std::memcmp(&out[x], &expected, sizeof expected)) << "order " << order;
            }
        }
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
