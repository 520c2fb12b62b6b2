// The fit run of the fit document: weight preparation, the non-finite data
// question and the cleaned copies, the difference curve and the refresh of
// the parameter display.
#include "fit/FitDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FitDocumentSupport.h"
#include "FitTestSupport.h"
#include "base/LevenMarqFit.h"
#include "fit/FitArrays.h"
#include "fit/FitModel.h"

namespace ORV_UNITY_ID {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const char kNonFinite[] =
    "Achtung: Die Daten (oder Gewichte) enthalten ungültige oder unendliche Werte, die ausgeblendet werden!";
const char kMismatch[] = "Die Fit-Gewichte passen nicht zu den Daten! Die Gewichtung wurde abgeschaltet!";

// A straight line through the points, fitted by the linear model.
struct LineRig : FitDocumentRig {
    LineRig(const std::vector<double>& x, const std::vector<double>& y)
    {
        SetData(x, y);
        doc.SetModel(FitTestModel(FitModelPolynomial, 2));
    }
    double Slope() { return doc.Model()->Values()[1]; }
};

}  // namespace

struct WeightCase {
    int mode;
    std::vector<double> expected;
};

class FitWeightModes : public testing::TestWithParam<WeightCase> {};

TEST_P(FitWeightModes, AreWorkedFromTheData)
{
    FitDocumentRig rig;
    rig.SetData({0, 1, 2}, {2, 0, -4});
    rig.doc.SetWeightMode(GetParam().mode);
    EXPECT_EQ(rig.doc.PrepareWeights(), nullptr);
    const std::vector<double> w = FitValues(rig.doc.Weighting().weights);
    ASSERT_EQ(w.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(w[i], GetParam().expected[i], 1e-15 * std::fabs(GetParam().expected[i]));
    EXPECT_EQ(rig.doc.Weighting().weightMode, -GetParam().mode);
    // A prepared mode is left alone.
    EXPECT_EQ(rig.doc.PrepareWeights(), nullptr);
    EXPECT_EQ(rig.doc.Weighting().weightMode, -GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Modes, FitWeightModes,
                         testing::Values(WeightCase{1, {0.5, 100.0, 0.25}},
                                         WeightCase{2, {0.1353352832366127, 1.0, 0.01831563888873418}}));

TEST(FitRunWeights, IndividualWeightsOfAnotherLengthStopTheFit)
{
    LineRig rig({0, 1, 2}, {1, 2, 3});
    rig.doc.SetWeights(FitTestVector({1, 1, 1}));
    rig.SetData({0, 1, 2, 3}, {1, 3, 5, 7});
    const double before = rig.Slope();
    EXPECT_EQ(rig.doc.RunFit(-1, true, 1e-8), 0);
    EXPECT_EQ(rig.doc.Weighting().weightMode, 0);
    EXPECT_TRUE(rig.doc.Weighting().weights.IsEmpty());
    EXPECT_EQ(rig.Slope(), before);
    ASSERT_EQ(rig.questions.errors.size(), 1u);
    EXPECT_EQ(rig.questions.errors[0], std::string("Fehler bei der Kurvenanpassung!|") + kMismatch);
}

TEST(FitRunData, OneNaNAsksOnceAndCancelLeavesEverything)
{
    LineRig rig({0, 1, 2, 3}, {1, kNaN, 5, 7});
    const double before = rig.Slope();
    rig.questions.okCancel = false;
    EXPECT_EQ(rig.doc.RunFit(-1, true, 1e-8), 0);
    EXPECT_EQ(rig.questions.asked, std::vector<std::string>{kNonFinite});
    EXPECT_EQ(rig.Slope(), before);
    EXPECT_FALSE(rig.doc.Modified());
    EXPECT_TRUE(std::isnan(FitValues(rig.doc.Data().dataY)[1]));
}

TEST(FitRunData, OkFitsCleanedCopiesUntilTheDataChange)
{
    LineRig rig({0, 1, 2, 3}, {1, kNaN, 5, 7});
    EXPECT_EQ(rig.doc.RunFit(-1, true, 1e-8), -1);
    EXPECT_NEAR(rig.Slope(), 2.0, 1e-12);
    EXPECT_EQ(rig.doc.Data().dataCheck, FitDataState::kBadY);
    // The window keeps its data; the next run cleans again without asking.
    EXPECT_EQ(FitValues(rig.doc.Data().dataY).size(), 4u);
    rig.doc.Model()->Values()[1] = 0.0;
    EXPECT_EQ(rig.doc.RunFit(-1, true, 1e-8), -1);
    EXPECT_NEAR(rig.Slope(), 2.0, 1e-12);
    EXPECT_EQ(rig.questions.asked.size(), 1u);
    // New data are checked again.
    rig.SetData({0, 1, 2}, {kNaN, 1, 2});
    rig.doc.RunFit(-1, true, 1e-8);
    EXPECT_EQ(rig.questions.asked.size(), 2u);
}

TEST(FitRunData, ANonFiniteXRemovesThePointWithItsWeight)
{
    LineRig rig({0, kNaN, 2, 3}, {1, 100, 5, 7});
    rig.doc.SetWeights(FitTestVector({1, 1, 1, 1}));
    EXPECT_EQ(rig.doc.RunFit(-1, false, 1e-8), -1);
    EXPECT_NEAR(rig.Slope(), 2.0, 1e-12);
    EXPECT_EQ(rig.doc.Data().dataCheck, FitDataState::kBadX);
}

TEST(FitRunData, ANaNWeightAloneIsSetToZeroInTheWindowsWeights)
{
    LineRig rig({0, 1, 2, 3}, {1, 50, 5, 7});
    rig.doc.SetWeights(FitTestVector({1, kNaN, 1, 1}));
    EXPECT_EQ(rig.doc.RunFit(-1, false, 1e-8), -1);
    EXPECT_EQ(rig.questions.asked.size(), 1u);
    EXPECT_EQ(FitValues(rig.doc.Weighting().weights), (std::vector<double>{1, 0, 1, 1}));
    EXPECT_EQ(rig.doc.Data().dataCheck, 0);
    EXPECT_NEAR(rig.Slope(), 2.0, 1e-12);
}

TEST(FitRunData, AllNaNDataStopCleaningWithoutACrash)
{
    LineRig rig({0, 1, 2}, {kNaN, kNaN, kNaN});
    rig.doc.RunFit(-1, true, 1e-8);
    EXPECT_EQ(rig.doc.Data().dataCheck, FitDataState::kBadY);
    EXPECT_EQ(FitValues(rig.doc.Data().dataY).size(), 3u);
}

TEST(FitRunDisplay, APolynomialFitReportsMinusOneAndUpdatesTheChiSquare)
{
    LineRig rig({0, 1, 2}, {1, 3, 5});
    RecordingFitDialog dialog;
    rig.view.SetFitDialog(&dialog);
    {
        FitDisplay display = rig.doc.Display();
        display.displayFlags |= FitDisplay::kShowModel;
        rig.doc.CommitDisplay(display);
    }
    rig.view.posts = 0;
    EXPECT_EQ(rig.doc.RunFit(-1, true, 1e-8), -1);
    EXPECT_EQ(dialog.shown, std::vector<int>{-2});
    EXPECT_EQ(rig.doc.Curves().updateFlags & FitCurveState::kModelStale, FitCurveState::kModelStale);
    EXPECT_EQ(rig.view.posts, 1);
    EXPECT_TRUE(rig.doc.Modified());
    // Without the dialog the parameter text goes to the view.
    rig.view.SetFitDialog(nullptr);
    rig.doc.RunFit(-1, true, 1e-8);
    EXPECT_NE(rig.view.parameterText.find("2"), std::string::npos);
}

TEST(FitRunConverged, IteratingAgainOnExactDataStaysAConvergedFit)
{
    // Exact data of models with a parameter whose value is 0 (an offset, a
    // phase): once the residuals are at the rounding level, a further
    // "Iterieren" has no step left to solve for and must not report a data
    // error.
    const char* models[] = {"Var a=2, b=0; y = a*x + b", "Var a=100, b=0.3, d=0; y = a*exp(-b*x) + d",
                            "Var a=3, b=0.5, p=0; y = a*sin(b*x+p)", "Var a=2, b=0.5; y = a*exp(-b*x)"};
    for (const char* text : models) {
        SCOPED_TRACE(text);
        FitDocumentRig rig;
        auto model = std::make_unique<FitModel>(text);
        const std::vector<double> x = FitTestRamp(0.5, 9.5, 25);
        rig.SetData(x, FitTestCurve(*model, x));
        rig.doc.SetModel(std::move(model));
        FitModel& m = *rig.doc.Model();
        for (int i = 0; i < m.Count(); ++i)
            m.Values()[i] = m.Values()[i] * 1.05 + 0.01;
        // The first press converges over many iterations and answers them,
        // also where it ends at the rounding level.
        m.iterationCount = 200;
        const int32_t first = rig.doc.RunFit(-1, true, 1e-10);
        EXPECT_GT(first, 3);
        EXPECT_EQ(first, m.IterationsDone());
        for (int round = 0; round < 8; ++round)
            EXPECT_GT(rig.doc.RunFit(-1, true, 1e-10), 0) << round;
        EXPECT_TRUE(rig.questions.errors.empty()) << rig.questions.errors.front();
        EXPECT_LT(m.ChiSquare(), 1e-15);
    }
}

TEST(FitRunDisplay, ParameterChangesReachTheDialogOrTheView)
{
    LineRig rig({0, 1}, {0, 1});
    RecordingFitDialog dialog;
    rig.view.SetFitDialog(&dialog);
    rig.doc.ParametersChanged(4);
    dialog.takeResult = -1;
    rig.view.posts = 0;
    {
        FitDisplay display = rig.doc.Display();
        display.displayFlags |= FitDisplay::kShowModel;
        rig.doc.CommitDisplay(display);
    }
    rig.doc.TakeDialogValues();
    EXPECT_EQ(rig.view.posts, 0);
    dialog.takeResult = 0;
    rig.doc.TakeDialogValues();
    EXPECT_EQ(rig.view.posts, 1);
    rig.doc.ModelChanged();
    EXPECT_EQ(dialog.shown, (std::vector<int>{1, -1}));
    // ModelChanged without the dialog hides the model curves.
    rig.view.SetFitDialog(nullptr);
    rig.doc.ModelChanged();
    EXPECT_EQ(rig.doc.Display().displayFlags & 3, 0);
}


class FitDifference : public testing::TestWithParam<int32_t> {};

// Data y = x² at x = 0, 1, 3, 4, 6 against the line y = 2x + 1.
TEST_P(FitDifference, IsDataMinusModelAtTheDataAbscissae)
{
    FitDocumentRig rig;
    rig.SetData({0, 1, 3, 4, 6}, {0, 1, 9, 16, 36});
    auto line = FitTestModel(FitModelPolynomial, 2);
    for (int i = 0; i < line->Count(); ++i)
        line->Values()[i] = i == 0 ? 1.0 : i == 1 ? 2.0 : 0.0;
    rig.doc.SetModel(std::move(line));
    rig.doc.BuildSimulationGrid(GetParam());
    ASSERT_TRUE(rig.doc.EvaluateModel(true));
    const std::vector<double> expected = {-1, -2, 2, 7, 23};
    const std::vector<double> d = FitValues(rig.doc.Curves().diffY);
    ASSERT_EQ(d.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(d[i], expected[i], 1e-12) << i;
}

// -1 gives 50 points between 0 and 6, 7 gives 0, 1, ..., 6; 0 and -2 lie
// on the data.
INSTANTIATE_TEST_SUITE_P(Grids, FitDifference, testing::Values(0, -1, 7, 13));

TEST(FitDifferenceAt, ADefinedGridIsReadAtTheDataPositions)
{
    FitDocumentRig rig;
    rig.SetData({0.5, 1.5}, {0, 0});
    auto parabola = std::make_unique<FitModel>("Var a=1; y = a*x*x");
    rig.doc.SetModel(std::move(parabola));
    rig.doc.BuildSimulationGrid(3);  // 0.5, 1, 1.5
    SetFitSimRange(rig.doc, 0.0, 2.0);
    rig.doc.BuildSimulationGrid(3);  // 0, 1, 2
    ASSERT_TRUE(rig.doc.EvaluateModel(true));
    // The model on the grid is 0, 1, 4: read at 0.5 and 1.5 it gives 0.5
    // and 2.5, not the model's own 0.25 and 2.25.
    EXPECT_EQ(FitValues(rig.doc.Curves().diffY), (std::vector<double>{-0.5, -2.5}));
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

namespace {

// y = 2·sqrt(max(x - 3.2, 0)): nothing below the threshold, a root above.
std::vector<double> ThresholdData(const std::vector<double>& x)
{
    std::vector<double> y;
    for (double v : x)
        y.push_back(2.0 * std::sqrt(std::max(v - 3.2, 0.0)));
    return y;
}

// ThresholdData with a step that is 0.5 at x = 0 and underflows beyond.
std::vector<double> OverflowingStepData(const std::vector<double>& x)
{
    std::vector<double> y = ThresholdData(x);
    for (size_t i = 0; i < x.size(); ++i)
        y[i] += 1.0 / (1.0 + std::exp(40.0 * x[i]));
    return y;
}

// A decay over a baseline, measured with a little scatter.
std::vector<double> DecayData(const std::vector<double>& x)
{
    std::vector<double> y;
    for (size_t i = 0; i < x.size(); ++i)
        y.push_back(1.5 + 4.0 * std::exp(-0.25 * x[i]) + 0.01 * std::sin(7.3 * static_cast<double>(i)));
    return y;
}

const std::vector<double> kBoxBodX = {1, 2, 3, 5, 7, 10};
const std::vector<double> kBoxBodY = {109, 149, 149, 191, 213, 224};

std::vector<double> Mgh17X()
{
    return FitTestRamp(0.0, 320.0, 33);
}
const std::vector<double> kMgh17Y = {
    0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818, 0.784, 0.751, 0.718, 0.685, 0.658, 0.628, 0.603, 0.580,
    0.558, 0.538, 0.522, 0.506, 0.490, 0.478, 0.467, 0.457, 0.448, 0.438, 0.431, 0.424, 0.420, 0.414, 0.411, 0.406};

}  // namespace

// A run the fit window starts as the dialog does ("Iterieren" pressed
// `presses` times): what it answers, the message it leaves, and the
// parameters it ends with.
struct FitStopCase {
    const char* name;
    const char* text;  // the user-defined model, or null for the Gauss peak
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> weights;  // empty: none
    std::vector<double> start;
    int presses;
    bool converges;       // every press answers a positive count
    const char* message;  // the text every press shows (null: none)
    std::vector<double> expected;  // the parameters at the end (empty: not checked)
    int model = FitModelGauss;     // the built-in model without a text
    int count = 1;                 // and its count (the polynomial's order)
};

std::ostream& operator<<(std::ostream& os, const FitStopCase& c)
{
    return os << c.name;
}

class FitRunStops : public testing::TestWithParam<FitStopCase> {};

TEST_P(FitRunStops, NoFitIsReportedThatWasNotMade)
{
    const FitStopCase& c = GetParam();
    FitDocumentRig rig;
    rig.SetData(c.x, c.y);
    rig.doc.SetModel(c.text ? std::make_unique<FitModel>(c.text) : FitTestModel(c.model, c.count));
    if (!c.weights.empty())
        rig.doc.SetWeights(FitTestVector(c.weights));
    FitModel& model = *rig.doc.Model();
    ASSERT_EQ(model.Count(), static_cast<int32_t>(c.start.size()));
    std::copy(c.start.begin(), c.start.end(), model.Values());
    model.MarkRestart();
    for (int press = 0; press < c.presses; ++press) {
        SCOPED_TRACE(press);
        rig.questions.errors.clear();
        const int32_t result = rig.doc.RunFit(200, true, 1e-10);
        if (c.converges) {
            EXPECT_GT(result, 0);
            EXPECT_TRUE(rig.questions.errors.empty()) << rig.questions.errors.front();
        } else {
            EXPECT_EQ(result, 0);
            ASSERT_EQ(rig.questions.errors.size(), 1u);
            EXPECT_EQ(rig.questions.errors[0], std::string("Fehler bei der Kurvenanpassung!|") + c.message);
        }
    }
    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_NEAR(model.Values()[i], c.expected[i], 1e-6 * std::max(1.0, std::fabs(c.expected[i]))) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitRunStops,
    testing::Values(
        // No counted point: no chi-square to speak of.
        FitStopCase{"EveryYNaN", "Var a=1, b=0.5; y = a*exp(-b*x)", {1, 2, 3, 4}, {kNaN, kNaN, kNaN, kNaN}, {},
                    {1, 0.5}, 2, false,
                    "Zu wenige auswertbare Punkte (0) für 2 freie Parameter!\n"
                    "(Ungültige Messwerte, Gewicht 0 oder ein dort nicht berechenbares Modell.)",
                    {1, 0.5}},
        FitStopCase{"EveryWeightZero", "Var a=1, b=0.5; y = a*exp(-b*x)", {1, 2, 3, 4}, {2, 1.2, 0.7, 0.4},
                    {0, 0, 0, 0}, {1, 0.5}, 1, false,
                    "Zu wenige auswertbare Punkte (0) für 2 freie Parameter!\n"
                    "(Ungültige Messwerte, Gewicht 0 oder ein dort nicht berechenbares Modell.)",
                    {}},
        FitStopCase{"RootBeyondEveryX", "Var pa=1, pb=20; y = pa*sqrt(x-pb)", FitTestRamp(0, 10, 11),
                    ThresholdData(FitTestRamp(0, 10, 11)), {}, {1, 20}, 1, false,
                    "Zu wenige auswertbare Punkte (0) für 2 freie Parameter!\n"
                    "(Ungültige Messwerte, Gewicht 0 oder ein dort nicht berechenbares Modell.)",
                    {1, 20}},
        FitStopCase{"OverflowAtEveryX", "Var pa=1, pb=1000; y = pa*exp(pb*x)", FitTestRamp(1, 10, 10),
                    FitTestRamp(1, 10, 10), {}, {1, 1000}, 1, false,
                    "Zu wenige auswertbare Punkte (0) für 2 freie Parameter!\n"
                    "(Ungültige Messwerte, Gewicht 0 oder ein dort nicht berechenbares Modell.)",
                    {}},
        FitStopCase{"GaussOfWidthZero", nullptr, {0, 1, 2, 3, 4}, {1, 3, 6, 3, 1}, {}, {5, 2, 0}, 1, false,
                    "Zu wenige auswertbare Punkte (0) für 3 freie Parameter!\n"
                    "(Ungültige Messwerte, Gewicht 0 oder ein dort nicht berechenbares Modell.)",
                    {}},
        FitStopCase{"OnePointForTwoParameters", "Var a=1, b=0.5; y = a*exp(-b*x)", {1, 2, 3}, {2, kNaN, kNaN},
                    {}, {1, 0.5}, 1, false,
                    "Zu wenige auswertbare Punkte (1) für 2 freie Parameter!\n"
                    "(Ungültige Messwerte, Gewicht 0 oder ein dort nicht berechenbares Modell.)",
                    {}},
        // Parameters without influence from the first evaluation on are
        // named, and the run is not a fit of them.
        FitStopCase{"AnUnderflowedDecayFromTheStart", "Var pc=0, pa=1, pb=1000; y = pc + pa*exp(-pb*x)",
                    FitTestRamp(1, 30, 30), DecayData(FitTestRamp(1, 30, 30)), {}, {0, 1, 1000}, 2, false,
                    "Die Parameter pa, pb haben keinen Einfluss auf das Modell!", {}},
        FitStopCase{"BoxBodFromNistsFirstStartPressedAgain", "Var b1=0, b2=0; y = b1*(1-exp(-b2*x))", kBoxBodX,
                    kBoxBodY, {}, {1, 1}, 3, false, "Der Parameter b2 hat keinen Einfluss auf das Modell!", {}},
        FitStopCase{"Mgh17FromNistsFirstStartPressedAgain",
                    "Var b1=0, b2=0, b3=0, b4=0, b5=0; y = b1 + b2*exp(-x*b4) + b3*exp(-x*b5)", Mgh17X(), kMgh17Y,
                    {}, {50, 150, -100, 1, 2}, 3, false,
                    "Die Parameter b2, b3, b4, b5 haben keinen Einfluss auf das Modell!\n"
                    "(Der Fit endet, wo das Modell nicht mehr von jedem Parameter abhängt; andere Startwerte versuchen.)",
                    {}},
        // A boundary of the model's domain moves over the data points.
        FitStopCase{"AThresholdMovesOverThePoints", "Var pa=1, pb=0; y = pa*sqrt(x-pb)", FitTestRamp(0, 10, 11),
                    ThresholdData(FitTestRamp(0, 10, 11)), {}, {1, 0}, 1, true, nullptr, {2, 3.2}},
        // The same with a term that overflows at the far points and ends
        // finite there (1/(1 + inf) = 0): the points the threshold passes
        // were lost to the root's domain, not to that overflow.
        FitStopCase{"AThresholdMovesBesideATermThatOverflowsToZero", "Var pa=1, pb=0; y = pa*sqrt(x-pb) + 1/(1+exp(40*x))",
                    FitTestRamp(0, 30, 31), OverflowingStepData(FitTestRamp(0, 30, 31)), {}, {1, 0}, 1, true, nullptr,
                    {2, 3.2}},
        // The polynomial: fewer usable points, or fewer distinct x among
        // them, than coefficients has no single solution; the coefficients
        // stay as they were.
        FitStopCase{"PolynomialOfOrderSixOnThreePoints", nullptr, {0.5, 1.5, 2.5}, {3.1, 4.9, 8.2}, {},
                    {1, 0.1, 0.01, 0.001, 1e-4, 1e-5, 1e-6}, 2, false,
                    "Singuläre Gauss-Jordan Matrix!\n(Zu wenige X-Werte / zu viele Parameter.)",
                    {1, 0.1, 0.01, 0.001, 1e-4, 1e-5, 1e-6}, FitModelPolynomial, 6},
        FitStopCase{"CubicOnRepeatedMeasurementsAtThreeX", nullptr, {1, 1, 2, 2, 3, 3}, {2.1, 1.9, 4.2, 3.8, 7.1, 6.9},
                    {}, {1, 0.1, 0.01, 0.001}, 1, false,
                    "Singuläre Gauss-Jordan Matrix!\n(Zu wenige X-Werte / zu viele Parameter.)",
                    {1, 0.1, 0.01, 0.001}, FitModelPolynomial, 3},
        FitStopCase{"QuadraticWithTwoOfFourPointsWithoutAValue", nullptr, {1, 2, 3, 4}, {2.1, kNaN, kNaN, 6.9}, {},
                    {1, 0.1, 0.01}, 1, false,
                    "Singuläre Gauss-Jordan Matrix!\n(Zu wenige X-Werte / zu viele Parameter.)", {1, 0.1, 0.01},
                    FitModelPolynomial, 2}),
    [](const testing::TestParamInfo<FitStopCase>& info) { return std::string(info.param.name); });

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// A grid that ends in NaN, or is in no order, is read only where it can be:
// its finite points, or nowhere.
TEST(FitDifferenceAt, ADamagedGridIsNeverReadOutsideItself)
{
    const double x[] = {0.5, 1.5, 2.5, kNaN, -1.0};
    const double y[] = {10, 20, 30, 40, 50};
    double out[5] = {};
    FitDifferenceAt({0, 1, 2, kNaN}, {0, 10, 20, kNaN}, x, y, out, 5);
    EXPECT_EQ(out[0], 5.0);
    EXPECT_EQ(out[1], 5.0);
    EXPECT_EQ(out[2], 10.0);
    EXPECT_TRUE(std::isnan(out[3]));
    EXPECT_EQ(out[4], 50.0);
    FitDifferenceAt({kNaN, kNaN}, {1, 2}, x, y, out, 5);
    for (double v : out)
        EXPECT_TRUE(std::isnan(v));
    FitDifferenceAt({0, 2, 1, 3}, {0, 20, 10, 30}, x, y, out, 5);
    for (double v : out)
        EXPECT_TRUE(std::isnan(v));
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

namespace {

// Counts of a detector near 10^6 decaying slowly over a small offset.
std::vector<double> CountsOverOffset(const std::vector<double>& x)
{
    std::vector<double> y;
    for (size_t i = 0; i < x.size(); ++i)
        y.push_back(1.0002e6 * std::exp(-0.02 * x[i]) + 4.25 + 0.4 * std::sin(7.3 * static_cast<double>(i)));
    return y;
}

// A Gauss peak with scatter, scaled to the data's unit.
std::vector<double> ScaledPeak(const std::vector<double>& x, double unit)
{
    std::vector<double> y;
    for (size_t i = 0; i < x.size(); ++i)
        y.push_back(unit * (2.5 * std::exp(-std::pow((x[i] - 1.3) / 0.8, 2)) +
                            0.02 * std::sin(5.1 * static_cast<double>(i))));
    return y;
}

// A decay with scatter, scaled to the data's unit.
std::vector<double> ScaledDecay(const std::vector<double>& x, double unit)
{
    std::vector<double> y;
    for (size_t i = 0; i < x.size(); ++i)
        y.push_back(unit * (3.0 * std::exp(-0.7 * x[i]) + 0.01 * std::cos(3.3 * static_cast<double>(i))));
    return y;
}

// Abscissae 1e300 .. 2e300 and a Gauss peak over them.
std::vector<double> FarX()
{
    std::vector<double> x;
    for (int i = 0; i < 21; ++i)
        x.push_back(1e300 * (1.0 + 0.05 * i));
    return x;
}

std::vector<double> FarPeak(const std::vector<double>& x)
{
    std::vector<double> y;
    for (size_t i = 0; i < x.size(); ++i)
        y.push_back(5.0 * std::exp(-std::pow((x[i] - 1.52e300) / 2.1e299, 2)) +
                    0.01 * std::sin(2.7 * static_cast<double>(i)));
    return y;
}

}  // namespace

// A fit the user makes in the fit window ("Iterieren" pressed while the
// chi-square still falls) of data that scipy's curve_fit fits from the same
// start: the parameters of curve_fit (computed once and written here).
struct ScipyCase {
    const char* name;
    const char* text;  // the user-defined model, or null for the built-in model
    int model;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> start;
    std::vector<double> expected;
};

std::ostream& operator<<(std::ostream& os, const ScipyCase& c)
{
    return os << c.name;
}

class FitAgainstScipy : public testing::TestWithParam<ScipyCase> {};

TEST_P(FitAgainstScipy, TheWindowFitsWhatCurveFitFits)
{
    const ScipyCase& c = GetParam();
    FitDocumentRig rig;
    rig.SetData(c.x, c.y);
    rig.doc.SetModel(c.text ? std::make_unique<FitModel>(c.text) : FitTestModel(c.model));
    FitModel& model = *rig.doc.Model();
    ASSERT_EQ(model.Count(), static_cast<int32_t>(c.start.size()));
    std::copy(c.start.begin(), c.start.end(), model.Values());
    model.MarkRestart();
    double last = HUGE_VAL;
    for (int press = 0; press < 8; ++press) {
        SCOPED_TRACE(press);
        const int32_t result = rig.doc.RunFit(200, true, 1e-10);
        for (const std::string& error : rig.questions.errors)
            ADD_FAILURE() << error;
        ASSERT_GT(result, 0);
        // The chi-square of a fit that was made, in the units the engine
        // summed in: finite and above 0 (the data's own may lie beyond
        // the range of a double, as 1e316 for data of 1e160 does).
        const LevenMarqFit* engine = model.NonlinearEngine();
        ASSERT_NE(engine, nullptr);
        const double chi = engine->ScaledChiSquare();
        EXPECT_TRUE(std::isfinite(chi) && chi > 0.0) << chi;
        EXPECT_EQ(std::ldexp(chi, -2 * engine->ResidualExponent()), model.ChiSquare());
        if (!(chi < last))
            break;
        last = chi;
    }
    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_NEAR(model.Values()[i], c.expected[i], 1e-6 * std::fabs(c.expected[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitAgainstScipy,
    testing::Values(
        // The offset starts at 0, where its step of 1e-11 is lost beside
        // model values of 10^6.
        ScipyCase{"AnOffsetStartingAtZeroBesideCountsOfAMillion", "Var pc=1e6, pd; y = pc*exp(-0.02*x) + pd", 0,
                  FitTestRamp(0, 60, 31), CountsOverOffset(FitTestRamp(0, 60, 31)), {1e6, 0},
                  {1000200.196390823, 4.1345728149512748}},
        // Data of 1e-170: their squares underflow.
        ScipyCase{"AGaussPeakOf1e-170", nullptr, FitModelGauss, FitTestRamp(-2, 4, 25),
                  ScaledPeak(FitTestRamp(-2, 4, 25), 1e-170), {1e-170, 1, 1},
                  {2.499483603207845e-170, 1.3009462143964186, 0.80028661044062632}},
        // Data of 1e160: their squares overflow.
        ScipyCase{"ADecayOf1e160", "Var a=1, b=1; y = a*exp(-b*x)", 0, FitTestRamp(0, 5, 21),
                  ScaledDecay(FitTestRamp(0, 5, 21), 1e160), {1e160, 1},
                  {3.0031780587411023e+160, 0.70090511523088372}},
        // Abscissae near 1e300: the derivatives by position and width are
        // near 1e-300 and their squares underflow.
        ScipyCase{"AGaussPeakAt1e300", nullptr, FitModelGauss, FarX(), FarPeak(FarX()), {4.0, 1.45e300, 2.5e299},
                  {5.0000033172628244, 1.5199997910438519e+300, 2.099996954149082e+299}}),
    [](const testing::TestParamInfo<ScipyCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// A line over abscissae near 1e300 (their squares overflow), over data of
// 1e-170, and over abscissae of 1e-165 (their squares underflow to 0): the
// polynomial fits each, with the exact least-squares answers (2.13 +
// 2.94e-300·x, 1e-170 times that of 1..4, and 1.001 + 2.01e164·x as numpy's
// polyfit gives it).
TEST(FitRunPolynomial, FitsALineOverAbscissaeNear1e300AndDataOf1e170)
{
    struct Case {
        std::vector<double> x;
        std::vector<double> y;
        double a0;
        double a1;
    };
    const Case cases[] = {
        {{1e300, 1.5e300, 2e300, 2.5e300}, {5.1, 6.4, 8.2, 9.4}, 2.13, 2.94e-300},
        {{1, 2, 3, 4}, {5.1e-170, 6.4e-170, 8.2e-170, 9.4e-170}, 3.6e-170, 1.47e-170},
        {{1e-165, 2e-165, 3e-165, 4e-165, 5e-165}, {1.2, 1.41, 1.59, 1.82, 2.0}, 1.001, 2.01e164},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a1);
        FitDocumentRig rig;
        rig.SetData(c.x, c.y);
        rig.doc.SetModel(FitTestModel(FitModelPolynomial, 1));
        EXPECT_EQ(rig.doc.RunFit(1, true, 1e-10), -1);
        EXPECT_TRUE(rig.questions.errors.empty()) << rig.questions.errors.front();
        EXPECT_NEAR(rig.doc.Model()->Values()[0], c.a0, 1e-6 * c.a0);
        EXPECT_NEAR(rig.doc.Model()->Values()[1], c.a1, 1e-6 * c.a1);
    }
}

}  // namespace ORV_UNITY_ID
