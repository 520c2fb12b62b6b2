/*
 * Checks elementwise arithmetic, comparison, power, rotation and index clamping on Arry, with a
 * scalar or a second array as the other operand. Two tables drive InitScalarOp and InitBinaryOp: a
 * row's vectors become arrays through Make1, ScalarOf packs the scalar, and the result's type and
 * values are compared. Separate tests cover operands of unequal rank, refused calls, strided
 * sources, a result that is also an operand, and complex powers that need a tolerance.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/base/ArryTestUtil.h"

namespace ORV_UNITY_ID {

using namespace arry_test;
using E = ArryElemType;
using Op = ArryExprOp;

namespace {

const double kNan = std::nan("");
const double kInf = INFINITY;
// Expected from Int operations whose true result has no int value, such as 5 / 0 or 10^20. A
// double holds -2^31 exactly, so it can be compared without tolerance.
const double kIntMin = -2147483648.0;

// Stores the number in the member that belongs to t; im counts for Complex alone. The value must
// fit the target type, because converting an out-of-range double to an integer is undefined.
ArryScalar ScalarOf(E t, double re, double im = 0)
{
    ArryScalar s{};
    switch (t) {
    case E::Char: s.c = static_cast<int8_t>(re); break;
    case E::Int:
    case E::Long: s.i = static_cast<int32_t>(re); break;
    case E::Float: s.f = static_cast<float>(re); break;
    case E::Complex:
        s.z[0] = re;
        s.z[1] = im;
        break;
    default: s.d = re;
    }
    return s;
}

// The scalar s needs at least one entry, since the test reads s[0] unconditionally; a missing
// second entry counts as a zero imaginary part.
struct ScalarCase {
    std::string name;
    Op op;
    E type;    // source type
    E result;  // result type
    std::vector<double> s;  // scalar (re, im)
    std::vector<double> x;
    std::vector<double> want;
};

void PrintTo(const ScalarCase& c, std::ostream* os) { *os << c.name; }


class ArryScalarExprTable : public testing::TestWithParam<ScalarCase> {};

struct BinaryCase {
    std::string name;
    Op op;
    E ta;
    std::vector<double> a;
    E tb;
    std::vector<double> b;
    E result;
    std::vector<double> want;
};

void PrintTo(const BinaryCase& c, std::ostream* os) { *os << c.name; }


class ArryBinaryExprTable : public testing::TestWithParam<BinaryCase> {};

}  // namespace

TEST_P(ArryScalarExprTable, GivesExpectedElements)
{
    const ScalarCase& c = GetParam();
    Arry x = Make1(c.type, c.x);
    Arry r;
    // Rotate distances and ClampIndex limits are passed as Int whatever the array holds; the other
    // operations take a scalar of the source's type.
    r.InitScalarOp(c.result, ScalarOf(c.op == Op::Rotate || c.op == Op::ClampIndex ? E::Int : c.type, c.s[0],
                                      c.s.size() > 1 ? c.s[1] : 0),
                   x, c.op);
    EXPECT_EQ(r.ElemType(), c.result);
    EXPECT_TRUE(SameValues(Values(r), c.want)) << c.name;
    EXPECT_TRUE(SameValues(Values(x), c.x));
}

// Arithmetic puts the scalar on the left, so Sub with 10 over {1, 2} gives {9, 8} and SubRev gives
// {-9, -8}; comparisons read the other way, Less meaning element < scalar. Char addition wraps:
// 100 + 100 = 200, minus 256 is -56. Max acts like s > x ? s : x, which yields the element on a
// tie or when either side is NaN. Rotation works modulo the count: INT_MIN leaves remainder -2 for
// three elements, the same as a shift by +1. ClampIndex rounds first, so 7.6 becomes 8 and is cut
// to 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArryScalarExprTable,
    testing::Values(
        ScalarCase{"LessIsElementBelowScalar", Op::Less, E::Double, E::Int, {2}, {1, 2, 3}, {1, 0, 0}},
        ScalarCase{"Greater", Op::Greater, E::Double, E::Int, {2}, {1, 2, 3}, {0, 0, 1}},
        ScalarCase{"GreaterEqual", Op::GreaterEqual, E::Double, E::Int, {2}, {1, 2, 3}, {0, 1, 1}},
        ScalarCase{"EqualNanIsFalse", Op::Equal, E::Double, E::Int, {kNan}, {kNan, 1}, {0, 0}},
        ScalarCase{"NotEqualNanIsTrue", Op::NotEqual, E::Double, E::Int, {kNan}, {kNan, 1}, {1, 1}},
        ScalarCase{"ComplexEqualBothParts", Op::Equal, E::Complex, E::Int, {1, 2}, {1, 2, 1, 3}, {1, 0}},
        ScalarCase{"SubIsScalarMinusElement", Op::Sub, E::Double, E::Double, {10}, {1, 2}, {9, 8}},
        ScalarCase{"SubRevIsElementMinusScalar", Op::SubRev, E::Double, E::Double, {10}, {1, 2}, {-9, -8}},
        ScalarCase{"IntDivTruncates", Op::DivRev, E::Int, E::Int, {2}, {-7, 7}, {-3, 3}},
        ScalarCase{"IntModSignOfDividend", Op::ModRev, E::Int, E::Int, {2}, {-7, 7}, {-1, 1}},
        ScalarCase{"IntDivByZeroElement", Op::Div, E::Int, E::Int, {5}, {0}, {kIntMin}},
        ScalarCase{"CharAddWraps", Op::Add, E::Char, E::Char, {100}, {100}, {-56}},
        ScalarCase{"IntPowTruncates", Op::Pow, E::Int, E::Int, {2}, {-1, 3}, {0, 8}},
        ScalarCase{"IntPowOutOfRange", Op::Pow, E::Int, E::Int, {10}, {20}, {kIntMin}},
        ScalarCase{"DoublePow", Op::Pow, E::Double, E::Double, {2}, {-1}, {0.5}},
        ScalarCase{"FloatModUnsupportedWritesZero", Op::Mod, E::Float, E::Float, {2}, {7}, {0}},
        ScalarCase{"MaxNanScalarGivesElement", Op::Max, E::Double, E::Double, {kNan}, {1, 2}, {1, 2}},
        ScalarCase{"MaxNanElementStays", Op::Max, E::Double, E::Double, {1}, {kNan, 0}, {kNan, 1}},
        ScalarCase{"MinNanScalarGivesElement", Op::Min, E::Double, E::Double, {kNan}, {3}, {3}},
        ScalarCase{"ComplexMaxTieGivesElement", Op::Max, E::Complex, E::Complex, {3, 4}, {5, 0}, {5, 0}},
        ScalarCase{"ComplexMinByMagnitude", Op::Min, E::Complex, E::Complex, {1, 0}, {5, 0, 0, 0.5}, {1, 0, 0, 0.5}},
        ScalarCase{"ComplexDivByZeroIsNan", Op::DivRev, E::Complex, E::Complex, {0, 0}, {1, 1}, {kNan, kNan}},
        ScalarCase{"ComplexDivByInfinity", Op::DivRev, E::Complex, E::Complex, {kInf, 0}, {1, 1}, {0, 0}},
        ScalarCase{"ComplexPowRealBase", Op::Pow, E::Complex, E::Complex, {2, 0}, {3, 0}, {8, 0}},
        ScalarCase{"Atan2ScalarFirst", Op::Atan2, E::Double, E::Double, {1}, {0}, {M_PI / 2}},
        ScalarCase{"ClampIndexFloat", Op::ClampIndex, E::Double, E::Int, {5}, {2.5, -0.4, 7.6, kNan}, {3, 0, 5, 0}},
        ScalarCase{"ClampIndexInt", Op::ClampIndex, E::Int, E::Int, {5}, {-3, 4, 9}, {0, 4, 5}},
        ScalarCase{"RotateByOne", Op::Rotate, E::Double, E::Double, {1}, {1, 2, 3}, {3, 1, 2}},
        ScalarCase{"RotateByMinusOne", Op::Rotate, E::Double, E::Double, {-1}, {1, 2, 3}, {2, 3, 1}},
        ScalarCase{"RotateByCount", Op::Rotate, E::Int, E::Int, {-3}, {1, 2, 3}, {1, 2, 3}},
        ScalarCase{"RotateByIntMin", Op::Rotate, E::Int, E::Int, {kIntMin}, {1, 2, 3}, {3, 1, 2}},
        ScalarCase{"UnknownCodeWritesZero", static_cast<Op>(40), E::Double, E::Double, {1}, {5}, {0}}),
    [](const testing::TestParamInfo<ScalarCase>& info) { return info.param.name; });

TEST_P(ArryBinaryExprTable, GivesExpectedElements)
{
    const BinaryCase& c = GetParam();
    Arry a = Make1(c.ta, c.a);
    Arry b = Make1(c.tb, c.b);
    Arry r;
    r.InitBinaryOp(c.result, a, b, c.op);
    EXPECT_EQ(r.ElemType(), c.result);
    EXPECT_TRUE(SameValues(Values(r), c.want)) << c.name;
}

// The first array is the left operand and the Rev forms swap the two, so ModRev of 3 and 7 is 7
// mod 3 = 1. The Float row needs double precision: 16777217 becomes 16777216 in a float and Less
// would turn false. Complex times real must scale both parts, because a full product of 1 + inf i
// with 2 + 0i would compute inf * 0 and get NaN as its real part. INT_MIN / -1 would be 2^31,
// which wraps back to INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArryBinaryExprTable,
    testing::Values(
        BinaryCase{"MaxNanFirstGivesSecond", Op::Max, E::Double, {kNan}, E::Double, {1}, E::Double, {1}},
        BinaryCase{"MaxNanSecondGivesNan", Op::Max, E::Double, {1}, E::Double, {kNan}, E::Double, {kNan}},
        BinaryCase{"MinNanFirstGivesSecond", Op::Min, E::Double, {kNan}, E::Double, {1}, E::Double, {1}},
        BinaryCase{"DoubleDivByIntOperand", Op::Div, E::Double, {7, -7}, E::Int, {2, 2}, E::Double, {3.5, -3.5}},
        BinaryCase{"IntModIntChar", Op::Mod, E::Int, {-7, 7}, E::Char, {2, -2}, E::Int, {-1, 1}},
        BinaryCase{"IntModByZero", Op::Mod, E::Int, {7}, E::Int, {0}, E::Int, {kIntMin}},
        BinaryCase{"IntMinDivMinusOneWraps", Op::Div, E::Int, {kIntMin}, E::Int, {-1}, E::Int, {kIntMin}},
        BinaryCase{"ModRevMixed", Op::ModRev, E::Int, {3}, E::Char, {7}, E::Int, {1}},
        BinaryCase{"SubRevMixed", Op::SubRev, E::Double, {1}, E::Int, {5}, E::Double, {4}},
        BinaryCase{"FloatMixedComparesInDouble", Op::Less, E::Float, {16777216}, E::Int, {16777217}, E::Int, {1}},
        BinaryCase{"EqualNanFalse", Op::Equal, E::Double, {kNan}, E::Double, {kNan}, E::Int, {0}},
        BinaryCase{"NotEqualNanTrue", Op::NotEqual, E::Double, {kNan}, E::Double, {kNan}, E::Int, {1}},
        BinaryCase{"ComplexRealSubRev", Op::SubRev, E::Complex, {1, 2}, E::Double, {5}, E::Complex, {4, -2}},
        BinaryCase{"ComplexRealDivRev", Op::DivRev, E::Complex, {0, 1}, E::Double, {1}, E::Complex, {0, -1}},
        BinaryCase{"ComplexRealMulScales", Op::Mul, E::Complex, {1, kInf}, E::Double, {2}, E::Complex, {2, kInf}},
        BinaryCase{"ComplexProduct", Op::Mul, E::Complex, {1, 2}, E::Complex, {3, 4}, E::Complex, {-5, 10}},
        BinaryCase{"ComplexMaxUnsupported", Op::Max, E::Complex, {1, 2}, E::Complex, {3, 4}, E::Complex, {0, 0}},
        BinaryCase{"ClampNeverInPairForm", Op::ClampIndex, E::Double, {7}, E::Double, {1}, E::Int, {0}}),
    [](const testing::TestParamInfo<BinaryCase>& info) { return info.param.name; });

// The 1-D operand is applied afresh to each row of the 2-D one, and the result takes the larger
// shape. The Sub half shows that operand order holds when the larger array comes first: 40 - 1 =
// 39 opens row two.
TEST(ArryExpr, LowerRankOperandRepeatsOverRows)
{
    Arry a = Dbl({1, 2, 3});
    Arry b = Make(E::Double, {2, 3}, {10, 20, 30, 40, 50, 60});
    Arry r;
    r.InitBinaryOp(E::Double, a, b, Op::Add);
    EXPECT_EQ(Counts(r), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(Values(r), (std::vector<double>{11, 22, 33, 41, 52, 63}));
    Arry s;
    s.InitBinaryOp(E::Double, b, a, Op::Sub);
    EXPECT_EQ(Values(s), (std::vector<double>{9, 18, 27, 39, 48, 57}));
}

// One target serves all the refused calls, so the single check for 42 at the end covers each of
// them.
TEST(ArryExpr, RefusedCallsLeaveResultUnchanged)
{
    Arry a2 = Dbl({1, 2});
    Arry b23 = Make(E::Double, {2, 3}, std::vector<double>(6, 0));
    Arry b32 = Make(E::Double, {3, 2}, std::vector<double>(6, 0));
    Arry r = Dbl({42});
    EXPECT_EQ(ErrorOf([&] { r.InitBinaryOp(E::Double, a2, b23, Op::Add); }), std::make_pair(10, 2));
    // Both hold six elements, so agreement in size is not enough; the shapes must match.
    EXPECT_EQ(ErrorOf([&] { r.InitBinaryOp(E::Double, b23, b32, Op::Add); }).first, 10);
    Arry i = Int({1, 2});
    EXPECT_EQ(ErrorOf([&] { r.InitBinaryOp(E::Double, i, a2, Op::Add); }).first, 9);  // larger type on the right
    EXPECT_EQ(ErrorOf([&] { r.InitScalarOp(E::Double, ScalarOf(E::Int, 1), i, Op::Add); }).first, 9);
    // Comparisons deliver Int, so asking for a Double result is refused even though the operands
    // agree.
    EXPECT_EQ(ErrorOf([&] { r.InitScalarOp(E::Double, ScalarOf(E::Double, 1), a2, Op::Less); }).first, 9);
    Arry empty;
    EXPECT_EQ(ErrorOf([&] { r.InitScalarOp(E::Double, ScalarOf(E::Double, 1), empty, Op::Add); }).first, 4);
    EXPECT_EQ(ErrorOf([&] { r.InitBinaryOp(E::Double, empty, empty, Op::Add); }).first, 4);
    EXPECT_EQ(Values(r), (std::vector<double>{42}));
}

TEST(ArryExpr, StridedSourceGivesCompactResult)
{
    Arry x = Ramp(E::Double, {2, 3});
    // Leaves columns 0 and 2 of the rows {0 1 2} and {3 4 5}. The operation must read through that
    // step yet store its result without gaps, which the step check on dimension 1 confirms.
    x.NarrowDimArgs(0, 2, 2, 1);
    Arry r;
    r.InitScalarOp(E::Double, ScalarOf(E::Double, 1), x, Op::Add);
    EXPECT_EQ(Counts(r), (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(Values(r), (std::vector<double>{1, 3, 4, 6}));
    EXPECT_EQ(r.GetDimRecord(1).step, 1u);
}

// The target's storage may not be replaced or overwritten before both operands have been read,
// since all three are the same object.
TEST(ArryExpr, ResultMayBeAnOperand)
{
    Arry a = Dbl({1, 2});
    a.InitBinaryOp(E::Double, a, a, Op::Mul);
    EXPECT_EQ(Values(a), (std::vector<double>{1, 4}));
}

// The number -4 has angle pi, so its power 0.5 has magnitude 2 and angle pi/2, giving 2i and not
// the other root -2i.
TEST(ArryExpr, ComplexPowerIsPrincipalValue)
{
    Arry z = Make1(E::Complex, {0, 1, -4, 0, 2, 0});
    Arry w = Make1(E::Complex, {2, 0, 0.5, 0, 0, 1});
    Arry r;
    r.InitBinaryOp(E::Complex, z, w, Op::Pow);
    const std::vector<double> v = Values(r);
    EXPECT_NEAR(v[0], -1, 1e-15);  // i^2
    EXPECT_NEAR(v[1], 0, 1e-15);
    EXPECT_NEAR(v[2], 0, 1e-15);  // sqrt(-4) = 2i
    EXPECT_NEAR(v[3], 2, 1e-15);
    EXPECT_NEAR(v[4], std::cos(std::log(2.0)), 1e-15);  // 2^i = e^(i ln 2)
    EXPECT_NEAR(v[5], std::sin(std::log(2.0)), 1e-15);
    Arry real = Dbl({2});
    // PowRev swaps base and exponent, so the real operand 2 becomes the base.
    r.InitBinaryOp(E::Complex, Make1(E::Complex, {0, 1}), real, Op::PowRev);  // 2^i
    EXPECT_NEAR(Values(r)[1], std::sin(std::log(2.0)), 1e-15);
}

}  // namespace ORV_UNITY_ID
