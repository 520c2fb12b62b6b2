// User functions: the fit template compiled once and evaluated for numbers
// and arrays, parameter order and names, the compiler's texts, the symbol
// table left as it was, and the running session left as it was found.
#include "script/UserFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CmdCaseTable.h"
#include "script/CmdRun.h"
#include "script/CmdSession.h"

namespace ORV_UNITY_ID {

namespace {

const char* const kFitNames[] = {"x", "y"};
// The order of the names is the order of the values elsewhere: in the point given to Check the
// first number is x and the second receives y.
const UserFuncVarList kFitVariables = {2, 1, kFitNames};

// With these start values the function is sin(x) * sin(1.1 * x), which the first test computes on
// its own.
const char kTemplate[] =
    "Var ofs=0, Amplitude=1;\r\nVar k1=1, t1=0;\r\nVar k2=1.1, t2=0;\r\n\r\n"
    "y = ofs + Amplitude * sin(k1*x - t1) * sin(k2*x - t2);";

// Lists the names in the order of the parameter arrays, which can differ from the order of
// declaration.
std::vector<std::string> Names(UserFunction& f)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < f.Params().count; ++i)
        names.emplace_back(f.Params().names[static_cast<size_t>(i)].data());
    return names;
}

// The user rows as they are: names and numbers.
std::vector<std::string> UserRows()
{
    // A snapshot of the global table for comparison before and after a call. The count of used
    // rows comes first, so a row left behind shows up even outside the user section. The kind of a
    // value is recorded but not the value itself.
    CmdSymbolTable& table = CmdSymbolTable::Global();
    const CmdSections& s = table.Sections();
    std::vector<std::string> rows = {std::to_string(table.UsedVariableRows())};
    // Both section bounds are exclusive: the rows at uis and uie are not user rows.
    for (int32_t i = s.uis + 1; i < s.uie; ++i) {
        const CmdSymbol& row = table.Row(i);
        if (!row.IsFree())
            rows.push_back(std::string(row.name) + "=" + std::to_string(static_cast<int>(row.value.Kind())));
    }
    return rows;
}

// Puts two user variables into the global symbol table before each test and clears it afterwards,
// so that the snapshots have something to lose and no test sees the rows of another.
class UserFunctionTest : public testing::Test {
protected:
    UserFunctionTest()
    {
        CmdRunText("VAR QW = 5, QS = \"text\"", nullptr, nullptr, false);
    }
    ~UserFunctionTest() override { CmdClearAll(); }
};

TEST_F(UserFunctionTest, TemplateCompilesOnceAndFollowsItsParameters)
{
    UserFunction f(&kFitVariables, 30);
    ASSERT_TRUE(f.SetText(kTemplate, 0)) << f.Code().Error();
    EXPECT_EQ(Names(f), (std::vector<std::string>{"ofs", "Amplitude", "k1", "t1", "k2", "t2"}));
    EXPECT_EQ(f.FitParameterCount(), 6);
    // 1 marks a parameter that is free; SetFree with false turns it into 0, as a later test shows.
    EXPECT_EQ(f.Params().flags[0], 1);
    EXPECT_EQ(f.StateFlags() & 1u, 1u);
    double x = 0.5;
    double y = 0;
    ASSERT_TRUE(f.Code().EvalScalar(&x, &y)) << f.Code().Error();
    EXPECT_DOUBLE_EQ(y, std::sin(0.5) * std::sin(1.1 * 0.5));
    // A changed parameter value is seen without compiling again.
    f.Params().values[0] = 2;
    // Offset 2 and amplitude 3 are written straight into the parameter arrays, which the compiled
    // code reads on each evaluation.
    f.Params().values[1] = 3;
    ASSERT_TRUE(f.Code().EvalScalar(&x, &y));
    EXPECT_DOUBLE_EQ(y, 2 + 3 * std::sin(0.5) * std::sin(1.1 * 0.5));
    // Arrays give the same values element by element.
    Arry xs;
    xs.Init1D(ArryElemType::Double, 100);
    for (int i = 0; i < 100; ++i)
        reinterpret_cast<double*>(xs.Data())[i] = i * 0.1;
    Arry ys;
    ys.Init1D(ArryElemType::Double, 100);
    ASSERT_TRUE(f.Code().EvalArray(xs, ys)) << f.Code().Error();
    for (int i = 0; i < 100; ++i) {
        double xi = i * 0.1;
        double yi = 0;
        // The array result is compared with the scalar call and not with a formula, as the two
        // must agree.
        f.Code().EvalScalar(&xi, &yi);
        EXPECT_DOUBLE_EQ(reinterpret_cast<double*>(ys.Data())[i], yi);
    }
}

TEST_F(UserFunctionTest, ParametersEndingInUnderscoreComeLast)
{
    UserFunction f(&kFitVariables, 30);
    ASSERT_TRUE(f.SetText("var A_=2, b=3; y = b*x + A_", 0)) << f.Code().Error();
    // A_ is declared first but listed last, and it is left out of the count of fit parameters.
    // Both still enter the formula: 3 * 2 + 2 is 8.
    EXPECT_EQ(Names(f), (std::vector<std::string>{"b", "A_"}));
    EXPECT_EQ(f.FitParameterCount(), 1);
    double x = 2;
    double y = 0;
    ASSERT_TRUE(f.Code().EvalScalar(&x, &y));
    EXPECT_EQ(y, 8);
}

TEST_F(UserFunctionTest, NameTakesTheCaseOfItsFirstWholeWord)
{
    UserFunction f(&kFitVariables, 30);
    // The use in capitals means the same parameter, so one name is listed, spelled as in the
    // declaration, where it occurs first.
    ASSERT_TRUE(f.SetText("Var Amplitude=1; y = AMPLITUDE*x", 0));
    EXPECT_EQ(Names(f), std::vector<std::string>{"Amplitude"});
}

struct CompileCase {
    const char* name;
    const char* text;
    // The number of parameters, those ending in an underscore included, or -1 when the text is
    // refused.
    int32_t result;
    const char* error;  // "" when none
};

// Takes the parameter through WithParamInterface because TestWithParam would bring in a second
// testing::Test base beside the fixture's.
class UserFunctionTexts : public UserFunctionTest, public testing::WithParamInterface<CompileCase> {};

TEST_P(UserFunctionTexts, CompileWithTheirResult)
{
    const std::vector<std::string> before = UserRows();
    UserFunction f(&kFitVariables, 30);
    EXPECT_EQ(f.Check(GetParam().text, nullptr, false), GetParam().result);
    EXPECT_EQ(f.Code().Error(), GetParam().error);
    // Compared while the function still exists, so the check itself must have removed its rows,
    // not the destructor.
    EXPECT_EQ(UserRows(), before);
    EXPECT_EQ(CmdSession::Current(), nullptr);
}

// The first statement that is no declaration counts as the function, whatever it assigns to; "a =
// 5" therefore makes the following "y = a*x" one statement too many. Empty statements and comments
// may follow, and a semicolon inside a comment separates nothing.
const CompileCase kTexts[] = {
    {"Blank", "  \n ", -1, "Funktionsdefinition fehlt!"},
    {"OnlyDeclarations", "Var a=1; Var b=2", -1, "Funktionsdefinition fehlt!"},
    {"StatementAfterFunction", "Var a=1; y = a*x; Var b=2", -1,
     "Nach der Funktion darf keine weitere Anweisung (nach einem Strichpunkt) folgen!"},
    {"TrailingSemicolonsAndComment", "Var a=1; y = a*x;; // done", 1, ""},
    {"AssignmentIsTheFunction", "Var a=1; a = 5; y = a*x", -1,
     "Nach der Funktion darf keine weitere Anweisung (nach einem Strichpunkt) folgen!"},
    {"SemicolonInComment", "Var a=2; // note; more\ny = a*x", 1, ""},
    {"ArrayParameter", "Var a = VECTOR(1, 2); y = x", -1, "Ungültiger Parametertyp!"},
    {"UnderscoresCount", "var A_=2, b=3; y = b*x + A_", 2, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, UserFunctionTexts, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<CompileCase>& info) { return std::string(info.param.name); });

TEST_F(UserFunctionTest, ThrowingDeclarationGivesItsMessage)
{
    const std::vector<std::string> before = UserRows();
    UserFunction f(&kFitVariables, 30);
    // The declaration fails when its value is computed, not when it is parsed. The wording of the
    // message is left open, but the symbol table has to be restored on this way out too.
    EXPECT_EQ(f.Check("Var a = 1 / \"s\"; y = a * x", nullptr, false), -1);
    EXPECT_FALSE(f.Code().Error().empty());
    EXPECT_EQ(UserRows(), before);
}

TEST_F(UserFunctionTest, NaNAtTheTestPointFailsTheTest)
{
    UserFunction f(&kFitVariables, 30);
    double point[2] = {1, 0};
    // 0/0 gives NaN, which is not equal even to itself, so the comparison of the scalar with the
    // array result fails.
    EXPECT_EQ(f.Check("Var a=0; y = a/a*x", point, false), -1);
    EXPECT_EQ(f.Code().Error(),
              "Unterschiedliches Ergebnis für Skalare und Felder!\n\n(Mögliche Ursachen sind fehlende Zuweisung an "
              "die Ergebnisvariable, Rundungsfehler bzw. fehlende\n Signifikanz, nicht korrekt initialisierte "
              "Variable oder unerlaubte Zugriffe auf Feld-Elemente.)");
    double good[2] = {3, 0};
    EXPECT_EQ(f.Check("Var a=2; y = a*x", good, false), 1) << f.Code().Error();
    // A test that succeeds leaves the computed value in the point: 2 * 3 is 6.
    EXPECT_EQ(good[1], 6);
}

TEST_F(UserFunctionTest, FailedTrialKeepsTheCompiledCode)
{
    UserFunction f(&kFitVariables, 30);
    ASSERT_TRUE(f.SetText("Var a=2; y = a*x", 0));
    // Check works on a trial of its own, so the refused text does not replace what SetText
    // compiled: 2 * 4 still gives 8.
    EXPECT_EQ(f.Check("y = = x", nullptr, false), -1);
    double x = 4;
    double y = 0;
    EXPECT_TRUE(f.Code().EvalScalar(&x, &y));
    EXPECT_EQ(y, 8);
}

TEST_F(UserFunctionTest, WithoutCodeTheResultIsTheArgument)
{
    UserFunction f(&kFitVariables, 30);
    double x = 4;
    double y = 0;
    // The call reports failure but sets y to x all the same, so a caller that ignores the result
    // sees 4 and not the old 0.
    EXPECT_FALSE(f.Code().EvalScalar(&x, &y));
    EXPECT_EQ(y, 4);
    EXPECT_FALSE(f.Code().Run());
    EXPECT_EQ(f.Code().Error(), "Die Funktion konnte nicht ausgeführt werden!");
}

TEST_F(UserFunctionTest, KeptParametersSurviveANewTextOfTheSameCount)
{
    UserFunction f(&kFitVariables, 30);
    ASSERT_TRUE(f.SetText("Var a=2; y = a*x", 0));
    f.Params().values[0] = 7;
    f.SetFree(0, false);
    // With 1 as second argument the values and flags stay, matched by position and not by name: b
    // gets the 7 and the fixed state of a, and its declared 1 is ignored.
    ASSERT_TRUE(f.SetText("Var b=1; y = b+x", 1));
    EXPECT_EQ(f.Params().values[0], 7);
    EXPECT_EQ(f.Params().flags[0], 0);
    // Going from one parameter to two leaves no clear match by position, so the text is refused.
    EXPECT_FALSE(f.SetText("Var b=1, d=2; y = b+d+x", 2));
    EXPECT_EQ(f.Code().Error(),
              "Parameter können nur dann übernommen werden, wenn sich ihre Anzahl nicht ändert!");
}

TEST_F(UserFunctionTest, EvaluatingRestoresTheRunningSession)
{
    CmdSession outer(nullptr, "");
    // Makes the outer session the current one until the end of the test; each step below has to
    // hand it back.
    CmdSessionScope scope(&outer);
    {
        UserFunction f(&kFitVariables, 30);
        ASSERT_TRUE(f.SetText("Var a=2; y = a*x", 0));
        EXPECT_EQ(CmdSession::Current(), &outer);
        double x = 1;
        double y = 0;
        EXPECT_TRUE(f.Code().EvalScalar(&x, &y));
        EXPECT_EQ(CmdSession::Current(), &outer);
    }
    // The function is gone; the running session is still the outer one.
    EXPECT_EQ(CmdSession::Current(), &outer);
    // The fixture's variable can still be read, so neither compiling nor destroying the function
    // disturbed the user's rows.
    EXPECT_EQ(CmdEvalProgram("QW").number, 5);
}

}  // namespace

}  // namespace ORV_UNITY_ID
