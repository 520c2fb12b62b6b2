/*
 * Checks GaussJordan, which works in place: the matrix becomes its inverse and the right-hand side
 * becomes the solution. System copies row-major values into the index-1 storage the solver expects
 * and owns it through smart pointers. SolveError runs the solver on such a system and turns a
 * MathError into its text. The cases cover pivoting, systems without a valid pivot, a larger
 * system and an empty one.
 */
#include "base/FitMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/Errors.h"

namespace ORV_UNITY_ID {

namespace {

// An n x n index-1 matrix and right-hand side from row-major values.
struct System {
    // Rows and columns run from 1 to n, so element (2, 1) of a 3 x 3 system is read from a[3].
    // Both lists must hold at least n * n and n values.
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

// An empty string means that nothing was thrown, so a missing error fails the text comparison of
// the caller. The system is overwritten by the call.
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
            // The product needs the original coefficients from a, because the copy in s now holds
            // the inverse.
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
        // Row i reads 2 * x_j = 2 * j with j = n - 1 - i. Row 0 gives x_39 = 78 / 2 = 39, which is
        // found at rhs[40] because of the index-1 storage.
        b[static_cast<size_t>(i)] = 2.0 * (n - 1 - i);      // x_j = j
    }
    System s(n, a, b);
    GaussJordan(s.m.get(), n, s.rhs.get());
    for (int j = 1; j <= n; ++j)
        EXPECT_DOUBLE_EQ(s.rhs.get()[j], j - 1.0);
}

TEST(GaussJordan, EmptySystemIsSolvedTrivially)
{
    // With n = 0 there is no pivot to search for, and this must not be taken for a singular
    // matrix.
    FitMatrixPtr m(AllocMatrix(0, 0));
    FitVectorPtr v(AllocVector(0));
    EXPECT_NO_THROW(GaussJordan(m.get(), 0, v.get()));
}

}  // namespace ORV_UNITY_ID
