// The plot built-ins run against a fake plot port found in a window
// registry: the typed call each makes with the handle's selection, the
// handle written back after SELECT, ADDDIAG and ADDCURVE, the requests of
// data sets and other windows, and the error texts of wrong arguments.
#include <gtest/gtest.h>

#include <new>
#include <cstdint>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "data/QuelmoData.h"
#include "plot/PlotRequests.h"
#include "script/CmdBuiltins.h"
#include "script/CmdImageRecords.h"
#include "script/CmdHost.h"
#include "script/WindowRegistry.h"
#include "support/FakePlotPort.h"
#include "support/RecordingWindowPort.h"
#include "support/RecordingSetPort.h"
#include "support/RegistryCmdHost.h"
#include "support/RecordingCmdHost.h"

namespace ORV_UNITY_ID {

namespace {

using plot_fake::FakePlotClient;
using plot_fake::FakePlotPort;

constexpr int32_t kPlotId = 15303;
constexpr int32_t kOtherPlotId = 15304;
// Must equal the number the fake client gives the window opened by PLOT() without arguments.
constexpr int32_t kNewPlotId = 15310;
const char kWrongType[] = "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!";

// The client as the plot built-ins see it: its windows, sets and PLOT's
// opening through the ports it hands out; every request that still comes
// to it is written down (a plot window's request among them is a fault).
class PlotHost : public host_fake::RecordingCmdHostOf<window_fake::RegistryCmdHost> {};

using window_fake::SetHandleVariable;

// Each test gets two registered plot windows, P on port and PQ on other, so calls to a target and
// to a source curve can be told apart. GONE carries a number that is not registered and stands for
// a closed window. The handles are variables in the global symbol table and keep their changes
// from one Run to the next; the destructor clears them for the next test.
class PlotBuiltins : public testing::Test {
protected:
    PlotBuiltins() : sets(3)
    {
        // The context is given the address of sets, which is declared before it and therefore
        // outlives it.
        context.SetDataSets(&sets);
        SetHandleVariable("P", CmdValueKind::Plot, kPlotId);
        SetHandleVariable("GONE", CmdValueKind::Plot, 15399);
        SetHandleVariable("IMG", CmdValueKind::ImageWindow, 20303);
        SetHandleVariable("DV", CmdValueKind::DataView, 101);
        SetHandleVariable("F", CmdValueKind::Fit, 10303);
        SetHandleVariable("D", CmdValueKind::DataSet, 1);
        SetHandleVariable("PQ", CmdValueKind::Plot, kOtherPlotId);
        host.windows.AddPlotWindow(kPlotId, port);
        host.windows.AddPlotWindow(kOtherPlotId, other);
        host.windows.AddWindow(20303);
        // Only set 1 is entered at the client, the one D refers to.
        client.sets[1] = &set;
        host.client = &client;
        host.opener = &client;
    }
    ~PlotBuiltins() override { CmdClearAll(); }

    // Errors come back as text in the result's error field, so a test has to look there before it
    // relies on the number.
    CmdProgramValue Run(const std::string& program) { return CmdEvalProgram(program.c_str(), &context, &host); }

    TestDataSets sets;
    CmdContext context;
    PlotHost host;
    FakePlotPort port, other;
    FakePlotClient client;
    QuelmoData set;  // the client's set 1
};

struct PlotCase {
    const char* program;
    std::vector<std::string> calls;  // what the port sees
    // For PLOT rows this is compared with the handle number, for the others with the number of the
    // last line.
    double number;                   // the program's value
};

// The pair after a call's name is the handle's diagram and curve, 0/0 before a SELECT; for the
// axis calls the second part is the axis. Curve colours wrap into 1 to 16: 20 becomes 4, 17
// becomes 1, 16 stays. SETAXIS and SETCOLORREF pass a bit mask of the arguments given: in
// SETAXIS(0, , 0, 10, 4, "%g") the first after the axis is omitted, so the mask is 2 + 4 + 8 + 16
// = 30. ADDDIAG's diagram number 2 goes out as 1, and the file name gains .dgm.
const PlotCase kCases[] = {
    {"PLOT(3)", {}, 15305},
    {"PLOT()", {}, kNewPlotId},
    {"P.SETSYMBOL(5)", {"SetSymbol 0/0 5 0"}, 1},
    {"P.SELECT(2, 1)\r\nP.SETSYMBOL(5, 40)", {"SetSymbol 2/1 5 40"}, 1},
    {"P.SELECT(2, 1)\r\nP.SELECT(, 3)\r\nP.SETSYMBOL()", {"SetSymbol 2/3 -1 0"}, 1},
    {"P.SETCURVECOLOR(20)", {"Colors 0/0 4 -2"}, 1},
    {"P.SETCURVECOLOR(16, , , , 9)", {"Colors 0/0 16 9"}, 1},
    {"P.SETCURVECOLOR(17)", {"Colors 0/0 1 -2"}, 1},
    {"P.SETCURVECOLOR(P)", {"Colors 0/0 read", "Colors 0/0 4 5"}, 1},
    {"P.SETCURVESTYLE(1, , 3)", {"SetLineStyle 0/0 1,-1,3,-1"}, 1},
    {"P.SETCOLORCODING(1)", {"SetColorCoding 0/0 1 -1 -2 -2 2147483647 -1"}, 1},
    {"P.SETCOLORREF(, , , , , 7)", {"SetColorRef 0/0 32 7"}, 1},
    {"P.SETLEGEND(1)", {"ShowLegend 0/0 1"}, 1},
    {"P.SETLEGEND(\"Messung\")", {"SetLegendText 0/0 Messung"}, 1},
    {"P.SETAXIS(1, -10)", {"SetAxis 0/1 1 1 -10 0 0 0 "}, 1},
    {"P.SETAXIS(0, , 0, 10, 4, \"%g\")", {"SetAxis 0/0 0 30 0 0 10 4 %g"}, 1},
    {"P.SETAXIS(-3)", {"SetAxis 0/-3 -3 0 0 0 0 0 "}, 1},
    {"P.SETAXISTEXT(1, \"Zeit\")", {"SetAxisText 0/1 Zeit"}, 1},
    {"P.GETSEL(1)", {}, 4},
    {"P.GETSEL(0)", {}, 1},
    {"P.GETSEL(3)", {}, 0},
    {"P.ADDDIAG(3)\r\nP.GETSEL(1)", {"AddNewDiagram 3"}, 2},
    {"P.ADDDIAG(\"vorlage\", 2)", {"AddDiagramFromFile vorlage.dgm 1"}, 2},
    {"P.ADDCURVE(D)\r\nP.GETSEL(2)", {"AddCurve 0/0 set 1 found"}, 3},
    {"P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4))", {"AddCurve 0/0 arrays"}, 3},
    {"P.SETSTYLES(D)", {"CopyStyle 0/0 layout"}, 1},
    {"P.SETSTYLES(DS(1))", {}, 0},  // a set the client does not have
    {"PQ.SELECT(2, 1)\r\nP.SETSTYLES(PQ)", {"CopyStyle 0/0 curve"}, 1},
    {"PQ.SELECT(1, 1)\r\nP.SETSTYLES(PQ)", {}, 0},  // no curve there
    {"P.REMOVE(1, 1)", {"Remove 1/1"}, 1},
    {"P.GETDATA(2)", {"CurveArray 0/0 2"}, 0},
    {"P.SELECT(1, 2)\r\nP.SETDATA(D)", {"SetCurveData 1/2"}, 1},
    {"GONE.SETSYMBOL(5)", {}, 0},
    {"GONE.GETSEL(0)", {}, 0},
    {"GONE.ADDDIAG(3)", {}, 0},
};

}  // namespace

TEST_F(PlotBuiltins, EachBuiltinMakesItsTypedCallsWithTheHandlesSelection)
{
    for (const PlotCase& c : kCases) {
        SCOPED_TRACE(c.program);
        port.calls.clear();
        // SELECT, ADDDIAG and ADDCURVE write into the handle variable, so the handles are declared
        // anew for each row; otherwise one row's selection would show in the next row's address.
        CmdClearAll();
        SetHandleVariable("P", CmdValueKind::Plot, kPlotId);
        SetHandleVariable("GONE", CmdValueKind::Plot, 15399);
        SetHandleVariable("D", CmdValueKind::DataSet, 1);
        SetHandleVariable("PQ", CmdValueKind::Plot, kOtherPlotId);
        // Lines run one after the other on the same variables.
        CmdProgramValue v;
        std::string rest = c.program;
        // The step uses the end found in the body. For "P.SELECT(2, 1)\r\nP.SETSYMBOL(5, 40)" end
        // is 14 and the rest starts at 16, behind the line break. Without a further break end is
        // npos, substr takes the whole rest, and the loop stops.
        for (size_t end; !rest.empty(); rest = end == std::string::npos ? "" : rest.substr(end + 2)) {
            end = rest.find("\r\n");
            v = Run(rest.substr(0, end));
            ASSERT_EQ(v.error, "");
        }
        EXPECT_EQ(port.calls, c.calls);
        // Not cleared between rows, because even a row that takes a style from PQ must leave no
        // recorded call on that port.
        EXPECT_TRUE(other.calls.empty());
        EXPECT_TRUE(host.requests.empty()) << host.requests.front();
        // The second letter separates PLOT, which returns a handle, from programs that begin with
        // the variables P or PQ.
        if (c.program[0] == 'P' && c.program[1] == 'L')
            EXPECT_EQ(v.handleNumber, int32_t(c.number));
        else
            EXPECT_EQ(v.number, c.number);
    }
}

// Arguments are checked before the window is addressed, so a refused program must leave the port
// without a call.
TEST_F(PlotBuiltins, WrongArgumentsGiveTheirTexts)
{
    // An axis group such as -3 is accepted alone, as the table of good calls shows, and refused as
    // soon as another parameter follows. On an image window -1 has a text of its own. The
    // wrong-type text covers both an unsuitable object before the dot and an unsuitable handle as
    // argument.
    const std::pair<const char*, const char*> cases[] = {
        {"P.SETAXIS(-3, 0)", "Zu Achsengruppen kann kein weiterer Parameter angegeben werden!"},
        {"DV.SETAXIS(-3, 0)", "Zu Achsengruppen kann kein weiterer Parameter angegeben werden!"},
        {"IMG.SETAXIS(-1, 0)", "Ausschnitt deaktivieren: Kein weiterer Parameter erlaubt!"},
        {"P.SETCURVECOLOR(D, 3)", "Nach einem Handle als Farbquelle sind keine weiteren Angaben erlaubt!"},
        {"P.ADDCURVE(VECTOR(1), VECTOR(2), VECTOR(3), 1)",
         "Einzelfelder können von Kurven derzeit nicht referenziert werden!"},
        {"P.ADDCURVE(D, 1, 1, 5)", "Zu viele Parameter!"},
        {"DV.SELECT(1, 2)", "Zu viele Parameter!"},
        {"IMG.GETSEL(1)", kWrongType},
        {"IMG.SETSYMBOL(5)", kWrongType},
        {"DS(1).SELECT(1)", kWrongType},
        {"DV.SETLEGEND(1)", kWrongType},
        {"D.ADDDIAG(3)", kWrongType},
        {"IMG.ADDCURVE(D)", kWrongType},
        {"P.SETSTYLES(IMG)", kWrongType},
        {"P.SETCURVECOLOR(IMG)", kWrongType},
    };
    for (const auto& [program, text] : cases) {
        SCOPED_TRACE(program);
        port.calls.clear();
        EXPECT_EQ(Run(program).error, text);
        EXPECT_TRUE(port.calls.empty());
    }
}

// A data set's legend text is its name at the client's sets; the axes of a
// data view are the client's window operations on it, answered 1 when the
// view took them.
TEST_F(PlotBuiltins, DataSetsGetTheirRequestsAndDataViewsTheClientsWindowOperations)
{
    host.requests.clear();
    set_fake::RecordingSetPort setPort;
    host.sets = &setPort;
    ASSERT_EQ(Run("D.SETLEGEND(\"Neu\")").error, "");
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(setPort.calls, std::vector<std::string>{"Rename 1 \"Neu\""});
    // Takes the set port away again, so the data view calls below have only the client's windows
    // to go to.
    host.sets = nullptr;

    window_fake::RecordingWindowPort views;
    // Must match the number in the DV handle, or the fake does not take the operation.
    views.windowId = 101;
    views.windowKind = 0;
    host.clientWindows = &views;
    const std::pair<const char*, const char*> cases[] = {
        {"DV.SETAXIS(1, , 0, 10)", "AxisRange"},
        {"DV.SETAXISTEXT(1, \"t\")", "AxisText 't'"},
    };
    for (const auto& [program, call] : cases) {
        SCOPED_TRACE(program);
        host.requests.clear();
        views.calls.clear();
        const CmdProgramValue v = Run(program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(v.number, 1);
        EXPECT_EQ(views.calls, std::vector<std::string>{call});
        EXPECT_TRUE(host.requests.empty());
    }
    // A view that is gone, and a run without the client's windows, answer 0.
    views.windowId = 102;
    // The fake now stands for window 102 while DV still names 101, so the view counts as gone.
    EXPECT_EQ(Run("DV.SETAXISTEXT(1, \"t\")").number, 0);
    host.clientWindows = nullptr;
    EXPECT_EQ(Run("DV.SETAXIS(1, , 0, 10)").number, 0);
}

TEST_F(PlotBuiltins, PlotOpensThroughTheClientsOpener)
{
    const std::pair<const char*, const char*> cases[] = {
        {"PLOT()", "empty"}, {"PLOT(\"kurven.dgm\")", "file kurven.dgm"}, {"PLOT(3)", "number 3"}};
    for (const auto& [program, form] : cases) {
        // The opener adds to this list, so without the clear the second form would be compared
        // with two entries.
        client.opened.clear();
        ASSERT_EQ(Run(program).error, "") << program;
        EXPECT_EQ(client.opened, std::vector<std::string>{form}) << program;
    }
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(PlotBuiltins, ColoursOfASourceCurveGoOnTheTarget)
{
    // The fake's curve has colour 4 and area colours -1, 0x102030, -1, 5;
    // the client's set colour 9 and area colours -1, -1, 3, -1.
    struct Case {
        const char* program;
        // The order is the port of P, the port of PQ, then the client; the rows below fill the
        // lists by position.
        std::vector<std::string> plotCalls, sourceCalls, clientCalls;
    };
    // On a plot curve the colour and the last area colour are set, here 4 and 5. A data set takes
    // the four area colours, where 0x102030 appears as 1056816. To read a set's colours the client
    // gets a layout call with -1 for the colour and -2 for the areas, and P then receives 9 and
    // -1. An area of -2 also appears where a program gives none, whereas -1 can be a value read
    // from the source.
    const Case cases[] = {
        {"P.SETCURVECOLOR(PQ)", {"Colors 0/0 4 5"}, {"Colors 0/0 read"}, {}},
        {"D.SETCURVECOLOR(PQ)", {}, {"Colors 0/0 read"}, {"Layout 1 Colors 0 0 4 -1 1056816 -1 5"}},
        {"P.SETCURVECOLOR(D)", {"Colors 0/0 9 -1"}, {}, {"Layout 1 Colors 0 0 -1 -2 -2 -2 -2 read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        port.calls.clear();
        other.calls.clear();
        client.calls.clear();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(v.number, 1);
        EXPECT_EQ(port.calls, c.plotCalls);
        EXPECT_EQ(other.calls, c.sourceCalls);
        EXPECT_EQ(client.calls, c.clientCalls);
        EXPECT_TRUE(host.requests.empty());
    }
}

// A set's layout changes through the client, also from the curve a plot
// handle selects; a curve that is not there gives nothing.
TEST_F(PlotBuiltins, ASetsLayoutChangesThroughTheClientAlsoFromAPlotCurve)
{
    ASSERT_EQ(Run("D.SETCOLORREF(, 2)").error, "");
    EXPECT_EQ(client.calls, std::vector<std::string>{"ColorRef 1 2 0 20 0 0 0 0"});
    client.calls.clear();
    // P has nothing selected, so there is no curve to take a layout from: the answer is 0 without
    // an error, and the client is not asked.
    CmdProgramValue v = Run("D.SETSTYLES(P)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 0);
    EXPECT_TRUE(client.calls.empty());
    // The selection is stored in the variable PQ and so is still there for the next Run.
    ASSERT_EQ(Run("PQ.SELECT(2, 1)").error, "");
    v = Run("D.SETSTYLES(PQ)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 1);
    EXPECT_EQ(client.calls, std::vector<std::string>{"TakeCurveLayout 1"});
    EXPECT_TRUE(port.calls.empty());
    EXPECT_TRUE(host.requests.empty());
}

// An exception from the port must not leave the built-in: the window is told through ReportError,
// the program gets 0 and its error text stays empty. The override records nothing itself, so
// ReportError is the only entry.
TEST_F(PlotBuiltins, WhatTheWindowThrowsItReportsAndTheAnswerIsZero)
{
    struct ThrowingPort : FakePlotPort {
        int32_t SetSymbol(const PlotAddress&, int32_t, int32_t) override { throw std::bad_alloc(); }
    } throwing;
    // Registered under the number P already uses, so the call reaches this port instead of the
    // fixture's.
    host.windows.AddPlotWindow(kPlotId, throwing);
    const CmdProgramValue v = Run("P.SETSYMBOL(5)");
    EXPECT_EQ(v.error, "");
    EXPECT_EQ(v.number, 0);
    EXPECT_EQ(throwing.calls, std::vector<std::string>{"ReportError"});
}

TEST_F(PlotBuiltins, AHostWithoutAClientAnswersAsForAWindowThatIsGone)
{
    window_fake::SetHandleVariable("P", CmdValueKind::Plot, kPlotId);
    // This host has no window registry, and Run is tied to the fixture's host, so the programs are
    // evaluated directly. The window number in P is valid only with the other host, whose port
    // must stay untouched. PLOT() then answers handle number 0 without an error.
    host_fake::RecordingCmdHost bare;
    const CmdProgramValue symbol = CmdEvalProgram("P.SETSYMBOL(5)", &context, &bare);
    EXPECT_EQ(symbol.error, "");
    EXPECT_EQ(symbol.number, 0);
    const CmdProgramValue plot = CmdEvalProgram("PLOT()", &context, &bare);
    EXPECT_EQ(plot.error, "");
    EXPECT_EQ(plot.handleNumber, 0);
    EXPECT_TRUE(port.calls.empty());
}

}  // namespace ORV_UNITY_ID
