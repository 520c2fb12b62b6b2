#include "base/LevenMarqFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "FitTestData.h"
#include "base/Errors.h"
#include "base/ProgressInfo.h"

namespace ORV_UNITY_ID {

namespace {

const char* const kSingular =
    "Singuläre Gauss-Jordan Matrix!\n(Zu wenige X-Werte / zu viele Parameter.)";

// y = a0·exp(-a1·x) + a2.
double Decay(double x, const double* a) { return a[0] * std::exp(-a[1] * x) + a[2]; }

void DecayModel(double x, const double* a, double* value, double* d, int, void* user)
{
    if (user) {
        int& callsLeft = *static_cast<int*>(user);
        if (--callsLeft < 0)
            throw std::runtime_error("model failed");
    }
    const double e = std::exp(-a[1] * x);
    *value -= a[0] * e + a[2];
    d[0] = e;
    d[1] = -a[0] * x * e;
    d[2] = 1.0;
}

// y = a0 + a1·x; a1 is usually held fixed at 0.
void LineModel(double x, const double* a, double* value, double* d, int, void*)
{
    *value -= a[0] + a[1] * x;
    d[0] = 1.0;
    d[1] = x;
}

void NaNModel(double, const double*, double* value, double* d, int count, void*)
{
    *value = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < count; ++i)
        d[i] = 1.0;
}

struct DecayData {
    DecayData()
    {
        const double truth[3] = {5.0, 0.3, 1.0};
        std::vector<double> ys;
        for (int i = 0; i < 20; ++i)
            ys.push_back(Decay(i, truth));
        x = FitVector(FitRamp(20));
        y = FitVector(ys);
    }
    Arry x, y;
};

// A reporter whose window is closed by the user after a number of steps.
class CancellingProgress : public ProgressInfo {
public:
    explicit CancellingProgress(int stepsBeforeClose) : left_(stepsBeforeClose) {}
    int EnsureWindow() override { return ++windows; }
    bool IsAborted() override { return left_ <= 0; }
    void SetRange(int lo, int hi) override { low = lo, high = hi; }
    void SetPos(int p) override { pos = p; }
    bool SetPosRel(int d) override
    {
        pos += d;
        --left_;
        return false;
    }
    int windows = 0, low = -1, high = -1, pos = 0;

private:
    int left_;
};

} // namespace

TEST(LevenMarqFit, FitsDecayCurveFromDistantStart)
{
    DecayData data;
    double a[3] = {2.0, 1.0, 0.0};
    LevenMarqFit fit(a, 3, nullptr, DecayModel, nullptr, nullptr);
    EXPECT_EQ(fit.ChiSquare(0), -1.0);
    EXPECT_EQ(fit.FreeCount(), -3);
    fit.SetData(&data.x, &data.y, nullptr);
    const int n = fit.Iterate(200, 1e-10, nullptr);
    EXPECT_GT(n, 0);
    EXPECT_NEAR(a[0], 5.0, 1e-7);
    EXPECT_NEAR(a[1], 0.3, 1e-7);
    EXPECT_NEAR(a[2], 1.0, 1e-7);
    EXPECT_EQ(fit.FreeCount(), 3);
    EXPECT_EQ(fit.PointCount(), 20u);
}

TEST(LevenMarqFit, StopRulesLeaveTheBestParameters)
{
    DecayData data;
    struct Case {
        const char* name;
        int16_t flags[3];
        int max;
        double tol;
        int expected;
    };
    const Case cases[] = {
        {"no free parameter", {0, 0, 0}, 50, 1e-8, 0},
        {"no iteration allowed", {1, 1, 1}, 0, 1e-8, 0},
        // The previous change starts at 1.0, so a tolerance above 1 ends the
        // first iteration; its trial is not taken over.
        {"tolerance above 1", {1, 1, 1}, 50, 2.0, 1},
    };
    for (const Case& c : cases) {
        double a[3] = {4.0, 0.5, 0.5};
        int16_t flags[3] = {c.flags[0], c.flags[1], c.flags[2]};
        LevenMarqFit fit(a, 3, flags, DecayModel, nullptr, nullptr);
        fit.SetData(&data.x, &data.y, nullptr);
        EXPECT_EQ(fit.Iterate(c.max, c.tol, nullptr), c.expected) << c.name;
        EXPECT_EQ(a[0], 4.0) << c.name;
        EXPECT_EQ(a[1], 0.5) << c.name;
        EXPECT_EQ(a[2], 0.5) << c.name;
    }
}

TEST(LevenMarqFit, ExactModelEndsRunAtMaximumCount)
{
    Arry x = FitVector({0, 1, 2, 3});
    Arry y = FitVector({3, 3, 3, 3});
    double a[2] = {1.0, 0.0};
    int16_t flags[2] = {1, 0};
    LevenMarqFit fit(a, 2, flags, LineModel, nullptr, nullptr);
    fit.SetData(&x, &y, nullptr);
    // The first step of a linear model lands on the exact fit: chi-square 0.
    EXPECT_EQ(fit.Iterate(30, 1e-8, nullptr), 30);
    EXPECT_NEAR(a[0], 3.0, 1e-12);
    EXPECT_EQ(fit.ChiSquare(0), 0.0);
}

TEST(LevenMarqFit, ZeroWeightDropsPointOneIsPlainOthersEnterSquared)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Arry x = FitVector({0, 0, 0, 0, 0});
    Arry y = FitVector({1, 2, 3, 4, nan});
    Arry w = FitVector({0, 1, 2, 0.5, 3});
    double a[2] = {0.0, 0.0};
    int16_t flags[2] = {1, 0};
    LevenMarqFit fit(a, 2, flags, LineModel, nullptr, nullptr);
    fit.SetData(&x, &y, &w);
    FitMatrixPtr m(AllocMatrix(2, 2));
    FitVectorPtr v(AllocVector(2));
    fit.AlphaBeta(a, m.get(), v.get());
    // Weight 0 and the NaN value drop out; weight 1 is plain; others squared.
    EXPECT_EQ(fit.PointCount(), 3u);
    EXPECT_EQ(fit.ChiSquare(0), 4.0 + 9.0 * 4.0 + 16.0 * 0.25);
    EXPECT_EQ(m.get()[1][1], 1.0 + 4.0 + 0.25);
    EXPECT_EQ(v.get()[1], 2.0 + 3.0 * 4.0 + 4.0 * 0.25);
    // Per point, and per point and per parameter (fixed ones included).
    EXPECT_EQ(fit.ChiSquare(1), 44.0 / 3.0);
    EXPECT_EQ(fit.ChiSquare(2), 44.0 / 3.0 / 2.0);
}

namespace {

// y = sum of a_k·cos((k + 1)·x + 0.3): six derivatives that differ at every point.
void CosineSumModel(double x, const double* a, double* value, double* d, int count, void*)
{
    for (int k = 0; k < count; ++k) {
        d[k] = std::cos((k + 1) * x + 0.3);
        *value -= a[k] * d[k];
    }
}

struct SumCase {
    int points;
    uint32_t freeMask;  // bit k: parameter k free
    bool weighted;
};

class LevenMarqSums : public testing::TestWithParam<SumCase> {};

} // namespace

// The curvature matrix, gradient and chi-square over any number of points
// and any set of free parameters equal the plain sums over the points.
TEST_P(LevenMarqSums, EqualThePlainSumsOverThePoints)
{
    const SumCase c = GetParam();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> xs, ys, ws;
    for (int i = 0; i < c.points; ++i) {
        xs.push_back(0.37 * i);
        ys.push_back(i % 17 == 5 ? nan : std::sin(0.11 * i) + 0.5);
        ws.push_back(i % 7 == 3 ? 0.0 : (i % 3 == 0 ? 1.0 : 0.5 + 0.01 * i));
    }
    Arry x = FitVector(xs), y = FitVector(ys), w = FitVector(ws);
    double a[6] = {0.3, -0.2, 0.1, 0.05, -0.4, 0.7};
    int16_t flags[6];
    std::vector<int> freeIdx;
    for (int k = 0; k < 6; ++k) {
        flags[k] = static_cast<int16_t>((c.freeMask >> k) & 1u);
        if (flags[k])
            freeIdx.push_back(k);
    }
    LevenMarqFit fit(a, 6, flags, CosineSumModel, nullptr, nullptr);
    fit.SetData(&x, &y, c.weighted ? &w : nullptr);
    FitMatrixPtr m(AllocMatrix(6, 6));
    FitVectorPtr v(AllocVector(6));
    fit.AlphaBeta(a, m.get(), v.get());

    const size_t nf = freeIdx.size();
    std::vector<long double> alpha(nf * nf, 0.0L), beta(nf, 0.0L);
    long double chi = 0.0L;
    uint64_t counted = 0;
    for (int i = 0; i < c.points; ++i) {
        const double wi = c.weighted ? ws[size_t(i)] : 1.0;
        if (std::isnan(ys[size_t(i)]) || wi == 0.0)
            continue;
        double r = ys[size_t(i)], d[6];
        CosineSumModel(xs[size_t(i)], a, &r, d, 6, nullptr);
        const long double w2 = static_cast<long double>(wi) * wi;
        ++counted;
        chi += w2 * r * r;
        for (size_t j = 0; j < nf; ++j) {
            beta[j] += w2 * r * d[freeIdx[j]];
            for (size_t l = 0; l < nf; ++l)
                alpha[j * nf + l] += w2 * d[freeIdx[j]] * d[freeIdx[l]];
        }
    }
    EXPECT_EQ(fit.PointCount(), counted);
    EXPECT_NEAR(fit.ChiSquare(0), static_cast<double>(chi), 1e-13 * static_cast<double>(chi) + 1e-300);
    for (size_t j = 0; j < nf; ++j) {
        EXPECT_NEAR(v.get()[j + 1], static_cast<double>(beta[j]), 1e-12 * c.points) << j;
        for (size_t l = 0; l < nf; ++l)
            EXPECT_NEAR(m.get()[j + 1][l + 1], static_cast<double>(alpha[j * nf + l]), 1e-12 * c.points)
                << j << ", " << l;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LevenMarqSums,
                         testing::Values(SumCase{1, 0x3Fu, false}, SumCase{3, 0x3Fu, true},
                                         SumCase{4, 0x01u, false}, SumCase{5, 0x2Du, true},
                                         SumCase{63, 0x3Fu, true}, SumCase{64, 0x1Eu, false},
                                         SumCase{65, 0x3Fu, false}, SumCase{130, 0x37u, true},
                                         SumCase{1000, 0x3Fu, true}));

TEST(LevenMarqFit, AllNaNDataThrowsBeforeAnyTrial)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Arry x = FitVector({0, 1, 2});
    Arry y = FitVector({nan, nan, nan});
    double a[3] = {4.0, 0.5, 0.5};
    LevenMarqFit fit(a, 3, nullptr, DecayModel, nullptr, nullptr);
    fit.SetData(&x, &y, nullptr);
    try {
        (void)fit.Iterate(10, 1e-8, nullptr);
        FAIL() << "no error";
    } catch (const MathError& e) {
        EXPECT_STREQ(e.Message(), kSingular);
    }
    EXPECT_EQ(a[0], 4.0);
    EXPECT_EQ(a[1], 0.5);
    EXPECT_EQ(a[2], 0.5);
    EXPECT_EQ(fit.PointCount(), 0u);
}

TEST(LevenMarqFit, FailingModelLeavesTheBestParameters)
{
    DecayData data;
    const double start[3] = {4.0, 0.5, 0.5};
    // The accepted first step, from a run of one iteration.
    double best[3] = {start[0], start[1], start[2]};
    LevenMarqFit one(best, 3, nullptr, DecayModel, nullptr, nullptr);
    one.SetData(&data.x, &data.y, nullptr);
    ASSERT_EQ(one.Iterate(1, 1e-8, nullptr), 1);
    ASSERT_NE(best[0], start[0]);

    // The model fails in the middle of the second trial (20 points per call).
    double a[3] = {start[0], start[1], start[2]};
    int callsLeft = 2 * 20 + 7;
    LevenMarqFit fit(a, 3, nullptr, DecayModel, nullptr, &callsLeft);
    fit.SetData(&data.x, &data.y, nullptr);
    EXPECT_THROW((void)fit.Iterate(50, 1e-8, nullptr), std::runtime_error);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a[i], best[i]) << i;
    EXPECT_EQ(fit.ChiSquare(0), one.ChiSquare(0));
}

// From the first trial on the derivatives are not numbers while the
// residuals stay right: the trial is accepted, and the next damped system is
// singular.
void PoisonedDecayModel(double x, const double* a, double* value, double* d, int count, void* user)
{
    DecayModel(x, a, value, d, count, nullptr);
    int& calls = *static_cast<int*>(user);
    if (++calls > 20)
        d[0] = std::numeric_limits<double>::quiet_NaN();
}

TEST(LevenMarqFit, SingularSystemAfterAcceptedStepLeavesTheBestParameters)
{
    DecayData data;
    const double start[3] = {4.0, 0.5, 0.5};
    double best[3] = {start[0], start[1], start[2]};
    LevenMarqFit one(best, 3, nullptr, DecayModel, nullptr, nullptr);
    one.SetData(&data.x, &data.y, nullptr);
    ASSERT_EQ(one.Iterate(1, 1e-8, nullptr), 1);
    ASSERT_NE(best[0], start[0]);

    double a[3] = {start[0], start[1], start[2]};
    int calls = 0;
    LevenMarqFit fit(a, 3, nullptr, PoisonedDecayModel, nullptr, &calls);
    fit.SetData(&data.x, &data.y, nullptr);
    try {
        (void)fit.Iterate(50, 1e-8, nullptr);
        FAIL() << "no error";
    } catch (const MathError& e) {
        EXPECT_STREQ(e.Message(), kSingular);
    }
    EXPECT_EQ(calls, 40);  // the start and one trial, then the solver gave up
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a[i], best[i]) << i;
}

// y = a0·exp(-a1·x) + a2 with a fourth parameter the model never reads; with
// user data set the exponential has underflowed, so that no parameter but
// a2 moves the curve, and a2 is held fixed.
void DecayWithIdleParameter(double x, const double* a, double* value, double* d, int, void* user)
{
    DecayModel(x, a, value, d, 3, nullptr);
    d[3] = 0.0;
    if (user)
        d[0] = d[1] = 0.0;
}

TEST(LevenMarqFit, AParameterWithoutInfluenceIsHeldWhileTheOthersFit)
{
    DecayData data;
    // The reference: the same model with the idle parameter fixed.
    double fixed[4] = {2.0, 1.0, 0.0, 7.0};
    int16_t flags[4] = {1, 1, 1, 0};
    LevenMarqFit reference(fixed, 4, flags, DecayWithIdleParameter, nullptr, nullptr);
    reference.SetData(&data.x, &data.y, nullptr);
    const int expected = reference.Iterate(200, 1e-10, nullptr);
    ASSERT_GT(expected, 0);

    double a[4] = {2.0, 1.0, 0.0, 7.0};
    LevenMarqFit fit(a, 4, nullptr, DecayWithIdleParameter, nullptr, nullptr);
    fit.SetData(&data.x, &data.y, nullptr);
    // Without holding the system is singular, as it always was.
    EXPECT_THROW((void)fit.Iterate(200, 1e-10, nullptr), MathError);
    EXPECT_EQ(a[3], 7.0);
    const double start[4] = {2.0, 1.0, 0.0, 7.0};
    std::copy(start, start + 4, a);
    fit.Restart();
    fit.SetHoldWithoutInfluence(true);
    // The others fit as with the idle one fixed, and the run names it: held
    // from its first evaluation on, it was never fitted.
    try {
        (void)fit.Iterate(200, 1e-10, nullptr);
        ADD_FAILURE() << "the held parameter was not named";
    } catch (const NoInfluenceError& e) {
        EXPECT_EQ(e.Params(), std::vector<int>{3});
        EXPECT_STREQ(e.Message(), "Der Parameter 4 hat keinen Einfluss auf das Modell!");
    }
    EXPECT_EQ(fit.Iterations(), expected);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], fixed[i]) << i;
    EXPECT_NEAR(a[1], 0.3, 1e-7);
}

TEST(LevenMarqFit, ASystemThatCannotMoveSaysWhichParametersHaveNoInfluence)
{
    DecayData data;
    struct Case {
        const char* name;
        int16_t flags[4];
        bool underflow;
        std::vector<int> params;
        const char* text;
    };
    const Case cases[] = {
        {"one idle parameter free", {0, 0, 0, 1}, false, {3},
         "Der Parameter 4 hat keinen Einfluss auf das Modell!"},
        {"underflowed exponential", {1, 1, 0, 1}, true, {0, 1, 3},
         "Die Parameter 1, 2, 4 haben keinen Einfluss auf das Modell!"},
    };
    for (const Case& c : cases) {
        double a[4] = {2.0, 1.0, 0.5, 7.0};
        int16_t flags[4] = {c.flags[0], c.flags[1], c.flags[2], c.flags[3]};
        int marker = 0;
        LevenMarqFit fit(a, 4, flags, DecayWithIdleParameter, nullptr, c.underflow ? &marker : nullptr);
        fit.SetHoldWithoutInfluence(true);
        fit.SetData(&data.x, &data.y, nullptr);
        try {
            (void)fit.Iterate(20, 1e-10, nullptr);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const NoInfluenceError& e) {
            EXPECT_EQ(e.Params(), c.params) << c.name;
            EXPECT_STREQ(e.Message(), c.text) << c.name;
        }
        EXPECT_EQ(a[0], 2.0) << c.name;
        EXPECT_EQ(a[3], 7.0) << c.name;
    }
}

// y = a0 + a1/(1 + exp((x - a2)/a3)): a step from a0 + a1 down to a0.
void SigmoidModel(double x, const double* a, double* value, double* d, int, void*)
{
    const double c = (x - a[2]) / a[3];
    const double e = std::exp(c);
    *value -= a[0] + a[1] / (1.0 + e);
    d[0] = 1.0;
    d[1] = 1.0 / (1.0 + e);
    d[2] = a[1] * e / (a[3] * (1.0 + e) * (1.0 + e));
    d[3] = d[2] * c;
}

// A step started far right of the data ends on a flat line, where the
// offset and the amplitude both act as 1 at every point. With holding on
// (the fit window's runs) the run names them and advises other start
// values, keeping the best values found; off (star fits and the other
// callers), the run ends as it always did, without that error.
TEST(LevenMarqFit, ARunEndingOnAFlatLineNamesTheCollinearParametersOnlyWithHolding)
{
    std::vector<double> ys;
    for (int i = 0; i < 30; ++i)
        ys.push_back(0.5 + 2.0 / (1.0 + std::exp((i - 12.0) / 2.0)) + 0.01 * ((i * 7) % 5 - 2));
    const Arry x = FitVector(FitRamp(30));
    const Arry y = FitVector(ys);
    const double start[4] = {0.0, 1.0, 500.0, 3.5};
    for (bool hold : {true, false}) {
        SCOPED_TRACE(hold);
        double a[4];
        std::copy(start, start + 4, a);
        LevenMarqFit fit(a, 4, nullptr, SigmoidModel, nullptr, nullptr);
        fit.SetHoldWithoutInfluence(hold);
        fit.SetData(&x, &y, nullptr);
        if (hold) {
            try {
                (void)fit.Iterate(200, 1e-10, nullptr);
                ADD_FAILURE() << "the flat end was reported as a fit";
            } catch (const NoInfluenceError& e) {
                EXPECT_TRUE(e.AtDegenerateEnd());
                ASSERT_GE(e.Params().size(), 2u);
                EXPECT_EQ(e.Params()[0], 0);
                EXPECT_EQ(e.Params()[1], 1);
                const std::string text = e.What();
                EXPECT_EQ(text.substr(text.size() - std::string(kDegenerateEndHint).size()), kDegenerateEndHint);
            }
        } else {
            EXPECT_NO_THROW((void)fit.Iterate(200, 1e-10, nullptr));
        }
        // Either way the values are the best found: the step still far right.
        EXPECT_GT(a[2], 100.0);
    }
}

TEST(LevenMarqFit, CancelThroughProgressStopsWithNegativeCount)
{
    DecayData data;
    double ref[3] = {4.0, 0.5, 0.5};
    LevenMarqFit refFit(ref, 3, nullptr, DecayModel, nullptr, nullptr);
    refFit.SetData(&data.x, &data.y, nullptr);
    ASSERT_EQ(refFit.Iterate(3, 1e-10, nullptr), 3);

    double a[3] = {4.0, 0.5, 0.5};
    LevenMarqFit fit(a, 3, nullptr, DecayModel, nullptr, nullptr);
    fit.SetData(&data.x, &data.y, nullptr);
    CancellingProgress progress(3);
    EXPECT_EQ(fit.Iterate(50, 1e-10, &progress), -3);
    EXPECT_EQ(progress.FormatText(), "%d von maximal 50 Iterationen durchgeführt");
    EXPECT_EQ(progress.FormattedText(progress.pos), "3 von maximal 50 Iterationen durchgeführt");
    EXPECT_EQ(progress.low, 0);
    EXPECT_EQ(progress.high, 50);
    EXPECT_EQ(progress.windows, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a[i], ref[i]) << i;
}

TEST(LevenMarqFit, NotANumberChiSquareIsNeverASuccess)
{
    Arry x = FitVector({0, 1, 2, 3});
    Arry y = FitVector({1, 2, 3, 4});
    double a[2] = {1.0, 1.0};
    LevenMarqFit fit(a, 2, nullptr, NaNModel, nullptr, nullptr);
    fit.SetData(&x, &y, nullptr);
    EXPECT_EQ(fit.Iterate(20, 1e-8, nullptr), -20);
    EXPECT_EQ(a[0], 1.0);
    EXPECT_EQ(a[1], 1.0);
}

TEST(LevenMarqFit, ConstraintAdjustsEveryTrial)
{
    DecayData data;
    double a[3] = {4.0, 0.6, 0.5};
    auto clampRate = [](double* p, const int16_t*, int, void*) {
        if (p[1] < 0.45)
            p[1] = 0.45;
    };
    LevenMarqFit fit(a, 3, nullptr, DecayModel, clampRate, nullptr);
    fit.SetData(&data.x, &data.y, nullptr);
    EXPECT_NE(fit.Iterate(100, 1e-10, nullptr), 0);
    EXPECT_EQ(a[1], 0.45);
}

TEST(LevenMarqFit, FreeFlagsAreRecountedBySetterNotByRestart)
{
    DecayData data;
    double a[3] = {4.0, 0.5, 1.0};
    int16_t flags[3] = {1, 1, 1};
    LevenMarqFit fit(a, 3, flags, DecayModel, nullptr, nullptr);
    fit.SetData(&data.x, &data.y, nullptr);
    ASSERT_GT(fit.Iterate(2, 1e-10, nullptr), 0);
    EXPECT_EQ(fit.FreeCount(), 3);
    flags[2] = 0;
    fit.Restart();
    EXPECT_EQ(fit.FreeCount(), -3);
    EXPECT_EQ(fit.SetFreeFlags(flags), 2);
    EXPECT_EQ(fit.FreeCount(), -2);
    EXPECT_EQ(fit.SetFreeFlags(nullptr), 3);
}

TEST(LevenMarqFit, ChangedFlagsAfterRestartFitTheNewFreeSet)
{
    // Fixing a parameter between runs (flags changed, then Restart) fits the
    // remaining free ones; the fixed one keeps its value.
    DecayData data;
    double a[3] = {4.0, 0.5, 1.0};
    int16_t flags[3] = {1, 1, 1};
    LevenMarqFit fit(a, 3, flags, DecayModel, nullptr, nullptr);
    fit.SetData(&data.x, &data.y, nullptr);
    ASSERT_GT(fit.Iterate(2, 1e-10, nullptr), 0);
    a[2] = 1.0;
    flags[2] = 0;
    fit.Restart();
    EXPECT_GT(fit.Iterate(200, 1e-12, nullptr), 0);
    EXPECT_EQ(a[2], 1.0);
    EXPECT_NEAR(a[0], 5.0, 1e-7);
    EXPECT_NEAR(a[1], 0.3, 1e-7);
    EXPECT_EQ(fit.FreeCount(), 2);
}

TEST(LevenMarqFit, UserFunctionBlockIsBoundAndRebound)
{
    DecayData data;
    double values[3] = {4.0, 0.5, 0.5};
    int16_t flags[3] = {1, 1, 1};
    int callsLeft = 1000000;
    UserFunctionParams fn{values, flags, 3, &callsLeft};
    LevenMarqFit fit(fn, DecayModel, nullptr);
    fit.SetData(&data.x, &data.y, nullptr);
    EXPECT_GT(fit.Iterate(200, 1e-10, nullptr), 0);
    EXPECT_LT(callsLeft, 1000000);  // the evaluation block reached the model
    EXPECT_NEAR(values[1], 0.3, 1e-7);

    // A reloaded model with one parameter fewer gets a workspace of its size.
    double line[2] = {0.0, 0.0};
    int16_t lineFlags[2] = {1, 1};
    Arry ly = FitVector(FitRamp(20, 2.0));  // y = 2 + x
    fit.Rebind(UserFunctionParams{line, lineFlags, 2, nullptr}, LineModel, nullptr);
    EXPECT_EQ(fit.Count(), 2);
    EXPECT_EQ(fit.FreeCount(), -2);
    fit.SetData(&data.x, &ly, nullptr);
    EXPECT_EQ(fit.Iterate(10, 1e-10, nullptr), 10);
    EXPECT_NEAR(line[0], 2.0, 1e-9);
    EXPECT_NEAR(line[1], 1.0, 1e-9);
}

TEST(LevenMarqFit, ShortOrWronglyTypedDataIsRefused)
{
    Arry x = FitVector(FitRamp(5));
    Arry y4 = FitVector(FitRamp(4));
    Arry y5 = FitVector(FitRamp(5));
    Arry w3 = FitVector({1, 1, 1});
    Arry ints;
    ints.Init1D(ArryElemType::Int, 5);
    double a[2] = {0, 0};
    LevenMarqFit fit(a, 2, nullptr, LineModel, nullptr, nullptr);
    EXPECT_THROW(fit.SetData(&x, &y4, nullptr), ArryError);
    EXPECT_THROW(fit.SetData(&x, &y5, &w3), ArryError);
    EXPECT_THROW(fit.SetData(&x, &ints, nullptr), ArryError);
    EXPECT_THROW(LevenMarqFit(a, -1, nullptr, LineModel, nullptr, nullptr), ArryError);
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

namespace {

// The fit window's engine in small: a point whose model value is not a
// finite number is skipped.
class SkippingFit : public LevenMarqFit {
public:
    using LevenMarqFit::LevenMarqFit;
    FitPointCode NextPoint(double* value, double* derivatives, const double* params, double* weight2) override
    {
        const FitPointCode code = LevenMarqFit::NextPoint(value, derivatives, params, weight2);
        if ((code == FitPointPlain || code == FitPointWeighted) && !std::isfinite(*value))
            return FitPointSkipped;
        return code;
    }
};

// y = a·x, which cannot be evaluated at x = 5 once a passes 1.5: with user
// data an exponential overflows there, without it a square root leaves its
// domain.
void EdgeModel(double x, const double* a, double* value, double* d, int, void* user)
{
    *value -= a[0] * x;
    if (x == 5.0 && a[0] > 1.5)
        *value -= user ? a[0] * std::exp(1000.0 * a[0]) : std::sqrt(1.5 - a[0]);
    d[0] = x;
}

}  // namespace

// A trial that loses a point is compared on the points both count when the
// model's domain took it, so that the boundary moves over the point; one
// that lost it to an overflow is refused, and a run that ends on such a
// refusal says so.
TEST(LevenMarqFit, APointLostToTheDomainMovesTheBoundaryOneLostToAnOverflowStopsTheRun)
{
    Arry x = FitVector({1, 2, 3, 4, 5});
    Arry y = FitVector({2, 4, 6, 8, 10});
    double a[1] = {1.0};
    SkippingFit domain(a, 1, nullptr, EdgeModel, nullptr, nullptr);
    domain.SetHoldWithoutInfluence(true);
    domain.SetData(&x, &y, nullptr);
    EXPECT_GT(domain.Iterate(50, 1e-10, nullptr), 0);
    EXPECT_NEAR(a[0], 2.0, 1e-9);
    EXPECT_EQ(domain.PointCount(), 4u);

    a[0] = 1.0;
    int marker = 0;
    SkippingFit overflow(a, 1, nullptr, EdgeModel, nullptr, &marker);
    overflow.SetHoldWithoutInfluence(true);
    overflow.SetData(&x, &y, nullptr);
    try {
        (void)overflow.Iterate(1, 1e-10, nullptr);
        ADD_FAILURE() << "the refused trial was not told";
    } catch (const MathError& e) {
        EXPECT_STREQ(e.What(), kPointsLostText);
    }
    EXPECT_EQ(a[0], 1.0);
    EXPECT_EQ(overflow.ChiSquare(0), 1 + 4 + 9 + 16 + 25);
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

namespace {

// A residual of infinity at every point: no chi-square is ever finite.
void InfiniteModel(double, const double*, double* value, double* d, int count, void*)
{
    *value = HUGE_VAL;
    for (int i = 0; i < count; ++i)
        d[i] = 1.0;
}

}  // namespace

// A best chi-square of +inf compares as no trial: the run fails as one of
// NaN does, with the start values.
TEST(LevenMarqFit, AnInfiniteChiSquareIsNeverASuccess)
{
    Arry x = FitVector({0, 1, 2, 3});
    Arry y = FitVector({1, 2, 3, 4});
    double a[2] = {1.0, 1.0};
    LevenMarqFit fit(a, 2, nullptr, InfiniteModel, nullptr, nullptr);
    fit.SetData(&x, &y, nullptr);
    EXPECT_EQ(fit.Iterate(20, 1e-8, nullptr), -20);
    EXPECT_EQ(a[0], 1.0);
    EXPECT_EQ(a[1], 1.0);
}

// Levels of 3e-170 with a little scatter: the residuals of the fitted level
// are near 1e-171 and their squares underflow to 0. That is no perfect fit:
// the run goes on to the mean as a fit of data near 1 would, and the
// chi-square it gives is that of the data (exactly 0 only for a model
// through every point).
TEST(LevenMarqFit, AChiSquareThatUnderflowsIsNoPerfectFit)
{
    const double unit = 1e-170;
    const std::vector<double> levels = {3.0, 3.1, 2.9, 3.05};
    std::vector<double> ys;
    for (double v : levels)
        ys.push_back(v * unit);
    Arry x = FitVector({0, 1, 2, 3});
    Arry y = FitVector(ys);
    double a[2] = {1.0, 0.0};
    int16_t flags[2] = {1, 0};
    LevenMarqFit fit(a, 2, flags, LineModel, nullptr, nullptr);
    fit.SetData(&x, &y, nullptr);
    const int n = fit.Iterate(30, 1e-10, nullptr);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 30);
    const double mean = 3.0125 * unit;
    EXPECT_NEAR(a[0], mean, 1e-9 * mean);
    // The chi-square itself is below the least double: 0 as a number, but
    // the run knew it was not.
    EXPECT_EQ(fit.ChiSquare(0), 0.0);
    EXPECT_GT(fit.ScaledChiSquare(), 0.0);
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

namespace {

// y = a0·exp(-a1·x) + a2 with derivatives of the wrong sign, as a model
// with a slip in them gives: every step of the damped system points away
// from the minimum, however small the damping makes it.
void UphillDecayModel(double x, const double* a, double* value, double* d, int count, void* user)
{
    DecayModel(x, a, value, d, count, user);
    for (int i = 0; i < count; ++i)
        d[i] = -d[i];
}

}  // namespace

// From a start where no step makes the chi-square smaller the run raises
// the damping to its limit, or uses up its iterations, and fails: a
// negative count, the start values, and with holding on the reason. It
// never ends as converged at the start values.
TEST(LevenMarqFit, ARunWithoutAStepFailsAndSaysSo)
{
    DecayData data;
    const double start[3] = {4.0, 0.5, 0.5};
    for (int maxIter : {20, 1000}) {
        for (bool hold : {false, true}) {
            SCOPED_TRACE(testing::Message() << maxIter << (hold ? " holding" : ""));
            double a[3] = {start[0], start[1], start[2]};
            LevenMarqFit fit(a, 3, nullptr, UphillDecayModel, nullptr, nullptr);
            fit.SetData(&data.x, &data.y, nullptr);
            fit.SetHoldWithoutInfluence(hold);
            int n = 0;
            std::string error;
            try {
                n = fit.Iterate(maxIter, 1e-8, nullptr);
            } catch (const MathError& e) {
                error = e.What();
                n = fit.Iterations();
            }
            EXPECT_TRUE(fit.NoStepTaken());
            // At the iteration limit, or at the damping's limit before it.
            EXPECT_EQ(n, maxIter == 20 ? -20 : -104);
            EXPECT_EQ(error, hold ? kNoStepText : "");
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(a[i], start[i]) << i;
            // The chi-square is that of the start.
            double chi = 0.0;
            for (uint32_t i = 0; i < 20; ++i) {
                const double r = data.y.GetDouble1D(i) - Decay(i, start);
                chi += r * r;
            }
            EXPECT_NEAR(fit.ChiSquare(0), chi, 1e-12 * chi);
        }
    }
}

// A run that starts at a minimum converges as it always did: pressed again
// after a fit, or from the fitted values typed into a fresh engine, or
// refined after a restart. A run that took steps keeps its count.
TEST(LevenMarqFit, ARunFromAMinimumConvergesWithoutAStep)
{
    DecayData data;
    std::vector<double> ys;
    for (uint32_t i = 0; i < data.y.GetSize1D(); ++i)
        ys.push_back(data.y.GetDouble1D(i) + (i % 3 == 0 ? 0.02 : -0.01));
    Arry noisy = FitVector(ys);
    double a[3] = {4.0, 0.5, 0.5};
    LevenMarqFit fit(a, 3, nullptr, DecayModel, nullptr, nullptr);
    fit.SetData(&data.x, &noisy, nullptr);
    const int first = fit.Iterate(200, 1e-10, nullptr);
    ASSERT_GT(first, 3);
    const double fitted[3] = {a[0], a[1], a[2]};
    // Pressed again, and pressed again after a restart.
    EXPECT_GT(fit.Iterate(200, 1e-10, nullptr), 0);
    fit.Restart();
    EXPECT_GT(fit.Iterate(200, 1e-10, nullptr), 0);
    EXPECT_FALSE(fit.NoStepTaken());
    // The same values typed into an engine that never ran.
    double b[3] = {fitted[0], fitted[1], fitted[2]};
    LevenMarqFit fresh(b, 3, nullptr, DecayModel, nullptr, nullptr);
    fresh.SetData(&data.x, &noisy, nullptr);
    const int n = fresh.Iterate(200, 1e-10, nullptr);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 10);
    EXPECT_FALSE(fresh.NoStepTaken());
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(b[i], fitted[i], 1e-9 * std::fabs(fitted[i])) << i;
}

}  // namespace ORV_UNITY_ID
