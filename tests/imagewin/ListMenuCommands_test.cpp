// The whole-list commands of the image window's list menu, offscreen on a
// generated list with files in a temporary folder: each command's effect on
// names, numbers and marks and whether the window counts as changed, the
// range removal around the master, the unaligned entries removed into a
// private trash that refuses missing files, the rating selection's report,
// marking by shift, the renaming through its dialogs, and the list dialog
// opening wide enough for its rows.
#include "imagewin/ListController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollBar>
#include <QTimer>
#include <fstream>
#include <string>
#include <unistd.h>

#include "align/MatchSettings.h"
#include "data/RecycleBin.h"
#include "imagedoc/ListCommands.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Commands.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntryTrans.h"
#include "ui/ChkDragList.h"
#include "ui/HDialog.h"
#include "ui/InputDescr.h"
#include "ListWindow.h"
#include "StarFieldFits.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Tests for existence with access and F_OK, so the file's content and its permissions play no
// part. A path whose folder is gone also counts as absent, because any failure of access gives
// false.
bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// An entry of the generated list: the file's first letter tells it in the
// state strings ('m' a missing file).
struct Row {
    // The name without a folder, which Generated adds. Its first letter decides whether a file is
    // written: with 'm' the entry gets its name but nothing is put on disk.
    const char* file;
    // The entry's order number, which is separate from its position in the list. "c" sits at
    // position 4 with number 5, "d" at position 5 with number 4, so a mix-up of the two shows in
    // the state strings.
    int32_t number;
    bool marked;
};

// The master "a" at 0; "b" twice (a duplicate), a missing file, and the
// numbers out of position order.
const Row kRows[] = {
    {"a.fits", 0, true}, {"b.fits", 2, false}, {"m.fits", 1, true},
    {"b.fits", 3, false}, {"c.fits", 5, true}, {"d.fits", 4, true},
};

// Builds the list from kRows and writes its files to a folder named after the tag. Tests that move
// or trash files need a tag of their own, or they would take files away from each other. The list
// comes back active and with the master at position 0; tests that need other values change them
// before Open.
ImageList Generated(const std::string& tag)
{
    const std::string dir = TestTempPath("listcmd-" + tag);
    QDir().mkpath(QString::fromStdString(dir));
    ImageList list;
    for (int p = 0; p < 6; ++p) {
        const Row& r = kRows[p];
        const std::string name = dir + "/" + r.file;
        // The master gets a real star-field image, the others just the word "frame", which is
        // enough to exist, move and be trashed. "b.fits" is written twice to the same path, so two
        // entries share one file.
        if (p == 0)
            EXPECT_EQ(WriteStarField(name, 64, 48, 6), nullptr);
        else if (r.file[0] != 'm')
            std::ofstream(name) << "frame";
        // The name is set for the missing file too: that entry must look like the others and
        // differ only on disk.
        list.SetEntry(p, name);
        ImageListEntry e = GetDefaultEntry();
        e.Number = r.number;
        e.Select = r.marked ? ImageListEntry::kMarked : 0;
        // A width other than zero gives CM_LISTRESETSIZES something to clear; with zero here its
        // check would pass without the command doing anything.
        e.Width = 64;
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    list.Is_Active = true;
    return list;
}

// "a0+ b2- ...": per position the file's letter, the number and the mark.
std::string State(const ImageList& list)
{
    // Walks the positions in order, so both a changed order and changed numbers show. The letter
    // follows the last slash; for a name without a slash find_last_of gives npos, and npos + 1
    // wraps to 0, which picks the first character.
    std::string text;
    for (int32_t p = 0; p < list.Count(); ++p) {
        const std::string name = list.Name(p);
        const ImageListEntry e = list.GetEntry(p);
        text += (p ? " " : "") + name.substr(name.find_last_of('/') + 1, 1) + std::to_string(e.Number) +
                (e.IsMarked() ? '+' : '-');
    }
    return text;
}

// Holds a window area in which the list views open, and two separate scripts: driver acts on the
// dialogs, prompts answers message boxes and file questions. HandleCommand does not come back
// until its dialogs are closed, so a test has to queue the steps and answers for both before it
// calls the command.
class ListMenuTest : public testing::Test {
protected:
    ListMenuTest()
    {
        client.resize(900, 700);
        client.show();
    }
    // A dialog that no queued step dealt with shows up here as a timeout, even if the test's own
    // checks passed.
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    // Opens the list in a new window and then clears its modified state with StateRequest(0), so
    // that a later Modified speaks for the command under test and not for the opening. Tests edit
    // the list before this call for the same reason.
    BitmapView* Open(const ImageList& list)
    {
        BitmapView* view = OpenListWindow(client, counter, list);
        view->Frame()->StateRequest(0);
        return view;
    }
    // The argument -1 asks for the modified state without setting it, whereas 0 clears it.
    static bool Modified(BitmapView* view) { return view->Frame()->StateRequest(-1); }

    // Must stay ahead of dataHome, which is initialised from it: members are built in the order of
    // declaration. Likewise prompts has to come before scope, which refers to it.
    std::string trash = TestTempPath("listcmd-xdg");
    DataHomeScope dataHome{trash};
    QMdiArea client;
    int32_t counter = 0;
    ModalDriver driver;
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
};

// One row of the table: the command, the State string expected when it starts from Generated, and
// whether the window then counts as modified.
struct CommandCase {
    int id;
    const char* state;  // afterwards; '?' is the default entry's mark
    bool changed;       // the window counts as modified
};

class ListMenuTable : public ListMenuTest, public testing::WithParamInterface<CommandCase> {};

}  // namespace

// Runs a single command on a fresh list and checks that it is enabled, what it does to the list
// and the modified state, and that it goes grey once the list is inactive. The command id is part
// of the folder tag, so the cases do not share files.
TEST_P(ListMenuTable, EachCommandChangesTheListAsItSays)
{
    const CommandCase& c = GetParam();
    BitmapView* view = Open(Generated("cmd" + std::to_string(c.id)));
    ASSERT_EQ(State(view->Document().List()), "a0+ b2- m1+ b3- c5+ d4+");
    CommandEnabler ce(c.id);
    view->EnableCommand(ce);
    EXPECT_TRUE(ce.enabled);
    view->HandleCommand(c.id, 0, nullptr);
    // Works on a copy, in which each '?' is replaced by the mark a default entry has at run time.
    // The table thus holds whichever way new entries are marked.
    std::string expected = c.state;
    for (char& ch : expected)
        if (ch == '?')
            ch = GetDefaultEntry().IsMarked() ? '+' : '-';
    const ImageList& list = view->Document().List();
    EXPECT_EQ(State(list), expected);
    EXPECT_EQ(Modified(view), c.changed);
    // The widths do not appear in the State string, and this command leaves that string as it was,
    // so its effect is checked here, from 64 down to 0.
    if (c.id == CM_LISTRESETSIZES) {
        for (int32_t p = 0; p < list.Count(); ++p)
            EXPECT_EQ(list.GetEntry(p).Width, 0) << p;
    }
    // An inactive list has these commands grey.
    view->Document().List().Is_Active = false;
    CommandEnabler off(c.id);
    view->EnableCommand(off);
    EXPECT_FALSE(off.enabled);
}

// Removals close the gaps in the numbers: without the unmarked entries numbered 2 and 3, "d" goes
// from 4 to 2 and "c" from 5 to 3. CM_LISTRESTOREORDER sets the numbers to the positions and keeps
// the entries in place, while CM_LISTFIXORDER keeps the numbers and sorts the entries by them. The
// id serves as the test name and must therefore be unique within the table.
INSTANTIATE_TEST_SUITE_P(
    Table, ListMenuTable,
    testing::Values(CommandCase{CM_LISTREMOVEUNMARKED, "a0+ m1+ c3+ d2+", true},
                    CommandCase{CM_LISTREMOVEMISSING, "a0+ b1- b2- c4+ d3+", true},
                    CommandCase{CM_LISTREMOVEDOUBLE, "a0+ b2- m1+ c4+ d3+", true},
                    CommandCase{CM_LISTMARKALL, "a0+ b2+ m1+ b3+ c5+ d4+", true},
                    CommandCase{CM_LISTUNMARKALL, "a0- b2- m1- b3- c5- d4-", true},
                    CommandCase{CM_LISTINVERT, "a0- b2+ m1- b3+ c5- d4-", true},
                    CommandCase{CM_LISTRESET, "a0? b1? m2? b3? c4? d5?", true},
                    CommandCase{CM_LISTRESETSIZES, "a0+ b2- m1+ b3- c5+ d4+", false},
                    CommandCase{CM_LISTRESTOREORDER, "a0+ b1- m2+ b3- c4+ d5+", false},
                    CommandCase{CM_LISTFIXORDER, "a0+ m1+ b2- b3- d4+ c5+", false}),
    [](const testing::TestParamInfo<CommandCase>& i) { return std::to_string(i.param.id); });

TEST_F(ListMenuTest, RemovingAllEntriesEmptiesTheList)
{
    BitmapView* view = Open(Generated("all"));
    view->HandleCommand(CM_LISTREMOVEALL, 0, nullptr);
    EXPECT_EQ(view->Document().List().Count(), 0);
    EXPECT_TRUE(Modified(view));
}

// The range in the dialog counts from one: 3 to 5 means the numbers 2, 3 and 4. Number 3 belongs
// to the master and is spared, so two entries go, and the rest close up from 0, 1, 3, 5 to 0, 1,
// 2, 3.
TEST_F(ListMenuTest, ARangeAroundTheMasterKeepsItAndNamesItsPosition)
{
    ImageList list = Generated("range");
    list.Master_Index = 3;  // "b", number 3
    BitmapView* view = Open(list);
    // The remembered values are what the dialog starts with, so the steps below need only click
    // OK.
    RememberedDialogs().lists.commands.rangeFirst = 3;
    RememberedDialogs().lists.commands.rangeLast = 5;
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Bereich aus der Bilderliste entfernen");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); });
    prompts.QueueAnswer(IDOK);
    view->HandleCommand(CM_LISTREMOVERANGE, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 2);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Bereich aus der Bilderliste entfernen");
    const std::string& text = prompts.Boxes()[0].text;
    // The position in the message counts from one as well: master index 3 is named as 4.
    const std::string tail = "\nDer Master-Eintrag (Position 4) bleibt erhalten!";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // Numbers 2 and 4 went ("b" at 1 and "d"); the master stays.
    EXPECT_EQ(State(view->Document().List()), "a0+ m1+ b2- c3+");
    // The entry at position 1, ahead of the master, was removed, so the index has to follow from 3
    // to 2. Left at 3 it would point at "c".
    EXPECT_EQ(view->Document().List().Master_Index, 2);
    EXPECT_TRUE(Modified(view));

    // Cancel at the confirmation changes nothing.
    view->Frame()->StateRequest(0);
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); });
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); });
    prompts.QueueAnswer(IDCANCEL);
    view->HandleCommand(CM_LISTREMOVERANGE, 0, nullptr);
    EXPECT_EQ(view->Document().List().Count(), 4);
    EXPECT_FALSE(Modified(view));
}

namespace {

// A bin that takes no file.
class RefusingBin : public RecycleBin {
public:
    // Counts the requests, so a test can tell a file that was refused from one that was never
    // offered.
    int asked = 0;
    bool MoveToTrash(const std::string&) override
    {
        ++asked;
        return false;
    }
};

// Unaligned: "b" at 1, the missing file at 2 and a file "e" of its own at 3.
ImageList UnalignedList(const std::string& tag)
{
    ImageList list = Generated(tag);
    // An X other than zero makes "c" and "d" count as aligned. The master has no shift but is not
    // counted either, which leaves positions 1, 2 and 3.
    for (int32_t p : {4, 5}) {
        ImageListEntry e = list.GetEntry(p);
        e.X = 300.0f;
        list.PutEntry(p, e);
    }
    // The second "b" is replaced by a file of its own, so that two different files can go to the
    // trash; with "b" twice there would be just one to move.
    const std::string e = list.Name(3).substr(0, list.Name(3).find_last_of('/')) + "/e.fits";
    std::ofstream(e) << "frame";
    list.SetEntry(3, e);
    return list;
}

}  // namespace

TEST_F(ListMenuTest, UnalignedEntriesGoWithTheirFilesIntoTheTrash)
{
    BitmapView* view = Open(UnalignedList("unaligned"));
    // Copied before the command, since the entry that holds this path is about to be removed.
    const std::string b = view->Document().List().Name(1);
    ASSERT_EQ(view->Document().List().CountUnaligned(), 3);
    CommandEnabler ce(CM_LISTREMOVEUNALIGNED);
    view->EnableCommand(ce);
    EXPECT_TRUE(ce.enabled);

    prompts.QueueAnswer(IDYES);
    view->HandleCommand(CM_LISTREMOVEUNALIGNED, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Einträge nicht ausgerichteter Bilder aus der Liste entfernen:");
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Sollen die Dateien der 3 nicht ausgerichteten Bilder in den Papierkorb verschoben werden, wenn ihre "
              "Einträge gelöscht werden?");
    // Both files went to the trash whole; the missing file's entry went too.
    EXPECT_FALSE(Exists(b));
    // The fixture points the data home at a private folder, so the trash can be counted there: "b"
    // and "e" make 2, and the missing file adds nothing.
    EXPECT_EQ(QDir(QString::fromStdString(trash + "/Trash/files")).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(State(view->Document().List()), "a0+ c2+ d1+");
    EXPECT_TRUE(Modified(view));
    // With no unaligned entry left the command turns grey, although the list is still active.
    CommandEnabler none(CM_LISTREMOVEUNALIGNED);
    view->EnableCommand(none);
    EXPECT_FALSE(none.enabled);
}

// A refused file that still exists keeps its entry, whereas the entry of the missing file goes
// although the bin refused that one too. The numbers then close up: "b" 2 to 1, "e" 3 to 2, "d" 4
// to 3, "c" 5 to 4.
TEST_F(ListMenuTest, FilesTheTrashRefusesKeepTheirEntries)
{
    BitmapView* view = Open(UnalignedList("refused"));
    RefusingBin bin;
    view->ListCommands().SetRecycleBin(&bin);
    const std::string b = view->Document().List().Name(1);
    const std::string e = view->Document().List().Name(3);
    prompts.QueueAnswer(IDYES);
    view->HandleCommand(CM_LISTREMOVEUNALIGNED, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_NE(prompts.Boxes()[1].text.find("2 Bilddateien konnten nicht gelöscht werden und die Einträge wurden "
                                           "in der Bilderliste belassen!"),
              std::string::npos);
    EXPECT_TRUE(Exists(b));
    EXPECT_TRUE(Exists(e));
    // Three requests for two files on disk: the bin is asked about the missing one as well.
    EXPECT_EQ(bin.asked, 3);
    EXPECT_EQ(State(view->Document().List()), "a0+ b1- e2- c4+ d3+");

    // "Nein" removes the entries and keeps the files; with one left the
    // question is in the singular, and Cancel keeps it.
    view->Document().List().RemoveEntry(1);
    prompts.QueueAnswer(IDCANCEL);
    view->HandleCommand(CM_LISTREMOVEUNALIGNED, 0, nullptr);
    EXPECT_EQ(prompts.Boxes().back().text,
              "Soll die Datei des nicht ausgerichteten Bildes in den Papierkorb verschoben werden, wenn sein "
              "Eintrag gelöscht wird?");
    EXPECT_EQ(view->Document().List().CountUnaligned(), 1);
    prompts.QueueAnswer(IDNO);
    view->HandleCommand(CM_LISTREMOVEUNALIGNED, 0, nullptr);
    EXPECT_EQ(view->Document().List().CountUnaligned(), 0);
    EXPECT_TRUE(Exists(e));
    // Still 3: neither Cancel nor "Nein" offers a file to the bin.
    EXPECT_EQ(bin.asked, 3);
    // The bin is local to this test, while the view lives on in the fixture's window area until
    // the fixture is destroyed. Resetting the pointer keeps the view from holding the address of a
    // dead object.
    view->ListCommands().SetRecycleBin(nullptr);
}

TEST_F(ListMenuTest, TheRatingSelectionReportsWhatItMarked)
{
    ImageList list = Generated("rating");
    // sigma per position against the limit 1: below it "a" (marked), "b"
    // (unmarked), the missing one (marked), "b", "c" (unmarked), above it "d".
    const double sigma[6] = {0.1, 0.5, 0.3, 0.6, 0.7, 2.0};
    // Replaces the marks from kRows, where "c" and "d" are marked. Here "c" starts unmarked so
    // that the rating can mark it, and "d" starts unmarked and stays so.
    const bool marked[6] = {true, false, true, false, false, false};
    for (int32_t p = 0; p < 6; ++p) {
        ImageListEntry e = list.GetEntry(p);
        e.Trans.order = 1;
        e.Trans.id = 30;
        e.Trans.nm = 30;
        e.Trans.nr = 20;
        e.Trans.sig = sigma[p];
        e.Select = marked[p] ? ImageListEntry::kMarked : 0;
        list.PutEntry(p, e);
    }
    BitmapView* view = Open(list);
    MatchSettings& ms = view->Document().Alignment().matchSettings;
    const double criteria[6] = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0};
    std::copy(criteria, criteria + 6, ms.criteria);
    // Clears this one bit and leaves the other flags as they are, so the result does not depend on
    // its default.
    ms.flags &= ~static_cast<uint32_t>(MatchFlagUnselectBad);
    // The counts of the headless rating of the same list.
    ImageList headless = list;
    int32_t counts[kRateOutcomes] = {};
    headless.RateAll(false, criteria, 1, counts);
    EXPECT_EQ(std::vector<int32_t>(counts, counts + kRateOutcomes), (std::vector<int32_t>{0, 3, 2, 0, 0, 1}));

    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Koeffizienten für die Beiträge zur Match-Bewertung:");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    view->HandleCommand(CM_LISTAUTOALIGN, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Match-Bewertung:");
    EXPECT_EQ(prompts.Boxes()[0].text, "3 Einträge wurden neu markiert, 2 bestätigt.");
    EXPECT_EQ(State(view->Document().List()), "a0+ b2+ m1+ b3+ c5+ d4-");
    EXPECT_TRUE(Modified(view));
}

TEST_F(ListMenuTest, ShiftDistanceZeroWithTheBoxOffUnmarksEveryShiftedEntry)
{
    ImageList list = Generated("shift");
    // Both entries are marked and lose the mark; "c", also marked but not shifted, keeps it. The
    // shift is negative, so the test also shows that the sign does not matter.
    for (int32_t p : {2, 5}) {
        ImageListEntry e = list.GetEntry(p);
        e.Y = -1.0f;
        list.PutEntry(p, e);
    }
    BitmapView* view = Open(list);
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Einträge der Bilderliste abwählen oder markieren");
        SaveListShot(w, "select_by_shift");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    view->HandleCommand(CM_LISTBYSHIFT, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_EQ(State(view->Document().List()), "a0+ b2- m1- b3- c5+ d4-");
    EXPECT_TRUE(Modified(view));
}

TEST_F(ListMenuTest, RenamingAsksAgainAfterARefusedTextAndReplacesInNamesOnly)
{
    ImageList list = Generated("rename");
    const std::string dir = list.Name(0).substr(0, list.Name(0).find_last_of('/'));
    // These two files do not exist on disk. That is enough here, because the command changes the
    // names in the list and the check for matching files is declined below.
    list.SetEntry(1, dir + "/IMG_0001.CR2");
    list.SetEntry(4, dir + "/IMG_0005.CR2");
    BitmapView* view = Open(list);
    // Fills an edit field of the open dialog. The ASSERT inside leaves just this lambda, not the
    // test or the step that called it.
    const auto setText = [](QWidget* w, int id, const char* text) {
        auto* edit = dynamic_cast<QLineEdit*>(static_cast<HDialog*>(w)->Item(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(QString::fromUtf8(text));
    };
    // A replacement with a slash is refused and the dialog shown again.
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Dateinamen in der Bilderliste ändern");
        setText(w, IDC_INPUT_EDIT, "IMG");
        setText(w, IDC_INPUT_EDIT2, "D/C");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    // Sets the replacement alone: the search text "IMG" has to survive the refusal, or the
    // renaming checked below would fail.
    driver.Then([&](QWidget* w) {
        setText(w, IDC_INPUT_EDIT2, "DSC");
        SaveListShot(w, "rename_list_files");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    // The error box's OK, "Nein" to the check; then the master's name lacks
    // IMG: "Immer ignorieren".
    prompts.QueueAnswer(IDOK);
    prompts.QueueAnswer(IDNO);
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Dateinamen in der Bilderliste ändern:");
        EXPECT_TRUE(ModalDriver::ClickCtrl(w, IDC_BUTTON_FIRST + 1));
    });
    view->HandleCommand(CM_LISTRENAME, 0, nullptr);
    // Three dialogs in all. The missing file, the second "b" and "d" lack "IMG" just like the
    // master, but after the choice made there they bring up no dialog of their own.
    EXPECT_EQ(driver.Acted(), 3);
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Die Ersetzung enthält ein für Dateinamen nicht erlaubtes Zeichen!"),
              std::string::npos);
    EXPECT_EQ(prompts.Boxes()[1].text, "Soll vor der Änderung geprüft werden, ob eine passende Datei existiert?");
    EXPECT_EQ(view->Document().List().Name(1), dir + "/DSC_0001.CR2");
    EXPECT_EQ(view->Document().List().Name(4), dir + "/DSC_0005.CR2");
    EXPECT_EQ(view->Document().List().Name(0), dir + "/a.fits");
    EXPECT_TRUE(Modified(view));
    // The remembered replacement is the accepted one, not the refused "D/C".
    EXPECT_EQ(RememberedDialogs().lists.commands.renameReplace, "DSC");
    EXPECT_EQ(RememberedDialogs().lists.commands.renameFind, "IMG");
}

TEST_F(ListMenuTest, MismatchSelectionAndRemovalFollowTheLimit)
{
    ImageList list = Generated("mismatch");
    // In units of 1/256 these are 0, 0.5, 2, about 0.78, 4 and 1. With the limit 1.0 the missing
    // one and "c" lose their marks, while "d" at exactly 256 / 256 = 1 is marked: the limit itself
    // is included.
    const uint16_t mismatch[6] = {0, 128, 512, 200, 1024, 256};  // 1/256
    for (int32_t p = 0; p < 6; ++p) {
        ImageListEntry e = list.GetEntry(p);
        e.Mismatch = mismatch[p];
        list.PutEntry(p, e);
    }
    BitmapView* view = Open(list);
    RememberedDialogs().lists.commands.maxMismatch = 1.0;
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Einträge der Bilderliste auawählen:");
        SaveListShot(w, "select_by_mismatch");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    view->HandleCommand(CM_LISTBYDEVIATION, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_EQ(State(view->Document().List()), "a0+ b2+ m1- b3+ c5- d4+");
    EXPECT_TRUE(Modified(view));

    // Entries above 1.5 go, their files stay without the box.
    RememberedDialogs().lists.commands.removeLimit = 1.5;
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Einträge mit großer Abweichung aus der Bilderliste entfernen");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    // Read before the removal, since position 4 no longer exists afterwards. With 1.5 as the limit
    // the entries at 2 and 4 go, and the numbers 0, 2, 3, 4 become 0, 1, 2, 3.
    const std::string c = view->Document().List().Name(4);
    view->HandleCommand(CM_LISTREMOVEDEVIATION, 0, nullptr);
    EXPECT_EQ(State(view->Document().List()), "a0+ b1+ b2+ d3+");
    EXPECT_TRUE(Exists(c));
}

TEST_F(ListMenuTest, ThePathCommandOfTheListMenuActsOnTheClickedRow)
{
    BitmapView* view = Open(Generated("ctxpath"));
    const std::string moved = TestTempPath("listcmd-ctxpath-moved");
    QDir().mkpath(QString::fromStdString(moved));
    prompts.QueueFiles({moved + "/x.fits"});
    prompts.QueueAnswer(IDYES);  // the files are not there yet: replaced anyway
    // Turns true only if the popup has the command with the expected text, so a missing menu item
    // fails the test instead of passing unnoticed.
    bool offered = false;
    driver.Then([](QWidget* w) {
        ChkDragList* rows = w->findChild<ChkDragList*>();
        // The zero timer lets this step return before the menu opens, so that the next queued step
        // can take the popup. The dialog is the timer's context, so the call is dropped if the
        // dialog is gone by then.
        QTimer::singleShot(0, w, [w, rows] {
            // Row 2 shows the entry with number 2, "b", not the one at position 2, which is the
            // missing file. The rectangle is in viewport coordinates, hence the mapping through
            // the viewport.
            const QRect r = rows->visualItemRect(rows->item(2));
            rows->ShowContextMenu(rows->viewport()->mapToGlobal(r.center()));
            EXPECT_EQ(rows->count(), 6);
            ModalDriver::ClickCtrl(w, IDCANCEL);
        });
    });
    driver.Then([&offered](QWidget* popup) {
        for (QAction* a : popup->actions())
            if (ActionCommandId(a) == CM_LISTPATHS) {
                offered = a->text().toStdString() == "&Pfad der Bilddatei(en) ändern...";
                a->trigger();
            }
        popup->close();
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    EXPECT_TRUE(offered);
    ASSERT_FALSE(prompts.FileQuestions().empty());
    // The question starts at the clicked row's file (number 2 is "b").
    EXPECT_NE(prompts.FileQuestions().back().question.fileName.find("b.fits"), std::string::npos)
        << prompts.FileQuestions().back().question.fileName;
    const ImageList& list = view->Document().List();
    // One row was clicked, yet all six names must now start with the new folder. Calling rfind
    // with position 0 tests for a prefix: it can match at the start or not at all.
    for (int32_t p = 0; p < list.Count(); ++p)
        EXPECT_EQ(list.Name(p).rfind(moved + "/", 0), 0u) << list.Name(p);
    EXPECT_TRUE(Modified(view));
}

TEST_F(ListMenuTest, MovingAFileIntoItsOwnFolderTransfersNothing)
{
    ImageList list = Generated("ownfolder");
    // Unmarks everything but the master, so exactly one file is up for the move and the counts in
    // the message are plain.
    for (int32_t p = 1; p < 6; ++p) {
        ImageListEntry e = list.GetEntry(p);
        e.Select = 0;
        list.PutEntry(p, e);
    }
    BitmapView* view = Open(list);
    const std::string master = view->Document().List().Name(0);
    // Choosing the master's own path gives its own folder as the target, so source and target are
    // identical and the file has to stay where it is.
    prompts.QueueFiles({master});
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDC_BUTTON_FIRST); });  // "&Anpassen"
    view->HandleCommand(CM_LISTMOVEMARKED, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions().back().question.caption, "Ziel-Verzeichnis auswählen (Dateiname wird ignoriert!)");
    EXPECT_EQ(prompts.Boxes()[0].caption, "0 markierte Dateien verschieben:");
    EXPECT_EQ(prompts.Boxes()[0].text, "0 markierte Dateien wurden verschoben.\n\nEine Datei wurde nicht "
                                       "verschoben, weil Quell- und Zielpfad identisch waren!");
    EXPECT_TRUE(Exists(master));
}

TEST_F(ListMenuTest, MovedFilesTakeTheirEntriesAlongAndCopiesLeaveThemAlone)
{
    ImageList list = Generated("move");
    BitmapView* view = Open(list);
    const std::string dst = TestTempPath("listcmd-move-dst");
    QDir().mkpath(QString::fromStdString(dst));
    // Marked: "a" (the master), the missing file, "c" and "d".
    const std::string c = view->Document().List().Name(4);
    // Just the folder of this answer counts: the files arrive under their own names and no
    // "x.fits" is expected.
    prompts.QueueFiles({dst + "/x.fits"});
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDC_BUTTON_FIRST); });  // "&Anpassen"
    view->HandleCommand(CM_LISTMOVEMARKED, 0, nullptr);
    EXPECT_FALSE(Exists(c));
    EXPECT_TRUE(Exists(dst + "/c.fits"));
    EXPECT_TRUE(Exists(dst + "/a.fits"));
    // A reference to the view's own list, so the copy command further down works on the same list
    // that is read through it.
    const ImageList& after = view->Document().List();
    EXPECT_EQ(after.Name(0), dst + "/a.fits");
    EXPECT_EQ(after.Name(4), dst + "/c.fits");
    EXPECT_EQ(after.Name(5), dst + "/d.fits");
    ASSERT_FALSE(prompts.Boxes().empty());
    // Four entries are marked but the caption says 3, since the missing file cannot be moved; the
    // text reports it separately.
    EXPECT_EQ(prompts.Boxes().back().caption, "3 markierte Dateien verschieben:");
    EXPECT_EQ(prompts.Boxes().back().text,
              "3 markierte Dateien wurden verschoben.\n\nEine Datei wurde nicht gefunden!");
    EXPECT_TRUE(Modified(view));

    // Copying the unmarked ones back ("b" once for both of its entries).
    const std::string b = after.Name(1);
    prompts.QueueFiles({dst + "/x.fits"});
    view->HandleCommand(CM_LISTCOPYUNMARKED, 0, nullptr);
    EXPECT_TRUE(Exists(b));
    EXPECT_TRUE(Exists(dst + "/b.fits"));
    // Positions 1 and 3 are both unmarked and name the same "b.fits", so two entries lead to one
    // copy. The entry keeps its old path, unlike after a move.
    EXPECT_EQ(prompts.Boxes().back().text, "Eine nicht markierte Datei wurde zum Kopieren angewiesen.");
    EXPECT_EQ(view->Document().List().Name(1), b);
}

TEST_F(ListMenuTest, TheListDialogOpensWideEnoughForItsRows)
{
    BitmapView* view = Open(Generated("wide"));
    driver.Then([](QWidget* w) {
        auto* rows = w->findChild<ChkDragList*>();
        ASSERT_NE(rows, nullptr);
        // The size hint of column 0 is the width the rows ask for. The scroll bar is checked as
        // well: a maximum of 0 means there is nothing to scroll sideways.
        EXPECT_GE(rows->viewport()->width(), rows->sizeHintForColumn(0));
        EXPECT_EQ(rows->horizontalScrollBar()->maximum(), 0);
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    view->HandleCommand(CM_LISTDIALOG, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
}

}  // namespace ORV_UNITY_ID
