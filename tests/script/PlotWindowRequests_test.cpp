// A plot window's document requests read into typed calls of a fake
// PlotPort found in a WindowRegistry: the call each code makes with the
// words it was given, the answers written back, a window that is closed or
// of another kind, and every code the built-ins now call directly, answered
// 0 with no call, and what the port throws reported through it.
#include "script/PlotWindowRequests.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/WindowRegistry.h"
#include "support/FakePlotPort.h"

namespace ORV_UNITY_ID {

namespace {

using plot_fake::FakePlotPort;

constexpr int32_t kPlotId = 15303;
constexpr int32_t kOtherPlotId = 15304;
constexpr int32_t kImageId = 20303;

class PlotRequestWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows.AddPlotWindow(kPlotId, port);
        windows.AddPlotWindow(kOtherPlotId, other);
    }
    CmdPanelRequest Request(int32_t code, std::vector<int32_t>* R = nullptr)
    {
        CmdPanelRequest r;
        r.code = CMD_CLIENT_PLOT;
        r.status = code;
        r.argA.value = kPlotId;
        if (R)
            r.argB.ref = R->data();
        return r;
    }
    void Serve(CmdPanelRequest& r)
    {
        CmdServePlotWindowRequest(r, windows);
    }

    WindowRegistry windows;
    FakePlotPort port, other;
};

TEST_F(PlotRequestWords, DocumentCodesMakeTheirCalls)
{
    struct Case {
        int32_t code;
        std::function<void(CmdPanelRequest&)> words;
        std::vector<std::string> calls;
        int32_t answer;
    };
    const char name[] = "alt.dgm";
    const Case cases[] = {
        {1013, [](CmdPanelRequest& r) { r.argB.value = 1; }, {"SetModified 1"}, 0},
        {1015, [&](CmdPanelRequest& r) { r.argB.ref = name; }, {"SetName alt.dgm"}, 0},
        {1017, [&](CmdPanelRequest& r) { r.argB.ref = name, r.argC.value = 0; },
         {"LoadPlot alt.dgm -1"}, 1},
        {1017, [](CmdPanelRequest&) {}, {}, 0},  // no file name
        {1028, [](CmdPanelRequest&) {}, {"Copy"}, 1},
        {1029, [](CmdPanelRequest&) {}, {"SetModified 0", "Paste", "SetModified 1"}, 1},
        {1027, [](CmdPanelRequest&) {}, {}, 1},  // the mark the first case set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        port.calls.clear();
        CmdPanelRequest r = Request(c.code);
        c.words(r);
        Serve(r);
        EXPECT_EQ(r.status, c.answer);
        EXPECT_EQ(port.calls, c.calls);
    }
    std::string out;
    CmdPanelRequest r = Request(1014);
    r.argB.ref = &out;
    Serve(r);
    EXPECT_EQ(out, "Plot 2");
    EXPECT_EQ(r.text, "Plot 2");
}

TEST_F(PlotRequestWords, ClosedWindowsOtherKindsAndMissingWordsAnswerZero)
{
    windows.AddWindow(kImageId);
    std::vector<int32_t> R = {1, 1, 5, 0};
    const int32_t ids[] = {kImageId, 15399, 0, -1, INT_MAX};
    for (int32_t id : ids) {
        CmdPanelRequest r = Request(1028, &R);
        r.argA.value = id;
        Serve(r);
        EXPECT_EQ(r.status, 0) << id;
        EXPECT_EQ(r.argA.value, 0) << id;
    }
    windows.Remove(kPlotId);
    CmdPanelRequest closed = Request(1028, &R);
    Serve(closed);
    EXPECT_EQ(closed.status, 0);

    windows.AddPlotWindow(kPlotId, port);
    // The plot codes of the built-ins are no requests any more.
    std::vector<int32_t> codes = {1000, 17, 1059, -1};
    for (int32_t code = 1043; code <= 1058; ++code)
        codes.push_back(code);
    for (int32_t code : codes) {
        std::vector<int32_t> list = {1, 1, 5, 0, 0, 0, 0, 0};
        CmdPanelRequest r = Request(code, &list);
        Serve(r);
        EXPECT_EQ(r.status, 0) << code;
    }
    EXPECT_TRUE(port.calls.empty());
    EXPECT_TRUE(other.calls.empty());
}

TEST_F(PlotRequestWords, WhatThePortThrowsIsReportedAndAnswersZero)
{
    struct ThrowingPort : FakePlotPort {
        bool Copy() override { throw std::bad_alloc(); }
    } throwing;
    windows.AddPlotWindow(kPlotId, throwing);
    CmdPanelRequest r = Request(1028);
    Serve(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(throwing.calls, std::vector<std::string>{"ReportError"});
}

TEST(WindowRegistryPlots, AnswersThePlotPortOrWhyThereIsNone)
{
    WindowRegistry windows;
    FakePlotPort port;
    windows.AddPlotWindow(kPlotId, port);
    windows.AddWindow(kImageId);
    EXPECT_EQ(windows.Plot(kPlotId).port, &port);
    EXPECT_EQ(windows.Plot(kImageId).error, WindowLookupError::WrongKind);
    EXPECT_EQ(windows.ImageWindow(kPlotId).error, WindowLookupError::WrongKind);
    windows.Remove(kPlotId);
    EXPECT_EQ(windows.Plot(kPlotId).error, WindowLookupError::NoSuchWindow);
}

}  // namespace

}  // namespace ORV_UNITY_ID
