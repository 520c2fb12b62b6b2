// Running filters along 1-D arrays: the moving average, window medians and
// means with shrinking ends, and the polynomial baselines that reproduce a
// polynomial exactly.
#include "base/RunningFilterArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ArryTestUtil.h"
#include "base/Errors.h"

namespace ORV_UNITY_ID {

using namespace arry_test;

namespace {

std::vector<double> Smooth(const std::vector<double>& y, int kind, int width, int order, int extra,
                        const std::vector<double>* x = nullptr)
{
    Arry data = Dbl(y), result;
    Arry xa;
    if (x)
        xa = Dbl(*x);
    RunningFilterArray(data, result, kind, width, order, extra, x ? &xa : nullptr);
    return Values(result);
}

TEST(RunningFilterArray, TrailingMovingAverage)
{
    EXPECT_EQ(Smooth({1, 2, 3, 4, 5}, 2, 3, 0, 0), (std::vector<double>{1, 1.5, 2, 3, 4}));
}

TEST(RunningFilterArray, MedianAndMeanWindowsShrinkAtTheEnds)
{
    const std::vector<double> y{9, 1, 5, 100, 3, 7, 2};
    // Width 5: half-width 2, shrinking to 1 and 0 at the ends.
    EXPECT_EQ(Smooth(y, 0, 5, 0, 0), (std::vector<double>{9, 5, 5, 5, 5, 3, 2}));
    EXPECT_EQ(Smooth(y, 1, 3, 0, 0), (std::vector<double>{9, 5, 106.0 / 3, 36, 110.0 / 3, 4, 2}));
    EXPECT_EQ(Smooth(y, 3, 5, 0, 0), y);
    // A width below 2 still takes one neighbour on each side.
    EXPECT_EQ(Smooth(y, 0, 0, 0, 0), (std::vector<double>{9, 5, 5, 5, 7, 3, 2}));
}

// A polynomial of the baseline's order is its own baseline: the residuals
// vanish and every kind returns the data, locally widened or not. Next to the
// ends the window of 3 points allows order 1 only; the ends stay.
TEST(RunningFilterArray, BaselineReproducesPolynomials)
{
    std::vector<double> x(15), y(15);
    for (int i = 0; i < 15; ++i) {
        x[i] = 0.5 * i * i / 10.0 + i;
        y[i] = 2 - 0.5 * x[i] + 0.25 * x[i] * x[i];
    }
    for (int kind : {0, 1, 3}) {
        for (int extra : {0, 2}) {
            const std::vector<double> got = Smooth(y, kind, 5, 2, extra, &x);
            for (int i = 2; i < 13; ++i)
                EXPECT_NEAR(got[i], y[i], 1e-9) << kind << " " << extra << " " << i;
            EXPECT_EQ(got[0], y[0]);
            EXPECT_EQ(got[14], y[14]);
        }
    }
    // Too few points for the window: one global fit, still exact.
    const std::vector<double> few(y.begin(), y.begin() + 5), fewX(x.begin(), x.begin() + 5);
    const std::vector<double> got = Smooth(few, 3, 5, 2, 1, &fewX);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(got[i], few[i], 1e-9);
}

// Savitzky-Golay of order 2 over 5 points: the classic weights
// (-3, 12, 17, 12, -3)/35 at the inner positions.
TEST(RunningFilterArray, SavitzkyGolayWeights)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> y(12);
    for (double& v : y)
        v = u(rng);
    const std::vector<double> got = Smooth(y, 3, 5, 2, 0);
    for (int j = 2; j < 10; ++j) {
        const double want = (-3 * y[j - 2] + 12 * y[j - 1] + 17 * y[j] + 12 * y[j + 1] - 3 * y[j + 2]) / 35;
        EXPECT_NEAR(got[j], want, 1e-12) << j;
    }
    // At j = 1 the window of 3 points allows order 1: the line's centre is the mean.
    EXPECT_NEAR(got[1], (y[0] + y[1] + y[2]) / 3, 1e-12);
    EXPECT_EQ(got[0], y[0]);
}

TEST(RunningFilterArray, TwoDimensionalDataAreRefused)
{
    Arry data = Make(ArryElemType::Double, {2, 3}, {1, 2, 3, 4, 5, 6}), result;
    EXPECT_THROW(RunningFilterArray(data, result, 0, 3, 0, 0, nullptr), ArryError);
}

}  // namespace

}  // namespace ORV_UNITY_ID
