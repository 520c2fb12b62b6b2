// SORTED, SORTIDX, SORT, SORTREV, SORTBYINDEX and REV: values, companions
// carried along, element types kept and the refusals of shapes that do not
// fit.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "CmdCaseTable.h"

namespace ORV_UNITY_ID {

namespace {

// Supplies one data set, reached as X1 and Y1, and a group of script arrays that the tests declare
// on demand. Sorting as a method changes arrays in place, so the destructor clears the script
// variables after each test and the next one starts from fresh contents.
class CmdSortingTest : public testing::Test {
protected:
    CmdSortingTest() : sets(1) { context.SetDataSets(&sets); }
    ~CmdSortingTest() override { CmdClearAll(); }

    // Passing the context is what lets programs name the data set's columns; script variables such
    // as AV are found without it.
    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, &context); }
    // AV 3, 1, 2; BV 30, 10, 20; three vectors VV, WV, UV; MX 2 x 3 and GX
    // 3 x 2 holding 0..5 row by row; KV 2, 1.
    void Declare()
    {
        CmdSetArrayVariable("AV", {3, 1, 2});
        CmdSetArrayVariable("BV", {30, 10, 20});
        CmdSetArrayVariable("VV", {2, 3, 1});
        CmdSetArrayVariable("WV", {5, 6, 4});
        CmdSetArrayVariable("UV", {8, 9, 7});
        CmdSetArrayVariable("MX", {0, 1, 2, 3, 4, 5}, {2, 3});
        CmdSetArrayVariable("GX", {0, 1, 2, 3, 4, 5}, {3, 2});
        CmdSetArrayVariable("KV", {2, 1});
        CmdSetArrayVariable("TV", {10, 20, 30});
        // Three dimensions, needed for the case in which SORTBYINDEX accepts only vectors and
        // matrices.
        CmdSetArrayVariable("CU", {0, 1, 2, 3, 4, 5, 6, 7}, {2, 2, 2});
    }

    TestDataSets sets;
    CmdContext context;
};

// The base class already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CmdSorting : public CmdSortingTest, public testing::WithParamInterface<CmdCase> {};

TEST_P(CmdSorting, GiveTheirValue)
{
    // Declared anew for each row, because many programs reorder these arrays and the expected
    // values assume the original contents.
    Declare();
    CmdCheckCase(GetParam(), Run(GetParam().program));
}

// The keys 3, 1, 2 in AV give the order 1, 2, 0, which is then applied to the companions. With
// (MX, 1) it moves columns, so the row 0, 1, 2 becomes 1, 2, 0. With (KV, GX) AV orders the rows
// of GX and KV its columns: 2, 3 comes first and is turned to 3, 2. A matrix companion needs the
// second argument, even if left empty as in (MX, ), which means dimension 0. SORTBYINDEX rounds
// and limits its indices: 1.5, -4, 99 become 2, 0, 2.
const CmdCase kSorting[] = {
    {"SortIdx", "SORTIDX(VECTOR(30, 10, 20))", 0, {1, 2, 0}, {3}, nullptr},
    {"SortIdxDescending", "SORTIDX(VECTOR(30, 10, 20), 0)", 0, {0, 2, 1}, {3}, nullptr},
    {"Sorted", "SORTED(VECTOR(3, -1, 2, 8))", 0, {-1, 2, 3, 8}, {4}, nullptr},
    {"SortedDescending", "SORTED(VECTOR(3, -1, 2, 8), 0)", 0, {8, 3, 2, -1}, {4}, nullptr},
    {"SortedOneElement", "SORTED(VECTOR(5))", 0, {5}, {1}, nullptr},
    {"SortedKeepsArgument", "SORTED(AV), AV", 0, {3, 1, 2}, {3}, nullptr},
    {"SortedMatrix", "SORTED(MX)", 0, {}, {}, "Diese Funktion benötigt ein eindimensionales Array als Parameter!"},
    {"SortedNumber", "SORTED(3)", 0, {}, {}, "Diese Funktion benötigt ein Array als Parameter!"},
    {"SortInPlace", "AV.SORT(), AV", 0, {1, 2, 3}, {3}, nullptr},
    {"SortWithCompanion", "AV.SORT(BV), BV", 0, {10, 20, 30}, {3}, nullptr},
    {"SortRevKey", "AV.SORTREV(BV)", 0, {3, 2, 1}, {3}, nullptr},
    {"SortRevCompanion", "AV.SORTREV(BV), BV", 0, {30, 20, 10}, {3}, nullptr},
    {"SortThreeVectors", "VV.SORT(WV, UV), UV", 0, {7, 8, 9}, {3}, nullptr},
    {"SortThreeVectorsMiddle", "VV.SORT(WV, UV), WV", 0, {4, 5, 6}, {3}, nullptr},
    {"SortMatrixRows", "KV.SORT(MX, 0), MX", 0, {3, 4, 5, 0, 1, 2}, {2, 3}, nullptr},
    {"SortMatrixColumns", "AV.SORT(MX, 1), MX", 0, {1, 2, 0, 4, 5, 3}, {2, 3}, nullptr},
    {"SortMatrixDefaultDim", "KV.SORT(MX, ), MX", 0, {3, 4, 5, 0, 1, 2}, {2, 3}, nullptr},
    {"SortGrid", "AV.SORT(KV, GX), GX", 0, {3, 2, 5, 4, 1, 0}, {3, 2}, nullptr},
    {"SortGridAxis", "AV.SORT(KV, GX), KV", 0, {1, 2}, {2}, nullptr},
    {"SortBadDim", "KV.SORT(MX, 2)", 0, {}, {}, "Ungültige Dimensionsangabe!"},
    {"SortMatrixCompanionOfVector", "KV.SORT(VECTOR(1, 2), )", 0, {}, {}, "Ungeeignet dimensioniertes Array!"},
    {"SortCompanionMatrix", "KV.SORT(MX)", 0, {}, {}, "Ungeeignet dimensioniertes Array!"},
    {"SortCompanionTooShort", "AV.SORT(KV)", 0, {}, {}, "Ungeeignet dimensioniertes Array!"},
    {"SortMatrixCountMismatch", "AV.SORT(MX, 0)", 0, {}, {}, "Ungeeignet dimensioniertes Array!"},
    {"SortGridMismatch", "AV.SORT(BV, GX)", 0, {}, {}, "Ungeeignet dimensioniertes Array!"},
    {"SortMatrixKey", "MX.SORT()", 0, {}, {}, "Ungeeignet dimensioniertes Array!"},
    {"SortTooMany", "AV.SORT(AV, AV, AV)", 0, {}, {}, "Zu viele Parameter!"},
    {"SortByIndex", "TV.SORTBYINDEX(VECTOR(2, 0, 1))", 0, {30, 10, 20}, {3}, nullptr},
    {"SortByIndexRoundsAndClamps", "TV.SORTBYINDEX(VECTOR(1.5, -4, 99))", 0, {30, 10, 30}, {3}, nullptr},
    {"SortByIndexRows", "MX.SORTBYINDEX(VECTOR(2, 0, 1), 1)", 0, {2, 0, 1, 5, 3, 4}, {2, 3}, nullptr},
    {"SortByIndexColumns", "MX.SORTBYINDEX(VECTOR(1, 0))", 0, {3, 4, 5, 0, 1, 2}, {2, 3}, nullptr},
    {"SortByIndexKeepsTheChange", "MX.SORTBYINDEX(VECTOR(1, 0)), MX", 0, {3, 4, 5, 0, 1, 2}, {2, 3}, nullptr},
    {"SortByIndexShort", "TV.SORTBYINDEX(VECTOR(1, 0))", 0, {}, {}, "Nur passende Indexfelder sind erlaubt!"},
    {"SortByIndexCube", "CU.SORTBYINDEX(VECTOR(1, 0))", 0, {}, {},
     "Nur 1D- oder 2D  Felder können sortiert werden!"},
    {"SortByIndexBadDim", "KV.SORTBYINDEX(VECTOR(1, 0), 1)", 0, {}, {}, "Ungültige Dimensionsangabe!"},
    {"RevVector", "REV(VECTOR(1, 2, 3))", 0, {3, 2, 1}, {3}, nullptr},
    {"RevRows", "REV(MX, 1)", 0, {2, 1, 0, 5, 4, 3}, {2, 3}, nullptr},
    {"RevExchangesRows", "REV(MX)", 0, {3, 4, 5, 0, 1, 2}, {2, 3}, nullptr},
    {"RevSingleDim", "REV(SLICE(GX, 1, 0), 0)", 0, {4, 2, 0}, {3}, nullptr},
    {"RevPlainKeepsArgument", "REV(KV), KV", 0, {2, 1}, {2}, nullptr},
    {"RevObject", "KV.REV(), KV", 0, {1, 2}, {2}, nullptr},
    {"RevObjectTemp", "VECTOR(1, 2).REV()", 0, {}, {}, "Diese Funktion benötigt ein statisches Array!"},
    {"RevBadDim", "REV(VECTOR(1, 2), 1)", 0, {}, {}, "Ungültige Dimensionsangabe!"},
};
INSTANTIATE_TEST_SUITE_P(Table, CmdSorting, testing::ValuesIn(kSorting), CmdCaseName);

TEST_F(CmdSortingTest, SortedKeepsTheElementTypeAndSortIdxGivesDoubles)
{
    Arry& x = sets.At(0, 0);
    const int32_t values[] = {7, -2, 5};
    x.Init1D(ArryElemType::Int, 3);
    std::memcpy(x.Data(), values, sizeof values);
    const CmdProgramValue sorted = Run("SORTED(X1)");
    ASSERT_EQ(sorted.error, "");
    // Sorting moves the elements in their own type, so an Int column must not come back as Double.
    EXPECT_EQ(sorted.elemType, ArryElemType::Int);
    EXPECT_EQ(sorted.values, (std::vector<double>{-2, 5, 7}));
    const CmdProgramValue order = Run("SORTIDX(X1)");
    EXPECT_EQ(order.elemType, ArryElemType::Double);
    // Positions refer to the unsorted column 7, -2, 5: the smallest is at 1, then 5 at 2 and 7 at
    // 0.
    EXPECT_EQ(order.values, (std::vector<double>{1, 2, 0}));
}

// Shapes have to be checked before anything is moved. If the key were sorted first and the
// companion refused afterwards, the two would no longer belong together.
TEST_F(CmdSortingTest, RefusedCompanionsLeaveEveryArrayAsItWas)
{
    Declare();
    EXPECT_EQ(Run("AV.SORT(KV)").error, "Ungeeignet dimensioniertes Array!");
    // Dimension 0 of MX has two rows against three keys; along dimension 1 the same pair would
    // fit.
    EXPECT_EQ(Run("AV.SORT(MX, 0)").error, "Ungeeignet dimensioniertes Array!");
    EXPECT_EQ(CmdArrayVariable("AV"), (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(CmdArrayVariable("KV"), (std::vector<double>{2, 1}));
    EXPECT_EQ(CmdArrayVariable("MX"), (std::vector<double>{0, 1, 2, 3, 4, 5}));
}

TEST_F(CmdSortingTest, SortOfADataSetColumnMarksTheSet)
{
    sets.At(0, 0).Init1D(ArryElemType::Double, 3);
    sets.At(0, 1).Init1D(ArryElemType::Double, 3);
    const double x[] = {3, 1, 2}, y[] = {30, 10, 20};
    std::memcpy(sets.At(0, 0).Data(), x, sizeof x);
    std::memcpy(sets.At(0, 1).Data(), y, sizeof y);
    // Called on a data set column, SORT works on the stored data itself, and Y1 follows the order
    // of X1 although its own values are not the key.
    ASSERT_EQ(Run("X1.SORT(Y1)").error, "");
    EXPECT_EQ(ValuesOf(sets.At(0, 0)), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(ValuesOf(sets.At(0, 1)), (std::vector<double>{10, 20, 30}));
    // The change has to be reported to the data set port, not just made in the column's memory.
    EXPECT_TRUE(sets.Marked(0));
}

TEST_F(CmdSortingTest, SortedMatchesStdSortOnRandomData)
{
    Arry& x = sets.At(0, 0);
    x.Init1D(ArryElemType::Double, 1000);
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1e3, 1e3);
    auto* p = reinterpret_cast<double*>(x.Data());
    for (int i = 0; i < 1000; ++i)
        p[i] = u(rng);
    // A copy is sorted, leaving X1 in random order for the three programs that follow.
    std::vector<double> expected(p, p + 1000);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Run("SORTED(X1)").values, expected);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(Run("SORTED(X1, 0)").values, expected);
    const std::vector<double> order = Run("SORTIDX(X1)").values;
    // The loop below reads pairs by position, so the length is settled first.
    ASSERT_EQ(order.size(), 1000u);
    // Following the returned positions through the unsorted data must give ascending values. Equal
    // neighbours are allowed, so the check does not depend on how ties are ordered.
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LE(p[size_t(order[i - 1])], p[size_t(order[i])]);
}

}  // namespace

}  // namespace ORV_UNITY_ID
