// The commands on the list of sets: the proposals and limits of their
// dialogs, the block rule of the move, the questions and their answers, and
// the order of the sets afterwards.
#include "data/SetListCommands.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "SetCommandFakes.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"

namespace ORV_UNITY_ID {

namespace {

// Answers are queued; an empty queue cancels. Every question is recorded.
struct ScriptedListHost : SetListHost {
    // The question and the offer are recorded before the queue is looked at, so a cancelled dialog
    // leaves its trace too. On a cancel the value passed in stays untouched.
    bool AskScroll(const char* caption, const char* prompt, int32_t& value, int32_t lo, int32_t hi,
                   int help) override
    {
        asked.push_back(std::string(caption) + "|" + prompt);
        scrollOffered.push_back({value, lo, hi, help});
        // Both an empty queue and a queued nullopt cancel. The nullopt is popped, so the queue
        // {nullopt, 5} cancels the first call and answers 5 to the second.
        if (scrolls.empty() || !scrolls.front())
            return Pop(scrolls), false;
        value = *scrolls.front();
        scrolls.pop_front();
        return true;
    }
    // Answers are 0-based and -1 stands for cancelled, so this queue needs no optional. The answer
    // is handed out without a check against count.
    int32_t AskIndex(const char* caption, const char* prompt, int32_t current, int32_t count) override
    {
        asked.push_back(std::string(caption) + "|" + prompt);
        indexOffered.push_back({current, count});
        if (indices.empty())
            return -1;
        const int32_t v = indices.front();
        indices.pop_front();
        return v;
    }
    bool AskNewSets(NewSetsEntry& e) override
    {
        asked.push_back("new");
        newOffered.push_back(e);
        if (newAnswers.empty() || !newAnswers.front())
            return Pop(newAnswers), false;
        const NewSetsEntry a = *newAnswers.front();
        newAnswers.pop_front();
        // Just the three fields a user can edit are copied. The limits maxCount and maxPosition
        // stay as the command set them.
        e.count = a.count;
        e.position = a.position;
        e.allowMany = a.allowMany;
        return true;
    }
    // The entry is stored as it arrives, before the answer overwrites it, so a test can see what
    // the command changed between two rounds of the dialog.
    bool AskMoveBlock(MoveBlockEntry& e) override
    {
        asked.push_back("move");
        moveOffered.push_back(e);
        if (moveAnswers.empty() || !moveAnswers.front())
            return Pop(moveAnswers), false;
        const MoveBlockEntry a = *moveAnswers.front();
        moveAnswers.pop_front();
        e.start = a.start;
        e.end = a.end;
        e.target = a.target;
        return true;
    }
    // An empty queue answers No, so a test in which a set with data is to be deleted must queue
    // true.
    bool AskYesNo(const char* text, const char* caption) override
    {
        asked.push_back(std::string(caption) + "|" + text);
        const bool yes = !yesNo.empty() && yesNo.front();
        Pop(yesNo);
        return yes;
    }
    // Warnings go into the same list as the questions, so a test can check their place between two
    // dialogs. Errors have their own list: asked can be empty although an error was shown.
    void ShowWarning(const char* text, const char* caption) override
    {
        asked.push_back(std::string(caption) + "|" + text);
    }
    void ShowError(const char* text) override { errors.push_back(text); }

    // pop_front on an empty deque is undefined, and the cancel paths call this without knowing
    // whether the queue was empty or held a nullopt.
    template <class Q>
    static void Pop(Q& q)
    {
        if (!q.empty())
            q.pop_front();
    }

    struct Offer {
        int32_t value, lo, hi, help;
    };
    std::deque<std::optional<int32_t>> scrolls;
    std::deque<int32_t> indices;
    std::deque<std::optional<NewSetsEntry>> newAnswers;
    std::deque<std::optional<MoveBlockEntry>> moveAnswers;
    std::deque<bool> yesNo;
    std::vector<std::string> asked;
    std::vector<std::string> errors;
    std::vector<Offer> scrollOffered;
    std::vector<std::pair<int32_t, int32_t>> indexOffered;
    std::vector<NewSetsEntry> newOffered;
    std::vector<MoveBlockEntry> moveOffered;
};

// Sets titled "1".."n"; the listed ones (1-based) hold a Y array.
struct ListFixture : ::testing::Test {
    // EnsureSet takes the highest 0-based index, hence n - 1. A test may call Make again on the
    // same store to get more sets; the first n are then titled anew. A failed ASSERT leaves Make
    // but not the test that called it.
    void Make(int n, std::vector<int> withData = {})
    {
        ASSERT_TRUE(store.EnsureSet(n - 1));
        for (int i = 0; i < n; ++i)
            store.GetSet(static_cast<uint32_t>(i))->SetTitle(std::to_string(i + 1).c_str());
        for (int k : withData)
            store.GetSet(static_cast<uint32_t>(k - 1))->Y = MakeArry({1, 2});
    }
    // Joins the titles with commas in list order. Untitled sets show as empty entries, so "10"
    // followed by three new sets reads "10,,,".
    std::string Order() const
    {
        std::string s;
        for (uint32_t i = 0; i < store.SetCount(); ++i)
            s += (i ? "," : "") + std::string(store.GetSet(i)->Title());
        return s;
    }
    DataSetStore store;
    ScriptedListHost host;
};

// The numbers are 1-based, as in the dialog. The target is the set the block goes in front of, so
// the number of sets plus one means the end of the list.
MoveBlockEntry Block(int32_t start, int32_t end, int32_t target)
{
    MoveBlockEntry e;
    e.start = start;
    e.end = end;
    e.target = target;
    return e;
}

// The position is 1-based and names the set the new ones go in front of. The flag stands for the
// box that allows large counts without a question.
NewSetsEntry NewAt(int32_t count, int32_t position, bool many = false)
{
    NewSetsEntry e;
    e.count = count;
    e.position = position;
    e.allowMany = many;
    return e;
}

}  // namespace

TEST_F(ListFixture, DeleteProposesTheSetBehindTheLastOneWithData)
{
    // The data lists are 1-based while the result is 0-based. With data in sets 1 to 3 of 5 the
    // proposal is index 3, which is set 4. In the last case set 2 of 2 holds data, and the index
    // behind it, 2, is held to 1.
    const struct {
        int sets;
        std::vector<int> withData;
        int32_t want;  // 0-based
    } cases[] = {
        {5, {1, 2, 3}, 3},
        {5, {1, 2, 5}, 4},  // the last set holds data: the last set
        {5, {}, 1},         // never below the second set
        {5, {1}, 1},
        {2, {2}, 1},
    };
    for (const auto& c : cases) {
        // A fresh store for each case, because sets and data of the case before would shift the
        // proposal.
        DataSetStore s;
        ASSERT_TRUE(s.EnsureSet(c.sets - 1));
        for (int k : c.withData)
            s.GetSet(static_cast<uint32_t>(k - 1))->Y = MakeArry({1});
        EXPECT_EQ(ProposedDeleteStart(s), c.want) << c.sets << " sets, first with data " << (c.withData.empty() ? 0 : c.withData[0]);
    }
}

TEST(SetListLimits, DeleteCountAlwaysLeavesOneSetAndNewSetsStayBelowHalfTheIndexRange)
{
    // The arguments are the number of sets and the 0-based start. The results follow the smaller
    // of two bounds: the sets from the start to the end, and all sets but one. From index 3 of 10
    // that is min(7, 9) = 7, from index 0 it is min(10, 9) = 9.
    EXPECT_EQ(MaxDeleteCount(10, 3), 7);  // from set 4 of 10
    EXPECT_EQ(MaxDeleteCount(3, 0), 2);   // from set 1 of 3
    EXPECT_EQ(MaxDeleteCount(10, 0), 9);
    EXPECT_EQ(MaxDeleteCount(10, 9), 1);
    // For 10 sets this is 2147483637 / 2 - 1 = 1073741817 in integer arithmetic. Old and new sets
    // together thus stay well inside the range of a signed 32-bit index.
    EXPECT_EQ(MaxNewSets(10), (2147483647 - 10) / 2 - 1);
    EXPECT_GT(MaxNewSets(0), 0);
}

TEST(SetListLimits, MoveTargetMustLieOutsideTheBlockAndItsNextPlace)
{
    // For the block 2 to 4 the targets 2, 3 and 4 lie inside it, and 5 is the place it already
    // has, since going before set 5 moves nothing. The first targets that change the order are 1
    // and 6. A block entered as 6 to 3 is turned into 3 to 6 before the target is judged.
    const struct {
        MoveBlockEntry in;
        bool allowed;
        int32_t start, end;
    } cases[] = {
        {Block(2, 4, 5), false, 2, 4}, {Block(2, 4, 6), true, 2, 4}, {Block(2, 4, 1), true, 2, 4},
        {Block(2, 4, 2), false, 2, 4}, {Block(2, 4, 3), false, 2, 4}, {Block(6, 3, 1), true, 3, 6},
        {Block(6, 3, 7), false, 3, 6},
    };
    for (const auto& c : cases) {
        // The check swaps start and end in the entry it is given, so it works on a copy. The swap
        // is expected after a refusal too, as with 6 to 3 before 7.
        MoveBlockEntry e = c.in;
        EXPECT_EQ(MoveTargetAllowed(e), c.allowed) << c.in.start << "-" << c.in.end << " before " << c.in.target;
        EXPECT_EQ(e.start, c.start);
        EXPECT_EQ(e.end, c.end);
    }
}

TEST_F(ListFixture, MoveIntoItsOwnPlaceIsRefusedAskedAgainWithTargetOneAndThenMoved)
{
    Make(10);
    // The first answer is refused by the block rule and leads to a second round; the second is
    // carried out.
    host.moveAnswers = {Block(2, 4, 5), Block(2, 4, 6)};
    // The arguments 1 and 3 are a 0-based start and a count, which the dialog shows as sets 2 to
    // 4. The result is the number of sets moved.
    EXPECT_EQ(MoveSetBlock(store, host, 1, 3), 3);
    ASSERT_EQ(host.moveOffered.size(), 2u);
    EXPECT_EQ(host.moveOffered[0].start, 2);
    EXPECT_EQ(host.moveOffered[0].end, 4);
    EXPECT_EQ(host.moveOffered[0].target, 2);
    EXPECT_EQ(host.moveOffered[1].target, 1);  // reset after the warning
    // The list holds the dialog first and then the warning, so the warning sits at index 1.
    EXPECT_EQ(host.asked[1], std::string("Datensätze verschieben|") + kSetsMoveRefused);
    // Moving 2, 3 and 4 before 6 lets just set 5 slip in front of them.
    EXPECT_EQ(Order(), "1,5,2,3,4,6,7,8,9,10");
}

TEST_F(ListFixture, MovesPutTheBlockBeforeTheTarget)
{
    // The last case uses target 11 in a list of 10, which puts the block behind the last set.
    const struct {
        MoveBlockEntry answer;
        const char* order;
    } cases[] = {
        {Block(7, 9, 2), "1,7,8,9,2,3,4,5,6,10"},
        {Block(6, 3, 1), "3,4,5,6,1,2,7,8,9,10"},  // end before start
        {Block(1, 2, 11), "3,4,5,6,7,8,9,10,1,2"},
    };
    for (const auto& c : cases) {
        DataSetStore s;
        ASSERT_TRUE(s.EnsureSet(9));
        for (uint32_t i = 0; i < 10; ++i)
            s.GetSet(i)->SetTitle(std::to_string(i + 1).c_str());
        ScriptedListHost h;
        h.moveAnswers = {c.answer};
        // The answer replaces the proposal of one set, so the result counts the block that was
        // entered: 6 to 3 gives 6 - 3 + 1 = 4, and 7 to 9 gives 3.
        EXPECT_EQ(MoveSetBlock(s, h, 0, 1), c.answer.start > c.answer.end ? c.answer.start - c.answer.end + 1
                                                                           : c.answer.end - c.answer.start + 1);
        std::string order;
        for (uint32_t i = 0; i < s.SetCount(); ++i)
            order += (i ? "," : "") + std::string(s.GetSet(i)->Title());
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(ListFixture, MoveWithOneSetOrCancelledChangesNothing)
{
    Make(1);
    // With one set there is no other place to move to, so the command returns -1 before it opens a
    // dialog.
    EXPECT_EQ(MoveSetBlock(store, host, 0, 1), -1);
    EXPECT_TRUE(host.asked.empty());
    Make(4);
    host.moveAnswers = {std::nullopt};
    EXPECT_EQ(MoveSetBlock(store, host, 0, 2), -1);
    EXPECT_EQ(Order(), "1,2,3,4");
}

TEST_F(ListFixture, CreateInsertsBeforeThePositionAndAppendsBehindTheLast)
{
    Make(10);
    host.newAnswers = {NewAt(3, 11)};
    // Index 10 is the place behind the last of 10 sets. The dialog shows it as position 11, which
    // is also the largest position it allows.
    EXPECT_EQ(CreateSets(store, host, 10, 1), 3);
    ASSERT_EQ(store.SetCount(), 13u);
    // New sets carry no title, so the three appended ones show as the empty entries at the end.
    EXPECT_EQ(Order(), "1,2,3,4,5,6,7,8,9,10,,,");
    ASSERT_EQ(host.newOffered.size(), 1u);
    EXPECT_EQ(host.newOffered[0].maxPosition, 11);
    EXPECT_EQ(host.newOffered[0].position, 11);
    EXPECT_EQ(host.newOffered[0].maxCount, MaxNewSets(10));
    host.newAnswers = {NewAt(2, 1)};
    EXPECT_EQ(CreateSets(store, host, 0, 1), 2);
    // The two new sets push the old first set to the third place: two empty titles, then 1 and 2.
    EXPECT_EQ(Order().substr(0, 5), ",,1,2");
}

TEST_F(ListFixture, MoreThanTenThousandAsksAndANoReturnsToTheDialogWithTheEntries)
{
    Make(2);
    host.newAnswers = {NewAt(10001, 3), NewAt(10001, 3)};
    // The No to the first question leads back to the dialog, the Yes to the second lets the sets
    // be created. Both queues therefore need two entries.
    host.yesNo = {false, true};
    EXPECT_EQ(CreateSets(store, host, 2, 1), 10001);
    ASSERT_EQ(host.newOffered.size(), 2u);
    EXPECT_EQ(host.newOffered[1].count, 10001);  // the values entered come back
    EXPECT_EQ(host.asked[1], std::string("Neue Datensätze|") + kSetsMany);
    // The 2 old sets and 10001 new ones; the refused round added none.
    EXPECT_EQ(store.SetCount(), 10003u);

    ScriptedListHost quiet;
    quiet.newAnswers = {NewAt(10001, 1, true)};
    EXPECT_EQ(CreateSets(store, quiet, 0, 1), 10001);
    EXPECT_EQ(quiet.asked.size(), 1u);  // the box allows it without the question

    ScriptedListHost cancel;
    // The yes/no queue is empty and so answers No. The dialog comes again, and the nullopt then
    // cancels the whole command.
    cancel.newAnswers = {NewAt(20000, 1), std::nullopt};
    EXPECT_EQ(CreateSets(store, cancel, 0, 1), -1);
    // This is 10003 from the first part plus 10001 from the second; the cancelled 20000 leave no
    // trace.
    EXPECT_EQ(store.SetCount(), 20004u);
}

TEST_F(ListFixture, DeleteAsksStartThenCountWithinTheLimit)
{
    Make(10);
    // Index 3 is set 4. From there to set 10 there are 7 sets, which is both the limit offered and
    // the answer, so sets 1 to 3 remain.
    host.indices = {3};
    host.scrolls = {7};
    // The last argument picks the way of asking: 1 leads through both dialogs, 0 deletes the one
    // given set.
    EXPECT_EQ(DeleteSetBlock(store, host, 5, 1), 7);
    ASSERT_EQ(host.indexOffered.size(), 1u);
    EXPECT_EQ(host.indexOffered[0], std::make_pair(5, 10));
    ASSERT_EQ(host.scrollOffered.size(), 1u);
    EXPECT_EQ(host.scrollOffered[0].hi, 7);
    EXPECT_EQ(Order(), "1,2,3");

    ScriptedListHost second;
    second.indices = {0};
    second.scrolls = {5};
    // Three sets are left and the start is the first, so the limit is 2. The fake passes its 5 on
    // unchecked, which means the command itself has to hold the count to 2 and keep set 3.
    EXPECT_EQ(DeleteSetBlock(store, second, 0, 1), 2);  // the answer held inside the range
    EXPECT_EQ(second.scrollOffered[0].hi, 2);
    EXPECT_EQ(Order(), "3");
}

TEST_F(ListFixture, DeleteRefusalsLeaveTheSets)
{
    Make(1);
    // The last set can't be deleted, and this is told as an error rather than asked as a question.
    EXPECT_EQ(DeleteSetBlock(store, host, 0, 1), -1);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_STREQ(host.errors[0].c_str(), kSetsLastOne);

    Make(4, {2});
    ScriptedListHost cancelIndex;
    // With no index queued the first dialog is cancelled. The next host answers the index and
    // cancels at the count, so both ways out are covered.
    EXPECT_EQ(DeleteSetBlock(store, cancelIndex, 1, 1), -1);
    ScriptedListHost cancelCount;
    cancelCount.indices = {1};
    EXPECT_EQ(DeleteSetBlock(store, cancelCount, 1, 1), -1);
    ScriptedListHost no;  // single set with data: the question answered No
    EXPECT_EQ(DeleteSetBlock(store, no, 1, 0), -1);
    // The command takes index 1, but the text names the set by its 1-based number.
    EXPECT_EQ(no.asked.at(0), "Datensatz löschen|Datensatz 2 löschen?");
    EXPECT_EQ(Order(), "1,2,3,4");
}

TEST_F(ListFixture, ManagerDeletesOneSetAskingOnlyWhenItHoldsData)
{
    Make(4, {2});
    EXPECT_EQ(DeleteSetBlock(store, host, 2, 0), 1);  // empty: no question
    EXPECT_TRUE(host.asked.empty());
    // This answer is not used by the next deletion, since the last set is empty and no question
    // comes. It waits for set 2.
    host.yesNo = {true};
    // After set 3 went, the list is 1, 2, 4. Index 9 is held to the last place, so the set titled
    // 4 goes.
    EXPECT_EQ(DeleteSetBlock(store, host, 9, 0), 1);  // held to the last set
    EXPECT_EQ(Order(), "1,2");
    EXPECT_EQ(DeleteSetBlock(store, host, 1, 0), 1);
    EXPECT_EQ(host.asked.back(), "Datensatz löschen|Datensatz 2 löschen?");
    EXPECT_EQ(Order(), "1");
}

TEST_F(ListFixture, ChoosingTheActiveSetOffersItAndCancelKeepsIt)
{
    Make(5);
    // The store counts from 0 and the dialog from 1, so active index 2 is offered as 3 with 5 as
    // the upper end.
    ASSERT_TRUE(store.SelectActiveSet(2));
    host.scrolls = {std::nullopt, 5};
    EXPECT_EQ(ChooseActiveSetFrom(store, host, store.ActiveSet()), -1);
    EXPECT_EQ(store.ActiveSet(), 2);
    ASSERT_EQ(host.scrollOffered.size(), 1u);
    EXPECT_EQ(host.scrollOffered[0].value, 3);
    EXPECT_EQ(host.scrollOffered[0].hi, 5);
    EXPECT_EQ(host.scrollOffered[0].help, 7680);
    EXPECT_EQ(host.asked[0], "Datensatzauswahl|Aktiver Datensatz:\n(Schnellauswahl mit Alt-1,2,.. Alt +, Alt -)");
    // The answer 5 comes back as index 4. The cancelled call before it returned -1 and left the
    // active set alone.
    EXPECT_EQ(ChooseActiveSetFrom(store, host, 0), 4);
    EXPECT_EQ(store.ActiveSet(), 4);
}

TEST(CopySetArrays, TransfersInEveryModeAlsoWithinOneSet)
{
    // With destArray -1, what is a set of bits: 1 copies X into X and 7 takes the whole set. With
    // a destArray of 0 or more, both are array numbers: 0 and 1 copy X into Y. The last field
    // speaks of sharing within one set; sharing between two sets is worked out from the mode in
    // the loop.
    const struct {
        const char* name;
        int32_t dest, src;
        int what, destArray;
        uint32_t mode;
        std::vector<double> wantX, wantY;
        bool ySharesX;
    } cases[] = {
        // "All" keeps the whole block behind the section it shows.
        {"AllIntoOther", 1, 0, 1, -1, ArryCopyMode::Whole, {2, 3}, {}, false},
        {"SubIntoOther", 1, 0, 1, -1, 0, {2, 3}, {}, false},
        {"RefYFromX", 1, 0, 0, 1, ArryCopyMode::Share, {}, {2, 3}, false},
        {"AllSelf", 0, 0, 0, 1, ArryCopyMode::Whole, {2, 3}, {2, 3}, false},
        {"SubSelf", 0, 0, 0, 1, 0, {2, 3}, {2, 3}, false},
        {"RefSelf", 0, 0, 0, 1, ArryCopyMode::Share, {2, 3}, {2, 3}, true},
        {"WholeSetSelf", 0, 0, 7, -1, ArryCopyMode::Whole, {2, 3}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataSetStore store;
        ASSERT_TRUE(store.EnsureSet(1));
        QuelmoData& a = *store.GetSet(0);
        a.X = MakeArry({1, 2, 3, 4});
        a.X.NarrowDimArgs(1, 2, 1, 0);  // the section shows 2, 3
        ASSERT_TRUE(CopySetArrays(store, c.dest, c.src, c.what, c.destArray, c.mode));
        const QuelmoData& d = *store.GetSet(static_cast<uint32_t>(c.dest));
        EXPECT_EQ(ValuesOf(d.X), c.wantX);
        EXPECT_EQ(ValuesOf(d.Y), c.wantY);
        // A reference into another set has to share the buffer of the source X. In the other modes
        // the target owns its values, even when source and target are the same set.
        EXPECT_EQ(d.Y.SharesBuffer(a.X), c.ySharesX || (c.mode == ArryCopyMode::Share && c.dest != c.src));
        const Arry& copied = c.destArray < 0 ? d.X : d.Y;
        Arry block;
        // The copy takes the whole block and drops the section, which makes the hidden elements
        // countable. A whole copy or a reference still has all 4 behind its section, while mode 0
        // took just the 2 that were shown.
        block.InitCopy(copied, ArryElemType::Double, ArryCopyMode::Whole | ArryCopyMode::Reset);
        EXPECT_EQ(ValuesOf(block).size(), c.mode == 0 ? 2u : 4u);
    }
}

TEST(CopySetArrays, AWholeSetTakesNameAndCommentAndAReferenceOutlivesItsSource)
{
    DataSetStore store;
    ASSERT_TRUE(store.EnsureSet(2));
    QuelmoData& a = *store.GetSet(0);
    a.X = MakeArry({1, 2});
    a.Y = MakeArry({3, 4});
    a.SetTitle("Messung");
    a.SetComment("probe.xdf");
    ASSERT_TRUE(CopySetArrays(store, 2, 0, 7, -1, ArryCopyMode::Share));
    const QuelmoData& d = *store.GetSet(2);
    EXPECT_STREQ(d.Title(), "Messung");
    EXPECT_STREQ(d.Comment(), "probe.xdf");
    // Set 0 goes and the copy moves from index 2 to 1. Its Y must still read 3, 4, because the
    // buffer lives as long as one array refers to it.
    ASSERT_TRUE(store.DeleteSets(0, 1));
    EXPECT_EQ(ValuesOf(store.GetSet(1)->Y), (std::vector<double>{3, 4}));
    // Source index 7 lies behind the last set, so the copy is refused.
    EXPECT_FALSE(CopySetArrays(store, 1, 7, 7, -1, 0));
    // With a destArray given, what has to name a single array from 0 to 2, so 3 is refused.
    EXPECT_FALSE(CopySetArrays(store, 1, 0, 3, 1, 0));
}

}  // namespace ORV_UNITY_ID
