// The fit built-ins against fit windows found in the registry their host's
// ports hand out: the argument record each built-in hands its window's port,
// the windows FIT opens or names through the client's opener, the results
// that come back, and the errors of wrong arguments, handles of other kinds
// and forbidden chi_resolution values (raised before any window is asked).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "CmdTestData.h"
#include "base/Arry.h"
#include "script/CmdBuiltins.h"
#include "script/CmdPorts.h"
#include "script/FitPort.h"
#include "support/RecordingFitPort.h"
#include "support/RegistryCmdHost.h"

namespace ORV_UNITY_ID {

namespace {

const char kWrongType[] = "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!";
constexpr int32_t kFitsFitId = 10304;

// The client's opening of fit windows: each form written down; a new window
// gets the next free id.
class RecordingFitOpener : public CmdWindowOpener {
public:
    std::vector<std::string> forms;
    int32_t nextId = 10309;

    int32_t OpenFitWindow(const FitOpenForm& form) override
    {
        switch (form.source) {
        case FitOpenForm::Source::Number: forms.push_back("number " + std::to_string(form.number)); return form.number + kFitFirstWindowId;
        case FitOpenForm::Source::File: forms.push_back("file " + form.file); return nextId++;
        case FitOpenForm::Source::Empty: forms.push_back("empty"); return nextId++;
        }
        return 0;
    }
};

class FitBuiltins : public testing::Test {
protected:
    FitBuiltins() : sets(3)
    {
        context.SetDataSets(&sets);
        window_fake::SetHandleVariable("F", CmdValueKind::Fit, kFitsFitId);
        window_fake::SetHandleVariable("P", CmdValueKind::Plot, 15303);
        window_fake::SetHandleVariable("O", CmdValueKind::Optics, 5303);
        window_fake::SetHandleVariable("D", CmdValueKind::DataSet, 1);
        host.windows.AddFitWindow(kFitsFitId, port);
        host.opener = &opener;
    }
    ~FitBuiltins() override { CmdClearAll(); }

    CmdProgramValue Run(const std::string& program) { return CmdEvalProgram(program.c_str(), &context, &host); }

    TestDataSets sets;
    CmdContext context;
    window_fake::RegistryCmdHost host;
    fit_fake::RecordingFitPort port;
    RecordingFitOpener opener;
};

}  // namespace

// What each built-in makes of its arguments: the parameter change's kept and
// freed parts, the simulation grid's form, the iteration's defaults, the
// packed ADDTOPLOT word and the data section.
TEST_F(FitBuiltins, EachBuiltInHandsThePortItsArgumentRecord)
{
    struct Case {
        const char* program;
        const char* call;
    };
    const Case cases[] = {
        // SetParam number value keepValue keepFree free
        {"F.SETPARAM(2, 1.5)", "SetParam 2 1.5 0 1 0"},
        {"F.SETPARAM(2)", "SetParam 2 0 1 1 0"},
        {"F.SETPARAM(3, 2, 1)", "SetParam 3 2 0 0 1"},
        {"F.SETPARAM(3, 2, 0)", "SetParam 3 2 0 0 0"},
        // SetSimulationGrid form count from to
        {"F.SETSIM(0)", "SetSimulationGrid 2003 0 0 0"},
        {"F.SETSIM(-1)", "SetSimulationGrid 2004 -1 0 0"},
        {"F.SETSIM()", "SetSimulationGrid 2004 -1 0 0"},
        {"F.SETSIM(200)", "SetSimulationGrid 2005 200 0 0"},
        {"F.SETSIM(1e12)", "SetSimulationGrid 2005 1000000000000 0 0"},
        {"F.SETSIM(200, -2.5, 10)", "SetSimulationGrid 2006 200 -2.5 10"},
        {"F.SETSIM(, , 10)", "SetSimulationGrid 2006 -1 0 10"},
        // Iterate count showErrors tolerance
        {"F.ITERATE(20, 1e-8)", "Iterate 20 1 1e-08"},
        {"F.ITERATE()", "Iterate 0 1 1e-06"},
        {"F.ITERATE(5, , 0)", "Iterate 5 0 1e-06"},
        {"F.SETMODEL(3, 4)", "SetModel 3 4 -"},
        {"F.SETMODEL(-1)", "SetModel -1 0 "},
        {"F.SETWEIGHT(2)", "SetWeightMode 2"},
        {"F.GETPARCOUNT()", "ParamCount"},
        {"F.UNDO()", "Undo"},
        {"F.SETITERCOUNT(7)", "SetIterationCount 7"},
        // Sub start count step relative dimension
        {"SUB(F, 2, 5)", "Sub 2 5 1 0 0"},
        {"SUB(F, -3, 4, 2, 0, 1)", "Sub 0 4 2 1 0"},
        {"F.UNSUB()", "Unsub 1 -1"},
        {"F.ISSUB(0)", "Unsub 0 0"},
        // AddToPlot plot diagram curves
        {"F.ADDTOPLOT(, 1, 2)", "AddToPlot 0 1 2"},
        {"F.ADDTOPLOT()", "AddToPlot 0 -1 -1"},
        {"F.ADDTOPLOT(P, 2, -1)", "AddToPlot 15303 2 -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        port.calls.clear();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(port.calls, std::vector<std::string>{c.call});
    }
}

TEST_F(FitBuiltins, FitOpensOrNamesWindowsThroughTheClientsOpener)
{
    EXPECT_EQ(Run("FIT(2)").handleNumber, 10304);
    EXPECT_EQ(Run("FIT()").handleNumber, 10309);
    EXPECT_EQ(Run("FIT(\"gauss.xft\")").handleNumber, 10310);
    EXPECT_EQ(opener.forms, (std::vector<std::string>{"number 2", "empty", "file gauss.xft"}));
    EXPECT_TRUE(port.calls.empty());
    // A run whose client opens no windows gets no window.
    host.opener = nullptr;
    const CmdProgramValue none = Run("FIT()");
    EXPECT_EQ(none.error, "");
    EXPECT_EQ(none.handleNumber, 0);
}

TEST_F(FitBuiltins, ResultsComeBack)
{
    EXPECT_EQ(Run("F.GETPARAM(1)").number, 3);
    EXPECT_EQ(Run("F.GETCHISQR()").number, 1);
    EXPECT_EQ(Run("F.GETNAME()").text, "Modell");
    const CmdProgramValue plot = Run("F.ADDTOPLOT()");
    EXPECT_EQ(plot.error, "");
    EXPECT_EQ(plot.handleNumber, 1);
    // SETMODEL with a program text converts its escapes.
    port.calls.clear();
    ASSERT_EQ(Run("F.SETMODEL(\"Var b=1;\\ny = b*x;\")").error, "");
    EXPECT_EQ(port.calls, std::vector<std::string>{"SetModel -1 0 Var b=1;\ny = b*x;"});
    // GETSIM of an optics window: a new array, left empty.
    const CmdProgramValue sim = Run("O.GETSIM(0)");
    EXPECT_EQ(sim.error, "");
    EXPECT_TRUE(sim.values.empty());
}

TEST_F(FitBuiltins, WrongArgumentsRaiseTheirTextsBeforeAnyCall)
{
    struct Case {
        const char* program;
        const char* error;
    };
    const Case cases[] = {
        {"F.ITERATE(20, 0)", "Ungültiger Wert für Parameter chi_resolution! (War vor Version 5.5 nicht vorhanden!)"},
        {"F.ITERATE(20, 1)", "Ungültiger Wert für Parameter chi_resolution! (War vor Version 5.5 nicht vorhanden!)"},
        {"F.GETDATA(0, 1)", "Zu viele Parameter!"},
        {"F.SETMODEL(\"y = x;\", 2)", "Zu viele Parameter!"},
        {"F.SETDATA(D, 1, 2)", "Zu viele Parameter!"},
        {"D.GETPARAM(1)", kWrongType},
        {"P.GETPARAM(1)", kWrongType},
        {"P.ITERATE(5)", kWrongType},
        {"D.GETSIM(0)", kWrongType},
        {"P.CALCSIM(VECTOR(1, 2))", kWrongType},
        {"P.UNDO()", kWrongType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        port.calls.clear();
        EXPECT_EQ(Run(c.program).error, c.error);
        EXPECT_TRUE(port.calls.empty());
    }
}

}  // namespace ORV_UNITY_ID
