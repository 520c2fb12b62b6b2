/*
 * Checks elementwise operations between two arrays, where the left one is both operand and target.
 * A table runs one operation per case on one-dimensional arrays and compares values and element
 * type; separate tests cover broadcasting a row, refused shapes and types, strided views and
 * shared buffers. Expected values are written as doubles whatever the element type. Several tests
 * look at elements that must not change as well as at those that must.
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

// NaN is unequal to itself, so a plain vector comparison would fail in the cases that expect one;
// the table compares through SameValues.
const double kNan = std::nan("");

// A Complex operand takes two numbers per element, real part then imaginary part: {1, 2, 3, 4} is
// 1 + 2i and 3 + 4i.
struct PairCase {
    std::string name;
    ArryOp op;
    E ta;
    std::vector<double> a;
    E tb;
    std::vector<double> b;
    std::vector<double> want;
};

// GoogleTest finds this overload by argument type and prints the case name in its messages.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }


class ArryBinaryOpTable : public testing::TestWithParam<PairCase> {};

}  // namespace

TEST_P(ArryBinaryOpTable, GivesExpectedElements)
{
    const PairCase& c = GetParam();
    Arry a = Make1(c.ta, c.a);
    Arry b = Make1(c.tb, c.b);
    a.BinaryOp(c.op, b);
    EXPECT_TRUE(SameValues(Values(a), c.want)) << c.name;
    // The target keeps its own type even when the operand's is wider.
    EXPECT_EQ(a.ElemType(), c.ta);
}

// An Int target truncates a Double operand first: 2.9 becomes 2, so 7 / 2 gives 3 and 7 mod 2
// gives 1. A Char keeps the low byte: 100 * 3 = 300 gives 44. DivInto divides the operand by the
// target, so 7 into 2 gives 3. RoundToInt sends halves upward, -2.5 to -2, and gives the smallest
// int for NaN or a value out of range. In clipping, a NaN target stays NaN and a NaN limit leaves
// the target alone; complex values compare by magnitude, so 1 below 2i becomes 2i while 3 + 4i
// stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArryBinaryOpTable,
    testing::Values(
        PairCase{"IntDivByDoubleTruncatesOperand", ArryOp::Div, E::Int, {7, -7}, E::Double, {2.9, 2.9}, {3, -3}},
        PairCase{"IntModByDouble", ArryOp::Mod, E::Int, {7, -7}, E::Double, {2.9, 2.9}, {1, -1}},
        PairCase{"IntDivByZeroIsIntMin", ArryOp::Div, E::Int, {5, -2147483648.0}, E::Int, {0, -1},
                 {-2147483648.0, -2147483648.0}},
        PairCase{"IntModByZeroAndMinusOne", ArryOp::Mod, E::Int, {5, -2147483648.0}, E::Int, {0, -1},
                 {-2147483648.0, 0}},
        PairCase{"IntAddWraps", ArryOp::Add, E::Int, {2147483647.0}, E::Int, {1}, {-2147483648.0}},
        PairCase{"CharMulWraps", ArryOp::Mul, E::Char, {100}, E::Int, {3}, {44}},
        PairCase{"CharGetsLowByteOfInt", ArryOp::Assign, E::Char, {0}, E::Int, {300}, {44}},
        PairCase{"DivIntoInt", ArryOp::DivInto, E::Int, {2, 0}, E::Int, {7, 7}, {3, -2147483648.0}},
        PairCase{"FloatModSingle", ArryOp::Mod, E::Float, {7.5}, E::Double, {2}, {1.5}},
        PairCase{"DoubleModNegative", ArryOp::Mod, E::Double, {-7.5}, E::Double, {2}, {-1.5}},
        PairCase{"ComplexDivIntoByReal", ArryOp::DivInto, E::Complex, {0, 1}, E::Double, {1}, {0, -1}},
        PairCase{"ComplexDivByReal", ArryOp::Div, E::Complex, {4, 6}, E::Double, {2}, {2, 3}},
        PairCase{"ComplexAddRealKeepsNegativeZero", ArryOp::Add, E::Complex, {1, -0.0}, E::Double, {1}, {2, -0.0}},
        PairCase{"ComplexMulIsProduct", ArryOp::Mul, E::Complex, {1, 2}, E::Complex, {3, 4}, {-5, 10}},
        PairCase{"ComplexDivByZeroIsNan", ArryOp::Div, E::Complex, {1, 1}, E::Complex, {0, 0}, {kNan, kNan}},
        PairCase{"ComplexModRealKeepsImag", ArryOp::Mod, E::Complex, {7, 5}, E::Double, {4}, {3, 5}},
        PairCase{"ClipLowNanEitherSide", ArryOp::ClipLow, E::Double, {1, kNan, 5}, E::Double, {3, 3, kNan},
                 {3, kNan, 5}},
        PairCase{"ClipHighNanEitherSide", ArryOp::ClipHigh, E::Double, {4, kNan, 1}, E::Double, {3, 3, kNan},
                 {3, kNan, 1}},
        PairCase{"ClipLowComplexByMagnitude", ArryOp::ClipLow, E::Complex, {1, 0, 3, 4}, E::Complex, {0, 2, 0, 2},
                 {0, 2, 3, 4}},
        PairCase{"ClipLowComplexByRealLeaves", ArryOp::ClipLow, E::Complex, {1, 0}, E::Double, {5}, {1, 0}},
        PairCase{"ClipAbsLowKeepsSign", ArryOp::ClipAbsLow, E::Double, {0, -0.2, 0.7, -3, kNan}, E::Double,
                 {0.5, 0.5, 0.5, 0.5, 0.5}, {0.5, -0.5, 0.7, -3, kNan}},
        PairCase{"ClipAbsHighInt", ArryOp::ClipAbsHigh, E::Int, {-9, 9, 2}, E::Int, {4, 4, 4}, {-4, 4, 2}},
        PairCase{"RoundToIntHalvesUpNanIsIntMin", ArryOp::RoundToInt, E::Int, {0, 0, 0, 0}, E::Double,
                 {2.5, -2.5, kNan, 3e10}, {3, -2, -2147483648.0, -2147483648.0}},
        PairCase{"RoundToIntFromIntLeaves", ArryOp::RoundToInt, E::Int, {1}, E::Int, {7}, {1}},
        PairCase{"RealPartIntoDouble", ArryOp::RealPart, E::Double, {0, 0}, E::Complex, {1, 2, 3, 4}, {1, 3}},
        PairCase{"ImagPartIntoInt", ArryOp::ImagPart, E::Int, {0, 0}, E::Complex, {1, 2.7, 3, -4.2}, {2, -4}},
        PairCase{"ImagPartOfRealLeaves", ArryOp::ImagPart, E::Double, {8}, E::Double, {1}, {8}},
        PairCase{"UnknownCodeLeaves", ArryOp::Sum, E::Double, {8}, E::Double, {1}, {8}}),
    [](const testing::TestParamInfo<PairCase>& info) { return info.param.name; });

TEST(ArryBinaryOp, RowVectorIsAddedToEveryRow)
{
    // The vector's length matches the last dimension, so it is reused for each row: row 1 starts
    // 10 + 100, 11 + 200.
    Arry a = Make(E::Double, {3, 4}, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23});
    Arry b = Dbl({100, 200, 300, 400});
    a.BinaryOp(ArryOp::Add, b);
    EXPECT_EQ(Values(a), (std::vector<double>{100, 201, 302, 403, 110, 211, 312, 413, 120, 221, 322, 423}));
}

TEST(ArryBinaryOp, ShapeAndTypeErrorsLeaveTargetUnchanged)
{
    Arry a = Make(E::Double, {3, 4}, std::vector<double>(12, 1.0));
    const std::vector<double> before = Values(a);
    Arry b3 = Dbl({1, 2, 3});
    Arry b234 = Make(E::Double, {2, 3, 4}, std::vector<double>(24, 0.0));
    Arry cplx = Make(E::Complex, {4}, std::vector<double>(8, 0.0));
    // The second number is the one-based dimension that disagrees, here 4 columns against 3
    // elements. An operand with more dimensions than the target reports its own rank, 3.
    EXPECT_EQ(ErrorOf([&] { a.BinaryOp(ArryOp::Add, b3); }), std::make_pair(10, 2));
    EXPECT_EQ(ErrorOf([&] { a.BinaryOp(ArryOp::Add, b234); }), std::make_pair(10, 3));
    EXPECT_EQ(ErrorOf([&] { a.BinaryOp(ArryOp::Assign, cplx); }), std::make_pair(8, 6));
    EXPECT_EQ(Values(a), before);

    // A fixed leading record counts in the reported record number.
    Arry f = Make(E::Double, {2, 3, 4}, std::vector<double>(24, 0.0));
    // The view left is 3 x 4, but the fixed dimension still counts, so the mismatch is reported as
    // 3 and not 2.
    f.FixIndex(1, 0);
    EXPECT_EQ(ErrorOf([&] { f.BinaryOp(ArryOp::Add, b3); }), std::make_pair(10, 3));
}

TEST(ArryBinaryOp, CopyValuesIntoStridedIntViewChangesOnlyVisible)
{
    Arry a = Int({0, 0, 0, 0, 0, 0});
    // Start 0, three elements, step 2: indices 0, 2 and 4 are visible.
    a.NarrowDimArgs(0, 3, 2, 0);
    Arry src = Dbl({1.9, -2.9, kNan});
    a.CopyValues(src);
    // Widens the view to the whole buffer, so that the untouched zeros between the written
    // elements are compared too.
    a.ResetDims();
    EXPECT_EQ(Values(a), (std::vector<double>{1, 0, -2, 0, -2147483648.0, 0}));
}

TEST(ArryBinaryOp, CopyValuesOntoItselfAndEmptyOperands)
{
    Arry a = Dbl({1, 2, 3});
    a.CopyValues(a);
    EXPECT_EQ(Values(a), (std::vector<double>{1, 2, 3}));
    Arry empty;
    // An empty operand makes this a no-op, not an error.
    a.BinaryOp(ArryOp::Add, empty);
    EXPECT_EQ(Values(a), (std::vector<double>{1, 2, 3}));
}

TEST(ArryBinaryOp, ContiguousSameTypeAndStridedAgree)
{
    Arry big = Ramp(E::Double, {4, 6});
    Arry view;
    // Sharing the buffer lets writes through the view show up in big, which is read back below.
    view.Assign(big, ArryCopyMode::Share);
    view.NarrowDimArgs(1, 3, 2, 1);  // columns 1, 3, 5
    Arry row = Dbl({1, 2, 3});
    view.BinaryOp(ArryOp::Mul, row);
    std::vector<double> v = Values(big);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 1);
    // Column 3 is the view's second column: 3 * 2 = 6. The last element lies in its third: 23 * 3
    // = 69.
    EXPECT_EQ(v[3], 6);
    EXPECT_EQ(v[5], 15);
    EXPECT_EQ(v[23], 69);
}

}  // namespace ORV_UNITY_ID
