#include "base/FitMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// An n x n index-1 matrix and right-hand side from row-major values.
struct System {
    System(int n, const std::vector<double>& a, const std::vector<double>& b)
        : n(n), m(AllocMatrix(n, n)), rhs(AllocVector(n))
    {
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j)
                m.get()[i][j] = a[static_cast<size_t>((i - 1) * n + j - 1)];
            rhs.get()[i] = b[static_cast<size_t>(i - 1)];
        }
    }
    int n;
    FitMatrixPtr m;
    FitVectorPtr rhs;
};

std::string SolveError(System& s)
{
    try {
        GaussJordan(s.m.get(), s.n, s.rhs.get());
    } catch (const MathError& e) {
        return e.Message();
    }
    return "";
}

} // namespace

TEST(GaussJordan, SolvesAndInvertsWithPivotsOffTheDiagonal)
{
    // A zero leading element needs a pivot from another row and column.
    const std::vector<double> a = {0, 2, 1, 1, 1, 1, 2, 1, 0};
    System s(3, a, {5, 4, 4});  // solution (1, 2, 1)
    GaussJordan(s.m.get(), 3, s.rhs.get());
    EXPECT_NEAR(s.rhs.get()[1], 1.0, 1e-14);
    EXPECT_NEAR(s.rhs.get()[2], 2.0, 1e-14);
    EXPECT_NEAR(s.rhs.get()[3], 1.0, 1e-14);
    // The matrix became the inverse: A·inv = I.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            double sum = 0.0;
            for (int k = 1; k <= 3; ++k)
                sum += a[static_cast<size_t>((i - 1) * 3 + k - 1)] * s.m.get()[k][j];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
        }
}

TEST(GaussJordan, SingularOrNaNMatrixThrowsTheSingularText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { int n; std::vector<double> a; };
    const Case cases[] = {
        {2, {1, 2, 2, 4}},        // dependent rows
        {2, {0, 0, 0, 0}},        // all zero
        {2, {1, nan, 0, 1}},      // NaN: no pivot is valid
        {1, {nan}},
    };
    for (const Case& c : cases) {
        System s(c.n, c.a, std::vector<double>(static_cast<size_t>(c.n), 1.0));
        EXPECT_EQ(SolveError(s),
                  "Singuläre Gauss-Jordan Matrix!\n(Zu wenige X-Werte / zu viele Parameter.)");
    }
}

TEST(GaussJordan, LargeSystemUsesTheSameSolver)
{
    // 40 unknowns goes beyond the small on-stack pivot scratch.
    const int n = 40;
    std::vector<double> a(static_cast<size_t>(n * n), 0.0);
    std::vector<double> b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        a[static_cast<size_t>(i * n + (n - 1 - i))] = 2.0;  // anti-diagonal
        b[static_cast<size_t>(i)] = 2.0 * (n - 1 - i);      // x_j = j
    }
    System s(n, a, b);
    GaussJordan(s.m.get(), n, s.rhs.get());
    for (int j = 1; j <= n; ++j)
        EXPECT_DOUBLE_EQ(s.rhs.get()[j], j - 1.0);
}

TEST(GaussJordan, EmptySystemIsSolvedTrivially)
{
    FitMatrixPtr m(AllocMatrix(0, 0));
    FitVectorPtr v(AllocVector(0));
    EXPECT_NO_THROW(GaussJordan(m.get(), 0, v.get()));
}

namespace {

// The elimination with full pivoting written out plainly, operation for
// operation as the solver must do it: the reference its results must match
// to the bit whatever the size (the sizes of star fits take a path of
// their own).
bool PlainGaussJordan(std::vector<std::vector<double>>& a, std::vector<double>& b)
{
    const int n = static_cast<int>(b.size());
    std::vector<int> used(static_cast<size_t>(n), 0), rows, cols;
    for (int pass = 0; pass < n; ++pass) {
        double big = 0.0;
        int row = -1, col = -1;
        for (int j = 0; j < n; ++j) {
            if (used[static_cast<size_t>(j)] == 1)
                continue;
            for (int k = 0; k < n; ++k)
                if (used[static_cast<size_t>(k)] == 0) {
                    const double v = std::fabs(a[static_cast<size_t>(j)][static_cast<size_t>(k)]);
                    if (std::isnan(v))
                        return false;
                    if (v >= big) {
                        big = v;
                        row = j;
                        col = k;
                    }
                } else if (used[static_cast<size_t>(k)] > 1) {
                    return false;
                }
        }
        if (row < 0)
            return false;
        ++used[static_cast<size_t>(col)];
        std::swap(a[static_cast<size_t>(row)], a[static_cast<size_t>(col)]);
        std::swap(b[static_cast<size_t>(row)], b[static_cast<size_t>(col)]);
        rows.push_back(row);
        cols.push_back(col);
        std::vector<double>& pr = a[static_cast<size_t>(col)];
        if (pr[static_cast<size_t>(col)] == 0.0)
            return false;
        const double inv = 1.0 / pr[static_cast<size_t>(col)];
        pr[static_cast<size_t>(col)] = 1.0;
        for (double& v : pr)
            v *= inv;
        b[static_cast<size_t>(col)] *= inv;
        for (int r = 0; r < n; ++r) {
            std::vector<double>& ar = a[static_cast<size_t>(r)];
            const double f = ar[static_cast<size_t>(col)];
            if (r == col || f == 0.0)
                continue;
            ar[static_cast<size_t>(col)] = 0.0;
            for (int k = 0; k < n; ++k)
                ar[static_cast<size_t>(k)] -= pr[static_cast<size_t>(k)] * f;
            b[static_cast<size_t>(r)] -= b[static_cast<size_t>(col)] * f;
        }
    }
    for (int pass = n - 1; pass >= 0; --pass)
        if (rows[static_cast<size_t>(pass)] != cols[static_cast<size_t>(pass)])
            for (int k = 0; k < n; ++k)
                std::swap(a[static_cast<size_t>(k)][static_cast<size_t>(rows[static_cast<size_t>(pass)])],
                          a[static_cast<size_t>(k)][static_cast<size_t>(cols[static_cast<size_t>(pass)])]);
    return true;
}

// Systems such as fits solve, n unknowns: the damped normal equations of a
// star profile (background, amplitude, centre, width: scales apart by
// orders of magnitude), ones whose pivots lie off the diagonal with equal
// magnitudes among them, ones with zeros that skip rows, singular ones.
struct EliminationCase {
    const char* name;
    int kind;
};

void PrintTo(const EliminationCase& c, std::ostream* os) { *os << c.name; }

class GaussJordanSizes : public testing::TestWithParam<EliminationCase> {};

std::vector<std::vector<double>> CaseMatrix(int kind, int n, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<std::vector<double>> a(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
    if (kind == 0) {
        // J'J of derivatives scaled 1, 1e-3, 1e2, 1e2, 1e3, ... plus lambda on the diagonal.
        std::vector<std::vector<double>> d(40, std::vector<double>(static_cast<size_t>(n)));
        for (auto& row : d)
            for (int k = 0; k < n; ++k)
                row[static_cast<size_t>(k)] = unit(rng) * std::pow(10.0, (k * 7) % 5 - 2);
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                for (const auto& row : d)
                    a[static_cast<size_t>(j)][static_cast<size_t>(k)] += row[static_cast<size_t>(j)] * row[static_cast<size_t>(k)];
        for (int j = 0; j < n; ++j)
            a[static_cast<size_t>(j)][static_cast<size_t>(j)] *= 1.001;
    } else if (kind == 1) {
        // Small integers: many equal magnitudes, pivots off the diagonal.
        for (auto& row : a)
            for (double& v : row)
                v = static_cast<double>(static_cast<int>(rng() % 7) - 3);
        for (int j = 0; j < n; ++j)
            a[static_cast<size_t>(j)][static_cast<size_t>((j + 1) % n)] += 9.0;
    } else if (kind == 2) {
        // Sparse: most elements 0 (rows the elimination skips).
        for (int j = 0; j < n; ++j)
            a[static_cast<size_t>(j)][static_cast<size_t>((j * 2 + 1) % n)] = 1.0 + unit(rng);
        for (int j = 0; j + 1 < n; ++j)
            a[static_cast<size_t>(j)][static_cast<size_t>(j)] += 0.25;
    } else {
        // Two equal rows: singular.
        for (auto& row : a)
            for (double& v : row)
                v = unit(rng);
        if (n > 1)
            a[static_cast<size_t>(n - 1)] = a[0];
        else
            a[0][0] = 0.0;
    }
    return a;
}

} // namespace

// Every size from 1 to 8 (those of star fits included) gives the plain
// elimination's solution and inverse to the bit, and throws where it fails.
TEST_P(GaussJordanSizes, MatchesThePlainEliminationToTheBit)
{
    std::mt19937_64 rng(41);
    for (int n = 1; n <= 8; ++n)
        for (int round = 0; round < 20; ++round) {
            std::vector<std::vector<double>> a = CaseMatrix(GetParam().kind, n, rng);
            std::vector<double> b(static_cast<size_t>(n));
            for (double& v : b)
                v = std::uniform_real_distribution<double>(-100.0, 100.0)(rng);
            std::vector<double> flat;
            for (const auto& row : a)
                flat.insert(flat.end(), row.begin(), row.end());
            System s(n, flat, b);
            const bool solved = PlainGaussJordan(a, b);
            const std::string error = SolveError(s);
            ASSERT_EQ(error.empty(), solved) << "n " << n << ", round " << round << ": " << error;
            if (!solved)
                continue;
            for (int i = 1; i <= n; ++i) {
                ASSERT_EQ(std::memcmp(&s.rhs.get()[i], &b[static_cast<size_t>(i - 1)], sizeof(double)), 0)
                    << "n " << n << ", round " << round << ", x" << i;
                for (int j = 1; j <= n; ++j)
                    ASSERT_EQ(std::memcmp(&s.m.get()[i][j],
                                          &a[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)], sizeof(double)),
                              0)
                        << "n " << n << ", round " << round << ", inverse " << i << "," << j;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Base, GaussJordanSizes,
                         testing::Values(EliminationCase{"NormalEquations", 0}, EliminationCase{"EqualPivots", 1},
                                         EliminationCase{"Sparse", 2}, EliminationCase{"Singular", 3}),
                         NamedCaseName());

}  // namespace ORV_UNITY_ID
