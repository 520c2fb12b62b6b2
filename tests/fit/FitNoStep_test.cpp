// Fits whose start lies where no step makes the chi-square smaller (a
// sigmoid so steep that its slope and position barely move the model): the
// window's run either reaches the minimum that scipy's least_squares (method
// "lm") reaches from the same start on the same data, or answers 0 and says
// that no step helped, with the start values kept. It never reports the
// start values as a converged fit.
#include "fit/FitDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FitDocumentSupport.h"
#include "FitTestSupport.h"
#include "base/LevenMarqFit.h"
#include "fit/FitModel.h"

namespace ORV_UNITY_ID {

namespace {

// Gaussian noise of sigma 0.01 (numpy's default_rng, seed 20261217, rounded
// to 6 decimals), one value for each x = -1000, -975, ..., 1000.
const double kNoise[81] = {
    -0.006374, -0.004071, -0.004770, 0.001676,  -0.009190, 0.004565,  -0.002175, -0.001586, 0.006944,
    -0.007574, -0.008083, 0.006014,  -0.000355, 0.024151,  0.011862,  -0.002489, 0.003101,  0.006197,
    -0.008756, 0.014211,  0.022577,  0.009319,  -0.004650, 0.004206,  0.014225,  -0.009904, 0.007333,
    -0.002072, 0.015072,  -0.008793, -0.005626, -0.000355, 0.001530,  0.011707,  -0.016617, -0.002222,
    0.005038,  -0.001153, 0.004398,  -0.005189, 0.009875,  -0.002016, 0.007781,  0.016141,  -0.022635,
    0.000343,  0.010492,  0.023573,  0.017543,  0.003223,  -0.012180, -0.001106, 0.005388,  -0.003994,
    0.001055,  0.005421,  -0.010362, -0.016096, 0.000618,  0.011381,  -0.007892, 0.004083,  0.021477,
    0.006825,  0.010805,  -0.007130, -0.004312, -0.002543, 0.000187,  -0.014348, 0.000571,  -0.014206,
    0.010180,  0.006625,  0.003301,  -0.005832, -0.004559, 0.003001,  -0.006760, 0.015717,  -0.009518};

// A step from 5 down to 0 around x = 100, measured every 25 from -limit to
// limit: y = 5/(1 + exp(0.02(x - 100))) plus the noise of each x.
struct StepData {
    explicit StepData(int limit)
    {
        for (int x = -limit; x <= limit; x += 25) {
            xs.push_back(x);
            ys.push_back(5.0 / (1.0 + std::exp(0.02 * (x - 100.0))) + kNoise[(x + 1000) / 25]);
        }
    }
    std::vector<double> xs, ys;
};

const char kSigmoid[] = "Var pa=4, pb=2, pc=0; y = pa/(1+exp(pb*(x-pc)))";

struct NoStepCase {
    const char* name;
    const char* text;  // the user-defined model
    int limit;         // the data run from -limit to limit
    std::vector<double> start;
    int iterations;
    double lmChiSquare;  // scipy least_squares(method="lm") from the start
};

std::ostream& operator<<(std::ostream& os, const NoStepCase& c)
{
    return os << c.name;
}

class FitWithoutAStep : public testing::TestWithParam<NoStepCase> {};

}  // namespace

TEST_P(FitWithoutAStep, ReachesTheReferenceOrSaysNoStepHelped)
{
    const NoStepCase& c = GetParam();
    const StepData data(c.limit);
    FitDocumentRig rig;
    rig.SetData(data.xs, data.ys);
    rig.doc.SetModel(std::make_unique<FitModel>(c.text));
    FitModel& model = *rig.doc.Model();
    ASSERT_EQ(model.Count(), static_cast<int32_t>(c.start.size()));
    std::copy(c.start.begin(), c.start.end(), model.Values());
    model.MarkRestart();
    const int32_t result = rig.doc.RunFit(c.iterations, true, 1e-8);
    const double chi = model.ChiSquare();
    if (result > 0) {
        // A fit that answers its iterations has reached the minimum.
        EXPECT_TRUE(rig.questions.errors.empty()) << rig.questions.errors.front();
        EXPECT_LT(std::fabs(chi - c.lmChiSquare), 0.01 * c.lmChiSquare) << "chi-square " << chi;
        return;
    }
    // Otherwise the run failed, said why, and kept the start values.
    EXPECT_EQ(result, 0);
    ASSERT_EQ(rig.questions.errors.size(), 1u);
    EXPECT_EQ(rig.questions.errors.front(), std::string("Fehler bei der Kurvenanpassung!|") + kNoStepText);
    for (size_t i = 0; i < c.start.size(); ++i)
        EXPECT_EQ(model.Values()[i], c.start[i]) << i;
    // The chi-square shown is that of the start values.
    const std::vector<double> f = FitTestCurve(model, data.xs);
    double sum = 0.0;
    for (size_t i = 0; i < f.size(); ++i)
        sum += (data.ys[i] - f[i]) * (data.ys[i] - f[i]);
    EXPECT_NEAR(chi, sum, 1e-9 * sum);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitWithoutAStep,
    testing::Values(NoStepCase{"ASteepSigmoid", kSigmoid, 300, {4, 2, 0}, 200, 53.07255973642007},
                    NoStepCase{"ASteeperSigmoidWithin50", kSigmoid, 1000, {4, 10, 0}, 50, 53.142034285779815},
                    NoStepCase{"ASteeperSigmoidWithin500", kSigmoid, 1000, {4, 10, 0}, 500, 53.142034285779815}),
    [](const testing::TestParamInfo<NoStepCase>& info) { return std::string(info.param.name); });

// Data that a model gives exactly, fitted from the values that made them:
// no step can make residuals at the rounding level smaller, and that is a
// fit, not a failure.
TEST(FitWithoutAStepAtTheMinimum, ExactDataFromTheirOwnValuesAreAFit)
{
    const char* models[] = {"Var a=2, b=0.5; y = a*exp(-b*x)", "Var a=100, b=0.3, d=0.7; y = a*exp(-b*x) + d",
                            kSigmoid};
    for (const char* text : models) {
        SCOPED_TRACE(text);
        FitDocumentRig rig;
        auto model = std::make_unique<FitModel>(text);
        const std::vector<double> x = FitTestRamp(-3.0, 9.5, 26);
        rig.SetData(x, FitTestCurve(*model, x));
        std::vector<double> start(model->Values(), model->Values() + model->Count());
        rig.doc.SetModel(std::move(model));
        FitModel& m = *rig.doc.Model();
        std::copy(start.begin(), start.end(), m.Values());
        m.MarkRestart();
        EXPECT_GT(rig.doc.RunFit(50, true, 1e-10), 0);
        EXPECT_TRUE(rig.questions.errors.empty()) << rig.questions.errors.front();
        for (size_t i = 0; i < start.size(); ++i)
            EXPECT_NEAR(m.Values()[i], start[i], 1e-9 * std::fabs(start[i]) + 1e-12) << i;
    }
}

}  // namespace ORV_UNITY_ID
