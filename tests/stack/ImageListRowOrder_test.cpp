// Rows of the image list dragged in a list box (one row per order number)
// and replayed on the list: the order of the rows becomes the order of the
// numbers, while every entry keeps its position, its data and, for the
// master, the master index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stack/ImageList.h"
#include "stack/ImageListRows.h"

namespace ORV_UNITY_ID {

namespace {

// Five frames a..e at positions 0..4; the numbers start as the positions
// shuffled, the master is at position 2, every entry's X names it.
ImageList Frames()
{
    const int32_t numbers[] = {3, 0, 4, 1, 2};
    ImageList list;
    for (int32_t p = 0; p < 5; ++p) {
        list.SetEntry(p, std::string(1, static_cast<char>('a' + p)) + ".fit");
        ImageListEntry e = GetDefaultEntry();
        e.Number = numbers[p];
        e.X = 100.0f + static_cast<float>(p);
        list.PutEntry(p, e);
    }
    list.Master_Index = 2;
    return list;
}

// The names in the order of the rows (the numbers).
std::string Rows(const ImageList& list)
{
    std::string rows;
    for (int32_t n = 0; n < list.Count(); ++n) {
        const int32_t p = list.FindByNumber(n);
        rows += p < 0 ? std::string("?") : list.Name(p).substr(0, 1);
    }
    return rows;
}

// The rows moved the same way as a list box moves them.
std::string Dragged(std::string rows, const std::vector<ListRowChange>& changes)
{
    for (const ListRowChange& c : changes) {
        const char row = rows[static_cast<size_t>(c.from)];
        rows.erase(static_cast<size_t>(c.from), 1);
        if (c.to >= 0)
            rows.insert(static_cast<size_t>(c.to), 1, row);
    }
    return rows;
}

struct Case {
    const char* what;
    std::vector<ListRowChange> changes;
};

} // namespace

// Every series of moves leaves the rows of the list in the order the list
// box shows; entries stay where they are with their data and the master.
TEST(ImageListRowOrder, MovesReorderTheNumbersAndKeepThePositions)
{
    const Case cases[] = {
        {"last row to the top", {{4, 0}}},
        {"first row to the bottom", {{0, 4}}},
        {"one row down by one", {{1, 2}}},
        {"the master's row moved", {{4, 1}}},  // number 4 is position 2, the master
        {"three moves in a row", {{0, 3}, {4, 1}, {2, 2}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageList list = Frames();
        const std::string before = Rows(list);
        ASSERT_EQ(before, "bdeac");
        const bool moved = list.ApplyRowOrder(c.changes);
        EXPECT_EQ(Rows(list), Dragged(before, c.changes));
        EXPECT_TRUE(moved);
        ASSERT_EQ(list.Count(), 5);
        for (int32_t p = 0; p < 5; ++p) {
            EXPECT_EQ(list.Name(p), std::string(1, static_cast<char>('a' + p)) + ".fit");
            EXPECT_EQ(list.GetEntry(p).X, 100.0f + static_cast<float>(p));
        }
        EXPECT_EQ(list.Master_Index, 2);
        EXPECT_EQ(list.GetMasterName().value_or(""), "c.fit");
    }
}

// A removal closes the gap in the numbers; the master's row cannot go, and
// the master index follows its entry when one before it goes.
TEST(ImageListRowOrder, RemovalsKeepTheMasterOnItsEntry)
{
    ImageList list = Frames();
    EXPECT_TRUE(list.ApplyRowOrder({{0, -1}})); // row 0 is b at position 1
    EXPECT_EQ(Rows(list), "deac");
    EXPECT_EQ(list.GetMasterName().value_or(""), "c.fit");
    EXPECT_FALSE(list.ApplyRowOrder({{3, -1}})); // the master's row stays
    EXPECT_EQ(Rows(list), "deac");
    // A row of a number no entry has changes nothing.
    EXPECT_FALSE(list.ApplyRowOrder({{7, 0}}));
    EXPECT_EQ(Rows(list), "deac");
}

}  // namespace ORV_UNITY_ID
