/*
 * Pins down how XFileData takes file names apart and how it settles what a save will do. Tables
 * check extension, file name, folder and backup name with both slash and backslash. Other tests
 * follow the two places a name can live, the object's own buffer and the display name that stands
 * in front of it. The last group gives ResolveMode and Prompt a scripted owner and compares the
 * resulting mode and name with the questions asked.
 */
#include "data/XFileData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include "ScriptedFileQuestions.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Shared by three tables. The result field is compared by SetExtensionTable; the other two do not
// read it, so their true has no meaning.
struct NameCase {
    const char* label;
    const char* before;
    const char* argument;
    const char* after;
    bool result;
};

std::ostream& operator<<(std::ostream& os, const NameCase& c)
{
    return os << c.label;
}

// GoogleTest builds test names from these labels, so they must be unique within a table and use
// letters, digits and underscores.
std::string Label(const testing::TestParamInfo<NameCase>& info)
{
    return info.param.label;
}

class SetExtensionTable : public testing::TestWithParam<NameCase> {};

// A dot counts as the start of an extension only behind the last separator, of whichever kind. A
// name without a file part is refused and stays unchanged.
TEST_P(SetExtensionTable, ReplacesOnlyTheFileNamePartsExtension)
{
    const NameCase& c = GetParam();
    XFileData f;
    f.SetName(c.before, XFileData::kSetEmpty);
    EXPECT_EQ(f.SetExtension(c.argument), c.result);
    EXPECT_EQ(f.Buffer(), c.after);
}

// In "/a.b/x" the dot belongs to the folder, so ".dat" is appended and "b/x" survives. "x."
// already has its dot and becomes "x.dat", not "x..dat".
INSTANTIATE_TEST_SUITE_P(
    BothSeparators, SetExtensionTable,
    testing::Values(NameCase{"bare", "x", "dat", "x.dat", true},
                    NameCase{"other_ext", "x.txt", "dat", "x.dat", true},
                    NameCase{"trailing_dot", "x.", "dat", "x.dat", true},
                    NameCase{"slash_dir_with_dot", "/a.b/x", "dat", "/a.b/x.dat", true},
                    NameCase{"backslash_dir_with_dot", "C:\\a.b\\x", "dat", "C:\\a.b\\x.dat", true},
                    NameCase{"backslash_ext", "C:\\d\\x.txt", "dat", "C:\\d\\x.dat", true},
                    NameCase{"ends_in_slash", "/d/", "dat", "/d/", false},
                    NameCase{"ends_in_backslash", "C:\\d\\", "dat", "C:\\d\\", false},
                    NameCase{"empty", "", "dat", "", false}),
    Label);

class SetFileNamePartTable : public testing::TestWithParam<NameCase> {};

// Everything up to and including the last separator stays, and the rest is replaced.
TEST_P(SetFileNamePartTable, KeepsTheFolder)
{
    const NameCase& c = GetParam();
    XFileData f;
    f.SetName(c.before, XFileData::kSetEmpty);
    f.SetFileNamePart(c.argument);
    EXPECT_EQ(f.Buffer(), c.after);
}

// In "/d\e/old" the last separator is the slash, so "/d\e/" is kept. A null argument removes the
// file name together with its separator: "/d/old" becomes "/d", without a slash at the end.
INSTANTIATE_TEST_SUITE_P(
    BothSeparators, SetFileNamePartTable,
    testing::Values(NameCase{"slash", "/d/e/old.txt", "new.dat", "/d/e/new.dat", true},
                    NameCase{"backslash", "C:\\d\\old.txt", "new.dat", "C:\\d\\new.dat", true},
                    NameCase{"mixed_last_wins", "/d\\e/old", "n", "/d\\e/n", true},
                    NameCase{"no_folder", "old.txt", "new", "new", true},
                    NameCase{"folder_only", "/d/", "n", "/d/n", true},
                    NameCase{"cut", "/d/old", nullptr, "/d", true}),
    Label);

class SetDirectoryTable : public testing::TestWithParam<NameCase> {};

// A missing separator is added in the style of the folder given: "/b" gets a slash, "D:\b" a
// backslash. An empty folder gets none, because "/x.dat" would point to the root instead of being
// a bare name.
TEST_P(SetDirectoryTable, AddsASeparatorOnlyWhenMissing)
{
    const NameCase& c = GetParam();
    XFileData f;
    f.SetName(c.before, XFileData::kSetEmpty);
    f.SetDirectory(c.argument);
    EXPECT_EQ(f.Buffer(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    BothSeparators, SetDirectoryTable,
    testing::Values(NameCase{"slash", "/a/x.dat", "/b", "/b/x.dat", true},
                    NameCase{"slash_given", "/a/x.dat", "/b/", "/b/x.dat", true},
                    NameCase{"backslash", "C:\\a\\x.dat", "D:\\b", "D:\\b\\x.dat", true},
                    NameCase{"backslash_given", "C:\\a\\x.dat", "D:\\b\\", "D:\\b\\x.dat", true},
                    NameCase{"empty_dir", "/a/x.dat", "", "x.dat", true}),
    Label);

// The field cut is the expected return value: true when an extension was removed.
struct DropCase {
    const char* name;
    const char* defaultExt;
    const char* expected;
    bool cut;
};

void PrintTo(const DropCase& c, std::ostream* os)
{
    *os << c.name;
    if (*c.defaultExt)
        *os << " default " << c.defaultExt;
}

class DropForeignExtensionTable : public testing::TestWithParam<DropCase> {};

// An extension survives if the chosen filter lists it or if it is the default extension; otherwise
// it is removed along with its dot.
TEST_P(DropForeignExtensionTable, KeepsTheFiltersAndTheDefaultExtension)
{
    const DropCase& c = GetParam();
    XFileData f;
    f.SetFilter("Alle (*.*)|*.*|Text (*.txt;*.csv)|*.txt;*.csv|");
    // The index counts from 1, so 2 picks the text filter. With the first one, *.*, no extension
    // would be foreign and "a.dat" would stay.
    f.SetFilterIndex(2);
    f.SetDefaultExtension(c.defaultExt);
    f.SetName(c.name, XFileData::kSetEmpty);
    EXPECT_EQ(f.DropForeignExtension(), c.cut);
    EXPECT_EQ(f.Buffer(), c.expected);
}

// The comparison ignores case: "a.TXT" passes the filter and "a.XDF" matches the default "xdf". In
// "/d.x/a" the dot is in the folder, so there is nothing to cut.
INSTANTIATE_TEST_SUITE_P(
    BothSeparators, DropForeignExtensionTable,
    testing::Values(DropCase{"a.csv", "", "a.csv", false}, DropCase{"a.dat", "", "a", true},
                    DropCase{"/d.x/a.TXT", "", "/d.x/a.TXT", false}, DropCase{"C:\\d.x\\a.dat", "", "C:\\d.x\\a", true},
                    DropCase{"a.XDF", "xdf", "a.XDF", false}, DropCase{"/d.x/a", "dat", "/d.x/a", false}),
    PrintedCaseName());

// While a display name is set, the getters for name, extension and file part all work on it, and
// the buffer stays untouched behind it. Setting it to null brings the buffer back.
TEST(XFileDataName, DisplayNameStandsForTheBufferUntilCleared)
{
    XFileData f;
    f.SetName("/d/buffer.dat", XFileData::kSetEmpty);
    const char shown[] = "/e/shown.txt";
    f.SetDisplayName(shown);
    EXPECT_STREQ(f.GetName(), shown);
    EXPECT_STREQ(f.GetExtension(), "txt");
    EXPECT_STREQ(f.GetFileNamePart(), "shown.txt");
    // Only the display name is refused its extension cut.
    EXPECT_FALSE(f.DropForeignExtension());
    f.SetDisplayName(nullptr);
    EXPECT_STREQ(f.GetName(), "/d/buffer.dat");
    EXPECT_EQ(f.GetDisplayName(), nullptr);
}

// A true result goes with a buffer that took the name. With kDisplayGiven the result is false
// although the display name was set, so false does not mean that nothing happened.
TEST(XFileDataName, SetNameFlagsDecideBufferAndDisplay)
{
    XFileData f;
    EXPECT_FALSE(f.SetName("", 0));
    EXPECT_FALSE(f.SetName(nullptr, XFileData::kSetEmpty));
    const char given[] = "given.dat";
    EXPECT_FALSE(f.SetName(given, XFileData::kDisplayGiven));
    // EXPECT_EQ compares the pointers here, not the texts. XFileData keeps the caller's pointer,
    // so the array has to live as long as it is the display name.
    EXPECT_EQ(f.GetDisplayName(), given);
    EXPECT_EQ(f.Buffer(), "");
    EXPECT_TRUE(f.SetName("/d/x.dat", XFileData::kDisplayBuffer));
    // The display name now points into the object's own buffer. The next SetName without a display
    // flag resets it to null, as the check after it shows.
    EXPECT_EQ(f.GetDisplayName(), f.Buffer().c_str());
    // A bare name is completed with the current name's folder.
    EXPECT_TRUE(f.SetName("y.dat", XFileData::kCompletePlain));
    EXPECT_EQ(f.Buffer(), "/d/y.dat");
    EXPECT_EQ(f.GetDisplayName(), nullptr);
    // Wildcards are never completed and never become the display name.
    EXPECT_TRUE(f.SetName("*.dat", XFileData::kCompletePlain | XFileData::kDisplayBuffer));
    EXPECT_EQ(f.Buffer(), "*.dat");
    EXPECT_EQ(f.GetDisplayName(), nullptr);
}

// A bare name gets the folder of the current name, in that name's own separator style.
TEST(XFileDataName, FullPathTakesTheCurrentFolderForBareNamesWithEitherSeparator)
{
    XFileData f;
    f.SetName("C:\\proj\\a.qp", XFileData::kSetEmpty);
    EXPECT_EQ(f.FullPath("b.dat", false), "C:\\proj\\b.dat");
    // A relative folder is dropped, not joined: "other" disappears and the file lands directly in
    // the current folder.
    EXPECT_EQ(f.FullPath("other\\b.dat", false), "C:\\proj\\b.dat");
    f.SetName("/proj/a.qp", XFileData::kSetEmpty);
    EXPECT_EQ(f.FullPath("b.dat", false), "/proj/b.dat");
    // Names that start at the root keep their own folder in both of these calls, whatever the
    // current one is.
    EXPECT_EQ(f.FullPath("/abs/b.dat", true), "/abs/b.dat");
    EXPECT_EQ(f.FullPath("//abs/b.dat", false), "//abs/b.dat");
}

// A longer extension is cut at the end and not refused: of ten letters the first seven stay.
TEST(XFileDataName, BackupExtensionKeepsSevenCharacters)
{
    XFileData f;
    f.SetBackupExtension("abcdefghij");
    EXPECT_EQ(f.BackupExtension(), "abcdefg");
}

struct BackupCase {
    const char* name;
    const char* ext;
    const char* backup;
};

void PrintTo(const BackupCase& c, std::ostream* os) { *os << c.name << ' ' << c.ext; }

class BackupNameTable : public testing::TestWithParam<BackupCase> {};

// BackupName needs no object and works on the text alone. Its result must differ from the name
// given, or the backup would land on the file it is meant to preserve.
TEST_P(BackupNameTable, FollowsTheExtensionRules)
{
    const BackupCase& c = GetParam();
    EXPECT_EQ(XFileData::BackupName(c.name, c.ext), c.backup);
}

// An extension of up to four characters is replaced, a longer one is kept and the backup extension
// added: "data.xlsx" gives "data.bak", "data.xlsxx" gives "data.xlsxx.bak". If the file already
// has the backup extension, whatever its case, the last character switches between "~" and "_", so
// "x.QP~" becomes "x.QP_".
INSTANTIATE_TEST_SUITE_P(
    Names, BackupNameTable,
    testing::Values(BackupCase{"x.qpr", "qp~", "x.qp~"}, BackupCase{"x.qp~", "qp~", "x.qp_"},
                    BackupCase{"x.qp_", "qp_", "x.qp~"}, BackupCase{"x.QP~", "qp~", "x.QP_"},
                    BackupCase{"readme", "bak", "readme.bak"}, BackupCase{"data", "qp~", "data.qp~"},
                    BackupCase{"data.xlsxx", "bak", "data.xlsxx.bak"}, BackupCase{"data.xlsx", "bak", "data.bak"},
                    BackupCase{"data.txt", "bak", "data.bak"}, BackupCase{"/d.e/readme", "bak", "/d.e/readme.bak"},
                    BackupCase{"C:\\d.e\\readme", "bak", "C:\\d.e\\readme.bak"},
                    BackupCase{"C:\\d\\x.qpr", "qp~", "C:\\d\\x.qp~"}),
    PrintedCaseName());

// The last hex digit of the mode is the action that ResolveMode settles. The field variantAsked is
// the number the question must carry.
struct ResolveCase {
    const char* label;
    uint32_t mode;
    bool exists;
    int answer;
    uint32_t expectedMode;
    bool result;
    int variantAsked;   // 0: no question
};

std::ostream& operator<<(std::ostream& os, const ResolveCase& c)
{
    return os << c.label;
}

class ResolveModeTable : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveModeTable, SettlesTheActionByExistenceAndAnswer)
{
    const ResolveCase& c = GetParam();
    // The label is part of the path, so the cases do not share a file and a "missing" case does
    // not meet one written by another.
    std::string path = TestTempPath(std::string("resolve_") + c.label + ".dat");
    if (c.exists)
        std::ofstream(path) << "old";
    ScriptedFileQuestions q;
    // Queued for every case, even where no question is expected. The record of questions, not a
    // missing answer, must show that ResolveMode stayed silent.
    q.conflictAnswers.push_back(c.answer);
    XFileData f;
    f.SetOwner(&q);
    f.SetName(path.c_str(), XFileData::kSetEmpty);
    f.SetMode(c.mode);
    EXPECT_EQ(f.ResolveMode(), c.result);
    EXPECT_EQ(f.Mode(), c.expectedMode);
    if (c.variantAsked) {
        ASSERT_EQ(q.asked.size(), 1u);
        EXPECT_EQ(q.asked[0], std::to_string(c.variantAsked) + ":" + path);
    } else {
        EXPECT_TRUE(q.asked.empty());
    }
}

constexpr int kFirst = FileQuestions::kFirstButton;
constexpr int kOver = FileQuestions::kOverwriteButton;
constexpr int kCancel = FileQuestions::kCancel;

// Actions 3 and 6 ask if the file exists, with 15451 and 15450. The first button turns them into 2
// and 5, overwrite turns both into 1, and cancel clears the whole mode, not just the digit.
// Actions 4 and 7 decide without asking: 4 becomes 2 or 1 depending on whether the file exists, 7
// becomes 5 or stays. The upper bits are kept, as in 0x46 to 0x45, and with 0x23 action 3 stays
// although the file exists.
INSTANTIATE_TEST_SUITE_P(
    Actions, ResolveModeTable,
    testing::Values(ResolveCase{"number_gives_5", 0x46, true, kFirst, 0x45, true, 15450},
                    ResolveCase{"append_gives_2", 0x43, true, kFirst, 0x42, true, 15451},
                    ResolveCase{"overwrite_from_6_gives_1", 0x46, true, kOver, 0x41, true, 15450},
                    ResolveCase{"overwrite_from_3_gives_1", 0x43, true, kOver, 0x41, true, 15451},
                    ResolveCase{"cancel_from_6_gives_0", 0x46, true, kCancel, 0, false, 15450},
                    ResolveCase{"cancel_from_3_gives_0", 0x43, true, kCancel, 0, false, 15451},
                    ResolveCase{"missing_3_stays", 0x43, false, kFirst, 0x43, true, 0},
                    ResolveCase{"missing_6_stays", 0x46, false, kFirst, 0x46, true, 0},
                    ResolveCase{"existing_4_appends", 0x44, true, kFirst, 0x42, true, 0},
                    ResolveCase{"missing_4_creates", 0x44, false, kFirst, 0x41, true, 0},
                    ResolveCase{"existing_7_numbers", 0x47, true, kFirst, 0x45, true, 0},
                    ResolveCase{"missing_7_stays", 0x47, false, kFirst, 0x47, true, 0},
                    ResolveCase{"open_dialog_bit_keeps_3", 0x23, true, kFirst, 0x23, true, 0},
                    ResolveCase{"action_1_stays", 0x41, true, kFirst, 0x41, true, 0}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.label); });

// The file really exists, so it is the name "com1:" that suppresses the question. An ordinary
// existing file with action 3 would have been asked about.
TEST(XFileDataResolveMode, PortNameIsAppendedToWithoutAQuestion)
{
    ScriptedFileQuestions q;
    XFileData f;
    f.SetOwner(&q);
    // If an earlier run left the folder behind, mkdir fails, which does no harm because the folder
    // is then there.
    std::string dir = TestTempPath("ports");
    ::mkdir(dir.c_str(), 0755);
    std::string port = dir + "/com1:";
    std::ofstream(port) << "";
    f.SetName(port.c_str(), XFileData::kSetEmpty);
    f.SetMode(3);
    EXPECT_TRUE(f.ResolveMode());
    EXPECT_EQ(f.Mode(), 2u);
    EXPECT_TRUE(q.asked.empty());
}

// A display name set beforehand counts as the user's choice, so Prompt returns 1 as for a
// confirmed single selection.
TEST(XFileDataPrompt, PresetDisplayNameBecomesTheBufferWithoutADialog)
{
    ScriptedFileQuestions q;
    XFileData f;
    f.SetOwner(&q);
    f.SetName("/proj/old.dat", XFileData::kSetEmpty);
    const char shown[] = "/other/new.dat";
    f.SetDisplayName(shown);
    EXPECT_EQ(f.Prompt(0x41, "Speichern"), 1);
    EXPECT_EQ(q.dialogs, 0);
    EXPECT_EQ(f.Buffer(), "/other/new.dat");
    // A comparison of pointers: the name now comes from the buffer, and the caller's array is no
    // longer referred to.
    EXPECT_EQ(f.GetName(), f.Buffer().c_str());
    // A relative display name is completed from the working folder.
    const char relative[] = "rel.dat";
    // The buffer still holds "/other/new.dat", so the result also shows that its folder is not
    // used for completing the name.
    f.SetDisplayName(relative);
    EXPECT_EQ(f.Prompt(0x41, "Speichern"), 1);
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(f.Buffer(), std::string(cwd) + "/rel.dat");
    // Without a preset name the dialog asks; cancelling it ends with 0.
    f.SetDisplayName(nullptr);
    EXPECT_EQ(f.Prompt(0x41, "Speichern"), 0);
    EXPECT_EQ(q.dialogs, 1);
    // The flags that mode 0x41 gives a save dialog, left readable even after a cancel.
    EXPECT_EQ(f.DialogFlags(), 0x28000Eu);
}

}  // namespace

}  // namespace ORV_UNITY_ID
