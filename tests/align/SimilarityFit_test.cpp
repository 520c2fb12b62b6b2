// The similarity fit (one rotation, one scale) of noisy star pairs is the
// least-squares one: it equals an independent solution of the four
// parameters' normal equations, weighted by the pairs' weights, and its
// snapped form keeps the least-squares rotation and offsets for the integer
// scale.
#include "align/TransFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// u = A + a x - b y, v = I + b x + a y in least squares: the 4 x 4 normal
// equations of (a, b, A, I) solved by Cramer-free elimination in the test.
struct Reference {
    double a = 0, b = 0, A = 0, I = 0;
};

Reference SolveReference(const std::vector<FitPair>& p, double fixedScale)
{
    // Rows: d/da, d/db, d/dA, d/dI of the squared residuals.
    double m[4][5] = {};
    for (const FitPair& q : p) {
        const double gu[4] = {q.x, -q.y, 1.0, 0.0}; // du/d(a, b, A, I)
        const double gv[4] = {q.y, q.x, 0.0, 1.0};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                m[i][j] += q.w * (gu[i] * gu[j] + gv[i] * gv[j]);
            m[i][4] += q.w * (gu[i] * q.u + gv[i] * q.v);
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int k = i + 1; k < 4; ++k) {
            const double f = m[k][i] / m[i][i];
            for (int j = i; j < 5; ++j)
                m[k][j] -= f * m[i][j];
        }
    double s[4];
    for (int i = 3; i >= 0; --i) {
        double r = m[i][4];
        for (int j = i + 1; j < 4; ++j)
            r -= m[i][j] * s[j];
        s[i] = r / m[i][i];
    }
    Reference ref{s[0], s[1], s[2], s[3]};
    if (fixedScale > 0.0) {
        // The scale held: the rotation of the free fit, the offsets from
        // the centroids.
        const double k = 1.0 / (fixedScale * std::hypot(ref.a, ref.b));
        ref.a *= k, ref.b *= k;
        double mx = 0, my = 0, mu = 0, mv = 0, n = 0;
        for (const FitPair& q : p)
            mx += q.w * q.x, my += q.w * q.y, mu += q.w * q.u, mv += q.w * q.v, n += q.w;
        ref.A = (mu - ref.a * mx + ref.b * my) / n;
        ref.I = (mv - ref.b * mx - ref.a * my) / n;
    }
    return ref;
}

// Pairs with errors of the given spread; with weighted, each pair's error
// has its own spread (0.02 to 2 times noise) and its weight is the inverse
// of its variance.
std::vector<FitPair> NoisyPairs(uint32_t seed, double degrees, double inverseScale, double noise,
                                bool weighted = false)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> share(0.02, 2.0);
    std::uniform_real_distribution<double> pos(-1500.0, 1500.0);
    std::normal_distribution<double> err(0.0, noise);
    const double t = degrees * M_PI / 180.0;
    std::vector<FitPair> pairs;
    for (int i = 0; i < 40; ++i) {
        const double x = pos(rng), y = pos(rng);
        const double k = weighted ? share(rng) : 1.0;
        const double u = 12.5 + (std::cos(t) * x - std::sin(t) * y) / inverseScale + k * err(rng);
        const double v = -7.25 + (std::sin(t) * x + std::cos(t) * y) / inverseScale + k * err(rng);
        pairs.push_back({x, y, u, v, 1.0 / (k * k)});
    }
    return pairs;
}

struct FitCase {
    const char* name;
    int mode;
    double degrees;
    double inverseScale;
    double snappedTo; // 0: the scale stays free
};

class SimilarityLeastSquares : public testing::TestWithParam<FitCase> {};

TEST_P(SimilarityLeastSquares, EqualsTheNormalEquationsSolution)
{
    const FitCase& c = GetParam();
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // Seeds 4 to 6 give each pair its own error and weight.
        const bool weighted = seed > 3;
        const std::vector<FitPair> pairs = NoisyPairs(seed, c.degrees, c.inverseScale, 0.15, weighted);
        TRANS t;
        std::string msg;
        ASSERT_EQ(calc_trans_linear(pairs, t, c.mode, msg), 0) << msg;
        const Reference r = SolveReference(pairs, c.snappedTo);
        EXPECT_NEAR(t.B, r.a, 1e-12) << seed;
        EXPECT_NEAR(t.K, r.a, 1e-12) << seed;
        EXPECT_NEAR(t.J, r.b, 1e-12) << seed;
        EXPECT_NEAR(t.C, -r.b, 1e-12) << seed;
        EXPECT_NEAR(t.A, r.A, 1e-8) << seed;
        EXPECT_NEAR(t.I, r.I, 1e-8) << seed;
        if (c.snappedTo > 0.0) {
            EXPECT_NEAR(1.0 / std::hypot(t.B, t.C), c.snappedTo, 1e-12);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SimilarityLeastSquares,
    testing::Values(FitCase{"FreeScale", MatchModeSimilarity, 0.7, 1.0002, 0.0},
                    FitCase{"FreeScaleTurned", MatchModeSimilarity, -133.0, 0.98, 0.0},
                    FitCase{"SnappedToOne", MatchModeSimilarity | MatchModeRoundScale, 0.4, 1.0004, 1.0},
                    FitCase{"SnappedToTwo", MatchModeSimilarity | MatchModeRoundScale, 178.0, 2.0006, 2.0},
                    FitCase{"BeyondTheSnap", MatchModeSimilarity | MatchModeRoundScale, -1.0, 1.003, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

}  // namespace ORV_UNITY_ID
