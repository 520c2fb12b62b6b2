/*
 * Applies math functions to an Arry in place and compares the elements. Table rows are built with
 * Make1, changed by ApplyMath and read back as doubles; further tests cover sign bits, the complex
 * error function, a polar round trip and strided views. Results go back into the array's own
 * element type, which is why integer rows expect truncated, wrapped or INT_MIN values.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "base/ComplexErf.h"
#include "tests/base/ArryTestUtil.h"

namespace ORV_UNITY_ID {

using namespace arry_test;
using E = ArryElemType;
using Fn = ArryMathFn;

namespace {

const double kNan = std::nan("");
const double kInf = INFINITY;
const double kIntMin = -2147483648.0;

// Input and expectation have equal length, since ApplyMath keeps type and count: Abs of a complex
// number leaves the magnitude as real part and 0 as imaginary part.
struct MathCase {
    std::string name;
    Fn fn;
    E type;
    std::vector<double> in;
    std::vector<double> want;
};

void PrintTo(const MathCase& c, std::ostream* os) { *os << c.name; }


class ArryMathTable : public testing::TestWithParam<MathCase> {};

}  // namespace

TEST_P(ArryMathTable, GivesExpectedElements)
{
    const MathCase& c = GetParam();
    Arry a = Make1(c.type, c.in);
    a.ApplyMath(c.fn);
    const std::vector<double> got = Values(a);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // NaN equals nothing, and for an infinite expectation the tolerance would itself be
        // infinite while inf - inf is NaN, so these two are judged apart. For finite values the
        // tolerance grows with magnitudes above 1.
        if (std::isnan(c.want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << c.name << " " << i;
        else if (std::isinf(c.want[i]))
            EXPECT_EQ(got[i], c.want[i]) << c.name << " " << i;
        else
            EXPECT_NEAR(got[i], c.want[i], 1e-15 * std::max(1.0, std::fabs(c.want[i]))) << c.name << " " << i;
    }
}

// Char -128 has no positive counterpart in its type, and 65536 squared is 2^32, which wraps to 0.
// Fractions are cut in Int arrays: sqrt(10) = 3.16 gives 3 and erfc(-3) = 1.99998 gives 1. ToPolar
// of two negative zeros must give angle 0, where atan2 alone would return -pi. Log10 of -100 is
// (ln 100 + i pi) times 0.434, hence 2 and pi * 0.434.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArryMathTable,
    testing::Values(
        MathCase{"AbsComplex", Fn::Abs, E::Complex, {3, -4}, {5, 0}},
        MathCase{"AbsCharMinStays", Fn::Abs, E::Char, {-128, -5}, {-128, 5}},
        MathCase{"AbsKeepsNan", Fn::Abs, E::Double, {kNan, -2}, {kNan, 2}},
        MathCase{"NegIntWraps", Fn::Neg, E::Int, {kIntMin, 5}, {kIntMin, -5}},
        MathCase{"RoundHalvesUp", Fn::Round, E::Double, {2.5, -2.5, 1.49}, {3, -2, 1}},
        MathCase{"RoundFloat", Fn::Round, E::Float, {2.5, -2.5}, {3, -2}},
        MathCase{"RoundIntUnchanged", Fn::Round, E::Int, {7}, {7}},
        MathCase{"FloorCeil", Fn::Floor, E::Float, {-1.5, 1.5}, {-2, 1}},
        MathCase{"SqrtIntByDouble", Fn::Sqrt, E::Int, {9, 10, -4}, {3, 3, kIntMin}},
        MathCase{"SqrtCharNegativeIsZero", Fn::Sqrt, E::Char, {-4, 16}, {0, 4}},
        MathCase{"RecipInt", Fn::Recip, E::Int, {1, -1, 2, 0}, {1, -1, 0, kIntMin}},
        MathCase{"RecipComplex", Fn::Recip, E::Complex, {0, 2}, {0, -0.5}},
        MathCase{"RecipComplexZeroIsNan", Fn::Recip, E::Complex, {0, 0}, {kNan, kNan}},
        MathCase{"RecipDoubleZeroIsInf", Fn::Recip, E::Double, {0}, {kInf}},
        MathCase{"SqrComplex", Fn::Sqr, E::Complex, {1, 2}, {-3, 4}},
        MathCase{"SqrIntWraps", Fn::Sqr, E::Int, {65536}, {0}},
        MathCase{"LnDouble", Fn::Ln, E::Double, {1, 0, -1}, {0, -kInf, kNan}},
        MathCase{"LnInt", Fn::Ln, E::Int, {1, 0}, {0, kIntMin}},
        MathCase{"Log10Complex", Fn::Log10, E::Complex, {-100, 0}, {2, M_PI * 0.4342944819032518}},
        MathCase{"ExpFloatSingle", Fn::Exp, E::Float, {1}, {static_cast<double>(std::exp(1.0f))}},
        MathCase{"ToPolarZero", Fn::ToPolar, E::Complex, {-0.0, -0.0}, {0, 0}},
        MathCase{"ToPolar", Fn::ToPolar, E::Complex, {0, 2}, {2, M_PI / 2}},
        MathCase{"FromPolar", Fn::FromPolar, E::Complex, {2, 0}, {2, 0}},
        MathCase{"ConjOnDoubleUnchanged", Fn::Conj, E::Double, {1}, {1}},
        MathCase{"Conj", Fn::Conj, E::Complex, {1, 2}, {1, -2}},
        MathCase{"Abs2", Fn::Abs2, E::Complex, {3, 4}, {25, 0}},
        MathCase{"MulI", Fn::MulI, E::Complex, {1, 2}, {-2, 1}},
        MathCase{"ErfDouble", Fn::Erf, E::Double, {0.5}, {std::erf(0.5)}},
        MathCase{"ErfcIntByDouble", Fn::Erfc, E::Int, {-3}, {1}},
        MathCase{"UnknownCodeUnchanged", static_cast<Fn>(24), E::Double, {4}, {4}}),
    [](const testing::TestParamInfo<MathCase>& info) { return info.param.name; });

// Looks at sign bits because -0.0 == 0.0 and NaN compares unequal to everything; computing 0 - x
// would leave the zero positive.
TEST(ArryMath, NegFlipsSignOfZeroAndNan)
{
    Arry a = Dbl({0.0, kNan});
    a.ApplyMath(Fn::Neg);
    const std::vector<double> v = Values(a);
    EXPECT_TRUE(std::signbit(v[0]));
    EXPECT_TRUE(std::signbit(v[1]));
}

TEST(ArryMath, ComplexErfGoesThroughComplexErf)
{
    Arry a = Make1(E::Complex, {1, 8, 0.5, -0.5});
    a.ApplyMath(Fn::Erfc);
    const std::vector<double> v = Values(a);
    const double z[2] = {0.5, -0.5};
    double r[2];
    ComplexErf(r, z, 1);
    // Equality without tolerance demands the very numbers ComplexErf returns. Comparing the second
    // element also covers stepping past the first.
    EXPECT_EQ(v[2], r[0]);
    EXPECT_EQ(v[3], r[1]);
}

TEST(ArryMath, FromPolarInvertsToPolar)
{
    Arry a = Make1(E::Complex, {0.3, -2.0});
    a.ApplyMath(Fn::ToPolar);
    a.ApplyMath(Fn::FromPolar);
    const std::vector<double> v = Values(a);
    EXPECT_NEAR(v[0], 0.3, 1e-15);
    EXPECT_NEAR(v[1], -2.0, 1e-15);
}

TEST(ArryMath, WorksOnStridedViewOnly)
{
    Arry a = Dbl({4, 9, 16, 25});
    a.NarrowDimArgs(1, 2, 2, 0);
    a.ApplyMath(Fn::Sqrt);
    // Restores the full extent so that the skipped neighbours 4 and 16 can be seen unchanged.
    a.ResetDims();
    EXPECT_EQ(Values(a), (std::vector<double>{4, 3, 16, 5}));
}

}  // namespace ORV_UNITY_ID
