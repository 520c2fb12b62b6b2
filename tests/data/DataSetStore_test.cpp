// The data-set store: deletions and where the active set goes, names and
// their limits, the default layout of new sets, stepping the active set, and
// the notices each change sends. No window is needed.
#include "data/DataSetStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "base/IndexList.h"

namespace ORV_UNITY_ID {

namespace {

// A store with named sets that records the notices it sends and the active
// sets it reports.
class SetStore : public testing::Test, public DataSetObserver {
protected:
    void SetUp() override { store.SetObserver(this); }
    // The notice is copied, so it can still be examined after the change that sent it.
    void DataNoticeSent(const DataNotice& n) override { notices.push_back(n); }
    void ActiveSetChanged(int32_t n) override { activeReports.push_back(n); }
    // Expects an empty store: the loop below runs over all sets and takes the letter at the set's
    // number, so sets already present would push it past the end of the string. A failed ASSERT
    // leaves this helper, not the calling test.
    void Name(const char* names)
    {
        ASSERT_TRUE(store.InsertSets(store.SetCount(), static_cast<int>(std::strlen(names))));
        for (uint32_t i = 0; i < store.SetCount(); ++i) {
            const char title[2] = {names[i], 0};
            store.GetSet(i)->SetTitle(title);
        }
        // Drops whatever the preparation sent, so that tests see just the notices of their own
        // calls.
        notices.clear();
    }
    // Works as a picture of the order because the titles are single letters; an untitled set does
    // not show.
    std::string Order() const
    {
        std::string s;
        for (uint32_t i = 0; i < store.SetCount(); ++i)
            s += store.GetSet(i)->Title();
        return s;
    }
    // The flags of the notices sent, renumberings and removals as -1 and -2.
    std::vector<int64_t> Sent() const
    {
        // The signed 64-bit type keeps the negative markers apart from the flag values.
        std::vector<int64_t> out;
        for (const DataNotice& n : notices)
            out.push_back(n.kind == DataNotice::Changed ? int64_t(n.flags) : (n.kind == DataNotice::Renumbered ? -1 : -2));
        return out;
    }

    DataSetStore store;
    std::vector<DataNotice> notices;
    std::vector<int32_t> activeReports;
};

} // namespace

struct DeleteCase {
    const char* sets;
    int32_t active;
    unsigned at;
    unsigned n;
    // Also the expected Modified() state, as a refused deletion must leave the project unmodified.
    bool result;
    const char* order;
    int32_t activeAfter;
};

// GoogleTest prints the parameter of a failing row with this.
std::ostream& operator<<(std::ostream& os, const DeleteCase& c)
{
    return os << c.sets << " active " << c.active << " DeleteSets(" << c.at << ", " << c.n << ")";
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one from SetStore.
class SetStoreDelete : public SetStore, public testing::WithParamInterface<DeleteCase> {};

TEST_P(SetStoreDelete, KeepsOneSetAndMovesTheActiveSet)
{
    const DeleteCase& c = GetParam();
    Name(c.sets);
    ASSERT_TRUE(store.SelectActiveSet(static_cast<unsigned>(c.active)));
    EXPECT_EQ(store.DeleteSets(c.at, c.n), c.result);
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(store.ActiveSet(), c.activeAfter);
    EXPECT_EQ(store.Modified(), c.result);
}

// Counts that are too large are cut to the sets present, and if that would remove all, the last
// one stays. Deleting 2 to 4 from ABCDEF with D active puts F at 2 and makes it active. With F
// active at 5, removing two sets before it gives 3. When a block at the end goes, its start no
// longer exists and the last remaining set takes over.
INSTANTIATE_TEST_SUITE_P(Table, SetStoreDelete,
    testing::Values(
        DeleteCase{"ABC", 0, 0, 3, true, "C", 0},        // all of three keeps one
        DeleteCase{"ABC", 1, 0, 99, true, "C", 0},
        DeleteCase{"A", 0, 0, 1, false, "A", 0},         // the only set stays
        DeleteCase{"ABC", 0, 3, 1, false, "ABC", 0},
        DeleteCase{"ABC", 0, 1, 0, false, "ABC", 0},
        DeleteCase{"ABCDEF", 3, 2, 3, true, "ABF", 2},   // active in the block: the set after its start
        DeleteCase{"ABCDEF", 5, 1, 2, true, "ADEF", 3},  // active behind: follows its set
        DeleteCase{"ABCDEF", 0, 1, 2, true, "ADEF", 0},  // active before: stays
        DeleteCase{"ABCDEF", 4, 3, 9, true, "ABC", 2},   // block at the end: the last set left
        DeleteCase{"ABCDEF", 1, 1, 1, true, "ACDEF", 1}));

TEST_F(SetStore, DeletionRenumbersThenRemovesFromTheEnd)
{
    Name("ABCDEF");
    ASSERT_TRUE(store.DeleteSets(1, 2));
    // One renumbering comes first, then a removal and a 0x205 change for each deleted set, and a
    // single 0x10 at the end.
    EXPECT_EQ(Sent(), (std::vector<int64_t>{-1, -2, 0x205, -2, 0x205, 0x10}));
    // The record describes a move of two sets from 1 to behind the last of six.
    EXPECT_EQ(notices[0].record.from, 1);
    EXPECT_EQ(notices[0].record.to, 6);
    EXPECT_EQ(notices[0].record.count, 2);
    // After that move the doomed sets are the last two. Removing 5 before 4 keeps the numbers of
    // the others valid at each step.
    EXPECT_EQ(notices[1].set, 5);
    EXPECT_EQ(notices[3].set, 4);
    notices.clear();
    // The last set: nothing to move first.
    ASSERT_TRUE(store.DeleteSets(3, 1));
    EXPECT_EQ(Sent(), (std::vector<int64_t>{-2, 0x205, 0x10}));
}

TEST_F(SetStore, NamesAreCutToTheLimitAndEqualNamesSendNothing)
{
    Name("AB");
    const std::string hundred(100, 'n');
    EXPECT_TRUE(store.SetSetName(1, hundred.c_str()));
    // Of the 100 characters 79 are kept.
    EXPECT_EQ(std::string(store.GetSet(1)->Title()), hundred.substr(0, 79));
    EXPECT_EQ(Sent(), (std::vector<int64_t>{0x120}));
    EXPECT_EQ(store.GetSet(1)->flags & CSF_NameChanged, uint32_t(CSF_NameChanged));
    notices.clear();
    // The comparison uses the name after cutting; the uncut text would differ from the stored one
    // and send a notice again.
    EXPECT_FALSE(store.SetSetName(1, hundred.c_str()));
    EXPECT_TRUE(notices.empty());

    // Null counts as an empty name, and replacing "A" with it is a real change.
    EXPECT_TRUE(store.SetSetName(0, nullptr));
    EXPECT_STREQ(store.GetSet(0)->Title(), "");
    // The name-changed mark moves to the newly named set.
    EXPECT_EQ(store.GetSet(1)->flags & CSF_NameChanged, 0u);
    // The ", " separator is added only if there is already a name in front of it.
    EXPECT_TRUE(store.AppendToSetName(0, "Fit"));
    EXPECT_STREQ(store.GetSet(0)->Title(), "Fit");
    EXPECT_TRUE(store.AppendToSetName(0, "glatt"));
    EXPECT_STREQ(store.GetSet(0)->Title(), "Fit, glatt");
    EXPECT_FALSE(store.AppendToSetName(0, ""));
    EXPECT_FALSE(store.AppendToSetName(0, nullptr));
    store.SetSetName(0, std::string(77, 'x').c_str());
    notices.clear();
    // 77 characters plus ", " make 79, which leaves no room for "y". The name stays as it is
    // instead of ending in a bare separator.
    EXPECT_FALSE(store.AppendToSetName(0, "y"));
    EXPECT_TRUE(notices.empty());
    // With two sets, 2 is one past the end; it is refused like a negative number.
    EXPECT_FALSE(store.SetSetName(2, "C"));
    EXPECT_FALSE(store.SetSetName(-1, "C"));
    // 50 "Ä" are 50 stored bytes: the name keeps them all.
    std::string ae;
    // Each letter is two bytes in UTF-8, 100 in all, so a limit applied to this input would
    // already cut the name.
    for (int i = 0; i < 50; ++i)
        ae += "\xC3\x84";
    EXPECT_TRUE(store.SetSetName(1, ae.c_str()));
    EXPECT_EQ(std::string(store.GetSet(1)->Title()), ae);
    // 50 stored bytes and 40 more exceed 79, so 29 of the added letters remain.
    EXPECT_TRUE(store.SetSetName(1, (ae + std::string(40, 'x')).c_str()));
    EXPECT_EQ(std::string(store.GetSet(1)->Title()), ae + std::string(29, 'x'));
}

TEST_F(SetStore, NewSetsGetTheLayoutOfTheirPosition)
{
    // Creates every set up to number 18, nineteen in all, in a store that was empty.
    ASSERT_TRUE(store.EnsureSet(18));
    const QuelmoData* fourth = store.GetSet(3);
    EXPECT_EQ(fourth->symbol, -7);
    EXPECT_EQ(fourth->colors.colorNumber, 5);   // palette entry 4, yellow 0x00E0FF
    // The mesh colour is the palette colour darkened: E0 (224) becomes 8C (140) and FF (255)
    // becomes A0 (160), about five eighths each.
    EXPECT_EQ(fourth->colors.meshColor, 0x008CA0u);
    EXPECT_EQ(fourth->colors.fillColor, 0u);
    EXPECT_EQ(fourth->colors.colorA, 0x409AA6u);
    EXPECT_EQ(fourth->colors.colorB, 0x80B8C0u);
    EXPECT_EQ(store.GetSet(0)->symbol, -4);
    EXPECT_EQ(store.GetSet(0)->colors.colorNumber, 2);
    // Colours and symbols repeat at different distances: set 15 has the colour of set 0 again, set
    // 18 its symbol.
    EXPECT_EQ(store.GetSet(15)->colors.colorNumber, 2);
    EXPECT_EQ(store.GetSet(18)->symbol, -4);
    EXPECT_EQ(store.GetSet(17)->symbol, -24);
    // Appending sends no renumbering and leaves the project unmodified.
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(store.Modified());
}

TEST_F(SetStore, InsertingInsideRenumbersAndFreeSlotKeepsEmptySets)
{
    Name("ABC");
    // Set 1 holds no data, so it already is the free slot and nothing is inserted.
    EXPECT_TRUE(store.FreeSlot(1));
    EXPECT_EQ(Order(), "ABC");
    store.GetSet(1)->SetSize(3, 0);
    // Now the set has data and a new one is inserted before it. The new set has no title, so the
    // order still reads ABC; the count and the title at 2 show the insertion.
    EXPECT_TRUE(store.FreeSlot(1));
    EXPECT_EQ(Order(), "ABC");
    EXPECT_EQ(store.SetCount(), 4u);
    EXPECT_STREQ(store.GetSet(2)->Title(), "B");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, DataNotice::Renumbered);
    EXPECT_EQ(notices[0].record.from, 1);
    // An insertion is told from a move or deletion by the target -1.
    EXPECT_EQ(notices[0].record.to, -1);
    EXPECT_TRUE(store.Modified());
    // The sets from the insertion on are marked changed.
    EXPECT_EQ(store.GetSet(0)->flags & CSF_Changed, 0u);
    for (uint32_t i = 1; i < 4; ++i)
        EXPECT_EQ(store.GetSet(i)->flags & CSF_Changed, uint32_t(CSF_Changed)) << i;
    EXPECT_FALSE(store.InsertSets(9, 1));
    EXPECT_FALSE(store.EnsureSet(-1));
}

TEST_F(SetStore, MovesRenumberAndMarkBothEnds)
{
    Name("ABCDEF");
    // With count 0 the two sets change places, and the sets between them keep their numbers and
    // stay unmarked.
    EXPECT_TRUE(store.MoveSets(2, 5, 0));
    EXPECT_EQ(Order(), "ABFDEC");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, DataNotice::Renumbered);
    std::string changed;
    for (uint32_t i = 0; i < 6; ++i)
        changed += (store.GetSet(i)->flags & CSF_Changed) ? '1' : '0';
    EXPECT_EQ(changed, "001001");
    // With a count, the block moves in front of the target: B and F from 1 go before position 4,
    // so D slides down to 1.
    EXPECT_TRUE(store.MoveSets(1, 4, 2));
    EXPECT_EQ(Order(), "ADBFEC");
    // Target 2 lies inside the block of sets 1 and 2, so there is nowhere to move it.
    EXPECT_FALSE(store.MoveSets(1, 2, 2));
    // Through the move operation a deletion keeps the active set valid too.
    store.SelectActiveSet(5);
    // Equal source and target with a count means deletion. Sets 4 and 5 go, and the active set
    // drops from 5 to 3, the last one left.
    EXPECT_TRUE(store.MoveSets(4, 4, 2));
    EXPECT_EQ(store.ActiveSet(), 3);
}

TEST_F(SetStore, ModifiedMarksAndChangeNotices)
{
    Name("ABC");
    EXPECT_TRUE(store.MarkSet(1, true));
    // The mark is already set: false is returned and no second 0x20 is sent.
    EXPECT_FALSE(store.MarkSet(1, true));
    EXPECT_TRUE(store.Modified());
    EXPECT_EQ(Sent(), (std::vector<int64_t>{0x20}));
    notices.clear();
    store.ShowSet(0, false);
    store.ShowSet(0, false);
    // Repeating the call is not suppressed; each call sends a pair, whose second notice is 0x12
    // the first time and 0x32 the next.
    EXPECT_EQ(Sent(), (std::vector<int64_t>{0x20D, 0x12, 0x20D, 0x32}));
    EXPECT_EQ(store.GetSet(0)->flags & CSF_Changed, uint32_t(CSF_Changed));
    notices.clear();
    IndexList list;
    list.Add(0);
    list.Add(2);
    EXPECT_TRUE(store.MarkSets(list, false));
    EXPECT_EQ(store.GetSet(0)->flags & CSF_Modified, 0u);
    EXPECT_EQ(store.GetSet(1)->flags & CSF_Modified, uint32_t(CSF_Modified));
    // Nothing is left to clear, so just the first of the two calls sent its single notice for the
    // whole list.
    EXPECT_FALSE(store.MarkSets(list, false));
    EXPECT_EQ(Sent(), (std::vector<int64_t>{0x20}));

    store.GetSet(1)->X.Init1D(ArryElemType::Double, 4);
    store.GetSet(2)->Y.Assign(store.GetSet(1)->X, ArryCopyMode::Share);
    // The mark spreads to sets that share a buffer with set 1; set 2 is reached through its Y,
    // which uses the X of set 1.
    store.MarkChanged(1, true);
    // Set 0 carried this mark after ShowSet, so it has been dropped in between.
    EXPECT_EQ(store.GetSet(0)->flags & CSF_Changed, 0u);
    EXPECT_EQ(store.GetSet(2)->flags & CSF_Changed, uint32_t(CSF_Changed));
}

TEST_F(SetStore, StepsOfTheActiveSetStayInsideTheStoreAndAreReported)
{
    Name("ABCD");
    store.StepActiveSet(2);
    EXPECT_EQ(store.ActiveSet(), 2);
    // From 2 a step of 10 stops at the last set and does not wrap round.
    store.StepActiveSet(10);
    EXPECT_EQ(store.ActiveSet(), 3);
    store.StepActiveSet(-100);
    EXPECT_EQ(store.ActiveSet(), 0);
    // A step that goes nowhere reports nothing; step 0 selects again.
    activeReports.clear();
    store.StepActiveSet(-1);
    EXPECT_TRUE(activeReports.empty());
    // Step 0 reports the active set although it did not change, unlike the step before that was
    // stopped at the edge.
    store.StepActiveSet(0);
    EXPECT_EQ(activeReports, (std::vector<int32_t>{0}));
    EXPECT_EQ(store.InsertPosition(), -1);
    DataSetStore empty;
    // Without sets, a limit of count minus one would be -1; the active set must stay at 0 all the
    // same.
    empty.StepActiveSet(3);
    EXPECT_EQ(empty.ActiveSet(), 0);
}

}  // namespace ORV_UNITY_ID
