/*
 * Checks three ways of building an Arry from existing data: by a per-element function code, by
 * joining two arrays, and by pairing real and imaginary parts. Function codes run as table rows,
 * each naming a source, a code and a result type for InitUnaryOp. Refusals go through ErrorOf,
 * which yields an error code and a value, with the target preset to 42 so that a partial write
 * would show.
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
// Added to a condition number to ask for a 0/1 mask instead of a computed value, so kMask + 10
// flags the minimum. The cast lets rows add plain integers to the enumerator.
constexpr int32_t kMask = static_cast<int32_t>(ArryUnaryOp::ClassMask);

// Complex elements are listed as re, im pairs, so six numbers in the input make three elements.
struct UnaryCase {
    std::string name;
    int32_t code;
    E type;
    std::vector<double> in;
    E result;
    std::vector<double> want;
};

void PrintTo(const UnaryCase& c, std::ostream* os) { *os << c.name; }


class ArryUnaryOpTable : public testing::TestWithParam<UnaryCase> {};

}  // namespace

TEST_P(ArryUnaryOpTable, GivesExpectedElements)
{
    const UnaryCase& c = GetParam();
    Arry src = Make1(c.type, c.in);
    Arry r;
    r.InitUnaryOp(c.result, src, c.code);
    EXPECT_EQ(r.ElemType(), c.result);
    EXPECT_TRUE(SameValues(Values(r), c.want)) << c.name;
}

// Rounding sends halves upward, so 2.5 gives 3 and -2.5 gives -2, while NaN and 1e12 have no int
// value and give INT_MIN. Complex extremes go by magnitude: 3+4i and 5 both measure 5, so the
// maximum mask flags the two of them. The lambda's results become part of the test names, so row
// names must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArryUnaryOpTable,
    testing::Values(
        UnaryCase{"RoundToIntNanIsIntMin", 0, E::Double, {2.5, -2.5, kNan, 1e12}, E::Int,
                  {3, -2, -2147483648.0, -2147483648.0}},
        UnaryCase{"RoundToInt2Float", 1, E::Float, {0.5}, E::Int, {1}},
        UnaryCase{"RoundOfIntWritesNothing", 0, E::Int, {7}, E::Int, {0}},
        UnaryCase{"RealPart", 2, E::Complex, {1, 2}, E::Double, {1}},
        UnaryCase{"ImagPart", 3, E::Complex, {1, 2}, E::Double, {2}},
        UnaryCase{"AbsSquare", 4, E::Complex, {3, 4}, E::Double, {25}},
        UnaryCase{"Phase", 5, E::Complex, {-1, 0}, E::Double, {M_PI}},
        UnaryCase{"Magnitude", 6, E::Complex, {3, 4}, E::Double, {5}},
        UnaryCase{"MaskNonZeroNanIsNot", kMask + 7, E::Double, {0, kNan, 2}, E::Int, {0, 0, 1}},
        UnaryCase{"MaskNotMinimumIsAbove", kMask + 11, E::Double, {1, 1, 2}, E::Int, {0, 0, 1}},
        UnaryCase{"MaskMinimumSkipsNan", kMask + 10, E::Double, {kNan, 3, 1}, E::Int, {0, 0, 1}},
        UnaryCase{"MaskNotMaximum", kMask + 13, E::Int, {1, 5, 5}, E::Int, {1, 0, 0}},
        UnaryCase{"MaskComplexMaximum", kMask + 12, E::Complex, {3, 4, 5, 0, 1, 0}, E::Int, {1, 1, 0}},
        UnaryCase{"MaskComplexMinimum", kMask + 10, E::Complex, {3, 4, 5, 0, 1, 0}, E::Int, {0, 0, 1}},
        UnaryCase{"MaskComplexNegativeNever", kMask + 9, E::Complex, {-1, 0}, E::Int, {0}},
        UnaryCase{"MaskIntNotNanAllOnes", kMask + 1, E::Int, {4, 5}, E::Int, {1, 1}},
        UnaryCase{"MaskIntFiniteAllOnes", kMask + 5, E::Char, {4, 5}, E::Int, {1, 1}},
        UnaryCase{"MaskIntInfAllZeros", kMask + 2, E::Int, {4, 5}, E::Int, {0, 0}},
        UnaryCase{"MaskInf", kMask + 2, E::Float, {kInf, -kInf, 1}, E::Int, {1, 1, 0}},
        UnaryCase{"UnknownCodeWritesNothing", 99, E::Double, {1}, E::Int, {0}}),
    [](const testing::TestParamInfo<UnaryCase>& info) { return info.param.name; });

TEST(ArryJoin, AppendsAlongInnermostDimension)
{
    Arry r;
    r.InitJoin(Dbl({1, 2}), 0, Dbl({3, 4, 5}));
    EXPECT_EQ(Values(r), (std::vector<double>{1, 2, 3, 4, 5}));

    // Rows are joined pairwise, so {1, 2} is followed by {5, 6, 7} before a's second row starts;
    // copying a whole and then b would give a different order.
    Arry a = Make(E::Int, {2, 2}, {1, 2, 3, 4});
    Arry b = Make(E::Double, {2, 3}, {5, 6, 7, 8, 9, 10});
    r.InitJoin(a, 0, b);
    EXPECT_EQ(r.ElemType(), E::Double);
    EXPECT_EQ(Counts(r), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(Values(r), (std::vector<double>{1, 2, 5, 6, 7, 3, 4, 8, 9, 10}));
}

TEST(ArryJoin, StacksAlongLeadingDimension)
{
    Arry r;
    r.InitJoin(Dbl({1, 2}), 1, Dbl({3, 4}));
    EXPECT_EQ(Counts(r), (std::vector<int32_t>{2, 2}));
    // The operand one rank lower counts as a single slice, 2x2 plus 2 giving 3x2. Swapping the
    // operands below puts that slice first.
    Arry r3;
    r3.InitJoin(r, 1, Dbl({5, 6}));
    EXPECT_EQ(Counts(r3), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(Values(r3), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    Arry f;
    f.InitJoin(Dbl({5, 6}), 1, r);
    EXPECT_EQ(Values(f), (std::vector<double>{5, 6, 1, 2, 3, 4}));
}

TEST(ArryJoin, ShapeErrorsBuildNothing)
{
    struct Case {
        std::vector<int32_t> a, b;
        int mode;
        std::pair<int, int32_t> error;
    };
    // The last row has no shape mismatch: stacking equal ranks adds a dimension, as 1-D with 1-D
    // gave 2x2 above, so two rank-10 arrays would need an eleventh.
    const Case cases[] = {
        {{2, 2}, {3, 2}, 0, {5, 1}},          // append: first dimension differs
        {{2}, {2, 2}, 0, {5, 1}},             // append: ranks differ (value: a's rank)
        {{2}, {3}, 1, {10, 2}},               // stack: last counts differ
        {{4, 2}, {2, 3, 2}, 1, {5, 4}},       // stack: a's count reported
        {{2}, {2, 2, 2}, 1, {5, 1}},          // stack: ranks two apart
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, {5, 10}},
    };
    for (const Case& c : cases) {
        Arry a = Ramp(E::Double, c.a);
        Arry b = Ramp(E::Double, c.b);
        Arry r = Dbl({42});
        EXPECT_EQ(ErrorOf([&] { r.InitJoin(a, c.mode, b); }), c.error);
        EXPECT_EQ(Values(r), (std::vector<double>{42}));
    }
}

TEST(ArryInitComplex, AllFormsAndModes)
{
    Arry r;
    // Mode 1 reads the parts as magnitude and angle: 2 at pi/2 is 2i. The real part comes out near
    // 1.2e-16 because M_PI / 2 is rounded, hence the tolerance.
    r.InitComplex(Dbl({2}), Dbl({M_PI / 2}), 1);
    std::vector<double> v = Values(r);
    EXPECT_NEAR(v[0], 0, 1e-15);
    EXPECT_NEAR(v[1], 2, 1e-15);

    r.InitComplex(1.0, Dbl({1, 2, 3}), 0);
    EXPECT_EQ(Values(r), (std::vector<double>{1, 1, 1, 2, 1, 3}));
    r.InitComplex(Dbl({4, 5}), -1.0, 0);
    EXPECT_EQ(Values(r), (std::vector<double>{4, -1, 5, -1}));
    r.InitComplex(3.0, 4.0, 0);
    EXPECT_EQ(Values(r), (std::vector<double>{3, 4}));
    r.InitComplex(2.0, 0.0, 1);
    EXPECT_EQ(Values(r), (std::vector<double>{2, 0}));
    r.InitComplex(Int({1, 2}), Dbl({3, 4}), 0);  // integer parts are converted
    EXPECT_EQ(Values(r), (std::vector<double>{1, 3, 2, 4}));
    r.InitComplex(Dbl({1}), Dbl({2}), 7);  // unknown mode: zeros
    EXPECT_EQ(Values(r), (std::vector<double>{0, 0}));
}

TEST(ArryInitComplex, ShapeErrorsLeaveTargetUnchanged)
{
    Arry r = Dbl({42});
    EXPECT_EQ(ErrorOf([&] { r.InitComplex(Dbl({1, 2, 3}), Dbl({1, 2, 3, 4}), 0); }), std::make_pair(5, 4));
    // Holds three elements like the other part but has rank 2, so comparing element totals would
    // not catch it.
    Arry two = Make(E::Double, {1, 3}, {1, 2, 3});
    EXPECT_EQ(ErrorOf([&] { r.InitComplex(Dbl({1, 2, 3}), two, 0); }), std::make_pair(10, 2));
    Arry cplx = Make1(E::Complex, {1, 2});
    EXPECT_EQ(ErrorOf([&] { r.InitComplex(cplx, 1.0, 0); }).first, 8);
    EXPECT_EQ(Values(r), (std::vector<double>{42}));
}

}  // namespace ORV_UNITY_ID
