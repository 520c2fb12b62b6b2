/*
 * Checks how the popups of a child window's menu are merged into the main menu. A MenuDescr keeps
 * one flat list of popups and a count for each group, so a popup belongs to a group only by its
 * position. For each group in turn, a positive count in the child puts the child's popups in place
 * of the main menu's, 0 keeps the main menu's, and -1 leaves the group out. The parameterized test
 * feeds such counts to MergeMenus and compares the resulting titles; the last test looks at the
 * group lookup itself.
 */
#include "shell/MenuDescr.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

using Counts = std::array<int, MG_COUNT>;

// The main menu's groups: file, data-set menus as object, layers and
// windows, help.
const Counts kMain = {1, 0, 0, 4, 2, 1};
// In group order, and as many as the counts in kMain add up to: 1 + 4 + 2 + 1 = 8.
const char* const kMainTitles[] = {"Datei", "Sets", "Filter", "Math", "Analytik", "Ebene", "Fenster", "Hilfe"};

struct MergeCase {
    const char* name;
    Counts child;
    std::vector<std::string> childTitles;
    std::vector<std::string> merged;
};

// Lets the test framework print a case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const MergeCase& c) { return os << c.name; }

class MergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, TheChildsGroupsTakeThePlaceOfTheMainMenusGroups)
{
    const MergeCase& c = GetParam();
    // Owns the menus of both descriptions, which hold bare pointers, and so must last until the
    // merged titles are read.
    std::vector<std::unique_ptr<QMenu>> owned;
    MenuDescr main;
    main.groups = kMain;
    for (const char* t : kMainTitles) {
        owned.push_back(std::make_unique<QMenu>(QString::fromUtf8(t)));
        main.popups.push_back(owned.back().get());
    }
    MenuDescr child;
    child.groups = c.child;
    for (const std::string& t : c.childTitles) {
        owned.push_back(std::make_unique<QMenu>(QString::fromStdString(t)));
        child.popups.push_back(owned.back().get());
    }
    std::vector<std::string> titles;
    for (QMenu* m : MergeMenus(main, &child))
        titles.push_back(m->title().toStdString());
    EXPECT_EQ(titles, c.merged);
}

// The names become part of the test names, so they must be unique and free of blanks. In the plot
// case the child's 1 + 2 + 1 popups come first, -1 drops the four data menus, and the zeros keep
// the last three. In the short case the second group asks for four popups but one is left, so just
// that one is taken.
INSTANTIATE_TEST_SUITE_P(
    Groups, MergeTest,
    testing::Values(
        MergeCase{"FullImageMenu",
                  {1, 4, -1, 1, 0, 0},
                  {"iDatei", "Bearbeiten", "Nachbearbeitung", "Capture", "Makro", "Ansicht"},
                  {"iDatei", "Bearbeiten", "Nachbearbeitung", "Capture", "Makro", "Ansicht", "Ebene", "Fenster",
                   "Hilfe"}},
        MergeCase{"ReducedImageMenu",
                  {1, 3, -1, 1, 0, 0},
                  {"iDatei", "Bearbeiten", "Nachbearbeitung", "Makro", "Ansicht"},
                  {"iDatei", "Bearbeiten", "Nachbearbeitung", "Makro", "Ansicht", "Ebene", "Fenster", "Hilfe"}},
        MergeCase{"PlotRemovesTheObjectGroup",
                  {1, 2, 1, -1, 0, 0},
                  {"pDatei", "Edit1", "Edit2", "Plot"},
                  {"pDatei", "Edit1", "Edit2", "Plot", "Ebene", "Fenster", "Hilfe"}},
        MergeCase{"PlaceholderKeepsTheDataMenus",
                  {0, -1, 1, 0, 0, 0},
                  {"Anzeige"},
                  {"Datei", "Anzeige", "Sets", "Filter", "Math", "Analytik", "Ebene", "Fenster", "Hilfe"}},
        MergeCase{"NoGroupsKeepTheMainMenu",
                  {0, 0, 0, 0, 0, 0},
                  {},
                  {"Datei", "Sets", "Filter", "Math", "Analytik", "Ebene", "Fenster", "Hilfe"}},
        MergeCase{"ShortPopupListTakesWhatThereIs",
                  {1, 4, 0, 0, 0, 0},
                  {"iDatei", "Bearbeiten"},
                  {"iDatei", "Bearbeiten", "Sets", "Filter", "Math", "Analytik", "Ebene", "Fenster", "Hilfe"}}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(MenuDescr, WithoutAChildTheMainMenuStaysAndGroupsAreFoundByCount)
{
    QMenu a("a"), b("b"), c("c");
    MenuDescr main;
    main.groups = {1, 0, 0, 2, 0, 0};
    main.popups = {&a, &b, &c};
    EXPECT_EQ(MergeMenus(main, nullptr), main.popups);
    // The group starts after the counts before it, 1 + 0 + 0 = 1, and is two long: b and c. A
    // group number out of range gives an empty list.
    EXPECT_EQ(main.Group(MG_OBJECT), (std::vector<QMenu*>{&b, &c}));
    EXPECT_TRUE(main.Group(MG_EDIT).empty());
    EXPECT_TRUE(main.Group(99).empty());
}

} // namespace

}  // namespace ORV_UNITY_ID
