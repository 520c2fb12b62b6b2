// Plot selections: new words and their lazy growth, packed words, refreshes
// from the sets' layouts, and the words following the store's operations
// (a table, and random operations checked by the sets' identities).
#include "data/PlotSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

class Selection : public testing::Test {
protected:
    void MakeSets(uint32_t n)
    {
        ASSERT_NE(store.InsertSets(store.SetCount(), n), nullptr);
    }
    // The sets in store order.
    std::vector<QuelmoData*> Sets() const
    {
        std::vector<QuelmoData*> out;
        for (uint32_t i = 0; i < store.SetCount(); ++i)
            out.push_back(store.GetSet(i));
        return out;
    }

    DDataHead store;
};

} // namespace

TEST_F(Selection, NewWordsAndLazyGrowth)
{
    MakeSets(3);
    PlotSelection sel(&store);
    ASSERT_EQ(sel.WordCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(sel.Word(i), PlotSelection::kNewWord);
    MakeSets(2);
    store.GetSet(4)->symbol = 5;
    EXPECT_EQ(sel.WordCount(), 3u);
    sel.MoveTo(3);
    EXPECT_TRUE(sel.IsValid());
    ASSERT_EQ(sel.WordCount(), 5u);
    // The new words are refreshed from their layouts (default: line shown).
    EXPECT_EQ(sel.Word(3), PlotSelection::kNewWord | PSW_Line);
    EXPECT_EQ(sel.Word(4), PlotSelection::kNewWord | PSW_Line | PSW_Symbols);
    EXPECT_EQ(sel.Word(2), PlotSelection::kNewWord);
    sel.MoveTo(5);
    EXPECT_FALSE(sel.IsValid());
}

TEST_F(Selection, IndexMovedBeyondTheWordsGrowsThemToo)
{
    MakeSets(2);
    PlotSelection sel(&store);
    MakeSets(4);
    sel.MoveTo(5);
    sel.CurrentWord() |= PSW_Selected;
    EXPECT_EQ(sel.WordCount(), 6u);
    EXPECT_EQ(sel.CountFlag(PSW_Selected), 1u);
}

TEST_F(Selection, EmptyStoreGivesASpareWord)
{
    PlotSelection sel(&store);
    EXPECT_FALSE(sel.IsValid());
    EXPECT_EQ(sel.CurrentWord(), PlotSelection::kNewWord);
    sel.SetWord(0x12345678);
    EXPECT_EQ(sel.WordCount(), 0u);
    EXPECT_EQ(sel.FirstSelectedShapeKind(), -1);
}

TEST_F(Selection, PackedWordsExchangeTheHalves)
{
    MakeSets(2);
    PlotSelection sel(&store);
    sel.MoveTo(1);
    EXPECT_EQ(sel.GetWord(), 0x00020001u);
    sel.SetWord(0x00410007);
    EXPECT_EQ(sel.Word(1), 0x00070041u);
    EXPECT_EQ(sel.CountFlag(PSW_Selected | PSW_Moved), 1u);
}

TEST_F(Selection, CopiesKeepWordsAndFlagsApplyToAll)
{
    MakeSets(3);
    PlotSelection sel(&store);
    sel.MoveTo(2);
    sel.CurrentWord() = 0x00050001;
    MakeSets(1);
    PlotSelection copy(sel);
    EXPECT_EQ(copy.Index(), 2);
    ASSERT_EQ(copy.WordCount(), 4u);
    EXPECT_EQ(copy.Word(2), 0x00050001u);
    EXPECT_EQ(copy.Word(3), PlotSelection::kNewWord);
    EXPECT_EQ(copy.Current(), store.GetSet(2));

    copy.SetAllFlags(0x4, 1);
    EXPECT_EQ(copy.Word(0), 0x00010006u);
    copy.SetAllFlagWords(0x1);
    EXPECT_EQ(copy.Word(2), 0x00050001u);
    EXPECT_EQ(copy.CountFlag(PSW_Selected), 4u);
    copy.ResetWords();
    EXPECT_EQ(copy.CountFlag(PSW_Selected), 0u);
}

TEST_F(Selection, FirstSelectedShapeKindKeepsTheIndex)
{
    MakeSets(3);
    store.GetSet(2)->SetSize(4, 0);
    PlotSelection sel(&store);
    EXPECT_EQ(sel.FirstSelectedShapeKind(), -1);
    sel.MoveTo(2);
    sel.CurrentWord() |= PSW_Selected;
    sel.MoveTo(0);
    EXPECT_EQ(sel.FirstSelectedShapeKind(), 2);
    EXPECT_EQ(sel.Index(), 0);
}

TEST_F(Selection, RefreshReportsSelectedWordsThatDifferFromTheirLayouts)
{
    MakeSets(3);
    PlotSelection sel(&store);
    EXPECT_FALSE(sel.Refresh(1));
    EXPECT_EQ(sel.Word(0), PlotSelection::kNewWord | PSW_Line);
    // An unselected set's change needs no redraw.
    store.GetSet(1)->colors.colorNumber = 9;
    EXPECT_FALSE(sel.Refresh(1));
    EXPECT_EQ(sel.Word(1) >> 16, 9u);
    sel.MoveTo(0);
    sel.CurrentWord() |= PSW_Selected;
    store.GetSet(0)->ShowDataLabels(true);
    store.GetSet(0)->line.density = -1;
    EXPECT_TRUE(sel.Refresh(1));
    EXPECT_EQ(sel.Word(0), 0x00010000u | PSW_Selected | PSW_New | PSW_DataLabels);
    // Without report the words are updated all the same.
    store.GetSet(0)->symbol = 3;
    EXPECT_FALSE(sel.Refresh(0));
    EXPECT_EQ(sel.Word(0) & PSW_Symbols, uint32_t(PSW_Symbols));
}

struct AdjustCase {
    MoveRecord move;
    std::vector<uint32_t> styles;   // style value of each word afterwards
    std::vector<bool> moved;        // which words carry the moved mark
};

std::ostream& operator<<(std::ostream& os, const AdjustCase& c)
{
    return os << "{" << c.move.from << ", " << c.move.to << ", " << c.move.count << "}";
}

class SelectionAdjust : public Selection, public testing::WithParamInterface<AdjustCase> {};

// Six sets with style values 1..6, all words refreshed, sets 1 and 4
// selected; the store operation, then the words follow.
TEST_P(SelectionAdjust, WordsFollowTheirSets)
{
    const AdjustCase& c = GetParam();
    MakeSets(6);
    for (uint32_t i = 0; i < 6; ++i)
        store.GetSet(i)->colors.colorNumber = static_cast<int16_t>(i + 1);
    PlotSelection sel(&store);
    sel.Refresh(0);
    for (int i : {1, 4}) {
        sel.MoveTo(i);
        sel.CurrentWord() |= PSW_Selected;
    }
    ASSERT_TRUE(store.MoveSets(static_cast<uint32_t>(c.move.from), c.move.to, static_cast<uint32_t>(c.move.count)));
    const bool anyMoved = std::find(c.moved.begin(), c.moved.end(), true) != c.moved.end();
    EXPECT_EQ(sel.AdjustWords(c.move), anyMoved);
    ASSERT_EQ(sel.WordCount(), c.styles.size());
    for (uint32_t i = 0; i < sel.WordCount(); ++i) {
        EXPECT_EQ(sel.Word(i) >> 16, c.styles[i]) << i;
        EXPECT_EQ((sel.Word(i) & PSW_Moved) != 0, c.moved[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SelectionAdjust,
    testing::Values(
        // Two new sets at 1 (default style 1): words from 1 move up.
        AdjustCase{{1, -1, 2}, {1, 1, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 1, 0, 0, 1, 0}},
        // Sets 1 and 2 deleted: the words behind move down.
        AdjustCase{{1, 1, 2}, {1, 4, 5, 6}, {0, 0, 1, 0}},
        // Exchange of 1 and 4: both selected words are marked.
        AdjustCase{{1, 4, 0}, {1, 5, 3, 4, 2, 6}, {0, 1, 0, 0, 1, 0}},
        // Block 1..2 before 5.
        AdjustCase{{1, 5, 2}, {1, 4, 5, 2, 3, 6}, {0, 0, 1, 1, 0, 0}},
        // Block 4..5 before 0.
        AdjustCase{{4, 0, 2}, {5, 6, 1, 2, 3, 4}, {1, 0, 0, 1, 0, 0}}));

TEST_F(Selection, AdjustWordsRefusesRangesBeyondTheStore)
{
    MakeSets(4);
    PlotSelection sel(&store);
    sel.MoveTo(1);
    sel.CurrentWord() |= PSW_Selected;
    const std::vector<uint32_t> before = {sel.Word(0), sel.Word(1), sel.Word(2), sel.Word(3)};
    for (MoveRecord m : {MoveRecord{3, 1, 5}, MoveRecord{1, 9, 0}, MoveRecord{-1, 2, 1}, MoveRecord{0, -2, 1},
                         MoveRecord{1, 3, 2}, MoveRecord{4, -1, 2}}) {
        EXPECT_FALSE(sel.AdjustWords(m));
        ASSERT_EQ(sel.WordCount(), 4u);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(sel.Word(i), before[i]);
    }
}

// Random store operations against a shadow list of set identities (kept in
// the style values): every word keeps belonging to its set, and the selected
// sets stay selected wherever they go.
TEST_F(Selection, AdjustWordsKeepsWordsWithTheirSets)
{
    std::mt19937 rng(20261213);
    uint16_t nextId = 1;
    MakeSets(8);
    // Sets with an identity carry symbol -999; new sets come with a default layout's.
    for (QuelmoData* s : Sets()) {
        s->colors.colorNumber = static_cast<int16_t>(nextId++);
        s->symbol = -999;
    }
    PlotSelection sel(&store);
    sel.Refresh(0);
    std::vector<bool> selectedById(2000, false);
    for (uint32_t i = 0; i < 8; i += 3) {
        sel.MoveTo(static_cast<int32_t>(i));
        sel.CurrentWord() |= PSW_Selected;
        selectedById[store.GetSet(i)->colors.colorNumber] = true;
    }
    for (int step = 0; step < 400; ++step) {
        const int32_t c = static_cast<int32_t>(store.SetCount());
        std::uniform_int_distribution<int32_t> pos(0, c);
        MoveRecord m{pos(rng), pos(rng), static_cast<int32_t>(rng() % 4)};
        switch (rng() % 4) {
        case 0: m.to = -1; break;
        case 1: if (c > 4) m.to = m.from; break;
        case 2: m.count = 0; break;
        default: break;
        }
        if (!store.MoveSets(static_cast<uint32_t>(m.from), m.to, static_cast<uint32_t>(m.count)))
            continue;
        for (QuelmoData* s : Sets())
            if (s->symbol != -999) {
                // New sets get an identity before the words follow.
                s->colors.colorNumber = static_cast<int16_t>(nextId++);
                s->symbol = -999;
            }
        sel.AdjustWords(m);
        // The lazy growth fills what AdjustWords left to it.
        sel.MoveTo(static_cast<int32_t>(store.SetCount()) - 1);
        sel.IsValid();
        const std::vector<QuelmoData*> sets = Sets();
        ASSERT_GE(sel.WordCount(), sets.size());
        for (size_t i = 0; i < sets.size(); ++i) {
            ASSERT_EQ(sel.Word(static_cast<uint32_t>(i)) >> 16, uint32_t(uint16_t(sets[i]->colors.colorNumber))) << "step " << step;
            EXPECT_EQ((sel.Word(static_cast<uint32_t>(i)) & PSW_Selected) != 0, selectedById[sets[i]->colors.colorNumber]);
        }
    }
}

}  // namespace ORV_UNITY_ID
