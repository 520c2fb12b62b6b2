// Iterators over the store: walking, lookups after jumps, queries on the
// sets' flags, and the cursor's changed marks on sets that share arrays.
#include "data/DDtIterator.h"

#include <gtest/gtest.h>

#include "base/Arry.h"

namespace ORV_UNITY_ID {

namespace {

class StoreOfFour : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with null entries
        // in sets.
        ASSERT_NE(store.InsertSets(0, 4), nullptr);
        for (uint32_t i = 0; i < 4; ++i)
            sets[i] = store.GetSet(i);
    }

    DDataHead store;
    QuelmoData* sets[4] = {};
};

} // namespace

TEST_F(StoreOfFour, IteratorWalksForwardAndLooksUpAfterJumps)
{
    DDtIterator it(&store);
    EXPECT_EQ(it.StoreCount(), 4u);
    std::vector<QuelmoData*> seen;
    // Next returns null at the end and the iterator stays invalid, so further calls to Current and
    // Next keep giving null.
    for (QuelmoData* s = it.Current(); s; s = it.Next())
        seen.push_back(s);
    EXPECT_EQ(seen, std::vector<QuelmoData*>(sets, sets + 4));
    EXPECT_FALSE(it.IsValid());
    EXPECT_EQ(it.Current(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);

    // MoveTo works on an iterator that has run off the end or was sent to -1, and it goes
    // backwards as well as forwards.
    EXPECT_EQ(it.MoveTo(2), sets[2]);
    EXPECT_EQ(it.MoveTo(1), sets[1]);
    EXPECT_EQ(it.MoveTo(2), sets[2]);
    EXPECT_EQ(it.MoveTo(-1), nullptr);
    EXPECT_FALSE(it.IsValid());
    EXPECT_EQ(it.MoveTo(0), sets[0]);

    DDtIterator empty(nullptr);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.MoveTo(0), nullptr);
}

TEST_F(StoreOfFour, QueryMatchesOnlySetsWithACriterionBit)
{
    sets[1]->flags = 0x4;
    sets[2]->flags = 0x21;
    // One common bit is enough: 0x4 & 0x5 is 0x4 and 0x21 & 0x5 is 0x1. Set 0 has no flags, and
    // index 4 is past the last set, so neither matches.
    DDtQuery query(&store, 0x5);
    EXPECT_FALSE(query.Matches(0));
    EXPECT_TRUE(query.Matches(1));
    EXPECT_TRUE(query.Matches(2));
    EXPECT_FALSE(query.Matches(4));
    // A criterion of 0 has no bit in common with any flags, so even set 2 does not match.
    DDtQuery none(&store, 0);
    EXPECT_FALSE(none.Matches(2));
}

TEST_F(StoreOfFour, CursorMovesBothWays)
{
    DSetCursor cursor(store.First());
    EXPECT_EQ(cursor.MoveTo(-1), nullptr);
    EXPECT_EQ(cursor.MoveTo(3), sets[3]);
    EXPECT_EQ(cursor.MoveTo(1), sets[1]);
    EXPECT_EQ(cursor.Index(), 1);
    EXPECT_EQ(cursor.MoveTo(4), nullptr);
    EXPECT_EQ(cursor.MoveTo(2), sets[2]);
}

TEST_F(StoreOfFour, MarkSetReachesTheSetsSharingItsArrays)
{
    sets[0]->X.Init1D(ArryElemType::Double, 5);
    // Set 2 takes the storage of set 0's X, while set 3 gets an array of equal type and length
    // with storage of its own. Only the shared storage may carry the mark over.
    sets[2]->Y.Assign(sets[0]->X, ArryCopyMode::Share);
    sets[3]->Y.Init1D(ArryElemType::Double, 5);
    DSetCursor cursor(store.First());
    EXPECT_FALSE(cursor.MarkSet(4, 1));
    // With 0 as second argument the call succeeds without touching the sharing set; with 1 the
    // mark spreads to set 2.
    EXPECT_TRUE(cursor.MarkSet(0, 0));
    EXPECT_EQ(sets[2]->flags, 0u);
    EXPECT_TRUE(cursor.MarkSet(0, 1));
    EXPECT_EQ(sets[0]->flags, uint32_t(DSF_Changed));
    EXPECT_EQ(sets[1]->flags, 0u);
    EXPECT_EQ(sets[2]->flags, uint32_t(DSF_Changed));
    EXPECT_EQ(sets[3]->flags, 0u);
}

TEST_F(StoreOfFour, MarkSetsUsingFindsTheHolderOrTheSharers)
{
    sets[1]->Z.Init1D(ArryElemType::Double, 3);
    sets[3]->X.Assign(sets[1]->Z, ArryCopyMode::Share);
    DSetCursor cursor(store.First());
    // The very object: only its holder.
    EXPECT_TRUE(cursor.MarkSetsUsing(sets[3]->X, 0));
    EXPECT_EQ(sets[3]->flags, uint32_t(DSF_Changed));
    EXPECT_EQ(sets[1]->flags, 0u);
    // By storage: both sets.
    Arry outside;
    // This array belongs to no set, so it can be found only by its storage. Set 3 was marked
    // above, which leaves set 1 as the new mark to check.
    outside.Assign(sets[1]->Z, ArryCopyMode::Share);
    EXPECT_TRUE(cursor.MarkSetsUsing(outside, 1));
    EXPECT_EQ(sets[1]->flags, uint32_t(DSF_Changed));
    Arry alone;
    alone.Init1D(ArryElemType::Double, 2);
    EXPECT_FALSE(cursor.MarkSetsUsing(alone, 1));
}

}  // namespace ORV_UNITY_ID
