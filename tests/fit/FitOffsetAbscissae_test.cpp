// Fits on abscissae far from 0, as users have them: a line on Julian dates
// over one night (plain and weighted), a cubic trend over the years
// 1990..2020, a quadratic over ten units at x = 1e4, a cubic at x = 1000 ..
// 1010, an order-5 response curve over 300..400 nm, an order-4 curve over
// 280..320 K, and the built-in Gauss and Lorentz peaks with their quadratic
// baseline freed over a 16-unit window at 6563. The columns of such models
// are as nearly collinear as those of a flat line at absurd parameters, and
// their parameters are well determined all the same: each run answers
// convergence at the least-squares optimum, computed here independently (a
// centred basis solved in long double, or scipy's values), also when it
// starts there. The built-in polynomial reaches the same optimum.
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
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"

namespace ORV_UNITY_ID {

namespace {

// A fixed scatter pattern of -1 .. 1.
double Scatter(int i)
{
    return (((i * 37 + 11) % 23) - 11) / 11.0;
}

struct OffsetData {
    std::vector<double> x, y, w;  // w empty: unweighted
};

OffsetData LineOnJulianDates(bool weighted)
{
    OffsetData d;
    for (int i = 0; i < 40; ++i) {
        const double jd = 2460297.58 + 0.01 * i;
        d.x.push_back(jd);
        d.y.push_back(12.31 + 0.8 * (jd - 2460297.78) + 0.01 * Scatter(i));
        if (weighted)
            d.w.push_back(1.0 / (0.008 + 0.004 * (i % 3)));
    }
    return d;
}

OffsetData TrendOverYears()
{
    OffsetData d;
    for (int i = 0; i <= 30; ++i) {
        const double u = i - 15.0;
        d.x.push_back(1990.0 + i);
        d.y.push_back(14.2 + 0.03 * u + 0.004 * u * u - 0.0002 * u * u * u + 0.05 * Scatter(i));
    }
    return d;
}

OffsetData QuadraticAt1e4()
{
    OffsetData d;
    for (int i = 0; i <= 20; ++i) {
        const double u = 0.5 * i - 5.0;
        d.x.push_back(1e4 + 0.5 * i);
        d.y.push_back(3.0 + 0.5 * u - 0.08 * u * u + 0.02 * Scatter(i));
    }
    return d;
}

OffsetData CubicAt1000()
{
    OffsetData d;
    for (int i = 0; i <= 40; ++i) {
        const double u = 0.25 * i - 5.0;
        d.x.push_back(1000.0 + 0.25 * i);
        d.y.push_back(2.0 - 0.3 * u + 0.05 * u * u + 0.01 * u * u * u + 0.01 * Scatter(i));
    }
    return d;
}

// A detector's response over wavelengths in nm, weighted by its noise.
OffsetData ResponseOverWavelengths()
{
    OffsetData d;
    for (int i = 0; i <= 50; ++i) {
        const double nm = 300.0 + 2.0 * i;
        const double c = (nm - 365.0) / 38.0;
        d.x.push_back(nm);
        d.y.push_back(0.15 + 0.7 * std::exp(-c * c) + 0.005 * Scatter(i));
        d.w.push_back(1.0 / (0.004 + 0.00005 * (nm - 300.0)));
    }
    return d;
}

// A sensor's resistance over temperatures in K.
OffsetData CurveOverTemperatures()
{
    OffsetData d;
    for (int i = 0; i <= 40; ++i) {
        const double k = 280.0 + i;
        const double u = k - 300.0;
        d.x.push_back(k);
        d.y.push_back(101.3 + 0.39 * u - 6e-4 * u * u + 2e-5 * u * u * u + 3e-7 * u * u * u * u + 0.01 * Scatter(i));
    }
    return d;
}

// A line at 6563 over a 16-unit window, on a sloped and curved continuum.
OffsetData LineAt6563(bool gauss)
{
    OffsetData d;
    for (int i = 0; i <= 80; ++i) {
        const double x = 6555.0 + 0.2 * i;
        const double u = x - 6563.0;
        const double c = (x - 6563.3) / 0.9;
        const double peak = gauss ? 0.65 * std::exp(-c * c) : 0.65 / (1 + c * c);
        d.x.push_back(x);
        d.y.push_back(1.02 - 0.0015 * u + 0.0002 * u * u + peak + 0.004 * Scatter(i));
    }
    return d;
}

// The weighted least-squares polynomial of the given order, computed apart
// from the program: the normal equations of the powers of t = (x - c)/s
// (c the middle, s the half width of the x range) in long double, solved by
// Gaussian elimination with partial pivoting, and the chi-square from them.
struct CentredReference {
    CentredReference(const OffsetData& d, int order)
        : n(static_cast<size_t>(order) + 1), b(n, 0.0L)
    {
        const auto [lo, hi] = std::minmax_element(d.x.begin(), d.x.end());
        c = 0.5L * (static_cast<long double>(*lo) + *hi);
        s = 0.5L * (static_cast<long double>(*hi) - *lo);
        std::vector<std::vector<long double>> m(n, std::vector<long double>(n + 1, 0.0L));
        for (size_t i = 0; i < d.x.size(); ++i) {
            const long double w2 = d.w.empty() ? 1.0L : static_cast<long double>(d.w[i]) * d.w[i];
            const std::vector<long double> p = Powers(d.x[i]);
            for (size_t j = 0; j < n; ++j) {
                for (size_t k = 0; k < n; ++k)
                    m[j][k] += w2 * p[j] * p[k];
                m[j][n] += w2 * p[j] * d.y[i];
            }
        }
        for (size_t col = 0; col < n; ++col) {
            size_t pivot = col;
            for (size_t r = col + 1; r < n; ++r)
                if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
                    pivot = r;
            std::swap(m[col], m[pivot]);
            for (size_t r = col + 1; r < n; ++r) {
                const long double f = m[r][col] / m[col][col];
                for (size_t k = col; k <= n; ++k)
                    m[r][k] -= f * m[col][k];
            }
        }
        for (size_t j = n; j-- > 0;) {
            long double sum = m[j][n];
            for (size_t k = j + 1; k < n; ++k)
                sum -= m[j][k] * b[k];
            b[j] = sum / m[j][j];
        }
        for (size_t i = 0; i < d.x.size(); ++i) {
            const long double r = d.y[i] - Value(d.x[i]);
            chi += static_cast<double>((d.w.empty() ? 1.0L : static_cast<long double>(d.w[i]) * d.w[i]) * r * r);
        }
    }
    std::vector<long double> Powers(double x) const
    {
        std::vector<long double> p(n);
        const long double t = (x - c) / s;
        long double v = 1.0L;
        for (size_t j = 0; j < n; ++j, v *= t)
            p[j] = v;
        return p;
    }
    long double Value(double x) const
    {
        const std::vector<long double> p = Powers(x);
        long double v = 0.0L;
        for (size_t j = 0; j < n; ++j)
            v += b[j] * p[j];
        return v;
    }
    // The coefficient of x^k: sum over j >= k of b_j C(j, k) (-c)^(j - k) / s^j;
    // and the size of its terms, which bounds its rounding.
    long double Coefficient(size_t k, long double* size = nullptr) const
    {
        long double sum = 0.0L;
        long double terms = 0.0L;
        for (size_t j = k; j < n; ++j) {
            long double binomial = 1.0L;
            for (size_t i = 0; i < k; ++i)
                binomial = binomial * static_cast<long double>(j - i) / static_cast<long double>(i + 1);
            const long double term = b[j] * binomial * std::pow(-c, static_cast<long double>(j - k)) /
                                     std::pow(s, static_cast<long double>(j));
            sum += term;
            terms += std::fabs(term);
        }
        if (size)
            *size = terms;
        return sum;
    }
    size_t n;
    long double c = 0.0L, s = 1.0L;
    std::vector<long double> b;
    double chi = 0.0;
};

// The polynomial of the given order as a user types it into the fit window.
std::string UserPolynomial(int order)
{
    static const char* const names[] = {"pa", "pb", "pc", "pd", "pe", "pf"};
    std::string vars = "Var ";
    std::string body = "y = pa";
    std::string power;
    for (int k = 0; k <= order; ++k) {
        vars += std::string(k ? ", " : "") + names[k] + "=0";
        if (k > 0) {
            power += k > 1 ? "*x" : "x";
            body += std::string(" + ") + names[k] + "*" + power;
        }
    }
    return vars + "; " + body;
}

// Presses "Iterieren" while the chi-square falls, as a user does; the last
// press's answer.
int32_t PressUntilSettled(FitDocument& doc)
{
    int32_t result = 0;
    double last = HUGE_VAL;
    for (int press = 0; press < 20; ++press) {
        result = doc.RunFit(500, true, 1e-10);
        if (result <= 0 || !(doc.Model()->ChiSquare() < last))
            break;
        last = doc.Model()->ChiSquare();
    }
    return result;
}

struct OffsetCase {
    const char* name;
    OffsetData (*data)();
    int order;
};

std::ostream& operator<<(std::ostream& os, const OffsetCase& c)
{
    return os << c.name;
}

OffsetData JulianPlain()
{
    return LineOnJulianDates(false);
}

OffsetData JulianWeighted()
{
    return LineOnJulianDates(true);
}

const OffsetCase kOffsetCases[] = {
    {"LineOnJulianDates", JulianPlain, 1},
    {"LineOnJulianDatesWeighted", JulianWeighted, 1},
    {"CubicOverYears", TrendOverYears, 3},
    {"QuadraticAt1e4", QuadraticAt1e4, 2},
    {"CubicAt1000", CubicAt1000, 3},
    {"Order5OverWavelengths", ResponseOverWavelengths, 5},
    {"Order4OverTemperatures", CurveOverTemperatures, 4},
};

class FitOffsetAbscissae : public testing::TestWithParam<OffsetCase> {
protected:
    void SetUp() override
    {
        data = GetParam().data();
        rig.SetData(data.x, data.y);
        if (!data.w.empty())
            rig.doc.SetWeights(FitTestVector(data.w));
    }
    // The fitted curve against the reference at every point, to the given
    // share of the scatter's size.
    void ExpectTheReferenceCurve(const CentredReference& reference, double share)
    {
        const std::vector<double> fitted = FitTestCurve(*rig.doc.Model(), data.x);
        double spread = 0.0;
        for (size_t i = 0; i < data.x.size(); ++i)
            spread = std::max(spread, std::fabs(data.y[i] - static_cast<double>(reference.Value(data.x[i]))));
        for (size_t i = 0; i < data.x.size(); ++i)
            EXPECT_NEAR(fitted[i], static_cast<double>(reference.Value(data.x[i])), share * spread) << "point " << i;
    }
    OffsetData data;
    FitDocumentRig rig;
};

}  // namespace

// The user's model through the Levenberg-Marquardt engine, from a start a
// user types and from the solution itself.
TEST_P(FitOffsetAbscissae, AUserPolynomialConvergesAtTheOptimum)
{
    const CentredReference reference(data, GetParam().order);
    rig.doc.SetModel(std::make_unique<FitModel>(UserPolynomial(GetParam().order).c_str()));
    FitModel& model = *rig.doc.Model();
    ASSERT_EQ(model.Count(), GetParam().order + 1);
    model.Values()[0] = data.y[0];
    model.MarkRestart();
    EXPECT_GT(PressUntilSettled(rig.doc), 0);
    EXPECT_TRUE(rig.questions.errors.empty()) << rig.questions.errors.front();
    EXPECT_NEAR(model.ChiSquare(), reference.chi, 1e-6 * reference.chi);
    ExpectTheReferenceCurve(reference, 1e-3);

    // Started at the solution, the run converges there.
    for (int k = 0; k < model.Count(); ++k)
        model.Values()[k] = static_cast<double>(reference.Coefficient(static_cast<size_t>(k)));
    model.MarkRestart();
    EXPECT_GT(rig.doc.RunFit(500, true, 1e-10), 0);
    EXPECT_TRUE(rig.questions.errors.empty()) << rig.questions.errors.front();
    EXPECT_NEAR(model.ChiSquare(), reference.chi, 1e-6 * reference.chi);
}

// The built-in polynomial through the linear engine (a finished linear fit
// answers -1): its chi-square and coefficients are the reference's, the
// chi-square to the rounding of the powers of x far from 0 (1e-7), the
// coefficients to 1e-9 of the size of the terms they are the sum of.
TEST_P(FitOffsetAbscissae, TheBuiltInPolynomialReachesTheOptimum)
{
    const CentredReference reference(data, GetParam().order);
    rig.doc.SetModel(FitTestModel(FitModelPolynomial, GetParam().order));
    FitModel& model = *rig.doc.Model();
    ASSERT_EQ(model.Count(), GetParam().order + 1);
    EXPECT_EQ(rig.doc.RunFit(500, true, 1e-10), -1);
    EXPECT_TRUE(rig.questions.errors.empty()) << rig.questions.errors.front();
    EXPECT_NEAR(model.ChiSquare(), reference.chi, 1e-7 * reference.chi);
    for (int k = 0; k < model.Count(); ++k) {
        long double size = 0.0L;
        const long double expected = reference.Coefficient(static_cast<size_t>(k), &size);
        EXPECT_NEAR(model.Values()[k], static_cast<double>(expected), 1e-9 * static_cast<double>(size)) << k;
    }
    ExpectTheReferenceCurve(reference, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitOffsetAbscissae, testing::ValuesIn(kOffsetCases),
                         [](const testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.name); });

namespace {

struct PeakCase {
    const char* name;
    int model;  // FitModelGaussPeaks or FitModelLorentzPeaks
    // scipy.optimize.least_squares (method "lm", xtol = ftol = gtol =
    // 1e-15, scipy 1.10.1) on the same data from the start below, computed
    // once: its sum of squares, and its parameters with the baseline in
    // u = x - 6563 (b0 + b1·u + b2·u²), amplitude, position and width.
    double lmChiSquare;
    double centred[6];
};

std::ostream& operator<<(std::ostream& os, const PeakCase& c)
{
    return os << c.name;
}

class FitPeakWithBaseline : public testing::TestWithParam<PeakCase> {};

}  // namespace

TEST_P(FitPeakWithBaseline, ConvergesAtScipysFitFromAStartAndFromItself)
{
    const PeakCase& c = GetParam();
    const bool gauss = c.model == FitModelGaussPeaks;
    const OffsetData data = LineAt6563(gauss);
    FitDocumentRig rig;
    rig.SetData(data.x, data.y);
    rig.doc.SetModel(FitTestModel(c.model, 1));
    FitModel& model = *rig.doc.Model();
    ASSERT_EQ(model.Count(), 6);
    for (int k = 0; k < 3; ++k)
        model.SetFree(k, true);
    const double start[6] = {1, 0, 0, 0.5, 6563, 1};
    std::copy(start, start + 6, model.Values());
    model.MarkRestart();
    EXPECT_GT(PressUntilSettled(rig.doc), 0);
    EXPECT_TRUE(rig.questions.errors.empty()) << rig.questions.errors.front();
    EXPECT_NEAR(model.ChiSquare(), c.lmChiSquare, 1e-6 * c.lmChiSquare);
    // The curve is scipy's at every point.
    const std::vector<double> fitted = FitTestCurve(model, data.x);
    for (size_t i = 0; i < data.x.size(); ++i) {
        const double u = data.x[i] - 6563.0;
        const double w = (data.x[i] - c.centred[4]) / c.centred[5];
        const double peak = gauss ? c.centred[3] * std::exp(-w * w) : c.centred[3] / (1 + w * w);
        EXPECT_NEAR(fitted[i], c.centred[0] + c.centred[1] * u + c.centred[2] * u * u + peak, 1e-5) << "point " << i;
    }
    // Started where it ended, the run converges again.
    model.MarkRestart();
    EXPECT_GT(rig.doc.RunFit(500, true, 1e-10), 0);
    EXPECT_TRUE(rig.questions.errors.empty()) << rig.questions.errors.front();
    EXPECT_NEAR(model.ChiSquare(), c.lmChiSquare, 1e-6 * c.lmChiSquare);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitPeakWithBaseline,
    testing::Values(PeakCase{"Gauss", FitModelGaussPeaks, 0.0004655898149988113,
                             {1.0201676165755107, -0.0014937020587109113, 0.00019710698565076606, 0.649510266129341,
                              6563.300526594925, 0.8994628075804657}},
                    PeakCase{"Lorentz", FitModelLorentzPeaks, 0.0004664093169740652,
                             {1.019981605087342, -0.001495101359338298, 0.00020115396902515713, 0.6493627519970774,
                              6563.300391686346, 0.9010581869101192}}),
    [](const testing::TestParamInfo<PeakCase>& info) { return std::string(info.param.name); });

}  // namespace ORV_UNITY_ID
