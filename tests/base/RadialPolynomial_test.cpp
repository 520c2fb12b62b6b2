#include "base/RadialPolynomial.h"

#include "base/Arry.h"
#include "base/ProgressInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

Arry Axis(uint32_t n, double lo, double hi)
{
    Arry a;
    a.Init1D(ArryElemType::Double, n);
    a.FillLinear(lo, hi);
    return a;
}

double At(const Arry& a, uint32_t i) { return reinterpret_cast<const double*>(a.Data())[i]; }

// The surface written out term by term: a2 + sum a_i r^(i-1).
double Direct(double x, double y, const std::vector<double>& a)
{
    const double r = std::hypot(x - a[0], y - a[1]);
    double v = a[2];
    for (size_t i = 3; i < a.size(); ++i)
        v += a[i] * std::pow(r, double(i - 1));
    return v;
}

// A Double grid (x count by y count, y innermost) of fn(x, y).
template <class F>
Arry Grid(const Arry& xs, const Arry& ys, F fn)
{
    Arry g;
    const int32_t ext[2] = {int32_t(xs.GetSize1D()), int32_t(ys.GetSize1D())};
    g.InitN(ArryElemType::Double, 2, ext);
    double* d = reinterpret_cast<double*>(g.Data());
    for (int32_t i = 0; i < ext[0]; ++i)
        for (int32_t j = 0; j < ext[1]; ++j)
            *d++ = fn(At(xs, i), At(ys, j));
    return g;
}

// Closes itself after a number of iterations as the given button would.
class ClosingProgress : public ProgressInfo {
public:
    ClosingProgress(int steps, int button) : left_(steps), button_(button) {}
    int EnsureWindow() override
    {
        resultCode_ = -3;
        return 1;
    }
    bool IsAborted() override { return left_ <= 0; }
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool SetPosRel(int) override
    {
        if (--left_ <= 0)
            resultCode_ = button_;
        return false;
    }

private:
    int left_;
    int button_;
};

TEST(RadialPolynomial, ValuesMatchTheTermsAndGridIsYInnermost)
{
    const std::vector<double> a{0.3, -0.2, 1000.0, -50.0, 7.0, -0.5};
    const Arry xs = Axis(5, -1.0, 1.0), ys = Axis(3, -0.5, 0.5);
    Arry params;
    params.Init1D(ArryElemType::Double, uint32_t(a.size()));
    for (size_t i = 0; i < a.size(); ++i)
        reinterpret_cast<double*>(params.Data())[i] = a[i];
    Arry out;
    EvalRadialPolynomial(xs, ys, out, params);
    ASSERT_EQ(out.GetDimSize(0), 5u);
    ASSERT_EQ(out.GetDimSize(1), 3u);
    for (uint32_t i = 0; i < 5; ++i)
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_NEAR(At(out, i * 3 + j), Direct(At(xs, i), At(ys, j), a), 1e-9) << i << "," << j;
}

// The model leaves the residual and the derivatives of the value by the
// coefficients; for order 2 the centre derivatives are exact too.
TEST(RadialPolynomial, ModelResidualAndDerivatives)
{
    const std::vector<double> a{0.1, 0.2, 500.0, -30.0};
    double value = 480.0;
    double d[4];
    RadialPolyModel(0.7, -0.4, a.data(), &value, d, 4, nullptr);
    EXPECT_NEAR(value, 480.0 - Direct(0.7, -0.4, a), 1e-12);
    for (int k = 0; k < 4; ++k) {
        std::vector<double> hi = a, lo = a;
        hi[k] += 1e-6;
        lo[k] -= 1e-6;
        const double numeric = (Direct(0.7, -0.4, hi) - Direct(0.7, -0.4, lo)) / 2e-6;
        EXPECT_NEAR(d[k], numeric, 1e-5 * std::max(1.0, std::fabs(numeric))) << "parameter " << k;
    }
    // At the centre itself the centre derivatives are 0, not NaN.
    value = 0.0;
    RadialPolyModel(0.1, 0.2, a.data(), &value, d, 4, nullptr);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 0.0);
}

// Vignetting around an off-centre point is found from the band profiles
// and the non-linear fit: centre and values.
TEST(RadialPolynomial, FitFindsVignettingCentre)
{
    const std::vector<double> truth{0.25, -0.15, 30000.0, -9000.0, 1500.0, -400.0};
    const Arry xs = Axis(120, -1.0, 1.0), ys = Axis(80, -80.0 / 120, 80.0 / 120);
    const Arry samples = Grid(xs, ys, [&](double x, double y) { return Direct(x, y, truth); });
    Arry params;
    EXPECT_EQ(FitRadialPolynomial(xs, ys, samples, params, 4, 0, nullptr), nullptr);
    ASSERT_EQ(params.GetSize1D(), 6u);
    const double* a = reinterpret_cast<const double*>(params.Data());
    EXPECT_NEAR(a[0], 0.25, 1e-3);
    EXPECT_NEAR(a[1], -0.15, 1e-3);
    Arry fitted;
    EvalRadialPolynomial(xs, ys, fitted, params);
    const double* f = reinterpret_cast<const double*>(fitted.Data());
    const double* s = reinterpret_cast<const double*>(samples.Data());
    for (uint32_t k = 0; k < 120 * 80; ++k)
        ASSERT_NEAR(f[k], s[k], 1.0) << k;
}

// Skipped samples (NaN) do not disturb the fit; nothing usable is a failure.
TEST(RadialPolynomial, RejectedSamples)
{
    const std::vector<double> truth{0.0, 0.1, 20000.0, -5000.0};
    const Arry xs = Axis(60, -1.0, 1.0), ys = Axis(40, -40.0 / 60, 40.0 / 60);
    int k = 0;
    const Arry holes = Grid(xs, ys, [&](double x, double y) {
        return (k++ % 7) == 0 ? std::numeric_limits<double>::quiet_NaN() : Direct(x, y, truth);
    });
    Arry params;
    EXPECT_EQ(FitRadialPolynomial(xs, ys, holes, params, 2, 0, nullptr), nullptr);
    EXPECT_NEAR(reinterpret_cast<const double*>(params.Data())[1], 0.1, 1e-3);

    const Arry none = Grid(xs, ys, [](double, double) { return std::numeric_limits<double>::quiet_NaN(); });
    EXPECT_STREQ(FitRadialPolynomial(xs, ys, none, params, 2, 0, nullptr), kRadialFitFailed);
    // Axes shorter than the grid are a failure, not a read past their end.
    const Arry shortX = Axis(30, -1.0, 1.0);
    EXPECT_STREQ(FitRadialPolynomial(shortX, ys, holes, params, 2, 0, nullptr), kRadialFitFailed);
}

// Closing the progress window: "&Abbrechen" (2) gives the empty text, "&Ok"
// (1) keeps the best parameters found so far without a message.
TEST(RadialPolynomial, ProgressClosedByButton)
{
    const std::vector<double> truth{0.4, -0.3, 30000.0, -9000.0, 1500.0, -400.0};
    const Arry xs = Axis(90, -1.0, 1.0), ys = Axis(60, -60.0 / 90, 60.0 / 90);
    const Arry samples = Grid(xs, ys, [&](double x, double y) { return Direct(x, y, truth); });
    Arry params;
    ClosingProgress cancel(1, 2);
    const char* text = FitRadialPolynomial(xs, ys, samples, params, 4, 0, &cancel);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    ClosingProgress ok(1, 1);
    EXPECT_EQ(FitRadialPolynomial(xs, ys, samples, params, 4, 0, &ok), nullptr);
    EXPECT_EQ(params.GetSize1D(), 6u);
    EXPECT_TRUE(std::isfinite(reinterpret_cast<const double*>(params.Data())[2]));
}

} // namespace

}  // namespace ORV_UNITY_ID
