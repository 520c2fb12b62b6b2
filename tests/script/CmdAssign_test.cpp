// Assignment and program built-ins: a table of assignment shapes ('=',
// ASSIGN, SET, declarations) with their values and refusals, a recording
// host that checks the exact requests of EXEC and the data-set and window
// assignments, and the client's services (its fake in the host's ports) as
// TOOLBUTTON, SETEVENTLINK and GETEVENTINFO call them.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CmdCaseTable.h"
#include "base/NewStr.h"
#include "script/CmdHost.h"
#include "support/FakeClientPort.h"
#include "support/RecordingSetPort.h"
#include "support/RecordingWindowPort.h"
#include "support/RecordingCmdHost.h"

namespace ORV_UNITY_ID {

namespace {

// EXEC, and every other request.
constexpr int32_t kExec = 3;
constexpr int32_t kOther = 0;

// One request as it reached the host: EXEC's name (a), its mode and flags
// (bValue: flags * 256 + mode, -1 for a load) and its parameters (c, none:
// cNull).
struct Recorded {
    int32_t type = 0;
    std::string a, c;
    int64_t bValue = 0;
    bool cNull = true;
};

// Keeps the requests that arrive, answers them with settable values and hands out recording ports,
// so a test can tell whether a built-in went through a port or through a request.
class RecordingHost : public host_fake::RecordingCmdHost {
public:
    RecordingHost()
    {
        windows.windowId = -1;
        windows.windowKind = 1;
        answer = 3;  // status of every other request
    }

    window_fake::RecordingWindowPort windows;
    std::vector<Recorded> requests;
    // An alias, not a copy: writing it changes what the window port answers.
    int32_t& windowCode = windows.windowKind;  // the kind index of every window id
    std::string loaded = "PRINT 1";    // text of a loaded command file
    int32_t loadStatus = 1;
    // Null means that the host hands out no client. CmdAssignTest points it at its fake, and one
    // test sets it back to null.
    ClientPort* client = nullptr;
    set_fake::RecordingSetPort sets;

    // Builds the ports anew on each call, so a client changed between two runs is seen by the next
    // one.
    CmdPorts Ports() override
    {
        CmdPorts ports;
        ports.client = client;
        ports.clientWindows = &windows;
        ports.sets = &sets;
        return ports;
    }

    int32_t Exec(const CmdExecForm& form) override
    {
        // Name, parameters, then the packed number: flags 8 and mode 4 become 8 * 256 + 4 = 2052.
        // cNull is derived from the text, so parameters left out and parameters given as an empty
        // string are recorded alike.
        requests.push_back({kExec, form.what, form.parameters, form.flags * 256 + form.mode, form.parameters.empty()});
        return answer;
    }
    int32_t LoadCommandText(const std::string& name, std::string& text) override
    {
        // The -1 tells a load from an execution, which shares kExec. The text is handed over even
        // when loadStatus is 0, so the caller has to go by the status.
        requests.push_back({kExec, name, "", -1, true});
        text = loaded;
        return loadStatus;
    }

protected:
    int32_t Note(const std::string&) override
    {
        requests.push_back({kOther, "", "", 0, true});
        return answer;
    }
};

class CmdAssignTest : public testing::Test {
protected:
    CmdAssignTest() : sets(3)
    {
        context.SetDataSets(&sets);
        host.client = &client;
    }
    // Variables live on between evaluations; without this the names set by Declare would still be
    // there for the next test.
    ~CmdAssignTest() override { CmdClearAll(); }

    // Statements separated by ';' run one after the other (as the lines of a
    // command file do); the value or failure of the last one that ran.
    CmdProgramValue Run(const std::string& program)
    {
        CmdProgramValue v;
        size_t from = 0;
        for (;;) {
            // The split knows nothing of quotes, so a test program must not have ';' inside a
            // string. "VAR QX; QX = 3" gives "VAR QX" and " QX = 3".
            const size_t end = program.find(';', from);
            // Without a further ';' end is npos and end - from is a huge length, which substr cuts
            // to the rest of the text.
            v = CmdEvalProgram(program.substr(from, end - from).c_str(), &context, &host);
            if (!v.error.empty() || end == std::string::npos)
                return v;
            from = end + 1;
        }
    }
    // AV 1..10, BV 5 values, TV 3 values, MX 3 x 5 zeros, EV an empty array
    // variable.
    void Declare()
    {
        CmdSetArrayVariable("AV", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        CmdSetArrayVariable("BV", {5, 4, 3, 2, 1});
        CmdSetArrayVariable("TV", {7, 8, 9});
        CmdSetArrayVariable("MX", std::vector<double>(15, 0.0), {3, 5});
        // EV gets no value: it is declared, loaded into a cell and turned into an array variable
        // there, which leaves it without elements. The rows that need an empty source or target
        // rely on it.
        const int32_t row = CmdDeclareVariable("EV", CmdValueKind::NumberRef);
        CmdValue cell;
        CmdLoadVariable(cell, row, nullptr, 0);
        CmdMakeArrayVar(cell);
    }

    // The sets the context refers to. Assignments between whole sets are checked in host.sets, the
    // recording port, and not here.
    TestDataSets sets;
    CmdContext context;
    client_fake::FakeClientPort client;
    RecordingHost host;
};

class CmdAssignShapes : public CmdAssignTest, public testing::WithParamInterface<CmdCase> {};

TEST_P(CmdAssignShapes, GiveTheirValue)
{
    Declare();
    CmdCheckCase(GetParam(), Run(GetParam().program));
}

// What MX holds after MX = BV: its 3 x 5 shape stays and each of the three rows receives the five
// values.
const std::vector<double> kRows = {5, 4, 3, 2, 1, 5, 4, 3, 2, 1, 5, 4, 3, 2, 1};

// After the program come the expected number, values, extents and error; the number is 0 where an
// array or a failure is expected. '=' with a number fills an array, so TV = 7.5 sets three
// elements, while ASSIGN replaces the target, so ASSIGN(TV, 4) leaves a plain number. Rows that
// ask GETTYPE expect 1 for a number, 3 for an element, 4 for an array, 8 for a string, 32 for a
// data-set handle and 49 for a window handle.
const CmdCase kAssignShapes[] = {
    {"NumberIntoVariable", "VAR QX; QX = 3, QX + 1", 4, {}, {}, nullptr},
    {"ValueIsTheTarget", "VAR QX; (QX = 3) + 1", 4, {}, {}, nullptr},
    {"Chained", "VAR QX; VAR QY; QX = QY = 6, QX + QY", 12, {}, {}, nullptr},
    {"StringVariableBecomesNumber", "VAR QX = \"abc\"; QX = 3, QX.GETTYPE()", 1, {}, {}, nullptr},
    {"NumberVariableTakesString", "VAR QX = 3; QX = \"abc\", QX.GETTYPE()", 8, {}, {}, nullptr},
    {"NumberVariableBecomesArray", "VAR QX = 3; QX = TV, QX", 0, {7, 8, 9}, {3}, nullptr},
    {"ArrayTakesOtherLength", "AV = BV, AV", 0, {5, 4, 3, 2, 1}, {5}, nullptr},
    {"RowsReceiveVector", "MX = BV, MX", 0, kRows, {3, 5}, nullptr},
    {"ArrayFilledWithNumber", "TV = 7.5, TV", 0, {7.5, 7.5, 7.5}, {3}, nullptr},
    {"ArrayCopyIsIndependent", "AV = TV, TV[0] = 1, AV", 0, {7, 8, 9}, {3}, nullptr},
    {"ElementTakesNumber", "TV[1] = -2, TV", 0, {7, -2, 9}, {3}, nullptr},
    {"ElementTakesOneElementArray", "TV[1] = VECTOR(4), TV", 0, {7, 4, 9}, {3}, nullptr},
    {"ElementRefusesArray", "TV[1] = BV", 0, {}, {}, "Die Zuweisung eines Arrays an einen Skalar ist nicht sinnvoll!"},
    {"EmptyArrayRefusesNumber", "EV = 7", 0, {}, {}, "Dieses Array ist nicht korrekt initialisiert!"},
    {"EmptySourceEmptiesTarget", "TV = EV, TV.GETTYPE()", 4, {}, {}, nullptr},
    {"NumberTarget", "5 = 3", 0, {}, {}, "Die Zuweisung an Zahlenwerte ist nicht sinnvoll!"},
    {"TemporaryTarget", "VECTOR(1, 2) = 3", 0, {}, {}, "Die Zuweisung an temporäre Felder ist nicht sinnvoll!"},
    {"StringIntoNumber", "5 = \"a\"", 0, {}, {}, "Die Zuweisung eines Strings ist hier nicht möglich!"},
    {"HandleIntoVariable", "VAR QX; QX = DS(1)", 0, {}, {}, "Handles können nicht in anderen Variablentypen gespeichert werden!"},
    // 79 characters (80 bytes in UTF-8): an error message keeps all of them.
    {"NumberIntoHandle", "HANDLE QH; QH = 3", 0, {}, {},
     "Handles können andere Variablentypen nur mit Set() bzs. DS() zugewiesen werden!"},
    {"HandleTakesHandle", "HANDLE QH; QH = DS(3), QH.HANDLE()", 3, {}, {}, nullptr},
    {"HandleDeclaredWithValue", "HANDLE QH = DS(2); QH.HANDLE()", 2, {}, {}, nullptr},
    {"HandleTypeCode", "HANDLE QH = DS(2); QH.GETTYPE()", 32, {}, {}, nullptr},
    {"VarDeclaredWithValue", "VAR QX = 2.5; QX * 2", 5, {}, {}, nullptr},
    {"VarDeclaredWithArray", "VAR QX(TV); QX", 0, {7, 8, 9}, {3}, nullptr},
    {"CommaGivesSecond", "1, 2", 2, {}, {}, nullptr},
    {"AssignVector", "VAR V; ASSIGN(V, 1, 2, TV), V", 0, {1, 2, 7, 8, 9}, {5}, nullptr},
    {"AssignVectorIntoArray", "ASSIGN(MX, 4, 5), MX", 0, {4, 5}, {2}, nullptr},
    {"AssignVectorNotVariable", "ASSIGN(5, 1, 2)", 0, {}, {}, "Vektor-Assign() ist nur für lokale Variablen möglich!"},
    {"AssignTooFew", "ASSIGN(TV)", 0, {}, {}, "Zu wenige Parameter!"},
    {"AssignReplacesArrayByNumber", "ASSIGN(TV, 4), TV.GETTYPE()", 1, {}, {}, nullptr},
    {"AssignReplacesShape", "ASSIGN(MX, BV), MX", 0, {5, 4, 3, 2, 1}, {5}, nullptr},
    {"AssignString", "VAR QX; ASSIGN(QX, \"ab\"), QX.GETTYPE()", 8, {}, {}, nullptr},
    {"AssignHandleIntoVariable", "VAR QX; ASSIGN(QX, DS(1))", 0, {}, {}, "Diese Funktion benötigt ein Array als Parameter!"},
    {"AssignEmptySource", "ASSIGN(TV, EV), TV.GETTYPE()", 4, {}, {}, nullptr},
    {"SetLikeAssignment", "VAR QX; QX.SET(4), QX", 4, {}, {}, nullptr},
    {"SetTakesWindowId", "HANDLE QH; QH.SET(7), QH.GETTYPE()", 49, {}, {}, nullptr},
    {"SetWindowNumber", "HANDLE QH; QH.SET(7), QH.HANDLE()", 7, {}, {}, nullptr},
    {"GetTypeArray", "TV.GETTYPE()", 4, {}, {}, nullptr},
    {"GetTypeElement", "TV[0].GETTYPE()", 3, {}, {}, nullptr},
    {"Version", "GETVERSION()", 5.56, {}, {}, nullptr},
    {"VersionZero", "GETVERSION(0)", 5.56, {}, {}, nullptr},
    {"VersionOther", "GETVERSION(2)", 0, {}, {}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, CmdAssignShapes, testing::ValuesIn(kAssignShapes), CmdCaseName);

TEST_F(CmdAssignTest, SetOfANonWindowIdIsRefused)
{
    // The constructor's kind 1 is accepted and kind 5 is not, so the same SET(7) that succeeds in
    // the table fails here.
    host.windowCode = 5;
    EXPECT_EQ(Run("HANDLE QH; QH.SET(7)").error, "Kein gültiges Fenster-Id!");
}

TEST_F(CmdAssignTest, HandleVariableKeepsTheAssignedHandle)
{
    ASSERT_EQ(Run("HANDLE QH; QH = DS(2)").error, "");
    EXPECT_EQ(Run("QH.HANDLE()").number, 2);
    ASSERT_EQ(Run("QH.SET(9)").error, "");
    EXPECT_EQ(Run("QH.GETTYPE()").number, 49);
}

TEST_F(CmdAssignTest, DataSetAssignmentsCopyOrAssignThroughTheClientsSets)
{
    // '=' copies (mode 0), ASSIGN copies whole records (ArryCopyMode::Whole).
    ASSERT_EQ(Run("DS(1) = DS(2)").error, "");
    ASSERT_EQ(Run("ASSIGN(DS(3), DS(1))").error, "");
    // Target, source, mode, with the sets counted from 0: DS(1) = DS(2) arrives as 0 1 0, and
    // ASSIGN(DS(3), DS(1)) as 2 0 2.
    EXPECT_EQ(host.sets.calls, (std::vector<std::string>{"AssignSet 0 1 0", "AssignSet 2 0 2"}));
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(CmdAssignTest, ExecSendsTheNameModeAndFlags)
{
    EXPECT_EQ(Run("EXEC(\"job\")").number, 3);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].type, kExec);
    // Mode 0 takes the text as a command-file name and adds the extension. Modes 1 and 4 below
    // send it unchanged.
    EXPECT_EQ(host.requests[0].a, "job.qcm");
    EXPECT_EQ(host.requests[0].bValue, 0);
    EXPECT_TRUE(host.requests[0].cNull);
    host.requests.clear();
    ASSERT_EQ(Run("EXEC(\"PRINT 1\", 1)").error, "");
    EXPECT_EQ(host.requests[0].a, "PRINT 1");
    EXPECT_EQ(host.requests[0].bValue, 1);
    host.requests.clear();
    ASSERT_EQ(Run("EXEC(\"/bin/echo\", 4, 8, \"a b\")").error, "");
    EXPECT_EQ(host.requests[0].a, "/bin/echo");
    EXPECT_EQ(host.requests[0].bValue, 8 * 256 + 4);
    EXPECT_EQ(host.requests[0].c, "a b");
    host.requests.clear();
    ASSERT_EQ(Run("EXEC(\"tool\", 4)").error, "");
    EXPECT_EQ(host.requests[0].a, "tool");
    EXPECT_TRUE(host.requests[0].cNull);
}

TEST_F(CmdAssignTest, ExecRefusals)
{
    EXPECT_EQ(Run("EXEC(\"job\", 1, 0, \"x\")").error, "Zu viele Parameter!");
    EXPECT_EQ(Run("EXEC(5)").error, "Diese Funktion erwartet einen Dateinamen oder Befehlstext!");
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(CmdAssignTest, ToolButtonInModeOneLoadsTheFileFirst)
{
    EXPECT_EQ(Run("TOOLBUTTON(3, \"Knopf\", \"datei\", 1)").number, 1);
    // The one request is the load, not an execution. The loaded text then goes to the client,
    // which is why the command below is PRINT 1 and not datei.
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].type, kExec);
    EXPECT_EQ(host.requests[0].a, "datei");
    EXPECT_EQ(host.requests[0].bValue, -1);
    ASSERT_EQ(client.changes.size(), 1u);
    const UserButtonChange& c = client.changes[0];
    // Buttons are numbered from 1 in programs and from 0 at the client.
    EXPECT_EQ(c.selector, 2);
    EXPECT_TRUE(c.withSource);
    EXPECT_EQ(c.caption, "Knopf");
    EXPECT_EQ(c.command, "PRINT 1");
    EXPECT_EQ(c.buttonFlags, 1) << "the text loaded is a command text";
    ASSERT_NE(client.set.Find(UserButtonSet::kClientBase + 2), nullptr);
    EXPECT_EQ(client.set.Find(UserButtonSet::kClientBase + 2)->Text(), "Knopf\nToolButton 3: PRINT 1");
}

TEST_F(CmdAssignTest, ToolButtonStopsWhenTheFileDoesNotLoad)
{
    host.loadStatus = 0;
    // The failed load shows as the value 0, and the client is not called at all.
    EXPECT_EQ(Run("TOOLBUTTON(3, \"Knopf\", \"datei\", 1)").number, 0);
    EXPECT_EQ(host.requests.size(), 1u);
    EXPECT_TRUE(client.calls.empty());
}

TEST_F(CmdAssignTest, ToolButtonModesAndIndices)
{
    ASSERT_EQ(Run("TOOLBUTTON(1, \"A\", \"PRINT 2\", 2)").error, "");
    ASSERT_EQ(client.changes.size(), 1u);
    EXPECT_EQ(client.changes[0].command, "PRINT 2");
    EXPECT_EQ(client.changes[0].buttonFlags, 1);
    EXPECT_EQ(client.changes[0].selector, 0);
    // With the index alone there is no source: caption and command reach the client empty and
    // withSource is false.
    EXPECT_EQ(Run("TOOLBUTTON(4)").number, 1);
    ASSERT_EQ(client.changes.size(), 2u);
    EXPECT_EQ(client.changes[1].selector, 3);
    EXPECT_FALSE(client.changes[1].withSource);
    EXPECT_EQ(client.changes[1].caption, "");
    EXPECT_EQ(client.changes[1].command, "");
    // Mode 0, given or left out, hands the name on unchanged as a
    // command-file name: the file is run when the button is pressed.
    for (const char* program : {"TOOLBUTTON(5, \"A\", \"messung\")", "TOOLBUTTON(5, \"A\", \"messung\", 0)"}) {
        SCOPED_TRACE(program);
        client.changes.clear();
        ASSERT_EQ(Run(program).error, "");
        ASSERT_EQ(client.changes.size(), 1u);
        EXPECT_EQ(client.changes[0].command, "messung");
        EXPECT_EQ(client.changes[0].buttonFlags, 0);
    }
    EXPECT_TRUE(host.requests.empty());
    // The refusals below are judged by an empty call list, so the calls of the accepted buttons
    // are dropped first.
    client.calls.clear();
    // Numbers no button can have reach the client as no index at all.
    for (const char* index : {"0", "-1", "3e9", "2e52", "+NAN", "-1e300"}) {
        SCOPED_TRACE(index);
        // 3e9 and 2e52 exceed the int32_t range and NaN has no integer value, so the number has to
        // be checked before it is converted to an index.
        EXPECT_EQ(Run(std::string("TOOLBUTTON(") + index + ", \"A\", \"B\")").error, "Ungültiger Tool-Button-Index!");
    }
    EXPECT_EQ(Run("TOOLBUTTON(1, \"A\", \"B\", 3)").error, "Ungültiger Modus-Parameter!");
    EXPECT_TRUE(client.calls.empty());
    // A button beyond the client's twenty is refused by the client.
    EXPECT_EQ(Run("TOOLBUTTON(21, \"A\", \"B\")").error, "Ungültiger Tool-Button-Index!");
    // 21 became index 20 and the call is recorded: this refusal, unlike those above, comes after
    // the client was asked.
    EXPECT_EQ(client.calls, std::vector<std::string>{"Buttons 20"});
}

TEST_F(CmdAssignTest, SetEventLinkHandsTheSourcesToTheClient)
{
    EXPECT_EQ(Run("SETEVENTLINK(5, DS(2), \"PRINT 3\", 1, 4)").number, 5);
    ASSERT_EQ(client.changes.size(), 1u);
    const UserButtonChange& c = client.changes[0];
    // A link index n is sent as -2 - n, so 5 gives -7 and 0 gives -2; an index left out gives -1.
    // Negative selectors keep links apart from tool buttons, which count up from 0.
    EXPECT_EQ(c.selector, -7);
    EXPECT_TRUE(c.withSource);
    EXPECT_EQ(c.handlerFlags, 1);
    EXPECT_EQ(c.command, "PRINT 3");
    EXPECT_TRUE(c.hasTriggers);
    EXPECT_EQ(c.triggers.mask, 4);
    // A data-set source is its index from 0 plus 65536: DS(2) gives 1 + 65536 = 65537.
    EXPECT_EQ(c.triggers.triggers, (std::vector<int32_t>{65537}));
    EXPECT_TRUE(host.requests.empty());

    struct LinkCase {
        const char* program;
        int32_t selector;
        bool withSource;
        int32_t flags;
        std::vector<int32_t> triggers;
        int32_t loads;  // EXEC requests that load the command first
    };
    // Array values are cut to integers, 1.7 to 1, and otherwise sent as they are, while the plain
    // numbers 10 and 2 arrive as 9 and 1. withSource is false when no command is given. A command
    // without flags is loaded as a file and sent with flag 1; the given flags 3 pass through
    // without a load.
    const LinkCase cases[] = {
        {"SETEVENTLINK(3, VECTOR(1.7, 2, -3))", -5, false, 0, {1, 2, -3}, 0},
        {"SETEVENTLINK(0, 10)", -2, false, 0, {9}, 0},
        {"SETEVENTLINK(, , \"datei\")", -1, true, 1, {1}, 1},
        {"SETEVENTLINK(, 2, \"PRINT 4\", 3)", -1, true, 3, {1}, 0},
    };
    for (const LinkCase& lc : cases) {
        SCOPED_TRACE(lc.program);
        client.changes.clear();
        host.requests.clear();
        client.buttonAnswer = 1;
        ASSERT_EQ(Run(lc.program).error, "");
        ASSERT_EQ(client.changes.size(), 1u);
        EXPECT_EQ(client.changes[0].selector, lc.selector);
        EXPECT_EQ(client.changes[0].withSource, lc.withSource);
        EXPECT_EQ(client.changes[0].handlerFlags, lc.flags);
        EXPECT_EQ(client.changes[0].triggers.triggers, lc.triggers);
        EXPECT_EQ(host.requests.size(), size_t(lc.loads));
        if (lc.loads) {
            EXPECT_EQ(client.changes[0].command, "PRINT 1");
        }
    }
}

TEST_F(CmdAssignTest, SetEventLinkRefusals)
{
    CmdSetArrayVariable("SV", std::vector<double>(63, 1.0));
    EXPECT_EQ(Run("SETEVENTLINK(200, 1)").error, "Ungültiger Link-Index!");
    // Index 0 is refused with a command, and an omitted index, below, without one. The reverse
    // pairings succeed in the test above.
    EXPECT_EQ(Run("SETEVENTLINK(0, 1, \"PRINT 1\", 1)").error, "Ungültiger Link-Index!");
    EXPECT_EQ(Run("SETEVENTLINK(, 1)").error, "Ungültiger Link-Index!");
    EXPECT_EQ(Run("SETEVENTLINK(1, 6)").error, "Ungültige Ereignisquellen-Kategorie!");
    EXPECT_EQ(Run("SETEVENTLINK(1, SV)").error, "Zu viele Handles!");
    EXPECT_TRUE(client.calls.empty());
    // 62 sources are the most a link accepts; 63 failed above.
    CmdSetArrayVariable("SV", std::vector<double>(62, 1.0));
    EXPECT_EQ(Run("SETEVENTLINK(1, SV)").error, "");
    // Now the argument checks pass and the client declines, which gives the same message as an
    // index out of range.
    client.buttonAnswer = 0;
    EXPECT_EQ(Run("SETEVENTLINK(1, 1)").error, "Ungültiger Link-Index!");
}

TEST_F(CmdAssignTest, GetEventInfoGivesTheRunningHandlersValues)
{
    CmdProgramValue v = Run("GETEVENTINFO(2)");
    ASSERT_EQ(v.error, "");
    // The call list below shows the difference: 2 asks for the whole event, no argument for the
    // handler's own values.
    EXPECT_EQ(v.values, client.wholeEventValues);
    v = Run("GETEVENTINFO()");
    EXPECT_EQ(v.values, client.eventValues);
    EXPECT_EQ(client.calls, (std::vector<std::string>{"Event whole", "Event own"}));
    // No handler runs: an empty array.
    client.running = false;
    v = Run("GETEVENTINFO(1)");
    ASSERT_EQ(v.error, "");
    EXPECT_TRUE(v.values.empty());
    // Even without values the result keeps the array type 4.
    EXPECT_EQ(Run("GETEVENTINFO(1).GETTYPE()").number, 4);
    EXPECT_TRUE(host.requests.empty());
}

// A run whose host hands out no client answers the client's built-ins as a
// request no one serves; the argument checks still come first.
TEST_F(CmdAssignTest, WithoutAClientTheClientsBuiltInsAreNotAvailable)
{
    // Ports() reads this on its next call. The fake itself stays alive, so client.calls can show
    // that nothing reached it.
    host.client = nullptr;
    for (const char* program : {"TOOLBUTTON(3, \"A\", \"B\")", "TOOLBUTTON(2)", "SETEVENTLINK(1, 1)",
                                "SETEVENTLINK(, 1, \"PRINT 1\", 1)", "GETEVENTINFO()"}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(Run(program).error, "Dieser Befehl ist im aktuellen Kontext nicht verfügbar!");
    }
    EXPECT_EQ(Run("TOOLBUTTON(0, \"A\", \"B\")").error, "Ungültiger Tool-Button-Index!");
    EXPECT_EQ(Run("SETEVENTLINK(200, 1)").error, "Ungültiger Link-Index!");
    EXPECT_TRUE(client.calls.empty());
}

}  // namespace

}  // namespace ORV_UNITY_ID
