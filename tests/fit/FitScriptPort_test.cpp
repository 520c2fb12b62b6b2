// The fit window's port for the command language over a real fit document:
// parameters freed or set, parameter texts, models of a variable count,
// stale simulations, sections, hostile counts and a NIST fit made through
// the port alone.
#include "fit/FitScriptPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FitDocumentSupport.h"
#include "FitTestSupport.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"

namespace ORV_UNITY_ID {

namespace {

// The base is built before the member port, so doc already exists when the port takes it. Requests
// through port and direct looks at doc therefore meet the same state.
struct PortRig : FitDocumentRig {
    FitScriptPort port{doc, nullptr};

    // SETPARAM's change as the built-in makes it of the parameter word.
    static FitParamChange Change(int32_t word, double value)
    {
        FitParamChange c;
        // The low 12 bits carry the one-based parameter number; the flags lie above them, so
        // kFitKeepValue | kFitFree | 2 still gives number 2.
        c.number = word & 0xFFF;
        c.value = value;
        c.keepValue = (word & kFitKeepValue) != 0;
        c.keepFree = (word & kFitKeepFree) != 0;
        c.free = (word & kFitFree) != 0;
        return c;
    }
    static FitSimulationGrid Grid(FitOperation form, int64_t count, double from = 0, double to = 0)
    {
        return FitSimulationGrid{form, count, from, to};
    }
};

}  // namespace

TEST(FitScriptPort, ParametersAreFreedSetAndNamed)
{
    PortRig r;
    r.SetData({1, 2, 3, 4}, {3, 5, 7, 9});
    EXPECT_EQ(r.port.ParamCount(), 0);  // no model yet
    r.doc.SetModel(FitTestModel(FitModelPolynomial, 2));
    // Degree 2: three coefficients.
    ASSERT_EQ(r.port.ParamCount(), 3);
    FitModel& m = *r.doc.Model();
    // Parameter number 2 of the port is index 1 of Values(). The value is taken before the first
    // change, as the first case has to leave it alone.
    const double kept = m.Values()[1];
    struct Case {
        int32_t word;
        double value;
        bool free;
        double expected;
    };
    // The rows run in this order on one model. The second expects a free parameter only because
    // the first has freed it, and its own word leaves that state alone.
    const Case cases[] = {
        {kFitKeepValue | kFitFree | 2, 9.0, true, kept},   // freed, value kept
        {kFitKeepFree | 2, 4.5, true, 4.5},               // only the value
        {2, 1.25, false, 1.25},                            // both: fixed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_TRUE(r.port.SetParam(PortRig::Change(c.word, c.value)));
        EXPECT_EQ(m.Values()[1], c.expected);
        // Bit 0 of a parameter's flag word says that it is free.
        EXPECT_EQ((m.Flags()[1] & 1) != 0, c.free);
    }
    double out = 0;
    EXPECT_TRUE(r.port.GetParam(2, out));
    EXPECT_EQ(out, 1.25);
    // Numbers beyond the count, and 0, name no parameter.
    for (int32_t bad : {0, 4, 0x7FFFFFFF}) {
        // The odd start value shows that a refused GetParam leaves the caller's variable
        // untouched.
        double none = -7;
        EXPECT_FALSE(r.port.GetParam(bad, none)) << bad;
        EXPECT_EQ(none, -7);
    }
    std::string name;
    EXPECT_TRUE(r.port.ParamName(1, name));
    EXPECT_EQ(name, m.ParamName(0));
}

TEST(FitScriptPort, ParameterTextsWholeOrPerParameter)
{
    PortRig r;
    r.SetData({1, 2, 3}, {2, 4, 6});
    r.doc.SetModel(FitTestModel(FitModelPolynomial, 2));
    std::string whole;
    r.doc.Model()->FormatParametersInto(whole, nullptr);
    std::string all;
    // Number 0 asks for all parameters in one text, the same one the model formats itself.
    EXPECT_TRUE(r.port.ParamText(0, all));
    EXPECT_EQ(all, whole);
    EXPECT_FALSE(all.empty());
    // Unlike GetParam, a refused ParamText does write its output: the old text is cleared.
    std::string beyond = "alt";
    EXPECT_FALSE(r.port.ParamText(5, beyond));
    EXPECT_EQ(beyond, "");
}

TEST(FitScriptPort, ModelsAreSetOrRefusedKeepingTheOld)
{
    PortRig r;
    r.SetData({1, 2, 3}, {2, 4, 6});
    EXPECT_EQ(r.port.SetModel(FitModelPolynomial, 3, nullptr), 1);
    ASSERT_NE(r.doc.Model(), nullptr);
    // For a polynomial the count in the request is the degree, so 3 gives four coefficients.
    EXPECT_EQ(r.doc.Model()->Count(), 4);
    const FitModelDesc* poly = FindFitModel(FitModelPolynomial);
    // A count outside the model's range, an unknown model, a text that does
    // not compile: refused, the old model stays.
    struct Case {
        int32_t id;
        int64_t count;
        const char* text;
    };
    const Case refused[] = {
        {FitModelPolynomial, poly->maxCount + 1, nullptr},
        {FitModelPolynomial, poly->minCount - 1, nullptr},
        {9999, 0, nullptr},
        {-1, 0, "Var a=1;\ny = a*(("},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.id);
        const std::string text = c.text ? c.text : "";
        // A row with a program passes its text and count 0, the others a null text, so each
        // refusal comes from the one thing its row gets wrong.
        EXPECT_EQ(r.port.SetModel(c.id, c.text ? 0 : c.count, c.text ? &text : nullptr), 0);
        ASSERT_NE(r.doc.Model(), nullptr);
        EXPECT_EQ(r.doc.Model()->Id(), FitModelPolynomial);
        EXPECT_EQ(r.doc.Model()->Count(), 4);
    }
    // A hostile program text of 10^5 characters is answered, not crashed on.
    const std::string huge(100000, '(');
    // Nothing but opening brackets is the deepest nesting a text of this length can have; a parser
    // that recursed without a limit would run out of stack.
    EXPECT_EQ(r.port.SetModel(-1, 0, &huge), 0);
    EXPECT_EQ(r.port.ModelId(), FitModelPolynomial);
    EXPECT_EQ(r.port.ModelName(), poly->name);
}

TEST(FitScriptPort, SimulationRequestsCheckCountsAndStaleness)
{
    PortRig r;
    r.SetData({0, 1, 2, 3, 4}, {1, 3, 5, 7, 9});
    // The parabola 1 + 2 x + 0.5 x².
    auto parabola = FitTestModel(FitModelPolynomial, 2);
    for (int i = 0; i < parabola->Count(); ++i)
        parabola->Values()[i] = i == 0 ? 1.0 : i == 1 ? 2.0 : i == 2 ? 0.5 : 0.0;
    r.doc.SetModel(std::move(parabola));
    r.doc.ShowFitCurve();
    r.doc.RecomputeCurves();
    // No update may be pending here, as GetSimulation answers 1 only for a curve that matches the
    // parameters.
    ASSERT_EQ(r.doc.Curves().updateFlags, 0u);
    Arry sim;
    EXPECT_EQ(r.port.GetSimulation(sim, 1), 1);
    // The values are copied out into a vector, so they can still be compared after the parameter
    // has changed.
    const std::vector<double> before = FitValues(sim);
    const std::vector<double> simX = FitValues(r.doc.Curves().modelX);
    ASSERT_EQ(before.size(), simX.size());
    ASSERT_GE(simX.size(), 2u);
    EXPECT_EQ(simX.front(), 0);
    EXPECT_EQ(simX.back(), 4);
    // The curve has to follow the parameters and not the data: at x = 4 it is 1 + 8 + 8 = 17,
    // where the data say 9.
    for (size_t k = 0; k < simX.size(); ++k)
        EXPECT_NEAR(before[k], 1 + 2 * simX[k] + 0.5 * simX[k] * simX[k], 1e-12) << simX[k];
    // Right after a parameter change the curve is stale: 0, the old values.
    r.port.SetParam(PortRig::Change(1, 3.0));
    Arry stale;
    // The answer 0 does not mean an empty array: the caller still gets the last computed curve and
    // has to look at the return value to know that it is old.
    EXPECT_EQ(r.port.GetSimulation(stale, 1), 0);
    EXPECT_EQ(FitValues(stale), before);

    // Counts outside 1 .. 536870911 are refused before anything is made.
    EXPECT_EQ(r.port.SetSimulationGrid(PortRig::Grid(FitOperation::SimulationPoints, 1000000000000LL)), 0);
    EXPECT_EQ(r.port.SetSimulationGrid(PortRig::Grid(FitOperation::SimulationRange, -5, 0, 1)), 0);
    EXPECT_EQ(r.port.SetSimulationGrid(PortRig::Grid(FitOperation::SimulationRange, 0, 0, 1)), 0);
    EXPECT_EQ(r.port.SetSimulationGrid(PortRig::Grid(FitOperation::SimulationRange, 200, 0, 1)), 1);
    // 200 points evenly from 0 to 1.
    const std::vector<double> grid = FitValues(r.doc.Curves().modelX);
    ASSERT_EQ(grid.size(), 200u);
    // 200 points have 199 steps between them, so the last one is 199 / 199 = 1 and the end of the
    // range is part of the grid.
    for (size_t k = 0; k < grid.size(); ++k)
        EXPECT_NEAR(grid[k], double(k) / 199.0, 1e-12) << k;
    // Count 0 is refused for a range but accepted here, where the data give the points; point mode
    // 0 stands for that.
    EXPECT_EQ(r.port.SetSimulationGrid(PortRig::Grid(FitOperation::SimulationAtData, 0)), 1);
    EXPECT_EQ(r.doc.Grid().pointMode, 0);

    // CALCSIM at given abscissae.
    Arry x = FitArrayOf({10, 20}), y;
    // The abscissae 10 and 20 lie outside the data's 0 to 4, and the result follows the changed
    // parameter at once: 3 + 20 + 50 = 73 and 3 + 40 + 200 = 243.
    EXPECT_EQ(r.port.CalcSimulation(&x, &y), 1);
    // Parameter 1, the constant, is 3 now: 3 + 2 x + 0.5 x².
    const std::vector<double> at = FitValues(y);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], 73, 1e-9);
    EXPECT_NEAR(at[1], 243, 1e-9);
}

TEST(FitScriptPort, SectionsNarrowBothArraysOrLeaveThem)
{
    PortRig r;
    r.SetData({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90});
    // A section is a zero-based start, a count and a step. Start 12 lies behind the ten points.
    const FitSubRange outside{12, 5, 1, false};
    EXPECT_EQ(r.port.Sub(outside, 0), 0);
    EXPECT_EQ(FitValues(r.doc.Data().dataX).size(), 10u);
    const FitSubRange otherDim{2, 5, 1, false};
    // The same section is good in dimension 0 below; it fails here because the data have no second
    // dimension.
    EXPECT_EQ(r.port.Sub(otherDim, 1), 0);
    // With no section set there is nothing to undo, which also shows that the two refused calls
    // left none behind.
    EXPECT_EQ(r.port.Unsub(false, 0), 0);

    EXPECT_EQ(r.port.Sub(otherDim, 0), 1);
    EXPECT_EQ(FitValues(r.doc.Data().dataX), (std::vector<double>{2, 3, 4, 5, 6}));
    EXPECT_EQ(FitValues(r.doc.Data().dataY), (std::vector<double>{20, 30, 40, 50, 60}));
    // With false the call only asks whether a section is set; with true it removes it. All ten
    // points come back, so a section hides points and does not drop them.
    EXPECT_EQ(r.port.Unsub(false, 0), 1);  // ISSUB
    EXPECT_TRUE(r.doc.Modified());
    EXPECT_EQ(r.port.Unsub(true, 0), 1);
    EXPECT_EQ(FitValues(r.doc.Data().dataX).size(), 10u);
}

TEST(FitScriptPort, DataOfUnequalLengthAreRefused)
{
    PortRig r;
    r.SetData({0, 1}, {5, 6});
    Arry x = FitArrayOf({1, 2, 3}), y = FitArrayOf({1, 2});
    EXPECT_EQ(r.port.SetData(x, y, 4, -5), 0);
    // The lengths are compared before either array is taken over, so the old pair stays together.
    EXPECT_EQ(FitValues(r.doc.Data().dataY), (std::vector<double>{5, 6}));
    Arry y3 = FitArrayOf({4, 5, 6});
    EXPECT_EQ(r.port.SetData(x, y3, 4, -5), 1);
    Arry back;
    EXPECT_TRUE(r.port.GetData(back, 1));
    EXPECT_EQ(FitValues(back), (std::vector<double>{4, 5, 6}));
    // Index 1 is y; there is no array behind index 2.
    EXPECT_FALSE(r.port.GetData(back, 2));
    EXPECT_EQ(r.doc.Data().dataSource, 4);
}

TEST(FitScriptPort, TheNistMisra1aFitThroughRequests)
{
    const std::vector<double> x = {77.6E0,  114.9E0, 141.1E0, 190.8E0, 239.9E0, 289.0E0, 332.8E0,
                                   378.4E0, 434.8E0, 477.3E0, 536.8E0, 593.1E0, 689.1E0, 760.0E0};
    const std::vector<double> y = {10.07E0, 14.73E0, 17.94E0, 23.93E0, 29.61E0, 35.18E0, 40.02E0,
                                   44.82E0, 50.76E0, 55.05E0, 61.01E0, 66.40E0, 75.47E0, 81.78E0};
    PortRig r;
    Arry ax = FitArrayOf(x), ay = FitArrayOf(y);
    ASSERT_EQ(r.port.SetData(ax, ay, 4, -5), 1);
    // The start values are well away from the solution near 239 and 0.00055, so the iteration has
    // real work to do.
    const std::string program = "Var b1=500, b2=0.0001;\ny = b1*(1-exp(-b2*x));";
    ASSERT_EQ(r.port.SetModel(-1, 0, &program), 1);
    const FitIteration run{1000, false, 1e-12};
    // Starting from infinity lets the first finite chi-square count as progress.
    double last = HUGE_VAL;
    for (int round = 0; round < 20; ++round) {
        r.port.Iterate(run);
        const double chi = r.port.ChiSquare();
        // Written as a negation so that a NaN ends the loop too; chi >= last would be false for
        // NaN and let it run on.
        if (!(chi < last))
            break;
        last = chi;
    }
    // The calls' answers are not checked: if one failed, the 0 would miss the expected value.
    double b1 = 0, b2 = 0;
    r.port.GetParam(1, b1);
    r.port.GetParam(2, b2);
    const double chi = r.port.ChiSquare();
    EXPECT_NEAR(b1, 2.3894212918E+02, 2.3894212918E+02 * 1e-6);
    EXPECT_NEAR(b2, 5.5015643181E-04, 5.5015643181E-04 * 1e-6);
    // Chi-square can be held to a tighter relative bound than the parameters, because near its
    // minimum it changes only with the square of their error.
    EXPECT_NEAR(chi, 1.2455138894E-01, 1.2455138894E-01 * 1e-9);
    EXPECT_TRUE(r.questions.errors.empty());
}

}  // namespace ORV_UNITY_ID
