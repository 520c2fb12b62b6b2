/*
 * Runs DataFile against regular files, a FIFO and /dev/full, and checks both what its calls return
 * and what is left on disk. Tests prepare a path from TestTempPath, take a DataFile through open,
 * transfer and close, and then look at the result with ReadAll and CountEntries. Opening, closing
 * and the Checked calls answer with null or a German message, the Code calls with a number that is
 * 0 on success. The write fault and the compression settings are shared beyond one DataFile, so
 * the tests that change them set them back.
 */
#include "data/DataFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "data/DataFileError.h"
#include "data/FileIo.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

// A path that cannot be opened gives an empty string, just like an empty file, so a missing file
// has to be checked with exists().
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes it;
    // the text is on disk before the next line opens the path. Existing content is truncated.
    std::ofstream(path, std::ios::binary) << text;
}

// Names in a folder, to see that no temporary file was left behind.
int CountEntries(const std::string& dir)
{
    int n = 0;
    // The iterator leaves out "." and ".." and does not descend, so a folder holding one file
    // counts 1.
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++n;
    }
    return n;
}

// One row of the mode table. Mode 0 refuses an existing file, 1 replaces it, 2 appends or creates,
// 3 appends but needs the file to be there. With "OLD" on disk, mode 2 opens at position 3 and
// ends with "OLDNEW".
struct OpenWriteCase {
    int32_t mode;
    bool exists;
    const char* error;      // expected failure text, null for success
    // Null means that no file may exist afterwards; after a refused open it is the untouched old
    // content.
    const char* content;    // file content after "NEW" was written and closed
    int64_t position;       // position right after opening
};

void PrintTo(const OpenWriteCase& c, std::ostream* os)
{
    *os << "mode " << c.mode << (c.exists ? ", file exists" : ", no file");
}

class DataFileOpenWrite : public testing::TestWithParam<OpenWriteCase> {};

}  // namespace

TEST_P(DataFileOpenWrite, FollowsItsMode)
{
    const OpenWriteCase& c = GetParam();
    // Nothing here deletes a leftover, so the rows without a file rely on this path being unused.
    std::string path = TestTempPath("mode.dat");
    if (c.exists)
        WriteAll(path, "OLD");
    DataFile file;
    const char* error = file.OpenWrite(path.c_str(), c.mode);
    if (c.error) {
        EXPECT_STREQ(error, c.error);
        EXPECT_FALSE(file.IsOpen());
    } else {
        ASSERT_EQ(error, nullptr);
        // Moving by 0 changes nothing and returns the current position.
        EXPECT_EQ(file.SeekBy(0), c.position);
        EXPECT_EQ(file.WriteCode("NEW", 3), 0);
        // The content is compared after closing because a replacing write goes to a temporary file
        // until then.
        EXPECT_EQ(file.Close(true), nullptr);
    }
    if (c.content)
        EXPECT_EQ(ReadAll(path), c.content);
    else
        EXPECT_FALSE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Modes, DataFileOpenWrite,
    testing::Values(OpenWriteCase{0, true, "Zieldatei existiert schon", "OLD", 0},
                    OpenWriteCase{0, false, nullptr, "NEW", 0},
                    OpenWriteCase{1, true, nullptr, "NEW", 0},
                    OpenWriteCase{1, false, nullptr, "NEW", 0},
                    OpenWriteCase{2, true, nullptr, "OLDNEW", 3},
                    OpenWriteCase{2, false, nullptr, "NEW", 0},
                    OpenWriteCase{3, true, nullptr, "OLDNEW", 3},
                    OpenWriteCase{3, false, "Pfad/Datei nicht gefunden", nullptr, 0}),
    [](const testing::TestParamInfo<OpenWriteCase>& info) {
        // GoogleTest needs unique names made of letters and digits; mode and existence together
        // identify a row, as in Mode2Existing.
        return "Mode" + std::to_string(info.param.mode) + (info.param.exists ? "Existing" : "Missing");
    });

// Mode 0 refuses an ordinary existing file, but a last path part that names a device passes.
// "lpt2:" covers lower case and the trailing colon.
TEST(DataFile, DeviceNameNeverReportsExistingTarget)
{
    std::string dir = TestTempPath("devices");
    std::filesystem::create_directory(dir);
    for (const char* name : {"COM1", "lpt2:"}) {
        std::string path = dir + "/" + name;
        WriteAll(path, "x");
        DataFile file;
        EXPECT_EQ(file.OpenWrite(path.c_str(), 0), nullptr) << name;
    }
}

// A FIFO is never opened for reading, not even to see whether it exists:
// it exists, is refused where a new file is asked for and is written in
// place in the other modes; the reader on its other end gets the bytes.
TEST(DataFile, AFifoIsWrittenInPlaceAndNeverReadForTheProbe)
{
    const std::string fifo = TestTempPath("rohr");
    (void)::unlink(fifo.c_str());
    // mkfifo fails if the name is already taken, hence the unlink before it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    DataFile probe;
    EXPECT_STREQ(probe.OpenRead(fifo.c_str(), 0), "Zugriff nicht gestattet");
    EXPECT_STREQ(probe.OpenWrite(fifo.c_str(), 0), "Zieldatei existiert schon");
    for (int32_t mode : {1, 2, 3}) {
        // The read end must be open first, since opening a FIFO for writing otherwise blocks or
        // fails. O_NONBLOCK lets this open return without a writer.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        DataFile file;
        ASSERT_EQ(file.OpenWrite(fifo.c_str(), mode), nullptr) << mode;
        EXPECT_EQ(file.WriteCode("abc", 3), 0) << mode;
        EXPECT_EQ(file.Close(false), nullptr) << mode;
        // The zeroed buffer terminates the three bytes for the string comparison.
        char got[8] = {};
        EXPECT_EQ(::read(reader, got, sizeof got), 3) << mode;
        EXPECT_STREQ(got, "abc") << mode;
        ::close(reader);
    }
    (void)::unlink(fifo.c_str());
}

TEST(DataFile, FailedWriteLeavesReplacedFileWhole)
{
    std::string dir = TestTempPath("replace");
    std::filesystem::create_directory(dir);
    std::string path = dir + "/data.dat";
    WriteAll(path, "OLD CONTENT");
    for (int failAt = 1; failAt <= 3; ++failAt) {
        DataFile file;
        ASSERT_EQ(file.OpenWrite(path.c_str(), 1), nullptr);
        // The fault is set after opening and cleared before Close, so the message from Close must
        // come from an error that the DataFile remembered from the failed write.
        SetWriteFault(failAt);
        int32_t first = file.WriteCode("A", 1);
        int32_t second = file.WriteCode("B", 1);
        int32_t third = file.WriteCode("C", 1);
        SetWriteFault(0);
        // Picks the result of the write the fault was aimed at: failAt 2 checks the second one.
        EXPECT_EQ(failAt == 1 ? first : failAt == 2 ? second : third, DFE_DiskFull);
        EXPECT_STREQ(file.Close(true), "Diskette/Platte voll");
        EXPECT_EQ(ReadAll(path), "OLD CONTENT");
        EXPECT_EQ(CountEntries(dir), 1) << "temporary file left behind";
    }
}

TEST(DataFile, ReplacementKeepsModeAndFollowsLink)
{
    // Target and link live in separate folders so that the entry counts show where the temporary
    // file is made.
    std::string targetDir = TestTempPath("target");
    std::string linkDir = TestTempPath("links");
    std::filesystem::create_directory(targetDir);
    std::filesystem::create_directory(linkDir);
    std::string target = targetDir + "/real.dat";
    std::string link = linkDir + "/link.dat";
    WriteAll(target, "OLD");
    // An explicit mode makes the later check independent of the umask. A replacement is a new file
    // and would lose these bits unless they were carried over.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    std::filesystem::create_symlink(target, link);

    DataFile file;
    ASSERT_EQ(file.OpenWrite(link.c_str(), 1), nullptr);
    EXPECT_EQ(CountEntries(targetDir), 2);  // the temporary file sits beside the target
    EXPECT_EQ(file.WriteCode("NEW", 3), 0);
    EXPECT_EQ(file.Close(false), nullptr);

    // Renaming the temporary file onto the link's own path would have turned the link into a
    // regular file and left the target old.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadAll(target), "NEW");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(CountEntries(targetDir), 1);
    EXPECT_EQ(CountEntries(linkDir), 1);
}

TEST(DataFile, WriteErrorsAreReported)
{
    DataFile full;
    // This device opens normally and fails writes with "no space left", which gives a full disk
    // without filling one.
    ASSERT_EQ(full.OpenWrite("/dev/full", 1), nullptr);
    EXPECT_EQ(full.WriteCode("x", 1), DFE_DiskFull);
    EXPECT_STREQ(full.WriteChecked("x", 1), "Diskette/Platte voll");

    std::string plain = TestTempPath("plain.dat");
    WriteAll(plain, "x");
    DataFile file;
    for (int32_t mode = 0; mode <= 3; ++mode) {
        // A regular file stands where a folder is needed, so the path cannot be resolved in any of
        // the four modes.
        EXPECT_NE(file.OpenWrite((plain + "/below.dat").c_str(), mode), nullptr) << mode;
        EXPECT_FALSE(file.IsOpen()) << mode;
    }
    EXPECT_EQ(file.WriteCode("x", 1), 9);  // no handle
    EXPECT_EQ(ReadAll(plain), "x");
}

TEST(DataFile, ReadsToEndAndReportsShortRead)
{
    std::string path = TestTempPath("read.dat");
    WriteAll(path, "abcdef");
    DataFile file;
    EXPECT_STREQ(file.OpenRead((path + ".missing").c_str(), 0), "Pfad/Datei nicht gefunden");
    ASSERT_EQ(file.OpenRead(path.c_str(), 0), nullptr);
    EXPECT_EQ(file.Length(), 6);
    char buf[8] = {};
    EXPECT_EQ(file.ReadCode(buf, 4), 0);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(file.SeekBy(0), 4);
    // From position 4 two of the six bytes are left, so asking for four is an error and not a
    // shorter success.
    EXPECT_STREQ(file.ReadChecked(buf, 4), "Unerwartet Dateiende erreicht");
    EXPECT_EQ(file.SeekTo(1), 1);
    // The raw handle shares its position with the DataFile. From 1, five bytes reach exactly the
    // end without an error; one byte more is the unexpected end.
    EXPECT_EQ(ReadHandleCode(file.Handle(), buf, 5), 0);
    EXPECT_EQ(ReadHandleCode(file.Handle(), buf, 1), DFE_UnexpectedEof);
    EXPECT_EQ(file.Close(true), nullptr);
    EXPECT_FALSE(file.IsOpen());
}

TEST(DataFile, AttachDetachAndHandOver)
{
    std::string path = TestTempPath("attach.dat");
    WriteAll(path, "abc");
    DataFile file;
    // Handle 0 counts as no handle and leaves the object closed.
    EXPECT_STREQ(file.Attach(0), "Pfad/Datei nicht gefunden");
    EXPECT_FALSE(file.IsOpen());
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GT(fd, 2);
    ::lseek(fd, 2, SEEK_SET);
    // Attaching rewinds: the handle stood at 2 and is at 0 afterwards, which is why the last read
    // returns 'a'.
    ASSERT_EQ(file.Attach(fd), nullptr);
    EXPECT_EQ(file.SeekBy(0), 0);

    DataFile target;
    // The descriptor moves to the target unchanged and the source ends up closed, so one object at
    // a time holds it.
    EXPECT_EQ(file.HandOver(target), nullptr);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(target.Handle(), fd);
    EXPECT_EQ(target.Detach(), nullptr);
    EXPECT_FALSE(target.IsOpen());
    // Detaching leaves the handle to its owner.
    char c = 0;
    EXPECT_EQ(::read(fd, &c, 1), 1);
    EXPECT_EQ(c, 'a');
    ::close(fd);
}

TEST(DataFile, CompressionSettingsAreClampedAndReturnThePrevious)
{
    // The setter returns the previous level, so this also checks that 1 was in force at the start.
    // 12 is cut to 9, and -5 further down is raised to -1.
    EXPECT_EQ(DataFile::SetCompressionLevel(12), 1);
    EXPECT_EQ(DataFile::CompressionLevel(), 9);
    EXPECT_EQ(DataFile::SetCompressionLevel(-5), 9);
    EXPECT_EQ(DataFile::CompressionLevel(), -1);
    DataFile::SetCompressionLevel(1);

    DataFile file;
    EXPECT_FALSE(file.ShouldCompress(1023));
    // The limit itself is already compressed: 1024 is, 1023 is not.
    EXPECT_TRUE(file.ShouldCompress(1024));
    EXPECT_EQ(DataFile::SetCompressionLimit(100), 1024u);
    EXPECT_TRUE(file.ShouldCompress(100));
    // Level 0 switches compression off whatever the size.
    DataFile::SetCompressionLevel(0);
    EXPECT_FALSE(file.ShouldCompress(0xFFFFFFFFu));
    // Both settings are static and would carry over into later tests.
    DataFile::SetCompressionLevel(1);
    DataFile::SetCompressionLimit(1024);
}

}  // namespace ORV_UNITY_ID
