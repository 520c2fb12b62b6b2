// NIST StRD nonlinear regression problems fitted as a user would: NIST's
// starting values, "Iterieren" pressed again while the chi-square still
// falls, then the certified parameters to 6 significant digits and the
// certified residual sum of squares to 9. Data and certified values are
// NIST's (Misra1a to Misra1d, DanWood, Rat42, Rat43, MGH10, Eckerle4, MGH09,
// Thurber, BoxBOD, MGH17).
#include "fit/FitModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FitTestSupport.h"
#include "base/Errors.h"
#include "base/LevenMarqFit.h"

namespace ORV_UNITY_ID {

namespace {

// Each x list pairs with its y list by index, so both must keep the same length and order.
const std::vector<double> kMisra1aX = {77.6E0,  114.9E0, 141.1E0, 190.8E0, 239.9E0, 289.0E0, 332.8E0,
                                       378.4E0, 434.8E0, 477.3E0, 536.8E0, 593.1E0, 689.1E0, 760.0E0};
const std::vector<double> kMisra1aY = {10.07E0, 14.73E0, 17.94E0, 23.93E0, 29.61E0, 35.18E0, 40.02E0,
                                       44.82E0, 50.76E0, 55.05E0, 61.01E0, 66.40E0, 75.47E0, 81.78E0};

// The points are 5 apart at the ends and 1.5 apart between 435 and 465, where the narrow peak
// lies.
const std::vector<double> kEckerle4X = {400.0, 405.0, 410.0, 415.0, 420.0, 425.0, 430.0, 435.0, 436.5,
                                        438.0, 439.5, 441.0, 442.5, 444.0, 445.5, 447.0, 448.5, 450.0,
                                        451.5, 453.0, 454.5, 456.0, 457.5, 459.0, 460.5, 462.0, 463.5,
                                        465.0, 470.0, 475.0, 480.0, 485.0, 490.0, 495.0, 500.0};
const std::vector<double> kEckerle4Y = {
    0.0001575, 0.0001699, 0.0002350, 0.0003102, 0.0004917, 0.0008710, 0.0017418, 0.0046400, 0.0065895,
    0.0097302, 0.0149002, 0.0237310, 0.0401683, 0.0712559, 0.1264458, 0.2073413, 0.2902366, 0.3445623,
    0.3698049, 0.3668534, 0.3106727, 0.2078154, 0.1164354, 0.0616764, 0.0337200, 0.0194023, 0.0117831,
    0.0074357, 0.0022732, 0.0008800, 0.0004579, 0.0002345, 0.0001586, 0.0001143, 0.0000710};

// These x values run downwards, from 4 to 0.0625.
const std::vector<double> kMgh09X = {4.000000E+00, 2.000000E+00, 1.000000E+00, 5.000000E-01,
                                     2.500000E-01, 1.670000E-01, 1.250000E-01, 1.000000E-01,
                                     8.330000E-02, 7.140000E-02, 6.250000E-02};
const std::vector<double> kMgh09Y = {1.957000E-01, 1.947000E-01, 1.735000E-01, 1.600000E-01,
                                     8.440000E-02, 6.270000E-02, 4.560000E-02, 3.420000E-02,
                                     3.230000E-02, 2.350000E-02, 2.460000E-02};

const std::vector<double> kThurberX = {-3.067E0, -2.981E0, -2.921E0, -2.912E0, -2.840E0, -2.797E0, -2.702E0,
                                       -2.699E0, -2.633E0, -2.481E0, -2.363E0, -2.322E0, -1.501E0, -1.460E0,
                                       -1.274E0, -1.212E0, -1.100E0, -1.046E0, -0.915E0, -0.714E0, -0.566E0,
                                       -0.545E0, -0.400E0, -0.309E0, -0.109E0, -0.103E0, 0.010E0,  0.119E0,
                                       0.377E0,  0.790E0,  0.963E0,  1.006E0,  1.115E0,  1.572E0,  1.841E0,
                                       2.047E0,  2.200E0};
const std::vector<double> kThurberY = {
    80.574E0,   84.248E0,   87.264E0,   87.195E0,   89.076E0,   89.608E0,   89.868E0,   90.101E0,
    92.405E0,   95.854E0,   100.696E0,  101.060E0,  401.672E0,  390.724E0,  567.534E0,  635.316E0,
    733.054E0,  759.087E0,  894.206E0,  990.785E0,  1090.109E0, 1080.914E0, 1122.643E0, 1178.351E0,
    1260.531E0, 1273.514E0, 1288.339E0, 1327.543E0, 1353.863E0, 1414.509E0, 1425.208E0, 1421.384E0,
    1442.962E0, 1464.350E0, 1468.705E0, 1447.894E0, 1457.628E0};

// Six points for two parameters.
const std::vector<double> kBoxBodX = {1, 2, 3, 5, 7, 10};
const std::vector<double> kBoxBodY = {109, 149, 149, 191, 213, 224};

// Builds the evenly spaced values 0, 10, up to 320. The first point is x = 0, where both
// exponentials of the MGH17 model are 1 whatever their rates.
std::vector<double> Mgh17X()
{
    std::vector<double> x;
    for (int i = 0; i < 33; ++i)
        x.push_back(10.0 * i);
    return x;
}
const std::vector<double> kMgh17X = Mgh17X();
const std::vector<double> kMgh17Y = {
    8.440000E-01, 9.080000E-01, 9.320000E-01, 9.360000E-01, 9.250000E-01, 9.080000E-01, 8.810000E-01,
    8.500000E-01, 8.180000E-01, 7.840000E-01, 7.510000E-01, 7.180000E-01, 6.850000E-01, 6.580000E-01,
    6.280000E-01, 6.030000E-01, 5.800000E-01, 5.580000E-01, 5.380000E-01, 5.220000E-01, 5.060000E-01,
    4.900000E-01, 4.780000E-01, 4.670000E-01, 4.570000E-01, 4.480000E-01, 4.380000E-01, 4.310000E-01,
    4.240000E-01, 4.200000E-01, 4.140000E-01, 4.110000E-01, 4.060000E-01};

// Misra1b, Misra1c and Misra1d share these data.
const std::vector<double> kMisraX = {77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8,
                                     378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};
// Point for point the same numbers as kMisra1aX and kMisra1aY, so the Misra problems differ in
// their model and not in their data.
const std::vector<double> kMisraY = {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02,
                                     44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};
const std::vector<double> kDanWoodX = {1.309, 1.471, 1.490, 1.565, 1.611, 1.680};
const std::vector<double> kDanWoodY = {2.138, 3.421, 3.597, 4.340, 4.882, 5.660};
const std::vector<double> kRat42X = {9, 14, 21, 28, 42, 57, 63, 70, 79};
const std::vector<double> kRat42Y = {8.930, 10.800, 18.590, 22.330, 39.350, 56.110, 61.730, 64.620, 67.080};
const std::vector<double> kRat43X = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const std::vector<double> kRat43Y = {16.08,  33.83,  65.80,  97.20,  191.55, 326.20, 386.87, 520.53,
                                     590.03, 651.92, 724.93, 699.56, 689.96, 637.56, 717.41};
const std::vector<double> kMgh10X = {50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105, 110, 115, 120, 125};
const std::vector<double> kMgh10Y = {34780, 28610, 23650, 19630, 16370, 13720, 11540, 9744,
                                     8261,  7030,  6005,  5147,  4427,  3820,  3307,  2872};

// The zeros after "Var" are placeholders that the tests overwrite. The order of the names fixes
// the index of each parameter, so start and certified lists must follow it.
const char kMisra1bText[] = "Var b1=0, b2=0; y = b1*(1-POW(1+b2*x/2, -2))";
const std::vector<double> kMisra1bCertified = {3.3799746163E+02, 3.9039091287E-04};
const char kMisra1cText[] = "Var b1=0, b2=0; y = b1*(1-POW(1+2*b2*x, -0.5))";
const std::vector<double> kMisra1cCertified = {6.3642725809E+02, 2.0813627256E-04};
const char kMisra1dText[] = "Var b1=0, b2=0; y = b1*b2*x*POW(1+b2*x, -1)";
const std::vector<double> kMisra1dCertified = {4.3736970754E+02, 3.0227324449E-04};
const char kDanWoodText[] = "Var b1=0, b2=0; y = b1*POW(x, b2)";
const std::vector<double> kDanWoodCertified = {7.6886226176E-01, 3.8604055871E+00};
// A logistic curve: b1 is the upper limit, and the middle of the rise lies at x = b2 / b3, about
// 38.9 with the certified values.
const char kRat42Text[] = "Var b1=0, b2=0, b3=0; y = b1/(1+exp(b2-b3*x))";
const std::vector<double> kRat42Certified = {7.2462237576E+01, 2.6180768402E+00, 6.7359200066E-02};
const char kRat43Text[] = "Var b1=0, b2=0, b3=0, b4=0; y = b1/POW(1+exp(b2-b3*x), 1/b4)";
const std::vector<double> kRat43Certified = {6.9964151270E+02, 5.2771253025E+00, 7.5962938329E-01,
                                             1.2792483859E+00};
// The certified b2 / (x + b3) falls from about 15.6 at x = 50 to 13.1 at x = 125. The tiny factor
// b1 and the large exponential balance each other, which couples the parameters strongly.
const char kMgh10Text[] = "Var b1=0, b2=0, b3=0; y = b1*exp(b2/(x+b3))";
const std::vector<double> kMgh10Certified = {5.6096364710E-03, 6.1813463463E+03, 3.4522363462E+02};
// A cubic divided by a cubic, both in nested form. The denominator's constant term is fixed at 1,
// since otherwise a common factor could be moved freely between the two.
const char kThurberText[] = "Var b1=0, b2=0, b3=0, b4=0, b5=0, b6=0, b7=0;"
                            "y = (b1+x*(b2+x*(b3+x*b4)))/(1+x*(b5+x*(b6+x*b7)))";
const std::vector<double> kThurberCertified = {1.2881396800E+03, 1.4910792535E+03, 5.8323836877E+02,
                                               7.5416644291E+01, 9.6629502864E-01, 3.9797285797E-01,
                                               4.9727297349E-02};
// NIST's (b1/b2)·exp(-0.5((x - b3)/b2)²) as A·exp(-((x - x0)/B)²).
const std::vector<double> kEckerle4Certified = {0.3801532200689892, 451.54121844, 5.782481916718166};

const char kBoxBodText[] = "Var b1=0, b2=0; y = b1*(1-exp(-b2*x))";
const std::vector<double> kBoxBodCertified = {2.1380940889E+02, 5.4723748542E-01};
constexpr double kBoxBodRss = 1.1680088766E+03;
// Swapping the pair b2, b4 with the pair b3, b5 gives the same curve, so two parameter sets fit
// equally well. The order of the start values decides which is reached, and it must match the
// order of the certified ones.
const char kMgh17Text[] = "Var b1=0, b2=0, b3=0, b4=0, b5=0; y = b1 + b2*exp(-x*b4) + b3*exp(-x*b5)";
const std::vector<double> kMgh17Certified = {3.7541005211E-01, 1.9358469127E+00, -1.4646871366E+00,
                                             1.2867534640E-02, 2.2122699662E-02};
constexpr double kMgh17Rss = 5.4648946975E-05;

struct NistProblem {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int model;               // built-in model, or 15 with the text
    const char* text;
    // Points to one of the lists above and doesn't own it, so several starts can share the same
    // data.
    const std::vector<double>* x;
    const std::vector<double>* y;
    std::vector<double> start;
    std::vector<double> certified;
    // Certified residual sum of squares, unweighted, in the form that ResidualSum computes.
    double rss;
};

// GoogleTest uses this operator to print a parameter in its messages, which gives the problem's
// name instead of a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const NistProblem& p)
{
    return os << p.name;
}

std::unique_ptr<FitModel> MakeModel(const NistProblem& p)
{
    // Number 15 builds a user function from the text; any other number picks a built-in model, and
    // the text may then be null.
    std::unique_ptr<FitModel> model =
        p.model == 15 ? std::make_unique<FitModel>(p.text) : FitTestModel(p.model);
    // An ASSERT can't be used here because it returns without a value, which a function with a
    // result doesn't allow. A wrong count is therefore reported, but the copy below still runs.
    EXPECT_EQ(model->Count(), static_cast<int32_t>(p.start.size()));
    std::copy(p.start.begin(), p.start.end(), model->Values());
    // Needed after writing through Values(), so that the first fit starts from these numbers.
    model->MarkRestart();
    return model;
}

// Works the sum out from the drawn curve and not from the engine, which makes it an independent
// check on ChiSquare(). It uses the parameters the model holds at the time of the call.
double ResidualSum(FitModel& model, const NistProblem& p)
{
    const std::vector<double> f = FitTestCurve(model, *p.x);
    double sum = 0.0;
    for (size_t i = 0; i < f.size(); ++i)
        sum += ((*p.y)[i] - f[i]) * ((*p.y)[i] - f[i]);
    return sum;
}

// Fits as the user presses "Iterieren" again while the chi-square falls.
void FitLikeAUser(FitModel& model, const NistProblem& p)
{
    Arry x = FitTestVector(*p.x);
    Arry y = FitTestVector(*p.y);
    double last = HUGE_VAL;
    // At most 20 presses of up to 1000 iterations each. An error thrown by Fit leaves the loop at
    // once and reaches the caller, with the model keeping the values it has by then.
    for (int round = 0; round < 20; ++round) {
        model.Fit(1000, x, y, nullptr, 1e-12);
        const double chi = model.ChiSquare();
        // Stops at the first press that brings no gain. The negated form also catches NaN, for
        // which every comparison is false.
        if (!(chi < last))
            break;
        last = chi;
    }
}

// Log relative error: the number of agreeing significant digits.
double Digits(double value, double certified)
{
    // Equal values would give the logarithm of 0, so they count as 16 digits, about the limit of a
    // double.
    if (value == certified)
        return 16.0;
    // For example, 238.942 against 238.94212918 differs by 5.4e-7 of the value, which gives about
    // 6.3 digits. The reference must not be 0. A NaN value gives NaN, which fails the EXPECT_GE
    // checks.
    return -std::log10(std::fabs(value - certified) / std::fabs(certified));
}

class NistStrd : public testing::TestWithParam<NistProblem> {};

}  // namespace

TEST_P(NistStrd, TheTypedDataGiveTheCertifiedResidualSum)
{
    // No fit runs here: the certified parameters go straight into the model, so a failure points
    // to a mistyped number or formula and not to the engine.
    const NistProblem& p = GetParam();
    auto model = MakeModel(p);
    std::copy(p.certified.begin(), p.certified.end(), model->Values());
    // The sum is at its minimum there, so the rounding of the certified parameters affects it only
    // in second order. That is why so many digits can be asked for.
    EXPECT_GE(Digits(ResidualSum(*model, p), p.rss), 9.5);
}

TEST_P(NistStrd, ReachesTheCertifiedValuesFromNistsStart)
{
    const NistProblem& p = GetParam();
    auto model = MakeModel(p);
    FitLikeAUser(*model, p);
    // Parameters are held to fewer digits than the sum, because near the minimum a small shift in
    // a parameter barely changes the sum.
    for (size_t i = 0; i < p.certified.size(); ++i)
        EXPECT_GE(Digits(model->Values()[i], p.certified[i]), 6.0)
            << "b" << i + 1 << " = " << model->Values()[i] << ", certified " << p.certified[i];
    // The sum is checked twice: once recomputed over all the points, once as the engine reports
    // it. If the engine had dropped points, the two could differ.
    EXPECT_GE(Digits(ResidualSum(*model, p), p.rss), 9.0);
    EXPECT_GE(Digits(model->ChiSquare(), p.rss), 9.0);
    // Every point counts in the fit: none was given up to win the sum.
    EXPECT_EQ(model->NonlinearEngine()->PointCount(), p.x->size());
}

// The first starts of MGH09, BoxBOD and MGH17 are missing from this list because they are held to
// other expectations in the tests below. The function at the end names each case after its problem
// instead of numbering it.
INSTANTIATE_TEST_SUITE_P(
    Problems, NistStrd,
    testing::Values(
        NistProblem{"Misra1a_start1", 15, "Var b1=0, b2=0; y = b1*(1-exp(-b2*x))", &kMisra1aX, &kMisra1aY,
                    {500.0, 1e-4}, {2.3894212918E+02, 5.5015643181E-04}, 1.2455138894E-01},
        NistProblem{"Misra1a_start2", 15, "Var b1=0, b2=0; y = b1*(1-exp(-b2*x))", &kMisra1aX, &kMisra1aY,
                    {250.0, 5e-4}, {2.3894212918E+02, 5.5015643181E-04}, 1.2455138894E-01},
        // NIST's (b1/b2)·exp(-0.5((x - b3)/b2)²) as A·exp(-((x - x0)/B)²).
        NistProblem{"Eckerle4_start1", 3, nullptr, &kEckerle4X, &kEckerle4Y, {0.1, 500.0, 14.142135623730951},
                    kEckerle4Certified, 1.4635887487E-03},
        NistProblem{"Eckerle4_start2", 3, nullptr, &kEckerle4X, &kEckerle4Y, {0.3, 450.0, 7.0710678118654755},
                    {0.3801532200689892, 451.54121844, 5.782481916718166}, 1.4635887487E-03},
        NistProblem{"MGH09_start2", 15, "Var b1=0, b2=0, b3=0, b4=0; y = b1*(x*x+x*b2)/(x*x+x*b3+b4)", &kMgh09X,
                    &kMgh09Y, {0.25, 0.39, 0.415, 0.39},
                    {1.9280693458E-01, 1.9128232873E-01, 1.2305650693E-01, 1.3606233068E-01}, 3.0750560385E-04},
        NistProblem{"Thurber_start1", 15, kThurberText, &kThurberX, &kThurberY, {1000, 1000, 400, 40, 0.7, 0.3, 0.03},
                    kThurberCertified, 5.6427082397E+03},
        NistProblem{"Misra1b_start1", 15, kMisra1bText, &kMisraX, &kMisraY, {500.0, 1e-4}, kMisra1bCertified,
                    7.5464681533E-02},
        NistProblem{"Misra1b_start2", 15, kMisra1bText, &kMisraX, &kMisraY, {300.0, 2e-4}, kMisra1bCertified,
                    7.5464681533E-02},
        NistProblem{"Misra1c_start1", 15, kMisra1cText, &kMisraX, &kMisraY, {500.0, 1e-4}, kMisra1cCertified,
                    4.0966836971E-02},
        NistProblem{"Misra1c_start2", 15, kMisra1cText, &kMisraX, &kMisraY, {600.0, 2e-4}, kMisra1cCertified,
                    4.0966836971E-02},
        NistProblem{"Misra1d_start1", 15, kMisra1dText, &kMisraX, &kMisraY, {500.0, 1e-4}, kMisra1dCertified,
                    5.6419295283E-02},
        NistProblem{"Misra1d_start2", 15, kMisra1dText, &kMisraX, &kMisraY, {450.0, 3e-4}, kMisra1dCertified,
                    5.6419295283E-02},
        NistProblem{"DanWood_start1", 15, kDanWoodText, &kDanWoodX, &kDanWoodY, {1.0, 5.0}, kDanWoodCertified,
                    4.3173084083E-03},
        NistProblem{"DanWood_start2", 15, kDanWoodText, &kDanWoodX, &kDanWoodY, {0.7, 4.0}, kDanWoodCertified,
                    4.3173084083E-03},
        NistProblem{"Rat42_start1", 15, kRat42Text, &kRat42X, &kRat42Y, {100, 1, 0.1}, kRat42Certified,
                    8.0565229338E+00},
        NistProblem{"Rat42_start2", 15, kRat42Text, &kRat42X, &kRat42Y, {75, 2.5, 0.07}, kRat42Certified,
                    8.0565229338E+00},
        NistProblem{"Rat43_start1", 15, kRat43Text, &kRat43X, &kRat43Y, {100, 10, 1, 1}, kRat43Certified,
                    8.7864049080E+03},
        NistProblem{"Rat43_start2", 15, kRat43Text, &kRat43X, &kRat43Y, {700, 5, 0.75, 1.3}, kRat43Certified,
                    8.7864049080E+03},
        NistProblem{"MGH10_start1", 15, kMgh10Text, &kMgh10X, &kMgh10Y, {2, 400000, 25000}, kMgh10Certified,
                    8.7945855171E+01},
        NistProblem{"MGH10_start2", 15, kMgh10Text, &kMgh10X, &kMgh10Y, {0.02, 4000, 250}, kMgh10Certified,
                    8.7945855171E+01},
        NistProblem{"Thurber_start2", 15,
                    "Var b1=0, b2=0, b3=0, b4=0, b5=0, b6=0, b7=0;"
                    "y = (b1+x*(b2+x*(b3+x*b4)))/(1+x*(b5+x*(b6+x*b7)))",
                    &kThurberX, &kThurberY, {1300, 1500, 500, 75, 1, 0.4, 0.05},
                    {1.2881396800E+03, 1.4910792535E+03, 5.8323836877E+02, 7.5416644291E+01, 9.6629502864E-01,
                     3.9797285797E-01, 4.9727297349E-02},
                    5.6427082397E+03},
        NistProblem{"BoxBOD_start2", 15, kBoxBodText, &kBoxBodX, &kBoxBodY, {100.0, 0.75}, kBoxBodCertified,
                    kBoxBodRss},
        NistProblem{"MGH17_start2", 15, kMgh17Text, &kMgh17X, &kMgh17Y, {0.5, 1.5, -1.0, 0.01, 0.02},
                    kMgh17Certified, kMgh17Rss}),
    [](const testing::TestParamInfo<NistProblem>& info) { return std::string(info.param.name); });

TEST(NistStrdMgh09, FromTheFarStartItEndsWithoutNanAndNoWorse)
{
    FitModel model("Var b1=0, b2=0, b3=0, b4=0; y = b1*(x*x+x*b2)/(x*x+x*b3+b4)");
    const double start[4] = {25.0, 39.0, 41.5, 39.0};
    std::copy(start, start + 4, model.Values());
    // Only the two data pointers matter here, as ResidualSum and FitLikeAUser read nothing else.
    // The model is built directly, so the text stays null and the lists stay empty.
    const NistProblem p{"MGH09_start1", 15, nullptr, &kMgh09X, &kMgh09Y, {}, {}, 0.0};
    const double before = ResidualSum(model, p);
    FitLikeAUser(model, p);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(std::isnan(model.Values()[i])) << i;
    // From this start the certified minimum isn't demanded, just that the fit doesn't leave the
    // sum higher than it was. A NaN sum would fail as well.
    EXPECT_LE(ResidualSum(model, p), before);
}

// From NIST's first start an exponential of BoxBOD and MGH17 underflows to 0
// after a few steps, and its rate then has no influence on the model. The
// steps hold it and fit the others; the run then ends naming it, with the
// best parameters found, and never blames the data. In MGH17 both rates
// underflow, and their amplitudes then act only at x = 0, together: they
// are named too, with the advice to start elsewhere.
TEST(NistStrdFirstStart, AnUnderflowedRateIsNamedNeverASingularMatrix)
{
    struct FirstStart {
        NistProblem problem;
        std::string error;
    };
    // In BoxBOD the derivative with respect to b2 is b1 * x * exp(-b2 * x). Once the exponential
    // is 0 even at x = 1, the smallest x, that derivative is 0 at every point. In MGH17 the same
    // happens to both rates from x = 10 on, and at x = 0 only the sum b1 + b2 + b3 is left.
    const FirstStart cases[] = {
        {{"BoxBOD_start1", 15, kBoxBodText, &kBoxBodX, &kBoxBodY, {1.0, 1.0}, kBoxBodCertified, kBoxBodRss},
         "Der Parameter b2 hat keinen Einfluss auf das Modell!"},
        {{"MGH17_start1", 15, kMgh17Text, &kMgh17X, &kMgh17Y, {50.0, 150.0, -100.0, 1.0, 2.0}, kMgh17Certified,
          kMgh17Rss},
         std::string("Die Parameter b2, b3, b4, b5 haben keinen Einfluss auf das Modell!") + kDegenerateEndHint},
    };
    for (const FirstStart& c : cases) {
        const NistProblem& p = c.problem;
        auto model = MakeModel(p);
        // Stays empty when nothing is thrown, so a fit that ends without an error fails the
        // comparison below too.
        std::string error;
        try {
            FitLikeAUser(*model, p);
        } catch (const AnyError& e) {
            error = e.What();
        }
        EXPECT_EQ(error, c.error) << p.name;
        // The chi-square shown is that of every point: a step that lost
        // points to an overflow is never taken for a better fit.
        EXPECT_GE(Digits(model->ChiSquare(), ResidualSum(*model, p)), 9.0) << p.name;
        // The parameters must stay usable after the error, since the values reached are kept in
        // the model.
        for (size_t i = 0; i < p.certified.size(); ++i)
            EXPECT_FALSE(std::isnan(model->Values()[i])) << p.name;
    }
}

TEST(FitUserModel, AParameterTheFunctionNeverReadsIsHeldWhileTheOthersFit)
{
    FitModel model("Var b1=0, b2=0, unused=0; y = b1*(1-exp(-b2*x))");
    // The third value is arbitrary but not 0, so a reset of the unused parameter would be noticed.
    const double start[3] = {500.0, 1e-4, 3.0};
    std::copy(start, start + 3, model.Values());
    model.MarkRestart();
    const NistProblem p{"Misra1a_unused", 15, nullptr, &kMisra1aX, &kMisra1aY, {}, {}, 0.0};
    // The others fit; the held one is named, every time, as never fitted.
    for (int press = 0; press < 2; ++press) {
        try {
            FitLikeAUser(model, p);
            // Unlike FAIL, ADD_FAILURE doesn't return, so the second press and the value checks
            // still run.
            ADD_FAILURE() << "the held parameter was not named";
        } catch (const MathError& e) {
            EXPECT_STREQ(e.What(), "Der Parameter unused hat keinen Einfluss auf das Modell!");
        }
    }
    // The error doesn't discard the result: the two parameters that matter have reached the
    // certified Misra1a values although each press ended in a throw.
    EXPECT_GE(Digits(model.Values()[0], 2.3894212918E+02), 6.0);
    EXPECT_GE(Digits(model.Values()[1], 5.5015643181E-04), 6.0);
    // Compared exactly, because a held parameter must not move by even a rounding error.
    EXPECT_EQ(model.Values()[2], 3.0);

    // With only the unused parameter free the fit cannot move and says why.
    model.Function().SetFree(0, false);
    model.Function().SetFree(1, false);
    // The flags were changed on the function object and not through the model's own SetFree, so
    // the model has to be told before the next fit.
    model.MarkFreeFlagsChanged();
    try {
        FitLikeAUser(model, p);
        ADD_FAILURE() << "no error";
    } catch (const MathError& e) {
        // One parameter is still free, so this isn't the error for having none released: the fit
        // starts and then finds that the free one has no effect.
        EXPECT_STREQ(e.What(), "Der Parameter unused hat keinen Einfluss auf das Modell!");
    }
}

}  // namespace ORV_UNITY_ID
