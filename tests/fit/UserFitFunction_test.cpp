// The user-defined fit function: the parameter bound of 1 to 29, switching
// its model to the user-defined one, the history of parameter vectors and
// the forward differences of its point function.
#include "fit/UserFitFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/LevenMarqFit.h"
#include "fit/FitModel.h"
#include "fit/FitModelFunctions.h"
#include "fit/FitModelDesc.h"
#include "script/CmdSymbolTable.h"
#include "FitTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

// "Var p0=0, p1=1, ...; y = p0 + p1 + ...": n parameters.
std::string Declaring(int n)
{
    std::string vars = "Var ";
    std::string sum = "y = x";
    for (int i = 0; i < n; ++i) {
        vars += (i ? ", p" : "p") + std::to_string(i) + "=" + std::to_string(i);
        sum += " + p" + std::to_string(i);
    }
    return vars + "; " + sum;
}

std::vector<double> Values(UserFunction& f)
{
    return std::vector<double>(f.Params().values.begin(), f.Params().values.begin() + f.Params().count);
}

}  // namespace

TEST(UserFitFunction, TakesOneToTwentyNineParameters)
{
    FitModel model(FindFitModel(3));
    model.ResetToDefaults();
    UserFitFunction& f = model.Function();
    EXPECT_TRUE(f.Compile(Declaring(29).c_str(), false)) << f.Code().Error();
    EXPECT_EQ(model.Count(), 29);
    EXPECT_FALSE(f.Compile(Declaring(30).c_str(), false));
    EXPECT_EQ(f.Code().Error(), "Zu viele Parameter");
    EXPECT_EQ(model.Count(), 29);  // the previous function stays
    EXPECT_FALSE(f.Compile("y = 2*x", false));
    EXPECT_EQ(f.Code().Error(), "Mindestens 1 Parameter muss angegeben werden!");
}

TEST(UserFitFunction, CompilingSwitchesABuiltInModelToTheUserDefinedOne)
{
    FitModel model(FindFitModel(3));
    model.ResetToDefaults();
    ASSERT_EQ(model.Id(), 3);
    // A failing text leaves the model as it was.
    EXPECT_FALSE(model.Function().Compile("Var a=1; y = a*", false));
    EXPECT_EQ(model.Id(), 3);
    EXPECT_EQ(model.Name(), "Gau\xc3\x9f-Peak");
    ASSERT_TRUE(model.Function().Compile("Var a=2, b=3; y = a*x + b", false));
    EXPECT_EQ(model.Id(), 15);
    EXPECT_EQ(model.Name(), "Benutzerdefinierte Funktion");
    EXPECT_EQ(model.Count(), 2);
    EXPECT_EQ(model.ParamName(1), "b");
    ASSERT_NE(model.NonlinearEngine(), nullptr);
    EXPECT_EQ(model.NonlinearEngine()->Count(), 2);
    EXPECT_EQ(model.EngineFlags()[0], 1);
    EXPECT_EQ(model.EngineFlags()[1], 1);
    // Keeping values with another count fails; the old function stays.
    EXPECT_FALSE(model.Function().Compile("Var a=1, b=1, c=1; y = a*x + b + c", true));
    EXPECT_EQ(model.Count(), 2);
    EXPECT_EQ(Values(model.Function()), (std::vector<double>{2.0, 3.0}));
}

TEST(ParamHistory, KeepsTheLastTwentyVectors)
{
    FitModel model("Var a=0; y = a*x");
    UserFitFunction& f = model.Function();
    ParamHistory& h = f.History();
    for (int i = 0; i <= 20; ++i) {
        f.Params().values[0] = i;
        h.Push(f);
    }
    f.Params().values[0] = 99.0;
    for (int expected = 20; expected >= 1; --expected) {
        EXPECT_EQ(h.Pop(f), expected);
        // The pops give 20, 19, ..., 1 back: the vector 0 was overwritten.
        EXPECT_EQ(f.Params().values[0], expected);
    }
    f.Params().values[0] = 42.0;
    EXPECT_EQ(h.Pop(f), 0);
    EXPECT_EQ(f.Params().values[0], 42.0);
}

TEST(ParamHistory, AChangedCountEmptiesIt)
{
    FitModel model("Var a=1; y = a*x");
    UserFitFunction& f = model.Function();
    f.History().Push(f);
    f.History().Push(f);
    ASSERT_TRUE(f.Compile("Var a=5, b=6; y = a*x + b", false));
    EXPECT_EQ(f.History().Pop(f), 0);
    EXPECT_EQ(Values(f), (std::vector<double>{5.0, 6.0}));
}

TEST(UserModelPoint, ForwardDifferencesWithAStepOfAMillionth)
{
    FitModel model("Var a=0, b=2; y = a*x*x + exp(b*x)");
    double* a = model.Values();
    double y = 10.0;
    double dyda[2];
    UserModelPoint(0.5, a, &y, dyda, 2, &model.Function().Code());
    EXPECT_DOUBLE_EQ(y, 10.0 - std::exp(1.0));
    // a = 0 is perturbed by 1e-11: the quotient of the exact difference.
    const double h0 = 1e-11;
    EXPECT_DOUBLE_EQ(dyda[0], ((h0 * 0.25 + std::exp(1.0)) - std::exp(1.0)) / h0);
    const double h1 = 2e-6;
    EXPECT_DOUBLE_EQ(dyda[1], (std::exp((2.0 + h1) * 0.5) - std::exp(1.0)) / h1);
    EXPECT_EQ(a[0], 0.0);  // restored
    EXPECT_EQ(a[1], 2.0);
}

TEST(UserModelPoint, AnEvaluationErrorArrivesAsMathErrorWithItsText)
{
    // Compiles, but x has no element 7.
    FitModel model("Var a=1; y = a*x + x[7]");
    ASSERT_TRUE(model.Function().Code().Error().empty()) << model.Function().Code().Error();
    Arry x = FitTestVector({1.0, 2.0});
    Arry y = FitTestVector({1.0, 2.0});
    std::string fitText;
    try {
        model.Fit(5, x, y, nullptr, 1e-8);
        ADD_FAILURE() << "no error from Fit";
    } catch (const MathError& e) {
        fitText = e.Message();
    }
    EXPECT_FALSE(fitText.empty());
    EXPECT_EQ(fitText, model.Function().Code().Error());
    Arry out;
    try {
        model.Evaluate(x, out);
        ADD_FAILURE() << "no error from Evaluate";
    } catch (const MathError& e) {
        EXPECT_EQ(std::string(e.Message()), "Ung\xc3\xbcltiger Array-Index");
        EXPECT_EQ(std::string(e.Message()), model.Function().Code().Error());
    }
}

namespace {

// The exit code of the fresh process: 0 when the template and a text
// compiled and computed, else the step that failed (its text on stderr).
[[noreturn]] void CompileInAFreshProcess()
{
    // The table is whole from its first use: nothing binds its handlers later.
    const CmdSymbolTable& table = CmdSymbolTable::Global();
    const int32_t assign = table.FindBuiltin("ASSIGN");
    if (assign == 0 || table.Row(assign).handler == nullptr) {
        std::fprintf(stderr, "the table came without the handler of ASSIGN\n");
        std::_Exit(2);
    }
    FitModel model(FindFitModel(FitModelUser));
    model.ResetToDefaults();
    if (model.Count() != 6 || model.ParamName(0) != "ofs") {
        std::fprintf(stderr, "template: %d parameters, first '%s': %s\n", model.Count(), model.ParamName(0).c_str(),
                     model.Function().Code().Error().c_str());
        std::_Exit(3);
    }
    UserFitFunction& f = model.Function();
    double point[2] = {2.0, 0.0};
    if (!f.Compile("Var a=2, b=3; y = a*x + b", false) || f.Check(nullptr, point, false) != 2 || point[1] != 7.0) {
        std::fprintf(stderr, "text: %s\n", f.Code().Error().c_str());
        std::_Exit(4);
    }
    std::_Exit(0);
}

}  // namespace

// In a process where nothing has used the command language yet (a program
// that opens a stored fit or a project first), the user-defined model's
// template and a text of the user's compile and compute.
TEST(UserFitFunction, CompilesInAProcessWhereNoCommandRan)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CompileInAFreshProcess(), testing::ExitedWithCode(0), "");
}

}  // namespace ORV_UNITY_ID
