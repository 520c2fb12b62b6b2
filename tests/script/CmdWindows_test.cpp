// The object and window built-ins against a recording host whose ports hold
// the client's window operations and a plot: the call each makes, what it
// makes of the answer (FIND's split, ISVALID of a closed window), the
// data-set requests that stay requests, the colour channels of arrays, and
// the error texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHost.h"
#include "support/FakeClientPort.h"
#include "support/FakePlotPort.h"
#include "support/RecordingWindowPort.h"
#include "support/RecordingSetPort.h"
#include "support/RegistryCmdHost.h"
#include "support/RecordingCmdHost.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kPlotId = 15303;
constexpr int32_t kViewId = 100;
const char kWrongType[] = "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!";

// Writes down the requests that still reach it. Its ports hold the plot
// 15303, the client's windows (data view 100), its services (the fake's) and
// its sets (a recording port whose sets are titled "Datensatztitel").
class RecordingHost : public host_fake::RecordingCmdHostOf<window_fake::RegistryCmdHost> {
public:
    RecordingHost()
    {
        client = &clientServices;
        sets = &setPort;
        setPort.title = "Datensatztitel";
    }

    client_fake::FakeClientPort clientServices;
    set_fake::RecordingSetPort setPort;

};

class WindowBuiltins : public testing::Test {
protected:
    WindowBuiltins() : sets(3)
    {
        context.SetDataSets(&sets);
        window_fake::SetHandleVariable("P", CmdValueKind::Plot, kPlotId);
        window_fake::SetHandleVariable("V", CmdValueKind::DataView, kViewId);
        window_fake::SetHandleVariable("GONE", CmdValueKind::DataView, 101);
        window_fake::SetHandleVariable("D", CmdValueKind::DataSet, 2);
        host.windows.AddPlotWindow(kPlotId, plot);
        host.clientWindows = &windows;
    }
    ~WindowBuiltins() override { CmdClearAll(); }

    CmdProgramValue Run(const std::string& program) { return CmdEvalProgram(program.c_str(), &context, &host); }
    void ClearCalls()
    {
        host.requests.clear();
        windows.calls.clear();
        plot.calls.clear();
    }

    TestDataSets sets;
    CmdContext context;
    RecordingHost host;
    window_fake::RecordingWindowPort windows;
    plot_fake::FakePlotPort plot;
};

TEST_F(WindowBuiltins, WindowOperationsCallTheClientsWindows)
{
    struct Case {
        const char* program;
        std::vector<std::string> calls;  // the client's window operations
        double number;
    };
    const Case cases[] = {
        {"ISVALID(V)", {}, 1},
        {"ISVALID(GONE)", {}, 0},
        {"V.CLOSE()", {"Close"}, 1},
        {"GONE.CLOSE()", {}, 0},
        {"V.SHOW(13)", {"Show 3"}, kViewId},
        {"V.SHOW(4)", {}, 0},
        {"V.SETPOS(10, 20)", {"Move 10 20"}, kViewId},
        {"V.SETSIZE(300)", {"Resize 300 0"}, kViewId},
        {"V.SETTITLE(\"Neu\")", {"SetCaption 'Neu'"}, kViewId},
        {"V.SHOWTOOLTIP(\"Hilfe\", 200)", {"ToolTip 'Hilfe'"}, kViewId},
        {"V.SHOWTOOLTIP()", {"ToolTip ''"}, kViewId},
        {"V.SETCOLOR(255)", {"Background 255"}, kViewId},
        {"V.SETCOLOR()", {"Background 16777215"}, kViewId},
        {"V.SETCOLOR16(7)", {"Background 7"}, kViewId},
        {"GONE.SETCOLOR(7)", {}, 0},
        {"V.SETCMNT(\"Messung\")", {"SetTitle 'Messung'"}, kViewId},
        {"GONE.SETCMNT(\"Messung\")", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ClearCalls();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(windows.calls, c.calls);
        EXPECT_EQ(v.number, c.number);
        EXPECT_TRUE(host.requests.empty());
        EXPECT_TRUE(plot.calls.empty());
    }
    EXPECT_EQ(Run("V.GETTITLE()").text, "Datenansicht 1");
    EXPECT_EQ(Run("GONE.GETTITLE()").text, "");
    EXPECT_EQ(Run("V.GETCMNT()").text, "Titel");
    EXPECT_EQ(Run("GONE.GETCMNT()").text, "");
}

// A comment of a data set goes to the client's data-set service (a missing
// set made first for SETCMNT), a plot's to its port.
TEST_F(WindowBuiltins, CommentsOfDataSetsAndDocumentWindows)
{
    CmdProgramValue v = Run("D.SETCMNT(\"Messung\")");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 1);
    EXPECT_EQ(Run("D.GETCMNT()").text, "Datensatztitel");
    EXPECT_EQ(host.setPort.calls, (std::vector<std::string>{"Rename 2 \"Messung\"", "Title 2"}));
    EXPECT_TRUE(host.requests.empty());
    ClearCalls();
    v = Run("P.SETCMNT(\"Neu\")");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 0);  // a plot answers its comment with 0
    EXPECT_EQ(plot.calls, std::vector<std::string>{"SetName Neu"});
    EXPECT_EQ(Run("P.GETCMNT()").text, "Plot 2");
    EXPECT_TRUE(host.requests.empty());
    EXPECT_TRUE(windows.calls.empty());
}

// Without the client's windows every window answers as one that is gone.
TEST_F(WindowBuiltins, ARunWithoutTheClientsWindowsAnswersZero)
{
    host.clientWindows = nullptr;
    for (const char* program : {"ISVALID(V)", "V.CLOSE()", "V.SHOW(1)", "V.SETCOLOR(1)", "V.SETCMNT(\"x\")", "FIND(2, 1)"}) {
        const CmdProgramValue v = Run(program);
        ASSERT_EQ(v.error, "") << program;
        EXPECT_EQ(v.number, 0) << program;
    }
    EXPECT_EQ(Run("V.GETTITLE()").text, "");
    EXPECT_TRUE(windows.calls.empty());
}

TEST_F(WindowBuiltins, IsValidOfValues)
{
    const std::pair<const char*, double> cases[] = {
        {"ISVALID(+NAN)", 0}, {"ISVALID(1 / 0)", 0}, {"ISVALID(2.5)", 1}, {"ISVALID(VECTOR(1))", 1}, {"ISVALID(D)", 1},
    };
    for (const auto& [program, number] : cases) {
        const CmdProgramValue v = Run(program);
        ASSERT_EQ(v.error, "") << program;
        EXPECT_EQ(v.number, number) << program;
    }
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(Run("ISVALID(\"P\")").error, kWrongType);
}

TEST_F(WindowBuiltins, FindReadsKindAndFormAndSplitsTheAnswer)
{
    struct Case {
        const char* program;
        std::vector<std::string> calls;
        int32_t handle;
    };
    const Case cases[] = {
        {"FIND(, \"Spektrum\")", {"FindByTitle 5 'Spektrum' 0"}, kViewId},
        // The program counts from 1, the client from 0; without a number
        // the first window, window 0 is none.
        {"FIND(2, 3)", {"Find 1 2"}, kViewId},
        {"FIND(2, 1)", {"Find 1 0"}, kViewId},
        {"FIND(2)", {"Find 1 0"}, kViewId},
        {"FIND(2, 0)", {}, 0},
        {"FIND(2, -999)", {"Find 1 -999"}, kViewId},
        {"FIND(P, \"Plot\", 4)", {"FindByTitle 1 'Plot' 4"}, kViewId},
        {"FIND(2, -1000)", {"Find 1 -1000"}, kViewId},
        {"FIND(4, -5, \"Welches?\")", {"Choose Welches?"}, 0},
        {"FIND(4, -5)", {"Choose (none)"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ClearCalls();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(windows.calls, c.calls);
        EXPECT_EQ(v.handleNumber, c.handle);
        EXPECT_TRUE(host.requests.empty());
    }
    EXPECT_TRUE(host.clientServices.calls.empty());
    EXPECT_EQ(Run("FIND(7)").error, "Ungültiger Handle-Typ!");
    EXPECT_EQ(Run("FIND(-1)").error, "Ungültiger Handle-Typ!");
}

// FIND of data sets asks the client: by title with the mode's match bits, or
// without a title the set the user chooses; -1 when none.
TEST_F(WindowBuiltins, FindOfDataSetsAsksTheClient)
{
    struct Case {
        const char* program;
        int32_t answer;
        std::string call;
    };
    const Case cases[] = {
        {"FIND(0, \"mess\", 2)", 1, "FindSet 'mess' 2"},
        {"FIND(0, \"nichts\", 2)", -1, "FindSet 'nichts' 2"},
        {"FIND(0, \"Mess\", 13)", 3, "FindSet 'Mess' 5"},  // the mode's bits 0-2 only
        {"FIND(0)", 2, "FindSet '' 0 choose"},
        {"FIND(D, 7)", 0, "FindSet '' 0 choose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        host.clientServices.calls.clear();
        host.clientServices.foundSet = c.answer;
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(host.clientServices.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(v.handleNumber, c.answer);
    }
    EXPECT_TRUE(host.requests.empty());
    // In object notation the variable of a data-set handle takes the set
    // found (counted from 1); the plain call leaves it alone.
    host.clientServices.foundSet = 4;
    const double before = Run("D.HANDLE()").number;
    ASSERT_EQ(Run("FIND(D, \"mess\")").error, "");
    EXPECT_EQ(Run("D.HANDLE()").number, before);
    ASSERT_EQ(Run("D.FIND(\"mess\")").error, "");
    EXPECT_EQ(Run("D.HANDLE()").number, 5);
}

TEST_F(WindowBuiltins, ColourChannelsOfArraysAndTheErrors)
{
    ASSERT_EQ(Run("VAR QA").error, "");
    ASSERT_EQ(Run("QA = VECTOR(0, 0x10203)").error, "");
    const CmdProgramValue v = Run("QA.SETCOLOR(1, 200)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.values, (std::vector<double>{200 * 256, 0x01C803}));
    const std::pair<const char*, const char*> errors[] = {
        {"QA.SETCOLOR(4, 0)", "Ungültiger Farbindex!"},
        {"QA.SETCOLOR(-1, 0)", "Ungültiger Farbindex!"},
        {"P.SETCOLOR(1, 2)", "Zu viele Parameter!"},
        {"QA.SETCOLOR16(1, 2, 3)", "Zu viele Parameter!"},
        {"D.SETCOLOR(1)", "Dieser Befehl kann auf Datensätze nicht angewendet werden!"},
        {"D.CLOSE()", "Dieser Befehl kann auf Datensätze nicht angewendet werden!"},
        {"D.GETINFO(1, 0)", kWrongType},
    };
    for (const auto& [program, text] : errors)
        EXPECT_EQ(Run(program).error, text) << program;
    EXPECT_EQ(Run("D.GETINFO()").text, "Datensatz 3");
}

}  // namespace

}  // namespace ORV_UNITY_ID
