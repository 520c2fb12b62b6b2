/*
 * Tests a two-dimensional Levenberg-Marquardt fit on made-up star windows with known parameters.
 * The first tests check its results: recovery of the truth, agreement with a separate Gauss-Newton
 * minimiser, fixed parameters, weights, NaN pixels and refused arrays. The later ones set the
 * plain point walk against two other ways of summing, bands on several threads and a model given a
 * block of points at a time. There two fits get the same data and start, and their answers must
 * agree to the bit for blocks, but only within rounding for bands.
 */
#include "base/LevenMarq2DFit.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "FitTestData.h"
#include "base/Errors.h"
#include "base/RadialPolynomial.h"

namespace ORV_UNITY_ID {

namespace {

// The order is height, x centre, y centre, width and sky, and the flag arrays below follow it.
// kStart is off in all five, so a fit that never moves cannot pass.
const double kTrue[5] = {1000.0, 7.3, 6.8, 1.7, 100.0};
const double kStart[5] = {800.0, 7.0, 7.0, 2.2, 80.0};

// A star on a 15 x 15 pixel window, with optional seeded noise.
struct StarWindow {
    // The seed fixes the noise, so a failure can be repeated with the same pixels.
    explicit StarWindow(double noise = 0.0, uint32_t seed = 1)
        : x(FitVector(FitRamp(15))), y(FitVector(FitRamp(15)))
    {
        FitNoise rnd(seed);
        z = FitGrid(15, 15, [&](int i, int j) { return Gauss2D::Value(i, j, kTrue) + rnd(noise); });
    }
    // The second index runs fastest in memory: (7, 6) is element 7 * 15 + 6 = 111. The fit's walk
    // goes the other way, x fastest, so a position in the walk is not an offset into this buffer.
    double At(int i, int j) const { return reinterpret_cast<const double*>(z.Data())[i * 15 + j]; }
    Arry x, y, z;
};

// Adds up the squared residuals without the engine's own sums, so it can judge both the fit and
// the reference minimiser. It knows no weights and skips no NaN, so it suits only full, unweighted
// windows.
double ChiSquareAt(const StarWindow& w, const double* a)
{
    double chi = 0.0;
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 15; ++j) {
            const double r = w.At(i, j) - Gauss2D::Value(i, j, a);
            chi += r * r;
        }
    return chi;
}

// The reference minimiser: undamped Gauss-Newton on the same model with
// partial-pivoting elimination, halving a step until the chi-square falls,
// run until no step improves any more.
std::vector<double> ReferenceMinimum(const StarWindow& w, std::vector<double> a)
{
    double chi = ChiSquareAt(w, a.data());
    for (int iter = 0; iter < 500; ++iter) {
        // Five normal equations with their right side in column 5, rebuilt from zero at the
        // current parameters in each round.
        double m[5][6] = {};
        for (int i = 0; i < 15; ++i)
            for (int j = 0; j < 15; ++j) {
                // The model takes the data value in r and leaves data minus model there. That sign
                // makes the solved step one to be added to the parameters.
                double r = w.At(i, j);
                double d[5];
                Gauss2D::Model(i, j, a.data(), &r, d, 5, nullptr);
                for (int p = 0; p < 5; ++p) {
                    for (int q = 0; q < 5; ++q)
                        m[p][q] += d[p] * d[q];
                    m[p][5] += d[p] * r;
                }
            }
        for (int c = 0; c < 5; ++c) {
            // The largest remaining entry of the column becomes the pivot, which keeps the factors
            // f at most 1 in size for the rows below it.
            int piv = c;
            for (int r = c + 1; r < 5; ++r)
                if (std::fabs(m[r][c]) > std::fabs(m[piv][c]))
                    piv = r;
            std::swap(m[c], m[piv]);
            // Rows above the pivot are cleared as well as those below, so the matrix ends up
            // diagonal and needs no back substitution: the step of parameter p is simply m[p][5] /
            // m[p][p].
            for (int r = 0; r < 5; ++r) {
                if (r == c)
                    continue;
                // The factor is taken before the inner loop, whose first pass overwrites m[r][c].
                // That loop can start at column c because the pivot row is already cleared to its
                // left.
                const double f = m[r][c] / m[c][c];
                for (int k = c; k < 6; ++k)
                    m[r][k] -= f * m[c][k];
            }
        }
        bool improved = false;
        // The step length goes 1, 0.5, 0.25 and so on down to 2^-19, about 1.9e-6, so at most 20
        // lengths are tried before the round gives up.
        for (double t = 1.0; t > 1e-6 && !improved; t *= 0.5) {
            std::vector<double> b = a;
            for (int p = 0; p < 5; ++p)
                b[static_cast<size_t>(p)] += t * m[p][5] / m[p][p];
            const double c = ChiSquareAt(w, b.data());
            // A strict comparison: an equal chi-square ends the search instead of cycling, and a
            // NaN from a wild step fails it too, so the step is just halved again.
            if (c < chi) {
                improved = true;
                a = b;
                chi = c;
            }
        }
        if (!improved)
            break;
    }
    return a;
}

// One call of the model: the coordinates it was given and the data value it found.
struct Visit {
    double x, y, z;
};

// The plane a0 + a1 * x + a2 * y, linear in its parameters. The user pointer must be a vector of
// Visit whenever there is a point to walk, for it is used without a test.
void RecordingModel(double x, double y, const double* a, double* value, double* d, int, void* user)
{
    // Recorded before the subtraction below, while value still holds the pixel and not yet the
    // residual.
    static_cast<std::vector<Visit>*>(user)->push_back({x, y, *value});
    *value -= a[0] + a[1] * x + a[2] * y;
    d[0] = 1.0;
    d[1] = x;
    d[2] = y;
}

} // namespace

TEST(LevenMarq2DFit, RecoversNoiseFreeStarProfile)
{
    StarWindow w;
    double a[5];
    std::copy(kStart, kStart + 5, a);
    LevenMarq2DFit fit(a, 5, nullptr, Gauss2D::Model, nullptr, nullptr);
    fit.SetData(&w.x, &w.y, &w.z, nullptr);
    // A positive return is the number of iterations used, and the tests take it as the sign of a
    // fit that ended well.
    const int n = fit.Iterate(100, 1e-8, nullptr);
    EXPECT_GT(n, 0);
    EXPECT_LE(n, 100);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(a[i], kTrue[i], 1e-6) << "parameter " << i;
    EXPECT_EQ(fit.PointCount(), 225u);
    // The data hold no noise, so the chi-square at the true parameters is zero but for rounding.
    EXPECT_LT(fit.ChiSquare(2), 1e-12);
}

TEST(LevenMarq2DFit, NoisyStarReachesTheReferenceMinimum)
{
    // Three noise patterns, so that agreement with the reference does not hang on one lucky
    // window.
    for (uint32_t seed : {1u, 7u, 2024u}) {
        StarWindow w(25.0, seed);
        double a[5];
        std::copy(kStart, kStart + 5, a);
        LevenMarq2DFit fit(a, 5, nullptr, Gauss2D::Model, nullptr, nullptr);
        fit.SetData(&w.x, &w.y, &w.z, nullptr);
        const int n = fit.Iterate(100, 1e-8, nullptr);
        EXPECT_GT(n, 0) << seed;
        // Both minimisers begin at kStart; from different starts they could settle in different
        // minima and the comparison would say nothing.
        const std::vector<double> ref = ReferenceMinimum(w, std::vector<double>(kStart, kStart + 5));
        const double chiRef = ChiSquareAt(w, ref.data());
        const double chiFit = ChiSquareAt(w, a);
        EXPECT_NEAR(chiFit, chiRef, 1e-9 * chiRef) << seed;
        EXPECT_NEAR(fit.ChiSquare(0), chiFit, 1e-9 * chiRef) << seed;
        // ChiSquare(2) is the sum divided by the points and by the parameters, 225 * 5 = 1125. The
        // bound is still a fraction of the undivided sum, so relative to this smaller number it is
        // about 1.1e-6.
        EXPECT_NEAR(fit.ChiSquare(2), chiFit / 225.0 / 5.0, 1e-9 * chiRef) << seed;
        // Near a minimum the chi-square changes with the square of a parameter's error, so equal
        // sums leave the parameters less sharply set and the bound is wider: about 8.3e-4 for a
        // centre near 7.3 and 0.1 for a height near 1000.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(a[i], ref[static_cast<size_t>(i)], 1e-4 * (1.0 + std::fabs(ref[static_cast<size_t>(i)])))
                << seed << " parameter " << i;
    }
}

TEST(LevenMarq2DFit, FixedParametersStayFixed)
{
    StarWindow w;
    // Width and sky start at their true values because they are held there; held elsewhere they
    // would pull the three free parameters away from kTrue.
    double a[5] = {800.0, 7.0, 7.0, 1.7, 100.0};
    int16_t flags[5] = {1, 1, 1, 0, 0};
    LevenMarq2DFit fit(a, 5, flags, Gauss2D::Model, nullptr, nullptr);
    fit.SetData(&w.x, &w.y, &w.z, nullptr);
    EXPECT_GT(fit.Iterate(100, 1e-8, nullptr), 0);
    // Compared exactly: a fixed parameter may not be touched even by a rounding error.
    EXPECT_EQ(a[3], 1.7);
    EXPECT_EQ(a[4], 100.0);
    EXPECT_NEAR(a[0], kTrue[0], 1e-6);
    EXPECT_NEAR(a[1], kTrue[1], 1e-6);
    EXPECT_NEAR(a[2], kTrue[2], 1e-6);
}

TEST(LevenMarq2DFit, VisitsGridWithXFastestAndSkipsNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Arry x = FitVector({1, 2, 3, 4, 5});
    Arry y = FitVector({10, 20, 30});
    // The value 100 * i + j names its own cell, 302 being column 3 of row 2, so a swapped or
    // shifted walk shows in the recorded z as well as in x and y.
    Arry z = FitGrid(5, 3, [&](int i, int j) { return i == 2 && j == 1 ? nan : 100.0 * i + j; });
    std::vector<Visit> visits;
    double a[3] = {0, 0, 0};
    LevenMarq2DFit fit(a, 3, nullptr, RecordingModel, nullptr, &visits);
    fit.SetData(&x, &y, &z, nullptr);
    // The matrix and vector are indexed from 1, unlike the parameters: the entry [1][1] belongs to
    // a[0].
    FitMatrixPtr m(AllocMatrix(3, 3));
    FitVectorPtr v(AllocVector(3));
    fit.AlphaBeta(a, m.get(), v.get());
    ASSERT_EQ(visits.size(), 14u);
    size_t k = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) {
            // The hole leaves no record, so k must not advance here: cell (3, 1) is visit 7, right
            // after (1, 1).
            if (i == 2 && j == 1)
                continue;
            EXPECT_EQ(visits[k].x, i + 1.0);
            EXPECT_EQ(visits[k].y, 10.0 * (j + 1));
            EXPECT_EQ(visits[k].z, 100.0 * i + j);
            ++k;
        }
    EXPECT_EQ(fit.PointCount(), 14u);
    // The curvature of a0 counts the points; it is symmetric.
    EXPECT_EQ(m.get()[1][1], 14.0);
    EXPECT_EQ(m.get()[1][3], m.get()[3][1]);
}

TEST(LevenMarq2DFit, ZeroWeightRemovesAPixel)
{
    StarWindow w;
    // A wild pixel that only a zero weight keeps out of the fit.
    reinterpret_cast<double*>(w.z.Data())[7 * 15 + 7] += 5000.0;
    // The pixel (7, 7) lies beside the centre at (7.3, 6.8), where an extra 5000 would spoil the
    // height and the width most.
    Arry weights = FitGrid(15, 15, [](int i, int j) { return i == 7 && j == 7 ? 0.0 : 1.0; });
    double a[5];
    std::copy(kStart, kStart + 5, a);
    LevenMarq2DFit fit(a, 5, nullptr, Gauss2D::Model, nullptr, nullptr);
    fit.SetData(&w.x, &w.y, &w.z, &weights);
    (void)fit.Iterate(100, 1e-8, nullptr);
    // One less than 15 * 15: a pixel of zero weight is left out of the count too, which matters
    // wherever the chi-square is divided by the points.
    EXPECT_EQ(fit.PointCount(), 224u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(a[i], kTrue[i], 1e-6) << "parameter " << i;
}

TEST(LevenMarq2DFit, MismatchedArraysAreRefused)
{
    Arry x5 = FitVector(FitRamp(5));
    Arry x4 = FitVector(FitRamp(4));
    Arry y3 = FitVector(FitRamp(3));
    Arry y2 = FitVector(FitRamp(2));
    Arry z = FitGrid(5, 3, [](int, int) { return 1.0; });
    Arry wSmall = FitGrid(5, 2, [](int, int) { return 1.0; });
    Arry ints;
    // The length matches the grid's five columns, so only the element type can be the cause of the
    // refusal.
    ints.Init1D(ArryElemType::Int, 5);
    double a[3] = {0, 0, 0};
    LevenMarq2DFit fit(a, 3, nullptr, RecordingModel, nullptr, nullptr);
    // Returns the error code of a refused binding, or -1 when SetData throws nothing. An exception
    // of another type passes through and fails the test.
    auto code = [&](const Arry* x, const Arry* y, const Arry* zz, const Arry* w) {
        try {
            fit.SetData(x, y, zz, w);
        } catch (const ArryError& e) {
            return static_cast<int>(e.ErrorCode());
        }
        return -1;
    };
    EXPECT_EQ(code(&x4, &y3, &z, nullptr), static_cast<int>(ArryErrorCode::SizeMismatch));
    EXPECT_EQ(code(&x5, &y2, &z, nullptr), static_cast<int>(ArryErrorCode::SizeMismatch));
    // The weights have to match the grid in both dimensions; here they have the five columns but
    // two rows instead of three.
    EXPECT_EQ(code(&x5, &y3, &z, &wSmall), static_cast<int>(ArryErrorCode::SizeMismatch));
    EXPECT_EQ(code(&ints, &y3, &z, nullptr), static_cast<int>(ArryErrorCode::BadType));
    EXPECT_EQ(code(&x5, &y3, &z, nullptr), -1);
    // Unbound data: nothing to walk, so the first solve is singular.
    EXPECT_EQ(code(nullptr, nullptr, nullptr, nullptr), -1);
    // RecordingModel was given no vector here; that works because an empty walk never calls it.
    EXPECT_THROW((void)fit.Iterate(10, 1e-8, nullptr), MathError);
}

namespace {

// pure goes to SetPureModel, which lets the engine sum in bands, and threads to OpenMP.
struct BlockCase {
    const char* name;
    bool pure;
    int threads;
};

// googletest finds PrintTo through the argument's namespace and then shows the name instead of a
// dump of the struct's bytes.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class LevenMarq2DBlocks : public testing::TestWithParam<BlockCase> {};

// A grid large enough to be summed in bands, with NaN holes, fitted with a
// radial model: the band sums are the same to the bit on any number of
// threads, and equal the plain point walk's on one thread but for rounding
// (sums within 1e-12, fitted parameters within 1e-7, relative: the
// fit ends at a change of chi-square below its tolerance).
TEST_P(LevenMarq2DBlocks, EqualThePointWalk)
{
    const BlockCase& c = GetParam();
    const int w = 420, h = 300;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> xs(w), ys(h);
    for (int i = 0; i < w; ++i)
        xs[size_t(i)] = -1.0 + 2.0 * i / w;
    // Divided by the width, not the height, so a pixel is as tall as it is wide in these units and
    // a radial surface stays round.
    for (int j = 0; j < h; ++j)
        ys[size_t(j)] = -0.7 + 2.0 * j / w;
    Arry x = FitVector(xs), y = FitVector(ys);
    FitNoise rnd(4);
    Arry z = FitGrid(w, h, [&](int i, int j) {
        // As 7 and 101 share no factor, the condition holds for one column in 101 of a row, which
        // is four or five holes in each row of 420.
        if ((i * 7 + j * 13) % 101 == 0)
            return nan;
        // In the units of xs and ys this centre lies at 2 * 0.55 - 1 = 0.1 and -0.7 + 2 * 0.3 =
        // -0.1, the first two start values.
        const double dx = i / double(w) - 0.55, dy = j / double(w) - 0.3;
        const double s = dx * dx + dy * dy;
        return 30000.0 - 9000.0 * s + 2000.0 * s * s + rnd(50.0);
    });
    const double start[6] = {0.1, -0.1, 29000.0, -8000.0, 100.0, 10.0};
    struct Run {
        double a[6];
        double chi;
        uint64_t points;
        double alpha[6][6];
        double beta[6];
        int iterations;
    };
    // The thread count is a setting of the whole process, so run puts it back for the tests that
    // follow.
    const int saved = omp_get_max_threads();
    auto run = [&](bool pure, int threads) {
        omp_set_num_threads(threads);
        Run r{};
        std::memcpy(r.a, start, sizeof start);
        LevenMarq2DFit fit(r.a, 6, nullptr, RadialPolyModel, nullptr, nullptr);
        fit.SetPureModel(pure);
        fit.SetData(&x, &y, &z, nullptr);
        FitMatrixPtr m(AllocMatrix(6, 6));
        FitVectorPtr v(AllocVector(6));
        // One walk at the start values. Its sums are kept because a difference in summing shows
        // here directly, before the iterations can mix or hide it.
        fit.AlphaBeta(r.a, m.get(), v.get());
        for (int j = 0; j < 6; ++j) {
            r.beta[j] = v.get()[j + 1];
            for (int l = 0; l < 6; ++l)
                r.alpha[j][l] = m.get()[j + 1][l + 1];
        }
        // Chi-square and point count are read before Iterate, which replaces the chi-square with
        // that of the fitted parameters.
        r.chi = fit.ChiSquare(0);
        r.points = fit.PointCount();
        r.iterations = fit.Iterate(20, 1e-6, nullptr);
        omp_set_num_threads(saved);
        return r;
    };
    // walk is the reference for the values, other is the case under test, and banded is the
    // reference for the bits of the band sums.
    const Run walk = run(false, 1);
    const Run other = run(c.pure, c.threads);
    const Run banded = run(true, 1);
    EXPECT_GT(walk.iterations, 0);
    EXPECT_LT(walk.points, uint64_t(w) * h);
    EXPECT_EQ(other.points, walk.points);
    EXPECT_EQ(other.iterations, walk.iterations);
    // The bound is relative to b. The floor of 1e-300 only keeps it above zero when b is 0, and a
    // must then be practically 0 as well.
    auto near = [](double a, double b, double tol) { return std::fabs(a - b) <= tol * std::max(std::fabs(b), 1e-300); };
    EXPECT_TRUE(near(other.chi, walk.chi, 1e-12)) << other.chi << " " << walk.chi;
    for (int j = 0; j < 6; ++j) {
        EXPECT_TRUE(near(other.beta[j], walk.beta[j], 1e-12)) << j;
        for (int l = 0; l < 6; ++l)
            EXPECT_TRUE(near(other.alpha[j][l], walk.alpha[j][l], 1e-12)) << j << "," << l;
        EXPECT_TRUE(near(other.a[j], walk.a[j], 1e-7)) << j << ": " << other.a[j] << " " << walk.a[j];
    }
    // Without the walk, the bands give the same bits on every thread count.
    const Run& same = c.pure ? banded : walk;
    // A case that is not pure is held to walk instead: seven threads may not change a bit of it.
    // Comparing bytes catches a difference in the last digit, which would betray bands cut by the
    // number of threads.
    EXPECT_EQ(0, std::memcmp(&other.chi, &same.chi, sizeof same.chi));
    EXPECT_EQ(0, std::memcmp(other.alpha, same.alpha, sizeof same.alpha));
    EXPECT_EQ(0, std::memcmp(other.beta, same.beta, sizeof same.beta));
    EXPECT_EQ(0, std::memcmp(other.a, same.a, sizeof same.a));
}

// Seven threads do not divide the 300 rows evenly and three do, so both kinds of sharing are
// tried.
INSTANTIATE_TEST_SUITE_P(Cases, LevenMarq2DBlocks,
                         testing::Values(BlockCase{"WalkSevenThreads", false, 7}, BlockCase{"BlocksOneThread", true, 1},
                                         BlockCase{"BlocksSevenThreads", true, 7},
                                         BlockCase{"BlocksThreeThreads", true, 3}),
                         [](const testing::TestParamInfo<BlockCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// Gauss2D::Model a block at a time, point by point, each point checked
// against the place the walk gives it.
struct BlockRecord {
    // x and y are the axes the fit is bound to, needed to look up where a point should lie. The
    // block model counts its calls here, and placesRight stays false after one misplaced point.
    const Arry* x = nullptr;
    const Arry* y = nullptr;
    int calls = 0;
    bool placesRight = true;
};

// Both models share one contract: values holds the pixels on entry and the residuals on return.
// Derivatives are stored by parameter first, then by point, as derivs[k][m].
void Gauss2DBlock(const double* x, const double* y, const uint32_t* at, int n, const double* a, double* values,
                  double* const* derivs, void* user)
{
    BlockRecord& rec = *static_cast<BlockRecord*>(user);
    ++rec.calls;
    const double* xs = reinterpret_cast<const double*>(rec.x->Data());
    const double* ys = reinterpret_cast<const double*>(rec.y->Data());
    const uint32_t columns = static_cast<uint32_t>(rec.x->GetElemCount());
    for (int m = 0; m < n; ++m) {
        // at[m] is the point's place in the walk with x fastest: with 15 columns, 112 is column
        // 112 % 15 = 7 of row 112 / 15 = 7. The coordinates must equal the axis entries exactly.
        rec.placesRight = rec.placesRight && x[m] == xs[at[m] % columns] && y[m] == ys[at[m] / columns];
        double d[5];
        Gauss2D::Model(x[m], y[m], a, values + m, d, 5, nullptr);
        for (int k = 0; k < 5; ++k)
            derivs[k][m] = d[k];
    }
}

// One window to fit: its side in pixels, what is done to the star's pixels, and which of the five
// parameters are free (1) or fixed (0).
struct WalkWindow {
    const char* name;
    int side;
    // Adds the window's own features to the star on its sky.
    double (*value)(int i, int j, double star);
    int16_t flags[5];
};

void PrintTo(const WalkWindow& c, std::ostream* os) { *os << c.name; }

double Plain(int, int, double star) { return star; }
double Gradient(int i, int j, double star) { return star + 3.0 * i - 1.5 * j; }
// A second star about four pixels away, which the single-star model cannot follow, so the
// residuals stay large and lopsided.
double Blended(int i, int j, double star)
{
    const double dx = i - 10.6, dy = j - 9.2;
    return star + 2500.0 * std::exp(-(dx * dx + dy * dy) / 3.0);
}
double HotPixel(int i, int j, double star) { return i == 9 && j == 4 ? star + 20000.0 : star; }
double Saturated(int, int, double star) { return std::min(star, 3500.0); }
double Masked(int i, int j, double star)
{
    // Holes where a spike was left out, two of them at the blocks' seams
    // (points 63 and 64 of a 15-wide walk: (3, 4) and (4, 4)).
    const bool hole = (i == 8 && j == 7) || (j == 4 && (i == 3 || i == 4)) || (i == 0 && j == 14);
    return hole ? std::numeric_limits<double>::quiet_NaN() : star;
}
// Leaves six corner pixels, one more than the parameters and all over eight pixels from the centre
// at (7.3, 6.8), where the star has faded into the sky.
double MostlyMissing(int i, int j, double star)
{
    return i + j < 3 ? star : std::numeric_limits<double>::quiet_NaN();
}
// With no point at all the block model must not be called, not even with an empty block.
double AllMissing(int, int, double) { return std::numeric_limits<double>::quiet_NaN(); }

class LevenMarq2DBlockModel : public testing::TestWithParam<WalkWindow> {};

} // namespace

// A model given a block at a time fits to the bit what the point walk fits:
// the first walk's sums, the parameters, the chi-square, the points and the
// iterations, or the same error, on windows like a frame's stars have.
TEST_P(LevenMarq2DBlockModel, FitsThePointWalksBits)
{
    const WalkWindow& c = GetParam();
    Arry x = FitVector(FitRamp(c.side)), y = FitVector(FitRamp(c.side));
    // The centre scales with the window: a side of 8 puts it at about (3.9, 3.6), a side of 5 at
    // about (2.4, 2.3).
    const double truth[5] = {3000.0, 7.3 * c.side / 15.0, 6.8 * c.side / 15.0, 1.7, 100.0};
    FitNoise rnd(5);
    // The noise is added before the window's own feature, and it is drawn for masked pixels too,
    // so a hole does not shift the noise of the pixels after it.
    Arry z = FitGrid(c.side, c.side,
                     [&](int i, int j) { return c.value(i, j, Gauss2D::Value(i, j, truth) + rnd(8.0)); });
    struct Run {
        double a[5];
        double alpha[5][5];
        double beta[5];
        double chi0, chi2;
        uint64_t points;
        int iterations;
        std::string error;
    };
    BlockRecord rec{&x, &y};
    auto run = [&](bool blocks) {
        // Zeroed first: with fixed parameters only part of alpha and beta is filled, and the rest
        // must be equal in both runs for the byte comparison of the whole arrays.
        Run r{};
        int16_t flags[5];
        std::copy(c.flags, c.flags + 5, flags);
        const double start[5] = {2500.0, truth[1] - 0.4, truth[2] + 0.3, 2.2, 80.0};
        std::copy(start, start + 5, r.a);
        LevenMarq2DFit fit(r.a, 5, flags, Gauss2D::Model, nullptr, &rec);
        if (blocks)
            fit.SetBlockModel(Gauss2DBlock);
        fit.SetData(&x, &y, &z, nullptr);
        FitMatrixPtr m(AllocMatrix(5, 5));
        FitVectorPtr v(AllocVector(5));
        fit.AlphaBeta(r.a, m.get(), v.get());
        // The count may come back negative, so its size is used. The sums are packed to the free
        // parameters: with width and sky fixed, just the first three rows and columns are copied.
        const int nf = fit.FreeCount() < 0 ? -fit.FreeCount() : fit.FreeCount();
        for (int j = 0; j < nf; ++j) {
            r.beta[j] = v.get()[j + 1];
            for (int l = 0; l < nf; ++l)
                r.alpha[j][l] = m.get()[j + 1][l + 1];
        }
        // Some windows may not be solvable. The message is kept rather than failing the test,
        // since the two runs have to fail in the same way; iterations then stays 0.
        try {
            r.iterations = fit.Iterate(100, 1e-8, nullptr);
        } catch (const AnyError& e) {
            r.error = e.what();
        }
        r.chi0 = fit.ChiSquare(0);
        r.chi2 = fit.ChiSquare(2);
        r.points = fit.PointCount();
        return r;
    };
    // The point walk must run first: both runs share rec, and its count of calls proves that the
    // walk left the block model alone.
    const Run walk = run(false);
    EXPECT_EQ(rec.calls, 0);
    const Run block = run(true);
    EXPECT_EQ(rec.calls > 0, walk.points > 0);
    EXPECT_TRUE(rec.placesRight);
    EXPECT_EQ(block.error, walk.error);
    EXPECT_EQ(block.iterations, walk.iterations);
    EXPECT_EQ(block.points, walk.points);
    EXPECT_EQ(0, std::memcmp(block.a, walk.a, sizeof walk.a)) << block.a[1] << " " << walk.a[1];
    EXPECT_EQ(0, std::memcmp(block.alpha, walk.alpha, sizeof walk.alpha));
    EXPECT_EQ(0, std::memcmp(block.beta, walk.beta, sizeof walk.beta));
    EXPECT_EQ(0, std::memcmp(&block.chi0, &walk.chi0, sizeof walk.chi0)) << block.chi0 << " " << walk.chi0;
    EXPECT_EQ(0, std::memcmp(&block.chi2, &walk.chi2, sizeof walk.chi2));
}

// Blocks hold 64 points: the window of 15 fills three and leaves 33 points, the one of 8 fills
// exactly one, and the one of 5, with 25 points, never fills any.
INSTANTIATE_TEST_SUITE_P(
    Windows, LevenMarq2DBlockModel,
    testing::Values(WalkWindow{"Plain", 15, Plain, {1, 1, 1, 1, 1}},
                    WalkWindow{"SkyGradient", 15, Gradient, {1, 1, 1, 1, 1}},
                    WalkWindow{"BlendedNeighbour", 15, Blended, {1, 1, 1, 1, 1}},
                    WalkWindow{"HotPixel", 15, HotPixel, {1, 1, 1, 1, 1}},
                    WalkWindow{"SaturatedCore", 15, Saturated, {1, 1, 1, 1, 1}},
                    WalkWindow{"MaskedSpikes", 15, Masked, {1, 1, 1, 1, 1}},
                    WalkWindow{"FixedWidthAndSky", 15, Gradient, {1, 1, 1, 0, 0}},
                    WalkWindow{"ExactlyOneBlock", 8, Plain, {1, 1, 1, 1, 1}},
                    WalkWindow{"SmallWindow", 5, HotPixel, {1, 1, 1, 1, 1}},
                    WalkWindow{"TooFewPoints", 15, MostlyMissing, {1, 1, 1, 1, 1}},
                    WalkWindow{"NoPoints", 15, AllMissing, {1, 1, 1, 1, 1}}),
    [](const testing::TestParamInfo<WalkWindow>& i) { return std::string(i.param.name); });

// A view of a larger grid (every second column of a section) and a single
// row of values longer than a block: the block walk reads the points the
// point walk reads, in its order.
TEST(LevenMarq2DFit, BlockWalkOfAViewAndOfOneRow)
{
    FitNoise rnd(9);
    const double truth[5] = {3000.0, 7.0, 6.5, 1.8, 200.0};
    // The grid is made to fit the view cut from it next: column 2 + 2 * k holds the star at x = k,
    // and row 1 + j holds it at y = j. Walking the grid's memory without the view's start and step
    // would read other pixels.
    Arry big = FitGrid(31, 17, [&](int i, int j) { return Gauss2D::Value(0.5 * (i - 2), j - 1, truth) + rnd(6.0); });
    big.NarrowDimArgs(2, 14, 2, 0);
    big.NarrowDimArgs(1, 15, 1, 1);
    std::vector<double> xs(14);
    for (int i = 0; i < 14; ++i)
        xs[size_t(i)] = i;
    Arry viewX = FitVector(xs), viewY = FitVector(FitRamp(15));
    // Eighty points in one row, one block of 64 and 16 more, with a y axis of a single value.
    Arry rowX = FitVector(FitRamp(80, -40.0)), rowY = FitVector(std::vector<double>{6.5});
    Arry row = FitVector([&] {
        std::vector<double> v(80);
        for (int i = 0; i < 80; ++i)
            v[size_t(i)] = Gauss2D::Value(i - 40.0, 6.5, truth) + rnd(6.0);
        return v;
    }());
    struct Data {
        Arry *x, *y, *z;
    };
    for (const Data& data : {Data{&viewX, &viewY, &big}, Data{&rowX, &rowY, &row}}) {
        BlockRecord rec{data.x, data.y};
        double a[5] = {2500.0, 6.6, 6.8, 2.2, 150.0}, b[5];
        std::copy(a, a + 5, b);
        int16_t flags[5] = {1, 1, 1, 1, 1};
        // The fixed y stays at its start of 6.8 although the row lies at 6.5; that does no harm,
        // as the two fits are compared with each other and not with truth.
        if (data.z == &row)
            flags[2] = 0;  // one row tells nothing of y
        LevenMarq2DFit blocks(a, 5, flags, Gauss2D::Model, nullptr, &rec), plain(b, 5, flags, Gauss2D::Model, nullptr, nullptr);
        blocks.SetBlockModel(Gauss2DBlock);
        blocks.SetData(data.x, data.y, data.z, nullptr);
        plain.SetData(data.x, data.y, data.z, nullptr);
        const int n = plain.Iterate(100, 1e-8, nullptr);
        EXPECT_GT(n, 0);
        EXPECT_EQ(blocks.Iterate(100, 1e-8, nullptr), n);
        EXPECT_GT(rec.calls, 0);
        EXPECT_TRUE(rec.placesRight);
        EXPECT_EQ(blocks.PointCount(), plain.PointCount());
        EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
        // Taken into variables because memcmp needs addresses and ChiSquare returns a value.
        const double ca = blocks.ChiSquare(0), cb = plain.ChiSquare(0);
        EXPECT_EQ(0, std::memcmp(&ca, &cb, sizeof ca));
    }
}

// One row of values, long enough to be summed in bands: the bands start at
// the row's first value (a one-dimensional array's cursor has no second
// lane), the same sums as the point walk but for rounding.
TEST(LevenMarq2DFit, BandsOfOneLongRow)
{
    const int n = 70000;
    const double truth[5] = {3000.0, 120.0, 0.0, 9.0, 200.0};
    FitNoise rnd(12);
    std::vector<double> xs(static_cast<size_t>(n)), vs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        xs[size_t(i)] = 0.01 * i;
        vs[size_t(i)] = Gauss2D::Value(xs[size_t(i)], 0.0, truth) + rnd(5.0);
    }
    Arry x = FitVector(xs), y = FitVector(std::vector<double>{0.0}), z = FitVector(vs);
    // The y centre is fixed at 0, the only y in the data. On that line a Gaussian's slope in y is
    // 0 at all points, which would leave an empty row in the normal equations.
    int16_t flags[5] = {1, 1, 0, 1, 1};
    double a[5] = {2500.0, 118.0, 0.0, 11.0, 150.0}, b[5];
    std::copy(a, a + 5, b);
    LevenMarq2DFit bands(a, 5, flags, Gauss2D::Model, nullptr, nullptr), plain(b, 5, flags, Gauss2D::Model, nullptr, nullptr);
    bands.SetPureModel(true);
    bands.SetData(&x, &y, &z, nullptr);
    plain.SetData(&x, &y, &z, nullptr);
    // The two iteration counts are not compared: sums that differ in rounding may end the fit a
    // step apart.
    EXPECT_GT(bands.Iterate(100, 1e-10, nullptr), 0);
    EXPECT_GT(plain.Iterate(100, 1e-10, nullptr), 0);
    EXPECT_EQ(bands.PointCount(), uint64_t(n));
    EXPECT_NEAR(bands.ChiSquare(0), plain.ChiSquare(0), 1e-9 * plain.ChiSquare(0));
    // Parameter 2 is fixed at 0, where a bound relative to its size means nothing.
    for (int k : {0, 1, 3, 4})
        EXPECT_NEAR(a[k], b[k], 1e-6 * std::fabs(b[k])) << k;
}

// Weighted data are walked point by point: the block model is not asked.
TEST(LevenMarq2DFit, WeightedDataKeepThePointWalk)
{
    StarWindow w(10.0, 3);
    // The 15 diagonal pixels count half and no weight is zero, so no pixel drops out and it is the
    // weights alone that turn the block model away.
    Arry weights = FitGrid(15, 15, [](int i, int j) { return i == j ? 0.5 : 1.0; });
    BlockRecord rec{&w.x, &w.y};
    double a[5], b[5];
    std::copy(kStart, kStart + 5, a);
    std::copy(kStart, kStart + 5, b);
    // The block fit is set up as in the tests above, except for the weights bound below.
    LevenMarq2DFit blocks(a, 5, nullptr, Gauss2D::Model, nullptr, &rec), plain(b, 5, nullptr, Gauss2D::Model, nullptr, nullptr);
    blocks.SetBlockModel(Gauss2DBlock);
    blocks.SetData(&w.x, &w.y, &w.z, &weights);
    plain.SetData(&w.x, &w.y, &w.z, &weights);
    EXPECT_EQ(blocks.Iterate(100, 1e-8, nullptr), plain.Iterate(100, 1e-8, nullptr));
    EXPECT_EQ(rec.calls, 0);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
}

}  // namespace ORV_UNITY_ID
