/*
 * Exercises Arry::RunningOp, which fills a destination array from a source by working along each
 * run of the last dimension. Cumulative and element-wise codes keep the source's shape, while the
 * codes that reduce a run to one value drop the last dimension and so need at least two. The table
 * checks type, shape and values of the result and that the source is unchanged; the remaining
 * tests cover the sign of zero, strided views and refused sources.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/base/ArryTestUtil.h"

namespace ORV_UNITY_ID {

using namespace arry_test;
using E = ArryElemType;
using Op = ArryRunOp;

namespace {

const double kNan = std::nan("");

struct RunCase {
    std::string name;
    Op op;
    E type;
    std::vector<int32_t> ext;
    std::vector<double> in;
    // Expected extents of the result. A complex element counts once here although it takes two
    // numbers in the value lists.
    std::vector<int32_t> counts;
    std::vector<double> want;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }


class ArryRunOpTable : public testing::TestWithParam<RunCase> {};

}  // namespace

TEST_P(ArryRunOpTable, GivesExpectedResult)
{
    const RunCase& c = GetParam();
    Arry src = Make(c.type, c.ext, c.in);
    // The destination starts out empty, so its type and shape can only come from the call.
    Arry r;
    r.RunningOp(src, c.op);
    EXPECT_EQ(r.ElemType(), c.type);
    EXPECT_EQ(Counts(r), c.counts) << c.name;
    EXPECT_TRUE(SameValues(Values(r), c.want)) << c.name;
    EXPECT_TRUE(SameValues(Values(src), c.in));
}

// Cumulative codes restart at each row: {4, 5, 6} gives 4, 9, 15 without the first row's 6. A NaN
// at the start of a run stays, since no comparison with it is true, while a later NaN is passed
// over: {2, NaN} gives 2, 2. Complex extremes go by magnitude and keep the first of equals, here
// |3+4i| = |5|. Complex Sign divides by the magnitude, (3, 4) / 5 = (0.6, 0.8), and maps zero to
// zero. Char squares keep the low byte, so 16 * 16 = 256 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArryRunOpTable,
    testing::Values(
        RunCase{"CumSum", Op::CumSum, E::Double, {3}, {1, 2, 3}, {3}, {1, 3, 6}},
        RunCase{"CumProd", Op::CumProd, E::Int, {3}, {1, 2, 3}, {3}, {1, 2, 6}},
        RunCase{"CumMin", Op::CumMin, E::Double, {3}, {3, 1, 2}, {3}, {3, 1, 1}},
        RunCase{"CumMax", Op::CumMax, E::Double, {3}, {1, 3, 2}, {3}, {1, 3, 3}},
        RunCase{"CumSumPerRow", Op::CumSum, E::Double, {2, 3}, {1, 2, 3, 4, 5, 6}, {2, 3}, {1, 3, 6, 4, 9, 15}},
        RunCase{"MinOfRun", Op::MinOfRun, E::Double, {2, 3}, {1, 2, 3, 4, 5, 6}, {2}, {1, 4}},
        RunCase{"MaxOfRun", Op::MaxOfRun, E::Int, {2, 3}, {1, 2, 3, 4, 5, 6}, {2}, {3, 6}},
        RunCase{"MinOfRunNanFirstWins", Op::MinOfRun, E::Double, {2, 3}, {kNan, 1, 2, 1, kNan, 0}, {2}, {kNan, 0}},
        RunCase{"CumMinSkipsNan", Op::CumMin, E::Double, {2, 2}, {2, kNan, kNan, 1}, {2, 2}, {2, 2, kNan, kNan}},
        RunCase{"ComplexMaxTieKeepsFirst", Op::MaxOfRun, E::Complex, {1, 3}, {3, 4, 5, 0, 0, 1}, {1}, {3, 4}},
        RunCase{"ComplexCumProd", Op::CumProd, E::Complex, {2}, {1, 1, 1, 1}, {2}, {1, 1, 0, 2}},
        RunCase{"CharCumSumWraps", Op::CumSum, E::Char, {2}, {100, 100}, {2}, {100, -56}},
        RunCase{"SquareCharLowByte", Op::Square, E::Char, {1}, {16}, {1}, {0}},
        RunCase{"SquareComplex", Op::Square, E::Complex, {1}, {1, 2}, {1}, {-3, 4}},
        RunCase{"AbsCharMinStays", Op::Abs, E::Char, {2}, {-128, -3}, {2}, {-128, 3}},
        RunCase{"AbsComplex", Op::Abs, E::Complex, {1}, {3, 4}, {1}, {5, 0}},
        RunCase{"NegateIntMinStays", Op::Negate, E::Int, {2}, {-2147483648.0, 3}, {2}, {-2147483648.0, -3}},
        RunCase{"SignDouble", Op::Sign, E::Double, {4}, {-0.0, kNan, -3, 2}, {4}, {0, 0, -1, 1}},
        RunCase{"SignComplex", Op::Sign, E::Complex, {2}, {3, 4, 0, 0}, {2}, {0.6, 0.8, 0, 0}},
        RunCase{"OneElementRuns", Op::MinOfRun, E::Double, {5, 1}, {5, 4, 3, 2, 1}, {5}, {5, 4, 3, 2, 1}},
        RunCase{"UnknownCodeShapeOnly", static_cast<Op>(12), E::Double, {2}, {5, 6}, {2}, {0, 0}}),
    [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

TEST(ArryRunningOp, SignOfNegativeZeroIsPositiveZero)
{
    Arry r;
    r.RunningOp(Dbl({-0.0}), Op::Sign);
    // -0.0 == 0.0 is true, so only the sign bit tells the two apart.
    EXPECT_FALSE(std::signbit(Values(r)[0]));
    r.RunningOp(Dbl({-0.0}), Op::Abs);
    EXPECT_FALSE(std::signbit(Values(r)[0]));
}

TEST(ArryRunningOp, StridedViewGivesCompactResult)
{
    Arry src = Dbl({1, 2, 3, 4, 5, 6});
    // The arguments are start, count, step and dimension: the view shows 1, 3, 5, whose running
    // totals are 1, 4, 9. The result holds just these three, without the gaps of the source.
    src.NarrowDimArgs(0, 3, 2, 0);
    Arry r;
    r.RunningOp(src, Op::CumSum);
    EXPECT_EQ(Values(r), (std::vector<double>{1, 4, 9}));
}

TEST(ArryRunningOp, PerRunCodesRefuseOneDimensionalSource)
{
    Arry r = Dbl({42});
    EXPECT_EQ(ErrorOf([&] { r.RunningOp(Dbl({1, 2}), Op::MaxOfRun); }), std::make_pair(6, 1));
    Arry empty;
    // An empty source is refused even for a code that accepts one dimension, and with a different
    // error number.
    EXPECT_EQ(ErrorOf([&] { r.RunningOp(empty, Op::CumSum); }).first, 4);
    // Both refusals come before the destination is touched, so a caller keeps its old contents
    // after an error.
    EXPECT_EQ(Values(r), (std::vector<double>{42}));
}

}  // namespace ORV_UNITY_ID
