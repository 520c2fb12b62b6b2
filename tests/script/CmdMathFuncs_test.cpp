/*
 * Evaluates numeric built-ins and operators on array columns, once for each element type and once
 * for edge values such as 0 and NaN. The typed fixture builds a Double array, converts it into the
 * first column of a data set and hands that set to the context, from which formulas read it as X1.
 * EvalExpression returns null or an error message and delivers its result through the pointer, an
 * Arry when the last argument is 1 and a double when it is 0. Plain calls must leave the column
 * alone, while object notation changes it in place, so the two are tested separately.
 */
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CmdTestData.h"
#include "script/CmdRun.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// Data set 1's X column holds 4, 9, 16 in the element type under test.
class CmdMathTypesTest : public ::testing::TestWithParam<ArryElemType> {
protected:
    // The values are perfect squares that fit even a Char, so the integer types give exact roots
    // as well.
    CmdMathTypesTest() : sets(1)
    {
        Arry values;
        values.Init1D(ArryElemType::Double, 3);
        const double v[3] = {4, 9, 16};
        for (uint32_t i = 0; i < 3; ++i)
            *reinterpret_cast<double*>(values.Elem1D(i)) = v[i];
        // The copy converts the doubles to the element type under test.
        sets.At(0, 0).InitCopy(values, GetParam(), 0);
        context.SetDataSets(&sets);
    }

    std::vector<double> Array(const char* formula)
    {
        Arry target;
        const char* message = EvalExpression(formula, &context, &target, 1);
        EXPECT_EQ(message, nullptr) << formula << ": " << (message ? message : "");
        // After an error the target is not read; the empty vector makes the caller's comparison
        // fail too.
        return message ? std::vector<double>{} : ValuesOf(target);
    }

    bool IsComplex() const { return GetParam() == ArryElemType::Complex; }

    // The column's values; real parts of Complex elements.
    std::vector<double> Column()
    {
        const Arry& a = sets.At(0, 0);
        if (!IsComplex())
            return ValuesOf(a);
        // A Complex element is two doubles, real part first, so the real parts of three elements
        // are at 0, 2 and 4.
        const auto* p = reinterpret_cast<const double*>(a.Data());
        return {p[0], p[2], p[4]};
    }

    TestDataSets sets;
    CmdContext context;
};

TEST_P(CmdMathTypesTest, PlainCallsGiveNewDoubleArrays)
{
    // Complex columns are refused here with a message, although SQRT in object notation accepts
    // them.
    if (IsComplex()) {
        Arry target;
        EXPECT_STREQ(EvalExpression("SQRT(X1)", &context, &target, 1), "Operation für Datentyp nicht möglich");
        EXPECT_STREQ(EvalExpression("CEIL(X1)", &context, &target, 1), "Operation für Datentyp nicht möglich");
        return;
    }
    EXPECT_EQ(Array("SQRT(X1)"), (std::vector<double>{2, 3, 4}));
    // The quotients 0.8, 1.8 and 3.2 keep their fractions for integer columns too; integer
    // division would give 0, 1 and 3.
    EXPECT_EQ(Array("CEIL(X1 / 5)"), (std::vector<double>{1, 2, 4}));
    // The quotients are 0.5, 1.125 and 2, so FIX takes 0.5 to 1 instead of cutting it off.
    EXPECT_EQ(Array("FIX(X1 / 8)"), (std::vector<double>{1, 1, 2}));
    EXPECT_EQ(Array("MIN(X1, 10)"), (std::vector<double>{4, 9, 10}));
    EXPECT_EQ(Array("MOD(X1, 5)"), (std::vector<double>{4, 4, 1}));
    EXPECT_EQ(Array("SIGNUM(X1 - 9)"), (std::vector<double>{-1, 0, 1}));
    EXPECT_EQ(Array("X1 + X1"), (std::vector<double>{8, 18, 32}));
    // The argument is unchanged.
    EXPECT_EQ(ValuesOf(sets.At(0, 0)), (std::vector<double>{4, 9, 16}));
}

TEST_P(CmdMathTypesTest, ObjectNotationWorksInPlaceInTheOwnType)
{
    double value = 0;
    // The index applies to the column after the roots are stored: 4, 9, 16 become 2, 3, 4, and
    // element 2 is 4.
    ASSERT_EQ(EvalExpression("X1.SQRT()[2]", &context, &value, 0), nullptr);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(sets.At(0, 0).ElemType(), GetParam());
    EXPECT_EQ(Column(), (std::vector<double>{2, 3, 4}));
    // A change in place must also mark the set.
    EXPECT_TRUE(sets.Marked(0));
    if (!IsComplex()) {
        // Both calls work on the roots left by the step above: SIGNUM turns 2, 3, 4 into ones and
        // FIX keeps them.
        ASSERT_EQ(EvalExpression("X1.SIGNUM()[0] + X1.FIX()[1]", &context, &value, 0), nullptr);
        EXPECT_EQ(ValuesOf(sets.At(0, 0)), (std::vector<double>{1, 1, 1}));
    }
}

INSTANTIATE_TEST_SUITE_P(ElementTypes, CmdMathTypesTest,
                         ::testing::Values(ArryElemType::Char, ArryElemType::Int, ArryElemType::Long,
                                           ArryElemType::Float, ArryElemType::Double, ArryElemType::LDouble,
                                           ArryElemType::Complex),
                         PrintedCaseName());

TEST(CmdMathFunctions, EdgeValuesOfNumbersAndArrays)
{
    Arry column;
    column.Init1D(ArryElemType::Double, 3);
    const double v[3] = {0, 2, NAN};
    for (uint32_t i = 0; i < 3; ++i)
        *reinterpret_cast<double*>(column.Elem1D(i)) = v[i];
    // The first column of the argument record is what formulas call AX1.
    CmdArgSet record;
    record.column[0] = &column;
    CmdArgSet* records = &record;
    CmdContext context;
    context.SetArgs(1, &records, 1, nullptr);
    Arry target;
    // NaN does not count as zero, so its negation is 0.
    ASSERT_EQ(EvalExpression("!AX1", &context, &target, 1), nullptr);
    EXPECT_EQ(ValuesOf(target), (std::vector<double>{1, 0, 0}));
    ASSERT_EQ(EvalExpression("SIGNUM(AX1)", &context, &target, 1), nullptr);
    EXPECT_EQ(ValuesOf(target), (std::vector<double>{0, 1, 0}));
    // 2 + 0.7 is cut to 2, and ~2 is -3. NaN becomes INT32_MIN before its bits are inverted, which
    // gives 2147483647.
    ASSERT_EQ(EvalExpression("~(AX1 + 0.7)", &context, &target, 1), nullptr);
    EXPECT_EQ(ValuesOf(target)[1], -3);
    EXPECT_EQ(ValuesOf(target)[2], double(~INT32_MIN));
    // The base comes first: 2 * 50 = 100, whose logarithm to base 10 is 2.
    ASSERT_EQ(EvalExpression("LOGN(10, AX1 * 50)", &context, &target, 1), nullptr);
    EXPECT_EQ(ValuesOf(target)[1], 2);
    ASSERT_EQ(EvalExpression("MAG(AX1, 2)", &context, &target, 1), nullptr);
    EXPECT_DOUBLE_EQ(ValuesOf(target)[1], std::sqrt(8.0));
    // The root of a negative number is NaN in that element, not an error of the whole formula. The
    // root of -0 may carry either sign.
    ASSERT_EQ(EvalExpression("SQRT(-AX1)", &context, &target, 1), nullptr);
    EXPECT_TRUE(std::isnan(ValuesOf(target)[1]));
    EXPECT_TRUE(std::signbit(ValuesOf(target)[0]) || ValuesOf(target)[0] == 0);
}

}  // namespace

}  // namespace ORV_UNITY_ID
