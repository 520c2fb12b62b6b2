// Every request family handed arguments that refer to a value of a kind no
// code of it reads: each answers exactly as for missing arguments (the same
// status, text and port calls), nothing crashes, and the value referred to
// stays as it was.
#include "script/ClientWindowRequests.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "plot/DiagPrnWin.h"
#include "script/ClientPort.h"
#include "script/ClientRequests.h"
#include "script/CmdStoreDataSets.h"
#include "script/CmdWindowRequests.h"
#include "script/PlotWindowRequests.h"
#include "support/FakePlotPort.h"
#include "support/RecordingWindowPort.h"

namespace ORV_UNITY_ID {

namespace {

class RecordingClientPort : public ClientPort {
public:
    std::vector<std::string> calls;
    int32_t ChangeUserButtons(const UserButtonChange& c) override
    {
        calls.push_back("Buttons " + std::to_string(c.selector) + " " + std::to_string(c.withSource) + " '" +
                        c.caption + "' '" + c.command + "' " + std::to_string(c.hasTriggers));
        return 1;
    }
    bool RunningEventValues(bool whole, std::vector<double>& values) override
    {
        calls.push_back("Event " + std::to_string(whole));
        values = {1, 2, 3};
        return true;
    }
    std::string DataFileName(bool importName) override { return importName ? "import.txt" : "daten.xdf"; }
    int32_t FindSet(const std::string& name, int32_t mode, bool choose) override
    {
        calls.push_back("FindSet '" + name + "' " + std::to_string(mode) + " " + std::to_string(choose));
        return 0;
    }
    int32_t ChangeSetLayout(int32_t n, SetLayoutCode code, std::vector<int32_t>& entries, bool read) override
    {
        calls.push_back("Layout " + std::to_string(n) + " " + std::to_string(int(code)) + " " +
                        std::to_string(entries.size()) + " " + std::to_string(read));
        return 1;
    }
    int32_t ChangeSetColorRef(int32_t n, uint32_t mask, const std::array<double, 6>&) override
    {
        calls.push_back("ColorRef " + std::to_string(n) + " " + std::to_string(mask));
        return 1;
    }
    int32_t CopySetLayout(int32_t n, int32_t source) override
    {
        calls.push_back("Copy " + std::to_string(n) + " " + std::to_string(source));
        return 1;
    }
};

// What a request left behind.
struct Outcome {
    bool served = true;
    int32_t status = 0;
    std::string text;
    std::vector<std::string> calls;
    bool operator==(const Outcome&) const = default;
};

std::string Shown(const Outcome& o)
{
    std::string s = std::to_string(o.served) + " " + std::to_string(o.status) + " '" + o.text + "'";
    for (const std::string& c : o.calls)
        s += " | " + c;
    return s;
}

// A family: serves one request (code and sub-code set) and tells what it
// left behind.
using Family = std::function<Outcome(CmdPanelRequest&)>;

struct FamilyCase {
    const char* name;
    int32_t code;
    std::vector<int32_t> statuses;
    std::array<int64_t, 3> values;
    Family serve;
};

std::vector<int32_t> Range(int32_t from, int32_t to)
{
    std::vector<int32_t> v;
    for (int32_t s = from; s <= to; ++s)
        v.push_back(s);
    return v;
}

std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Outcome ServeWindows(CmdPanelRequest& r)
{
    window_fake::RecordingWindowPort port;
    CmdServeClientWindowRequest(r, port);
    return {true, r.status, r.text, port.calls};
}

Outcome ServeClient(CmdPanelRequest& r)
{
    RecordingClientPort port;
    const bool served = CmdServeClientRequest(r, port);
    return {served, r.status, r.text, port.calls};
}

Outcome ServePlot(CmdPanelRequest& r)
{
    plot_fake::FakePlotPort port;
    PlotRequestContext context;
    context.plotWindow = [](int32_t) -> PlotPort* { return nullptr; };
    context.dataSet = [](int32_t) -> QuelmoData* { return nullptr; };
    CmdServePlotRequest(r, port, context);
    return {true, r.status, r.text, port.calls};
}

// The store's per-set operations on a store of two sets; what they changed
// shows in set 0's comment.
Outcome ServeStore(CmdPanelRequest& panel)
{
    DataSetStore store;
    store.InsertSets(0, 2);
    CmdRequest r;
    r.type = panel.code;
    r.status = panel.status;
    r.argA = panel.argA;
    r.argB = panel.argB;
    r.argC = panel.argC;
    std::string message;
    const bool served = CmdServeStoreRequest(store, r, &message, "import.txt");
    const char* comment = store.GetSet(0)->Comment();
    return {served, r.status, message, {std::string("comment ") + (comment ? comment : "(none)")}};
}

const std::vector<FamilyCase>& Families()
{
    static const std::vector<FamilyCase> families = {
        {"window service", CMD_CLIENT_DATAVIEW, Join({17, 18}, Range(1000, 1060)), {100, 1, 1}, ServeWindows},
        // code 18 by title (0x100), and with the user choosing (m < 0)
        {"window search by title", CMD_CLIENT_DATAVIEW, {18}, {0x101, 1, 2}, ServeWindows},
        {"window search, the user chooses", CMD_CLIENT_DATAVIEW, {18}, {1, -5, 0}, ServeWindows},
        {"tool buttons", CMD_CLIENT_TOOLBUTTON, Range(-1, 3), {2, 1, 1}, ServeClient},
        {"event handlers", CMD_CLIENT_TOOLBUTTON, Range(-1, 3), {-1, 1, 1}, ServeClient},
        {"event values", CMD_CLIENT_EVENTINFO, Range(-1, 3), {0, 1, 1}, ServeClient},
        {"data file", CMD_CLIENT_FILEDATA, Range(-1, 3), {0, 1, 1}, ServeClient},
        {"data sets", CMD_CLIENT_DATASET, Join(Range(0, 20), Range(1000, 1070)), {0, 1, 1}, ServeClient},
        {"plot window", CMD_CLIENT_PLOT, Range(1000, 1070), {15302, 1, 1}, ServePlot},
        {"data-set store", CRQ_DATASET, Range(1000, 1070), {0, 1, 1}, ServeStore},
        {"set assignment", CRQ_SETASSIGN, {0}, {0, 1, 0}, ServeStore},
    };
    return families;
}

}  // namespace

TEST(WrongPayloadKinds, EveryFamilyAnswersAsForMissingArgumentsAndTouchesNothing)
{
    for (const FamilyCase& family : Families()) {
        for (int32_t status : family.statuses) {
            SCOPED_TRACE(std::string(family.name) + " " + std::to_string(status));
            auto request = [&] {
                CmdPanelRequest r;
                r.code = family.code;
                r.status = status;
                r.argA.value = family.values[0];
                r.argB.value = family.values[1];
                r.argC.value = family.values[2];
                return r;
            };
            CmdPanelRequest missing = request();
            const Outcome expected = family.serve(missing);

            // Each word refers to a place for an array pointer: a kind none
            // of these codes reads.
            Arry* places[3] = {nullptr, nullptr, nullptr};
            CmdPanelRequest wrong = request();
            wrong.argA.ref = &places[0];
            wrong.argB.ref = &places[1];
            wrong.argC.ref = &places[2];
            const Outcome got = family.serve(wrong);
            EXPECT_EQ(Shown(got), Shown(expected));
            EXPECT_EQ(places[0], nullptr);
            EXPECT_EQ(places[1], nullptr);
            EXPECT_EQ(places[2], nullptr);
        }
    }
}

TEST(WrongPayloadKinds, AReaderGetsOnlyTheKindItAsksFor)
{
    std::string text = "bleibt";
    const int32_t list[2] = {4, 5};
    int32_t mutableList[2] = {6, 7};
    CmdRequestArg a = CmdRefArg(&text);
    EXPECT_EQ(a.Ref<std::string>(), &text);
    EXPECT_EQ(a.Ref<const char>(), nullptr);
    EXPECT_EQ(a.Ref<const int32_t>(), nullptr);
    a = CmdRefArg(list);
    EXPECT_EQ(a.Ref<const int32_t>(), list);
    EXPECT_EQ(a.Ref<int32_t>(), nullptr) << "a read-only list is never handed out for writing";
    a = CmdRefArg(mutableList);
    EXPECT_EQ(a.Ref<int32_t>(), mutableList);
    EXPECT_EQ(a.Ref<const int32_t>(), mutableList) << "a reader that only reads takes a writable list";
    EXPECT_TRUE(a.HasRef());
    a = CmdRefArg(static_cast<int32_t*>(nullptr));
    EXPECT_FALSE(a.HasRef());
    EXPECT_FALSE(CmdRequestArg{}.HasRef());
    EXPECT_EQ(CmdRequestArg{}.Ref<const char>(), nullptr);
}

}  // namespace ORV_UNITY_ID
