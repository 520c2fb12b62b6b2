// The fit built-ins against a host that writes down every request: the
// operation, words and values each built-in sends, the handles FIT answers,
// and the errors of wrong arguments, handles of other kinds and forbidden
// chi_resolution values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "CmdTestData.h"
#include "base/Arry.h"
#include "script/CmdBuiltins.h"
#include "script/CmdRequest.h"
#include "script/FitPort.h"

namespace ORV_UNITY_ID {

namespace {

const char kWrongType[] = "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!";

// FIT answers ids; fit and optics requests are written down with their
// words (a pointed-to double or pair where the operation sends one).
class FitHost : public CmdHost {
public:
    std::vector<std::string> calls;
    std::string lastText;

protected:
    void HandleRequest(CmdRequest& request) override
    {
        if (request.type == CRQ_FIT && request.status == 17) {
            request.status = request.argC.value == 1 ? int32_t(request.argB.value) + 10302
                             : request.argC.value == 2 ? 10303
                                                        : 10309;
            return;
        }
        if (request.type != CRQ_FIT && request.type != CRQ_OPTICS) {
            request.status = 1;
            return;
        }
        const int32_t op = request.status;
        std::string line = std::string(request.type == CRQ_FIT ? "fit " : "optics ") +
                           std::to_string(request.argA.value) + " " + std::to_string(op);
        char buffer[64];
        switch (op) {
        case 2011: {
            const double* v = request.argC.Ref<const double>();
            std::snprintf(buffer, sizeof buffer, " 0x%X %g", unsigned(request.argB.value), v ? *v : -999.0);
            line += buffer;
            break;
        }
        case 2006: {
            const double* r = request.argC.Ref<const double>();
            std::snprintf(buffer, sizeof buffer, " %lld %g %g", static_cast<long long>(request.argB.value), r[0], r[1]);
            line += buffer;
            break;
        }
        case 2015: {
            const int32_t* w = request.argB.Ref<const int32_t>();
            const double* t = request.argC.Ref<const double>();
            std::snprintf(buffer, sizeof buffer, " %d %d %g", w[0], w[1], *t);
            line += buffer;
            break;
        }
        case 2019:
            if (request.argB.value == -1) {
                lastText = request.argC.Ref<const char>();
                line += " -1 text";
            } else {
                line += " " + std::to_string(request.argB.value) + " " + std::to_string(request.argC.value);
            }
            break;
        case 2010:
        case 2016:
        case 2020: {
            double* out = (op == 2010 ? request.argC : request.argB).Ref<double>();
            *out = 42;
            break;
        }
        case 2021: request.text = "Polynom"; break;
        default: line += " " + std::to_string(request.argB.value); break;
        }
        calls.push_back(line);
        request.status = 1;
    }
};

void SetHandleVariable(const char* name, CmdValueKind kind, int32_t number)
{
    const int32_t row = CmdDeclareVariable(name, kind);
    CmdSymbolTable::Global().Row(row).value.SetHandle(kind, number);
}

class FitBuiltins : public testing::Test {
protected:
    FitBuiltins() : sets(3)
    {
        context.SetDataSets(&sets);
        SetHandleVariable("F", CmdValueKind::Fit, 10304);
        SetHandleVariable("P", CmdValueKind::Plot, 15303);
        SetHandleVariable("O", CmdValueKind::Optics, 5303);
        SetHandleVariable("D", CmdValueKind::DataSet, 1);
    }
    ~FitBuiltins() override { CmdClearAll(); }

    CmdProgramValue Run(const std::string& program) { return CmdEvalProgram(program.c_str(), &context, &host); }

    TestDataSets sets;
    CmdContext context;
    FitHost host;
};

}  // namespace

TEST_F(FitBuiltins, EachBuiltInSendsItsOperationAndWords)
{
    struct Case {
        const char* program;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"F.SETPARAM(2, 1.5)", {"fit 10304 2011 0x4002 1.5"}},
        {"F.SETPARAM(2)", {"fit 10304 2011 0x6002 0"}},
        {"F.SETPARAM(3, 2, 1)", {"fit 10304 2011 0x8003 2"}},
        {"F.SETPARAM(3, 2, 0)", {"fit 10304 2011 0x3 2"}},
        {"F.SETSIM(0)", {"fit 10304 2003 0"}},
        {"F.SETSIM(-1)", {"fit 10304 2004 -1"}},
        {"F.SETSIM()", {"fit 10304 2004 -1"}},
        {"F.SETSIM(200)", {"fit 10304 2005 200"}},
        {"F.SETSIM(200, 0, 10)", {"fit 10304 2006 200 0 10"}},
        {"F.ITERATE(20, 1e-8)", {"fit 10304 2015 20 1 1e-08"}},
        {"F.ITERATE()", {"fit 10304 2015 0 1 1e-06"}},
        {"F.SETMODEL(3, 4)", {"fit 10304 2019 3 4"}},
        {"F.SETWEIGHT(2)", {"fit 10304 2001 2"}},
        {"F.GETPARCOUNT()", {"fit 10304 2009 0"}},
        {"F.UNDO()", {"fit 10304 2017 0"}},
        {"F.SETITERCOUNT(7)", {"fit 10304 2018 7"}},
        {"O.GETSIM(1)", {"optics 5303 2007 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        host.calls.clear();
        const CmdProgramValue v = Run(c.program);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(host.calls, c.calls);
    }
}

TEST_F(FitBuiltins, ResultsAndHandlesComeBack)
{
    EXPECT_EQ(Run("FIT(2)").handleNumber, 10304);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(Run("FIT()").handleNumber, 10303);
    EXPECT_EQ(Run("F.GETPARAM(1)").number, 42);
    EXPECT_EQ(Run("F.GETCHISQR()").number, 42);
    EXPECT_EQ(Run("F.GETMODEL()").number, 42);
    EXPECT_EQ(Run("F.GETNAME()").text, "Polynom");
    // SETMODEL with a program text converts its escapes.
    ASSERT_EQ(Run("F.SETMODEL(\"Var b=1;\\ny = b*x;\")").error, "");
    EXPECT_EQ(host.lastText, "Var b=1;\ny = b*x;");
    // GETSIM of an optics window: a new array, left empty.
    const CmdProgramValue sim = Run("O.GETSIM(0)");
    EXPECT_EQ(sim.error, "");
    EXPECT_TRUE(sim.values.empty());
}

TEST_F(FitBuiltins, WrongArgumentsRaiseTheirTexts)
{
    struct Case {
        const char* program;
        const char* error;
    };
    const Case cases[] = {
        {"F.ITERATE(20, 0)", "Ungültiger Wert für Parameter chi_resolution! (War vor Version 5.5 nicht vorhanden!)"},
        {"F.ITERATE(20, 1)", "Ungültiger Wert für Parameter chi_resolution! (War vor Version 5.5 nicht vorhanden!)"},
        {"F.GETDATA(0, 1)", "Zu viele Parameter!"},
        {"F.SETMODEL(\"y = x;\", 2)", "Zu viele Parameter!"},
        {"D.GETPARAM(1)", kWrongType},
        {"P.GETPARAM(1)", kWrongType},
        {"P.ITERATE(5)", kWrongType},
        {"D.GETSIM(0)", kWrongType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        host.calls.clear();
        EXPECT_EQ(Run(c.program).error, c.error);
        EXPECT_TRUE(host.calls.empty());
    }
}

}  // namespace ORV_UNITY_ID
