/*
 * Checks the items of the window menu and the lines of the window list, both built from plain
 * titles without opening a window. The menu shows at most sixteen windows and then an item for
 * further ones; its second argument is the index of the active window, -1 for none. Both cut long
 * titles by characters, the menu sooner than the list.
 */
#include "app/WindowMenu.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {
std::vector<std::string> Titles(int n)
{
    std::vector<std::string> t;
    for (int i = 0; i < n; ++i)
        t.push_back("Fenster " + std::to_string(i + 1));
    return t;
}
// Follows the shortcut on the first ten items; later items carry the title alone.
const std::string kTail(16, ' ');
} // namespace

TEST(WindowMenu, SeventeenWindowsGiveSixteenItemsAndMoreWindows)
{
    auto items = BuildWindowMenuItems(Titles(17), 0);
    ASSERT_EQ(items.size(), 17u);
    EXPECT_EQ(items[0].text, "Fenster 1\t&1" + kTail);
    EXPECT_EQ(items[0].id, 32001);
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(items[8].text, "Fenster 9\t&9" + kTail);
    EXPECT_EQ(items[8].id, 32009);
    EXPECT_EQ(items[9].text, "Fenster 10\t1&0" + kTail);
    // The tenth window skips 32010, which belongs to the item for further windows, so from here on
    // the id is 32002 plus the index: 15 gives 32017.
    EXPECT_EQ(items[9].id, 32011);
    EXPECT_EQ(items[9].position, 9);
    EXPECT_EQ(items[10].text, "Fenster 11");
    EXPECT_EQ(items[15].id, 32017);
    EXPECT_EQ(items[16].id, 32010);
    EXPECT_EQ(items[16].text, "&Weitere Fenster");
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NE(items[i].id, 32010);
}

TEST(WindowMenu, ActiveWindowFarDownTakesTheLastPlaceInRange)
{
    auto items = BuildWindowMenuItems(Titles(25), 19);
    ASSERT_EQ(items.size(), 17u);
    // Index 19 lies beyond the sixteen places, so window 20 displaces window 16. The id stays that
    // of the place; position tells which window is meant.
    EXPECT_EQ(items[15].text, "Fenster 20");
    EXPECT_EQ(items[15].position, 19);
    EXPECT_TRUE(items[15].checked);
    EXPECT_EQ(items[15].id, 32017);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_FALSE(items[i].checked);
}

TEST(WindowMenu, FewWindowsNoMoreItemAndTitlesCutOnCharacters)
{
    EXPECT_TRUE(BuildWindowMenuItems({}, -1).empty());
    // 118 bytes and a two-byte character: the cut at 119 characters keeps it.
    std::string title = std::string(118, 'a') + "ä" + "b";
    // The kept title is 120 bytes long; a cut at 119 bytes would split the two-byte character.
    auto items = BuildWindowMenuItems({title}, -1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, std::string(118, 'a') + "ä\t&1" + kTail);
    EXPECT_FALSE(items[0].checked);
    auto lines = WindowListLines({"A", std::string(300, 'x')});
    EXPECT_EQ(lines[0], "1: A");
    // The number in front does not count towards the 254.
    EXPECT_EQ(lines[1], "2: " + std::string(254, 'x'));
}

namespace {

std::string Repeat(const std::string& piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

// Titles are cut after 119 characters in the menu and 254 in the list,
// however many bytes a character takes.
struct TitleCutCase {
    // Becomes part of the test's name, so it must be unique and without spaces.
    const char* name;
    std::string title;
    std::string menuTitle;
    std::string listTitle;
};

void PrintTo(const TitleCutCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowTitleCut : public testing::TestWithParam<TitleCutCase> {};

} // namespace

TEST_P(WindowTitleCut, CountsCharactersNotBytes)
{
    const TitleCutCase& c = GetParam();
    const auto items = BuildWindowMenuItems({c.title}, 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, c.menuTitle + "\t&1" + kTail);
    EXPECT_EQ(WindowListLines({c.title})[0], "1: " + c.listTitle);
}

// The 130 three-byte signs are cut in the menu but stay whole in the list, although they take 390
// bytes; 255 four-byte signs exceed the list's limit by one.
INSTANTIATE_TEST_SUITE_P(
    WindowMenu, WindowTitleCut,
    testing::Values(
        TitleCutCase{"Ascii", std::string(300, 'x'), std::string(119, 'x'), std::string(254, 'x')},
        TitleCutCase{"Umlauts", Repeat("Ä", 300), Repeat("Ä", 119), Repeat("Ä", 254)},
        TitleCutCase{"ThreeByteSigns", Repeat("€", 130), Repeat("€", 119), Repeat("€", 130)},
        TitleCutCase{"FourByteSigns", Repeat("\xF0\x9F\x94\xAD", 255), Repeat("\xF0\x9F\x94\xAD", 119),
                     Repeat("\xF0\x9F\x94\xAD", 254)},
        TitleCutCase{"ExactlyAtTheLimits", Repeat("ö", 119), Repeat("ö", 119), Repeat("ö", 119)}),
    [](const testing::TestParamInfo<TitleCutCase>& info) { return std::string(info.param.name); });

}  // namespace ORV_UNITY_ID
