/*
 * Checks the value-class operations of an array: replacing the elements of a class, finding the
 * first one, and filling gaps from their neighbours. A table drives ScalarOp by numeric code, and
 * the code range decides whether the operand is a position or an element value. Three further
 * tests call ValueClassOp directly on two-dimensional and stepped arrays, where results depend on
 * runs and on what the view shows. Results are compared with NaN equal to NaN wherever a NaN may
 * remain.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/base/ArryTestUtil.h"

namespace ORV_UNITY_ID {

using namespace arry_test;
using E = ArryElemType;

namespace {

const double kNan = std::nan("");
const double kInf = INFINITY;

// The code decides how the other fields are read: a find code takes operand as the starting
// position and want[0] as the resulting one, other codes take operand as a value and want as the
// whole array. For Complex, in and want hold real and imaginary parts in turn.
struct ClassCase {
    std::string name;
    int32_t code;
    E type;
    std::vector<double> in;
    double operand;  // replacement value (real part), or the preset position
    std::vector<double> want;  // elements after the call, or {position}
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClassCase; failures then print the case name instead of raw bytes.
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }


class ArryValueClassTable : public testing::TestWithParam<ClassCase> {};

}  // namespace

TEST_P(ArryValueClassTable, GivesExpectedResult)
{
    const ClassCase& c = GetParam();
    Arry a = Make1(c.type, c.in);
    if (c.code >= kArryFindBase && c.code < kArryFillGapsBase) {
        // A find code reads and writes an int32 position, not an element of the array's type.
        // Presetting it to -1 lets a case without a match show that the position is left alone.
        int32_t pos = static_cast<int32_t>(c.operand);
        a.ScalarOp(static_cast<ArryOp>(c.code), &pos, nullptr);
        EXPECT_EQ(pos, static_cast<int32_t>(c.want[0])) << c.name;
        return;
    }
    // Make1 counts two doubles per Complex element, so the imaginary 0 is needed to get one
    // element to point at.
    Arry value = Make1(c.type, c.type == E::Complex ? std::vector<double>{c.operand, 0} : std::vector<double>{c.operand});
    a.ScalarOp(static_cast<ArryOp>(c.code), value.Data(), nullptr);
    EXPECT_TRUE(SameValues(Values(a), c.want)) << c.name;
}

// Interior gaps take the mean of the two neighbours and gaps at the ends copy the nearest one:
// {NaN, 2, NaN, NaN, 6, NaN} gives (2 + 6) / 2 = 4 inside, 2 in front and 6 behind. The Int mean
// of 3 and 4 truncates to 3, and 2147483647 twice wraps to -2, whose half is -1. Complex extremes
// go by magnitude: (3, 4) and (0, 5) both measure 5, so (1, 1) is the minimum.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArryValueClassTable,
    testing::Values(
        ClassCase{"ReplaceNan", 1000, E::Double, {1, kNan, 3}, 0, {1, 0, 3}},
        ClassCase{"ReplaceNanOnIntLeaves", 1000, E::Int, {1, 2}, 0, {1, 2}},
        ClassCase{"ReplaceNotNanOnIntSetsAll", 1001, E::Int, {1, 2}, 5, {5, 5}},
        ClassCase{"ReplaceInfBothSigns", 1002, E::Float, {kInf, 1, -kInf}, 0, {0, 1, 0}},
        ClassCase{"ReplaceNonFinite", 1004, E::Double, {kNan, kInf, 2}, 7, {7, 7, 2}},
        ClassCase{"ReplaceNonZeroCountsNan", 1007, E::Float, {0, kNan, 2}, 0, {0, 0, 0}},
        ClassCase{"ReplaceNegativeSkipsNan", 1009, E::Double, {-1, kNan, 2}, 0, {0, kNan, 2}},
        ClassCase{"ReplaceMinimum", 1010, E::Double, {3, 1, 1, 2}, 9, {3, 9, 9, 2}},
        ClassCase{"ReplaceMinimumWithLeadingNan", 1010, E::Double, {kNan, 4, 2}, 9, {kNan, 4, 9}},
        ClassCase{"ReplaceMaximumInt", 1012, E::Int, {3, 7, 7}, 0, {3, 0, 0}},
        ClassCase{"ReplaceNotMaximumKeepsMax", 1013, E::Double, {3, kNan, 7}, 0, {0, 0, 7}},
        ClassCase{"ReplaceComplexMinimumByMagnitude", 1010, E::Complex, {3, 4, 0, 5, 1, 1}, 0, {3, 4, 0, 5, 0, 0}},
        ClassCase{"ReplaceComplexZero", 1006, E::Complex, {0, 0, 0, 1}, 2, {2, 0, 0, 1}},
        ClassCase{"ReplaceComplexNanPart", 1000, E::Complex, {1, kNan, 1, 1}, 0, {0, 0, 1, 1}},
        ClassCase{"GapCodeChangesNothing", 1014, E::Double, {kNan}, 0, {kNan}},
        ClassCase{"FindNan", 1020, E::Double, {1, 2, kNan, kNan}, -1, {2}},
        ClassCase{"FindNanNone", 1020, E::Double, {1, 2}, -1, {-1}},
        ClassCase{"FindNanOnInt", 1020, E::Int, {1, 2}, -1, {-1}},
        ClassCase{"FindNotNanOnInt", 1021, E::Int, {1, 2}, -1, {0}},
        ClassCase{"FindZero", 1026, E::Char, {4, 0}, -1, {1}},
        ClassCase{"FindNotMinimumFirstIsNot", 1031, E::Double, {2, 1, 5}, -1, {0}},
        ClassCase{"FindNotMinimumLaterGreater", 1031, E::Double, {2, 2, 5}, -1, {2}},
        ClassCase{"FindNotMinimumAllEqual", 1031, E::Double, {4, 4}, -1, {-1}},
        ClassCase{"FindNotMinimumSkipsLeadingNan", 1031, E::Double, {kNan, 3, kNan, 1}, -1, {1}},
        ClassCase{"FindNotMaximum", 1033, E::Int, {5, 5, 2}, -1, {2}},
        ClassCase{"FindMinimumIsArgMin", 1030, E::Double, {kNan, 4, 2, 7, 2}, -1, {2}},
        ClassCase{"FindMaximumAllNanLeaves", 1032, E::Double, {kNan, kNan}, -1, {-1}},
        ClassCase{"FindComplexNegativeIsNonZeroPart", 1029, E::Complex, {0, 0, 0, -1}, -1, {1}},
        ClassCase{"FindCodeBetweenFamiliesLeaves", 1039, E::Double, {kNan}, -1, {-1}},
        ClassCase{"FillNanGaps", 1040, E::Double, {kNan, 2, kNan, kNan, 6, kNan}, 0, {2, 2, 4, 4, 6, 6}},
        ClassCase{"FillAllNanLeaves", 1040, E::Double, {kNan, kNan}, 0, {kNan, kNan}},
        ClassCase{"FillZerosIntTruncates", 1046, E::Int, {0, 3, 0, 0, 4}, 0, {3, 3, 3, 3, 4}},
        ClassCase{"FillIntMeanWrapsIn32Bits", 1046, E::Int, {2147483647.0, 0, 2147483647.0}, 0,
                  {2147483647.0, -1, 2147483647.0}},
        ClassCase{"FillNonZeroRunsFromZeros", 1047, E::Double, {0, 5, 6, 0}, 0, {0, 0, 0, 0}},
        ClassCase{"FillNonZeroWithoutZeroLeaves", 1047, E::Double, {5, 6}, 0, {5, 6}},
        ClassCase{"FillFloatMeanSingle", 1040, E::Float, {1, kNan, 2}, 0, {1, 1.5, 2}},
        ClassCase{"FillNanClassOnIntLeaves", 1041, E::Int, {1, 2}, 0, {1, 2}},
        ClassCase{"FillComplexLeaves", 1046, E::Complex, {0, 0, 1, 1}, 0, {0, 0, 1, 1}},
        ClassCase{"FillMaximum", 1052, E::Double, {9, 1, 9, 3}, 0, {1, 1, 2, 3}}),
    [](const testing::TestParamInfo<ClassCase>& info) { return info.param.name; });

TEST(ArryValueClass, FindGivesPositionWithinRunAndStops)
{
    // Row 1 is {5, 6, 7, 0} and row 2 starts with another 0. The answer 3 is the column within row
    // 1, not the flat index 7, and the later match at column 0 does not overwrite it.
    Arry a = Make(E::Double, {3, 4}, {1, 2, 3, 4, 5, 6, 7, 0, 0, 1, 1, 1});
    int32_t pos = -1;
    a.ValueClassOp(kArryFindBase + 6, &pos);
    EXPECT_EQ(pos, 3);
}

TEST(ArryValueClass, FillGapsWorksPerRunOfAView)
{
    // Each row is a run: {NaN, 2, NaN, 4} becomes {2, 2, 3, 4}, and {1, NaN, NaN, NaN} repeats its
    // 1 to the end.
    Arry a = Make(E::Double, {2, 4}, {kNan, 2, kNan, 4, 1, kNan, kNan, kNan});
    a.ValueClassOp(kArryFillGapsBase + 0, nullptr);
    EXPECT_EQ(Values(a), (std::vector<double>{2, 2, 3, 4, 1, 1, 1, 1}));
}

TEST(ArryValueClass, ReplaceOnStridedViewTouchesOnlyVisible)
{
    Arry a = Dbl({kNan, kNan, kNan, kNan});
    // Start 1, count 2, step 2 shows elements 1 and 3 only.
    a.NarrowDimArgs(1, 2, 2, 0);
    double zero = 0;
    a.ValueClassOp(kArryReplaceBase + 0, &zero);
    // Values reads just the visible elements, so the view must be widened again to prove that
    // elements 0 and 2 kept their NaN.
    a.ResetDims();
    EXPECT_TRUE(SameValues(Values(a), {kNan, 0, kNan, 0}));
}

}  // namespace ORV_UNITY_ID
