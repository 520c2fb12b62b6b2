/*
 * Runs reductions through Arry::ScalarOp: sums, products, extremes, threshold searches and
 * positions. A table row supplies the element type, the operation, the input and the operands; the
 * parameterized test builds them in that type, makes one call, and compares both the first
 * operand, which receives the result, and the array, which must stay as it was. Complex values are
 * listed as pairs of real and imaginary part. The two plain tests at the end cover index results,
 * which need an int32_t operand for any element type, and arrays of several rows, where the state
 * has to carry from one row to the next.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <vector>

#include "ArryTestValues.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

using namespace arry_values;

struct ReduceCase {
    const char* name;
    ArryElemType type;
    ArryOp op;
    std::vector<double> in;
    std::vector<double> start;      // the operand before the call
    // Left empty when the operation has no second operand; the test then passes the start values
    // in its place.
    std::vector<double> threshold;  // second operand (threshold searches)
    std::vector<double> result;
};

void PrintTo(const ReduceCase& c, std::ostream* os) { *os << c.name; }

class ArryScalarReduce : public ::testing::TestWithParam<ReduceCase> {};

TEST_P(ArryScalarReduce, WritesResultThroughOperand)
{
    const ReduceCase& c = GetParam();
    Arry a = MakeArry(c.type, c.in);
    Operand acc = MakeOperand(c.type, c.start);
    Operand t = MakeOperand(c.type, c.threshold.empty() ? c.start : c.threshold);
    a.ScalarOp(c.op, acc.bytes, t.bytes);
    EXPECT_TRUE(SameValues(OperandValues(c.type, acc), c.result));
    EXPECT_TRUE(SameValues(Values(a), c.in));  // reductions leave the array alone
}

const double kGarbage = 12345;  // Min/Max ignore the operand's old value

// Sum and Product begin from the operand's old value, so {1, 2} with start 10 gives 13, and a
// product needs 1 there. Integer results wrap at the element width: 100 + 100 = 200 becomes 200 -
// 256 = -56 in a char, and 65536 * 65536 = 2^32 leaves 0 in 32 bits. In the float row 2^-30 is far
// below the spacing of floats near 1, so both additions round away. The complex product is i * i =
// -1.
INSTANTIATE_TEST_SUITE_P(
    SumsAndProducts, ArryScalarReduce,
    ::testing::Values(
        ReduceCase{"CharSumWraps", T::Char, ArryOp::Sum, {100, 100}, {0}, {}, {-56}},
        ReduceCase{"IntSumWraps", T::Int, ArryOp::Sum, {kIntMax, 1}, {0}, {}, {kIntMin}},
        ReduceCase{"SumStartsAtOperand", T::Long, ArryOp::Sum, {1, 2}, {10}, {}, {13}},
        ReduceCase{"FloatSumSinglePrecision", T::Float, ArryOp::Sum, {1, 0x1p-30, 0x1p-30}, {0}, {}, {1}},
        ReduceCase{"DoubleSumKeepsNaN", T::Double, ArryOp::Sum, {1, kNaN}, {0}, {}, {kNaN}},
        ReduceCase{"ComplexSum", T::Complex, ArryOp::Sum, {1, 2, 3, -4}, {0, 0}, {}, {4, -2}},
        ReduceCase{"IntProductWraps", T::Int, ArryOp::Product, {65536, 65536}, {1}, {}, {0}},
        ReduceCase{"CharProductWraps", T::Char, ArryOp::Product, {16, 3}, {1}, {}, {48}},
        ReduceCase{"ComplexProduct", T::Complex, ArryOp::Product, {0, 1, 0, 1}, {1, 0}, {}, {-1, 0}}),
    PrintedCaseName());

// Real types skip NaN, and if nothing else is present the result is the search's own start value:
// 1.797693e308 for Double, slightly less than DBL_MAX, but -DBL_MAX for the LDouble maximum.
// Complex minimum differs: a NaN in the first element stays, because no later magnitude compares
// less than NaN. The absolute value of kIntMin wraps to kIntMin itself, so it wins MinAbs as a
// negative number and loses MaxAbs to 3. Complex MaxAbs returns the element (0, -5), not its
// magnitude 5.
INSTANTIATE_TEST_SUITE_P(
    Extremes, ArryScalarReduce,
    ::testing::Values(
        ReduceCase{"MinSkipsNaNStart", T::Double, ArryOp::Min, {kNaN, 5, 3}, {kGarbage}, {}, {3}},
        ReduceCase{"MinOfNaNsIsStart", T::Double, ArryOp::Min, {kNaN, kNaN}, {kGarbage}, {}, {1.797693e308}},
        ReduceCase{"MaxSkipsNaNStart", T::Double, ArryOp::Max, {kNaN, -5, -3}, {kGarbage}, {}, {-3}},
        ReduceCase{"MaxOfNaNsIsStart", T::Double, ArryOp::Max, {kNaN, kNaN}, {kGarbage}, {}, {-1.797693e308}},
        ReduceCase{"MaxSkipsLaterNaN", T::Double, ArryOp::Max, {2, kNaN, 7}, {kGarbage}, {}, {7}},
        ReduceCase{"FloatMinOfNaN", T::Float, ArryOp::Min, {kNaN}, {kGarbage}, {}, {double(3.4028235e38f)}},
        ReduceCase{"LDoubleMaxOfNaN", T::LDouble, ArryOp::Max, {kNaN}, {kGarbage}, {}, {-DBL_MAX}},
        ReduceCase{"IntMinSigned", T::Int, ArryOp::Min, {3, -7, kIntMin, 5}, {kGarbage}, {}, {kIntMin}},
        ReduceCase{"CharMax", T::Char, ArryOp::Max, {-3, 100, -128}, {0}, {}, {100}},
        ReduceCase{"ComplexMinKeepsNaNFirst", T::Complex, ArryOp::Min, {1, kNaN, 0, 0}, {9, 9}, {}, {1, kNaN}},
        ReduceCase{"ComplexMaxByMagnitude", T::Complex, ArryOp::Max, {1, 1, 3, 0, 0, -2}, {9, 9}, {}, {3, 0}},
        ReduceCase{"IntMinAbsOfIntMinWraps", T::Int, ArryOp::MinAbs, {-3, 2, kIntMin}, {0}, {}, {kIntMin}},
        ReduceCase{"IntMaxAbs", T::Int, ArryOp::MaxAbs, {-3, 2, kIntMin}, {0}, {}, {3}},
        ReduceCase{"DoubleMinAbs", T::Double, ArryOp::MinAbs, {-3, kNaN, -0.5}, {0}, {}, {0.5}},
        ReduceCase{"DoubleMaxAbsNaNStart", T::Double, ArryOp::MaxAbs, {kNaN, -4, 2}, {0}, {}, {4}},
        ReduceCase{"ComplexMaxAbsIsElement", T::Complex, ArryOp::MaxAbs, {0, -5, 1, 0}, {0, 0}, {}, {0, -5}}),
    PrintedCaseName());

// The result is the nearest element on the far side of the threshold: above 2 in {1, 5, 3, 8} that
// is 3, and below 6 it is 5. If no element qualifies, the threshold itself comes back, as with 9.
// Complex elements compare by magnitude: against |1+i| = 1.41 the candidates are 5 and 2, so (0,
// -2) wins.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, ArryScalarReduce,
    ::testing::Values(
        ReduceCase{"MinAbove", T::Double, ArryOp::MinAbove, {1, 5, 3, 8}, {0}, {2}, {3}},
        ReduceCase{"MinAboveNothingGivesThreshold", T::Double, ArryOp::MinAbove, {1, 5, 3, 8}, {0}, {9}, {9}},
        ReduceCase{"MinAboveSkipsNaN", T::Double, ArryOp::MinAbove, {kNaN, 4, 2.5}, {0}, {2}, {2.5}},
        ReduceCase{"MaxBelow", T::Int, ArryOp::MaxBelow, {1, 5, 3, 8}, {0}, {6}, {5}},
        ReduceCase{"CharMaxBelowNothing", T::Char, ArryOp::MaxBelow, {1, 5}, {0}, {-100}, {-100}},
        ReduceCase{"FloatMinAbove", T::Float, ArryOp::MinAbove, {0.5, 0.25, 2}, {0}, {0.3}, {0.5}},
        ReduceCase{"ComplexMinAboveByMagnitude", T::Complex, ArryOp::MinAbove, {3, 4, 0, 1, kNaN, 1, 0, -2},
                   {0, 0}, {1, 1}, {0, -2}}),
    PrintedCaseName());

// Equal values give the lowest index: in {4, 2, 7, 2} the minimum 2 is found at 1, not 3. The
// start of -1 is no valid index, so a result that was never written would show.
INSTANTIATE_TEST_SUITE_P(
    Positions, ArryScalarReduce,
    ::testing::Values(
        ReduceCase{"ArgMinFirstOfEqual", T::Int, ArryOp::ArgMin, {4, 2, 7, 2}, {-1}, {}, {1}},
        ReduceCase{"ArgMaxFirstOfEqual", T::Long, ArryOp::ArgMax, {1, 9, 9}, {-1}, {}, {1}},
        ReduceCase{"ArgMinOfOne", T::Int, ArryOp::ArgMin, {5}, {-1}, {}, {0}}),
    PrintedCaseName());

// The index operand is a signed 32-bit integer whatever the element type (the
// table above holds the 32-bit integer types).
TEST(ArryScalarReduce, PositionOperandIsInt32)
{
    Arry a = MakeArry(T::Float, {kNaN, kNaN, 3, 1});
    int32_t index = -1;
    a.ScalarOp(ArryOp::ArgMin, &index, nullptr);
    // The leading NaNs do not block the search; 1 at index 3 is the smallest number.
    EXPECT_EQ(index, 3);
    Arry later = MakeArry(T::Double, {3, kNaN, 2});
    later.ScalarOp(ArryOp::ArgMin, &index, nullptr);
    EXPECT_EQ(index, 2);  // a later NaN never wins
    Arry n = MakeArry(T::Double, {kNaN, kNaN});
    index = -1;
    n.ScalarOp(ArryOp::ArgMax, &index, nullptr);
    // With nothing but NaN there is no position to report, and the operand still reads -1.
    EXPECT_EQ(index, -1);
    Arry c = MakeArry(T::Complex, {kNaN, 0, 1, 0, 0, 3, 3, 0});
    c.ScalarOp(ArryOp::ArgMax, &index, nullptr);
    // Indices count complex elements, not doubles. The magnitudes are NaN, 1, 3, 3, so the first 3
    // wins at index 2.
    EXPECT_EQ(index, 2);
}

TEST(ArryScalarReduce, StateCarriesOverRuns)
{
    Arry a;
    int32_t ext[2] = {2, 3};
    a.InitN(T::Double, 2, ext);
    // Two runs of three: {NaN, 4, 9} and {1, NaN, 6}. The minimum lies in the second and the
    // maximum in the first, so a search that restarted at each run would lose the 9.
    double v[6] = {kNaN, 4, 9, 1, kNaN, 6};
    a.CopyInRaw(v, sizeof v);
    double r = kGarbage;
    a.ScalarOp(ArryOp::Min, &r, nullptr);
    EXPECT_EQ(r, 1);
    a.ScalarOp(ArryOp::Max, &r, nullptr);
    EXPECT_EQ(r, 9);
    double t = 5;
    a.ScalarOp(ArryOp::MinAbove, &r, &t);  // found in the first run, kept in the second
    EXPECT_EQ(r, 6);
    double s = 0;
    a.ScalarOp(ArryOp::Sum, &s, nullptr);
    EXPECT_TRUE(std::isnan(s));
    int32_t idx = -1;
    a.ScalarOp(ArryOp::ArgMin, &idx, nullptr);  // overwritten by the last run
    // The index is relative to its run: 1 is the first element of the last row, hence 0 and not
    // the flat position 3.
    EXPECT_EQ(idx, 0);
}

}  // namespace

}  // namespace ORV_UNITY_ID
