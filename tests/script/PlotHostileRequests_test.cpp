// Hostile plot built-ins onto a real page without a screen, reached through
// the window registry the host hands out: handles of every kind, diagram,
// curve and axis numbers at the ends of their ranges, masks with high bits,
// huge limits, bad label formats, short and mismatched arrays. Each program
// ends with its answer or its error text, nothing throws out of the page,
// and the page stays drawable.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "diagram/Diagram.h"
#include "plot/DiagPrnWin.h"
#include "plot/PlotRequests.h"
#include "plot/PlotWindow.h"
#include "CmdEvalProgram.h"
#include "CmdTestData.h"
#include "script/CmdBuiltins.h"
#include "script/WindowRegistry.h"
#include "support/DiagramFixtures.h"
#include "support/FakePlotPort.h"
#include "support/PagePlotPort.h"
#include "support/RecordingSurface.h"
#include "support/RegistryCmdHost.h"

namespace ORV_UNITY_ID {

namespace {

using plot_fake::PagePort;
using plot_fake::QuietPage;

// A random program of one plot built-in with hostile numbers.
std::string HostilePlotProgram(std::mt19937& rng)
{
    static const char* const numbers[] = {"-2147483648", "-1073741824", "-11111", "-3", "-2", "-1", "0",
                                          "1", "2", "3", "45", "1000000", "2147483647"};
    static const char* const handles[] = {"P", "P", "P", "P", "GONE", "IMG", "DS(0)"};
    static const char* const calls[] = {
        "%h.SELECT(%n, %n)",
        "%h.SETSYMBOL(%n, %n)",
        "%h.SETCURVESTYLE(%n, %n, %n, %n)",
        "%h.SETCURVECOLOR(%n, %n, %n, %n, %n)",
        "%h.SETCURVECOLOR(%h)",
        "%h.SETCOLORCODING(%n, %n, %n, %n, %n, %n)",
        "%h.SETCOLORREF(%n, 1E300, -1E300, %n, %n, %n)",
        "%h.SETLEGEND(%n)",
        "%h.SETLEGEND(\"Kurve\")",
        "%h.SETAXIS(%n, %n, %n, %n, %n, \"%g\")",
        "%h.SETAXIS(%n, , %n, %n, , \"%{\")",
        "%h.SETAXIS(%n)",
        "%h.SETAXISTEXT(%n, \"t\")",
        "%h.REMOVE(%n, %n)",
        "%h.ADDDIAG(%n)",
        "%h.ADDCURVE(VECTOR(0, 1, 2, 3), VECTOR(1, 2, 3, 4), , 0, %n)",
        "%h.ADDCURVE(VECTOR(1), VECTOR(1, 2))",
        "%h.ADDCURVE(DS(0), %n, %n)",
        "%h.GETDATA(%n)",
        "%h.SETDATA(VECTOR(1, 2), VECTOR(3))",
        "%h.SETDATA(DS(0), %n)",
        "%h.SETSTYLES(%h)",
        "%h.GETSEL(%n)",
    };
    const auto pick = [&rng](size_t n) { return size_t(rng() % n); };
    std::string program;
    for (const char* c = calls[pick(std::size(calls))]; *c; ++c) {
        if (c[0] == '%' && c[1] == 'h') {
            program += handles[pick(std::size(handles))];
            ++c;
        } else if (c[0] == '%' && c[1] == 'n') {
            program += numbers[pick(std::size(numbers))];
            ++c;
        } else {
            program += *c;
        }
    }
    return program;
}

TEST(PlotHostileRequests, EndWithAnAnswerOrATextAndLeaveThePageDrawable)
{
    constexpr int32_t kPlotId = 15303;
    QuietPage page;
    PagePort port(page);
    window_fake::RegistryCmdHost host;
    host.windows.AddPlotWindow(kPlotId, port);
    host.windows.AddWindow(20303);
    auto x = ValuesArry({0, 1, 2, 3});
    auto shortY = ValuesArry({1});
    QuelmoData set;
    set.X.Assign(*x, 0);
    set.Y.Assign(*shortY, 0);
    plot_fake::FakePlotClient client;
    client.sets[0] = &set;
    host.client = &client;
    ASSERT_EQ(port.AddNewDiagram(2), 1);
    ASSERT_EQ(port.AddNewDiagram(3), 2);

    TestDataSets sets(1);
    CmdContext context;
    context.SetDataSets(&sets);
    std::mt19937 rng(96);
    int answered = 0;
    for (int i = 0; i < 4000; ++i) {
        window_fake::SetHandleVariable("P", CmdValueKind::Plot, kPlotId);
        window_fake::SetHandleVariable("GONE", CmdValueKind::Plot, 15304);
        window_fake::SetHandleVariable("IMG", CmdValueKind::ImageWindow, 20303);
        const std::string program = HostilePlotProgram(rng);
        // Too many diagrams only slow the drawing down.
        if (program.find("ADDDIAG") != std::string::npos && page.diagrams.Count() > 6)
            continue;
        const CmdProgramValue v = CmdEvalProgram(program.c_str(), &context, &host);
        answered += v.error.empty() ? 1 : 0;
        if (v.error.empty() && program.find("SETSYMBOL") != std::string::npos) {
            EXPECT_TRUE(v.number == 0 || v.number == 1) << program;
        }
        if (i % 250 == 0) {
            RecordingSurface s;
            page.DrawPage(s, {0, 0, 600, 420}, nullptr);
        }
    }
    CmdClearAll();
    EXPECT_GT(answered, 1500) << "most programs reach the page";
    EXPECT_EQ(port.errors, 0);
    RecordingSurface s;
    page.DrawPage(s, {0, 0, 600, 420}, nullptr);
}

}  // namespace

}  // namespace ORV_UNITY_ID
