/*
 * Checks how views over an array block are narrowed, fixed, moved and released, and what the shape
 * queries then report. Narrowing limits a dimension to a start, count and step, while fixing an
 * index takes the dimension out of the visible rank but keeps its record. Dimension numbers
 * therefore shift after a fix, and several tests rely on that. The rest covers shape comparison
 * aligned at the innermost dimension and transposition, which replaces the block by a compact one.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/Errors.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// Each element equals its own index, so the values seen through a view name the block positions it
// selects.
Arry MakeRamp1D(int n)
{
    Arry a;
    a.Init1D(ArryElemType::Int, n);
    for (int i = 0; i < n; ++i)
        reinterpret_cast<int32_t*>(a.Data())[i] = i;
    return a;
}

// Needs an Int array of visible rank 1; Elem1D applies the start, step and any fixed offset, so
// the result follows the view rather than the block.
std::vector<int32_t> Visible1D(const Arry& a)
{
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < a.GetDimSize(0); ++i)
        out.push_back(*reinterpret_cast<int32_t*>(a.Elem1D(i)));
    return out;
}

// The elements are not set here; a test that reads values has to fill them first.
Arry MakeShape(std::vector<int32_t> ext)
{
    Arry a;
    a.InitN(ArryElemType::Char, static_cast<int>(ext.size()), ext.data());
    return a;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture and get the array as
// their argument. The result is -1 when nothing is raised, and exceptions of other types pass
// through.
int ErrorCodeOf(void (*fn)(Arry&), Arry& a)
{
    try {
        fn(a);
    } catch (const ArryError& e) {
        return static_cast<int>(e.ErrorCode());
    }
    return -1;
}

}  // namespace

TEST(ArryViews, NarrowIsRelativeToCurrentView)
{
    Arry a = MakeRamp1D(10);
    // The oversized count is cut to what fits: 2, 5, 8 out of ten elements.
    a.NarrowDim(SubFieldRange{2, 0xFFFFFFFFu, 3}, 0);
    EXPECT_EQ(Visible1D(a), (std::vector<int32_t>{2, 5, 8}));
    EXPECT_EQ(a.GetDimRecord(0).step, 3u);
    // Start 1 counts in the current view, so it lands on element 5; the step 1 is multiplied by
    // the existing 3, and of the five requested elements two remain.
    a.NarrowDim(SubFieldRange{1, 5, 1}, 0);
    EXPECT_EQ(Visible1D(a), (std::vector<int32_t>{5, 8}));
    EXPECT_TRUE(a.IsDimNarrowed(0));
    a.ResetDims();
    EXPECT_EQ(a.GetDimSize(0), 10u);
}

TEST(ArryViews, SetRangeIsAbsoluteAndClamped)
{
    Arry a = MakeRamp1D(10);
    a.NarrowDimArgs(4, 2, 1, 0);
    // The range ignores the current view of elements 4 and 5. Start 12 is clamped to the last
    // index 9, which leaves room for one element.
    EXPECT_EQ(a.SetDimRangeArgs(12, 5, 1, 0), 1u);
    EXPECT_EQ(a.GetDimRecord(0).start, 9u);
    EXPECT_EQ(a.SetDimRangeArgs(1, 100, 4, 0), 3u);
    EXPECT_EQ(Visible1D(a), (std::vector<int32_t>{1, 5, 9}));
}

TEST(ArryViews, ZeroCountOrStepIsRefused)
{
    Arry a = MakeRamp1D(10);
    EXPECT_EQ(ErrorCodeOf([](Arry& x) { x.NarrowDimArgs(0, 0, 1, 0); }, a), 4);
    EXPECT_EQ(ErrorCodeOf([](Arry& x) { x.SetDimRangeArgs(0, 3, 0, 0); }, a), 4);
    EXPECT_EQ(ErrorCodeOf([](Arry& x) { x.NarrowDimArgs(0, 1, 1, 1); }, a), 2);
    SubFieldRange bad[1] = {{0, 0, 1}};
    EXPECT_THROW(a.NarrowDims(bad), ArryError);
    // In a list, a zero count together with a zero step means that the dimension is skipped,
    // whatever its start. A zero count with step 1, as in the entry above, is an error.
    SubFieldRange skip[1] = {{3, 0, 0}};
    a.NarrowDims(skip);
    EXPECT_EQ(a.GetDimSize(0), 10u);
}

TEST(ArryViews, FixIndexLeavesRowView)
{
    Arry a;
    int32_t ext[2] = {3, 4};
    a.InitN(ArryElemType::Int, 2, ext);
    for (int i = 0; i < 12; ++i)
        reinterpret_cast<int32_t*>(a.Data())[i] = i;
    a.FixIndex(2, 0);
    EXPECT_EQ(a.Rank(), 1);
    EXPECT_EQ(a.GetFixedDimCount(), 1);
    EXPECT_EQ(Visible1D(a), (std::vector<int32_t>{8, 9, 10, 11}));
    // The column dimension is now dimension 0 and the only visible one, and fixing it too is
    // refused.
    EXPECT_EQ(ErrorCodeOf([](Arry& x) { x.FixIndex(0, 0); }, a), 2);

    EXPECT_FALSE(a.MoveFixedIndex(+1, 0, true));  // already at the last row
    EXPECT_EQ(Visible1D(a), (std::vector<int32_t>{8, 9, 10, 11}));
    EXPECT_TRUE(a.MoveFixedIndex(-2, 0, true));
    EXPECT_EQ(Visible1D(a), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_FALSE(a.MoveFixedIndex(1, 1, true));  // an active record does not move

    // The result is the visible rank once all records are active again.
    EXPECT_EQ(a.UnfixAll(), 2);
    EXPECT_EQ(a.GetElemCount(), 12u);
}

TEST(ArryViews, FixIndexChecksIndexAgainstView)
{
    Arry a;
    int32_t ext[2] = {6, 4};
    a.InitN(ArryElemType::Int, 2, ext);
    a.NarrowDimArgs(1, 0xFFFFFFFFu, 2, 0);  // rows 1, 3, 5
    EXPECT_EQ(ErrorCodeOf([](Arry& x) { x.FixIndex(3, 0); }, a), 1);
    a.FixIndex(2, 0);  // row 5
    // Visible index 2 is row 1 + 2 * 2 = 5, and a row takes 4 * 4 = 16 bytes. The field holds the
    // byte offset plus 1, so 81 here, and FixedVisibleIndex turns it back into 2.
    EXPECT_EQ(a.Records()[0].fixed, 5u * 16 + 1);
    EXPECT_EQ(a.Records()[0].FixedVisibleIndex(), 2);
}

TEST(ArryViews, SetFixedIndicesRawAndByDimension)
{
    Arry a = MakeShape({2, 3, 4});
    // An entry of -1 leaves its dimension active, so only the middle one, of extent 3, stays
    // visible.
    int32_t byDim[3] = {1, -1, 2};
    a.SetFixedIndices(byDim, false);
    EXPECT_EQ(a.Rank(), 1);
    EXPECT_EQ(a.GetDimSize(0), 3u);
    int32_t raw[3] = {-1, 0, -1};
    a.SetFixedIndices(raw, true);  // frees records 0 and 2, fixes record 1
    EXPECT_EQ(a.Rank(), 2);
    EXPECT_FALSE(a.Records()[0].IsFixed());
    EXPECT_TRUE(a.Records()[1].IsFixed());
    int32_t ext[3];
    // The extents keep one slot per record, with -1 in place of a fixed one, so positions still
    // match the records.
    a.GetActiveExtents(ext);
    EXPECT_EQ(ext[0], 2);
    EXPECT_EQ(ext[1], -1);
    EXPECT_EQ(ext[2], 4);
}

TEST(ArryViews, GetRecordCountsByActiveDimensions)
{
    Arry a = MakeShape({2, 3, 4});
    // Active dimensions are now records 0 and 2. An index above 0 without the raw flag gives the
    // record right after the preceding active dimension, fixed or not, so index 1 is record 1 and
    // index 2 would be a record 3.
    a.FixIndex(0, 1);  // record 1 fixed
    EXPECT_EQ(&a.GetRecord(0, false), &a.Records()[0]);
    EXPECT_EQ(&a.GetRecord(1, false), &a.Records()[1]);  // behind active dimension 0
    EXPECT_THROW(a.GetRecord(2, false), ArryError);  // nothing behind the last record
    EXPECT_THROW(a.GetRecord(3, false), ArryError);
    EXPECT_THROW(a.GetRecord(3, true), ArryError);
}

// The expected codes are 0 for equal shapes, 1 when a has extra outer dimensions, 2 when b has
// them, 3 when only the innermost extents differ, and -1 for other mismatches.
struct ShapeCase {
    std::vector<int32_t> a, b;
    int expected;
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    const char* sep = "";
    for (int32_t e : c.a)
        *os << std::exchange(sep, "x") << e;
    *os << " with ";
    // Without this reset the second list would start with a separator, as in "4x5 with x4x5".
    sep = "";
    for (int32_t e : c.b)
        *os << std::exchange(sep, "x") << e;
}

class ArryCompareShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ArryCompareShape, AlignsAtInnermostDimension)
{
    Arry a = MakeShape(GetParam().a);
    Arry b = MakeShape(GetParam().b);
    EXPECT_EQ(a.CompareShape(b), GetParam().expected);
    EXPECT_EQ(a.SameShape(b), GetParam().expected == 0);
}

// Extra outer dimensions count only if the shared inner ones agree: 3x4x5 against 4x5 gives 1, but
// 2x4x6 against 4x7 gives -1 because 6 and 7 differ.
INSTANTIATE_TEST_SUITE_P(Table, ArryCompareShape,
                         ::testing::Values(ShapeCase{{3, 4, 5}, {4, 5}, 1}, ShapeCase{{4, 5}, {3, 4, 5}, 2},
                                           ShapeCase{{4, 5}, {4, 6}, 3}, ShapeCase{{3, 5}, {4, 5}, -1},
                                           ShapeCase{{2, 4, 6}, {4, 7}, -1}, ShapeCase{{4, 5}, {4, 5}, 0},
                                           ShapeCase{{7}, {8}, 3}),
                         PrintedCaseName());

TEST(ArryCompareShapeEmpty, RankZeroGivesMinusTwo)
{
    Arry a = MakeShape({3}), empty;
    EXPECT_EQ(a.CompareShape(empty), -2);
    EXPECT_EQ(empty.CompareShape(a), -2);
}

TEST(ArryViews, TransposeExchangesFirstTwoDimensions)
{
    Arry a;
    int32_t ext[2] = {2, 3};
    a.InitN(ArryElemType::Double, 2, ext);
    for (int i = 0; i < 6; ++i)
        reinterpret_cast<double*>(a.Data())[i] = i;  // old[i, j] = 3i + j
    Arry keep;
    // Sharing the block shows that Transpose writes its result elsewhere: afterwards a has left
    // the old block and keep is its only holder.
    keep.InitCopy(a, ArryElemType::Double, ArryCopyMode::Share);
    a.Transpose();
    ASSERT_EQ(a.GetDimSize(0), 3u);
    ASSERT_EQ(a.GetDimSize(1), 2u);
    for (uint32_t j = 0; j < 3; ++j)
        for (uint32_t i = 0; i < 2; ++i) {
            uint32_t at[2] = {j, i};
            EXPECT_EQ(*reinterpret_cast<double*>(a.ElemAddress(at, 1)), 3.0 * i + j);
        }
    EXPECT_FALSE(keep.IsShared());
    Arry one;
    one.Init1D(ArryElemType::Double, 3);
    EXPECT_EQ(ErrorCodeOf([](Arry& x) { x.Transpose(); }, one), 2);
}

TEST(ArryViews, TransposeOfStridedViewWithFixedRecord)
{
    Arry a = MakeShape({4, 2, 3});
    for (int i = 0; i < 24; ++i)
        reinterpret_cast<int8_t*>(a.Data())[i] = static_cast<int8_t>(i);
    a.FixIndex(1, 0);                        // block 1: values 6..11 as 2 x 3
    // Dimension 1 means the columns here, because fixing the block index removed the outermost
    // dimension from the count.
    a.NarrowDimArgs(0, 2, 2, 1);             // columns 0, 2
    a.Transpose();                           // 2 x 2 of {6, 8; 9, 11} transposed
    // Reading straight from the start of the block, without view addressing, proves that the
    // result is compact and carries no step or fixed offset.
    const int8_t* p = reinterpret_cast<const int8_t*>(a.Data());
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{6, 9, 8, 11}));
}

TEST(ArryViews, QueriesOfCountsAndExtents)
{
    Arry a = MakeShape({2, 3, 4});
    a.NarrowDimArgs(1, 2, 1, 2);
    a.FixIndex(1, 0);
    int32_t counts[3] = {}, extents[3] = {};
    // Counts cover the two visible dimensions as narrowed, 3 and 2, while the extents cover all
    // three records at full size, so the last one is still 4.
    EXPECT_EQ(a.GetCounts(counts), 2);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(a.GetExtents(extents), 3);
    EXPECT_EQ(extents[2], 4);
    EXPECT_EQ(a.GetElemCount(), 6u);
    EXPECT_EQ(a.GetBlockElemCount(), 24u);
    EXPECT_EQ(a.CountNarrowedDims(), 1);
    uint32_t start, count;
    // Dimension 1 is record 2 once the outermost index is fixed, hence the start of 1 set by the
    // narrowing above.
    EXPECT_EQ(a.GetDimRange(1, &start, &count), 1u);
    EXPECT_EQ(start, 1u);
    ArryShape shape;
    a.ShapeOf(shape);
    EXPECT_EQ(shape.Count(), 3);
    EXPECT_EQ(shape[0], -1);
    EXPECT_EQ(ErrorCodeOf([](Arry& x) { x.GetSize1D(); }, a), 2);
}

}  // namespace ORV_UNITY_ID
