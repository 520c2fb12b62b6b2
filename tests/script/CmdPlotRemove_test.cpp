// REMOVE on a plot handle: the plot window's port removes the diagram and
// curve, each taken from the handle's selection when omitted; more
// arguments are refused; the result is 1 when the window answered.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "script/CmdHostRequests.h"
#include "script/CmdHost.h"
#include "script/CmdSymbolTable.h"
#include "support/FakePlotPort.h"
#include "support/RegistryCmdHost.h"
#include "support/RecordingCmdHost.h"

namespace ORV_UNITY_ID {

namespace {

// Writes down every request that still comes to it (none should).
class RemoveHost : public host_fake::RecordingCmdHostOf<window_fake::RegistryCmdHost> {
public:
};

class CmdPlotRemove : public testing::Test {
protected:
    CmdPlotRemove()
    {
        // Plot window 15303 with diagram 2 and curve 3 selected.
        const int32_t row = CmdDeclareVariable("P", CmdValueKind::NumberRef);
        CmdSymbolTable::Global().Row(row).value.SetHandleFields(CmdValueKind::Plot, static_cast<int16_t>(row), 15303,
                                                               2 | 3 << 16);
        host.windows.AddPlotWindow(15303, port);
    }
    ~CmdPlotRemove() override { CmdClearAll(); }

    RemoveHost host;
    plot_fake::FakePlotPort port;
};

}  // namespace

TEST_F(CmdPlotRemove, OmittedPartsComeFromTheSelection)
{
    struct Case {
        const char* program;
        const char* call;
    };
    const Case cases[] = {
        {"P.REMOVE()", "Remove 2/3"},
        {"P.REMOVE(5)", "Remove 5/3"},
        {"P.REMOVE(, 7)", "Remove 2/7"},
        {"P.REMOVE(4, 1)", "Remove 4/1"},
    };
    for (const Case& c : cases) {
        port.calls.clear();
        const CmdProgramValue v = CmdEvalProgram(c.program, nullptr, &host);
        ASSERT_EQ(v.error, "") << c.program;
        EXPECT_EQ(v.number, 1) << c.program;
        EXPECT_EQ(port.calls, std::vector<std::string>{c.call}) << c.program;
    }
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(CmdPlotRemove, ARefusalOrAClosedWindowGivesZeroAndTooManyArgumentsTheirText)
{
    port.removeAnswer = 0;
    CmdProgramValue v = CmdEvalProgram("P.REMOVE(1, 1)", nullptr, &host);
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 0);
    port.calls.clear();
    v = CmdEvalProgram("P.REMOVE(1, 2, 3)", nullptr, &host);
    EXPECT_EQ(v.error, "Zu viele Parameter!");
    EXPECT_TRUE(port.calls.empty());
    port.removeAnswer = 1;
    host.windows.Remove(15303);
    v = CmdEvalProgram("P.REMOVE(1, 1)", nullptr, &host);
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 0);
    EXPECT_TRUE(port.calls.empty());
}

TEST(CmdPlotSelection, TheFieldsSitBehindTheWindowId)
{
    CmdValue handle;
    handle.SetHandleFields(CmdValueKind::Plot, 0, 15310, 0x0004000A);
    const CmdPlotSelection s = CmdPlotSelectionOf(handle);
    EXPECT_EQ(s.diagram, 10);
    EXPECT_EQ(s.curve, 4);
    EXPECT_EQ(handle.HandleNumber(), 15310);
}

}  // namespace ORV_UNITY_ID
