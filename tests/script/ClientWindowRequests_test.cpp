/*
 * Runs the window operations of ClientWindowOps against a recording port and compares the answer
 * of each with the calls the port wrote down. In the two table tests every case gets a port of its
 * own, so a log holds just that case's calls. The last test keeps one port for several operations
 * and therefore depends on their order: it clears the log and changes the port's window id before
 * the refusals. In the fake, 100 is the window that exists, and 101 stands for one that does not.
 */
#include "script/ClientWindowRequests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plot/DiagPrnWin.h"
#include "support/RecordingWindowPort.h"

namespace ORV_UNITY_ID {

namespace {

// One operation with its starting state and outcome. An empty call list means only that nothing
// was logged: Test(100) still answers 100, since a mere query leaves no entry.
struct WindowCase {
    const char* name;
    std::function<int32_t(ClientWindowOps&)> operation;
    bool visible;
    int32_t answer;
    std::vector<std::string> calls;
};

}  // namespace

// The rules of the window operations: what reaches the port, and the answer.
TEST(ClientWindowRequests, OperationsKeepTheirRulesAndAnswers)
{
    // Show states 10 and 13 are conditional forms of 0 and 3. State 13 passes on Show 3 only while
    // the window is visible, state 10 passes on Show 0 only while it is not; otherwise the answer
    // is 0 and the port gets no call.
    const WindowCase cases[] = {
        {"test", [](ClientWindowOps& w) { return w.Test(100); }, true, 100, {}},
        {"no such window", [](ClientWindowOps& w) { return w.Test(101); }, true, 0, {}},
        {"close", [](ClientWindowOps& w) { return w.Close(100); }, true, 1, {"Close"}},
        {"close a window that is not there", [](ClientWindowOps& w) { return w.Close(101); }, true, 0, {}},
        {"move", [](ClientWindowOps& w) { return w.Move(100, 5, -7); }, true, 100, {"Move 5 -7"}},
        {"resize", [](ClientWindowOps& w) { return w.Resize(100, 300, 200); }, true, 100, {"Resize 300 200"}},
        {"background", [](ClientWindowOps& w) { return w.SetBackground(100, 0xFF0000); }, true, 100,
         {"Background 16711680"}},
        {"minimise", [](ClientWindowOps& w) { return w.Show(100, 2); }, true, 100, {"Show 2"}},
        {"unknown show state", [](ClientWindowOps& w) { return w.Show(100, 4); }, true, 0, {}},
        {"maximise when in the layer", [](ClientWindowOps& w) { return w.Show(100, 13); }, true, 100, {"Show 3"}},
        {"not in the layer", [](ClientWindowOps& w) { return w.Show(100, 13); }, false, 0, {}},
        {"hide when not in the layer", [](ClientWindowOps& w) { return w.Show(100, 10); }, false, 100, {"Show 0"}},
        {"keep when in the layer", [](ClientWindowOps& w) { return w.Show(100, 10); }, true, 0, {}},
        {"shown sets without a list",
         [](ClientWindowOps& w) { return w.ChangeShownSets(100, {}, DataViewSetChange::Remove); }, true, 100,
         {"ShownSets 0 0 1011"}},
        {"shown sets of a window of another range",
         [](ClientWindowOps& w) { return w.ChangeShownSets(5302, {1}, DataViewSetChange::Remove); }, true, 0, {}},
        {"the nth window of a kind",
         [](ClientWindowOps& w) {
             // The answer packs two numbers: the id in the low bits and another from bit 24 up, so
             // 100 | 1 << 24 is 16777316.
             ClientWindowSearch search;
             search.kind = 1;
             search.n = 2;
             return w.Find(search);
         },
         true, 100 | 1 << 24, {"Find 1 2"}},
        {"the kind of an id", [](ClientWindowOps& w) { return w.KindIndexOf(100); }, true, 0, {}},
        {"the kind of no window", [](ClientWindowOps& w) { return w.KindIndexOf(101); }, true,
         kClientWindowOtherKind, {}},
        {"the user chooses nothing",
         [](ClientWindowOps& w) {
             // A negative n turns the search into a choice by the user. With nothing chosen the id
             // bits stay 0 and only the part from bit 24 up is set.
             ClientWindowSearch search;
             search.kind = 4;
             search.n = -5;
             return w.Find(search);
         },
         true, 10 << 24, {"Choose (none)"}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        window_fake::RecordingWindowPort port;
        port.visible = c.visible;
        ClientWindowOps ops(port);
        EXPECT_EQ(c.operation(ops), c.answer);
        EXPECT_EQ(port.calls, c.calls);
    }
}

TEST(ClientWindowRequests, ShowingSetsSkipsInvalidIndicesAndANegativeFirstAsksForTheBackground)
{
    struct Case {
        std::vector<int32_t> list;
        const char* call;
    };
    // The two digits at the end of a call tell whether sets remain to be shown and whether the
    // background is asked for. In {2, -4, 5} the -4 is dropped without asking for the background,
    // because it is not first; {-1, 3} gives both digits.
    const Case cases[] = {
        {{2, -4, 5}, "ShowSets 2,5, 10"},
        {{-1, 3}, "ShowSets 3, 11"},
        {{-1}, "ShowSets  01"},
        {{}, "ShowSets  00"},
    };
    for (const Case& c : cases) {
        window_fake::RecordingWindowPort port;
        // The answer is the window's id even for an empty list.
        EXPECT_EQ(ClientWindowOps(port).ShowSetsInDataView(c.list), 100);
        EXPECT_EQ(port.calls, std::vector<std::string>{c.call});
    }
}

TEST(ClientWindowRequests, TitlesSearchesByTitleAndAxesOfADataView)
{
    window_fake::RecordingWindowPort port;
    ClientWindowOps ops(port);
    std::string title = "alt";
    EXPECT_TRUE(ops.DataViewTitle(100, title));
    EXPECT_EQ(title, "Titel");
    // Set back to the old text because the successful call replaced it; the failed one must leave
    // it alone.
    title = "alt";
    EXPECT_FALSE(ops.DataViewTitle(101, title));
    EXPECT_EQ(title, "alt");

    ClientWindowSearch search;
    search.byTitle = true;
    search.title = "Plot 2";
    search.mode = 3;
    EXPECT_EQ(ops.Find(search), 100 | 1 << 24);
    EXPECT_EQ(port.calls.back(), "FindByTitle 0 'Plot 2' 3");

    AxisRequest axis{};
    AxisValues values{};
    EXPECT_EQ(ops.SetAxisText(100, axis, "Zeit"), 1);
    EXPECT_EQ(port.calls.back(), "AxisText 'Zeit'");
    EXPECT_EQ(ops.SetAxisRange(100, axis, values), 1);
    EXPECT_EQ(port.calls.back(), "AxisRange");
    // A window that is not there, or a window of another range (every id
    // names a window now), is no data view: its axes, title and sets are
    // not asked.
    port.calls.clear();
    EXPECT_EQ(ops.SetAxisText(101, axis, "Zeit"), 0);
    // From here the fake accepts every id, so the next refusals can only come from the range of
    // the id and not from a missing window.
    port.windowId = -1;
    EXPECT_EQ(ops.SetAxisRange(5302, axis, values), 0);
    EXPECT_EQ(ops.SetDataViewTitle(15302, "Neu"), 0);
    EXPECT_EQ(ops.ChangeShownSets(5302, {1}, DataViewSetChange::Show), 0);
    EXPECT_TRUE(port.calls.empty());
    // The counterpart of the refusals: 5098 lies within the accepted range. It comes after the
    // check of the empty log because it reaches the port.
    EXPECT_EQ(ops.SetAxisRange(5098, axis, values), 1);
}

}  // namespace ORV_UNITY_ID
