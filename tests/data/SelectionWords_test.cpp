// The selection words of the selection dialogs: the three-state boxes over
// the selected rows, marking with and without the shape rule, the selection
// buttons and the colour of the selection.
#include "data/SelectionWords.h"

#include <gtest/gtest.h>

#include <vector>

namespace ORV_UNITY_ID {

namespace {

using Words = std::vector<uint32_t>;
using Rows = std::vector<int32_t>;

}  // namespace

TEST(SelectionWords, BoxStateOverTheSelectedRowsAndOneClickSetsAll)
{
    const struct {
        Words words;
        Rows rows;
        BitState want;
    } cases[] = {
        {{0x08, 0x00}, {0, 1}, BitState::Mixed},  // one with curve, one without
        {{0x08, 0x08}, {0, 1}, BitState::On},
        {{0x00, 0x08}, {0}, BitState::Off},
        {{0x08}, {}, BitState::Off},
        {{0x08, 0x00}, {0, 7}, BitState::On},  // rows beyond the words count for nothing
    };
    // Only rows that have a word take part. Rows {0, 7} over two words come down to row 0, which
    // has the bit, so the state is On and not Mixed. With no rows selected it is Off.
    for (const auto& c : cases)
        EXPECT_EQ(SelectedBitState(c.words, c.rows, 0x08), c.want) << c.words.size() << " words, " << c.rows.size() << " rows";

    Words words{0x08, 0x00, 0x10};
    SetSelectedBit(words, {0, 1}, 0x08, true);
    EXPECT_EQ(words, (Words{0x08, 0x08, 0x10}));
    // Row -1 is passed over like a row beyond the end, and row 1, which lacks the bit, stays as it
    // was.
    SetSelectedBit(words, {1, 2, -1}, 0x10, false);
    EXPECT_EQ(words, (Words{0x08, 0x08, 0x00}));
}

TEST(SelectionWords, MarkingFollowsTheShapeOfTheSetsMarkedOrTheFirstSelected)
{
    // Kind 3 stands for a grid, 2 for a curve and 0 for an empty set. A set already marked decides
    // which kind may join; without one, the first selected row does.
    const struct {
        const char* name;
        Words words;
        Rows rows;
        std::vector<int> kinds;
        bool allowMixed, skipEmpty;
        Words want;
        int refused;
    } cases[] = {
        {"GridThenCurve", {0, 0}, {0, 1}, {3, 2}, false, false, {1, 0}, 1},
        {"CurveThenGrid", {0, 0, 0}, {0, 1, 2}, {2, 3, 2}, false, false, {1, 0, 1}, 1},
        {"MarkedGridRules", {0, 1, 0}, {0, 2}, {2, 3, 3}, false, false, {0, 1, 1}, 1},
        {"Mixed", {0, 0}, {0, 1}, {3, 2}, true, false, {1, 1}, 0},
        {"EmptySkipped", {0, 0, 0}, {0, 1, 2}, {0, 2, 2}, false, true, {0, 1, 1}, 0},
        {"EmptySkippedMixed", {0, 0}, {0, 1}, {0, 3}, true, true, {0, 1}, 0},
        {"KeepsOtherBits", {0x00050008}, {0}, {2}, false, false, {0x00050009}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Words words = c.words;
        // The result counts the rows turned away for their kind. A skipped empty row is not
        // counted and does not set the kind: in EmptySkipped the kind comes from row 1, so rows 1
        // and 2 are both marked.
        EXPECT_EQ(MarkSelectedRows(words, c.rows, c.kinds, c.allowMixed, c.skipEmpty), c.refused);
        EXPECT_EQ(words, c.want);
    }
}

TEST(SelectionWords, SelectionButtons)
{
    EXPECT_EQ(InvertedRows(4, {0, 2}), (Rows{1, 3}));
    EXPECT_EQ(InvertedRows(3, {}), (Rows{0, 1, 2}));
    // Row 5 lies outside the two rows and is ignored, so nothing is left to select.
    EXPECT_EQ(InvertedRows(2, {0, 1, 5}), Rows{});
    // The bit is tested, not the whole word: 0x09 contains it and 8 does not.
    EXPECT_EQ(RowsWithBit({1, 0, 0x09, 8}, kWordMarked), (Rows{0, 2}));
}

TEST(SelectionWords, ColourOfTheLastSelectedRowAndWhetherTheyDiffer)
{
    Words words{0x00030001, 0x00050000, 0x00050000};
    // Starting with true shows that SelectedColour writes the flag even when no row is selected.
    bool differ = true;
    EXPECT_EQ(SelectedColour(words, {}, differ), 2);
    EXPECT_FALSE(differ);
    EXPECT_EQ(SelectedColour(words, {1, 2}, differ), 5);
    EXPECT_FALSE(differ);
    // The colour is the upper half of the word. Rows 0 and 1 hold 3 and 5, so the last one gives 5
    // and the flag reports the difference.
    EXPECT_EQ(SelectedColour(words, {0, 1}, differ), 5);
    EXPECT_TRUE(differ);
    // Only the upper half is replaced, so row 0 keeps its mark in the low bits.
    SetSelectedColour(words, {0, 1}, 7);
    EXPECT_EQ(words, (Words{0x00070001, 0x00070000, 0x00050000}));
}

}  // namespace ORV_UNITY_ID
