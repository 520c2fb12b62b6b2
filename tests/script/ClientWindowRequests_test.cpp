#include "script/ClientWindowRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/DiagPrnWin.h"
#include "script/CmdWindowRequests.h"
#include "support/RecordingWindowPort.h"

namespace ORV_UNITY_ID {

namespace {

struct WindowCase {
    const char* name;
    int32_t code;
    int64_t a, b, c;
    bool visible;
    int32_t status;
    std::vector<std::string> calls;
};

}  // namespace

// How the request record reads into port operations, and what goes back.
TEST(ClientWindowRequests, RecordsReadIntoPortOperations)
{
    const WindowCase cases[] = {
        {"test", 1000, 100, 0, 0, true, 100, {}},
        {"no such window", 1000, 101, 0, 0, true, 0, {}},
        {"close", 1001, 100, 0, 0, true, 1, {"Close"}},
        {"move", 1006, 100, 5, -7, true, 100, {"Move 5 -7"}},
        {"resize", 1007, 100, 300, 200, true, 100, {"Resize 300 200"}},
        {"background", 1008, 100, 0xFF0000, 0, true, 100, {"Background 16711680"}},
        {"minimise", 1005, 100, 2, 0, true, 100, {"Show 2"}},
        {"unknown show state", 1005, 100, 4, 0, true, 0, {}},
        {"maximise when in the layer", 1005, 100, 13, 0, true, 100, {"Show 3"}},
        {"not in the layer", 1005, 100, 13, 0, false, 0, {}},
        {"hide when not in the layer", 1005, 100, 10, 0, false, 100, {"Show 0"}},
        {"keep when in the layer", 1005, 100, 10, 0, true, 0, {}},
        {"shown sets without a list", 1011, 100, 3, 0, true, 100, {"ShownSets 0 0 1011"}},
        {"an id of another range", 1011, 5302, 3, 0, true, 0, {}},
        {"unknown code", 1009, 100, 0, 0, true, 0, {}},
        {"below the window codes", 999, 100, 0, 0, true, 0, {}},
        {"the nth window of a kind", 18, 1, 2, 0, true, 100 | 1 << 24, {"Find 1 2"}},
        {"the kind of an id", 18, -1, 100, 0, true, 0, {}},
        {"the user chooses nothing", 18, 4, -5, 0, true, 10 << 24, {"Choose (none)"}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        window_fake::RecordingWindowPort port;
        port.visible = c.visible;
        CmdPanelRequest r;
        r.code = CMD_CLIENT_DATAVIEW;
        r.status = c.code;
        r.argA.value = c.a;
        r.argB.value = c.b;
        r.argC.value = c.c;
        CmdServeClientWindowRequest(r, port);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(port.calls, c.calls);
    }
}

TEST(ClientWindowRequests, ShowingSetsSkipsInvalidIndicesAndANegativeFirstAsksForTheBackground)
{
    struct Case {
        std::vector<int32_t> list;
        const char* call;
    };
    const Case cases[] = {
        {{2, -4, 5}, "ShowSets 2,5, 10"},
        {{-1, 3}, "ShowSets 3, 11"},
        {{-1}, "ShowSets  01"},
        {{}, "ShowSets  00"},
    };
    for (const Case& c : cases) {
        window_fake::RecordingWindowPort port;
        CmdPanelRequest r;
        r.code = CMD_CLIENT_DATAVIEW;
        r.status = 17;
        r.argB.value = static_cast<int64_t>(c.list.size());
        r.argC = CmdRefArg(c.list.empty() ? nullptr : c.list.data());
        CmdServeClientWindowRequest(r, port);
        EXPECT_EQ(r.status, 100);
        EXPECT_EQ(port.calls, std::vector<std::string>{c.call});
    }
}

TEST(ClientWindowRequests, TextsAndTitlesTravelAsTypedReferences)
{
    window_fake::RecordingWindowPort port;
    CmdPanelRequest r;
    r.code = CMD_CLIENT_DATAVIEW;
    r.status = 1014;
    r.argA.value = 100;
    std::string title;
    r.argB = CmdRefArg(&title);
    CmdServeClientWindowRequest(r, port);
    EXPECT_EQ(r.status, 100);
    EXPECT_EQ(r.text, "Titel");
    EXPECT_EQ(title, "Titel");
    EXPECT_FALSE(r.argA.HasRef());

    r = CmdPanelRequest{};
    r.code = CMD_CLIENT_DATAVIEW;
    r.status = 18;
    r.argA.value = 0x100;
    r.argB = CmdRefArg("Plot 2");
    r.argC.value = 3;
    CmdServeClientWindowRequest(r, port);
    EXPECT_EQ(r.status, 100 | 1 << 24);
    EXPECT_EQ(port.calls.back(), "FindByTitle 0 'Plot 2' 3");

    AxisRequest axis{};
    r = CmdPanelRequest{};
    r.code = CMD_CLIENT_DATAVIEW;
    r.status = 1045;
    r.argA.value = 100;
    r.argB = CmdRefArg(&axis);
    r.argC = CmdRefArg("Zeit");
    CmdServeClientWindowRequest(r, port);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(port.calls.back(), "AxisText 'Zeit'");
}

}  // namespace ORV_UNITY_ID
