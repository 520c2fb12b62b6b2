/*
 * Checks the least-squares fits by going round in a circle: a known transform maps master points
 * to image points, the fit gets those pairs, and the result is compared with the known transform.
 * The comparison is mostly made on mapped positions, at the fitted points and at others. Pairs
 * that cannot determine a fit check the return code and the exact message, which the outer
 * function replaces with its own. Fitting functions read the wanted order or mode from the caller,
 * so tests set it before the call.
 */
#include "align/TransFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "align/MatchStar.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

constexpr double kPi = std::numbers::pi;

TRANS Similarity(double dx, double dy, double degrees, double inverseScale)
{
    // The scale divides, so an inverseScale of 2 halves all distances. With 180 degrees and 1.0
    // both B and K become -1. The order keeps its default, and callers raise it when they add
    // higher terms.
    const double t = degrees * kPi / 180.0;
    TRANS tr;
    tr.A = dx;
    tr.I = dy;
    tr.B = tr.K = std::cos(t) / inverseScale;
    tr.C = -std::sin(t) / inverseScale;
    tr.J = std::sin(t) / inverseScale;
    return tr;
}

// Pairs of master points and their images under the transform.
std::vector<FitPair> PairsUnder(const TRANS& t, const std::vector<std::pair<double, double>>& pts)
{
    std::vector<FitPair> pairs;
    std::string msg;
    for (auto [x, y] : pts) {
        double u = x, v = y;
        // The expectation fails if the transform has an order that calc_trans_coords refuses,
        // since the pair would then hold an unmapped point.
        EXPECT_TRUE(calc_trans_coords(t, u, v, msg));
        // The weight is not given here, so it keeps the default of FitPair; the weight test sets
        // it by hand afterwards.
        pairs.push_back({x, y, u, v});
    }
    return pairs;
}

// A scattered grid of master points, fixed seed.
std::vector<std::pair<double, double>> Field(int count, double half)
{
    // The generator starts afresh in each call, so equal arguments give equal points. Separate
    // calls of Field can therefore be used as one and the same set.
    std::mt19937 gen(1234);
    std::uniform_real_distribution<double> pos(-half, half);
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < count; ++i)
        pts.emplace_back(pos(gen), pos(gen));
    return pts;
}

double MaxMapError(const TRANS& fitted, const TRANS& truth, const std::vector<std::pair<double, double>>& pts)
{
    std::string msg;
    // The result is the largest distance between the two mapped positions, not a difference of
    // coefficients. A cubic coefficient is about 1e-8 but is multiplied by up to x * r2, so its
    // error can be judged better by how far it moves a point.
    double worst = 0.0;
    for (auto [x, y] : pts) {
        double u1 = x, v1 = y, u2 = x, v2 = y;
        calc_trans_coords(fitted, u1, v1, msg);
        calc_trans_coords(truth, u2, v2, msg);
        worst = std::fmax(worst, std::hypot(u1 - u2, v1 - v2));
    }
    return worst;
}

} // namespace

TEST(TransFit, ThreePairsGiveAnExactLinearFit)
{
    TRANS truth;
    truth.A = 3.5, truth.B = 1.1, truth.C = -0.2, truth.I = -5.0, truth.J = 0.3, truth.K = 0.9;
    // Three pairs give three equations for A, B, C and three for I, J, K, as many as there are
    // unknowns. Nothing is averaged, so the fit must pass through the points.
    const std::vector<std::pair<double, double>> pts = {{-120, 40}, {80, 95}, {15, -130}};
    TRANS fitted;
    std::string msg;
    ASSERT_EQ(calc_trans_linear(PairsUnder(truth, pts), fitted, 0, msg), 0) << msg;
    EXPECT_NEAR(fitted.A, truth.A, 1e-9);
    // The factors need a tighter limit than the shifts, because they are multiplied by
    // coordinates: 1e-12 at 500 pixels is 5e-10.
    EXPECT_NEAR(fitted.B, truth.B, 1e-12);
    EXPECT_NEAR(fitted.C, truth.C, 1e-12);
    EXPECT_NEAR(fitted.I, truth.I, 1e-9);
    EXPECT_NEAR(fitted.J, truth.J, 1e-12);
    EXPECT_NEAR(fitted.K, truth.K, 1e-12);
    EXPECT_LT(MaxMapError(fitted, truth, Field(10, 500.0)), 1e-9);
}

TEST(TransFit, CollinearPairsMakeTheSystemSingular)
{
    // The master points lie on y = x, then on a line of slope 3/2, and in the last case all fall
    // on one point. The images differ, but they do not enter the matrix.
    const std::vector<std::vector<FitPair>> cases = {
        {{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}},
        {{1, 2, 5, 0}, {3, 5, 7, 3}, {5, 8, 9, 6}},
        {{-10, 30, 0, 0}, {-10, 30, 4, 1}, {-10, 30, 8, 2}},
    };
    for (const auto& pairs : cases) {
        // The normal equations of the basis (x, y, 1).
        double sxx = 0, sxy = 0, sx = 0, syy = 0, sy = 0, su = 0, sxu = 0, syu = 0;
        for (const FitPair& p : pairs) {
            sxx += p.x * p.x, sxy += p.x * p.y, sx += p.x, syy += p.y * p.y, sy += p.y;
            su += p.u, sxu += p.x * p.u, syu += p.y * p.u;
        }
        // The matrix is stored row by row, with the number of pairs in the last place. In the
        // first case sxx, sxy and syy are all 5 and sx and sy are 3, so two rows are equal and
        // elimination leaves a zero pivot.
        std::vector<double> m = {sxx, sxy, sx, sxy, syy, sy, sx, sy, 3.0};
        std::vector<double> rhs = {sxu, syu, su};
        std::string msg;
        EXPECT_EQ(gauss_matrix(m, 3, rhs, msg), 1);
        EXPECT_NE(msg.find("has tiny value"), std::string::npos) << msg;
        // Searching backwards from position 0 can match just at the start, so this tests the
        // prefix.
        EXPECT_EQ(msg.rfind("gauss_matrix: ", 0), 0u) << msg;

        TRANS t;
        EXPECT_EQ(calc_trans_linear(pairs, t, 0, msg), 1);
        // The caller's text replaces the one from gauss_matrix, and the trailing blank is part of
        // it.
        EXPECT_EQ(msg, "calc_trans_linear: can't solve for coeffs A,B,C ");
    }
}

TEST(TransFit, GaussMatrixNamesRowsOfZerosAndSolves)
{
    // Rows are counted from 0 in the message, so row 1 is the middle one here.
    std::vector<double> m = {2, 1, 0, 0, 0, 0, 1, 1, 1};
    std::vector<double> rhs = {1, 2, 3};
    std::string msg;
    EXPECT_EQ(gauss_matrix(m, 3, rhs, msg), 1);
    EXPECT_EQ(msg, "gauss_matrix: biggest val in row 1 is zero");

    // Needs a row exchange: the first pivot is 0.
    m = {0, 2, 1, 1, 1, 1, 3, 0, 2};
    rhs = {5, 6, 11}; // solution (3, 2, 1)
    // The right-hand side goes in through rhs and the solution comes back in the same vector, in
    // the order of the unknowns.
    ASSERT_EQ(gauss_matrix(m, 3, rhs, msg), 0) << msg;
    EXPECT_NEAR(rhs[0], 3.0, 1e-12);
    EXPECT_NEAR(rhs[1], 2.0, 1e-12);
    EXPECT_NEAR(rhs[2], 1.0, 1e-12);
}

struct HigherOrderCase {
    const char* name;
    int order;
    TRANS truth;
};

// The overload lies outside the unnamed namespace, so static keeps it local to this test.
static void PrintTo(const HigherOrderCase& c, std::ostream* os) { *os << c.name; }

class TransFitOrder : public testing::TestWithParam<HigherOrderCase> {};

TEST_P(TransFitOrder, RecoversKnownCoefficientsFromExactPairs)
{
    const HigherOrderCase& c = GetParam();
    // A quadratic has 6 unknowns per axis and this cubic 8, so 30 pairs overdetermine both. As the
    // pairs are exact, the least-squares solution must still equal the known transform.
    const auto pts = Field(30, 600.0);
    const auto pairs = PairsUnder(c.truth, pts);
    TRANS fitted;
    fitted.order = c.order;
    std::string msg;
    const int rc = c.order == 2 ? calc_trans_quadratic(pairs, fitted, msg)
                                : calc_trans_cubic(pairs, fitted, 0, msg);
    ASSERT_EQ(rc, 0) << msg;
    EXPECT_LT(MaxMapError(fitted, c.truth, pts), 1e-9);
    EXPECT_LT(MaxMapError(fitted, c.truth, Field(10, 400.0)), 1e-9);
}

// Pairs far off their place but of almost no weight leave the fit where the
// exact pairs put it; of full weight they pull it away.
TEST_P(TransFitOrder, PairsOfLittleWeightHardlyPullTheFit)
{
    const HigherOrderCase& c = GetParam();
    const auto pts = Field(30, 600.0);
    auto pairs = PairsUnder(c.truth, pts);
    // Ten of the thirty pairs are moved by (4, -3), which is 5 pixels. With weight 1e-12 against
    // the other twenty, their pull is of the order of 1e-12 pixels and stays below the limit of
    // 1e-9.
    for (size_t i = 0; i < pairs.size(); i += 3) {
        pairs[i].u += 4.0;
        pairs[i].v -= 3.0;
        pairs[i].w = 1e-12;
    }
    auto fit = [&](const std::vector<FitPair>& p) {
        TRANS fitted;
        fitted.order = c.order;
        std::string msg;
        const int rc = c.order == 2 ? calc_trans_quadratic(p, fitted, msg) : calc_trans_cubic(p, fitted, 0, msg);
        // ASSERT_EQ cannot stand here, because it returns without a value and this lambda returns
        // a double.
        EXPECT_EQ(rc, 0) << msg;
        return MaxMapError(fitted, c.truth, Field(10, 400.0));
    };
    EXPECT_LT(fit(pairs), 1e-9);
    for (FitPair& p : pairs)
        p.w = 1.0;
    // With equal weights a third of the pairs is off by 5 pixels, a mean shift of about 1.7, so
    // the fit must clearly leave the known transform.
    EXPECT_GT(fit(pairs), 0.5);
}

TRANS Quadratic()
{
    TRANS t = Similarity(12.5, -7.25, 20.0, 1.02);
    t.order = 2;
    t.D = 2e-5, t.E = -1e-5, t.F = 3e-6, t.L = -4e-6, t.M = 1.5e-5, t.N = 2e-6;
    return t;
}

TRANS Cubic()
{
    TRANS t = Quadratic();
    // The order has to be raised along with the terms, as calc_trans_coords would otherwise leave
    // G, H, O and P out when the pairs are made.
    t.order = 3;
    t.G = 3e-8, t.H = -2e-8, t.O = 1e-8, t.P = 4e-8;
    return t;
}

INSTANTIATE_TEST_SUITE_P(Orders, TransFitOrder,
                         testing::Values(HigherOrderCase{"quadratic", 2, Quadratic()},
                                         HigherOrderCase{"cubic", 3, Cubic()}),
                         NamedCaseName());

TEST(TransFit, FixedLinearModeKeepsTheIdentityAndFitsTheDistortion)
{
    TRANS distortion = Cubic();
    distortion.A = distortion.C = distortion.I = distortion.J = 0.0;
    distortion.B = distortion.K = 1.0;
    // The second transform has a real shift, rotation and scale, which an identity linear part
    // cannot express. For it the test checks that the linear part stays fixed, not how well the
    // pairs are met.
    for (const TRANS& truth : {distortion, Cubic()}) {
        TRANS fitted;
        fitted.order = 3;
        fitted.A = 9.0, fitted.B = 2.0, fitted.K = -3.0; // must be overwritten
        std::string msg;
        ASSERT_EQ(calc_trans_cubic(PairsUnder(truth, Field(25, 500.0)), fitted, MatchModeFixedLinear, msg), 0) << msg;
        EXPECT_EQ(fitted.A, 0.0);
        EXPECT_EQ(fitted.B, 1.0);
        EXPECT_EQ(fitted.C, 0.0);
        EXPECT_EQ(fitted.I, 0.0);
        EXPECT_EQ(fitted.J, 0.0);
        EXPECT_EQ(fitted.K, 1.0);
    }
    TRANS fitted;
    fitted.order = 3;
    std::string msg;
    ASSERT_EQ(calc_trans_cubic(PairsUnder(distortion, Field(25, 500.0)), fitted, MatchModeFixedLinear, msg), 0);
    EXPECT_LT(MaxMapError(fitted, distortion, Field(10, 500.0)), 1e-9);
}

// inverseScale is used to make the pairs and expectedScale is what the fit should report. They
// differ just in the case where the scale is snapped.
struct SimilarityCase {
    const char* name;
    int mode;
    double degrees;
    double inverseScale;
    double expectedScale;
};

static void PrintTo(const SimilarityCase& c, std::ostream* os) { *os << c.name; }

class TransFitSimilarity : public testing::TestWithParam<SimilarityCase> {};

// The similarity fits, linear and with a held linear part in third order.
TEST_P(TransFitSimilarity, FindsRotationAndSnapsTheScale)
{
    const SimilarityCase& c = GetParam();
    const TRANS truth = Similarity(40.0, -25.0, c.degrees, c.inverseScale);
    const auto pairs = PairsUnder(truth, Field(12, 500.0));
    for (int order : {1, 3}) {
        TRANS fitted;
        fitted.order = order;
        std::string msg;
        const int rc = order == 1 ? calc_trans_linear(pairs, fitted, c.mode, msg)
                                  : calc_trans_cubic(pairs, fitted, c.mode, msg);
        ASSERT_EQ(rc, 0) << msg;
        // For a similarity, the length of (B, C) is one over the inverse scale. The second row is
        // checked as well, so that both axes have the same scale.
        EXPECT_NEAR(1.0 / std::hypot(fitted.B, fitted.C), c.expectedScale, 1e-12) << order;
        EXPECT_NEAR(1.0 / std::hypot(fitted.J, fitted.K), c.expectedScale, 1e-12) << order;
        const double angle = std::atan2(fitted.J, fitted.K) * 180.0 / kPi;
        // The remainder takes whole turns out: a fitted -180 against an expected 180 differs by
        // -360, which becomes 0.
        EXPECT_NEAR(std::remainder(angle - c.degrees, 360.0), 0.0, 1e-9) << order;
        // A snapped scale no longer meets the pairs exactly. Going from 2.0004 to 2.0 moves a
        // point 500 pixels out by about 0.05, far more than 1e-9.
        if (c.expectedScale == c.inverseScale) {
            EXPECT_LT(MaxMapError(fitted, truth, Field(10, 500.0)), 1e-9) << order;
        }
    }
}

// Mode 3 snaps 2.0004 to 2 but leaves 2.003 alone, while mode 2 keeps 2.0004. The angles near 180
// degrees test the place where atan2 changes sign.
INSTANTIATE_TEST_SUITE_P(
    Modes, TransFitSimilarity,
    testing::Values(SimilarityCase{"halfSizeSnapped", 3, 12.0, 2.0004, 2.0},
                    SimilarityCase{"halfSizeFree", 2, 12.0, 2.0004, 2.0004},
                    SimilarityCase{"outsideSnapRange", 3, -40.0, 2.003, 2.003},
                    SimilarityCase{"upsideDown", 3, 180.0, 1.0, 1.0},
                    SimilarityCase{"almostUpsideDown", 2, -179.99, 0.8, 0.8},
                    SimilarityCase{"generalThenForced", 1, 179.995, 1.0, 1.0}),
    NamedCaseName());

TEST(TransFit, SimilarityWithOneMasterPointFallsBackToTheGeneralFit)
{
    // All master points coincide, so there is no distance between them to take an angle or scale
    // from. The general fit tried instead is singular too, and its message is the one returned.
    const std::vector<FitPair> pairs = {{5, 5, 1, 2}, {5, 5, 3, 1}, {5, 5, 0, 7}};
    TRANS t;
    std::string msg;
    EXPECT_EQ(calc_trans_linear(pairs, t, MatchModeSimilarity, msg), 1);
    EXPECT_EQ(msg, "calc_trans_linear: can't solve for coeffs A,B,C ");
}

TEST(TransFit, CalcTransNamesTheFailingOrder)
{
    std::vector<MatchStar> stars(3);
    // The stars lie on y = x, which makes the system singular at all three orders. The same list
    // and index serve as master and image.
    for (int i = 0; i < 3; ++i)
        stars[static_cast<size_t>(i)].x = stars[static_cast<size_t>(i)].y = i;
    const std::vector<int> index = {0, 1, 2};
    TRANS t;
    std::string msg;
    EXPECT_EQ(calc_trans(3, stars, stars, index, index, t, 0, msg), 1);
    EXPECT_EQ(msg, "calc_trans: calc_trans_linear returns with error");
    t.order = 2;
    EXPECT_EQ(calc_trans(3, stars, stars, index, index, t, 0, msg), 1);
    EXPECT_EQ(msg, "calc_trans: calc_trans_quadratic returns with error");
    t.order = 3;
    EXPECT_EQ(calc_trans(3, stars, stars, index, index, t, 0, msg), 1);
    EXPECT_EQ(msg, "calc_trans: calc_trans_cubic returns with error");
}

TEST(TransFit, MappingByOrder)
{
    TRANS t = Similarity(1.0, 2.0, 30.0, 1.0);
    std::string msg;
    double x = 100.0, y = -50.0;
    ASSERT_TRUE(calc_trans_coords(t, x, y, msg));
    // Order 3 with no higher terms maps as order 1.
    TRANS t3 = t;
    t3.order = 3;
    double x3 = 100.0, y3 = -50.0;
    ASSERT_TRUE(calc_trans_coords(t3, x3, y3, msg));
    EXPECT_EQ(x3, x);
    EXPECT_EQ(y3, y);

    // The squared radius is 100² + 50² = 12500. G therefore adds 1.25 to x, and P, with its
    // negative sign and the negative y, also adds 1.25 to y.
    t3.G = 1e-6;
    t3.P = -2e-6;
    x3 = 100.0, y3 = -50.0;
    calc_trans_coords(t3, x3, y3, msg);
    EXPECT_DOUBLE_EQ(x3, x + 1e-6 * 100.0 * 12500.0);
    EXPECT_DOUBLE_EQ(y3, y - 2e-6 * -50.0 * 12500.0);

    // Order 4 is valid for TransApply but refused here, and a refused point must keep its
    // coordinates.
    for (int order : {0, 4, -1}) {
        TRANS bad = t;
        bad.order = order;
        double bx = 3.0, by = 4.0;
        EXPECT_FALSE(calc_trans_coords(bad, bx, by, msg));
        EXPECT_EQ(bx, 3.0);
        EXPECT_EQ(by, 4.0);
        EXPECT_EQ(msg, "calc_trans_coords: given invalid trans->order " + std::to_string(order) + " \n");
    }
}

// Measured positions scatter the angle of each pair: near 180 degrees some
// come out near +pi, others near -pi, and their mean must still be 180.
TEST(TransFit, SimilarityAveragesAnglesAcrossTheHalfTurn)
{
    const TRANS truth = Similarity(-30.0, 18.0, 180.0, 1.0);
    auto pairs = PairsUnder(truth, Field(16, 500.0));
    std::mt19937 gen(77);
    // A plain mean of +179.99 and -179.99 degrees would be 0 and turn the field the wrong way
    // round. The small noise makes angles fall on both sides of that jump.
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    for (FitPair& p : pairs) {
        p.u += noise(gen);
        p.v += noise(gen);
    }
    for (int mode : {1, 2, 3}) {
        TRANS fitted;
        std::string msg;
        ASSERT_EQ(calc_trans_linear(pairs, fitted, mode, msg), 0) << msg;
        const double angle = std::atan2(fitted.J, fitted.K) * 180.0 / kPi;
        EXPECT_NEAR(std::remainder(angle - 180.0, 360.0), 0.0, 0.05) << mode;
        EXPECT_NEAR(1.0 / std::hypot(fitted.B, fitted.C), 1.0, 1e-3) << mode;
        EXPECT_LT(MaxMapError(fitted, truth, Field(10, 500.0)), 0.5) << mode;
    }
}

}  // namespace ORV_UNITY_ID
