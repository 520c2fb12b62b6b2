// The fit model object: reset and counts, names and free flags, the fit run
// with its engines and history, the parameter display, and noiseless
// synthetic data recovered by the built-in models.
#include "fit/FitModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/LSqLinearFit.h"
#include "base/LevenMarqFit.h"
#include "FitTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

// Expands a template and returns just the bytes that FormatParameters counts in its return value,
// or "(full)" when it returns a negative number. The buffer is filled with '#' and is one byte
// longer than the capacity passed on, so a count larger than the text written would show up as
// stray '#' characters in the comparison.
std::string Expand(const FitModel& model, const char* templ, size_t capacity = 866)
{
    std::vector<char> out(capacity + 1, '#');
    const int32_t n = model.FormatParameters(out.data(), capacity, templ);
    return n < 0 ? "(full)" : std::string(out.data(), static_cast<size_t>(n));
}

}  // namespace

TEST(FitModel, StartsWithTheSettingsDefaults)
{
    FitModel model(FindFitModel(2));
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(model.variationFactor, 1.01);
    EXPECT_EQ(model.digits, 5);
    EXPECT_EQ(model.iterationCount, 3);
    // False means that the defaults are in place and no count has to be asked for. Until this call
    // the model has no parameters, although its settings are already valid.
    EXPECT_FALSE(model.ResetToDefaults());
    EXPECT_EQ(model.Count(), 4);
    EXPECT_EQ(model.SourceText(), "y = y0 + A / (1 + exp ((x - x0)/W))");
    ASSERT_NE(model.NonlinearEngine(), nullptr);
    EXPECT_EQ(model.LinearEngine(), nullptr);
    FitModel none;
    EXPECT_EQ(none.Id(), 0);
    EXPECT_EQ(none.Name(), "");
}

TEST(FitModel, VariableModelsAskForTheirCount)
{
    FitModel peaks(FindFitModel(4));
    // True means that the model can't set itself up until SetCount has been called; the same call
    // returns false afterwards.
    EXPECT_TRUE(peaks.ResetToDefaults());
    peaks.SetCount(9);
    EXPECT_FALSE(peaks.ResetToDefaults());
    // Three baseline values plus three per peak: 3 + 3 * 9 = 30.
    EXPECT_EQ(peaks.Count(), 30);
    // Index 28 is the position of the ninth peak: 3 baseline values, 8 peaks of 3 values, then one
    // past the height.
    EXPECT_EQ(peaks.Values()[4 + 3 * 8], 8.0);
    EXPECT_EQ(peaks.Flags()[0], 0);
    EXPECT_EQ(peaks.ParamName(29), "B9");
    // An index outside 0 to Count() - 1 gives a placeholder name on either side of the range.
    EXPECT_EQ(peaks.ParamName(30), "(unbekannt)");
    EXPECT_EQ(peaks.ParamName(-1), "(unbekannt)");
    auto poly = FitTestModel(1, 3);
    // A polynomial of degree 3 has four coefficients. It is solved by the linear engine, so it has
    // no nonlinear one.
    EXPECT_EQ(poly->Count(), 4);
    ASSERT_NE(poly->LinearEngine(), nullptr);
    EXPECT_EQ(poly->NonlinearEngine(), nullptr);
}

TEST(FitModel, SettingsAreNeverAdjustable)
{
    auto diode = FitTestModel(14);
    // Of the nine diode parameters, 0 to 4 can be fitted and 5 to 8 are settings that stay fixed.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(diode->IsAdjustable(i), i < 5) << i;
    // IsAdjustable alone is no range check: index 9 is past the end and still gives true, while
    // SetFree refuses it below.
    EXPECT_TRUE(diode->IsAdjustable(9));
    // SetFree returns 1 when the flag changes and 0 when it already has that value, so parameter 3
    // is held by default.
    EXPECT_EQ(diode->SetFree(3, true), 1);
    EXPECT_EQ(diode->SetFree(3, true), 0);
    EXPECT_TRUE(diode->FreeFlagsChanged());
    EXPECT_EQ(diode->SetFree(9, true), 0);
}

TEST(FitModel, NoFreeParameterLeavesValuesAndHistoryAlone)
{
    auto model = FitTestModel(3);
    for (int i = 0; i < 3; ++i)
        model->SetFree(i, false);
    Arry x = FitTestVector(FitTestRamp(-2, 2, 20));
    Arry y = FitTestVector(std::vector<double>(20, 1.0));
    try {
        model->Fit(5, x, y, nullptr, 1e-8);
        // FAIL returns from the test at once, so the checks after the try block run only when the
        // error was thrown.
        FAIL() << "no error";
    } catch (const MathError& e) {
        EXPECT_STREQ(e.Message(), "Es ist kein Parameter zur Anpassung freigegeben!");
    }
    EXPECT_EQ(std::vector<double>(model->Values(), model->Values() + 3), (std::vector<double>{1.0, 0.0, 1.0}));
    // The refusal comes before the snapshot is taken, so a later Restore can't bring back a state
    // from a fit that never ran.
    EXPECT_EQ(model->Function().History().Stored(), 0);
}

TEST(FitModel, AFitTakesASnapshotThatRestoreTakesBack)
{
    auto model = FitTestModel(3);
    // The NaN marks the state before the fit. It must survive in the snapshot even though the fit
    // itself replaces it with a usable start.
    model->Values()[1] = std::nan("");
    const std::vector<double> xs = FitTestRamp(-3, 3, 41);
    std::vector<double> ys;
    for (double x : xs)
        ys.push_back(2.0 * std::exp(-std::pow((x - 0.2) / 0.9, 2)));
    Arry x = FitTestVector(xs);
    Arry y = FitTestVector(ys);
    // Iterations 0 take the model's count.
    EXPECT_EQ(model->Fit(0, x, y, nullptr, 1e-12), 3);
    EXPECT_TRUE(std::isfinite(model->Values()[1]));  // the NaN started from 0
    EXPECT_EQ(model->Restore(), 1);
    EXPECT_TRUE(model->RestartPending());
    EXPECT_TRUE(std::isnan(model->Values()[1]));
    // One fit leaves one snapshot, so a second Restore has nothing to take back and returns 0.
    EXPECT_EQ(model->Restore(), 0);
}

TEST(FitModel, APolynomialSolvesOnceAndKeepsItsChiSquare)
{
    auto poly = FitTestModel(1, 2);
    // The constant term is held at 1.0, its true value, so the solve has to leave it out and still
    // find the other two.
    poly->SetFree(0, false);
    poly->Values()[0] = 1.0;
    const std::vector<double> xs = FitTestRamp(-1, 2, 30);
    std::vector<double> ys;
    // The offset of 0.01, with its sign following x, can't be matched by a parabola, which keeps
    // the chi-square above 0. At the true coefficients the squares of 30 points sum to 30 * 0.0001
    // = 0.003, below the limit of 0.01 checked later.
    for (double x : xs)
        ys.push_back(1.0 - 2.0 * x + 0.5 * x * x + (x > 0 ? 0.01 : -0.01));
    {
        Arry x = FitTestVector(xs);
        Arry y = FitTestVector(ys);
        // -1 stands for "no chi-square yet". Fit also returns -1 here, in place of an iteration
        // count, because a linear solve doesn't iterate.
        EXPECT_EQ(poly->ChiSquare(), -1.0);
        EXPECT_EQ(poly->Fit(5, x, y, nullptr, 1e-8), -1);
    }
    // The arrays are gone; the chi-square of the solve stays.
    EXPECT_GT(poly->ChiSquare(), 0.0);
    EXPECT_LT(poly->ChiSquare(), 0.01);
    EXPECT_EQ(poly->Values()[0], 1.0);
    EXPECT_NEAR(poly->Values()[2], 0.5, 0.01);
}

TEST(FitModel, ArcSinePointsOutsideTheDomainAreSkipped)
{
    auto model = FitTestModel(11);
    const std::vector<double> xs = FitTestRamp(-0.9, 0.9, 30);
    std::vector<double> ys;
    // At x = -0.9 the argument is (-0.9 - 0.05) / 0.95, about -1, which is the edge of the
    // arcsine's domain. The test therefore asks for finite results and not for the true
    // parameters.
    for (double x : xs)
        ys.push_back(0.2 + 0.5 * std::asin((x - 0.05) / 0.95));
    model->Values()[3] = 0.97;
    Arry x = FitTestVector(xs);
    Arry y = FitTestVector(ys);
    model->Fit(200, x, y, nullptr, 1e-12);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isfinite(model->Values()[i]));
    EXPECT_TRUE(std::isfinite(model->ChiSquare()));
}

// --- parameter display ---

TEST(FitModelFormat, DefaultTextsFromTheLabelLists)
{
    auto boltzmann = FitTestModel(2);
    // The "\\n" is a backslash and an n in the text, not a line break. $n stands for a name and %n
    // for a value; names with a subscript are written out as markup instead.
    EXPECT_EQ(boltzmann->FormatText(), "y\\_0\\. = %1\\n$2 = %2\\nx\\_0\\. = %3\\n$4 = %4");
    std::string text;
    boltzmann->BuildFormatText(text, ",  ");
    EXPECT_EQ(text, "y\\_0\\. = %1,  $2 = %2,  x\\_0\\. = %3,  $4 = %4");
    // A null template selects the default text.
    EXPECT_EQ(Expand(*boltzmann, nullptr), "y\\_0\\. = 0\\nA = 1\\nx\\_0\\. = 0\\nW = 1");
    std::string item;
    // Items are counted from 0 while the placeholders count from 1. The result is the item's
    // length, and 0 past the last item.
    EXPECT_EQ(boltzmann->GetFormatItem(1, item), 7);
    EXPECT_EQ(item, "$2 = %2");
    EXPECT_EQ(boltzmann->GetFormatItem(0, item), 11);
    EXPECT_EQ(item, "y\\_0\\. = %1");
    EXPECT_EQ(boltzmann->GetFormatItem(4, item), 0);
    auto diode = FitTestModel(14);
    // Just the five adjustable parameters appear; the four settings are left out.
    EXPECT_EQ(diode->FormatText(),
              "I\\_0\\. = %1(.3^_p)A\\n$2 = %2\\nR\\_S\\. = %3(.3^_p)\\gW\\nR\\_P\\. = %4(.3^_p)\\gW\\n"
              "I\\_Ph\\. = %5(.3^_p)A");
    FitModel user("Var a=1, b=2; y = a*x + b");
    EXPECT_EQ(user.FormatText(), "$1 = %1\\n$2 = %2");
}

TEST(FitModelFormat, ExpandsNamesValuesAndSpecs)
{
    auto gauss = FitTestModel(3);  // A 1, x0 0, B 1
    gauss->Values()[0] = 1234.5678;
    struct Case {
        const char* templ;
        const char* expected;
    } cases[] = {
        {"%% $$ $1 %1", "% $ Amplitude 1235"},
        {"%4 $0 %", "%4 $0 %"},   // beyond the count, 0, no number
        {"%1(", "1235("},         // no closing parenthesis
        {"%1(.2f)x", "1234.57x"},
        {"%1(.3^_p)A", "1.23 kA"},
        {"%1(8.1)|", "   1e+03|"},  // no letter: g
    };
    // The three-digit form with a prefix turns 1234.5678 into 1.23 k, and "(8.1)" pads the five
    // characters of 1e+03 to a width of 8.
    for (const Case& c : cases)
        EXPECT_EQ(Expand(*gauss, c.templ), c.expected) << c.templ;
    auto two = FitTestModel(1, 1);
    EXPECT_EQ(Expand(*two, "%3 and %2"), "%3 and 0.1");
}

TEST(FitModelFormat, NeverWritesPastItsCapacity)
{
    auto gauss = FitTestModel(3);
    // The field is far wider than any of these buffers, so each capacity must fail with -1 and
    // still leave a terminated string. At capacity 1 only the terminator fits.
    for (size_t capacity = 1; capacity <= 900; ++capacity) {
        std::vector<char> out(capacity);
        ASSERT_EQ(gauss->FormatParameters(out.data(), capacity, "%1(99999.99999f)"), -1) << capacity;
        EXPECT_LT(std::strlen(out.data()), capacity);
    }
    std::vector<char> small(8);
    // The capacity includes the terminator: 8 bytes hold 7 characters, so the eighth letter is cut
    // off and -1 reports it.
    EXPECT_EQ(gauss->FormatParameters(small.data(), 8, "abcdefgh"), -1);
    EXPECT_STREQ(small.data(), "abcdefg");
    EXPECT_EQ(gauss->FormatParameters(small.data(), 8, "abcdefg"), 7);
    std::string grown;
    // The text grows until a wide field fits.
    EXPECT_EQ(gauss->FormatParametersInto(grown, "%1(3000.1f)"), 3000);
    EXPECT_EQ(grown.size(), 3000u);
}

// --- noiseless synthetic data ---

struct Recovery {
    int id;
    // Number of peaks or terms, or the degree, for models of variable size; 1 for the others here.
    int count;
    std::vector<double> truth;
    // Needs as many values as truth, since both are copied over the model's whole parameter list.
    std::vector<double> start;
    std::vector<int> freed;  // parameters freed beyond the defaults
    double from;
    double to;
};

class FitModelRecovery : public testing::TestWithParam<Recovery> {};

TEST_P(FitModelRecovery, FindsTheTrueParameters)
{
    const Recovery& r = GetParam();
    auto model = FitTestModel(r.id, r.count);
    ASSERT_EQ(model->Count(), static_cast<int32_t>(r.truth.size()));
    for (int i : r.freed)
        model->SetFree(i, true);
    const std::vector<double> xs = FitTestRamp(r.from, r.to, 400);
    // The model itself draws the curve from the true values, so the data hold no error beyond
    // rounding. The start values then overwrite them before the fit.
    std::copy(r.truth.begin(), r.truth.end(), model->Values());
    const std::vector<double> ys = FitTestCurve(*model, xs);
    std::copy(r.start.begin(), r.start.end(), model->Values());
    // The values were written through the pointer, so the model has to be told that its next fit
    // starts afresh.
    model->MarkRestart();
    Arry x = FitTestVector(xs);
    Arry y = FitTestVector(ys);
    double last = HUGE_VAL;
    for (int round = 0; round < 20; ++round) {
        model->Fit(1000, x, y, nullptr, 1e-14);
        // The negated comparison also ends the loop when the chi-square is NaN.
        if (!(model->ChiSquare() < last))
            break;
        last = model->ChiSquare();
    }
    // The tolerance is relative above 1 and absolute below: 0.01 for a value of 1e6, but 1e-8 for
    // 2e-6.
    for (size_t i = 0; i < r.truth.size(); ++i)
        EXPECT_NEAR(model->Values()[i], r.truth[i], 1e-8 * std::max(1.0, std::fabs(r.truth[i]))) << i;
}

// Parameters that aren't meant to move start at their true values, such as the third baseline
// value of the peaks and the diode's values from 1e6 onwards.
INSTANTIATE_TEST_SUITE_P(
    Models, FitModelRecovery,
    testing::Values(
        // Three Gauss peaks on a sloped baseline, baseline freed.
        Recovery{4, 3, {0.5, 0.2, 0.0, 3.0, -2.0, 0.6, 2.0, 0.5, 0.8, 1.5, 2.5, 0.4},
                 {0.4, 0.25, 0.0, 2.6, -1.9, 0.7, 2.2, 0.4, 0.7, 1.3, 2.4, 0.5}, {0, 1}, -5, 5},
        Recovery{2, 1, {1.0, 3.0, 0.5, 0.7}, {0.8, 2.5, 0.2, 1.0}, {}, -5, 5},
        Recovery{12, 2, {0.5, 1.0, 1.2, 0.5, -0.7}, {0.4, 0.9, 1.3, 0.6, -0.8}, {}, -2, 2},
        Recovery{14, 1, {2e-6, 1.5, 0.5, 1e6, 0.0, 25.0, 1.0, 100.0, 1e-12},
                 {1e-6, 1.3, 1.0, 1e6, 0.0, 25.0, 1.0, 100.0, 1e-12}, {}, -0.2, 0.9}));

// A user function of two thousand terms (a model typed out term by term)
// compiles, draws and fits like its short form.
TEST(FitModel, AUserFunctionOfTwoThousandTermsFits)
{
    std::string text = "Var a=1, b=0; y = b";
    // The 2000 terms add up to a * x, so the function equals a * x + b apart from rounding. With
    // the defaults a = 1 and b = 0 it gives 2 at x = 2.
    for (int i = 0; i < 2000; ++i)
        text += " + a*x/2000";
    FitModel model(text.c_str());
    ASSERT_EQ(model.Function().Code().Error(), "");
    ASSERT_EQ(model.Count(), 2);
    const std::vector<double> xs = FitTestRamp(0, 9, 10);
    std::vector<double> ys;
    for (double x : xs)
        ys.push_back(3.0 * x + 1.0);
    EXPECT_NEAR(FitTestCurve(model, {2.0}).at(0), 2.0, 1e-12);
    Arry x = FitTestVector(xs);
    Arry y = FitTestVector(ys);
    EXPECT_GT(model.Fit(50, x, y, nullptr, 1e-12), 0);
    EXPECT_NEAR(model.Values()[0], 3.0, 1e-9);
    EXPECT_NEAR(model.Values()[1], 1.0, 1e-9);
}

}  // namespace ORV_UNITY_ID
