/*
 * Checks how list and combo boxes turn the rows of a provider into keys and which row ends up
 * selected. Fill asks ProvideRow about one key after another: 1 means a row was appended, 0 skips
 * the key and -1 ends the list. The table and combo classes here supply those answers, and the
 * tests read the result back through KeyAt and GetSelKey. The selection is held by key, so a
 * refill with -1 finds it again when rows have moved. StringList and EnumList bring their own
 * rows.
 */
#include "ui/IdxSel.h"

#include <gtest/gtest.h>

#include <map>

#include "ui/IdxComboBox.h"
#include "ui/IdxListBox.h"

namespace ORV_UNITY_ID {

namespace {

// A list box whose provider answers from a table: key -> 1 (row), 0 (no
// row); keys beyond the table end the list, or "always" answers 1.
class TableList : public IdxListBox {
public:
    // A capacity above 0 is a fixed limit, while 0 and negative values let the list grow.
    TableList(int keyToSelect = -1, int capacity = 0) : IdxListBox(nullptr, 1305, keyToSelect, capacity) {}
    int ProvideRow(int32_t key) override
    {
        ++asked;
        // The count test must come before answers[key]: the map's operator[] would insert a
        // missing key with 0, and the end of the list would turn into a skipped row.
        if (always || (answers.count(key) && answers[key] == 1)) {
            AppendRow("Satz " + std::to_string(key));
            return 1;
        }
        return answers.count(key) ? answers[key] : -1;
    }
    std::map<int32_t, int> answers;
    bool always = false;
    int asked = 0;
};

class TableCombo : public IdxComboBox {
public:
    TableCombo() : IdxComboBox(nullptr, 1306) {}
    int ProvideRow(int32_t key) override
    {
        // A limit of 4 gives the keys 0 to 3.
        if (key >= limit)
            return -1;
        AppendRow("Diagramm " + std::to_string(key));
        return 1;
    }
    int limit = 4;
};

std::vector<int32_t> Keys(const IdxSel& s, int rows)
{
    std::vector<int32_t> k;
    for (int r = 0; r < rows; ++r)
        k.push_back(s.KeyAt(r));
    return k;
}

} // namespace

TEST(IdxSel, FillSkipsKeysWithoutRowsAndSelectsTheNextKey)
{
    TableList list;
    list.answers = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 0}, {6, 1}, {7, 1}};
    // Eight keys give seven rows because key 5 answers 0. Key 5 was to be selected, so the choice
    // moves on to key 6 in row 5.
    EXPECT_EQ(list.Fill(0, 5), 7);
    EXPECT_EQ(Keys(list, 7), (std::vector<int32_t>{0, 1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(list.GetSelKey(), 6);
    EXPECT_EQ(list.KeyAt(7), -1);
    EXPECT_EQ(list.KeyAt(-3), -1);
    // A key to select beyond every key selects the last row.
    list.Fill(0, 100);
    EXPECT_EQ(list.GetSelKey(), 7);
}

TEST(IdxSel, FixedCapacityBoundsTheRows)
{
    TableList list(-1, 3);
    list.always = true;
    // This provider never ends the list, so only the capacity of 3 stops Fill.
    EXPECT_EQ(list.Fill(0, -1), 3);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.GetSelKey(), 0);
    EXPECT_FALSE(list.Add("mehr", 9));
}

TEST(IdxSel, RefillKeepsTheSelectionByKey)
{
    TableList list;
    list.answers = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
    list.Fill(0, -1);
    EXPECT_EQ(list.SelectKey(4), 4);
    list.answers[1] = 0;  // rows before it disappear
    list.answers[2] = 0;
    // The rows now hold the keys 0, 3, 4 and 5, so key 4 has moved from row 4 to row 2.
    EXPECT_EQ(list.Fill(0, -1), 4);
    EXPECT_EQ(list.GetSelKey(), 4);
    EXPECT_EQ(list.currentRow(), 2);
    // An unknown key is reported as -1 and leaves the selection alone.
    EXPECT_EQ(list.SelectKey(99), -1);
    EXPECT_EQ(list.GetSelKey(), 4);
}

TEST(IdxSel, BeforeTheFirstFillTheRememberedValueIsTheKey)
{
    TableList list(3, -2);  // growable from 2 rows
    list.answers = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
    EXPECT_EQ(list.Fill(0, -1), 5);
    EXPECT_EQ(list.GetSelKey(), 3);
}

TEST(IdxSel, AddUsesTheFirstFreeSlot)
{
    TableList list;
    list.answers = {{0, 1}, {1, 1}, {2, 1}};
    list.Fill(0, -1);
    EXPECT_TRUE(list.Add("neu", 42));
    EXPECT_EQ(list.KeyAt(3), 42);
    EXPECT_EQ(list.item(3)->text(), "neu");
    // An empty growable list gets room on first use.
    TableList empty;
    EXPECT_TRUE(empty.Add("erste", 5));
    EXPECT_EQ(empty.KeyAt(0), 5);
}

TEST(IdxSel, SelectedKeysOfAMultiSelectionList)
{
    TableList list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.answers = {{0, 1}, {1, 0}, {2, 1}, {3, 1}};
    list.Fill(0, 3);
    // In multi-selection mode this adds key 0 to key 3 instead of replacing it. Key 1 has no row,
    // so key 3 sits in row 2 and the result shows keys, not rows.
    list.SelectKey(0);
    IndexList keys;
    EXPECT_EQ(list.GetSelKeys(keys), 2);
    EXPECT_EQ(keys.Items(), (std::vector<int32_t>{0, 3}));
}

TEST(IdxSel, ComboBoxFillsAndSelectsByKey)
{
    TableCombo combo;
    EXPECT_EQ(combo.Fill(0, 2), 4);
    EXPECT_EQ(combo.currentIndex(), 2);
    combo.limit = 2;
    EXPECT_EQ(combo.Fill(0, -1), 2);  // key 2 is gone: the last row
    EXPECT_EQ(combo.GetSelKey(), 1);
    combo.setCurrentIndex(0);
    // UpdateCurrent remembers the key of row 0. The later move to row 1 is not remembered, so
    // Reselect goes back to row 0.
    EXPECT_EQ(combo.UpdateCurrent(), 0);
    combo.setCurrentIndex(1);
    combo.Reselect();
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST(StringList, FieldsOfATextAreTheRows)
{
    // An empty field between separators is a row, but a trailing separator adds none. With '\0' as
    // separator, two in a row end the text.
    struct Case { const char* text; char sep; std::vector<QString> rows; };
    const Case cases[] = {
        {"a,b,,d", ',', {"a", "b", "", "d"}},
        {"a,b,", ',', {"a", "b"}},
        {"", ',', {}},
        {"eins\0zwei\0\0", '\0', {"eins", "zwei"}},
    };
    for (const Case& c : cases) {
        StringList list(nullptr, 1305, c.text, c.sep);
        EXPECT_EQ(list.Fill(0, -1), static_cast<int>(c.rows.size())) << c.text;
        std::vector<QString> rows;
        for (int r = 0; r < list.count(); ++r)
            rows.push_back(list.item(r)->text());
        EXPECT_EQ(rows, c.rows) << c.text;
    }
}

TEST(EnumList, NumberedRowsUpToTheCapacity)
{
    EnumList list(nullptr, 1305, "Bild %d");
    EXPECT_EQ(list.Fill(4, 2), 4);
    // The texts count from 1 although the rows count from 0.
    EXPECT_EQ(list.item(0)->text(), "Bild 1");
    EXPECT_EQ(list.item(3)->text(), "Bild 4");
    EXPECT_EQ(list.GetSelKey(), 2);
}

}  // namespace ORV_UNITY_ID
