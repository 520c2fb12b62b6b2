// Row indexes through a change of order: the table of records, and random
// records applied to a store of named sets, where MovedIndex must give every
// set's new place and the plot selection's words must follow their sets.
#include "data/MoveRecord.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/DDataHead.h"
#include "data/PlotSelection.h"
#include "data/QuelmoData.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<int32_t> Mapped(const MoveRecord& m, int rows)
{
    std::vector<int32_t> out;
    for (int i = 0; i < rows; ++i)
        out.push_back(MovedIndex(i, m));
    return out;
}

} // namespace

TEST(MovedIndex, RecordsOnTenRows)
{
    EXPECT_EQ(Mapped({6, 2, 2}, 10), (std::vector<int32_t>{0, 1, 4, 5, 6, 7, 2, 3, 8, 9}));
    EXPECT_EQ(Mapped({3, 7, 0}, 10), (std::vector<int32_t>{0, 1, 2, 7, 4, 5, 6, 3, 8, 9}));
    // Downwards the block goes before the row that stood at `to`, which
    // keeps its place: a permutation.
    EXPECT_EQ(Mapped({1, 5, 2}, 10), (std::vector<int32_t>{0, 3, 4, 1, 2, 5, 6, 7, 8, 9}));
    // Inserted and removed rows.
    EXPECT_EQ(Mapped({4, -1, 3}, 6), (std::vector<int32_t>{0, 1, 2, 3, 7, 8}));
    EXPECT_EQ(MovedIndex(6, {4, -1, -2}), 4);
    EXPECT_EQ(MovedIndex(3, {4, -1, -2}), 3);
    EXPECT_EQ(Mapped({2, 2, 3}, 7), (std::vector<int32_t>{0, 1, 2, 3, 4, 2, 3}));
    EXPECT_EQ(MovedIndex(-1, {0, 3, 2}), -1);
}

TEST(MovedIndex, FollowsMoveSetsOnRandomRecords)
{
    std::mt19937 rng(3107);
    int applied = 0;
    for (int round = 0; round < 400; ++round) {
        DDataHead store;
        const uint32_t count = 1 + rng() % 9;
        ASSERT_NE(store.InsertSets(0, count), nullptr);
        for (uint32_t i = 0; i < count; ++i)
            store.GetSet(i)->SetTitle(std::to_string(i).c_str());
        PlotSelection sel(&store);
        for (uint32_t i = 0; i < count; ++i) {
            sel.MoveTo(static_cast<int32_t>(i));
            sel.CurrentWord() = 0x10000u * (i + 1) | PSW_Selected;
        }
        MoveRecord m;
        m.from = static_cast<int32_t>(rng() % (count + 1));
        m.to = static_cast<int32_t>(rng() % (count + 2)) - 1;
        m.count = static_cast<int32_t>(rng() % 4);
        if (!store.MoveSets(static_cast<uint32_t>(m.from), m.to, static_cast<uint32_t>(m.count)))
            continue;
        ++applied;
        const bool removal = m.to == m.from && m.count > 0;
        sel.AdjustWords(m);
        for (uint32_t q = 0; q < count; ++q) {
            if (removal && q >= static_cast<uint32_t>(m.from) && q < static_cast<uint32_t>(m.from + m.count))
                continue;
            const int32_t p = MovedIndex(static_cast<int32_t>(q), m);
            ASSERT_LT(static_cast<uint32_t>(p), store.SetCount());
            EXPECT_EQ(std::string(store.GetSet(static_cast<uint32_t>(p))->Title()), std::to_string(q))
                << "record " << m.from << "," << m.to << "," << m.count << " set " << q;
            EXPECT_EQ(sel.Word(static_cast<uint32_t>(p)) >> 16, q + 1) << "word of set " << q;
        }
    }
    EXPECT_GT(applied, 100);
}

}  // namespace ORV_UNITY_ID
