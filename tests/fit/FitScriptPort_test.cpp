// The fit window's requests of the command language, read into the port over
// a real fit document: parameters freed or set, parameter texts, models of a
// variable count, stale simulations, sections, hostile counts and a NIST fit
// made through requests alone.
#include "fit/FitScriptPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FitDocumentSupport.h"
#include "FitTestSupport.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "script/FitWindowRequests.h"

namespace ORV_UNITY_ID {

namespace {

struct PortRig : FitDocumentRig {
    FitScriptPort port{doc, nullptr};

    // The request with its code and two words; the answer in status.
    CmdPanelRequest Send(FitOperation op, CmdRequestArg b = {}, CmdRequestArg c = {})
    {
        CmdPanelRequest r;
        r.code = 5;
        r.status = static_cast<int32_t>(op);
        r.argB = b;
        r.argC = c;
        CmdServeFitRequest(r, port, nullptr);
        return r;
    }
    template <class T>
    static CmdRequestArg Ref(T* p)
    {
        return CmdRefArg(p);
    }
    static CmdRequestArg Num(int64_t v)
    {
        CmdRequestArg a;
        a.value = v;
        return a;
    }
};

}  // namespace

TEST(FitScriptPort, ParametersAreFreedSetAndNamed)
{
    PortRig r;
    r.SetData({1, 2, 3, 4}, {3, 5, 7, 9});
    EXPECT_EQ(r.Send(FitOperation::ParamCount).status, 0);  // no model yet
    r.doc.SetModel(FitTestModel(FitModelPolynomial, 2));
    // Degree 2: three coefficients.
    ASSERT_EQ(r.Send(FitOperation::ParamCount).status, 3);
    FitModel& m = *r.doc.Model();
    const double kept = m.Values()[1];
    struct Case {
        int32_t word;
        double value;
        bool free;
        double expected;
    };
    const Case cases[] = {
        {kFitKeepValue | kFitFree | 2, 9.0, true, kept},   // freed, value kept
        {kFitKeepFree | 2, 4.5, true, 4.5},               // only the value
        {2, 1.25, false, 1.25},                            // both: fixed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(r.Send(FitOperation::SetParam, PortRig::Num(c.word), PortRig::Ref(&c.value)).status, 1);
        EXPECT_EQ(m.Values()[1], c.expected);
        EXPECT_EQ((m.Flags()[1] & 1) != 0, c.free);
    }
    double out = 0;
    EXPECT_EQ(r.Send(FitOperation::GetParam, PortRig::Num(2), PortRig::Ref(&out)).status, 1);
    EXPECT_EQ(out, 1.25);
    // Numbers beyond the count, and 0, name no parameter.
    for (int32_t bad : {0, 4, 0x7FFFFFFF}) {
        double none = -7;
        EXPECT_EQ(r.Send(FitOperation::GetParam, PortRig::Num(bad), PortRig::Ref(&none)).status, 0) << bad;
        EXPECT_EQ(none, -7);
    }
    EXPECT_EQ(r.Send(FitOperation::ParamName, PortRig::Num(1)).text, m.ParamName(0));
}

TEST(FitScriptPort, ParameterTextsWholeOrPerParameter)
{
    PortRig r;
    r.SetData({1, 2, 3}, {2, 4, 6});
    r.doc.SetModel(FitTestModel(FitModelPolynomial, 2));
    std::string whole;
    r.doc.Model()->FormatParametersInto(whole, nullptr);
    CmdPanelRequest all = r.Send(FitOperation::ParamText, PortRig::Num(0));
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(all.text, whole);
    EXPECT_FALSE(all.text.empty());
    CmdPanelRequest beyond = r.Send(FitOperation::ParamText, PortRig::Num(5));
    EXPECT_EQ(beyond.status, 0);
    EXPECT_EQ(beyond.text, "");
}

TEST(FitScriptPort, ModelsAreSetOrRefusedKeepingTheOld)
{
    PortRig r;
    r.SetData({1, 2, 3}, {2, 4, 6});
    EXPECT_EQ(r.Send(FitOperation::SetModel, PortRig::Num(FitModelPolynomial), PortRig::Num(3)).status, 1);
    ASSERT_NE(r.doc.Model(), nullptr);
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
        const CmdRequestArg second = c.text ? PortRig::Ref(c.text) : PortRig::Num(c.count);
        EXPECT_EQ(r.Send(FitOperation::SetModel, PortRig::Num(c.id), second).status, 0);
        ASSERT_NE(r.doc.Model(), nullptr);
        EXPECT_EQ(r.doc.Model()->Id(), FitModelPolynomial);
        EXPECT_EQ(r.doc.Model()->Count(), 4);
    }
    // A hostile program text of 10^5 characters is answered, not crashed on.
    const std::string huge(100000, '(');
    EXPECT_EQ(r.Send(FitOperation::SetModel, PortRig::Num(-1), PortRig::Ref(huge.c_str())).status, 0);
    double id = 0;
    r.Send(FitOperation::ModelId, PortRig::Ref(&id));
    EXPECT_EQ(id, FitModelPolynomial);
    EXPECT_EQ(r.Send(FitOperation::ModelName).text, poly->name);
}

TEST(FitScriptPort, SimulationRequestsCheckCountsAndStaleness)
{
    PortRig r;
    r.SetData({0, 1, 2, 3, 4}, {1, 3, 5, 7, 9});
    r.doc.SetModel(FitTestModel(FitModelPolynomial, 2));
    r.doc.ShowFitCurve();
    r.doc.RecomputeCurves();
    ASSERT_EQ(r.doc.Curves().updateFlags, 0u);
    Arry sim;
    EXPECT_EQ(r.Send(FitOperation::GetSimulation, PortRig::Ref(&sim), PortRig::Num(1)).status, 1);
    const std::vector<double> before = FitValues(sim);
    // Right after a parameter change the curve is stale: 0, the old values.
    const double v = 3.0;
    r.Send(FitOperation::SetParam, PortRig::Num(1), PortRig::Ref(&v));
    Arry stale;
    EXPECT_EQ(r.Send(FitOperation::GetSimulation, PortRig::Ref(&stale), PortRig::Num(1)).status, 0);
    EXPECT_EQ(FitValues(stale), before);

    // Counts outside 1 .. 536870911 are refused before anything is made.
    const double range[2] = {0, 1};
    EXPECT_EQ(r.Send(FitOperation::SimulationPoints, PortRig::Num(1000000000000LL)).status, 0);
    EXPECT_EQ(r.Send(FitOperation::SimulationRange, PortRig::Num(-5), PortRig::Ref(range)).status, 0);
    EXPECT_EQ(r.Send(FitOperation::SimulationRange, PortRig::Num(0), PortRig::Ref(range)).status, 0);
    EXPECT_EQ(r.Send(FitOperation::SimulationRange, PortRig::Num(200), PortRig::Ref(range)).status, 1);
    EXPECT_EQ(FitValues(r.doc.Curves().modelX).size(), 200u);
    EXPECT_EQ(r.Send(FitOperation::SimulationAtData).status, 1);
    EXPECT_EQ(r.doc.Grid().pointMode, 0);

    // CALCSIM at given abscissae.
    Arry x = FitArrayOf({10, 20}), y;
    EXPECT_EQ(r.Send(FitOperation::CalcSimulation, PortRig::Ref(&x), PortRig::Ref(&y)).status, 1);
    EXPECT_EQ(FitValues(y), FitTestCurve(*r.doc.Model(), {10, 20}));
}

TEST(FitScriptPort, SectionsNarrowBothArraysOrLeaveThem)
{
    PortRig r;
    r.SetData({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90});
    const int32_t outside[4] = {12, 5, 1, 0};
    EXPECT_EQ(r.Send(FitOperation::Sub, PortRig::Ref(outside), PortRig::Num(0)).status, 0);
    EXPECT_EQ(FitValues(r.doc.Data().dataX).size(), 10u);
    const int32_t otherDim[4] = {2, 5, 1, 0};
    EXPECT_EQ(r.Send(FitOperation::Sub, PortRig::Ref(otherDim), PortRig::Num(1)).status, 0);
    EXPECT_EQ(r.Send(FitOperation::Unsub, PortRig::Num(0), PortRig::Num(0)).status, 0);

    EXPECT_EQ(r.Send(FitOperation::Sub, PortRig::Ref(otherDim), PortRig::Num(0)).status, 1);
    EXPECT_EQ(FitValues(r.doc.Data().dataX), (std::vector<double>{2, 3, 4, 5, 6}));
    EXPECT_EQ(FitValues(r.doc.Data().dataY), (std::vector<double>{20, 30, 40, 50, 60}));
    EXPECT_EQ(r.Send(FitOperation::Unsub, PortRig::Num(0), PortRig::Num(0)).status, 1);  // ISSUB
    EXPECT_TRUE(r.doc.Modified());
    EXPECT_EQ(r.Send(FitOperation::Unsub, PortRig::Num(1), PortRig::Num(0)).status, 1);
    EXPECT_EQ(FitValues(r.doc.Data().dataX).size(), 10u);
}

TEST(FitScriptPort, DataOfUnequalLengthAreRefused)
{
    PortRig r;
    r.SetData({0, 1}, {5, 6});
    Arry x = FitArrayOf({1, 2, 3}), y = FitArrayOf({1, 2});
    EXPECT_EQ(r.Send(FitOperation::SetData, PortRig::Ref(&x), PortRig::Ref(&y)).status, 0);
    EXPECT_EQ(FitValues(r.doc.Data().dataY), (std::vector<double>{5, 6}));
    Arry y3 = FitArrayOf({4, 5, 6});
    EXPECT_EQ(r.Send(FitOperation::SetData, PortRig::Ref(&x), PortRig::Ref(&y3)).status, 1);
    Arry back;
    EXPECT_EQ(r.Send(FitOperation::GetData, PortRig::Ref(&back), PortRig::Num(1)).status, 1);
    EXPECT_EQ(FitValues(back), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(r.Send(FitOperation::GetData, PortRig::Ref(&back), PortRig::Num(2)).status, 0);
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
    ASSERT_EQ(r.Send(FitOperation::SetData, PortRig::Ref(&ax), PortRig::Ref(&ay)).status, 1);
    const char* program = "Var b1=500, b2=0.0001;\ny = b1*(1-exp(-b2*x));";
    ASSERT_EQ(r.Send(FitOperation::SetModel, PortRig::Num(-1), PortRig::Ref(program)).status, 1);
    const int32_t words[2] = {1000, 0};
    const double tolerance = 1e-12;
    double last = HUGE_VAL;
    for (int round = 0; round < 20; ++round) {
        r.Send(FitOperation::Iterate, PortRig::Ref(words), PortRig::Ref(&tolerance));
        double chi = 0;
        r.Send(FitOperation::ChiSquare, PortRig::Ref(&chi));
        if (!(chi < last))
            break;
        last = chi;
    }
    double b1 = 0, b2 = 0, chi = 0;
    r.Send(FitOperation::GetParam, PortRig::Num(1), PortRig::Ref(&b1));
    r.Send(FitOperation::GetParam, PortRig::Num(2), PortRig::Ref(&b2));
    r.Send(FitOperation::ChiSquare, PortRig::Ref(&chi));
    EXPECT_NEAR(b1, 2.3894212918E+02, 2.3894212918E+02 * 1e-6);
    EXPECT_NEAR(b2, 5.5015643181E-04, 5.5015643181E-04 * 1e-6);
    EXPECT_NEAR(chi, 1.2455138894E-01, 1.2455138894E-01 * 1e-9);
    EXPECT_TRUE(r.questions.errors.empty());
}

}  // namespace ORV_UNITY_ID
