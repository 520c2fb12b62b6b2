// Plot requests read into typed calls of a fake PlotPort found in a
// WindowRegistry: the call each code makes with the words it was given, the
// answers written back, a window that is closed or of another kind answered
// 0 with no call, and what the port throws reported through it.
#include "script/PlotWindowRequests.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/CurveLayoutX.h"
#include "data/QuelmoData.h"
#include "diagram/Curve.h"
#include "plot/DiagPrnWin.h"
#include "script/WindowRegistry.h"
#include "support/FakePlotPort.h"

namespace ORV_UNITY_ID {

namespace {

using plot_fake::FakePlotPort;

// Fills request records by hand, serves them against a registry with two recording plot ports, and
// checks the logged calls and the words written back. A record carries the request code in its
// status, the window id in argA, usually a list of integers in argB and a further argument in
// argC. Serving it overwrites the status with the answer, so a record is good for one request.
// Data sets come from a lookup function that knows a single index.
constexpr int32_t kPlotId = 15303;
constexpr int32_t kOtherPlotId = 15304;
constexpr int32_t kImageId = 20303;

// A request of code to the plot window with the value list R.
struct Words {
    int32_t code;
    std::vector<int32_t> R;
};

// Has two plot windows, so that a test can name one as the source of a style and notice calls that
// land on the wrong port.
class PlotRequestWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows.AddPlotWindow(kPlotId, port);
        windows.AddPlotWindow(kOtherPlotId, other);
    }
    // The record only points at the list, so R must outlive the serving, and answers may be
    // written into it. Without R the argB word keeps its initial state, which stands for a missing
    // list.
    CmdPanelRequest Request(int32_t code, std::vector<int32_t>* R = nullptr)
    {
        CmdPanelRequest r;
        r.code = CMD_CLIENT_PLOT;
        // The status is the request code on the way in and the answer on the way out.
        r.status = code;
        r.argA.value = kPlotId;
        if (R)
            r.argB.ref = R->data();
        return r;
    }
    void Serve(CmdPanelRequest& r)
    {
        // Index 3 is the one data set that exists; any other index finds none.
        CmdServePlotWindowRequest(r, windows, [this](int32_t index) { return index == 3 ? &set : nullptr; });
    }

    WindowRegistry windows;
    FakePlotPort port, other;
    QuelmoData set;
};

TEST_F(PlotRequestWords, EachCodeMakesItsCallWithTheListsValues)
{
    PlotCurveSource source;
    source.fromSet = true;
    source.setIndex = 3;
    AxisValues axis;
    axis.lower = 0;
    axis.upper = 10;
    axis.step = 4;
    axis.format = "%g";
    const double six[6] = {1, 2, 3, 4, 5, 6};
    Arry array;
    const char text[] = "Achse";
    struct Case {
        int32_t code;
        std::vector<int32_t> R;
        std::function<void(CmdPanelRequest&)> extra;
        std::string call;
        int32_t answer;
    };
    // The first two list words are the address, logged as 0/4, and the rest are the request's own
    // values. For 1044 the list 0, 4, 30, 2 and the axis record with 0, 10, 4 and %g give "SetAxis
    // 0/4 4 30 2 0 10 4 %g". For 1043 the word "found" shows that set 3 was looked up before the
    // port was called.
    const Case cases[] = {
        {1043, {1, 0}, [&](CmdPanelRequest& r) { r.argC.ref = &source; }, "AddCurve 1/0 set 3 found", 3},
        {1044, {0, 4, 30, 2}, [&](CmdPanelRequest& r) { r.argC.ref = &axis; }, "SetAxis 0/4 4 30 2 0 10 4 %g", 1},
        {1045, {2, 1}, [&](CmdPanelRequest& r) { r.argC.ref = text; }, "SetAxisText 2/1 Achse",
         1},
        {1046, {1, 3}, nullptr, "Remove 1/3", 1},
        {1047, {0, 0, 1, -1, 3, -1}, nullptr, "SetLineStyle 0/0 1,-1,3,-1", 1},
        {1048, {0, 2, 4, -2, -2, -2, 7}, nullptr, "Colors 0/2 4 7", 1},
        {1049, {0, 0, 1, -1, -2, -2, INT_MAX, 50}, nullptr, "SetColorCoding 0/0 1 -1 -2 -2 2147483647 50", 1},
        {1050, {0, 0, 33}, [&](CmdPanelRequest& r) { r.argC.ref = const_cast<double*>(six); },
         "SetColorRef 0/0 33 6", 1},
        {1051, {3, 2, 5, 0}, nullptr, "SetSymbol 3/2 5 0", 1},
        {1052, {0, 0, -1}, [&](CmdPanelRequest& r) { r.argC.ref = text; },
         "SetLegend 0/0 -1 Achse", 1},
        {1055, {0, 0, 17}, [&](CmdPanelRequest& r) { r.argC.ref = &array; }, "CurveArray 0/0 17", 1},
        {1056, {1, 1}, [&](CmdPanelRequest& r) { r.argC.ref = &source; }, "SetCurveData 1/1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        port.calls.clear();
        // A copy, because the request needs a writable list and the table is constant.
        std::vector<int32_t> R = c.R;
        CmdPanelRequest r = Request(c.code, &R);
        if (c.extra)
            c.extra(r);
        Serve(r);
        EXPECT_EQ(r.status, c.answer);
        EXPECT_EQ(port.calls, std::vector<std::string>{c.call});
        EXPECT_TRUE(other.calls.empty());
    }
}

TEST_F(PlotRequestWords, WindowCodesAndDiagrams)
{
    struct Case {
        int32_t code;
        std::function<void(CmdPanelRequest&)> words;
        std::vector<std::string> calls;
        int32_t answer;
    };
    const char name[] = "alt.dgm";
    // Request 1058 reads argB by what argC says. With kPlotNewDiagram, argB is the number handed
    // to AddNewDiagram. Otherwise argB points to a file name and argC is a number counted from 1,
    // so 2 reaches the port as 1. Without a name no call is made.
    const Case cases[] = {
        // The document operations are no plot requests.
        {1013, [](CmdPanelRequest& r) { r.argB.value = 1; }, {}, 0},
        {1029, [](CmdPanelRequest&) {}, {}, 0},
        {1058, [](CmdPanelRequest& r) { r.argB.value = 3, r.argC.value = kPlotNewDiagram; }, {"AddNewDiagram 3"}, 2},
        {1058, [](CmdPanelRequest& r) { r.argB.value = 0, r.argC.value = kPlotNewDiagram; }, {"AddNewDiagram 0"}, 2},
        {1058, [&](CmdPanelRequest& r) { r.argB.ref = name, r.argC.value = 2; },
         {"AddDiagramFromFile alt.dgm 1"}, 2},
        {1058, [](CmdPanelRequest& r) { r.argC.value = 2; }, {}, 0},  // no file name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        port.calls.clear();
        // No list is passed, because these codes use argB for a value or a name.
        CmdPanelRequest r = Request(c.code);
        c.words(r);
        Serve(r);
        EXPECT_EQ(r.status, c.answer);
        EXPECT_EQ(port.calls, c.calls);
    }
}

TEST_F(PlotRequestWords, AnswersComeBackInTheWords)
{
    std::vector<int32_t> R = {0, 1, 0, 0, 0, 0, 0};
    CmdPanelRequest r = Request(1048, &R);
    // With 1 in argC the request 1048 reads the colours instead of setting them: the two address
    // words stay and the five behind them are filled in.
    r.argC.value = 1;
    Serve(r);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(R, (std::vector<int32_t>{0, 1, 4, -1, 0x102030, -1, 5}));

    std::vector<int32_t> S = {0, 2};
    r = Request(1057, &S);
    Serve(r);
    EXPECT_EQ(r.status, 1);
    // The answer replaces the list pointer in argB, so the list can no longer be reached through
    // the record.
    EXPECT_EQ(r.argB.value, 4) << "the current diagram's number";
    EXPECT_EQ(r.argC.value, 2);
    EXPECT_EQ(r.argA.value, kPlotId);

    S = {2, 9};
    r = Request(1053, &S);
    Serve(r);
    EXPECT_EQ(r.argC.value, 0) << "no such curve";
}

TEST_F(PlotRequestWords, StylesComeFromAnotherWindowsCurveOrASetsLayout)
{
    struct Case {
        std::vector<int32_t> source;
        std::vector<std::string> calls;
        int32_t answer;
    };
    // The first source word chooses the form. A window id is followed by diagram and curve in that
    // window; 0 is followed by the index of a data set whose layout is used. The second form has
    // just two words, so a third must not be read.
    const Case cases[] = {
        {{kOtherPlotId, 2, 1}, {"CopyStyle 1/1 curve"}, 1},
        {{kOtherPlotId, 1, 1}, {}, 0},   // no curve there
        {{kImageId, 2, 1}, {}, 0},       // not a plot window
        {{0, 3}, {"CopyStyle 1/1 layout"}, 1},
        {{0, 4}, {}, 0},                 // no such set
    };
    for (const Case& c : cases) {
        port.calls.clear();
        // The target, diagram 1 and curve 1 of the first window, is the same for all cases; only
        // the source varies.
        std::vector<int32_t> R = {1, 1};
        std::vector<int32_t> source = c.source;
        CmdPanelRequest r = Request(1054, &R);
        r.argC.ref = source.data();
        Serve(r);
        EXPECT_EQ(r.status, c.answer);
        EXPECT_EQ(port.calls, c.calls);
    }
}

TEST_F(PlotRequestWords, ClosedWindowsOtherKindsAndMissingWordsAnswerZero)
{
    windows.AddWindow(kImageId);
    std::vector<int32_t> R = {1, 1, 5, 0};
    // The first id is registered without a plot port, and the others are not registered at all.
    const int32_t ids[] = {kImageId, 15399, 0, -1, INT_MAX};
    for (int32_t id : ids) {
        CmdPanelRequest r = Request(1051, &R);
        r.argA.value = id;
        Serve(r);
        EXPECT_EQ(r.status, 0) << id;
        // A window that cannot be served also clears the id in the record, while a served request
        // leaves it in place.
        EXPECT_EQ(r.argA.value, 0) << id;
    }
    windows.Remove(kPlotId);
    CmdPanelRequest closed = Request(1051, &R);
    Serve(closed);
    EXPECT_EQ(closed.status, 0);

    // The window is registered again, so the zeros below come from the missing list or the code,
    // not from a missing window.
    windows.AddPlotWindow(kPlotId, port);
    const int32_t codes[] = {1043, 1044, 1047, 1051, 1054, 1057, 1000, 17, 1059, -1};
    for (int32_t code : codes) {
        CmdPanelRequest r = Request(code);  // no value list
        Serve(r);
        EXPECT_EQ(r.status, 0) << code;
    }
    EXPECT_TRUE(port.calls.empty());
    EXPECT_TRUE(other.calls.empty());
}

TEST_F(PlotRequestWords, WhatThePortThrowsIsReportedAndAnswersZero)
{
    struct ThrowingPort : FakePlotPort {
        // Throws before logging, so the report is the only entry the port shows.
        int32_t Remove(const PlotAddress&) override { throw std::bad_alloc(); }
    } throwing;
    // Adding a port under an id already in use replaces the former one, so no removal is needed
    // first.
    windows.AddPlotWindow(kPlotId, throwing);
    int32_t R[2] = {1, 1};
    CmdPanelRequest r = Request(1046);
    r.argB.ref = R;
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
    // The kind is checked in both directions: a window with a plot port is no image window either.
    EXPECT_EQ(windows.ImageWindow(kPlotId).error, WindowLookupError::WrongKind);
    windows.Remove(kPlotId);
    EXPECT_EQ(windows.Plot(kPlotId).error, WindowLookupError::NoSuchWindow);
}

}  // namespace

}  // namespace ORV_UNITY_ID
