/*
 * Applies a scalar to array elements in place through Arry::ScalarOp and pins down the results at
 * the edges of each type. Every table row names the type, operation, input, scalar and expected
 * output, and one parameterized test runs them all. For the reciprocal and the real logarithms the
 * scalar is no operand but the replacement for elements that have no result. Plain tests then
 * cover complex logarithms, multiplication by an imaginary factor, codes that do nothing, and
 * views that hide part of the storage.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "ArryTestValues.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

using namespace arry_values;

struct ElemCase {
    const char* name;
    ArryElemType type;
    ArryOp op;
    std::vector<double> in;
    // The scalar in the element type, so a complex case gives two numbers.
    std::vector<double> s;
    std::vector<double> out;
};

void PrintTo(const ElemCase& c, std::ostream* os) { *os << c.name; }

class ArryScalarElementwise : public ::testing::TestWithParam<ElemCase> {};

TEST_P(ArryScalarElementwise, GivesDefinedResult)
{
    const ElemCase& c = GetParam();
    Arry a = MakeArry(c.type, c.in);
    Operand s = MakeOperand(c.type, c.s);
    a.ScalarOp(c.op, s.bytes, nullptr);
    EXPECT_TRUE(SameValues(Values(a), c.out));
}

// Results wrap to 8 bits: 120 + 10 = 130 becomes -126, 100 * 4 = 400 becomes -112, and -128 / -1 =
// 128 becomes -128 again. Division and remainder by zero give 0. SubFrom and DivInto put the
// scalar on the left: -128 - 1 = -129 wraps to 127, and 10 / 3 gives 3. Recip truncates 1/2 to 0
// but turns an element 0 into the scalar 7. ClipAbsLow lifts small magnitudes and keeps the sign,
// so -2 becomes -5, while 0 becomes +5.
INSTANTIATE_TEST_SUITE_P(
    Char, ArryScalarElementwise,
    ::testing::Values(
        ElemCase{"AddWraps", T::Char, ArryOp::Add, {120, -128, 5}, {10}, {-126, -118, 15}},
        ElemCase{"SubWraps", T::Char, ArryOp::Sub, {-128}, {1}, {127}},
        ElemCase{"MulWraps", T::Char, ArryOp::Mul, {64, 100}, {4}, {0, -112}},
        ElemCase{"DivTruncates", T::Char, ArryOp::Div, {7, -7}, {2}, {3, -3}},
        ElemCase{"DivByZeroIsZero", T::Char, ArryOp::Div, {7, -7}, {0}, {0, 0}},
        ElemCase{"MinDivMinusOneWraps", T::Char, ArryOp::Div, {-128}, {-1}, {-128}},
        ElemCase{"ModSignOfDividend", T::Char, ArryOp::Mod, {7, -7}, {3}, {1, -1}},
        ElemCase{"ModZeroIsZero", T::Char, ArryOp::Mod, {7}, {0}, {0}},
        ElemCase{"DivIntoZero", T::Char, ArryOp::DivInto, {3, 0}, {10}, {3, 0}},
        ElemCase{"SubFromWraps", T::Char, ArryOp::SubFrom, {1}, {-128}, {127}},
        ElemCase{"Recip", T::Char, ArryOp::Recip, {2, -1, 0, 1}, {7}, {0, -1, 7, 1}},
        ElemCase{"Log10", T::Char, ArryOp::Log10, {100, 0, -3}, {-1}, {2, -1, -1}},
        ElemCase{"ClipAbsLow", T::Char, ArryOp::ClipAbsLow, {0, -2, 7, -9}, {5}, {5, -5, 7, -9}},
        ElemCase{"ClipHigh", T::Char, ArryOp::ClipHigh, {-9, 3, 9}, {4}, {-9, 3, 4}}),
    PrintedCaseName());

// Unlike Char, a zero divisor gives kIntMin here, for quotient and remainder alike. kIntMin with
// divisor -1 needs its own rule, because plain C++ division overflows there: the quotient wraps to
// kIntMin and the remainder is 0. ClipAbsLow turns kIntMin into -5, as its absolute value wraps to
// a negative number and so counts as below 5. Logarithms truncate: ln 20 = 2.99 gives 2. Long
// wraps at 32 bits too, so kIntMax + 2 is kIntMin + 1.
INSTANTIATE_TEST_SUITE_P(
    Int, ArryScalarElementwise,
    ::testing::Values(
        ElemCase{"AddWraps", T::Int, ArryOp::Add, {kIntMax, -1}, {1}, {kIntMin, 0}},
        ElemCase{"MulWraps", T::Int, ArryOp::Mul, {65536, -3}, {65536}, {0, -196608}},
        ElemCase{"MinDivMinusOneWraps", T::Int, ArryOp::Div, {kIntMin, 9}, {-1}, {kIntMin, -9}},
        ElemCase{"DivByZeroIsIntMin", T::Int, ArryOp::Div, {5, 0, -5}, {0}, {kIntMin, kIntMin, kIntMin}},
        ElemCase{"ModMinusOneIsZero", T::Int, ArryOp::Mod, {kIntMin, 7}, {-1}, {0, 0}},
        ElemCase{"ModZeroIsIntMin", T::Int, ArryOp::Mod, {5}, {0}, {kIntMin}},
        ElemCase{"DivIntoZero", T::Int, ArryOp::DivInto, {0, 4}, {10}, {kIntMin, 2}},
        ElemCase{"SubFromWraps", T::Int, ArryOp::SubFrom, {1}, {kIntMin}, {kIntMax}},
        ElemCase{"Recip", T::Int, ArryOp::Recip, {2, -1, 0, 1}, {7}, {0, -1, 7, 1}},
        ElemCase{"Log10Truncates", T::Int, ArryOp::Log10, {1000, 5}, {-1}, {3, 0}},
        ElemCase{"LnReplaces", T::Int, ArryOp::Ln, {1, 0, 20}, {-9}, {0, -9, 2}},
        ElemCase{"ClipAbsLowOfIntMin", T::Int, ArryOp::ClipAbsLow, {kIntMin, 2}, {5}, {-5, 5}},
        ElemCase{"ClipAbsHigh", T::Int, ArryOp::ClipAbsHigh, {-9, 9, 3}, {5}, {-5, 5, 3}},
        ElemCase{"ClipLow", T::Int, ArryOp::ClipLow, {-9, 9}, {0}, {0, 9}},
        ElemCase{"LongAddWraps", T::Long, ArryOp::Add, {kIntMax}, {2}, {kIntMin + 1}},
        ElemCase{"LongDivByZero", T::Long, ArryOp::Div, {3}, {0}, {kIntMin}}),
    PrintedCaseName());

// 1e-8 is less than half the spacing of floats at 1, so the sum stays 1. Division by zero follows
// IEEE rules, with 0 / 0 giving NaN. The replacement scalar is used for a reciprocal of 0 and for
// logarithms of zero or negative elements; a NaN element stays NaN instead of being replaced.
INSTANTIATE_TEST_SUITE_P(
    Float, ArryScalarElementwise,
    ::testing::Values(
        ElemCase{"AddSinglePrecision", T::Float, ArryOp::Add, {1}, {1e-8}, {1}},
        ElemCase{"DivByZeroIsInf", T::Float, ArryOp::Div, {1, -1, 0}, {0}, {kInf, -kInf, kNaN}},
        ElemCase{"Mod", T::Float, ArryOp::Mod, {7.5, -7.5}, {2}, {1.5, -1.5}},
        ElemCase{"ClipLowKeepsNaN", T::Float, ArryOp::ClipLow, {kNaN, -1, 3}, {0}, {kNaN, 0, 3}},
        ElemCase{"Recip", T::Float, ArryOp::Recip, {4, 0, kNaN}, {7}, {0.25, 7, kNaN}},
        ElemCase{"Log10", T::Float, ArryOp::Log10, {100, 0, -5, kNaN}, {-1}, {2, -1, -1, kNaN}}),
    PrintedCaseName());

INSTANTIATE_TEST_SUITE_P(
    Double, ArryScalarElementwise,
    ::testing::Values(
        ElemCase{"Log10", T::Double, ArryOp::Log10, {100, 0, -5, kNaN}, {-1}, {2, -1, -1, kNaN}},
        ElemCase{"Ln", T::Double, ArryOp::Ln, {1, -1}, {5}, {0, 5}},
        ElemCase{"ClipAbsLow", T::Double, ArryOp::ClipAbsLow, {0, -0.2, 0.7, -3}, {0.5}, {0.5, -0.5, 0.7, -3}},
        ElemCase{"ClipAbsHighKeepsNaN", T::Double, ArryOp::ClipAbsHigh, {kNaN, -3, 3}, {2}, {kNaN, -2, 2}},
        ElemCase{"ClipLowWithNaNScalar", T::Double, ArryOp::ClipLow, {1, -1}, {kNaN}, {1, -1}},
        ElemCase{"DivByZero", T::Double, ArryOp::Div, {1, 0}, {0}, {kInf, kNaN}},
        ElemCase{"Mod", T::Double, ArryOp::Mod, {7, -7}, {-3}, {1, -1}},
        ElemCase{"DivInto", T::Double, ArryOp::DivInto, {4, 0}, {2}, {0.5, kInf}},
        ElemCase{"NaNTakesIeeeCourse", T::Double, ArryOp::Mul, {kNaN, kInf}, {0}, {kNaN, kNaN}},
        ElemCase{"LDoubleSub", T::LDouble, ArryOp::Sub, {1.5}, {0.25}, {1.25}},
        ElemCase{"LDoubleRecip", T::LDouble, ArryOp::Recip, {0, 8}, {3}, {3, 0.125}}),
    PrintedCaseName());

// Adding a real scalar must not touch the imaginary part, since -0.0 + 0 would give +0. Division
// by zero makes both parts NaN, not infinite. A full complex quotient is (2+4i) / i = 4-2i. Mod
// works on each part separately: 7 mod 2 = 1 and 5 mod 3 = 2. ClipLow compares magnitudes and
// stores the whole scalar: |1+i| = 1.41 is below |3+4i| = 5, so the element becomes (3, 4).
// ClipAbsLow does nothing for this type.
INSTANTIATE_TEST_SUITE_P(
    Complex, ArryScalarElementwise,
    ::testing::Values(
        ElemCase{"AddRealKeepsNegativeZero", T::Complex, ArryOp::Add, {kNaN, -0.0}, {1, 0}, {kNaN, -0.0}},
        ElemCase{"AddComplex", T::Complex, ArryOp::Add, {1, 2}, {1, 1}, {2, 3}},
        ElemCase{"DivByZeroIsNaN", T::Complex, ArryOp::Div, {1, 2, 0, 0}, {0, 0}, {kNaN, kNaN, kNaN, kNaN}},
        ElemCase{"DivByRealHalves", T::Complex, ArryOp::Div, {4, 6}, {2, 0}, {2, 3}},
        ElemCase{"DivByComplex", T::Complex, ArryOp::Div, {-1, 0, 2, 4}, {0, 1}, {0, 1, 4, -2}},
        ElemCase{"DivByNaNPart", T::Complex, ArryOp::Div, {1, 1}, {kNaN, 1}, {kNaN, kNaN}},
        ElemCase{"DivIntoZeroIsNaN", T::Complex, ArryOp::DivInto, {0, 0, 0, 1}, {1, 0}, {kNaN, kNaN, 0, -1}},
        ElemCase{"MulComplex", T::Complex, ArryOp::Mul, {0, 1}, {0, 1}, {-1, 0}},
        ElemCase{"MulReal", T::Complex, ArryOp::Mul, {1, -2}, {3, 0}, {3, -6}},
        ElemCase{"SubFrom", T::Complex, ArryOp::SubFrom, {1, 2}, {5, 5}, {4, 3}},
        ElemCase{"Mod", T::Complex, ArryOp::Mod, {7, 5}, {2, 3}, {1, 2}},
        ElemCase{"RecipOfZeroReplaces", T::Complex, ArryOp::Recip, {0, 0, 0, 2}, {7, 8}, {7, 8, 0, -0.5}},
        ElemCase{"ClipLowByMagnitude", T::Complex, ArryOp::ClipLow, {1, 1, 10, 0}, {3, 4}, {3, 4, 10, 0}},
        ElemCase{"ClipAbsLowLeavesComplex", T::Complex, ArryOp::ClipAbsLow, {0, 0}, {1, 1}, {0, 0}}),
    PrintedCaseName());

TEST(ArryScalarOps, ComplexLogarithmIsPrincipal)
{
    // Squaring 1e300 overflows a double, so the third element has a finite logarithm only if its
    // magnitude is formed without plain squares.
    Arry a = MakeArry(T::Complex, {100, 0, -1, 0, 1e300, 1e300});
    double unused[2] = {0, 0};
    Arry b = MakeArry(T::Complex, {100, 0, -1, 0});
    a.ScalarOp(ArryOp::Ln, unused, nullptr);
    std::vector<double> v = Values(a);
    EXPECT_NEAR(v[0], std::log(100.0), 1e-12);
    // The imaginary part is the angle, and the principal value for -1 is +pi.
    EXPECT_NEAR(v[3], M_PI, 1e-15);
    EXPECT_NEAR(v[4], std::log(1e300) + 0.5 * std::log(2.0), 1e-9);  // no overflow in |x|
    b.ScalarOp(ArryOp::Log10, unused, nullptr);
    v = Values(b);
    EXPECT_NEAR(v[0], 2.0, 1e-15);
    // Changing the base divides the whole complex logarithm by ln 10, so the angle is scaled as
    // well as the real part.
    EXPECT_NEAR(v[3], M_PI * 0.4342944819032518, 1e-15);
}

TEST(ArryScalarOps, MulIRotatesComplexOnly)
{
    Arry c = MakeArry(T::Complex, {1, 3});
    // MulI takes one real double even for a complex array and multiplies by i times that number:
    // (1+3i) * 2i = -6+2i, then (-6+2i) * -i = 2+6i.
    double s = 2;
    c.ScalarOp(ArryOp::MulI, &s, nullptr);
    EXPECT_TRUE(SameValues(Values(c), {-6, 2}));
    s = -1;
    c.ScalarOp(ArryOp::MulI, &s, nullptr);
    EXPECT_TRUE(SameValues(Values(c), {2, 6}));
    Arry d = MakeArry(T::Double, {1, 3});
    d.ScalarOp(ArryOp::MulI, &s, nullptr);
    // Real element types have no imaginary part to rotate into, so the array is left as it is.
    EXPECT_TRUE(SameValues(Values(d), {1, 3}));
}

TEST(ArryScalarOps, UnlistedCodesChangeNothing)
{
    // For these codes the call must leave the array and both operands alone and raise no error,
    // negative and large values included.
    for (int code : {24, 25, 29, 37, 40, -1, 1014}) {
        Arry a = MakeArry(T::Double, {1, 2});
        double s = 5, t = 6;
        a.ScalarOp(static_cast<ArryOp>(code), &s, &t);
        EXPECT_TRUE(SameValues(Values(a), {1, 2})) << code;
        EXPECT_EQ(s, 5);
        EXPECT_EQ(t, 6);
    }
}

TEST(ArryScalarOps, OperationsActOnVisibleElementsOnly)
{
    Arry a;
    int32_t ext[2] = {3, 4};
    a.InitN(T::Int, 2, ext);
    // Clearing comes before narrowing, so that the elements hidden later hold a known 0.
    a.FillZero();
    a.NarrowDimArgs(1, 0xFFFFFFFFu, 2, 1);  // columns 1, 3
    a.FixIndex(2, 0);                       // row 2
    int32_t s = 9;
    a.ScalarOp(ArryOp::Assign, &s, nullptr);
    const int32_t* p = reinterpret_cast<const int32_t*>(a.Data());
    // The check reads all 12 stored elements, not just the view. Row 2 starts at 2 * 4 = 8, so
    // columns 1 and 3 are positions 9 and 11.
    EXPECT_EQ(std::vector<int32_t>(p, p + 12), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 9}));
}

}  // namespace

}  // namespace ORV_UNITY_ID
