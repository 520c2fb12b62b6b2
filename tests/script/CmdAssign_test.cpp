// Assignment and program built-ins: a table of assignment shapes ('=',
// ASSIGN, SET, declarations) with their values and refusals, and a recording
// host that checks the exact requests of EXEC, TOOLBUTTON, SETEVENTLINK,
// GETEVENTINFO and the data-set and window assignments.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CmdCaseTable.h"
#include "base/NewStr.h"
#include "script/CmdRequest.h"
#include "support/RecordingWindowPort.h"

namespace ORV_UNITY_ID {

namespace {

// One request as it reached the host, its texts and lists copied.
struct Recorded {
    int32_t type = 0;
    int32_t status = 0;
    std::string a, b, c;
    int64_t aValue = 0, bValue = 0, cValue = 0;
    bool aNull = true, bNull = true, cNull = true;
    std::vector<int32_t> list;
};

class RecordingHost : public CmdHost {
public:
    RecordingHost()
    {
        windows.windowId = -1;
        windows.windowKind = 1;
    }

    window_fake::RecordingWindowPort windows;
    std::vector<Recorded> requests;
    int32_t& windowCode = windows.windowKind;  // the kind index of every window id
    int32_t answer = 3;                // status of every other request
    std::string loaded = "PRINT 1";    // text of a loaded command file
    int32_t loadStatus = 1;

    CmdPorts Ports() override
    {
        CmdPorts ports;
        ports.clientWindows = &windows;
        return ports;
    }

protected:
    void HandleRequest(CmdRequest& request) override
    {
        Recorded r;
        r.type = request.type;
        r.status = request.status;
        r.aValue = request.argA.value;
        r.bValue = request.argB.value;
        r.cValue = request.argC.value;
        r.aNull = !request.argA.HasRef();
        r.bNull = !request.argB.HasRef();
        r.cNull = !request.argC.HasRef();
        const bool texts = request.type == CRQ_EXEC || request.type == CRQ_TOOLBUTTON;
        if (texts && request.argA.HasRef())
            r.a = request.argA.Ref<const char>();
        if (texts && request.argB.HasRef())
            r.b = request.argB.Ref<const char>();
        if (request.type == CRQ_EXEC && request.argB.value >= 0 && request.argC.HasRef())
            r.c = request.argC.Ref<const char>();
        if (request.type == CRQ_TOOLBUTTON && request.argC.HasRef()) {
            const auto* p = request.argC.Ref<const int32_t>();
            r.list.assign(p, p + 2 + p[0]);
        }
        requests.push_back(r);
        if (request.type == CRQ_EXEC && request.argB.value == -1) {
            request.argC.Ref<NewStr>()->Assign(loaded.c_str());
            request.status = loadStatus;
        } else if (request.type == CRQ_EVENTINFO) {
            auto* info = request.argA.Ref<Arry>();
            const int32_t n = 2;
            info->InitN(ArryElemType::Double, 1, &n);
            reinterpret_cast<double*>(info->Data())[0] = 11;
            reinterpret_cast<double*>(info->Data())[1] = 12;
            request.status = 1;
        } else {
            request.status = answer;
        }
    }
};

class CmdAssignTest : public testing::Test {
protected:
    CmdAssignTest() : sets(3) { context.SetDataSets(&sets); }
    ~CmdAssignTest() override { CmdClearAll(); }

    // Statements separated by ';' run one after the other (as the lines of a
    // command file do); the value or failure of the last one that ran.
    CmdProgramValue Run(const std::string& program)
    {
        CmdProgramValue v;
        size_t from = 0;
        for (;;) {
            const size_t end = program.find(';', from);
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
        const int32_t row = CmdDeclareVariable("EV", CmdValueKind::NumberRef);
        CmdValue cell;
        CmdLoadVariable(cell, row, nullptr, 0);
        CmdMakeArrayVar(cell);
    }

    TestDataSets sets;
    CmdContext context;
    RecordingHost host;
};

class CmdAssignShapes : public CmdAssignTest, public testing::WithParamInterface<CmdCase> {};

TEST_P(CmdAssignShapes, GiveTheirValue)
{
    Declare();
    CmdCheckCase(GetParam(), Run(GetParam().program));
}

const std::vector<double> kRows = {5, 4, 3, 2, 1, 5, 4, 3, 2, 1, 5, 4, 3, 2, 1};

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

TEST_F(CmdAssignTest, DataSetAssignmentsCopyOrAssignThroughTheHost)
{
    ASSERT_EQ(Run("DS(1) = DS(2)").error, "");
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].type, CRQ_SETASSIGN);
    EXPECT_EQ(host.requests[0].aValue, 0);
    EXPECT_EQ(host.requests[0].bValue, 1);
    EXPECT_EQ(host.requests[0].cValue, 0);
    host.requests.clear();
    ASSERT_EQ(Run("ASSIGN(DS(3), DS(1))").error, "");
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].aValue, 2);
    EXPECT_EQ(host.requests[0].bValue, 0);
    EXPECT_EQ(host.requests[0].cValue, 2);
}

TEST_F(CmdAssignTest, ExecSendsTheNameModeAndFlags)
{
    EXPECT_EQ(Run("EXEC(\"job\")").number, 3);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].type, CRQ_EXEC);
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
    EXPECT_EQ(Run("TOOLBUTTON(3, \"Knopf\", \"datei\", 1)").number, 3);
    ASSERT_EQ(host.requests.size(), 2u);
    EXPECT_EQ(host.requests[0].type, CRQ_EXEC);
    EXPECT_EQ(host.requests[0].a, "datei");
    EXPECT_EQ(host.requests[0].bValue, -1);
    EXPECT_EQ(host.requests[1].type, CRQ_TOOLBUTTON);
    EXPECT_EQ(host.requests[1].status, 2);
    EXPECT_EQ(host.requests[1].a, "Knopf");
    EXPECT_EQ(host.requests[1].b, "PRINT 1");
    EXPECT_EQ(host.requests[1].cValue, 0);
}

TEST_F(CmdAssignTest, ToolButtonStopsWhenTheFileDoesNotLoad)
{
    host.loadStatus = 0;
    EXPECT_EQ(Run("TOOLBUTTON(3, \"Knopf\", \"datei\", 1)").number, 0);
    EXPECT_EQ(host.requests.size(), 1u);
}

TEST_F(CmdAssignTest, ToolButtonModesAndIndices)
{
    ASSERT_EQ(Run("TOOLBUTTON(1, \"A\", \"PRINT 2\", 2)").error, "");
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].b, "PRINT 2");
    EXPECT_EQ(host.requests[0].cValue, 1);
    EXPECT_EQ(host.requests[0].status, 0);
    host.requests.clear();
    ASSERT_EQ(Run("TOOLBUTTON(4)").error, "");
    EXPECT_TRUE(host.requests[0].aNull);
    EXPECT_TRUE(host.requests[0].bNull);
    EXPECT_EQ(host.requests[0].cValue, 0);
    host.requests.clear();
    // Numbers no button can have reach the host as no index at all.
    for (const char* index : {"0", "-1", "3e9", "2e52", "+NAN", "-1e300"}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Run(std::string("TOOLBUTTON(") + index + ", \"A\", \"B\")").error, "Ungültiger Tool-Button-Index!");
    }
    EXPECT_EQ(Run("TOOLBUTTON(1, \"A\", \"B\", 3)").error, "Ungültiger Modus-Parameter!");
    EXPECT_TRUE(host.requests.empty());
    host.answer = 0;
    EXPECT_EQ(Run("TOOLBUTTON(2, \"A\", \"B\")").error, "Ungültiger Tool-Button-Index!");
}

TEST_F(CmdAssignTest, SetEventLinkSendsTheSourceList)
{
    EXPECT_EQ(Run("SETEVENTLINK(5, DS(2), \"PRINT 3\", 1, 4)").number, 3);
    ASSERT_EQ(host.requests.size(), 1u);
    const Recorded& r = host.requests[0];
    EXPECT_EQ(r.type, CRQ_TOOLBUTTON);
    EXPECT_EQ(r.status, -7);
    EXPECT_EQ(r.list, (std::vector<int32_t>{1, 4, 65537}));
    EXPECT_EQ(r.aValue, 1);
    EXPECT_EQ(r.b, "PRINT 3");
    host.requests.clear();
    ASSERT_EQ(Run("SETEVENTLINK(3, VECTOR(1.7, 2, -3))").error, "");
    EXPECT_EQ(host.requests[0].list, (std::vector<int32_t>{3, 0, 1, 2, -3}));
    EXPECT_TRUE(host.requests[0].bNull);
    EXPECT_EQ(host.requests[0].status, -5);
    host.requests.clear();
    ASSERT_EQ(Run("SETEVENTLINK(0, 10)").error, "");
    EXPECT_EQ(host.requests[0].list, (std::vector<int32_t>{1, 0, 9}));
    host.requests.clear();
    ASSERT_EQ(Run("SETEVENTLINK(, , \"datei\")").error, "");
    ASSERT_EQ(host.requests.size(), 2u);
    EXPECT_EQ(host.requests[0].bValue, -1);
    EXPECT_EQ(host.requests[1].list, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(host.requests[1].status, -1);
    EXPECT_EQ(host.requests[1].b, "PRINT 1");
    EXPECT_EQ(host.requests[1].aValue, 1);
}

TEST_F(CmdAssignTest, SetEventLinkRefusals)
{
    CmdSetArrayVariable("SV", std::vector<double>(63, 1.0));
    EXPECT_EQ(Run("SETEVENTLINK(200, 1)").error, "Ungültiger Link-Index!");
    EXPECT_EQ(Run("SETEVENTLINK(0, 1, \"PRINT 1\", 1)").error, "Ungültiger Link-Index!");
    EXPECT_EQ(Run("SETEVENTLINK(, 1)").error, "Ungültiger Link-Index!");
    EXPECT_EQ(Run("SETEVENTLINK(1, 6)").error, "Ungültige Ereignisquellen-Kategorie!");
    EXPECT_EQ(Run("SETEVENTLINK(1, SV)").error, "Zu viele Handles!");
    EXPECT_TRUE(host.requests.empty());
    CmdSetArrayVariable("SV", std::vector<double>(62, 1.0));
    EXPECT_EQ(Run("SETEVENTLINK(1, SV)").error, "");
    host.answer = 0;
    EXPECT_EQ(Run("SETEVENTLINK(1, 1)").error, "Ungültiger Link-Index!");
}

TEST_F(CmdAssignTest, GetEventInfoGivesTheArrayTheHostFilled)
{
    const CmdProgramValue v = Run("GETEVENTINFO(2)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.values, (std::vector<double>{11, 12}));
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].type, CRQ_EVENTINFO);
    EXPECT_EQ(host.requests[0].bValue, 2);
}

}  // namespace

}  // namespace ORV_UNITY_ID
