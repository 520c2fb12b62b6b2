/*
 * Checks that a save notices when another program has changed the file since it was last used. The
 * file's last-write time is remembered after opening or saving, and SaveChecked compares it and
 * asks before overwriting. SaveText runs the full cycle of check, write, close and remember, and
 * ChangeOnDisk plays the other program. The remaining tests cover the time conversion, a name
 * without the loaded flag, and empty or too short project files.
 */
#include "data/XFileDataTimed.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "ScriptedFileQuestions.h"
#include "data/DataFile.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// A file that cannot be opened gives an empty text, not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Rewrites the file and moves its last-write time by seconds, so that the
// change shows whatever the file system's time resolution.
void ChangeOnDisk(const std::string& path, const std::string& text, int seconds)
{
    // The temporary stream is closed at the end of this statement, so the stat below already sees
    // the new content and its time.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Entry 0 is the access time, which is kept; entry 1 is the last-write time, which is moved. A
    // failed ASSERT leaves just this helper, and the calling test goes on.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Returns false when the save is refused or the file fails to close. The write is checked with
// EXPECT because GoogleTest's ASSERT macros need a function returning void.
bool SaveText(XFileDataTimed& f, const char* text)
{
    std::unique_ptr<DataFile> holder;
    if (!f.SaveChecked(holder, "", "Projekt speichern"))
        return false;
    EXPECT_EQ(holder->WriteCode(text, uint32_t(std::char_traits<char>::length(text))), 0);
    holder->SetModified(true);
    if (holder->Close(true))
        return false;
    // Taken after Close, since writing the file changes its time. An earlier value would make the
    // next save mistake its own output for a foreign change.
    f.RememberTime();
    return true;
}

// The two arguments are the low and high half of a count of 100 ns steps: 10,000,000 steps are 1
// second, and a high half of 1 is 2^32 steps, or 429.4967296 seconds. From 1601 to 1970 there are
// 134,774 days, which times 86,400 gives 11,644,473,600.
TEST(XFileDataTimed, FileTimeCountsSecondsSince1601)
{
    EXPECT_DOUBLE_EQ(FileTimeToSeconds(0, 1), 429.4967296);
    EXPECT_DOUBLE_EQ(FileTimeToSeconds(10000000, 0), 1.0);
    std::string path = TestTempPath("times.txt");
    std::ofstream(path) << "x";
    struct timespec times[2] = {{0, 0}, {0, 0}};   // 1970-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    double seconds = 0;
    ASSERT_TRUE(GetFileTimeSeconds(path.c_str(), seconds, 2));
    EXPECT_DOUBLE_EQ(seconds, 11644473600.0);
    EXPECT_FALSE(GetFileTimeSeconds(TestTempPath("none").c_str(), seconds, 2));
}

TEST(XFileDataTimed, ChangeOnDiskIsAskedAboutOnceAndNoKeepsTheFile)
{
    std::string path = TestTempPath("project.txt");
    std::ofstream(path) << "loaded";
    ScriptedFileQuestions q;
    XFileDataTimed f;
    f.SetOwner(&q);
    f.SetFileKind(XFileData::kText);
    std::unique_ptr<DataFile> holder;
    ASSERT_TRUE(f.OpenChecked(holder, path.c_str(), false, "Projekt laden"));
    ASSERT_NE(holder, nullptr);
    (void)holder->Close(false);
    // Without this flag the save would go to the file dialog instead of comparing times.
    f.SetLoaded(true);

    // Unchanged: saved without a question.
    ASSERT_TRUE(SaveText(f, "mine 1"));
    EXPECT_TRUE(q.asked.empty());

    ChangeOnDisk(path, "theirs", 5);
    q.yesNoAnswers = {false};
    // Answering no ends the save before anything is written. It does not remember the new time
    // either, so the next attempt asks again.
    EXPECT_FALSE(SaveText(f, "mine 2"));
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_EQ(q.asked[0], "yesno:Projekt speichern|" + path +
                              " :\n\nDie Datei wurde seit dem letzten Zugriff geändert! Trotzdem überschreiben?");
    EXPECT_EQ(ReadAll(path), "theirs");
    EXPECT_EQ(q.dialogs, 0);

    q.yesNoAnswers = {true};
    ASSERT_TRUE(SaveText(f, "mine 3"));
    EXPECT_EQ(ReadAll(path), "mine 3");
    EXPECT_EQ(q.asked.size(), 2u);
    // Once overwritten, the next save asks no more.
    ASSERT_TRUE(SaveText(f, "mine 4"));
    EXPECT_EQ(q.asked.size(), 2u);
    EXPECT_EQ(ReadAll(path), "mine 4");
}

// A name alone does not entitle a save to overwrite. The file dialog runs, is cancelled for lack
// of an answer, and the file stays as it was.
TEST(XFileDataTimed, WithoutTheLoadedFlagTheSaveDialogAsks)
{
    std::string path = TestTempPath("unloaded.txt");
    std::ofstream(path) << "x";
    ScriptedFileQuestions q;
    XFileDataTimed f;
    f.SetOwner(&q);
    f.SetFileKind(XFileData::kText);
    f.SetName(path.c_str(), XFileData::kSetEmpty);
    EXPECT_FALSE(SaveText(f, "y"));
    EXPECT_EQ(q.dialogs, 1);
    EXPECT_EQ(ReadAll(path), "x");
}

// OpenChecked can succeed and still leave the holder null: a file of 0 bytes is no error, so
// callers must test the holder as well as the result. A file of 3 bytes is refused with one
// message.
TEST(XFileDataTimed, EmptyProjectFileOpensAsNothing)
{
    std::string path = TestTempPath("empty.qp");
    std::ofstream(path) << "";
    ScriptedFileQuestions q;
    XFileDataTimed f;
    f.SetOwner(&q);
    std::unique_ptr<DataFile> holder;
    EXPECT_TRUE(f.OpenChecked(holder, path.c_str(), true, "Projekt laden"));
    EXPECT_EQ(holder, nullptr);
    EXPECT_TRUE(q.errors.empty());

    std::string bad = TestTempPath("short.qp");
    std::ofstream(bad) << "abc";
    EXPECT_FALSE(f.OpenChecked(holder, bad.c_str(), true, "Projekt laden"));
    EXPECT_EQ(holder, nullptr);
    ASSERT_EQ(q.errors.size(), 1u);
}

}  // namespace

}  // namespace ORV_UNITY_ID
