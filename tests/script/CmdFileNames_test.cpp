// File-name and file-selection built-ins: FILENAME over paths with either
// separator, the selection kept by the command document, and GETFILEINFO
// through the document's file facts on files made in the test (times set by
// utimensat, a FIFO, a character device, a missing file).
#include "script/CmdFileInfo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CmdCaseTable.h"
#include "base/NewStr.h"
#include "script/CmdBuiltins.h"
#include "script/CmdDocument.h"

namespace ORV_UNITY_ID {

namespace {

// Answers yes at once, so no test waits for a user.
class QuietPort : public CmdWindowPort {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

struct PathCase {
    const char* path;
    // The index is a sum of bits: 1 for the extension, 2 for the name, 4 for the directory with
    // its final separator. The dot appears only when extension and name are both asked for and an
    // extension exists, so 5 gives "C:\data\txt".
    const char* parts[8];  // FILENAME(path, 0) .. FILENAME(path, 7)
};

TEST(CmdFileName, TakesPathsApartWithEitherSeparator)
{
    // The last separator of either kind ends the directory and the last dot after it starts the
    // extension. A dot in a directory name, as in u.v, therefore does not count, and c.tar.gz
    // splits into c.tar and gz.
    const PathCase cases[] = {
        {"C:\\data\\run.txt",
         {"", "txt", "run", "run.txt", "C:\\data\\", "C:\\data\\txt", "C:\\data\\run", "C:\\data\\run.txt"}},
        {"/home/u/run.txt",
         {"", "txt", "run", "run.txt", "/home/u/", "/home/u/txt", "/home/u/run", "/home/u/run.txt"}},
        {"README", {"", "", "README", "README", "", "", "README", "README"}},
        {"/home/u.v/notiz", {"", "", "notiz", "notiz", "/home/u.v/", "/home/u.v/", "/home/u.v/notiz", "/home/u.v/notiz"}},
        {"a/b\\c.tar.gz", {"", "gz", "c.tar", "c.tar.gz", "a/b\\", "a/b\\gz", "a/b\\c.tar", "a/b\\c.tar.gz"}},
    };
    for (const PathCase& c : cases) {
        for (int parts = 0; parts < 8; ++parts) {
            const std::string program = std::string("FILENAME(\"") + c.path + "\", " + std::to_string(parts) + ")";
            // Backslashes of the path are literal in the language's strings.
            const CmdProgramValue v = CmdEvalProgram(program.c_str());
            ASSERT_EQ(v.error, "") << program;
            EXPECT_EQ(v.text, c.parts[parts]) << program;
        }
    }
    // Without the second argument the result is the same as for 3, name and extension.
    EXPECT_EQ(CmdEvalProgram("FILENAME(\"/x/run.txt\")").text, "run.txt");
}

class CmdFileInfoTest : public testing::Test {
protected:
    CmdFileInfoTest() : document(port)
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("orv_fileinfo_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~CmdFileInfoTest() override
    {
        CmdClearAll();
        std::filesystem::remove_all(dir);
    }

    // Every call gets a new session; what lasts from one call to the next is kept by the document,
    // which acts as the host.
    CmdProgramValue Run(const std::string& program) { return CmdEvalProgram(program.c_str(), nullptr, &document); }
    CmdProgramValue Info(const std::string& path, int code)
    {
        // The path goes into the program text unchanged, so it must not contain a double quote.
        return Run("GETFILEINFO(\"" + path + "\", " + std::to_string(code) + ")");
    }

    // Has to stay ahead of document: members are built in the order of their declaration, and
    // document is constructed with port.
    QuietPort port;
    CmdDocument document;
    std::filesystem::path dir;
};

TEST_F(CmdFileInfoTest, SelectionLivesInTheDocument)
{
    CmdProgramValue v = Run("SELECTFILES(\"a\", \"b\", \"c\")");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 3);
    EXPECT_EQ(Run("SELECTEDCOUNT()").number, 3);
    EXPECT_EQ(Run("SELECTEDFILE(1)").text, "a");
    EXPECT_EQ(Run("SELECTEDFILE(3)").text, "c");
    // Positions count from 1. Those outside the list give an empty text and no error.
    EXPECT_EQ(Run("SELECTEDFILE(0)").text, "");
    EXPECT_EQ(Run("SELECTEDFILE(4)").text, "");
    // The smallest 32-bit integer: turning it into a position from 0 by subtracting 1 would
    // overflow.
    EXPECT_EQ(Run("SELECTEDFILE(-2147483648)").text, "");
    // Name() counts from 0, so 1 is the file that SELECTEDFILE calls 2.
    EXPECT_EQ(document.Selection().Name(1), "b");
    EXPECT_EQ(Run("SELECTFILES(\"a\", 5)").error, "String erwartet!");
    // An empty argument list is allowed and clears the selection.
    EXPECT_EQ(Run("SELECTFILES()").number, 0);
    EXPECT_EQ(Run("SELECTEDCOUNT()").number, 0);
}

TEST_F(CmdFileInfoTest, TimesCountDaysFrom1899December30)
{
    const std::string path = (dir / "zeit.txt").string();
    std::ofstream(path) << "12345";
    // 2000-01-01 12:00 UTC.
    const struct timespec times[2] = {{946728000, 0}, {946728000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // 946728000 / 86400 is 10957.5 days since 1970, and 25569 + 10957.5 = 36526.5. Noon gives the
    // half day.
    EXPECT_EQ(Info(path, 5).number, 36526.5);
    EXPECT_EQ(Info(path, 6).number, 36526.5);
    // DATE counts one day less than the file times do: the same date is 36526 there.
    EXPECT_EQ(CmdEvalProgram("DATE(2000, 1, 1)").number, 36525);
    // The birth time cannot be set: it lies at or after the write just made
    // (or is the last write where the file system keeps none).
    EXPECT_GE(Info(path, 4).number, 36526.5);
    EXPECT_EQ(Info(path, 3).number, 5);
    EXPECT_EQ(Info(path, 0).number, 1);
    EXPECT_EQ(Info(path, 8).number, 1);
    EXPECT_EQ(Info(path, 1).text, path);
    EXPECT_EQ(Info(path, 2).text, "zeit.txt");
    EXPECT_EQ(CmdUnixTimeToFileDay(0), 25569);
}

TEST_F(CmdFileInfoTest, AttributesAndTypes)
{
    const std::string plain = (dir / "plain").string();
    std::ofstream(plain) << "x";
    const std::string hidden = (dir / ".versteckt").string();
    std::ofstream(hidden) << "x";
    // Mode 0444 has no write bit, and that is what makes the file read-only here.
    const std::string locked = (dir / "fest").string();
    std::ofstream(locked) << "x";
    ::chmod(locked.c_str(), 0444);
    const std::string link = (dir / "verweis").string();
    ::symlink(plain.c_str(), link.c_str());
    const std::string fifo = (dir / "fifo").string();
    // Opening a FIFO for reading blocks until a writer appears, so a query that opened it would
    // hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_EQ(Info(plain, 7).number, CMD_ATTR_NORMAL);
    EXPECT_EQ(Info(hidden, 7).number, CMD_ATTR_HIDDEN);
    EXPECT_EQ(Info(locked, 7).number, CMD_ATTR_READONLY);
    // The link itself is described; following it to plain would give CMD_ATTR_NORMAL.
    EXPECT_EQ(Info(link, 7).number, CMD_ATTR_LINK);
    EXPECT_EQ(Info(dir.string(), 7).number, CMD_ATTR_DIRECTORY);
    // A FIFO answers at once: it is never opened.
    EXPECT_EQ(Info(fifo, 8).number, 3);
    EXPECT_EQ(Info("/dev/null", 8).number, 2);
    EXPECT_EQ(Info(dir.string(), 8).number, 0);
    // Backslashes separate as slashes do.
    std::string windowsForm = plain;
    // Replaces the leading slash too, so no slash is left in the path.
    for (char& c : windowsForm)
        if (c == '/')
            c = '\\';
    EXPECT_EQ(Info(windowsForm, 3).number, 1);
}

TEST_F(CmdFileInfoTest, MissingFilesAndBadCodes)
{
    const std::string missing = (dir / "fehlt.txt").string();
    // For a missing file size and time give -1, the attributes give the smallest 32-bit integer,
    // and only the existence query gives 0. None of them is an error.
    EXPECT_EQ(Info(missing, 3).number, -1);
    EXPECT_EQ(Info(missing, 6).number, -1);
    EXPECT_EQ(Info(missing, 7).number, -2147483648.0);
    EXPECT_EQ(Info(missing, 0).number, 0);
    const std::string path = (dir / "da").string();
    std::ofstream(path) << "x";
    // Valid codes run from 0 to 8. Both neighbours of the range fail although the file exists.
    EXPECT_EQ(Info(path, 9).error, "Ungültiger Parameterwert angegeben!");
    EXPECT_EQ(Info(path, -1).error, "Ungültiger Parameterwert angegeben!");
    // Without a host only code 0 works.
    EXPECT_EQ(CmdEvalProgram(("GETFILEINFO(\"" + path + "\", 0)").c_str()).number, 1);
    EXPECT_EQ(CmdEvalProgram(("GETFILEINFO(\"" + path + "\", 3)").c_str()).error,
              "Diese Funktion ist hier nicht erlaubt!");
}

// A window that may not touch files: nothing is written, read or examined.
class ClosedPort : public QuietPort {
public:
    // The document has to ask its port for this permission before it touches the file system.
    bool FileAccess() const override { return false; }
};

TEST(CmdFileAccess, AWindowWithoutFileAccessTouchesNoFile)
{
    ClosedPort port;
    CmdDocument document(port);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("orv_closed_" + std::to_string(::getpid()) + ".txt");
    const std::string name = path.string();
    EXPECT_EQ(CmdEvalProgram(("\"x\".SAVEAS(\"" + name + "\")").c_str(), nullptr, &document).number, 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The device exists and has type 2 when access is allowed, so -1 shows that it was not
    // examined.
    EXPECT_EQ(CmdEvalProgram("GETFILEINFO(\"/dev/null\", 8)", nullptr, &document).number, -1);
    // There is no fixture here whose destructor would do this.
    CmdClearAll();
}

TEST(CmdFileInfoFunction, CodesOutsideTheRangeAnswerZero)
{
    NewStr text = NewStr::InitCopy("/dev/null");
    // Called directly, the function gives 0 for codes 0 and 9, whereas the built-in answers 0 with
    // the existence of the file and rejects 9 with an error. An empty name gives 0 even with a
    // valid code.
    EXPECT_EQ(CmdFileInfo(text, 0, nullptr), 0);
    EXPECT_EQ(CmdFileInfo(text, 9, nullptr), 0);
    NewStr empty = NewStr::InitCopy("");
    EXPECT_EQ(CmdFileInfo(empty, 3, nullptr), 0);
}

}  // namespace

}  // namespace ORV_UNITY_ID
