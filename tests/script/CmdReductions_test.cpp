/*
 * Runs small script programs through CmdEvalProgram and compares the outcome with a table of
 * expected numbers, arrays or error texts. Each case first declares and fills two arrays, then
 * runs its own program against them, so it relies on script variables outliving the program that
 * declared them. The fixture clears that shared state afterwards, which keeps one case from seeing
 * the arrays of another. A separate test covers the running minimum and the object notation that
 * changes an array in place.
 */
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"

namespace ORV_UNITY_ID {

namespace {

// A program and its value: a number (values empty), an array, or a failure.
struct ReductionCase {
    const char* name;
    const char* program;
    double number;
    // Empty means that the case expects a single number or a failure, so an empty array cannot be
    // stated as an expected result.
    std::vector<double> values;
    std::vector<int32_t> counts;
    // Null means that the program must succeed; otherwise number, values and counts are ignored.
    const char* error;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter;
// without it the struct would be dumped as raw bytes.
void PrintTo(const ReductionCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string CaseName(const testing::TestParamInfo<ReductionCase>& info)
{
    // GoogleTest requires these names to be unique within the table and to consist of letters and
    // digits, so a new row needs a name of that form.
    return info.param.name;
}

class CmdReductions : public testing::TestWithParam<ReductionCase> {
protected:
    ~CmdReductions() override { CmdClearAll(); }
};

TEST_P(CmdReductions, GiveTheirValue)
{
    const ReductionCase& c = GetParam();
    // MA is 2 x 3 holding 0..5 row by row; CU is 2 x 3 x 4 holding 0..23.
    ASSERT_EQ(CmdEvalProgram("VAR MA, CU").error, "");
    // The sizes are set in a second program, which sees the variables declared by the first.
    // ASSERT stops the case here, as later results would mean nothing without the arrays.
    ASSERT_EQ(CmdEvalProgram("DIM(MA, 2, 3), MA.FILL(0, 1, 1), DIM(CU, 2, 3, 4), CU.FILL(0, 1, 1)").error, "");
    const CmdProgramValue v = CmdEvalProgram(c.program);
    if (c.error) {
        EXPECT_EQ(v.error, c.error) << c.program;
        return;
    }
    ASSERT_EQ(v.error, "") << c.program;
    if (c.values.empty()) {
        // NaN is unequal to itself, so EXPECT_EQ could not confirm an expected NaN.
        if (std::isnan(c.number))
            EXPECT_TRUE(std::isnan(v.number)) << c.program;
        else
            EXPECT_EQ(v.number, c.number) << c.program;
        return;
    }
    // Values are compared as one flat list in row order, so the counts are needed to tell a 2 x 3
    // result from a vector of six.
    EXPECT_EQ(v.values, c.values) << c.program;
    EXPECT_EQ(v.counts, c.counts) << c.program;
}

// The dimensions given to a reduction are the ones kept: ARRSUM(MA, 0) adds 0+1+2 and 3+4+5 to
// give 3, 12. Kept dimensions come out in ascending order, so (CU, 2, 0) yields 2 x 4 values, the
// first being 0+4+8 = 12. For COMPARE, a NaN pair gives 1 in modes 10, 1 and -1, but 0 in modes 0,
// 2 and -2. A negative tolerance is relative: with -0.01, 100 matches 101 but not 103.
const ReductionCase kReductions[] = {
    {"SumAll", "ARRSUM(MA)", 15, {}, {}, nullptr},
    {"SumKeepRows", "ARRSUM(MA, 0)", 0, {3, 12}, {2}, nullptr},
    {"SumKeepColumns", "ARRSUM(MA, 1)", 0, {3, 5, 7}, {3}, nullptr},
    {"SumTooManyDims", "ARRSUM(MA, 1, 0)", 0, {}, {}, "Zu viele Dimensionsangaben!"},
    {"SumTooManyDimsOrdered", "ARRSUM(MA, 0, 1)", 0, {}, {}, "Zu viele Dimensionsangaben!"},
    {"SumDoubleDim", "ARRSUM(CU, 0, 0)", 0, {}, {}, "Ungültige oder doppelte Dimensionsangabe!"},
    {"SumBadDim", "ARRSUM(CU, 3)", 0, {}, {}, "Ungültige oder doppelte Dimensionsangabe!"},
    {"SumKeptAscending", "ARRSUM(CU, 2, 0)", 0, {12, 15, 18, 21, 48, 51, 54, 57}, {2, 4}, nullptr},
    {"SumKeptAsVector", "ARRSUM(CU, VECTOR(0, 2))", 0, {12, 15, 18, 21, 48, 51, 54, 57}, {2, 4}, nullptr},
    {"SumDimString", "ARRSUM(CU, \"0\")", 0, {}, {}, "Skalar oder eindimensionales Array erwartet!"},
    {"MeanKeepRows", "ARRMEAN(MA, 0)", 0, {1, 4}, {2}, nullptr},
    {"MeanWithNaN", "ARRMEAN(VECTOR(1, 2, 0/0))", NAN, {}, {}, nullptr},
    {"MinSkipsNaN", "ARRMIN(VECTOR(1, 2, 0/0))", 1, {}, {}, nullptr},
    {"MaxSkipsLeadingNaN", "ARRMAX(VECTOR(0/0, -5, -3))", -3, {}, {}, nullptr},
    {"MinOfNaNOnly", "ARRMIN(VECTOR(0/0, 0/0))", 1.797693e308, {}, {}, nullptr},
    {"MaxOfNaNOnly", "ARRMAX(VECTOR(0/0))", -1.797693e308, {}, {}, nullptr},
    {"ProductKeepColumns", "ARRPROD(MA + 1, 1)", 0, {4, 10, 18}, {3}, nullptr},
    {"MaxKeepInner", "ARRMAX(CU, 2)", 0, {20, 21, 22, 23}, {4}, nullptr},
    {"NoArguments", "ARRSUM()", 0, {}, {}, "Zu wenige Parameter!"},
    {"NotAnArray", "ARRSUM(3)", 0, {}, {}, "Diese Funktion benötigt ein Array als Parameter!"},
    {"RunningSum", "CSUM(VECTOR(1, 2, 3))", 0, {1, 3, 6}, {3}, nullptr},
    {"RunningSumPerRow", "CSUM(MA)", 0, {0, 1, 3, 3, 7, 12}, {2, 3}, nullptr},
    {"RunningProduct", "CPROD(VECTOR(2, 3, 4))", 0, {2, 6, 24}, {3}, nullptr},
    {"RunningMax", "CMAX(VECTOR(1, 3, 2, 5))", 0, {1, 3, 3, 5}, {4}, nullptr},
    {"CompareEqualWithin", "COMPARE(VECTOR(1, 2), VECTOR(1, 2) + 1e-13)", 0, {1, 1}, {2}, nullptr},
    {"CompareExact", "COMPARE(VECTOR(1, 2), VECTOR(1, 2) + 1e-13, 0, 0)", 0, {0, 0}, {2}, nullptr},
    {"CompareNaNMode0", "COMPARE(VECTOR(0/0, 1), VECTOR(1, 1), 0)", 0, {0, 1}, {2}, nullptr},
    {"CompareNaNMode10", "COMPARE(VECTOR(0/0, 1), VECTOR(1, 1), 10)", 0, {1, 0}, {2}, nullptr},
    {"CompareNaNMode1", "COMPARE(VECTOR(0/0, 0), VECTOR(1, 1), 1)", 0, {1, 0}, {2}, nullptr},
    {"CompareNaNModeMinus1", "COMPARE(VECTOR(0/0, 2), VECTOR(1, 1), -1)", 0, {1, 0}, {2}, nullptr},
    {"CompareNaNMode2", "COMPARE(VECTOR(0/0, 2), VECTOR(1, 1), 2)", 0, {0, 1}, {2}, nullptr},
    {"CompareNaNModeMinus2", "COMPARE(VECTOR(0/0, 0), VECTOR(1, 1), -2)", 0, {0, 1}, {2}, nullptr},
    {"CompareDifferences", "COMPARE(VECTOR(5, 1), VECTOR(2, 4), 5)", 0, {3, -3}, {2}, nullptr},
    {"CompareRelative", "COMPARE(VECTOR(100, 100), VECTOR(101, 103), 0, -0.01)", 0, {1, 0}, {2}, nullptr},
    {"CompareRelativeAtZero", "COMPARE(VECTOR(0, 0), VECTOR(1.2e-13, 1.3e-13), 0, -0.5)", 0, {1, 0}, {2}, nullptr},
    {"CompareBroadcast", "COMPARE(MA, VECTOR(0, 1, 0))", 0, {1, 1, 0, 0, 0, 0}, {2, 3}, nullptr},
    {"CompareMisfit", "COMPARE(MA, VECTOR(0, 1))", 0, {}, {}, "Arrayformen sind nicht kompatibel"},
};
INSTANTIATE_TEST_SUITE_P(Table, CmdReductions, testing::ValuesIn(kReductions), CaseName);

TEST(CmdRunningOps, MinimumIgnoresNaNAndObjectNotationChangesTheArray)
{
    CmdProgramValue v = CmdEvalProgram("CMIN(VECTOR(3, 0/0, 1, 2))");
    ASSERT_EQ(v.values.size(), 4u);
    EXPECT_EQ(v.values[0], 3);
    // Either NaN or the minimum so far is accepted at the NaN's own place; what matters is that
    // the later elements are still 1 and 1.
    EXPECT_TRUE(std::isnan(v.values[1]) || v.values[1] == 3);
    EXPECT_EQ(v.values[2], 1);
    EXPECT_EQ(v.values[3], 1);
    ASSERT_EQ(CmdEvalProgram("VAR X3").error, "");
    // FILL leaves 1, 2, 3 in X3, and CSUM as a method writes the sums 1, 3, 6 back into it, which
    // the next program reads.
    ASSERT_EQ(CmdEvalProgram("DIM(X3, 3), X3.FILL(1, 1, 1), X3.CSUM()").error, "");
    EXPECT_EQ(CmdEvalProgram("X3").values, (std::vector<double>{1, 3, 6}));
    EXPECT_EQ(CmdEvalProgram("VECTOR(1).CSUM()").error, "Diese Funktion benötigt ein statisches Array!");
    // A plain TEST has no fixture destructor, so X3 is removed here.
    CmdClearAll();
}

}  // namespace

}  // namespace ORV_UNITY_ID
