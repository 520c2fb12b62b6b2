// The fit built-ins run against a fake FitPort found in the WindowRegistry
// their host's ports hand out: the one typed call each makes with its
// argument record, and a fit handle whose window was closed or whose id
// names a window of another kind answered without any call.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "CmdTestData.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHost.h"
#include "script/WindowRegistry.h"
#include "support/FakePlotPort.h"
#include "support/RegistryCmdHost.h"
#include "support/RecordingFitPort.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kFitId = 10304;
constexpr int32_t kPlotId = 15303;

using RegistryHost = window_fake::RegistryCmdHost;

using window_fake::SetHandleVariable;

class FitWindowBuiltins : public testing::Test {
protected:
    FitWindowBuiltins() : sets(3)
    {
        context.SetDataSets(&sets);
        SetHandleVariable("F", CmdValueKind::Fit, kFitId);
        SetHandleVariable("FP", CmdValueKind::Fit, kPlotId);
        SetHandleVariable("D", CmdValueKind::DataSet, 1);
        FillRamp(sets.At(1, 0), {4});
        FillRamp(sets.At(1, 1), {4});
        host.windows.AddFitWindow(kFitId, port);
        host.windows.AddPlotWindow(kPlotId, plot);
    }
    ~FitWindowBuiltins() override { CmdClearAll(); }

    CmdProgramValue Run(const std::string& program) { return CmdEvalProgram(program.c_str(), &context, &host); }

    TestDataSets sets;
    CmdContext context;
    RegistryHost host;
    fit_fake::RecordingFitPort port;
    plot_fake::FakePlotPort plot;
};

struct PortCase {
    const char* program;
    const char* call;  // the one call the port sees
    double number;     // the program's value
    const char* text;  // its text, for the built-ins that answer one
};

const PortCase kCases[] = {
    {"F.SETPARAM(2, 1.5)", "SetParam 2 1.5 0 1 0", 1, nullptr},
    {"F.GETPARAM(2)", "GetParam 2", 3, nullptr},
    {"F.GETPARNAME(2)", "ParamName 2", 0, "a"},
    {"F.GETPARSTR(0)", "ParamText 0", 0, "a=1"},
    {"F.SETPARFMT(\"%g\")", "SetParamFormat %g", 1, nullptr},
    {"F.GETPARCOUNT()", "ParamCount", 1, nullptr},
    {"F.SETSIM(200, 0, 10)", "SetSimulationGrid 2006 200 0 10", 1, nullptr},
    {"F.SETSIM(VECTOR(1, 2, 3))", "SetSimulationX", 1, nullptr},
    {"F.GETSIM(1)", "GetSimulation 1", 0, nullptr},
    {"F.CALCSIM()", "CalcSimulation 0 0", 1, nullptr},
    {"F.CALCSIM(VECTOR(1, 2))", "CalcSimulation 1 1", 0, nullptr},
    {"F.SETWEIGHT(2)", "SetWeightMode 2", 1, nullptr},
    {"F.SETWEIGHT(VECTOR(1, 2))", "SetWeights", 1, nullptr},
    {"F.ITERATE(20, 1e-8)", "Iterate 20 1 1e-08", 1, nullptr},
    {"F.GETCHISQR()", "ChiSquare", 1, nullptr},
    {"F.UNDO()", "Undo", 1, nullptr},
    {"F.SETITERCOUNT(7)", "SetIterationCount 7", 1, nullptr},
    {"F.SETMODEL(3, 4)", "SetModel 3 4 -", 1, nullptr},
    {"F.SETMODEL(\"y = a*x;\")", "SetModel -1 0 y = a*x;", 1, nullptr},
    {"F.GETMODEL()", "ModelId", 1, nullptr},
    {"F.GETNAME()", "ModelName", 0, "Modell"},
    {"F.GETEQUATION()", "Equation", 0, "y = a*x"},
    {"F.SETDATA(VECTOR(1, 2), VECTOR(3, 4))", "SetData 4 -5", 1, nullptr},
    {"F.GETDATA(1)", "GetData 1", 0, nullptr},
    {"F.SETDATA(D, 0)", "SetData 0 1", 1, nullptr},
    {"F.VIEW(1, , 0)", "View 1 -1 0", 1, nullptr},
    {"F.SETAXIS(1, 0, 0, 10)", "SetAxis 0 1 7 0 0 10", 1, nullptr},
    {"F.SETAXISTEXT(0, \"Zeit\")", "SetAxisText 0 Zeit", 1, nullptr},
    {"F.ISSUB(0)", "Unsub 0 0", 1, nullptr},
    {"F.SETDIRTY(0)", "SetModified 0", 1, nullptr},
    {"F.ISDIRTY()", "IsModified", 1, nullptr},
    {"F.SETCMNT(\"neu\")", "SetComment neu", 1, nullptr},
    {"F.GETCMNT()", "Comment", 0, "Kommentar"},
    {"F.GETFILENAME()", "FileName", 0, "fit.xft"},
    {"F.SETFILENAME(\"a.xft\")", "SetFileName a.xft", 1, nullptr},
};

}  // namespace

TEST_F(FitWindowBuiltins, EachBuiltinMakesItsOneTypedCallOnThePort)
{
    for (const PortCase& c : kCases) {
        SCOPED_TRACE(c.program);
        port.calls.clear();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(port.calls, std::vector<std::string>{c.call});
        if (c.text) {
            EXPECT_EQ(v.text, c.text);
        } else {
            EXPECT_EQ(v.number, c.number);
        }
    }
}

// A fit handle whose window was closed, or whose id names a plot window,
// reaches no port: the built-in answers 0 (GETMODEL -1: no model) or the
// empty text and raises nothing.
TEST_F(FitWindowBuiltins, AClosedWindowOrOneOfAnotherKindAnswersZeroWithoutACall)
{
    host.windows.Remove(kFitId);
    for (const char* handle : {"F", "FP"}) {
        for (const PortCase& c : kCases) {
            std::string program = c.program;
            program.replace(0, 1, handle);
            SCOPED_TRACE(program);
            const CmdProgramValue v = Run(program);
            ASSERT_EQ(v.error, "");
            EXPECT_EQ(v.number, program.find("GETMODEL") != std::string::npos ? -1 : 0);
            EXPECT_EQ(v.text, "");
            EXPECT_TRUE(v.values.empty());
        }
    }
    EXPECT_TRUE(port.calls.empty());
    EXPECT_TRUE(plot.calls.empty());
}

}  // namespace ORV_UNITY_ID
