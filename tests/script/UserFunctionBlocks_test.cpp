// User functions over long arrays: a formula that works element by element
// is evaluated block by block and gives every element as the scalar call
// does; a formula over the whole array (a running sum) is not cut into
// blocks.
#include "script/UserFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "script/CmdRun.h"
#include "script/CmdSymbolTable.h"

namespace ORV_UNITY_ID {

namespace {

const char* const kFitNames[] = {"x", "y"};
const UserFuncVarList kFitVariables = {2, 1, kFitNames};

// More than two blocks, and not a whole number of them.
constexpr uint32_t kCount = 10007;

Arry Ramp(double step)
{
    Arry a;
    a.Init1D(ArryElemType::Double, kCount);
    for (uint32_t i = 0; i < kCount; ++i)
        reinterpret_cast<double*>(a.Data())[i] = -20 + i * step;
    return a;
}

class UserFunctionBlocks : public testing::TestWithParam<const char*> {
protected:
    ~UserFunctionBlocks() override { CmdClearAll(); }
};

}  // namespace

TEST_P(UserFunctionBlocks, EveryElementIsTheScalarValue)
{
    UserFunction f(&kFitVariables, 30);
    ASSERT_TRUE(f.SetText(GetParam(), 0)) << f.Code().Error();
    Arry xs = Ramp(0.004);
    Arry ys;
    ys.Init1D(ArryElemType::Double, kCount);
    ASSERT_TRUE(f.Code().EvalArray(xs, ys)) << f.Code().Error();
    ASSERT_EQ(ys.GetSize1D(), kCount);
    EXPECT_EQ(xs.GetSize1D(), kCount);
    for (uint32_t i = 0; i < kCount; ++i) {
        double x = reinterpret_cast<double*>(xs.Data())[i];
        double y = 0;
        ASSERT_TRUE(f.Code().EvalScalar(&x, &y));
        const double got = reinterpret_cast<double*>(ys.Data())[i];
        if (std::isnan(y))
            ASSERT_TRUE(std::isnan(got)) << i;
        else
            ASSERT_EQ(got, y) << GetParam() << " at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(UserFunction, UserFunctionBlocks,
                         testing::Values("Var ofs=0.5, Amplitude=2;\nVar k1=1, t1=0.1;\nVar k2=1.1, t2=0;\n"
                                         "y = ofs + Amplitude * sin(k1*x - t1) * sin(k2*x - t2);",
                                         "var a=3; y = -x * x + a / (x - 1.5)",
                                         "y = exp(-x / 5) * cos(x) + sqrt(x) + (x > 2) * 10",
                                         "var p=2; y = x ** p % 7 - floor(x) + atan(x)"));

TEST(UserFunctionBlocksWhole, ARunningSumIsTakenOverTheWholeArray)
{
    UserFunction f(&kFitVariables, 30);
    ASSERT_TRUE(f.SetText("y = csum(x)", 0)) << f.Code().Error();
    Arry xs;
    xs.Init1D(ArryElemType::Double, kCount);
    for (uint32_t i = 0; i < kCount; ++i)
        reinterpret_cast<double*>(xs.Data())[i] = 1;
    Arry ys;
    ys.Init1D(ArryElemType::Double, kCount);
    ASSERT_TRUE(f.Code().EvalArray(xs, ys)) << f.Code().Error();
    EXPECT_EQ(reinterpret_cast<double*>(ys.Data())[kCount - 1], static_cast<double>(kCount));
    CmdClearAll();
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// A model of a hundred thousand terms is a left-leaning chain that deep:
// binding it, telling whether it works element by element and evaluating
// it walk the tree without recursion, and a call deep in the chain that
// needs the whole array is still found.
TEST(UserFunctionBlocksLong, AHundredThousandTermsAreWalkedWithoutRecursion)
{
    std::string terms;
    for (int i = 0; i < 100000; ++i)
        terms += " + 0*x";
    struct Case {
        std::string text;
        bool elementwise;
    };
    const Case cases[] = {
        {"Var a=1, b=0.5;\ny = a + b*x" + terms + ";", true},
        {"Var a=1, b=0.5;\ny = 0*csum(x) + a + b*x" + terms + ";", false},
    };
    for (const Case& c : cases) {
        UserFunction f(&kFitVariables, 30);
        ASSERT_TRUE(f.SetText(c.text.c_str(), 0)) << f.Code().Error();
        EXPECT_EQ(f.Code().IsElementwise(), c.elementwise);
        Arry xs = Ramp(0.004);
        Arry ys;
        ys.Init1D(ArryElemType::Double, kCount);
        ASSERT_TRUE(f.Code().EvalArray(xs, ys)) << f.Code().Error();
        const double x = reinterpret_cast<double*>(xs.Data())[kCount - 1];
        EXPECT_EQ(reinterpret_cast<double*>(ys.Data())[kCount - 1], 1 + 0.5 * x);
        if (c.elementwise) {
            double xv = x;
            double y = 0;
            ASSERT_TRUE(f.Code().EvalScalar(&xv, &y)) << f.Code().Error();
            EXPECT_EQ(y, 1 + 0.5 * x);
        }
    }
    CmdClearAll();
}

}  // namespace ORV_UNITY_ID
