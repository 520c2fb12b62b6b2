/*
 * Checks replacing a file through a temporary one: BeginNamed picks a name beside the target, the
 * caller writes under that name, and CommitNamed puts the result in the target's place or
 * AbortNamed drops it. Until the commit the target must keep its old bytes. The first tests go
 * through success, abort and failure on plain files. The parameterised test then repeats the
 * commit with different things lying at the target's name, and finally counts the folder's entries
 * to find leftovers.
 */
#include "data/FileReplacement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/BoundedChild.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// A missing file reads as an empty string, so comparing with non-empty text also proves that the
// file exists.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream closes at the end of the statement, so the bytes are in the file when the function
// returns. A symbolic link at `path` is followed.
void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(FileReplacementNamed, LibraryWritesTheTemporaryNameThenItReplacesTheTarget)
{
    const std::string target = TestTempPath("named.dat");
    WriteAll(target, "old");
    ::chmod(target.c_str(), 0640);
    FileReplacement r;
    ASSERT_EQ(r.BeginNamed(target.c_str()), 0);
    const std::string temp = r.TempPath();
    // A hidden name beside the target.
    const std::string name = target.substr(target.rfind('/') + 1);
    // Searching backwards from position 0 can match only at the start, so 0 means that `temp`
    // begins with this prefix.
    EXPECT_EQ(temp.rfind(TestTempDir() + "/." + name + ".", 0), 0u) << temp;
    // A library that refuses existing files makes the name again.
    ::unlink(temp.c_str());
    // The file is created afresh under the same name, so the commit has to go by the name and not
    // by a file it opened earlier.
    WriteAll(temp, "new");
    ::chmod(temp.c_str(), 0666);
    EXPECT_EQ(ReadAll(target), "old");
    ASSERT_EQ(r.CommitNamed(), 0);
    EXPECT_EQ(ReadAll(target), "new");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The temporary file had 0666 just before the commit, so 0640 can only have been carried over
    // from the old target.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_NE(::access(temp.c_str(), F_OK), 0);
}

TEST(FileReplacementNamed, AbortLeavesTheTargetAndRemovesTheTemporaryFile)
{
    const std::string target = TestTempPath("kept.dat");
    WriteAll(target, "old");
    // Declared outside the block so that the path is still known once `r` is destroyed; the checks
    // below cover the abort and the destructor together.
    std::string temp;
    {
        FileReplacement r;
        ASSERT_EQ(r.BeginNamed(target.c_str()), 0);
        temp = r.TempPath();
        WriteAll(temp, "partial");
        r.AbortNamed();
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_NE(::access(temp.c_str(), F_OK), 0);
}

TEST(FileReplacementNamed, MissingTemporaryFileFailsTheCommit)
{
    const std::string target = TestTempPath("gone.dat");
    FileReplacement r;
    ASSERT_EQ(r.BeginNamed(target.c_str()), 0);
    ::unlink(r.TempPath().c_str());
    EXPECT_NE(r.CommitNamed(), 0);
    // There was no target to begin with, and a failed commit must not leave one behind.
    EXPECT_NE(::access(target.c_str(), F_OK), 0);
}

TEST(FileReplacementNamed, UnwritableFolderFails)
{
    FileReplacement r;
    // The folder does not exist, so no temporary file can be made beside the target. A failed
    // begin leaves the object inactive.
    EXPECT_NE(r.BeginNamed((TestTempPath("no-folder") + "/x.dat").c_str()), 0);
    EXPECT_FALSE(r.Active());
}


// What lies at the target's name when the new file replaces it.
enum class Before { Nothing, File, FileReadMeanwhile, FileWithSecondName, LinkToFile, Fifo, Backup };

// `name` labels the case in the test name and in messages and also forms its folder name, so it
// must be unique and hold only letters, digits or underscores, as GoogleTest demands.
struct ReplaceCase {
    const char* name;
    Before before;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileReplacementCommit : public testing::TestWithParam<ReplaceCase> {};

// The commit puts the new file in the name's place whatever was there: a
// large old file (whose blocks take a while to free), one a reader still
// holds open (it keeps reading the old bytes), one with a second name (which
// keeps the old bytes), a link (which stays a link), a FIFO nobody writes
// to (never waited for), and the old file kept as a backup. In a child with
// a watchdog, so a commit that hangs fails the case.
TEST_P(FileReplacementCommit, NewFileTakesTheNameAndTheOldOneIsLeftAsItShould)
{
    const ReplaceCase& c = GetParam();
    // Each case has a folder to itself, otherwise the count of entries at the end would include
    // files of other cases.
    const std::string folder = TestTempPath(std::string("commit-") + c.name);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string name = folder + "/stack.fits", file = folder + "/real.fits", second = folder + "/second.fits",
                      backup = folder + "/stack.bak";
    // 6 << 20 is 6291456 bytes.
    const std::string old(6 << 20, 'o');
    const std::string fresh = "new contents";
    // For the link case the old bytes belong in real.fits, the file the link leads to.
    const std::string written = c.before == Before::LinkToFile ? file : name;
    // Nothing is written to the FIFO, because opening it for writing would wait for a reader. The
    // link's text is relative and resolves in the link's own folder; it dangles until the
    // fall-through to WriteAll creates real.fits.
    switch (c.before) {
    case Before::Nothing: break;
    case Before::Fifo: ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); break;
    case Before::LinkToFile: ASSERT_EQ(::symlink("real.fits", name.c_str()), 0); [[fallthrough]];
    default: WriteAll(written, old); break;
    }
    if (c.before == Before::FileWithSecondName) {
        ASSERT_EQ(::link(name.c_str(), second.c_str()), 0);
    }
    // The body reports through its returned text: the first step that fails names itself, and "ok"
    // means that all went through. The state of the folder is checked afterwards out here.
    const boundedchild::Outcome outcome = boundedchild::Run(
        [&]() -> std::string {
            // Opened before the replacement begins, so the descriptor refers to the old file and
            // must go on reading it after the commit.
            const int reader = c.before == Before::FileReadMeanwhile ? ::open(name.c_str(), O_RDONLY) : -1;
            FileReplacement r;
            if (r.BeginNamed(name.c_str()) != 0)
                return "begin failed";
            if (c.before == Before::Backup && r.KeepBackup(backup) != 0)
                return "backup failed";
            WriteAll(r.TempPath(), fresh);
            if (r.CommitNamed() != 0)
                return "commit failed";
            if (reader >= 0) {
                std::string seen(old.size(), '\0');
                // One call asks for the whole old file from offset 0; a shorter read counts as
                // lost bytes too.
                const ssize_t n = ::pread(reader, seen.data(), seen.size(), 0);
                ::close(reader);
                if (n != static_cast<ssize_t>(old.size()) || seen != old)
                    return "the reader lost the old bytes";
            }
            return "ok";
        },
        20);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.text, "ok");
    EXPECT_EQ(ReadAll(name), fresh);
    struct stat st;
    // lstat looks at the name itself. With stat the link would be followed and S_ISLNK could never
    // be true.
    ASSERT_EQ(::lstat(name.c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), c.before == Before::LinkToFile);
    if (c.before == Before::LinkToFile) {
        EXPECT_EQ(ReadAll(file), fresh);
    }
    if (c.before == Before::FileWithSecondName) {
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
        EXPECT_TRUE(ReadAll(second) == old);
    }
    if (c.before == Before::Backup) {
        EXPECT_TRUE(ReadAll(backup) == old);
    }
    // Nothing but the expected names in the folder (no temporary file).
    const size_t expected = 1 + (c.before == Before::LinkToFile || c.before == Before::FileWithSecondName ||
                                 c.before == Before::Backup);
    // The condition in `expected` adds 1 when true, so the link, second-name and backup cases
    // expect 2 entries and the others 1. If the folder can't be opened, `entries` stays 0 and the
    // check fails.
    size_t entries = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            entries += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
        ::closedir(dir);
    }
    EXPECT_EQ(entries, expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, FileReplacementCommit,
                         testing::Values(ReplaceCase{"Nothing", Before::Nothing}, ReplaceCase{"File", Before::File},
                                         ReplaceCase{"FileReadMeanwhile", Before::FileReadMeanwhile},
                                         ReplaceCase{"FileWithSecondName", Before::FileWithSecondName},
                                         ReplaceCase{"LinkToFile", Before::LinkToFile},
                                         ReplaceCase{"Fifo", Before::Fifo}, ReplaceCase{"Backup", Before::Backup}),
                         [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace ORV_UNITY_ID
