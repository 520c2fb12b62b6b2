/*
 * Tests how two arrays are walked together when the second may have fewer dimensions. The leading
 * cursor hands out runs along the innermost dimension and moves its partner with it; dimensions
 * are matched from the last one backwards, and a partner without a leading dimension repeats its
 * elements. Some tests drive the cursors directly, others go through ApplyPairFn, which calls a
 * function for each pair of elements.
 */
#include "base/ArryBroadcastIter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"

namespace ORV_UNITY_ID {

namespace {

Arry MakeInts(std::vector<int32_t> ext, int first = 0)
{
    Arry a;
    a.InitN(ArryElemType::Int, static_cast<int>(ext.size()), ext.data());
    for (uint64_t i = 0; i < a.GetElemCount(); ++i)
        reinterpret_cast<int32_t*>(a.Data())[i] = first + static_cast<int32_t>(i);
    return a;
}

// The callback does nothing, so only the check of the operands matters. -1 means that no ArryError
// was thrown.
int ShapeErrorValue(Arry& a, const Arry& b)
{
    try {
        a.ApplyPairFn([](void*, void*) {}, b);
    } catch (const ArryError& e) {
        EXPECT_EQ(e.ErrorCode(), ArryErrorCode::ShapeMismatch);
        return e.Value();
    }
    return -1;
}

}  // namespace

TEST(ArryBroadcastIter, RowVectorRepeatsOverLeadingDimension)
{
    Arry a = MakeInts({4, 5});
    Arry b = MakeInts({5}, 100);
    // Order matters: the shapes are checked first, and the partner is set up from a leading cursor
    // that is already initialised.
    ArryBroadcastIter::CheckShapes(a, b);
    ArryBroadcastIter wa, wb;
    wa.Init(a);
    wb.InitPartner(b, wa);
    int runs = 0;
    while (wa.Next(&wb)) {
        EXPECT_EQ(wa.RunCount(), 5u);
        EXPECT_EQ(wb.Run(), b.Data());  // the same five elements every time
        EXPECT_EQ(*reinterpret_cast<int32_t*>(wa.Run()), 5 * runs);
        ++runs;
    }
    EXPECT_EQ(runs, 4);
    EXPECT_FALSE(wa.Next(&wb));

    a.ApplyPairFn([](void* x, void* y) { *static_cast<int32_t*>(x) += *static_cast<int32_t*>(y); }, b);
    const int32_t* p = reinterpret_cast<const int32_t*>(a.Data());
    EXPECT_EQ(p[0], 100);
    // The last element, 19, is paired with b's last, 104.
    EXPECT_EQ(p[19], 19 + 104);
}

TEST(ArryBroadcastIter, MismatchedShapesGiveShapeError)
{
    Arry a = MakeInts({4, 5});
    Arry column = MakeInts({4});
    EXPECT_EQ(ShapeErrorValue(a, column), 2);  // a's dimension 1 (5) against 4
    Arry deeper = MakeInts({2, 4, 5});
    EXPECT_EQ(ShapeErrorValue(a, deeper), 3);  // b's rank exceeds a's
    Arry empty;
    // Unlike BinaryOp, which ignores an empty operand, ApplyPairFn refuses it, with value 0.
    EXPECT_EQ(ShapeErrorValue(a, empty), 0);
    Arry c;
    c.Init1D(ArryElemType::Complex, 5);
    // Written out because ShapeErrorValue expects ShapeMismatch; five elements fit a's last
    // dimension, so the type alone is refused here.
    try {
        a.ApplyPairFn([](void*, void*) {}, c);
        ADD_FAILURE();
    } catch (const ArryError& e) {
        EXPECT_EQ(e.ErrorCode(), ArryErrorCode::BadType);
        EXPECT_EQ(e.Value(), 6);
    }
}

TEST(ArryBroadcastIter, WalksViewRowMajorWithPartnerByTrailingIndices)
{
    // a: 3 x 4 x 2 fixed and narrowed to 3 x 2; b: 3 x 2, paired element by element.
    Arry a = MakeInts({3, 4, 2});
    a.FixIndex(1, 2);                // innermost record fixed at 1: rank 2, 3 x 4
    a.NarrowDimArgs(1, 2, 2, 1);     // columns 1, 3
    Arry b = MakeInts({3, 2}, 100);
    a.ApplyPairFn(
        [](void* x, void* y) {
            *static_cast<int32_t*>(x) = *static_cast<int32_t*>(x) * 1000 + *static_cast<int32_t*>(y);
        },
        b);
    // a(i, j) = element (i, 1 + 2j, 1) = 8i + 2(1 + 2j) + 1; b(i, j) = 100 + 2i + j.
    const int32_t* p = reinterpret_cast<const int32_t*>(a.Data());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            // For i = 1, j = 1 the flat index is 8 + 6 + 1 = 15, and that element becomes 15 *
            // 1000 + 103 = 15103.
            const int flat = 8 * i + 2 * (1 + 2 * j) + 1;
            EXPECT_EQ(p[flat], flat * 1000 + 100 + 2 * i + j);
        }
    EXPECT_EQ(p[0], 0);  // invisible elements untouched
}

TEST(ArryBroadcastIter, OuterIndicesFollowTheWalk)
{
    Arry a = MakeInts({2, 3, 4});
    ArryBroadcastIter w;
    w.Init(a);
    std::vector<std::pair<uint32_t, uint32_t>> idx;
    while (w.Next())
        idx.emplace_back(w.Index(0), w.Index(1));
    ASSERT_EQ(idx.size(), 6u);
    // Six runs of four elements, the second index moving fastest: run 4 is 1 * 3 + 1, hence (1,
    // 1).
    EXPECT_EQ(idx[4], (std::pair<uint32_t, uint32_t>{1, 1}));
    // Counts the dimensions outside the run, not the number of runs.
    EXPECT_EQ(w.OuterCount(), 2);
    Arry empty;
    w.Init(empty);
    EXPECT_FALSE(w.Next());
}

}  // namespace ORV_UNITY_ID
