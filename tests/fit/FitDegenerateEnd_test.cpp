// Sigmoid (Boltzmann) and Lorentz fits from far starts, made as the user
// makes them in the fit window ("Iterieren" pressed while the chi-square
// falls): a run either reaches the chi-square and the curve that scipy's
// least_squares (method "lm") reaches from the same start, or answers 0
// and names the parameters that no longer act on the model each on its own
// where it ended, with the advice to try other start values. A run that
// drifts to a flat line at absurd parameters is never reported as a fit;
// where scipy too ends on the best constant, the run answers 0 (a run that
// took no step says that, its values unchanged). Fits at far
// scales (abscissae of 1e150 and 1e-160) still fit.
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

// A melting curve: 0.2 + 1.8/(1 + exp((t - 48)/3.5)) measured at t = 20 ..
// 80, with scatter of up to 0.01 (a fixed pattern, the same in the
// reference computation); the abscissae in units of `unit`.
struct SigmoidData {
    explicit SigmoidData(double unit)
    {
        for (int i = 0; i < 61; ++i) {
            const double t = 20.0 + i;
            x.push_back(t * unit);
            y.push_back(0.2 + 1.8 / (1 + std::exp((t - 48.0) / 3.5)) + 0.01 * (((i * 37 + 11) % 23) - 11) / 11);
        }
    }
    std::vector<double> x, y;
};

// A line of 4/(1 + ((t - 0.7)/1.2)²) measured at t = -8 .. 8 in steps of
// 0.2, with scatter of up to 0.02; the abscissae in units of `unit`.
struct PeakData {
    explicit PeakData(double unit)
    {
        for (int i = 0; i < 81; ++i) {
            const double t = -8.0 + 0.2 * i;
            const double c = (t - 0.7) / 1.2;
            x.push_back(t * unit);
            y.push_back(4.0 / (1 + c * c) + 0.02 * (((i * 29 + 5) % 19) - 9) / 9);
        }
    }
    std::vector<double> x, y;
};

enum class Outcome {
    FitsOrRefuses,  // reaches scipy's fit, or answers 0 with the message
    Fits,           // reaches scipy's fit
    Refuses,        // answers 0 with the message (scipy ends on the best constant)
};

struct FarStartCase {
    const char* name;
    int model;  // FitModelBoltzmann or FitModelLorentz
    double unit;
    std::vector<double> start;
    Outcome outcome;
    // What scipy.optimize.least_squares(method="lm", analytic Jacobian,
    // xtol = ftol = gtol = 1e-15) ends with from the start on the same
    // data (scipy 1.10.1, computed once and written here).
    double lmChiSquare;
    std::vector<double> lmParams;
};

std::ostream& operator<<(std::ostream& os, const FarStartCase& c)
{
    return os << c.name;
}

std::vector<double> Residuals(FitModel& model, const std::vector<double>& x, const std::vector<double>& y)
{
    const std::vector<double> f = FitTestCurve(model, x);
    std::vector<double> r;
    for (size_t i = 0; i < f.size(); ++i)
        r.push_back(y[i] - f[i]);
    return r;
}

double SumOfSquares(const std::vector<double>& r)
{
    double sum = 0.0;
    for (double v : r)
        sum += v * v;
    return sum;
}

class FitFromAFarStart : public testing::TestWithParam<FarStartCase> {};

}  // namespace

TEST_P(FitFromAFarStart, ReachesScipysFitOrNamesTheParametersWithoutInfluence)
{
    const FarStartCase& c = GetParam();
    const bool sigmoid = c.model == FitModelBoltzmann;
    const SigmoidData sigmoidData(c.unit);
    const PeakData peakData(c.unit);
    const std::vector<double>& x = sigmoid ? sigmoidData.x : peakData.x;
    const std::vector<double>& y = sigmoid ? sigmoidData.y : peakData.y;
    FitDocumentRig rig;
    rig.SetData(x, y);
    rig.doc.SetModel(FitTestModel(c.model));
    FitModel& model = *rig.doc.Model();
    ASSERT_EQ(model.Count(), static_cast<int32_t>(c.start.size()));
    std::copy(c.start.begin(), c.start.end(), model.Values());
    model.MarkRestart();
    int32_t result = 0;
    double last = HUGE_VAL;
    for (int press = 0; press < 20; ++press) {
        result = rig.doc.RunFit(200, true, 1e-10);
        if (result <= 0 || !(model.ChiSquare() < last))
            break;
        last = model.ChiSquare();
    }
    const double chi = model.ChiSquare();
    if (result > 0) {
        EXPECT_NE(c.outcome, Outcome::Refuses) << "reported as a fit: chi-square " << chi;
        EXPECT_TRUE(rig.questions.errors.empty()) << rig.questions.errors.front();
        EXPECT_NEAR(chi, c.lmChiSquare, 1e-6 * c.lmChiSquare);
        // The fitted curve is scipy's (a width's sign aside), point by point.
        const std::vector<double> fitted = Residuals(model, x, y);
        std::copy(c.lmParams.begin(), c.lmParams.end(), model.Values());
        const std::vector<double> reference = Residuals(model, x, y);
        ASSERT_EQ(fitted.size(), reference.size());
        for (size_t i = 0; i < fitted.size(); ++i)
            EXPECT_NEAR(fitted[i], reference[i], 1e-6) << "point " << i;
        return;
    }
    EXPECT_NE(c.outcome, Outcome::Fits) << "refused: " << (rig.questions.errors.empty() ? "" : rig.questions.errors.back());
    EXPECT_EQ(result, 0);
    ASSERT_EQ(rig.questions.errors.size(), 1u);
    const std::string& error = rig.questions.errors.front();
    const std::string caption = "Fehler bei der Kurvenanpassung!|";
    // A run that took no step at all says so, with the values as they were.
    if (error == caption + kNoStepText) {
        for (int i = 0; i < model.Count(); ++i)
            EXPECT_EQ(model.Values()[i], c.start[static_cast<size_t>(i)]) << i;
        return;
    }
    const std::string tail = std::string(" keinen Einfluss auf das Modell!") + kDegenerateEndHint;
    EXPECT_EQ(error.rfind(caption + "D", 0), 0u) << error;
    ASSERT_GE(error.size(), tail.size());
    EXPECT_EQ(error.substr(error.size() - tail.size()), tail) << error;
    // The values shown are the best the run found, finite, and the
    // chi-square shown is theirs.
    for (int i = 0; i < model.Count(); ++i)
        EXPECT_TRUE(std::isfinite(model.Values()[i])) << i;
    const double sum = SumOfSquares(Residuals(model, x, y));
    EXPECT_NEAR(chi, sum, 1e-9 * sum);
}

// The starts: positions far off the data on either side, widths too small
// and far too large, a width of the other sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitFromAFarStart,
    testing::Values(
        // scipy too ends on the best constant (37.866003801236495): the step
        // stays far right of the data.
        FarStartCase{"SigmoidStepFarRight", FitModelBoltzmann, 1.0, {0, 1, 500, 3.5}, Outcome::Refuses,
                     37.866003801236495, {-39777.94794853372, 39778.988922716686, 500.0, 3.5}},
        FarStartCase{"SigmoidStepFarRightAndWide", FitModelBoltzmann, 1.0, {0, 1, 1e4, 100}, Outcome::Refuses,
                     37.866003801236495, {-707142.118690034, 707143.1596642161, 10000.0, 100.0}},
        FarStartCase{"SigmoidStepFarLeft", FitModelBoltzmann, 1.0, {0, 1, -500, 3.5}, Outcome::FitsOrRefuses,
                     0.0022269688174703624, {0.19961991562316594, 1.8002668899387337, 48.00764062954386, 3.5034339060955952}},
        FarStartCase{"SigmoidStepLeftAndNarrow", FitModelBoltzmann, 1.0, {0, 1, -100, 2}, Outcome::FitsOrRefuses,
                     0.002226968817470349, {0.19961991562683462, 1.8002668899378875, 48.00764062943282, 3.5034339060766833}},
        FarStartCase{"SigmoidStepRightAndNarrow", FitModelBoltzmann, 1.0, {0, 1, 100, 1}, Outcome::FitsOrRefuses,
                     0.0022269688174703654, {0.1996199156191436, 1.8002668899472691, 48.00764062954469, 3.503433906206208}},
        FarStartCase{"SigmoidStepRightFromAnOffset", FitModelBoltzmann, 1.0, {1, 1, 200, 10}, Outcome::FitsOrRefuses,
                     0.0022269688174703585, {0.19961991561913384, 1.8002668899472816, 48.00764062954482, 3.503433906206381}},
        FarStartCase{"SigmoidStepRightAndWide", FitModelBoltzmann, 1.0, {0, 1, 300, 50}, Outcome::Fits,
                     0.002226968817470372, {0.1996199156191634, 1.8002668899472418, 48.00764062954445, 3.503433906205841}},
        FarStartCase{"SigmoidStepRightOfTheData", FitModelBoltzmann, 1.0, {0, 1, 150, 5}, Outcome::Fits,
                     0.0022269688174703585, {0.19961991561090214, 1.8002668899530145, 48.00764062973288, 3.5034339062933526}},
        FarStartCase{"SigmoidOfTheOtherSign", FitModelBoltzmann, 1.0, {0, 1, 48, -3.5}, Outcome::Fits,
                     0.0022269688174703594, {1.9998868055765393, -1.8002668899677103, 48.00764062957076, -3.50343390647054}},
        FarStartCase{"PeakFarLeft", FitModelLorentz, 1.0, {1, -100, 1}, Outcome::FitsOrRefuses, 0.011439227826476814,
                     {4.006720283834332, 0.6985536950146398, 1.1968860986063532}},
        FarStartCase{"PeakLeftAndWide", FitModelLorentz, 1.0, {1, -30, 3}, Outcome::FitsOrRefuses, 0.011439227826476809,
                     {4.006720284135896, 0.6985536946613559, 1.1968860984471539}},
        FarStartCase{"PeakFarRight", FitModelLorentz, 1.0, {1, 1e4, 1}, Outcome::FitsOrRefuses, 0.011439227826476796,
                     {4.006720283834361, 0.6985536950146378, 1.1968860986063354}},
        FarStartCase{"PeakRightAndWide", FitModelLorentz, 1.0, {1, 200, 50}, Outcome::FitsOrRefuses, 0.011439227826476798,
                     {4.006720283834331, 0.6985536950146398, 1.1968860986063534}},
        FarStartCase{"PeakRightAndNarrow", FitModelLorentz, 1.0, {1, 30, 0.1}, Outcome::FitsOrRefuses, 0.011439227826476791,
                     {4.006720283834315, 0.6985536950146413, 1.1968860986063632}},
        FarStartCase{"PeakRightOfTheData", FitModelLorentz, 1.0, {1, 50, 1}, Outcome::Fits, 0.011439227826476779,
                     {4.006720283832826, 0.6985536950147062, 1.1968860986072563}},
        FarStartCase{"PeakWiderThanTheData", FitModelLorentz, 1.0, {1, 0, 100}, Outcome::Fits, 0.011439227826476814,
                     {4.006720283400552, 0.6985536950943348, -1.1968860988665762}},
        // Far scales: abscissae of 1e150 and 1e-160 (a peak narrower than
        // 1e-33 is widened to that by the model, so it has no case there).
        FarStartCase{"SigmoidAt1e150", FitModelBoltzmann, 1e150, {0, 1, 40e150, 5e150}, Outcome::Fits,
                     0.002226968817470347,
                     {0.19961991562001766, 1.8002668899450123, 4.8007640629550855e+151, 3.503433906177213e+150}},
        FarStartCase{"SigmoidAt1e-160", FitModelBoltzmann, 1e-160, {0, 1, 40e-160, 5e-160}, Outcome::Fits,
                     0.0022269688174703607,
                     {0.1996199156188015, 1.800266889947481, 4.800764062955292e-159, 3.503433906209507e-160}},
        FarStartCase{"PeakAt1e150", FitModelLorentz, 1e150, {1, 0.5e150, 2e150}, Outcome::Fits, 0.011439227826476807,
                     {4.006720283835466, 6.985536950144971e+149, -1.1968860986056729e+150}}),

    [](const testing::TestParamInfo<FarStartCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

}  // namespace ORV_UNITY_ID
