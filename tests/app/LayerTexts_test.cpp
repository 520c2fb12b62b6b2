/*
 * Checks the logic behind the layer menu without creating a window: which layers are listed and
 * how the current one is marked, how a layer's name is worked into an item's text, and how window
 * tags are renumbered and reordered. Two groups run as parameterised tables, one row per test; the
 * others are plain tests.
 */
#include "app/LayerTexts.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ORV_UNITY_ID {

namespace {

struct MenuCase {
    const char* name;
    // Bit k - 1 stands for layer k, so 0b1001 means that layers 1 and 4 are in use.
    uint32_t used;
    int current;
    std::vector<std::pair<int, std::string>> expected;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

// The row's own name as the test name.
struct RowName {
    // Fits any row type with a name member, so both tables share it; googletest allows only
    // letters, digits and underscores in these names, each unique within its suite.
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const { return info.param.name; }
};

class LayerMenu : public testing::TestWithParam<MenuCase> {};

TEST_P(LayerMenu, ItemsAndMarks)
{
    // Fresh for each row, because LayerMenuItems writes digits into empty names.
    LayerNames names;
    EXPECT_EQ(LayerMenuItems(GetParam().used, GetParam().current, names), GetParam().expected);
}

// The mark spans two items: the current one starts with "l>-" and the next with "-<l". With 4
// current, &4 gets the first and &0 the second; if &0 itself is current, "-<l" closes its own
// text. A current layer is listed even when its bit is clear.
INSTANTIATE_TEST_SUITE_P(
    Layers, LayerMenu,
    testing::Values(
        MenuCase{"OneAndFourWithFourCurrent", 0b1001, 4,
                 {{7431, "l   &1"}, {7434, "l>-   &4"}, {7430, "-<l   &0: Alle   l"}}},
        MenuCase{"OneAndFourWithTwoCurrent", 0b1001, 2,
                 {{7431, "l   &1"}, {7432, "l>-   &2"}, {7434, "-<l   &4"}, {7430, "l   &0: Alle   l"}}},
        MenuCase{"AllShownWithWindowsInThree", 0b100, 0, {{7433, "l   &3"}, {7430, "l>-   &0: Alle   -<l"}}},
        MenuCase{"NoLayerInUse", 0, 0, {}},
        MenuCase{"EmptyCurrentLayerStillListed", 0, 9, {{7439, "l>-   &9"}, {7430, "-<l   &0: Alle   l"}}}),
    RowName());

TEST(LayerMenuNames, EmptyNamesOfListedLayersBecomeTheirDigit)
{
    LayerNames names;
    names[1] = "&Spektren";
    const auto items = LayerMenuItems(0b11, 2, names);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].second, "l>-   &Spektren");
    EXPECT_EQ(names[0], "&1");
    EXPECT_EQ(names[2], ""); // not listed: stays empty
    // A name counts as customised unless it is empty or its own layer's digit, with or without the
    // ampersand; here "&Spektren" decides.
    EXPECT_EQ(LayerNamesCustomised(names), 2336);
    names[1] = "2";
    EXPECT_EQ(LayerNamesCustomised(names), 0);
    names[1] = "&2";
    EXPECT_EQ(LayerNamesCustomised(names), 0);
    names[3] = "&5"; // another layer's digit is a name of its own
    EXPECT_EQ(LayerNamesCustomised(names), 2336);
}

struct ItemCase {
    const char* name;
    const char* item;
    int k;
    const char* layerName;
    const char* expected; // null: the item keeps its text
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class LayerItem : public testing::TestWithParam<ItemCase> {};

TEST_P(LayerItem, TextWithTheLayerName)
{
    const ItemCase& c = GetParam();
    std::string out;
    const bool changed = LayerItemText(c.item, c.k, c.layerName, out);
    EXPECT_EQ(changed, c.expected != nullptr);
    if (c.expected) {
        EXPECT_EQ(out, c.expected);
    }
}

// The text becomes the accelerator digit, a space, the name without its own leading digit, then
// everything from the tab on. "5 Nacht" loses its 5 but keeps the space after it, hence two spaces
// in the result.
INSTANTIATE_TEST_SUITE_P(
    Layers, LayerItem,
    testing::Values(
        ItemCase{"NamedLayerKeepsTheAccelerator", "&3\tStrg+3", 3, "&Spektren", "&3 Spektren\tStrg+3"},
        ItemCase{"RenamedItemIsRenamedAgain", "&3 Spektren\tStrg+3", 3, "Linien", "&3 Linien\tStrg+3"},
        ItemCase{"LeadingDigitOfTheLayerDropped", "&4\tStrg+Shift+4", 4, "&4Flat", "&4 Flat\tStrg+Shift+4"},
        ItemCase{"PlainDigitDropped", "&5", 5, "5 Nacht", "&5  Nacht"},
        ItemCase{"DoubledAmpersandLeavesOne", "&2", 2, "R&&D", "&2 R&D"},
        ItemCase{"AmpersandBeforeLetterDropped", "&2", 2, "Ro&h", "&2 Roh"},
        ItemCase{"EmptyName", "&1\tStrg+1", 1, "", nullptr},
        ItemCase{"DigitAlone", "&1\tStrg+1", 1, "1", nullptr},
        ItemCase{"AmpersandDigit", "&1\tStrg+1", 1, "&1", nullptr},
        ItemCase{"ItemNotStartingWithDigitOrAmpersand", "Alle (1..9)", 1, "Bilder", nullptr}),
    RowName());

// Tags stand for windows by their order in the list; only the numbers count.
std::vector<int32_t> Normalised(std::vector<int32_t> in)
{
    std::vector<LayerTag> tags;
    for (int32_t t : in)
        tags.push_back({nullptr, t});
    NormaliseLayerTags(tags);
    std::vector<int32_t> out;
    for (const LayerTag& t : tags)
        out.push_back(t.tag);
    return out;
}

TEST(LayerTags, NormalisedOnlyWhenAWindowHasNoTag)
{
    EXPECT_EQ(Normalised({3, 1, 2}), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(Normalised({5, 9}), (std::vector<int32_t>{5, 9})); // gaps stay without a zero
    // Untagged windows come first in list order and get 1 and 2; the tagged ones follow by old
    // tag, so 1 becomes 3 and 2 becomes 4.
    EXPECT_EQ(Normalised({0, 2, 0, 1}), (std::vector<int32_t>{1, 4, 2, 3}));
    // Raised tags beyond the count are renumbered in their order.
    EXPECT_EQ(Normalised({7, 0, 3}), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(Normalised({0, 0}), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Normalised({}), (std::vector<int32_t>{}));
}

TEST(LayerTags, ZOrderOfTheLayerTakesItsSmallestTagsFromTheTop)
{
    // The ints only lend distinct addresses, so the function under test may compare these pointers
    // but must not dereference them.
    int a, b, c, d;
    // Windows a, b, c in the layer with tags 1, 2, 5; d outside with 3.
    std::vector<LayerTag> tags = {{reinterpret_cast<DMDIChild*>(&a), 1},
                                  {reinterpret_cast<DMDIChild*>(&b), 2},
                                  {reinterpret_cast<DMDIChild*>(&c), 5},
                                  {reinterpret_cast<DMDIChild*>(&d), 3}};
    const std::vector<bool> inLayer = {true, true, true, false};
    // Top first: c, d, a, b.
    ReorderLayerTags({&c, &d, &a, &b}, tags, inLayer);
    // The layer owns tags 1, 2 and 5, and hands them out from the top: c, a, b. d is skipped
    // although it lies between c and a.
    EXPECT_EQ(tags[2].tag, 1); // c on top
    EXPECT_EQ(tags[0].tag, 2);
    EXPECT_EQ(tags[1].tag, 5);
    EXPECT_EQ(tags[3].tag, 3); // outside the layer: unchanged
}

} // namespace

}  // namespace ORV_UNITY_ID
