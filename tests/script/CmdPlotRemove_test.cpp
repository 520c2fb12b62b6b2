// REMOVE on a plot handle: the plot window receives operation 1046 with the
// diagram and curve, each taken from the handle's selection when omitted;
// more arguments are refused; the result is 1 when the window answered.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "script/CmdHostRequests.h"
#include "script/CmdRequest.h"
#include "script/CmdSymbolTable.h"

namespace ORV_UNITY_ID {

namespace {

struct PlotCall {
    int32_t type;
    int32_t operation;
    int64_t window;
    int32_t diagram;
    int32_t curve;
};

class PlotHost : public CmdHost {
public:
    std::vector<PlotCall> calls;
    int32_t answer = 1;

protected:
    void HandleRequest(CmdRequest& request) override
    {
        const auto* record = request.argB.Ref<const int32_t>();
        calls.push_back({request.type, request.status, request.argA.value, record ? record[0] : -99,
                         record ? record[1] : -99});
        request.status = answer;
    }
};

class CmdPlotRemove : public testing::Test {
protected:
    CmdPlotRemove()
    {
        // Plot window 15303 with diagram 2 and curve 3 selected.
        const int32_t row = CmdDeclareVariable("P", CmdValueKind::NumberRef);
        CmdSymbolTable::Global().Row(row).value.SetHandleFields(CmdValueKind::Plot, static_cast<int16_t>(row), 15303,
                                                               2 | 3 << 16);
    }
    ~CmdPlotRemove() override { CmdClearAll(); }

    PlotHost host;
};

}  // namespace

TEST_F(CmdPlotRemove, OmittedPartsComeFromTheSelection)
{
    struct Case {
        const char* program;
        int32_t diagram, curve;
    };
    const Case cases[] = {
        {"P.REMOVE()", 2, 3},
        {"P.REMOVE(5)", 5, 3},
        {"P.REMOVE(, 7)", 2, 7},
        {"P.REMOVE(4, 1)", 4, 1},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        const CmdProgramValue v = CmdEvalProgram(c.program, nullptr, &host);
        ASSERT_EQ(v.error, "") << c.program;
        EXPECT_EQ(v.number, 1) << c.program;
        ASSERT_EQ(host.calls.size(), 1u) << c.program;
        const PlotCall& call = host.calls[0];
        EXPECT_EQ(call.type, CRQ_PLOT);
        EXPECT_EQ(call.operation, 1046);
        EXPECT_EQ(call.window, 15303);
        EXPECT_EQ(call.diagram, c.diagram) << c.program;
        EXPECT_EQ(call.curve, c.curve) << c.program;
    }
}

TEST_F(CmdPlotRemove, ARefusalGivesZeroAndTooManyArgumentsTheirText)
{
    host.answer = 0;
    CmdProgramValue v = CmdEvalProgram("P.REMOVE(1, 1)", nullptr, &host);
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 0);
    host.calls.clear();
    v = CmdEvalProgram("P.REMOVE(1, 2, 3)", nullptr, &host);
    EXPECT_EQ(v.error, "Zu viele Parameter!");
    EXPECT_TRUE(host.calls.empty());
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
