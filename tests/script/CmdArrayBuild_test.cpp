/*
 * Evaluates small command programs and compares the array they yield, or the text of their
 * failure, with fixed expectations. Functional forms such as ROTATE(x, 2) are rows of two tables
 * that share one parameterised body. Object forms such as A.ROTATE(-1, 9) change a variable, so
 * their fixture keeps one context through a test and reads the variable back with a further
 * program. Variables outlive a single evaluation, which is why both fixtures call CmdClearAll when
 * a test ends.
 */
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"

namespace ORV_UNITY_ID {

namespace {

// A program whose value is an array: its values in storage order and its
// counts, or the message of its failure.
struct ArrayCase {
    const char* name;
    const char* program;
    std::vector<double> values;
    // One extent per dimension, the fastest-running one last: {3, 2} with values {1, 4, 2, 5, 3,
    // 0} puts column c, row r at index c * 2 + r. An empty array is expected with no extents, not
    // with {0}.
    std::vector<int32_t> counts;
    // Null for a program that must succeed. Otherwise the exact message, and values and counts are
    // not looked at.
    const char* error;
};

void PrintTo(const ArrayCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string CaseName(const testing::TestParamInfo<ArrayCase>& info)
{
    return info.param.name;
}

class CmdArrayBuilding : public testing::TestWithParam<ArrayCase> {
protected:
    ~CmdArrayBuilding() override { CmdClearAll(); }
};

// NaN compares equal to NaN here.
bool SameValues(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The comparison is exact, with no tolerance, so expected values should be ones a double
        // represents exactly, such as 2.5. The isnan pair is needed because NaN == NaN is false.
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    }
    return true;
}

TEST_P(CmdArrayBuilding, GivesItsArray)
{
    const ArrayCase& c = GetParam();
    const CmdProgramValue v = CmdEvalProgram(c.program);
    if (c.error) {
        EXPECT_EQ(v.error, c.error) << c.program;
        return;
    }
    ASSERT_EQ(v.error, "") << c.program;
    EXPECT_TRUE(SameValues(v.values, c.values)) << c.program;
    EXPECT_EQ(v.counts, c.counts) << c.program;
}


// MATRIX takes the column count first, stores column by column and pads the last row with 0.
// CATENATE extends the last dimension: columns {1, 3, 5} and {2, 4, 6} joined with {7} and {8}
// give {1, 3, 5, 7, 2, 4, 6, 8}, so new values also land inside the storage. LAMINATE stacks along
// the first dimension. ROTATE of a vector by a positive count moves values to higher indices; a
// third argument fills the freed places where they would otherwise wrap round.
const ArrayCase kBuild[] = {
    {"VectorNested", "VECTOR(1, VECTOR(2, 3), 4)", {1, 2, 3, 4}, {4}, nullptr},
    {"VectorEmpty", "VECTOR()", {}, {}, nullptr},
    {"VectorOfString", "VECTOR(\"a\")", {}, {}, "Skalar oder eindimensionales Array erwartet!"},
    {"MatrixTransposed", "MATRIX(3, 1, 2, 3, 4, 5)", {1, 4, 2, 5, 3, 0}, {3, 2}, nullptr},
    {"MatrixOneColumn", "MATRIX(1, VECTOR(7, 8))", {7, 8}, {1, 2}, nullptr},
    {"MatrixNoValues", "MATRIX(3)", {}, {}, "Felder können nicht leer sein!"},
    {"MatrixZeroColumns", "MATRIX(0, 1, 2)", {}, {}, "Ungültige Dimensionsangabe!"},
    {"MatrixNegativeColumns", "MATRIX(-2, 1, 2)", {}, {}, "Ungültige Dimensionsangabe!"},
    {"CatenateNumberAfter", "CATENATE(VECTOR(1, 2), 3)", {1, 2, 3}, {3}, nullptr},
    {"CatenateNumberBefore", "CATENATE(3, VECTOR(1, 2))", {3, 1, 2}, {3}, nullptr},
    {"CatenateNumbers", "CATENATE(1, 2)", {1, 2}, {2}, nullptr},
    {"CatenateEmptyAndNumber", "CATENATE(VECTOR(), 5)", {5}, {1}, nullptr},
    {"CatenateMatrices", "CATENATE(MATRIX(2, 1, 2, 3, 4, 5, 6), MATRIX(2, 7, 8))", {1, 3, 5, 7, 2, 4, 6, 8}, {2, 4},
     nullptr},
    {"CatenateMismatch", "CATENATE(MATRIX(2, 1, 2, 3, 4, 5, 6), MATRIX(3, 1, 2, 3))", {}, {},
     "Die Datenfelder können nicht aneinandergehängt werden!"},
    {"CatenateMatrixAndNumber", "CATENATE(MATRIX(2, 1, 2), 3)", {}, {},
     "Diese Funktion kann nur mit eindimensionalen Feldern ausgeführt werden!"},
    {"CatenateString", "CATENATE(\"a\", 1)", {}, {}, "Diese Funktion benötigt ein Array als Parameter!"},
    {"LaminateEqual", "LAMINATE(VECTOR(1, 2), VECTOR(3, 4))", {1, 2, 3, 4}, {2, 2}, nullptr},
    {"LaminateOnto", "LAMINATE(LAMINATE(VECTOR(1, 2), VECTOR(3, 4)), VECTOR(5, 6))", {1, 2, 3, 4, 5, 6}, {3, 2},
     nullptr},
    {"LaminateBefore", "LAMINATE(VECTOR(0, 0), LAMINATE(VECTOR(1, 2), VECTOR(3, 4)))", {0, 0, 1, 2, 3, 4}, {3, 2},
     nullptr},
    {"LaminateMismatch", "LAMINATE(VECTOR(1, 2), VECTOR(1, 2, 3))", {}, {},
     "Die Datenfelder können nicht aneinandergefügt werden!"},
    {"LaminateNumber", "LAMINATE(1, VECTOR(1))", {}, {}, "Diese Funktion benötigt ein Array als Parameter!"},
    {"RotateRight", "ROTATE(VECTOR(1, 2, 3, 4, 5), 2)", {4, 5, 1, 2, 3}, {5}, nullptr},
    {"RotateShift", "ROTATE(VECTOR(1, 2, 3, 4, 5), 2, 0)", {0, 0, 1, 2, 3}, {5}, nullptr},
    {"RotateLeftFill", "ROTATE(VECTOR(1, 2, 3, 4, 5), -1, 9)", {2, 3, 4, 5, 9}, {5}, nullptr},
    {"RotateBeyondFill", "ROTATE(VECTOR(1, 2, 3, 4, 5), 7, 0)", {0, 0, 0, 0, 0}, {5}, nullptr},
    {"RotateRows", "ROTATE(TRANS(MATRIX(2, 1, 2, 3, 4)), 1, 0)", {0, 0, 4, 3}, {2, 2}, nullptr},
    {"Trans", "TRANS(MATRIX(3, 1, 2, 3, 4, 5, 6))", {1, 2, 3, 4, 5, 6}, {2, 3}, nullptr},
    {"TransOfVector", "TRANS(VECTOR(1, 2))", {}, {}, "Ungültige Array-Dimension"},
    {"IndexVector", "INDEX(VECTOR(5, 5, 5))", {0, 1, 2}, {3}, nullptr},
    {"IndexDimension0", "INDEX(MATRIX(2, 1, 2, 3, 4, 5, 6), 0)", {0, 0, 0, 1, 1, 1}, {2, 3}, nullptr},
    {"IndexDimension1", "INDEX(MATRIX(2, 1, 2, 3, 4, 5, 6), 1)", {0, 1, 2, 0, 1, 2}, {2, 3}, nullptr},
    {"IndexBadDimension", "INDEX(VECTOR(1, 2), 1)", {}, {}, "Ungültige Dimensionsangabe!"},
};
INSTANTIATE_TEST_SUITE_P(Build, CmdArrayBuilding, testing::ValuesIn(kBuild), CaseName);

// The number after the array selects a class of values: 0 takes NaN, 7 the non-zero numbers, 9 the
// negative ones, 12 each occurrence of the maximum. NaN does not count as non-zero, so VECTOR(0,
// 5, 0/0, -1) with 7 gives {1, 3}. REPLACE without a new value closes a gap with the mean of its
// neighbours, (1 + 4) / 2 = 2.5, or with the following value when the gap is at the start.
const ArrayCase kClasses[] = {
    {"IndicesNonZero", "INDICES(VECTOR(0, 5, 0/0, -1), 7)", {1, 3}, {2}, nullptr},
    {"IndicesNaN", "INDICES(VECTOR(0, 0/0, 0/0), 0)", {1, 2}, {2}, nullptr},
    {"IndicesMaximum", "INDICES(VECTOR(3, 1, 3), 12)", {0, 2}, {2}, nullptr},
    {"IndicesNone", "INDICES(VECTOR(1, 2), 0)", {}, {}, nullptr},
    {"IndicesBadSelector", "INDICES(VECTOR(1), 14)", {}, {}, "Ungültiger Wertebereich!"},
    {"IndicesOfMatrix", "INDICES(MATRIX(2, 1, 2, 3, 4), 1)", {}, {},
     "Diese Funktion benötigt ein eindimensionales Array als Parameter!"},
    {"TrueIdx", "TRUEIDX(VECTOR(0, 2, 0/0, 3))", {1, 3}, {2}, nullptr},
    {"ValidIdx", "VALIDIDX(VECTOR(1, 1/0, 0/0, 3))", {0, 3}, {2}, nullptr},
    {"TrueIdxSourcePlain", "TRUEIDX(VECTOR(1), VECTOR(1))", {}, {}, "OO-Notation erwartet!"},
    {"ReplaceGapsMean", "REPLACE(VECTOR(1, 0/0, 0/0, 4), 0)", {1, 2.5, 2.5, 4}, {4}, nullptr},
    {"ReplaceGapAtStart", "REPLACE(VECTOR(0/0, 2, 3), 0)", {2, 2, 3}, {3}, nullptr},
    {"ReplaceWithValue", "REPLACE(VECTOR(-1, 2, -3), 9, 0)", {0, 2, 0}, {3}, nullptr},
    {"ReplaceFourthArgument", "REPLACE(VECTOR(1), 0, 1, 2)", {}, {}, "Zu viele Parameter!"},
    {"ReplaceNumber", "REPLACE(3, 0, 1)", {}, {}, "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!"},
};
INSTANTIATE_TEST_SUITE_P(Classes, CmdArrayBuilding, testing::ValuesIn(kClasses), CaseName);

class CmdArrayObjects : public testing::Test {
protected:
    CmdArrayObjects() : sets(1) { context.SetDataSets(&sets); }
    // Runs before the members are destroyed, so the clean-up happens while sets and context still
    // exist.
    ~CmdArrayObjects() override { CmdClearAll(); }

    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, &context); }

    TestDataSets sets;
    CmdContext context;
};

TEST_F(CmdArrayObjects, ObjectNotationChangesTheObject)
{
    ASSERT_EQ(Run("VAR A, N").error, "");
    ASSERT_EQ(Run("DIM(A, 5), A.FILL(0, 1)").error, "");
    // Two arguments spread the values evenly from first to last, here in steps of (1 - 0) / (5 -
    // 1) = 0.25. With 1 as third argument, below, the second is the step itself: 2 + 3 * i.
    EXPECT_EQ(Run("A").values, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    ASSERT_EQ(Run("A.FILL(2, 3, 1)").error, "");
    EXPECT_EQ(Run("A").values, (std::vector<double>{2, 5, 8, 11, 14}));
    ASSERT_EQ(Run("A.ROTATE(-1, 9)").error, "");
    EXPECT_EQ(Run("A").values, (std::vector<double>{5, 8, 11, 14, 9}));
    ASSERT_EQ(Run("A.CATENATE(1)").error, "");
    EXPECT_EQ(Run("A").counts, (std::vector<int32_t>{6}));
    EXPECT_EQ(Run("5.CATENATE(1)").error, "syntax");
    // With one element there is no interval to spread over, and the first fill must still give 7.
    // The second, with 5 as its third argument, leaves that 7 in place.
    EXPECT_EQ(Run("DIM(N, 1), N.FILL(7, 7), N.FILL(1, 1, 5)").values, (std::vector<double>{7}));
    const std::vector<double> random = Run("DIM(A, 200), A.FILL(2, 3, -1)").values;
    ASSERT_EQ(random.size(), 200u);
    // low starts at the upper bound and high at the lower one. A value outside 2 to 3 still shows
    // up in them, and 200 equal values would fail the last check with a spread of 0.
    double low = 3, high = 2;
    for (double x : random) {
        low = std::min(low, x);
        high = std::max(high, x);
    }
    EXPECT_GE(low, 2);
    EXPECT_LE(high, 3);
    EXPECT_LT(high - low, 1.0);
    EXPECT_GT(high - low, 0.5);
}

TEST_F(CmdArrayObjects, IndicesInObjectNotationReplaceTheArray)
{
    ASSERT_EQ(Run("VAR A, T").error, "");
    ASSERT_EQ(Run("DIM(A, 4), A.FILL(-1, 1, 1)").error, "");
    // A holds {-1, 0, 1, 2}, so the non-zero positions are 0, 2 and 3. In object notation the
    // index list goes into A and the call itself yields its length.
    const CmdProgramValue n = Run("A.INDICES(7)");
    ASSERT_EQ(n.error, "");
    EXPECT_EQ(n.number, 3);
    EXPECT_EQ(Run("A").values, (std::vector<double>{0, 2, 3}));
    const CmdProgramValue t = Run("T.TRUEIDX(VECTOR(0, 4, 0, 5))");
    ASSERT_EQ(t.error, "");
    EXPECT_EQ(t.number, 2);
    EXPECT_EQ(Run("T").values, (std::vector<double>{1, 3}));
}

TEST_F(CmdArrayObjects, TransInPlaceKeepsTheVisibleRanges)
{
    ASSERT_EQ(Run("VAR M").error, "");
    ASSERT_EQ(Run("DIM(M, 2, 3), M.FILL(0, 1, 1), M.TRANS()").error, "");
    // The fill left 0 to 5 in storage order with extents {2, 3}. The element at r * 3 + c moves to
    // c * 2 + r, so the 3 from index 3 arrives at index 1.
    EXPECT_EQ(Run("M").values, (std::vector<double>{0, 3, 1, 4, 2, 5}));
    EXPECT_EQ(Run("M").counts, (std::vector<int32_t>{3, 2}));
}

TEST_F(CmdArrayObjects, CutAndHasOnADataSet)
{
    FillRamp(sets.At(0, 0), {5});
    FillRamp(sets.At(0, 1), {5});
    *reinterpret_cast<double*>(sets.At(0, 1).Elem1D(3)) = NAN;
    const int32_t row = CmdDeclareVariable("DSET", CmdValueKind::NumberRef);
    CmdSymbolTable::Global().Row(row).value.SetDataSet(0);
    const CmdProgramValue has = Run("DSET.HAS(0)");
    ASSERT_EQ(has.error, "");
    EXPECT_EQ(has.number, 1);
    ASSERT_EQ(Run("DSET.CUT(0)").error, "");
    // Index 3 is NaN in the second array alone, yet both lose it: the finite 3 here goes too, so
    // that the two stay aligned.
    EXPECT_EQ(ValuesOf(sets.At(0, 0)), (std::vector<double>{0, 1, 2, 4}));
    EXPECT_EQ(ValuesOf(sets.At(0, 1)), (std::vector<double>{0, 1, 2, 4}));
    EXPECT_TRUE(sets.Marked(0));
    EXPECT_EQ(Run("DSET.HAS(0)").number, 0);
    EXPECT_EQ(Run("VECTOR(1, 2).HAS(0)").number, 0);
    EXPECT_EQ(Run("\"x\".HAS(0)").error, "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!");
    EXPECT_EQ(Run("VECTOR(1, DSET)").error, "Diese Funktion benötigt ein Array als Parameter!");
}

TEST_F(CmdArrayObjects, CutOnAMatrixSetDropsTheSlices)
{
    FillRamp(sets.At(0, 0), {3});
    FillRamp(sets.At(0, 1), {2});
    FillRamp(sets.At(0, 2), {3, 2});
    *reinterpret_cast<double*>(sets.At(0, 0).Elem1D(1)) = NAN;
    const int32_t row = CmdDeclareVariable("DSET", CmdValueKind::NumberRef);
    CmdSymbolTable::Global().Row(row).value.SetDataSet(0);
    ASSERT_EQ(Run("DSET.CUT(0)").error, "");
    EXPECT_EQ(ValuesOf(sets.At(0, 0)), (std::vector<double>{0, 2}));
    EXPECT_EQ(ValuesOf(sets.At(0, 1)), (std::vector<double>{0, 1}));
    // The NaN at index 1 of the first array takes slice 1 of the {3, 2} matrix with it, storage
    // places 2 and 3. The second array belongs to the other dimension and keeps both values.
    EXPECT_EQ(ValuesOf(sets.At(0, 2)), (std::vector<double>{0, 1, 4, 5}));
    ASSERT_EQ(Run("DSET.REPLACE(12, -1)").error, "");
    EXPECT_EQ(ValuesOf(sets.At(0, 2)), (std::vector<double>{0, 1, 4, -1}));
    EXPECT_EQ(ValuesOf(sets.At(0, 0)), (std::vector<double>{0, -1}));
}

TEST_F(CmdArrayObjects, ReplaceOnANumberVariable)
{
    ASSERT_EQ(Run("VAR XV").error, "");
    ASSERT_EQ(Run("XV += 0/0, XV.REPLACE(0, 4)").error, "");
    EXPECT_EQ(Run("XV").number, 4);
    // The 4 is not NaN, so selector 0 finds nothing to replace.
    EXPECT_EQ(Run("XV.REPLACE(0, 5), XV").number, 4);
    EXPECT_EQ(Run("XV.REPLACE(1)").error, "Zu wenige Parameter!");
    EXPECT_EQ(Run("XV.CATENATE(1)").error, "OO-Notation mit Skalar nicht möglich!");
    EXPECT_EQ(Run("\"s\".TRUEIDX(VECTOR(1))").error, "Indexfelder können nur Arrayvariablen zugewiesen werden!");
    // A number variable becomes the array variable of the index list.
    const CmdProgramValue n = Run("XV.VALIDIDX(VECTOR(0/0, 1, 2))");
    ASSERT_EQ(n.error, "");
    EXPECT_EQ(n.number, 2);
    EXPECT_EQ(Run("XV").values, (std::vector<double>{1, 2}));
}

}  // namespace

}  // namespace ORV_UNITY_ID
