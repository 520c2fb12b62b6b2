// The Math menu on a set: each function family on its array, integer arrays
// truncated, sections respected, division by zero silent, the remembered
// constants per family, and the refusals that leave the set unpublished.
#include "data/SetCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "SetCommandFakes.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

const double kInf = std::numeric_limits<double>::infinity();

struct MathCase {
    const char* name;
    int command;
    std::vector<double> values;  // the Y array (X for X commands)
    ArryElemType type;
    // When present, this is queued as the answer to the question for the constant; the plain
    // functions have none.
    std::optional<double> constant;
    std::vector<double> expected;
    // Relative to the expected value; 0 asks for an exact match.
    double tolerance;
};

// GoogleTest finds this through the namespace of MathCase and then shows the case name instead of
// the raw bytes of the struct.
void PrintTo(const MathCase& c, std::ostream* os)
{
    *os << c.name;
}

// Integer arrays drop the fraction towards zero: log 50 is about 1.7 and is stored as 1, and -7 /
// 2 gives -3. Division by zero follows the floating-point rules: 1, -1 and 0 become plus infinity,
// minus infinity and NaN.
const MathCase kMathCases[] = {
    {"TenToTheX", 7307, {2}, ArryElemType::Double, {}, {100}, 1e-13},
    {"LogOfIntegerYTruncates", 7303, {1, 10, 50, 100}, ArryElemType::Int, {}, {0, 1, 1, 2}, 0},
    {"SqrtY", 7333, {4, 9, 2.25}, ArryElemType::Double, {}, {2, 3, 1.5}, 0},
    {"AbsX", 7337, {-1.5, 2}, ArryElemType::Double, {}, {1.5, 2}, 0},
    {"LnOfNegativeIsNaN", 7313, {-1, 1}, ArryElemType::Double, {}, {NAN, 0}, 0},
    {"ReciprocalOfFloat", 7323, {4, -0.5}, ArryElemType::Float, {}, {0.25, -2}, 0},
    {"SquareOfChar", 7328, {3, -4}, ArryElemType::Char, {}, {9, 16}, 0},
    {"AtanY", 7368, {1}, ArryElemType::Double, {}, {M_PI / 4}, 1e-15},
    {"YPlusConstant", 7388, {1, 2}, ArryElemType::Double, 2.5, {3.5, 4.5}, 0},
    {"XTimesConstant", 7392, {1, -2}, ArryElemType::Double, 3, {3, -6}, 0},
    {"YByZeroGivesInfinities", 7398, {1, -1, 0}, ArryElemType::Double, 0, {kInf, -kInf, NAN}, 0},
    {"IntegerYByConstant", 7398, {7, -7}, ArryElemType::Long, 2, {3, -3}, 0},
};

// The fixture has no parameter of its own, so the parameter interface is added beside it.
class MathFamilies : public SetCommandTest, public testing::WithParamInterface<MathCase> {};

}  // namespace

TEST_P(MathFamilies, MapsEveryElementInItsOwnType)
{
    const MathCase& c = GetParam();
    // The commands come in groups of five that start with X, then Y, then Z. 7392 - 7302 = 90
    // leaves 0 and works on X, while 7388 leaves 1 and works on Y.
    const bool onX = (c.command - 7302) % 5 == 0;
    // The array that is not under test gets ones and the same length, so the set is a complete
    // curve.
    S(0).X = MakeArry(onX ? c.values : std::vector<double>(c.values.size(), 1.0), onX ? c.type : ArryElemType::Double);
    S(0).Y = MakeArry(onX ? std::vector<double>(c.values.size(), 1.0) : c.values, onX ? ArryElemType::Double : c.type);
    if (c.constant)
        host.numbers.push_back(*c.constant);
    commands.MathCommand(c.command, 0);
    const Arry& a = onX ? S(0).X : S(0).Y;
    // The result must stay in the element type of the array, which is why integers are truncated.
    EXPECT_EQ(a.ElemType(), c.type);
    const std::vector<double> got = ValuesOf(a);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // NaN is not equal to itself and needs its own check. Infinities are compared exactly, as
        // the difference of two infinities is NaN and would fail a tolerance.
        if (std::isnan(c.expected[i]))
            EXPECT_TRUE(std::isnan(got[i])) << i;
        else if (std::isinf(c.expected[i]) || c.tolerance == 0)
            EXPECT_EQ(got[i], c.expected[i]) << i;
        else
            EXPECT_NEAR(got[i], c.expected[i], c.tolerance * std::fabs(c.expected[i])) << i;
    }
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(Published(0));
}

INSTANTIATE_TEST_SUITE_P(Table, MathFamilies, testing::ValuesIn(kMathCases), NamedCaseName());

TEST_F(SetCommandTest, MathOnNarrowedYChangesOnlyTheSection)
{
    Curve(0, std::vector<double>(10, 0.0), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    S(0).Y.NarrowDimArgs(1, 3, 1, 0);  // elements 2 to 4
    commands.MathCommand(7328, 0);     // sqr (Y)
    // Reading goes through the section, so it has to be lifted first. Without this, three values
    // would come back and the untouched ones around them could not be checked.
    S(0).Y.ResetDims();
    EXPECT_EQ(ValuesOf(S(0).Y), (std::vector<double>{1, 4, 9, 16, 5, 6, 7, 8, 9, 10}));
}

TEST_F(SetCommandTest, MissingArrayIsRefusedWithoutPublishing)
{
    // A curve has X and Y but no Z, so the command below meets an array that was not initialised.
    Curve(0, {1, 2}, {3, 4});
    commands.MathCommand(7394, 0);  // Z * const
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Das gewählte Datenfeld ist nicht geeignet initialisiert!"}));
    // The array is checked before the constant is asked for, so the user sees no dialog for a
    // command that can't run.
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(S(0).flags & (CSF_Changed | CSF_Modified), 0u);
    EXPECT_EQ(notices, 0);
}

// The engine cannot read complex numbers as doubles: its text is shown and
// the array stays as it was, unpublished.
TEST_F(SetCommandTest, EngineFailureLeavesTheSetAsItWas)
{
    Curve(0, {1, 2}, {3, 4});
    Arry complex;
    // The type is changed through a converted copy that is then swapped in, so Y keeps its values
    // but is now complex.
    complex.InitCopy(S(0).Y, ArryElemType::Complex, 0);
    S(0).Y.Swap(complex);
    // The bytes are taken after the swap, so the comparison covers the complex array the command
    // works on.
    const std::string before = SetBytes(0);
    commands.MathCommand(7333, 0);  // sqrt (Y)
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_FALSE(host.errors[0].empty());
    EXPECT_TRUE(SetBytes(0) == before);
    EXPECT_EQ(notices, 0);
}

TEST_F(SetCommandTest, CancelledConstantChangesNothingButPublishes)
{
    Curve(0, {1, 2}, {3, 4});
    commands.MathCommand(7388, 0);  // Y + const, no answer queued
    EXPECT_EQ(host.asked, (std::vector<std::string>{"Zahlenwert zu einem Datenfeld addieren:|Zum Datenfeld addieren:"}));
    // The limits are rounded to seven digits and lie just inside the range of a double, so they
    // are finite.
    EXPECT_EQ(host.limits[0].lo, -1.797693e+308);
    EXPECT_EQ(host.limits[0].hi, 1.797693e+308);
    EXPECT_EQ(ValuesOf(S(0).Y), (std::vector<double>{3, 4}));
    // Unlike a refused array, a cancelled question still ends in publishing: the values stay, but
    // the notices go out.
    EXPECT_TRUE(Published(0));
    EXPECT_GT(notices, 0);
}

TEST_F(SetCommandTest, ConstantsAreRememberedPerFamilyAcrossAxes)
{
    Points(0, {1}, {1}, {1});
    // There are answers for the first two questions alone. The three that follow are cancelled and
    // serve to show which value is offered.
    host.numbers = {5.0, 7.0};
    commands.MathCommand(7387, 0);  // X + const: 5
    commands.MathCommand(7397, 0);  // X / const: 7
    commands.MathCommand(7389, 0);  // Z + const offers 5
    commands.MathCommand(7394, 0);  // Z * const offers 1
    commands.MathCommand(7399, 0);  // Z / const offers 7
    // The first offers are 0 for adding and 1 for multiplying and dividing. Z then gets the 5
    // entered for X, and the 7 of the division does not leak into the multiplication, which still
    // offers 1.
    EXPECT_EQ(host.offeredNumbers, (std::vector<double>{0, 1, 5, 1, 7}));
    EXPECT_EQ(host.asked[3], "Datenfeld mit Zahlenwert multiplizieren:|Datenfeld multiplizieren mit:");
    EXPECT_EQ(host.asked[4], "Datenfeld durch Zahlenwert dividieren:|Datenfeld dividieren durch:");
}

TEST_F(SetCommandTest, CurveCheckNamesSetAndDimension)
{
    Grid(1, {1, 2}, {1, 2, 3}, {1, 2, 3, 4, 5, 6});
    // Set index 1 holds a grid of 2 by 3 values, so it fails as a curve and passes as a surface.
    EXPECT_FALSE(commands.CheckSetDims(1, 2));
    EXPECT_TRUE(commands.CheckSetDims(1, 3));
    // Set index 2 was not filled and fails as well. The messages name both sets by their 1-based
    // numbers, in the order of the calls.
    EXPECT_FALSE(commands.CheckSetDims(2, 3));
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Der Datensatz 2 ist nicht 2-dimensional initialisiert!",
                                                      "Der Datensatz 3 ist nicht 3-dimensional initialisiert!"}));
}

}  // namespace ORV_UNITY_ID
