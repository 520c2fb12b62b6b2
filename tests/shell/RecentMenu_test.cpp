/*
 * Tests the menus of recently used files and folders, along with two helpers that put comment text
 * and popups into a menu. A RecentMenu reads its names from an attached profile and writes them as
 * items into a QMenu, so the tests change the profile, call Refresh and compare the whole menu as
 * one line of text made by Shape. Commands go through a RecentMenuSet, which turns an item's id
 * back into a name, or into a fixed action once the ids of the names are used up. Its questions
 * are answered from a script, so each answer must be queued before the command that asks.
 */
#include "shell/RecentMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "settings/Edition.h"
#include "shell/MenuText.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// A menu's items as text: "-" for a separator, "[title: items]" for a popup.
std::string Shape(QMenu* menu)
{
    std::string out;
    // A popup's own items are written by a recursive call, so nested menus show up in the same
    // text.
    for (QAction* a : menu->actions()) {
        if (!out.empty())
            out += " | ";
        if (a->isSeparator())
            out += "-";
        else if (a->menu())
            out += "[" + FromQ(a->text()) + ": " + Shape(a->menu()) + "]";
        else
            out += FromQ(a->text());
    }
    return out;
}

// A recent menu on a section of its own; values written directly.
class RecentMenuTest : public testing::Test {
protected:
    void Attach(RecentMenu& menu, const char* section, int max)
    {
        menu.profile.Attach(std::make_unique<ProfileSection>(GetProductKey(), section), "MRU%dFile", max, 1024);
        // Empties the section of names it may already hold. The names behind a removed one move
        // up, so removing index 0 max times reaches all of them.
        for (int i = 0; i < max; ++i)
            menu.profile.Remove(0);
    }
    void Put(RecentMenu& menu, const std::vector<std::string>& names)
    {
        // Runs backwards because AddTop puts each name in front: for /a and /b it adds /b first,
        // and the list reads /a, /b.
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            menu.profile.AddTop(*it);
    }
    QMenu* FileMenu()
    {
        // The fixture owns the menu through menus_, so it outlives a RecentMenu declared in the
        // test body.
        auto* m = new QMenu;
        menus_.emplace_back(m);
        AddCommandItem(m, 100, "Öffnen", nullptr);
        AddCommandItem(m, 7181, "Befehlsdatei", nullptr);
        m->addSeparator();
        AddCommandItem(m, 24310, "Beenden", nullptr);
        return m;
    }
    std::vector<std::unique_ptr<QMenu>> menus_;
};

TEST_F(RecentMenuTest, ItemLabelsCountToTenThenLettersInPopups)
{
    RecentMenu files;
    Attach(files, "LabelFiles", 20);
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back("/n" + std::to_string(i));
    Put(files, names);
    std::string text;
    ASSERT_TRUE(files.GetItem(0, text));
    EXPECT_EQ(text, "&1 /n0");
    // Index 9 is the tenth item, with the 0 as its access key. A plain list goes on with numbers
    // at index 10, while a list in a popup changes to letters there.
    ASSERT_TRUE(files.GetItem(9, text));
    EXPECT_EQ(text, "1&0 /n9");
    ASSERT_TRUE(files.GetItem(10, text));
    EXPECT_EQ(text, "1&1 /n10");

    RecentMenu dirs(0, 15920);
    dirs.SetPopup("Ver&zeichnisse", "&Suchen", 0);
    Attach(dirs, "LabelDirs", 20);
    Put(dirs, names);
    const char* expected[] = {"&a", "&b", "&c", "&d", "&e", "&f", "&g", "&h", "&i", "&j"};
    for (int j = 10; j < 20; ++j) {
        // Letters start at index 10: j = 10 gives "&a" and j = 19 gives "&j".
        ASSERT_TRUE(dirs.GetItem(j, text));
        EXPECT_EQ(text, std::string(expected[j - 10]) + " /n" + std::to_string(j));
    }
    ASSERT_TRUE(dirs.GetItem(9, text));
    EXPECT_EQ(text, "1&0 /n9");
}

TEST_F(RecentMenuTest, FilesGoBeforeTheAnchorAndAreRebuiltEachTime)
{
    RecentMenu files;
    files.AddFixedItem("Bereinigen");
    QMenu* menu = FileMenu();
    // Without an attached profile there is no list to show, and the menu must stay as it was.
    files.Insert(menu, nullptr); // detached: nothing
    EXPECT_EQ(Shape(menu), "Öffnen | Befehlsdatei | - | Beenden");

    Attach(files, "AnchorFiles", 10);
    files.Refresh(menu, nullptr); // all holes: no item, no "Bereinigen"
    EXPECT_EQ(Shape(menu), "Öffnen | Befehlsdatei | - | Beenden");

    Put(files, {"/a.xdf", "/b.xdf"});
    files.Refresh(menu, nullptr);
    EXPECT_EQ(Shape(menu), "Öffnen | Befehlsdatei | - | &1 /a.xdf | &2 /b.xdf | Bereinigen | - | Beenden");
    // Only three items stand in the menu, yet the last id is 15910: the fixed item's id comes
    // after those of all ten slots, so it does not depend on how many names are shown.
    EXPECT_EQ(files.LastId(), 15910);
    files.profile.AddTop("/c.xdf");
    files.Refresh(menu, nullptr);
    EXPECT_EQ(Shape(menu),
              "Öffnen | Befehlsdatei | - | &1 /c.xdf | &2 /a.xdf | &3 /b.xdf | Bereinigen | - | Beenden");
    // Takes out the separator that came with the items too, which leaves the menu as FileMenu
    // built it.
    files.Remove(menu);
    EXPECT_EQ(Shape(menu), "Öffnen | Befehlsdatei | - | Beenden");
    EXPECT_EQ(files.SeparatorState(), 0);
}

// The items stand in one menu at a time: a refill after the list shrank
// leaves none of the earlier items, and a second menu that takes them (the
// project menu shown at a point) leaves none behind in the first, even once
// it is gone itself.
TEST_F(RecentMenuTest, ItemsOfAnEarlierFillAreTakenOut)
{
    // The negative anchor puts the items behind command 7120, here the last item of the menu; ids
    // count from 15950.
    RecentMenu projects(-7120, 15950);
    // With -1 no separator is set around the items, as the expected texts below show.
    projects.SetSeparator(-1);
    projects.AddFixedItem("Be&reinigen");
    Attach(projects, "EarlierFill", 10);
    Put(projects, {"/a.qpr", "/b.qpr", "/c.qpr"});
    auto projectMenu = [&] {
        auto* m = new QMenu;
        menus_.emplace_back(m);
        AddCommandItem(m, 7119, "Beschreibung", nullptr);
        AddCommandItem(m, 7120, "", nullptr);
        return m;
    };
    // Ends in a bar because the anchor item has an empty text.
    const std::string bare = "Beschreibung | ";
    QMenu* main = projectMenu();
    projects.Refresh(main, nullptr);
    EXPECT_EQ(Shape(main), bare + " | &1 /a.qpr | &2 /b.qpr | &3 /c.qpr | Be&reinigen");

    // Removes /b.qpr, the middle name; the refill numbers /c.qpr as 2, with no gap.
    projects.profile.Remove(1);
    projects.Refresh(main, nullptr);
    const std::string two = bare + " | &1 /a.qpr | &2 /c.qpr | Be&reinigen";
    EXPECT_EQ(Shape(main), two);

    QMenu* shown = projectMenu();
    projects.Refresh(shown, nullptr);
    EXPECT_EQ(Shape(shown), two);
    EXPECT_EQ(Shape(main), bare) << "the items left the first menu";
    projects.Refresh(main, nullptr);
    EXPECT_EQ(Shape(main), two);
    EXPECT_EQ(Shape(shown), bare);
    projects.Refresh(shown, nullptr);
    // The shown menu was created last, so it is the back of the vector. The next Refresh must
    // manage without touching the destroyed menu or its items.
    menus_.back().reset();  // the shown menu is gone with its items
    projects.Refresh(main, nullptr);
    EXPECT_EQ(Shape(main), two);

    projects.profile.Remove(0);
    projects.profile.Remove(0);
    projects.Refresh(main, nullptr);
    EXPECT_EQ(Shape(main), bare) << "an empty list leaves no item, not even the fixed one";
}

TEST_F(RecentMenuTest, DirectoriesPopupShowsItsFixedItemsEvenWhenEmpty)
{
    RecentMenu dirs(-7181, 15920);
    dirs.SetPopup("Ver&zeichnisse", "&Suchen", 1);
    dirs.AddFixedItem("S&ortieren");
    dirs.AddFixedItem("Be&reinigen");
    Attach(dirs, "AnchorDirs", 20);
    QMenu* menu = FileMenu();
    // The list is still empty, yet the popup appears with its three fixed items, while a plain
    // list without names shows nothing at all.
    dirs.Refresh(menu, nullptr);
    EXPECT_EQ(Shape(menu), "Öffnen | Befehlsdatei | - | [Ver&zeichnisse: &Suchen | S&ortieren | Be&reinigen] | - | Beenden");
    Put(dirs, {"/lights"});
    dirs.Refresh(menu, nullptr);
    EXPECT_EQ(Shape(menu),
              "Öffnen | Befehlsdatei | - | [Ver&zeichnisse: &1 /lights | &Suchen | S&ortieren | Be&reinigen] | - | Beenden");
    dirs.Remove(menu);
    EXPECT_EQ(Shape(menu), "Öffnen | Befehlsdatei | - | Beenden");
}

TEST_F(RecentMenuTest, MissingFileAsksOnceThenSearchesRemovesOrKeeps)
{
    RecentMenuSet set;
    RecentMenu& files = set.FileMenu(RL_IMAGES);
    Attach(files, "Missing", 10);
    const std::string here = TestTempPath("m31.fits");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before a command looks for it.
    std::ofstream(here) << "SIMPLE";
    // Only a name: the test does not create this file.
    const std::string gone = TestTempPath("fehlt/m42.fits");
    Put(files, {gone, here});

    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    std::string name;
    // An existing file is handed back without a question.
    EXPECT_TRUE(set.HandleFileCommand(nullptr, RL_IMAGES, 15901, name));
    EXPECT_EQ(name, here);
    EXPECT_TRUE(prompts.Boxes().empty());

    // Cancel keeps the item.
    prompts.QueueAnswer(IDCANCEL);
    // False tells the caller that there is no file to open; the missing name stays in the list for
    // another try.
    EXPECT_FALSE(set.HandleFileCommand(nullptr, RL_IMAGES, 15900, name));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
    EXPECT_EQ(prompts.Boxes()[0].text, "Die ausgewählte Datei\n\n   " + gone +
                                           "\n\nkonnte nicht gefunden werden! Möchten Sie nach der Datei suchen?");
    EXPECT_EQ(files.profile.Names().size(), 2u);

    // Yes: the search dialog starts at the missing name; the chosen file
    // goes to the top.
    prompts.QueueAnswer(IDYES);
    // Not created either, so the search result is taken as the dialog gives it. The cleanup at the
    // end relies on this.
    const std::string found = TestTempPath("m42.fits");
    prompts.QueueFiles({found});
    EXPECT_TRUE(set.HandleFileCommand(nullptr, RL_IMAGES, 15900, name));
    EXPECT_EQ(name, found);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Datei suchen:");
    // The first file type offered comes from the extension of the missing name, .fits; rfind with
    // position 0 tests for a prefix.
    EXPECT_EQ(prompts.FileQuestions()[0].question.filter.rfind("Gesuchter Dateityp|*.fits|", 0), 0u);
    EXPECT_EQ(files.profile.Names(), (std::vector<std::string>{found, gone, here}));

    // No removes it; "Bereinigen" removes what is still missing.
    prompts.QueueAnswer(IDNO);
    // The found file moved the others down, so the missing name now has index 1 and id 15901.
    EXPECT_FALSE(set.HandleFileCommand(nullptr, RL_IMAGES, 15901, name));
    EXPECT_EQ(files.profile.Names(), (std::vector<std::string>{found, here}));
    // The first id behind the slots is the fixed cleanup item. It drops the found name, which has
    // no file, and keeps the existing one.
    EXPECT_FALSE(set.HandleFileCommand(nullptr, RL_IMAGES, 15900 + files.GetCount(), name));
    EXPECT_EQ(files.profile.Names(), (std::vector<std::string>{here}));
    // One box each for Cancel, Yes and No; the cleanup asks nothing.
    EXPECT_EQ(prompts.Boxes().size(), 3u);
}

TEST_F(RecentMenuTest, DirectoryCommandsSearchSortAndClean)
{
    RecentMenuSet set;
    RecentMenu& dirs = set.DirMenu(RL_IMAGES);
    Attach(dirs, "DirCommands", 20);
    // Takes the folder part of a temporary path, so that tmp with a dot added names an existing
    // folder.
    const std::string tmp = std::filesystem::path(TestTempPath("d")).parent_path().string() + "/";
    const std::string gone = tmp + "nicht-da";
    Put(dirs, {gone, tmp + "."});
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    std::string name;
    prompts.QueueAnswer(IDYES);
    EXPECT_TRUE(set.HandleCommand(nullptr, RL_IMAGES, 15920, name));
    // For a folder, Yes hands back the missing name itself with true, and no search result has to
    // be queued as for a file.
    EXPECT_EQ(name, gone);
    EXPECT_EQ(prompts.Boxes().back().text, "Das ausgewählte Verzeichnis\n\n   " + gone +
                                               "\n\nkonnte nicht gefunden werden! Möchten Sie nach dem Verzeichnis suchen?");

    // The fixed commands follow the slots: count is the search, count + 1 sorts and count + 2
    // cleans up.
    const int count = dirs.GetCount();
    prompts.QueueValue("/home/astro/");
    EXPECT_TRUE(set.HandleCommand(nullptr, RL_IMAGES, 15920 + count, name)); // "&Suchen"
    EXPECT_EQ(name, "/home/astro/");
    EXPECT_EQ(prompts.Questions().back().caption, "Verzeichnis suchen:");
    // The caller gets the folder as typed, but the list keeps it without the final slash.
    EXPECT_EQ(dirs.profile.Names().front(), "/home/astro");
    EXPECT_FALSE(set.HandleCommand(nullptr, RL_IMAGES, 15920 + count + 1, name)); // sort
    EXPECT_EQ(dirs.profile.Names().front(), "/home/astro");
    EXPECT_FALSE(set.HandleCommand(nullptr, RL_IMAGES, 15920 + count + 2, name)); // clean
    // The cleanup leaves the one folder that exists; neither the typed folder nor the missing one
    // is kept.
    EXPECT_EQ(dirs.profile.Names(), (std::vector<std::string>{tmp + "."}));
}

TEST(CommentMenu, LinesBreakAtBlanksMarksOrHard)
{
    // 60 characters of words: the blank at position 36 lies within the last
    // seven of the first 40.
    const std::string words = "Dunkelbild von der Nacht, Belichtung zwanzig Minuten lang ok";
    ASSERT_EQ(words.size(), 60u);
    // The blank at the break is dropped, so the lines have 36 and 23 characters.
    EXPECT_EQ(CommentMenuLines(words, 10),
              (std::vector<std::string>{"Dunkelbild von der Nacht, Belichtung", "zwanzig Minuten lang ok"}));
    const std::string solid(60, 'x');
    // With no place to break, the text is cut hard after 40 characters.
    EXPECT_EQ(CommentMenuLines(solid, 10), (std::vector<std::string>{std::string(40, 'x'), std::string(20, 'x')}));
    // The semicolon at position 35 lies in the same range of seven. Unlike a blank, a mark stays
    // at the end of its line.
    const std::string marks = std::string(35, 'x') + ";yyyyyyyyyy";
    EXPECT_EQ(CommentMenuLines(marks, 10), (std::vector<std::string>{std::string(35, 'x') + ";", "yyyyyyyyyy"}));
    // Line ends, codes of the labels and escapes.
    EXPECT_EQ(CommentMenuLines("  \\bfett\\n  zwei\r\n\ndrei \\c(255,0,0)rot\\\\ \\a12x \\qy", 10),
              (std::vector<std::string>{"fett", "zwei", "drei rot\\ x qy"}));
    EXPECT_TRUE(CommentMenuLines("   ", 10).empty());
    // Characters, not bytes, are counted.
    std::string ae;
    for (int i = 0; i < 45; ++i)
        ae += "ä";
    // 45 letters of two bytes each: the first line takes 40 of them, which are 80 bytes.
    EXPECT_EQ(CommentMenuLines(ae, 10).front().size(), 80u);

    QMenu menu;
    std::string eleven;
    for (int i = 0; i < 11; ++i)
        eleven += "Zeile " + std::to_string(i) + "\n";
    EXPECT_EQ(AddTextItems(&menu, eleven, 4711), 11);
    EXPECT_TRUE(menu.actions().front()->isSeparator());
    EXPECT_EQ(FromQ(menu.actions().back()->text()), "... bearbeiten");
    EXPECT_EQ(ActionCommandId(menu.actions().back()), 4711);
    // The separator has index 0, so the tenth line, "Zeile 9", stands at index 10.
    EXPECT_EQ(FromQ(menu.actions()[10]->text()), "Zeile 9");
    QMenu empty;
    // A text of blank lines adds nothing, not even the separator.
    EXPECT_EQ(AddTextItems(&empty, "\n \n", 1), 0);
    EXPECT_TRUE(empty.actions().isEmpty());
}

TEST(PopupInsertion, InsertedPopupsAreFoundAgainAndRemoved)
{
    QMenu menu;
    AddCommandItem(&menu, 1, "Eins", nullptr);
    AddCommandItem(&menu, 2, "Zwei", nullptr);
    QMenu popup;
    PopupInsertion record;
    // With the anchor -1 and these flags nothing is inserted, so the count is 0 and the record
    // stays empty.
    EXPECT_EQ(InsertPopupMenu(record, &menu, -1, &popup, "Neu", 0x60), 0);
    // The result counts the inserted items: the popup and a separator on each side. The record
    // keeps it for Remove.
    EXPECT_EQ(InsertPopupMenu(record, &menu, 1, &popup, "&Extras", 0x60), 3);
    EXPECT_EQ(Shape(&menu), "Eins | - | [&Extras: ] | - | Zwei");
    // Found before anchor 2: its index 4 minus the recorded three.
    EXPECT_EQ(record.Remove(&menu, 2, 0x60), 1);
    EXPECT_EQ(Shape(&menu), "Eins | Zwei");
    EXPECT_EQ(record.count, 0);
    // Command 2 now has index 1, and 1 minus the recorded 0 is again 1. An unknown anchor gives
    // -1.
    EXPECT_EQ(record.Remove(&menu, 2, 0x60), 1); // empty record: nothing
    EXPECT_EQ(record.Remove(&menu, 99, 0x60), -1);

    // Here the popup ends the menu and gets a separator only in front, so two items are recorded.
    EXPECT_EQ(InsertPopupMenu(record, &menu, 2, &popup, "&Extras", 0x20), 2);
    EXPECT_EQ(Shape(&menu), "Eins | Zwei | - | [&Extras: ]");
    // Without an anchor the place is counted from the end of the menu: four items minus the
    // recorded two give index 2.
    EXPECT_EQ(record.Remove(&menu, -1, 0x80 | 0x20), 2);
    EXPECT_EQ(Shape(&menu), "Eins | Zwei");
}

} // namespace

}  // namespace ORV_UNITY_ID
