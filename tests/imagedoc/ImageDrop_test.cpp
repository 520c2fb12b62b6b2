/*
 * Checks which route a drop of files or folders takes, depending on the shift and ctrl keys and on
 * the answers given in the dialogs. HandleDrop works against a fake window that writes the
 * requests it gets into a log and returns prepared answers. A test fills the answers first, runs
 * the drop once, and then compares the whole log, which fixes both the calls and their order, and
 * the number of entries in the document's list. The fake never touches that list, so a changed
 * count comes from HandleDrop itself.
 */
#include "imagedoc/ImageDrop.h"

#include <gtest/gtest.h>

#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"

#include "DocTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Records every service the drop asks of the window as one line of a log.
class FakeDropHost : public DropHost {
public:
    // These defaults stand for a cancelled dialog and project question, an unmodified list and
    // reduced menus. A test must change them before it calls HandleDrop, because they are read
    // during that call.
    int dialogAnswer = DropCancel;
    bool checkOverwrite = false;
    int projectAnswer = -1;
    int openResult = 0;
    bool modified = false;
    bool reduced = true;
    std::vector<std::string> log;

    int AskDropAction(bool oneItem, unsigned enableMask, DropOptions& options) override
    {
        log.push_back(std::string("dialog ") + (oneItem ? "one" : "several") + " mask " + std::to_string(enableMask));
        // Written on each call, also when false, so the value the caller passed in does not
        // survive the dialog. A test that wants the box checked has to set checkOverwrite.
        options.overwriteWithoutSaving = checkOverwrite;
        return dialogAnswer;
    }
    void RunCommandFile(const std::string& path) override { log.push_back("run " + Base(path)); }
    bool BuildMasterFromFiles(int kind, const std::vector<std::string>& files, bool add, bool settings) override
    {
        log.push_back("build " + std::to_string(kind) + " files " + std::to_string(files.size()) +
                      (add ? " add" : "") + (settings ? " settings" : ""));
        return true;
    }
    bool LoadMasterFile(int kind, const std::string& path) override
    {
        log.push_back("master " + std::to_string(kind) + " " + Base(path));
        return true;
    }
    int OpenImagePath(const std::string& path) override
    {
        log.push_back("open " + Base(path));
        return openResult;
    }
    bool AskSaveBeforeListChange() override
    {
        log.push_back("save?");
        return true;
    }
    // This query and ReducedMenus leave no line in the log, so how often they are called does not
    // affect an expected log.
    bool IsModified() const override { return modified; }
    // Only logs the call: modified keeps its value, so IsModified still answers true afterwards in
    // a case that began modified.
    void ClearModified() override { log.push_back("unmodified"); }
    bool ReducedMenus() const override { return reduced; }
    void OpenSettings() override { log.push_back("settings"); }
    void ShowError(const std::string& text) override { log.push_back("error " + text); }
    int AskYesNoCancel(const std::string& text, const std::string& caption) override
    {
        log.push_back("ask " + text + " | " + caption);
        return projectAnswer;
    }

private:
    // Removes the folder so that the expected logs do not depend on the temporary path. Without a
    // slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    static std::string Base(const std::string& p) { return p.substr(p.find_last_of('/') + 1); }
};

struct DropCase {
    const char* name;
    std::vector<std::string> items; // in the case's folder; "dir/" is the folder with three frames
    bool shift, ctrl;
    int dialogAnswer;
    int projectAnswer;
    std::vector<std::string> log;
    int entries; // list entries afterwards (two before when "full")
    bool full;   // the window shows a list of two entries and is modified
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// DropCase.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

const char kProjects[] = "ask Auch Projekt-Dateien in die Bilderliste aufnehmen? | Bilder-Liste laden oder einfügen";

const DropCase kDrops[] = {
    {"CommandFileRuns", {"macro.qcm"}, false, false, DropCancel, -1, {"run macro.qcm"}, 0, false},
    {"CommandFileWithShiftGivesDarks", {"macro.qcm"}, true, false, DropCancel, -1,
     {"build 0 files 1 settings"}, 0, false},
    {"CommandFileWithCtrlIsAFrame", {"macro.qcm"}, false, true, DropCancel, -1, {"settings"}, 1, false},
    {"EmptyNameRefused", {""}, false, false, DropCancel, -1, {"error Unbekannte Objekte, nicht verwertbar!"}, 0,
     false},
    {"FolderShowsTheDialogForSeveral", {"dir/"}, false, false, DropCancel, -1, {"dialog several mask 1"}, 0, false},
    {"FolderAsLightFrames", {"dir/"}, false, false, DropLights, -1, {"dialog several mask 1", "save?", "settings"}, 3,
     false},
    {"OneFileOpenedAsImage", {"a.png"}, false, false, DropLights, -1, {"dialog one mask 1", "open a.png", "settings"},
     0, false},
    {"MasterFlatLoadsOnlyTheFile", {"a.png"}, false, false, DropMasterFlat, -1,
     {"dialog one mask 1", "master 1 a.png"}, 0, false},
    {"MasterBias", {"a.png"}, false, false, DropMasterBias, -1, {"dialog one mask 1", "master 2 a.png"}, 0, false},
    {"FlatsFromTheFolder", {"dir/"}, false, false, DropFlats, -1, {"dialog several mask 1", "build 1 files 3 settings"},
     0, false},
    {"CtrlDarksAddToTheMaster", {"a.png", "b.png"}, true, true, DropCancel, -1, {"build 0 files 2 add"}, 2, true},
    {"ProjectLeftOut", {"a.png", "b.png", "session.qpr"}, false, true, DropCancel, 0, {kProjects}, 4, true},
    {"ProjectTakenIn", {"a.png", "b.png", "session.qpr"}, false, true, DropCancel, 1, {kProjects}, 5, true},
    {"ProjectQuestionCancelled", {"a.png", "session.qpr"}, false, true, DropCancel, -1, {kProjects}, 2, true},
    {"ReplacingAModifiedListAsksFirst", {"a.png", "b.png"}, false, false, DropLights, -1,
     {"dialog several mask 2", "save?"}, 2, true},
    {"CancelledDialogDoesNothing", {"a.png", "b.png"}, false, false, DropCancel, -1, {"dialog several mask 2"}, 2,
     true},
};

class DropRouting : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropRouting, KeysAndDialogChooseTheRoute)
{
    const DropCase& c = GetParam();
    // The cases share one folder name. The results of mkdir are ignored, so a folder that already
    // exists does no harm.
    const std::string folder = TestTempPath("drop");
    ::mkdir(folder.c_str(), 0755);
    ::mkdir((folder + "/dir").c_str(), 0755);
    for (const char* f : {"a.png", "b.png", "session.qpr", "macro.qcm", "dir/1.png", "dir/2.png", "dir/3.png"})
        std::ofstream(folder + "/" + f) << "x";
    DropRequest drop;
    // An empty item goes in as it is, because a folder in front would turn it into a usable path.
    // "dir/" becomes the subfolder's path without the slash.
    for (const std::string& item : c.items)
        drop.items.push_back(item.empty() ? item : folder + "/" + (item == "dir/" ? "dir" : item));
    drop.shift = c.shift;
    drop.ctrl = c.ctrl;
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    FakeDropHost host;
    host.dialogAnswer = c.dialogAnswer;
    host.projectAnswer = c.projectAnswer;
    if (c.full) {
        // The names lie one after the other, separated by a null character, and the literal's own
        // terminator ends the second. The 2 must match the number of names.
        doc.List().AddStrings("old1.png\0old2.png", 2);
        doc.List().Master_Index = 0;
        host.modified = true;
    }
    DropOptions options;
    HandleDrop(doc, drop, host, options);
    EXPECT_EQ(host.log, c.log);
    EXPECT_EQ(doc.List().Count(), c.entries);
}

INSTANTIATE_TEST_SUITE_P(Drops, DropRouting, ::testing::ValuesIn(kDrops), PrintedCaseName());

// The list is marked unmodified before the save question comes, and this order is part of the
// expected log. The count of 2 and the name at index 0 together show that the old entries were
// replaced, since appending would give 4 entries with old1.png in front.
TEST(DropRoutingOptions, CheckedOverwriteClearsTheModifiedMark)
{
    const std::string a = TestTempPath("ow-a.png");
    const std::string b = TestTempPath("ow-b.png");
    std::ofstream(a) << "x";
    std::ofstream(b) << "x";
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    doc.List().AddStrings("old1.png\0old2.png", 2);
    FakeDropHost host;
    host.modified = true;
    host.dialogAnswer = DropLights;
    host.checkOverwrite = true;
    DropOptions options;
    options.overwriteWithoutSaving = true;
    DropRequest drop;
    drop.items = {a, b};
    EXPECT_TRUE(HandleDrop(doc, drop, host, options));
    const std::vector<std::string> expected = {"dialog several mask 2", "unmodified", "save?"};
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(doc.List().Count(), 2);
    EXPECT_EQ(doc.List().Name(0), a);
}

TEST(DropRoutingOptions, SettingsAfterShiftOnlyWithReducedMenus)
{
    const std::string a = TestTempPath("menus-a.png");
    std::ofstream(a) << "x";
    for (bool reduced : {true, false}) {
        ScriptedImageQuestions q;
        ImageDocument doc(q);
        FakeDropHost host;
        host.reduced = reduced;
        DropOptions options;
        DropRequest drop;
        drop.items = {a};
        drop.shift = true;
        HandleDrop(doc, drop, host, options);
        // Must be an ASSERT, because the next line reads log[0].
        ASSERT_EQ(host.log.size(), 1u);
        EXPECT_EQ(host.log[0], reduced ? "build 0 files 1 settings" : "build 0 files 1");
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
