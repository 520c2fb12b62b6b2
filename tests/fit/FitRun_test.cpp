// The fit run of the fit document: weight preparation, the non-finite data
// question and the cleaned copies, the difference curve and the refresh of
// the parameter display.
#include "fit/FitDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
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
                            "Var a=3, b=0.5, p=0; y = a*sin(b*x+p)"};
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
