// The object and window built-ins against a recording host: the request
// each makes, what it makes of the answer (FIND's split, ISVALID of a closed
// window), the colour channels of arrays, and the error texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "script/CmdBuiltins.h"
#include "script/CmdRequest.h"
#include "support/FakeClientPort.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kPlotId = 15303;
const char kWrongType[] = "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!";

// Writes every request down; window 15303 exists, FIND answers `found`.
// The client's services are the fake's.
class RecordingHost : public CmdHost {
public:
    std::vector<std::string> requests;
    int32_t found = 0;
    client_fake::FakeClientPort client;

    CmdPorts Ports() override
    {
        CmdPorts ports;
        ports.client = &client;
        return ports;
    }

protected:
    void HandleRequest(CmdRequest& r) override
    {
        std::string line = std::to_string(r.type) + " " + std::to_string(r.status) + " " + std::to_string(r.argA.value);
        const bool text = r.status == 18 ? (r.argA.value & 0x100) != 0 : r.status == 1003 || r.status == 1015;
        if (text && r.argB.HasRef())
            line += " \"" + std::string(r.argB.Ref<const char>()) + "\"";
        else
            line += " " + std::to_string(r.argB.value);
        line += " " + std::to_string(r.argC.value);
        requests.push_back(line);
        const bool exists = r.argA.value == kPlotId;
        switch (r.status) {
        case 18: r.status = found; return;
        case 1002: r.text = exists ? "Plot 2" : ""; break;
        case 1014:
            if (r.argB.HasRef())
                *r.argB.Ref<std::string>() = "Kommentar";
            break;
        default: break;
        }
        r.status = r.type == CRQ_DATASET ? 1 : exists ? kPlotId : 0;
    }
};

void SetHandleVariable(const char* name, CmdValueKind kind, int32_t number)
{
    const int32_t row = CmdDeclareVariable(name, kind);
    CmdSymbolTable::Global().Row(row).value.SetHandle(kind, number);
}

class WindowBuiltins : public testing::Test {
protected:
    WindowBuiltins() : sets(3)
    {
        context.SetDataSets(&sets);
        SetHandleVariable("P", CmdValueKind::Plot, kPlotId);
        SetHandleVariable("GONE", CmdValueKind::Plot, 15399);
        SetHandleVariable("D", CmdValueKind::DataSet, 2);
    }
    ~WindowBuiltins() override { CmdClearAll(); }

    CmdProgramValue Run(const std::string& program) { return CmdEvalProgram(program.c_str(), &context, &host); }

    TestDataSets sets;
    CmdContext context;
    RecordingHost host;
};

TEST_F(WindowBuiltins, WindowOperationsSendTheirCodes)
{
    struct Case {
        const char* program;
        std::string request;  // type, operation, id, second and third argument
        double number;
    };
    const Case cases[] = {
        {"ISVALID(P)", "11 1000 15303 0 0", 1},
        {"ISVALID(GONE)", "11 1000 15399 0 0", 0},
        {"P.CLOSE()", "11 1001 15303 0 0", 15303},
        {"P.SHOW(13)", "11 1005 15303 13 0", 15303},
        {"P.SETPOS(10, 20)", "11 1006 15303 10 20", 15303},
        {"P.SETSIZE(300)", "11 1007 15303 300 0", 15303},
        {"P.SETTITLE(\"Neu\")", "11 1003 15303 \"Neu\" 0", 15303},
        {"P.SETCOLOR(255)", "11 1008 15303 255 0", 15303},
        {"P.SETCOLOR()", "11 1008 15303 16777215 0", 15303},
        {"P.SETCOLOR16(7)", "11 1008 15303 7 0", 15303},
        {"D.SETCMNT(\"Messung\")", "16 1015 2 \"Messung\" 0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        host.requests.clear();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(host.requests, std::vector<std::string>{c.request});
        EXPECT_EQ(v.number, c.number);
    }
    EXPECT_EQ(Run("P.GETTITLE()").text, "Plot 2");
    EXPECT_EQ(Run("GONE.GETTITLE()").text, "");
    EXPECT_EQ(Run("P.GETCMNT()").text, "Kommentar");
}

TEST_F(WindowBuiltins, IsValidOfValues)
{
    const std::pair<const char*, double> cases[] = {
        {"ISVALID(+NAN)", 0}, {"ISVALID(1 / 0)", 0}, {"ISVALID(2.5)", 1}, {"ISVALID(VECTOR(1))", 1}, {"ISVALID(D)", 1},
    };
    for (const auto& [program, number] : cases) {
        const CmdProgramValue v = Run(program);
        ASSERT_EQ(v.error, "") << program;
        EXPECT_EQ(v.number, number) << program;
    }
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(Run("ISVALID(\"P\")").error, kWrongType);
}

TEST_F(WindowBuiltins, FindPacksKindAndFlagsAndSplitsTheAnswer)
{
    struct Case {
        const char* program;
        int32_t answer;
        std::string request;
        int32_t handle;
    };
    const Case cases[] = {
        {"FIND(, \"Spektrum\")", 0x02003BC7, "11 18 773 \"Spektrum\" 0", 15303},
        {"FIND(2, 3)", 0x02003BC7, "11 18 1 3 0", 15303},
        {"FIND(P, \"Plot\", 4)", 0x02003BC7, "11 18 257 \"Plot\" 4", 15303},
        {"FIND(2, 7)", 0, "11 18 1 7 0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        host.requests.clear();
        host.found = c.answer;
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(host.requests, std::vector<std::string>{c.request});
        EXPECT_EQ(v.handleNumber, c.handle);
    }
    EXPECT_TRUE(host.client.calls.empty());
    EXPECT_EQ(Run("FIND(7)").error, "Ungültiger Handle-Typ!");
    EXPECT_EQ(Run("FIND(-1)").error, "Ungültiger Handle-Typ!");
}

// FIND of data sets asks the client: by title with the mode's match bits, or
// without a title the set the user chooses; -1 when none.
TEST_F(WindowBuiltins, FindOfDataSetsAsksTheClient)
{
    struct Case {
        const char* program;
        int32_t answer;
        std::string call;
    };
    const Case cases[] = {
        {"FIND(0, \"mess\", 2)", 1, "FindSet 'mess' 2"},
        {"FIND(0, \"nichts\", 2)", -1, "FindSet 'nichts' 2"},
        {"FIND(0, \"Mess\", 13)", 3, "FindSet 'Mess' 5"},  // the mode's bits 0-2 only
        {"FIND(0)", 2, "FindSet '' 0 choose"},
        {"FIND(D, 7)", 0, "FindSet '' 0 choose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        host.client.calls.clear();
        host.client.foundSet = c.answer;
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(host.client.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(v.handleNumber, c.answer);
    }
    EXPECT_TRUE(host.requests.empty());
    // The variable of a data-set handle takes the set found (counted from 1).
    host.client.foundSet = 4;
    ASSERT_EQ(Run("FIND(D, \"mess\")").error, "");
    EXPECT_EQ(Run("D.HANDLE()").number, 5);
}

TEST_F(WindowBuiltins, ColourChannelsOfArraysAndTheErrors)
{
    ASSERT_EQ(Run("VAR QA").error, "");
    ASSERT_EQ(Run("QA = VECTOR(0, 0x10203)").error, "");
    const CmdProgramValue v = Run("QA.SETCOLOR(1, 200)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.values, (std::vector<double>{200 * 256, 0x01C803}));
    const std::pair<const char*, const char*> errors[] = {
        {"QA.SETCOLOR(4, 0)", "Ungültiger Farbindex!"},
        {"QA.SETCOLOR(-1, 0)", "Ungültiger Farbindex!"},
        {"P.SETCOLOR(1, 2)", "Zu viele Parameter!"},
        {"QA.SETCOLOR16(1, 2, 3)", "Zu viele Parameter!"},
        {"D.SETCOLOR(1)", "Dieser Befehl kann auf Datensätze nicht angewendet werden!"},
        {"D.CLOSE()", "Dieser Befehl kann auf Datensätze nicht angewendet werden!"},
        {"D.GETINFO(1, 0)", kWrongType},
    };
    for (const auto& [program, text] : errors)
        EXPECT_EQ(Run(program).error, text) << program;
    EXPECT_EQ(Run("D.GETINFO()").text, "Datensatz 3");
}

}  // namespace

}  // namespace ORV_UNITY_ID
