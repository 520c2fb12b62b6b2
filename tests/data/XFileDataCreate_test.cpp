/*
 * Creates, saves and numbers files through XFileData in real folders and checks what is on disk
 * afterwards. A save sets the name and the mode, calls MakeDataFile, writes, and then closes; only
 * a save that went through may replace the old file and turn it into the backup. The opening tests
 * go through the actions in the low bits of the mode. The numbering tests let NumberedFileNames
 * rewrite the name held by an XFileData, one Confirm per file. ScriptedFileQuestions takes the
 * user's place, giving prepared answers and recording questions and errors.
 */
#include "data/XFileData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptedFileQuestions.h"
#include "data/AsciiFile.h"
#include "data/AsystDataFile.h"
#include "data/DataFile.h"
#include "data/NumberedFileNames.h"
#include "data/xdfile.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// A file that is missing or cannot be opened gives an empty string, so a comparison with non-empty
// text also proves that the file is there.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& text)
{
    // The stream is a temporary that is destroyed at the end of this statement, so the text is
    // flushed and the file closed before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// The entries of a folder, hidden ones included.
std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        ::closedir(d);
    }
    // readdir gives no fixed order, so the names are sorted to be compared with a literal list.
    // The order is by byte value: "x.qpr" comes before "x.qp~" because '~' is above 'r'.
    std::sort(names.begin(), names.end());
    return names;
}

// Callers use a different name per test, because the checks with Entries compare the complete
// contents of a folder.
std::string FreshDir(const std::string& name)
{
    std::string dir = TestTempPath(name);
    ::mkdir(dir.c_str(), 0755);
    return dir;
}

// Saves one small file of the kind through f with action 1; null when every
// write and the close succeeded, else the first failure's text.
const char* SaveOnce(XFileData& f, const std::string& path, std::unique_ptr<DataFile>& holder)
{
    // Name and mode must be set before MakeDataFile, which works from them. The holder belongs to
    // the caller and still has the closed file when this returns.
    f.SetName(path.c_str(), XFileData::kSetEmpty);
    f.SetMode(XFileData::kOpenNow | 1);
    if (!f.MakeDataFile(holder))
        return "not created";
    static const char kLine[] = "1 2 3\n";
    const char* error = nullptr;
    auto* xdf = dynamic_cast<xdfile*>(holder.get());
    // This kind needs its header set up before the first data is written.
    if (auto* asyst = dynamic_cast<AsystDataFile*>(holder.get()))
        asyst->InitHeader(2);
    // An xdfile takes each line as a record of type 1, 2 or 3; the other kinds get the plain bytes
    // without the terminating zero, so a text file ends up with the same line three times. The
    // loop stops at the first failure.
    for (uint16_t i = 1; i <= 3 && !error; ++i)
        error = xdf ? xdf->WriteCString(kLine, i, 0) : holder->WriteChecked(kLine, sizeof kLine - 1);
    holder->SetModified(true);
    // The file is closed even after a failed write, so that the save is brought to an end. The
    // write's error is the one returned, as the close may fail only as a consequence of it.
    const char* closed = holder->Close(true);
    return error ? error : closed;
}

TEST(XFileDataBackup, OldFileBecomesTheBackupOnceTheNewOneIsWhole)
{
    std::string dir = FreshDir("backup_kept");
    std::string path = dir + "/x.qpr";
    WriteAll(path, "old contents");
    // An older backup is already there, so the save has to replace it, not merely create one. The
    // exact folder listing below also shows that no temporary file remains.
    WriteAll(dir + "/x.qp~", "older backup");
    ScriptedFileQuestions q;
    XFileData f;
    f.SetOwner(&q);
    f.SetFileKind(XFileData::kText);
    f.SetBackupExtension("qp~");
    std::unique_ptr<DataFile> holder;
    EXPECT_EQ(SaveOnce(f, path, holder), nullptr);
    EXPECT_EQ(ReadAll(path), "1 2 3\n1 2 3\n1 2 3\n");
    EXPECT_EQ(ReadAll(dir + "/x.qp~"), "old contents");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"x.qpr", "x.qp~"}));
    EXPECT_TRUE(q.errors.empty());
}

TEST(XFileDataBackup, FileWithTheBackupExtensionIsKeptUnderTheToggledName)
{
    std::string dir = FreshDir("backup_toggle");
    WriteAll(dir + "/x.qp~", "old");
    WriteAll(dir + "/data.xlsxx", "sheet");
    XFileData f;
    f.SetFileKind(XFileData::kBinary);
    f.SetBackupExtension("qp~");
    std::unique_ptr<DataFile> holder;
    EXPECT_EQ(SaveOnce(f, dir + "/x.qp~", holder), nullptr);
    // The file's own extension is the backup extension, so the usual backup name would be the file
    // itself. The last character is changed instead, and x.qp~ is kept as x.qp_.
    EXPECT_EQ(ReadAll(dir + "/x.qp_"), "old");
    f.SetBackupExtension("bak");
    EXPECT_EQ(SaveOnce(f, dir + "/data.xlsxx", holder), nullptr);
    // The long extension stays and ".bak" is added behind it, whereas x.dat in the other tests has
    // its extension replaced and gives x.bak.
    EXPECT_EQ(ReadAll(dir + "/data.xlsxx.bak"), "sheet");
}

TEST(XFileDataBackup, BackupThatCannotBeKeptFailsTheSaveAndKeepsTheOldFile)
{
    std::string dir = FreshDir("backup_blocked");
    WriteAll(dir + "/x.dat", "old");
    // A folder in the backup's place cannot be replaced by the old file.
    ::mkdir((dir + "/x.bak").c_str(), 0755);
    // The file inside makes the folder non-empty, so neither a rename over it nor a plain removal
    // of the folder can succeed.
    WriteAll(dir + "/x.bak/inside", "");
    XFileData f;
    f.SetFileKind(XFileData::kText);
    f.SetBackupExtension("bak");
    std::unique_ptr<DataFile> holder;
    EXPECT_NE(SaveOnce(f, dir + "/x.dat", holder), nullptr);
    EXPECT_EQ(ReadAll(dir + "/x.dat"), "old");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"x.bak", "x.dat"}));
}

TEST(XFileDataBackup, NoBackupExtensionMakesNoBackup)
{
    std::string dir = FreshDir("backup_none");
    WriteAll(dir + "/readme", "old");
    XFileData f;
    f.SetFileKind(XFileData::kText);
    std::unique_ptr<DataFile> holder;
    EXPECT_EQ(SaveOnce(f, dir + "/readme", holder), nullptr);
    // The single entry shows that there is neither a backup nor a leftover temporary file.
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"readme"});
}

// Fails the save at each write in turn, until a save gets through: every
// failed one must leave the old file and its backup exactly as they were.
class FailedSave : public testing::TestWithParam<uint32_t> {};

TEST_P(FailedSave, LeavesOldFileAndBackupAndNoTemporaryFile)
{
    uint32_t kind = GetParam();
    std::string dir = FreshDir("failed_save_" + std::to_string(kind));
    std::string path = dir + "/x.dat";
    const std::string oldFile = "old file \x01\x02 bytes";
    const std::string oldBackup = "previous backup";
    int failures = 0;
    // n is the write that is made to fail. It rises until a save needs fewer than n writes and so
    // succeeds, which covers every write without knowing their number; the limit of 100 only keeps
    // the loop finite.
    for (int n = 1; n < 100; ++n) {
        // Both files are written anew in each round, so every attempt starts from the same state
        // whatever the previous one did.
        WriteAll(path, oldFile);
        WriteAll(dir + "/x.bak", oldBackup);
        XFileData f;
        f.SetFileKind(kind);
        f.SetBackupExtension("bak");
        std::unique_ptr<DataFile> holder;
        const char* error = WithWriteFault(n, [&] { return SaveOnce(f, path, holder); });
        if (!error) {
            // The save that gets through must have moved the old file into the backup, replacing
            // the previous one.
            EXPECT_EQ(ReadAll(dir + "/x.bak"), oldFile);
            break;
        }
        ++failures;
        SCOPED_TRACE("write " + std::to_string(n));
        EXPECT_EQ(ReadAll(path), oldFile);
        EXPECT_EQ(ReadAll(dir + "/x.bak"), oldBackup);
        EXPECT_EQ(Entries(dir), (std::vector<std::string>{"x.bak", "x.dat"}));
    }
    // The first, the second and the last write were each made to fail.
    EXPECT_GE(failures, 2);
}

// The kind's value is the index into the names, so the order must follow the values of the
// constants, and a kind added to the suite needs a name here as well.
std::string KindName(const testing::TestParamInfo<uint32_t>& info)
{
    static const char* const kNames[] = {"xdf", "asyst", "text", "binary"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailedSave,
                         testing::Values(XFileData::kXdf, XFileData::kAsyst, XFileData::kText, XFileData::kBinary),
                         KindName);

TEST(XFileDataOpen, Action4AppendsToAnExistingTextFileAndCreatesAMissingOne)
{
    std::string dir = FreshDir("append");
    std::string path = dir + "/log.txt";
    XFileData f;
    f.SetFileKind(XFileData::kText);
    // The first round finds no file and creates it, the second must add to it. An open that
    // truncates would leave a single "line" at the end.
    for (int round = 0; round < 2; ++round) {
        f.SetName(path.c_str(), XFileData::kSetEmpty);
        f.SetMode(XFileData::kOpenNow | 4);
        std::unique_ptr<DataFile> holder;
        ASSERT_TRUE(f.MakeDataFile(holder));
        ASSERT_NE(dynamic_cast<AsciiFile*>(holder.get()), nullptr);
        ASSERT_EQ(holder->WriteCode("line\n", 5), 0);
        EXPECT_EQ(holder->Close(true), nullptr);
    }
    EXPECT_EQ(ReadAll(path), "line\nline\n");
}

TEST(XFileDataOpen, ReadOnlyOpenOfAMissingFileIsReportedOnce)
{
    ScriptedFileQuestions q;
    XFileData f;
    f.SetOwner(&q);
    f.SetFileKind(XFileData::kText);
    std::string path = TestTempPath("missing.txt");
    f.SetName(path.c_str(), XFileData::kSetEmpty);
    // No action bits are set, which makes this an open for reading only. The file must not be
    // created, and the one failure must reach the owner once although both open flags are given.
    f.SetMode(XFileData::kOpenDialog | XFileData::kOpenNow);
    std::unique_ptr<DataFile> holder;
    EXPECT_FALSE(f.MakeDataFile(holder));
    EXPECT_EQ(holder, nullptr);
    ASSERT_EQ(q.errors.size(), 1u);
    // Reported texts are parts joined by '|'. Only the heading before the first one is compared
    // here, which leaves the details behind it open.
    EXPECT_EQ(q.errors[0].substr(0, q.errors[0].find('|')), "Fehler beim Öffnen der Datei!");
    EXPECT_EQ(f.GetDisplayName(), nullptr);
}

TEST(XFileDataOpen, EveryKindMakesItsDataFile)
{
    EXPECT_NE(dynamic_cast<xdfile*>(XFileData::NewDataFile(XFileData::kXdf).get()), nullptr);
    EXPECT_NE(XFileData::NewDataFile(XFileData::kAsyst), nullptr);
    EXPECT_NE(dynamic_cast<AsciiFile*>(XFileData::NewDataFile(XFileData::kText).get()), nullptr);
    EXPECT_NE(XFileData::NewDataFile(XFileData::kBinary), nullptr);
    // 4 is the first value after the known kinds and gives null instead of a default type.
    EXPECT_EQ(XFileData::NewDataFile(4), nullptr);
}

TEST(XFileDataOpen, Action5SavesUnderTheNextFreeNumberedName)
{
    std::string dir = FreshDir("numbered_save");
    WriteAll(dir + "/img001.txt", "first");
    XFileData f;
    f.SetFileKind(XFileData::kText);
    std::string path = dir + "/img.txt";
    f.SetName(path.c_str(), XFileData::kSetEmpty);
    f.SetMode(XFileData::kOpenNow | 5);
    std::unique_ptr<DataFile> holder;
    ASSERT_TRUE(f.MakeDataFile(holder));
    // The number has three digits and goes before the extension. img001.txt is taken, so the name
    // becomes img002.txt, and the XFileData holds the name really used.
    EXPECT_EQ(f.Buffer(), dir + "/img002.txt");
    EXPECT_EQ(holder->Close(true), nullptr);
    EXPECT_EQ(ReadAll(dir + "/img001.txt"), "first");
    EXPECT_TRUE(Exists(dir + "/img002.txt"));
}

TEST(XFileDataOpen, Action5OverflowIsReportedAndCreatesNothing)
{
    std::string dir = FreshDir("numbered_overflow");
    WriteAll(dir + "/img999.txt", "last");
    ScriptedFileQuestions q;
    XFileData f;
    f.SetOwner(&q);
    f.SetFileKind(XFileData::kText);
    // After 999 a fourth digit would be needed, so the save is refused rather than the number
    // widened or started again. The message carries the unchanged path.
    std::string path = dir + "/img999.txt";
    f.SetName(path.c_str(), XFileData::kSetEmpty);
    f.SetMode(XFileData::kOpenNow | 5);
    std::unique_ptr<DataFile> holder;
    EXPECT_FALSE(f.MakeDataFile(holder));
    EXPECT_EQ(holder, nullptr);
    ASSERT_EQ(q.errors.size(), 1u);
    EXPECT_EQ(q.errors[0], "Fehler!|Überlauf bei der Nummerierung der Dateinamen!|" + path);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"img999.txt"});
}

struct NumberCase {
    const char* label;
    const char* start;
    uint32_t mode;
    std::vector<std::string> names;   // "!" marks the overflow text
};

// GoogleTest finds this by the argument's type and prints the label in failure messages instead of
// the raw bytes of the structure.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.label; }

class NumberedNames : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberedNames, GivesTheSeriesOfNames)
{
    const NumberCase& c = GetParam();
    XFileData f;
    f.SetName(c.start, XFileData::kSetEmpty);
    f.SetMode(c.mode);
    NumberedFileNames numbers(f, 2);
    // With mode 1 the first Confirm keeps the starting name and each later one moves to the next
    // number. "!" has to be the last name of a case, since the test returns at the overflow.
    for (const std::string& expected : c.names) {
        const char* error = numbers.Confirm();
        if (expected == "!") {
            ASSERT_NE(error, nullptr);
            EXPECT_STREQ(error, "Überlauf bei der Nummerierung der Dateinamen!");
            return;
        }
        ASSERT_EQ(error, nullptr);
        EXPECT_STREQ(f.GetName(), expected.c_str());
    }
}

// The width is 2, so 07 is followed by 08 and 99 overflows. The folders named d.x check that a dot
// in a folder is not taken for the start of the extension: /d.x/img becomes /d.x/img01.
INSTANTIATE_TEST_SUITE_P(
    Width2, NumberedNames,
    testing::Values(NumberCase{"from_plain", "/d/img.png", 1, {"/d/img.png", "/d/img01.png", "/d/img02.png"}},
                    NumberCase{"from_99", "/d/img99.png", 1, {"/d/img99.png", "!"}},
                    NumberCase{"from_07", "C:\\d.x\\img07.png", 1,
                               {"C:\\d.x\\img07.png", "C:\\d.x\\img08.png", "C:\\d.x\\img09.png"}},
                    NumberCase{"no_extension", "/d.x/img", 1, {"/d.x/img", "/d.x/img01", "/d.x/img02"}}),
    NamedCaseName());

TEST(NumberedNamesOnDisk, Action6AsksOnceThenNumbersPastTakenNames)
{
    std::string dir = FreshDir("numbered_ask");
    WriteAll(dir + "/a01.txt", "");
    WriteAll(dir + "/a02.txt", "");
    ScriptedFileQuestions q;
    q.conflictAnswers = {FileQuestions::kFirstButton};
    XFileData f;
    f.SetOwner(&q);
    std::string start = dir + "/a.txt";
    f.SetName(start.c_str(), XFileData::kSetEmpty);
    f.SetMode(6);
    NumberedFileNames numbers(f, 2);
    // a.txt does not exist yet, so the first Confirm accepts it unchanged. The second one meets
    // a01.txt and asks; the prepared answer lets it number on past a02.txt to a03.txt.
    ASSERT_EQ(numbers.Confirm(), nullptr);
    EXPECT_EQ(f.Buffer(), start);
    ASSERT_EQ(numbers.Confirm(), nullptr);
    EXPECT_EQ(f.Buffer(), dir + "/a03.txt");
    EXPECT_EQ(q.asked.size(), 1u);
    // The answer changes the action from 6 to 5 in the mode itself, so later names are numbered
    // without asking again.
    EXPECT_EQ(f.Mode() & 7, 5u);
}

TEST(NumberedNamesOnDisk, CancelledQuestionGivesAnEmptyText)
{
    std::string dir = FreshDir("numbered_cancel");
    WriteAll(dir + "/a01.txt", "");
    // No answers are prepared here, so the question counts as cancelled.
    ScriptedFileQuestions q;
    XFileData f;
    f.SetOwner(&q);
    std::string start = dir + "/a.txt";
    f.SetName(start.c_str(), XFileData::kSetEmpty);
    f.SetMode(6);
    NumberedFileNames numbers(f, 2);
    ASSERT_EQ(numbers.Confirm(), nullptr);
    const char* result = numbers.Confirm();
    ASSERT_NE(result, nullptr);
    // Confirm has three outcomes: null for success, a message for an error, and an empty text when
    // the user cancelled. A caller must test for null first and show a message only if the text is
    // not empty.
    EXPECT_STREQ(result, "");
}

}  // namespace

}  // namespace ORV_UNITY_ID
