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
    rig.doc.SetModel(c.text ? std::make_unique<FitModel>(c.text) : FitTestModel(FitModelGauss));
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
                    "Die Parameter b4, b5 haben keinen Einfluss auf das Modell!", {}},
        // A boundary of the model's domain moves over the data points.
        FitStopCase{"AThresholdMovesOverThePoints", "Var pa=1, pb=0; y = pa*sqrt(x-pb)", FitTestRamp(0, 10, 11),
                    ThresholdData(FitTestRamp(0, 10, 11)), {}, {1, 0}, 1, true, nullptr, {2, 3.2}}),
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
