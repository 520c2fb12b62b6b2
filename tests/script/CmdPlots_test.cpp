// The plot built-ins run against a fake plot port found in a window
// registry: the typed call each makes with the handle's selection, the
// handle written back after SELECT, ADDDIAG and ADDCURVE, the requests of
// data sets and other windows, and the error texts of wrong arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "data/QuelmoData.h"
#include "plot/PlotRequests.h"
#include "script/CmdBuiltins.h"
#include "script/CmdImageRecords.h"
#include "script/CmdRequest.h"
#include "script/CmdWindowRequests.h"
#include "script/PlotWindowRequests.h"
#include "script/WindowRegistry.h"
#include "support/FakePlotPort.h"

namespace ORV_UNITY_ID {

namespace {

using plot_fake::FakePlotPort;

constexpr int32_t kPlotId = 15303;
constexpr int32_t kNewPlotId = 15310;
const char kWrongType[] = "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!";

// The client as the plot built-ins see it: PLOT answers ids, plot requests
// go through the registry, every other request is written down.
class PlotHost : public CmdHost {
public:
    WindowRegistry windows;
    std::vector<std::string> others;
    QuelmoData set;  // the client's set 1

protected:
    void HandleRequest(CmdRequest& request) override
    {
        if (request.type == CRQ_PLOT && request.status == 17) {
            request.status = request.argC.value == 1 ? int32_t(request.argB.value) + 15302
                             : request.argC.value == 2 ? kNewPlotId
                                                        : 0;
            return;
        }
        if (request.type == CRQ_PLOT) {
            CmdPanelRequest panel;
            panel.code = CMD_CLIENT_PLOT;
            panel.status = request.status;
            panel.argA = request.argA;
            panel.argB = request.argB;
            panel.argC = request.argC;
            CmdServePlotWindowRequest(panel, windows, [this](int32_t i) { return i == 1 ? &set : nullptr; });
            request.argA = panel.argA;
            request.argB = panel.argB;
            request.argC = panel.argC;
            request.status = panel.status;
            return;
        }
        std::string line = std::to_string(request.type) + " " + std::to_string(request.argA.value) + " " +
                           std::to_string(request.status);
        line += " " + std::to_string(request.argB.value) + " " + std::to_string(request.argC.value);
        others.push_back(line);
        request.status = 1;
    }
};

void SetHandleVariable(const char* name, CmdValueKind kind, int32_t number)
{
    const int32_t row = CmdDeclareVariable(name, kind);
    CmdSymbolTable::Global().Row(row).value.SetHandle(kind, number);
}

class PlotBuiltins : public testing::Test {
protected:
    PlotBuiltins() : sets(3)
    {
        context.SetDataSets(&sets);
        SetHandleVariable("P", CmdValueKind::Plot, kPlotId);
        SetHandleVariable("GONE", CmdValueKind::Plot, 15399);
        SetHandleVariable("IMG", CmdValueKind::ImageWindow, 20303);
        SetHandleVariable("DV", CmdValueKind::DataView, 101);
        SetHandleVariable("F", CmdValueKind::Fit, 10303);
        SetHandleVariable("D", CmdValueKind::DataSet, 1);
        host.windows.AddPlotWindow(kPlotId, port);
    }
    ~PlotBuiltins() override { CmdClearAll(); }

    CmdProgramValue Run(const std::string& program) { return CmdEvalProgram(program.c_str(), &context, &host); }

    TestDataSets sets;
    CmdContext context;
    PlotHost host;
    FakePlotPort port;
};

struct PlotCase {
    const char* program;
    std::vector<std::string> calls;  // what the port sees
    double number;                   // the program's value
};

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
    {"P.SETLEGEND(1)", {"SetLegend 0/0 1 "}, 1},
    {"P.SETLEGEND(\"Messung\")", {"SetLegend 0/0 -1 Messung"}, 1},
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
    {"P.REMOVE(1, 1)", {"Remove 1/1"}, 1},
    {"GONE.SETSYMBOL(5)", {}, 0},
};

}  // namespace

TEST_F(PlotBuiltins, EachBuiltinMakesItsTypedCallsWithTheHandlesSelection)
{
    for (const PlotCase& c : kCases) {
        SCOPED_TRACE(c.program);
        port.calls.clear();
        CmdClearAll();
        SetHandleVariable("P", CmdValueKind::Plot, kPlotId);
        SetHandleVariable("GONE", CmdValueKind::Plot, 15399);
        SetHandleVariable("D", CmdValueKind::DataSet, 1);
        // Lines run one after the other on the same variables.
        CmdProgramValue v;
        std::string rest = c.program;
        for (size_t end; !rest.empty(); rest = end == std::string::npos ? "" : rest.substr(end + 2)) {
            end = rest.find("\r\n");
            v = Run(rest.substr(0, end));
            ASSERT_EQ(v.error, "");
        }
        EXPECT_EQ(port.calls, c.calls);
        if (c.program[0] == 'P' && c.program[1] == 'L')
            EXPECT_EQ(v.handleNumber, int32_t(c.number));
        else
            EXPECT_EQ(v.number, c.number);
    }
}

TEST_F(PlotBuiltins, WrongArgumentsGiveTheirTexts)
{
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
    };
    for (const auto& [program, text] : cases) {
        SCOPED_TRACE(program);
        port.calls.clear();
        EXPECT_EQ(Run(program).error, text);
        EXPECT_TRUE(port.calls.empty());
    }
}

TEST_F(PlotBuiltins, DataSetsAndOtherWindowsGetTheirRequests)
{
    struct Case {
        const char* program;
        std::string request;
    };
    const Case cases[] = {
        {"D.SETLEGEND(\"Neu\")", "16 1 1015 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        host.others.clear();
        ASSERT_EQ(Run(c.program).error, "");
        ASSERT_EQ(host.others.size(), 1u);
        EXPECT_EQ(host.others[0].substr(0, c.request.size()), c.request);
    }
}

}  // namespace ORV_UNITY_ID
