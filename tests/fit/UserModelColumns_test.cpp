// A user-defined model evaluated over all points at once gives the numbers
// of its point-by-point evaluation to the bit: values and forward or
// symmetric derivatives, whole fits, and functions that may not run over an
// array (a built-in of several arguments) stay point by point.
#include "fit/UserModelColumns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FitTestSupport.h"
#include "base/LevenMarqFit.h"
#include "fit/FitModel.h"
#include "fit/FitModelFunctions.h"
#include "script/UserFunction.h"

namespace ORV_UNITY_ID {

namespace {

// Compares the bytes because == would treat 0.0 and -0.0 as equal and a NaN as different from
// itself.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Two blended peaks on a sloping sky with a little noise, and one point
// without a measured value.
std::vector<double> PeakData(const std::vector<double>& x)
{
    std::vector<double> y;
    unsigned seed = 12345;
    for (double v : x) {
        // The unsigned arithmetic wraps by definition, so the fixed seed gives the same noise in
        // every run. The noise lies between -0.5 and 0.499 and is scaled by 0.3 below.
        seed = seed * 1103515245u + 12345u;
        const double noise = ((seed >> 8) % 1000) / 1000.0 - 0.5;
        const double peaks =
            40.0 * std::exp(-std::pow((v - 4.2) / 1.1, 2)) + 15.0 * std::exp(-std::pow((v - 6.0) / 0.8, 2));
        y.push_back(peaks + 3.0 + 0.4 * v + 0.3 * noise);
    }
    // Needs at least eight x values, as the index isn't checked.
    y[7] = std::nan("");
    return y;
}

struct ColumnCase {
    const char* name;
    const char* text;
};

// These texts use only operators and functions of one argument, which can run over a whole column.
// The last one has a parameter that is tiny but not zero, where both evaluations must choose the
// same step for the difference.
const ColumnCase kColumnCases[] = {
    {"gauss on a slope",
     "Var Amp=30, Pos=4, Wid=1, Sky=2, Slope=0.5; y = Amp*exp(-sqr((x - Pos)/Wid)) + Sky + Slope*x"},
    {"square root and log", "Var p1=2, p2=1, p3=0.5; y = p1*sqrt(x + 1) + p2*ln(x + 2) - p3/(x + 3)"},
    {"power and comparison", "Var q1=1.5, q2=0.1; y = q1*x**1.2 + q2*(x > 5)"},
    {"parameter near zero", "Var r1=1e-120, r2=2; y = r1*x + r2"},
};

}  // namespace

TEST(UserModelColumns, EveryValueAndDerivativeIsThePointwiseOne)
{
    // The points are 0.002 apart. Point 2750 is exactly 5, the edge of the comparison x > 5, and
    // the negative start gives the power a negative base.
    const std::vector<double> x = FitTestRamp(-0.5, 9.5, 5001);
    for (const ColumnCase& c : kColumnCases) {
        for (bool symmetric : {false, true}) {
            FitModel model(c.text);
            ASSERT_EQ(model.Function().Code().Error(), "") << c.name;
            UserFunctionCode& code = model.Function().Code();
            double* params = model.Values();
            const int n = model.Count();
            UserModelColumns columns;
            ASSERT_TRUE(columns.Fill(code, x, params, n, symmetric)) << c.name;
            std::vector<double> d(static_cast<size_t>(n));
            for (size_t i = 0; i < x.size(); ++i) {
                // The point function reads the measured value here and replaces it by measured
                // minus model, so starting from 0 yields 0 - f(x).
                double value = 0.0;
                (symmetric ? UserModelPointSymmetric : UserModelPoint)(x[i], params, &value, d.data(), n, &code);
                // The column holds f(x) itself. It is subtracted from 0.0 rather than negated,
                // since for f = 0 a negation would give -0.0, which has other bits than the point
                // function's result.
                ASSERT_TRUE(SameBits(value, 0.0 - columns.Value(static_cast<uint32_t>(i)))) << c.name << " x=" << x[i];
                for (int k = 0; k < n; ++k)
                    ASSERT_TRUE(SameBits(d[static_cast<size_t>(k)], columns.Derivative(k, static_cast<uint32_t>(i))))
                        << c.name << " k=" << k << " x=" << x[i] << (symmetric ? " symmetric" : "");
            }
        }
    }
}

TEST(UserModelColumns, AFitMakesTheSameStepsAsThePointwiseEngine)
{
    const std::vector<double> xs = FitTestRamp(0, 10, 400);
    Arry x = FitTestVector(xs);
    Arry y = FitTestVector(PeakData(xs));
    const char* text = "Var Amp=30, Pos=4, Wid=1, Sky=2, Slope=0.5; y = Amp*exp(-sqr((x - Pos)/Wid)) + Sky + Slope*x";
    // Few iterations and no convergence: the run ends on its count.
    FitModel model(text);
    EXPECT_EQ(model.Fit(6, x, y, nullptr, 1e-300), 6);

    // The reference passes UserModelPoint straight to the engine, with a flag of 1 for every
    // parameter, the setting a compiled user function gets in its model. The engine works on the
    // model's own values, so the result is read from there afterwards.
    FitModel reference(text);
    std::vector<int16_t> flags(static_cast<size_t>(reference.Count()), 1);
    LevenMarqFit pointwise(reference.Values(), reference.Count(), flags.data(), UserModelPoint, nullptr,
                           &reference.Function().Code());
    pointwise.SetData(&x, &y, nullptr);
    EXPECT_EQ(pointwise.Iterate(6, 1e-300, nullptr), 6);
    // One differing bit in a derivative would carry on through the six iterations, so equal final
    // parameters and chi-square also vouch for the steps between.
    for (int k = 0; k < model.Count(); ++k)
        EXPECT_TRUE(SameBits(model.Values()[k], reference.Values()[k])) << k;
    EXPECT_TRUE(SameBits(model.ChiSquare(), pointwise.ChiSquare(0)));
}

TEST(UserModelColumns, AFunctionOverTheWholeArrayStaysPointByPoint)
{
    // MAX takes several arguments, so it can't be handed the whole column in place of a single x.
    // Fill must refuse and leave the columns not ready.
    FitModel model("Var a=1; y = a*x + MAX(x, 2)");
    ASSERT_EQ(model.Function().Code().Error(), "");
    UserModelColumns columns;
    const std::vector<double> x = {1, 2, 3};
    EXPECT_FALSE(columns.Fill(model.Function().Code(), x, model.Values(), model.Count(), false));
    EXPECT_FALSE(columns.Ready());
    // Fitted point by point.
    Arry xa = FitTestVector({1, 2, 3, 4});
    // These values are exact for a = 2: MAX(x, 2) is 2, 2, 3, 4, and adding 2*x gives 4, 6, 9, 12.
    // The fit can reach them only if MAX is taken at each point.
    Arry ya = FitTestVector({4, 6, 9, 12});
    EXPECT_GT(model.Fit(50, xa, ya, nullptr, 1e-10), 0);
    EXPECT_NEAR(model.Values()[0], 2.0, 1e-6);
}

}  // namespace ORV_UNITY_ID
