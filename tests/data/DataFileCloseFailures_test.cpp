// A modified file whose final write fails is never closed silently: opening
// or attaching another file over it, or handing another file to it, returns
// the failure; a destructor that has to finish it hands the failure to the
// close-failure reporter with the file's name. The old file stays whole.
#include "data/DataFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/Arry.h"
#include "data/FileIo.h"
#include "data/XtdDataFile.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

const char kDiskFull[] = "Diskette/Platte voll";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A file whose finish writes a trailer, as the xdf container writes its
// directory when it is closed.
class TrailerFile : public DataFile {
public:
    // The close has to run in this destructor: once ~DataFile is running, a virtual call no longer
    // reaches this class's Finish and the trailer would be lost.
    ~TrailerFile() override { CloseOnDestruction(); }
    // The result of the write is passed on, so a fault in the trailer becomes the failure of the
    // whole close.
    int32_t Finish() override { return WriteCode("END", 3); }
};

struct Reported {
    std::string path;
    std::string text;
};
// Record is a free function with no object to keep its reports in, so they are collected here. The
// fixture's constructor empties the list, and each test sees only its own reports.
std::vector<Reported> g_reported;

void Record(const std::string& path, const char* text)
{
    g_reported.push_back({path, text});
}

class CloseFailures : public testing::Test {
protected:
    // Installing a reporter returns the one before it, which the destructor puts back so that
    // Record does not stay in use after the test.
    CloseFailures() : previous_(DataFile::SetCloseFailureReporter(&Record)) { g_reported.clear(); }
    ~CloseFailures() override { DataFile::SetCloseFailureReporter(previous_); }
    // A replacement of the file "OLD" under way, its finish bound to fail.
    std::string Begin(TrailerFile& file, const std::string& name)
    {
        const std::string path = TestTempPath(name);
        WriteAll(path, "OLD");
        EXPECT_EQ(file.OpenWrite(path.c_str(), 1), nullptr);
        EXPECT_EQ(file.WriteCode("NEW", 3), 0);
        file.SetModified(true);
        // The fault is armed last. Were it armed before WriteCode, the write of "NEW" would fail
        // instead of the trailer, and the tests need a file whose data went through and whose
        // finish does not.
        SetWriteFault(1);
        return path;
    }

private:
    DataFile::CloseFailureReporter previous_;
};

struct ReopenCase {
    const char* name;
    std::function<const char*(TrailerFile&, const std::string& other)> reopen;
};

void PrintTo(const ReopenCase& c, std::ostream* os)
{
    *os << c.name;
}

class CloseFailuresOnReopen : public CloseFailures, public testing::WithParamInterface<ReopenCase> {};

// Each way of reopening first has to finish the modified file. When that fails, the call returns
// the failure, opens nothing and leaves the file closed and unmodified. The reporter stays silent,
// because the caller has already received the error.
TEST_P(CloseFailuresOnReopen, ReturnFailureAndOpenNothing)
{
    const ReopenCase& c = GetParam();
    const std::string other = TestTempPath(std::string("other-") + c.name);
    WriteAll(other, "OTHER");
    TrailerFile file;
    const std::string path = Begin(file, std::string("reopen-") + c.name);
    EXPECT_STREQ(c.reopen(file, other), kDiskFull);
    // The fault is disarmed before the second attempt below. That attempt succeeds because the
    // failed close has already given up the unfinished replacement, so nothing is left to finish.
    SetWriteFault(0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Modified());
    EXPECT_EQ(ReadAll(path), "OLD");
    EXPECT_TRUE(g_reported.empty());
    // The next open works again.
    EXPECT_EQ(c.reopen(file, other), nullptr);
    EXPECT_EQ(ReadAll(other), "OTHER");
}

// The same function runs twice per case, first against the failing finish and then without a
// fault. None of them may change the other file, which must still read "OTHER" while it is open,
// even after OpenWrite with mode 2.
const ReopenCase kReopens[] = {
    {"OpenRead", [](TrailerFile& f, const std::string& other) { return f.OpenRead(other.c_str(), 0); }},
    {"OpenWrite", [](TrailerFile& f, const std::string& other) { return f.OpenWrite(other.c_str(), 2); }},
    {"Attach",
     [](TrailerFile& f, const std::string& other) {
         const int fd = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
         const char* error = f.Attach(fd);
         // A refused Attach leaves the descriptor with the caller, who has to close it. After a
         // success the file keeps using it, so it must stay open.
         if (error)
             ::close(fd);
         return error;
     }},
};

// The case names serve as test names and as parts of the temporary file names, so they have to be
// unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(Opens, CloseFailuresOnReopen, testing::ValuesIn(kReopens),
                         [](const testing::TestParamInfo<ReopenCase>& info) { return info.param.name; });

TEST_F(CloseFailures, HandOverReturnsTheTargetsFailureAndHandsOver)
{
    const std::string other = TestTempPath("handover-source.dat");
    WriteAll(other, "SOURCE");
    DataFile source;
    ASSERT_EQ(source.OpenRead(other.c_str(), 0), nullptr);
    TrailerFile target;
    const std::string path = Begin(target, "handover-target.dat");
    // Unlike a reopen, the handover goes through in spite of the failure: the source ends up
    // closed and the target holds the source's file. The returned text concerns only the target's
    // former file, whose old content stays.
    EXPECT_STREQ(source.HandOver(target), kDiskFull);
    SetWriteFault(0);
    EXPECT_FALSE(source.IsOpen());
    EXPECT_TRUE(target.IsOpen());
    EXPECT_EQ(target.Path(), other);
    EXPECT_EQ(ReadAll(path), "OLD");
}

TEST_F(CloseFailures, DestructorReportsTheFailureWithTheName)
{
    std::string path;
    {
        // The inner block ends the file's life before the checks, with the fault from Begin still
        // armed, so the failing finish happens in the destructor. There is no caller to return the
        // text to, and it goes to the reporter.
        TrailerFile file;
        path = Begin(file, "destroyed.dat");
    }
    ASSERT_EQ(g_reported.size(), 1u);
    EXPECT_EQ(g_reported[0].path, path);
    EXPECT_EQ(g_reported[0].text, kDiskFull);
    EXPECT_EQ(ReadAll(path), "OLD");
}

TEST_F(CloseFailures, ContainerDestroyedWithAFailingDirectoryReportsIt)
{
    const std::string path = TestTempPath("destroyed.xdf");
    WriteAll(path, "OLD");
    {
        XtdDataFile file;
        ASSERT_EQ(file.Create(path.c_str(), 0, "Daten", 1), nullptr);
        Arry a;
        a.Init1D(ArryElemType::Double, 4);
        a.FillZero();
        ASSERT_EQ(file.WriteArray(a, 0, 0), nullptr);
        // Without a pending change the destructor would have nothing to write, and the fault armed
        // next would never strike.
        ASSERT_TRUE(file.Modified());
        SetWriteFault(1);  // for the finish in the destructor
    }
    ASSERT_EQ(g_reported.size(), 1u);
    EXPECT_EQ(g_reported[0].path, path);
    EXPECT_EQ(g_reported[0].text, kDiskFull);
    EXPECT_EQ(ReadAll(path), "OLD");
}

TEST_F(CloseFailures, WholeFilesReportNothing)
{
    const std::string path = TestTempPath("whole.xdf");
    {
        XtdDataFile file;
        ASSERT_EQ(file.Create(path.c_str(), 0, "Daten", 1), nullptr);
        Arry a;
        a.Init1D(ArryElemType::Double, 4);
        a.FillZero();
        ASSERT_EQ(file.WriteArray(a, 0, 0), nullptr);
    }
    const std::string trailer = TestTempPath("whole.dat");
    {
        TrailerFile file;
        ASSERT_EQ(file.OpenWrite(trailer.c_str(), 1), nullptr);
        file.SetModified(true);
        // Opening another file finishes the first one implicitly. No data was written to it, so
        // its whole content is the trailer "END".
        EXPECT_EQ(file.OpenRead(path.c_str(), 0), nullptr);
    }
    EXPECT_TRUE(g_reported.empty());
    EXPECT_EQ(ReadAll(trailer), "END");
}

}  // namespace

// A final write that fails names the system's reason in the program's
// file-error texts, never "Unbekannter Fehler"; the old file stays whole.
TEST_F(CloseFailures, FinalWriteFailuresNameTheirReason)
{
    const struct {
        int err;
        const char* text;
    } cases[] = {{EFBIG, kDiskFull}, {ENOSPC, kDiskFull}, {EDQUOT, kDiskFull}, {EIO, kDiskFull},
                 {EACCES, "Zugriff nicht gestattet"}};
    for (const auto& c : cases) {
        TrailerFile file;
        const std::string path = Begin(file, "reason-" + std::to_string(c.err));
        // The explicit Close returns the text itself. The error number passed here decides it:
        // running out of space, quota or file size and a plain I/O error share one text, while
        // EACCES has its own.
        EXPECT_STREQ(WithWriteFault(1, [&] { return file.Close(true); }, c.err), c.text) << c.err;
        EXPECT_EQ(ReadAll(path), "OLD") << c.err;
    }
}

// The same with a real EFBIG: a write beyond the process's file size limit.
TEST_F(CloseFailures, WriteBeyondTheFileSizeLimitIsADiskFull)
{
    const std::string path = TestTempPath("groesse.bin");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write beyond the
    // limit fails with EFBIG instead.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard
    // limit again. With 4 bytes allowed, the 10 bytes below cannot be stored whole.
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only kept here and checked after the limit and the signal action are restored,
    // as the limit covers the whole process, including test output that goes to a file.
    const char* text = WriteHandleText(fd, "0123456789", 10);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ::close(fd);
    EXPECT_STREQ(text, kDiskFull);
}

}  // namespace ORV_UNITY_ID
