// The data-set store: appending and refused positions, the table of moves,
// exchanges and deletions on six named sets, set lookup by input window,
// tri-state merging and title buffers.
#include "data/DDataHead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// The store's titles joined, "ABCDEF" for six sets named A to F.
std::string Order(const DDataHead& store)
{
    std::string s;
    for (uint32_t i = 0; i < store.SetCount(); ++i)
        s += store.GetSet(i)->Title()[0] ? store.GetSet(i)->Title() : "_";
    return s;
}

void FillNamed(DDataHead& store, const char* names)
{
    const uint32_t n = static_cast<uint32_t>(std::strlen(names));
    ASSERT_NE(store.InsertSets(0, n), nullptr);
    for (uint32_t i = 0; i < n; ++i) {
        const char title[2] = {names[i], 0};
        store.GetSet(i)->SetTitle(title);
    }
}

} // namespace

TEST(DDataHead, InsertsAppendsAndRefusesPositionsBeyondTheEnd)
{
    DDataHead store;
    EXPECT_EQ(store.GetSet(0), nullptr);
    EXPECT_EQ(store.InsertSets(1, 1), nullptr);
    EXPECT_EQ(store.SetCount(), 0u);
    FillNamed(store, "AB");
    EXPECT_EQ(store.GetSet(2), nullptr);
    QuelmoData* appended = store.InsertSets(2, 1);
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(appended, store.GetSet(2));
    EXPECT_EQ(Order(store), "AB_");
    QuelmoData* inserted = store.InsertSets(1, 2);
    EXPECT_EQ(inserted, store.GetSet(1));
    EXPECT_EQ(Order(store), "A__B_");
    EXPECT_EQ(inserted->flags, 0u);
    EXPECT_EQ(inserted->Comment(), nullptr);
    EXPECT_EQ(inserted->X.RecordCount(), 0);
}

struct MoveCase {
    uint32_t from;
    int32_t to;
    uint32_t count;
    bool result;
    const char* order;
};

std::ostream& operator<<(std::ostream& os, const MoveCase& c)
{
    return os << "MoveSets(" << c.from << ", " << c.to << ", " << c.count << ")";
}

class DDataHeadMove : public testing::TestWithParam<MoveCase> {};

TEST_P(DDataHeadMove, ChangesTheOrderOrRefusesWithoutChange)
{
    const MoveCase& c = GetParam();
    DDataHead store;
    FillNamed(store, "ABCDEF");
    EXPECT_EQ(store.MoveSets(c.from, c.to, c.count), c.result);
    EXPECT_EQ(Order(store), c.order);
    // The links and the count agree: the last set ends the list.
    ASSERT_GT(store.SetCount(), 0u);
    EXPECT_EQ(store.GetSet(store.SetCount() - 1)->next, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, DDataHeadMove,
    testing::Values(
        MoveCase{2, 5, 0, true, "ABFDEC"},   // exchange
        MoveCase{5, 2, 0, true, "ABFDEC"},
        MoveCase{0, 1, 0, true, "BACDEF"},   // neighbours
        MoveCase{3, 3, 0, true, "ABCDEF"},
        MoveCase{6, 2, 0, false, "ABCDEF"},  // an exchange needs two sets
        MoveCase{2, 6, 0, false, "ABCDEF"},
        MoveCase{1, 4, 2, true, "ADBCEF"},   // block moved down
        MoveCase{0, 6, 2, true, "CDEFAB"},   // to the end
        MoveCase{4, 0, 2, true, "EFABCD"},   // block moved up
        MoveCase{1, 3, 2, false, "ABCDEF"},  // before the set behind the block
        MoveCase{1, 2, 2, false, "ABCDEF"},  // into the block
        MoveCase{5, 2, 2, false, "ABCDEF"},  // block beyond the end
        MoveCase{0, 7, 1, false, "ABCDEF"},
        MoveCase{1, 1, 2, true, "ADEF"},     // deletion
        MoveCase{4, 4, 9, false, "ABCDEF"},  // deletion beyond the end
        MoveCase{0, -1, 2, true, "__ABCDEF"},
        MoveCase{6, -1, 1, true, "ABCDEF_"},
        MoveCase{7, -1, 1, false, "ABCDEF"},
        MoveCase{0xFFFFFFFFu, 2, 2, false, "ABCDEF"}));

TEST(DDataHead, DeletesClampedToTheEndAndClears)
{
    DDataHead store;
    FillNamed(store, "ABCDE");
    EXPECT_EQ(store.DeleteSets(5, 1), 0u);
    EXPECT_EQ(store.DeleteSets(1, 0), 0u);
    EXPECT_EQ(store.DeleteSets(3, 100), 2u);
    EXPECT_EQ(Order(store), "ABC");
    EXPECT_EQ(store.DeleteSets(0, 1), 1u);
    EXPECT_EQ(Order(store), "BC");
    store.Clear();
    EXPECT_EQ(store.SetCount(), 0u);
    EXPECT_EQ(store.First(), nullptr);
}

TEST(DDataHead, FindsTheSetOfAnInputWindowAndSetsFlagsOnAll)
{
    DDataHead store;
    FillNamed(store, "ABC");
    store.GetSet(2)->inputWindowId = 5103;
    uint32_t index = 99;
    EXPECT_EQ(store.FindSetByWindow(5103, &index), store.GetSet(2));
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(store.FindSetByWindow(5104, &index), nullptr);
    EXPECT_EQ(index, 3u);
    // Sets without a window do not belong to window id 0.
    index = 99;
    EXPECT_EQ(store.FindSetByWindow(0, &index), nullptr);
    EXPECT_EQ(index, 3u);

    store.GetSet(1)->flags = 0x10;
    store.SetFlagsOfAllSets(1, 0x5);
    EXPECT_EQ(store.GetSet(0)->flags, 0x5u);
    EXPECT_EQ(store.GetSet(1)->flags, 0x15u);
    store.SetFlagsOfAllSets(0, 0x14);
    EXPECT_EQ(store.GetSet(1)->flags, 0x1u);
}

TEST(MergeTriState, GivesTheCommonValueOrMixed)
{
    struct Case {
        std::vector<int32_t> values;
        int32_t result;
    } cases[] = {
        {{}, 2}, {{1, 1}, 1}, {{0}, 0}, {{1, 0, 1}, 2}, {{0, 0, 0, 0}, 0}, {{1, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        TriState state;
        for (int32_t v : c.values)
            MergeTriState(state, v);
        EXPECT_EQ(state.value, c.result) << testing::PrintToString(c.values);
    }
}

TEST(NewTitleBuffer, HoldsABoundedCopy)
{
    std::unique_ptr<char[]> buffer;
    NewTitleBuffer(buffer, nullptr);
    EXPECT_STREQ(buffer.get(), "");
    const std::string longText(200, 'x');
    NewTitleBuffer(buffer, longText.c_str());
    EXPECT_EQ(std::strlen(buffer.get()), QuelmoData::kTitleSize - 1);
}

}  // namespace ORV_UNITY_ID
