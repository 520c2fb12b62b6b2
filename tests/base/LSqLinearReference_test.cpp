// The power series fitted by the linear engine, as the fit window's
// polynomial fits it (every coefficient free), against NIST's linear
// reference problems: their data and certified values (Norris, Pontius,
// Filip and Wampler 1-5; Wampler 1 and 2 are exact polynomials, whose data
// are made here by their formulas), the certified values checked once by
// exact rational arithmetic on the same data. Longley has six predictors
// and no power series; it is left out. And on well-conditioned data the
// answer is that of the normal equations within rounding.
#include "base/LSqLinearFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "FitTestData.h"

namespace ORV_UNITY_ID {

namespace {

const std::vector<double> kNorrisX = {
    0.2, 337.4, 118.2, 884.6, 10.1, 226.5, 666.3, 996.3, 448.6, 777.0, 558.2, 0.4, 0.6, 775.5, 666.9, 338.0,
    447.5, 11.6, 556.0, 228.1, 995.8, 887.6, 120.2, 0.3, 0.3, 556.8, 339.1, 887.2, 999.0, 779.0, 11.1, 118.3,
    229.2, 669.1, 448.9, 0.5,};
const std::vector<double> kNorrisY = {
    0.1, 338.8, 118.1, 888.0, 9.2, 228.1, 668.5, 998.5, 449.1, 778.9, 559.2, 0.3, 0.1, 778.1, 668.8, 339.3,
    448.9, 10.8, 557.7, 228.3, 998.0, 888.8, 119.6, 0.3, 0.6, 557.6, 339.3, 888.0, 998.5, 778.9, 10.2, 117.6,
    228.9, 668.4, 449.2, 0.2,};
const std::vector<double> kPontiusY = {
    0.11019, 0.21956, 0.32949, 0.43899, 0.54803, 0.65694, 0.76562, 0.87487, 0.98292, 1.09146, 1.20001,
    1.30822, 1.41599, 1.52399, 1.63194, 1.73947, 1.84646, 1.95392, 2.06128, 2.16844, 0.11052, 0.22018,
    0.32939, 0.43886, 0.54798, 0.65739, 0.76596, 0.87474, 0.983, 1.0915, 1.20004, 1.30818, 1.41613, 1.52408,
    1.63159, 1.73965, 1.84696, 1.95445, 2.06177, 2.16829,};
const std::vector<double> kFilipX = {
    -6.860120914, -4.324130045, -4.358625055, -4.358426747, -6.955852379, -6.661145254, -6.355462942,
    -6.118102026, -7.115148017, -6.815308569, -6.519993057, -6.204119983, -5.853871964, -6.109523091,
    -5.79832982, -5.482672118, -5.171791386, -4.851705903, -4.517126416, -4.143573228, -3.709075441,
    -3.499489089, -6.300769497, -5.953504836, -5.642065153, -5.031376979, -4.680685696, -4.329846955,
    -3.928486195, -8.56735134, -8.363211311, -8.107682739, -7.823908741, -7.522878745, -7.218819279,
    -6.920818754, -6.628932138, -6.323946875, -5.991399828, -8.781464495, -8.663140179, -8.473531488,
    -8.247337057, -7.971428747, -7.676129393, -7.352812702, -7.072065318, -6.774174009, -6.478861916,
    -6.159517513, -6.835647144, -6.53165267, -6.224098421, -5.910094889, -5.598599459, -5.290645224,
    -4.974284616, -4.64454848, -4.290560426, -3.885055584, -3.408378962, -3.13200249, -8.726767166,
    -8.66695597, -8.511026475, -8.165388579, -7.886056648, -7.588043762, -7.283412422, -6.995678626,
    -6.691862621, -6.392544977, -6.067374056, -6.684029655, -6.378719832, -6.065855188, -5.752272167,
    -5.132414673, -4.811352704, -4.098269308, -3.66174277, -3.2644011,};
const std::vector<double> kFilipY = {
    0.8116, 0.9072, 0.9052, 0.9039, 0.8053, 0.8377, 0.8667, 0.8809, 0.7975, 0.8162, 0.8515, 0.8766, 0.8885,
    0.8859, 0.8959, 0.8913, 0.8959, 0.8971, 0.9021, 0.909, 0.9139, 0.9199, 0.8692, 0.8872, 0.89, 0.891,
    0.8977, 0.9035, 0.9078, 0.7675, 0.7705, 0.7713, 0.7736, 0.7775, 0.7841, 0.7971, 0.8329, 0.8641, 0.8804,
    0.7668, 0.7633, 0.7678, 0.7697, 0.77, 0.7749, 0.7796, 0.7897, 0.8131, 0.8498, 0.8741, 0.8061, 0.846,
    0.8751, 0.8856, 0.8919, 0.8934, 0.894, 0.8957, 0.9047, 0.9129, 0.9209, 0.9219, 0.7739, 0.7681, 0.7665,
    0.7703, 0.7702, 0.7761, 0.7809, 0.7961, 0.8253, 0.8602, 0.8809, 0.8301, 0.8664, 0.8834, 0.8898, 0.8964,
    0.8963, 0.9074, 0.9119, 0.9228,};
const std::vector<double> kWampler3Y = {
    760.0, -2042.0, 2111.0, -1684.0, 3888.0, 1858.0, 11379.0, 17560.0, 39287.0, 64382.0, 113159.0, 175108.0,
    273291.0, 400186.0, 581243.0, 811568.0, 1121004.0, 1506550.0, 2002767.0, 2611612.0, 3369180.0,};
const std::vector<double> kWampler4Y = {
    75901.0, -204794.0, 204863.0, -204436.0, 253665.0, -200894.0, 214131.0, -185192.0, 221249.0, -138370.0,
    315911.0, -27644.0, 455253.0, 197434.0, 783995.0, 608816.0, 1370781.0, 1303798.0, 2205519.0, 2408860.0,
    3444321.0,};
const std::vector<double> kWampler5Y = {
    7590001.0, -20479994.0, 20480063.0, -20479636.0, 25231365.0, -20476094.0, 20489331.0, -20460392.0,
    18417449.0, -20413570.0, 20591111.0, -20302844.0, 18651453.0, -20077766.0, 21059195.0, -19666384.0,
    26348481.0, -18971402.0, 22480719.0, -17866340.0, 10958421.0,};

std::vector<double> PontiusX()
{
    std::vector<double> x;
    for (int i = 0; i < 40; ++i)
        x.push_back(150000.0 * (i % 20 + 1));
    return x;
}

std::vector<double> WamplerX()
{
    std::vector<double> x;
    for (int i = 0; i <= 20; ++i)
        x.push_back(i);
    return x;
}

// y = sum of (x·step)^k, k = 0..5: Wampler 1 (step 1) and 2 (step 0.1).
std::vector<double> WamplerExact(double step)
{
    std::vector<double> y;
    for (double x : WamplerX()) {
        double sum = 0.0;
        double p = 1.0;
        for (int k = 0; k <= 5; ++k) {
            sum += p;
            p *= x * step;
        }
        y.push_back(sum);
    }
    return y;
}

struct NistLinearCase {
    const char* name;
    std::vector<double> x, y;
    std::vector<double> certified;
    double residualSum;
    // How close the coefficients come to the certified ones (relative), and
    // the residual sum (relative to it, or absolute where it is 0). Wampler
    // 5's residuals are 2e7 times its coefficients: 1e-7 is their rounding.
    double coefficientTolerance;
    double sumTolerance;
};

std::ostream& operator<<(std::ostream& os, const NistLinearCase& c)
{
    return os << c.name;
}

double ResidualSum(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& a)
{
    // Evaluated in long double: at Filip's and Wampler's scales a double sum
    // of the powers loses the residuals' last digits.
    long double sum = 0.0L;
    for (size_t i = 0; i < x.size(); ++i) {
        long double v = 0.0L;
        for (size_t k = a.size(); k-- > 0;)
            v = v * x[i] + a[k];
        const long double r = y[i] - v;
        sum += r * r;
    }
    return static_cast<double>(sum);
}

class NistLinearReference : public testing::TestWithParam<NistLinearCase> {};

}  // namespace

TEST_P(NistLinearReference, ThePolynomialReachesTheCertifiedValues)
{
    const NistLinearCase& c = GetParam();
    for (const bool asTheFitWindow : {false, true}) {
        SCOPED_TRACE(asTheFitWindow);
        std::vector<double> a(c.certified.size(), 0.0);
        LSqLinearFit fit(a.data(), static_cast<int>(a.size()), nullptr, nullptr);
        fit.SetRefuseUnderdetermined(asTheFitWindow);
        const Arry x = FitVector(c.x);
        const Arry y = FitVector(c.y);
        fit.SetData(&x, &y, nullptr);
        ASSERT_NO_THROW(fit.Solve());
        for (size_t k = 0; k < a.size(); ++k)
            EXPECT_NEAR(a[k], c.certified[k], c.coefficientTolerance * std::fabs(c.certified[k])) << "coefficient " << k;
        const double sum = ResidualSum(c.x, c.y, a);
        EXPECT_NEAR(sum, c.residualSum, c.residualSum > 0.0 ? c.sumTolerance * c.residualSum : c.sumTolerance);
        // The engine's own chi-square says the same.
        EXPECT_NEAR(fit.ChiSquare(0), c.residualSum,
                    c.residualSum > 0.0 ? 10 * c.sumTolerance * c.residualSum + 1e-9 : 1e-12 * ResidualSum(c.x, c.y, std::vector<double>(1, 0.0)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Certified, NistLinearReference,
    testing::Values(
        NistLinearCase{"Norris", kNorrisX, kNorrisY, {-0.262323073774029, 1.00211681802045}, 26.6173985294224,
                       1e-12, 1e-12},
        NistLinearCase{"Pontius", PontiusX(), kPontiusY,
                       {0.673565789473684E-03, 0.732059160401003E-06, -0.316081871345029E-14}, 0.155761768796992E-05,
                       1e-9, 1e-9},
        NistLinearCase{"Filip", kFilipX, kFilipY,
                       {-1467.48961422980, -2772.17959193342, -2316.37108160893, -1127.97394098372, -354.478233703349,
                        -75.1242017393757, -10.8753180355343, -1.06221498588947, -0.670191154593408E-01,
                        -0.246781078275479E-02, -0.402962525080404E-04},
                       0.795851382172941E-03, 1e-6, 1e-6},
        NistLinearCase{"Wampler1", WamplerX(), WamplerExact(1.0), {1, 1, 1, 1, 1, 1}, 0.0, 1e-9, 1e-6},
        NistLinearCase{"Wampler2", WamplerX(), WamplerExact(0.1), {1, 0.1, 0.01, 0.001, 1e-4, 1e-5}, 0.0, 1e-9, 1e-12},
        NistLinearCase{"Wampler3", WamplerX(), kWampler3Y, {1, 1, 1, 1, 1, 1}, 83554268.0, 1e-9, 1e-12},
        NistLinearCase{"Wampler4", WamplerX(), kWampler4Y, {1, 1, 1, 1, 1, 1}, 835542680000.0, 1e-9, 1e-12},
        NistLinearCase{"Wampler5", WamplerX(), kWampler5Y, {1, 1, 1, 1, 1, 1}, 0.835542680000000E+16, 1e-7, 1e-12}),
    [](const testing::TestParamInfo<NistLinearCase>& info) { return std::string(info.param.name); });

namespace {

// The power series through a basis of its own: the normal equations, as
// every fit of the power series was solved before.
void PowersByNormalEquations(double x, double* values, int count)
{
    PowerBasis(x, values, count);
}

}  // namespace

// Well-conditioned data (abscissae around 0, a night's photometry in hours
// from midnight with its scatter, weighted): the answer is that of the
// normal equations to 1e-12 of each coefficient's size.
TEST(NistLinearReference, WellConditionedDataKeepTheNormalEquationsAnswer)
{
    std::vector<double> hours, magnitudes, weights;
    for (int i = 0; i < 48; ++i) {
        const double t = -4.0 + i / 6.0;
        hours.push_back(t);
        magnitudes.push_back(12.4 + 0.05 * t - 0.012 * t * t + 0.0009 * t * t * t + 0.01 * (((i * 17 + 3) % 11) - 5) / 5);
        weights.push_back(1.0 / (0.01 + 0.002 * (i % 4)));
    }
    const Arry x = FitVector(hours);
    const Arry y = FitVector(magnitudes);
    const Arry w = FitVector(weights);
    for (const Arry* weight : {static_cast<const Arry*>(nullptr), &w}) {
        for (int order = 1; order <= 4; ++order) {
            SCOPED_TRACE(order);
            std::vector<double> a(static_cast<size_t>(order) + 1, 0.0);
            std::vector<double> b(a.size(), 0.0);
            LSqLinearFit fit(a.data(), order + 1, nullptr, nullptr);
            LSqLinearFit reference(b.data(), order + 1, nullptr, PowersByNormalEquations);
            fit.SetData(&x, &y, weight);
            reference.SetData(&x, &y, weight);
            fit.Solve();
            reference.Solve();
            for (size_t k = 0; k < a.size(); ++k)
                EXPECT_NEAR(a[k], b[k], 1e-12 * std::max(std::fabs(b[k]), 1e-3)) << k;
            EXPECT_NEAR(fit.ChiSquare(0), reference.ChiSquare(0), 1e-12 * reference.ChiSquare(0));
        }
    }
}

}  // namespace ORV_UNITY_ID
