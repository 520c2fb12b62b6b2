// The client's own services as the built-ins call them: the table of user
// button and handler changes on a set, the style built-ins on a data set as
// typed changes of its curve layout, and a run without a client.
#include "script/ClientPort.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "CmdEvalProgram.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHost.h"
#include "support/FakeClientPort.h"
#include "support/RecordingSetPort.h"
#include "support/RecordingCmdHost.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kBase = UserButtonSet::kClientBase;

UserButtonChange Button(int32_t n, const char* caption, const char* command = "B=1")
{
    UserButtonChange c;
    c.selector = n;
    c.withSource = caption != nullptr;
    c.caption = caption ? caption : "";
    c.command = command;
    return c;
}

UserButtonChange Handler(int32_t selector, int32_t flags, const char* command = "H=1")
{
    UserButtonChange c;
    c.selector = selector;
    c.withSource = flags != 0;
    c.handlerFlags = flags;
    c.command = command;
    c.hasTriggers = true;
    c.triggers = {0, {25303}};
    return c;
}

std::vector<int32_t> Keys(const UserButtonSet& set)
{
    std::vector<int32_t> keys;
    for (const auto& e : set.Entries())
        keys.push_back(e.key);
    return keys;
}

// The host of the client's built-ins: the client's fake and a recording set
// port in its ports, the requests that still go to the host written down.
class ClientServicesHost : public host_fake::RecordingCmdHost {
public:
    client_fake::FakeClientPort client;
    set_fake::RecordingSetPort sets;
    bool withClient = true;

    CmdPorts Ports() override
    {
        CmdPorts ports;
        ports.client = withClient ? &client : nullptr;
        ports.sets = &sets;
        return ports;
    }

};

class ClientBuiltins : public testing::Test {
protected:
    // Sets 1 to 4 exist.
    ClientBuiltins() : sets(4)
    {
        context.SetDataSets(&sets);
        const int32_t row = CmdDeclareVariable("P", CmdValueKind::Plot);
        CmdSymbolTable::Global().Row(row).value.SetHandle(CmdValueKind::Plot, 15303);
    }
    ~ClientBuiltins() override { CmdClearAll(); }

    CmdProgramValue Run(const std::string& program) { return CmdEvalProgram(program.c_str(), &context, &host); }

    TestDataSets sets;
    CmdContext context;
    ClientServicesHost host;
};

}  // namespace

TEST(ClientButtons, UserButtonChangesAnswerAsTheTableSays)
{
    struct Step {
        const char* name;
        UserButtonChange change;
        int32_t answer;
        std::vector<int32_t> keys;
    };
    const Step steps[] = {
        {"button 3", Button(3, "Drei"), 1, {kBase + 3}},
        {"button 20 refused", Button(20, "Zwanzig"), 0, {kBase + 3}},
        {"next free handler", Handler(-1, 1), 127, {kBase - 127, kBase + 3}},
        {"handler 5 by link", Handler(-7, 1), 5, {kBase - 127, kBase - 5, kBase + 3}},
        {"-2 with a source", Handler(-2, 1), 0, {kBase - 127, kBase - 5, kBase + 3}},
        {"handler without command", Handler(-9, 1, ""), 0, {kBase - 127, kBase - 5, kBase + 3}},
        {"handler 5 removed", Handler(-7, 0), 1, {kBase - 127, kBase + 3}},
        {"button removed", Button(3, nullptr), 1, {kBase - 127}},
        {"all handlers removed", Handler(-2, 0), 1, {}},
    };
    UserButtonSet set;
    for (const Step& s : steps) {
        EXPECT_EQ(ApplyUserButtonChange(set, s.change), s.answer) << s.name;
        EXPECT_EQ(Keys(set), s.keys) << s.name;
    }
}

// The style built-ins on a data set change its curve layout through the
// client, each with as many entries as its code takes (0 and 1 carry no
// value); a missing set is asked for first.
TEST_F(ClientBuiltins, StylesOfADataSetAreChangesOfItsLayout)
{
    struct Case {
        const char* program;
        std::vector<std::string> calls;
        std::vector<std::string> setCalls;  // at the client's sets
        double answer;
    };
    const Case cases[] = {
        {"DS(3).SETSYMBOL(5)", {"Layout 2 Symbol 0 0 5 0"}, {}, 1},
        {"DS(3).SETCURVESTYLE(2, , 4)", {"Layout 2 LineStyle 0 0 2 -1 4 -1"}, {}, 1},
        {"DS(3).SETCOLORCODING(1)", {"Layout 2 ColorScale 0 0 1 -1 -2 -2 2147483647 -1"}, {}, 1},
        {"DS(3).SETCURVECOLOR(17, 3)", {"Layout 2 Colors 0 0 1 3 -2 -2 -2"}, {}, 1},
        {"DS(9).SETSYMBOL(5)", {"Layout 8 Symbol 0 0 5 0"}, {"CreateSets 8 0"}, 1},
        // The colours of one set read and given to another.
        {"DS(3).SETCURVECOLOR(DS(1))",
         {"Layout 0 Colors 0 0 -1 -2 -2 -2 -2 read", "Layout 2 Colors 0 0 9 -1 -1 3 -1"},
         {},
         1},
        {"DS(3).SETCOLORREF(3, , 0.5, , 40)", {"ColorRef 2 21 30 0 5 0 400 0"}, {}, 1},
        {"DS(3).SETSTYLES(DS(4))", {"CopyLayout 2 3"}, {}, 1},
        // A plot window that is not there has no curve to copy.
        {"DS(3).SETSTYLES(P)", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        host.client.calls.clear();
        host.sets.calls.clear();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(host.client.calls, c.calls);
        EXPECT_EQ(host.sets.calls, c.setCalls);
        EXPECT_TRUE(host.requests.empty());
        EXPECT_EQ(v.number, c.answer);
    }
    // The client's answer is the built-in's: 0 for a set it does not have.
    host.client.layoutAnswer = 0;
    EXPECT_EQ(Run("DS(3).SETSYMBOL(5)").number, 0);
    EXPECT_EQ(Run("DS(3).SETCOLORREF(1)").number, 0);
    // A colour source the client refuses leaves the target alone.
    host.client.calls.clear();
    EXPECT_EQ(Run("DS(3).SETCURVECOLOR(DS(1))").number, 0);
    EXPECT_EQ(host.client.calls.size(), 1u);
}

// A run whose host hands out no client answers the client's built-ins as a
// request no one serves; the argument checks come first.
TEST_F(ClientBuiltins, WithoutAClientTheyAreNotAvailable)
{
    host.withClient = false;
    const char* programs[] = {"FIND(0, \"mess\")", "FIND(0)", "DS(3).SETSYMBOL(5)", "DS(3).SETCURVECOLOR(2)",
                              "DS(3).SETCOLORREF(1)", "DS(3).SETSTYLES(DS(1))", "GETEVENTINFO()",
                              "TOOLBUTTON(1)", "SETEVENTLINK(1, 1)"};
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        EXPECT_EQ(Run(program).error, "Dieser Befehl ist im aktuellen Kontext nicht verfügbar!");
    }
    EXPECT_EQ(Run("FIND(9)").error, "Ungültiger Handle-Typ!");
    EXPECT_EQ(Run("DS(3).SETSTYLES(7)").error, "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!");
    EXPECT_TRUE(host.client.calls.empty());
    // Without a host at all a built-in is not allowed here.
    EXPECT_EQ(CmdEvalProgram("FIND(0, \"mess\")", &context, nullptr).error, "Diese Funktion ist hier nicht erlaubt!");
}

// Between a built-in and the client a payload of the wrong kind does not
// compile: each service takes its own types, not request words.
template <class F, class... Args>
constexpr bool kCallable = std::is_invocable_v<F, ClientPort&, Args...>;
static_assert(!kCallable<decltype(&ClientPort::ChangeUserButtons), const char*>);
static_assert(!kCallable<decltype(&ClientPort::ChangeUserButtons), int32_t>);
static_assert(!kCallable<decltype(&ClientPort::RunningEventValues), bool, Arry&>);
static_assert(!kCallable<decltype(&ClientPort::FindSet), int64_t, int32_t, bool>);
static_assert(!kCallable<decltype(&ClientPort::ChangeSetLayout), int32_t, int32_t, std::vector<int32_t>&, bool>);
static_assert(!kCallable<decltype(&ClientPort::ChangeSetLayout), int32_t, SetLayoutCode, int32_t*, bool>);
static_assert(!kCallable<decltype(&ClientPort::ChangeSetColorRef), int32_t, uint32_t, const double*>);
static_assert(kCallable<decltype(&ClientPort::ChangeSetColorRef), int32_t, uint32_t, const std::array<double, 6>&>);

}  // namespace ORV_UNITY_ID
