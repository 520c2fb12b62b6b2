// Text files served by the command document: lines and bytes of a file read
// into a string (Windows-1252 files read as UTF-8), missing files, saves that
// replace the old file only when whole, and the dialogs of names to ask for.
#include "script/CmdTextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/NewStr.h"
#include "script/CmdDocument.h"
#include "script/CmdFileOps.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

// Stands in for the window: it records error texts and dialog titles and answers a file dialog
// with the preset name. An empty answer means that the dialog was cancelled.
class FilePort : public CmdWindowPort {
public:
    std::vector<std::string> errors;
    std::vector<std::string> dialogs;
    std::string chosen;

    void FileError(const std::string& name, const std::string& text) override { errors.push_back(text); }
    std::string AskTextFile(const char* title, const std::string&) override
    {
        dialogs.push_back(title);
        return chosen;
    }
};

class CmdTextFileTest : public testing::Test {
protected:
    CmdTextFileTest() : document(port)
    {
        // The process number keeps test programs running side by side out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("orv_cmdtext_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~CmdTextFileTest() override { std::filesystem::remove_all(dir); }

    std::string Path(const char* name) const { return (dir / name).string(); }
    // Binary mode keeps line ends exactly as given. The stream is a temporary, so the file is
    // closed before the next statement reads it.
    void Write(const char* name, const std::string& bytes) { std::ofstream(Path(name), std::ios::binary) << bytes; }
    std::string Read(const char* name)
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A text read: the status and the text.
    int32_t ReadPart(const std::string& name, int subCode, int32_t first, int32_t count, std::string& text)
    {
        // The preset text lets a test tell an output left untouched from one that was emptied.
        text = "unchanged";
        const int32_t range[2] = {first, count};
        return document.ReadText(subCode, name, range, text);
    }

    int32_t Save(const std::string& name, const std::string& text)
    {
        return document.WriteText(CMD_TEXT_SAVE, name, text, 0);
    }

    // Members are built in this order, so the port exists before the document receives it and is
    // destroyed after it.
    FilePort port;
    CmdDocument document;
    std::filesystem::path dir;
};

TEST_F(CmdTextFileTest, ReadsLinesWithTheirLineEnds)
{
    Write("three.txt", "a\r\nb\r\nc\r\n");
    std::string text;
    // Sub-code 0 counts lines from zero and returns the bytes read: two lines of three bytes give
    // 6. A count of -1 reads to the end, and a start behind the last line gives 0 and an empty
    // text.
    EXPECT_EQ(ReadPart(Path("three.txt"), 0, 0, 2, text), 6);
    EXPECT_EQ(text, "a\r\nb\r\n");
    EXPECT_EQ(ReadPart(Path("three.txt"), 0, 1, -1, text), 6);
    EXPECT_EQ(text, "b\r\nc\r\n");
    EXPECT_EQ(ReadPart(Path("three.txt"), 0, 3, 1, text), 0);
    EXPECT_EQ(text, "");
    Write("mixed.txt", "a\nb\rc");
    // Only the line feed ends a line here. The lone carriage return stays inside the second line,
    // and a count beyond the end is cut to what is there.
    EXPECT_EQ(ReadPart(Path("mixed.txt"), 0, 1, 5, text), 3);
    EXPECT_EQ(text, "b\rc");
}

TEST_F(CmdTextFileTest, ReadsBytes)
{
    Write("bytes.txt", "0123456789");
    std::string text;
    EXPECT_EQ(ReadPart(Path("bytes.txt"), 1, 0, -1, text), 10);
    EXPECT_EQ(text, "0123456789");
    // Sub-code 1 counts bytes. From offset 7 of 10 only three are left, whatever was asked for.
    EXPECT_EQ(ReadPart(Path("bytes.txt"), 1, 7, 100, text), 3);
    EXPECT_EQ(text, "789");
    EXPECT_EQ(ReadPart(Path("bytes.txt"), 1, 12, 2, text), 0);
    EXPECT_EQ(text, "");
}

TEST_F(CmdTextFileTest, Windows1252FileReadsAsUtf8)
{
    Write("win.txt", "M\xe4rz");
    std::string text;
    // The status counts the file's four bytes, although the converted text has five.
    EXPECT_EQ(ReadPart(Path("win.txt"), 1, 0, -1, text), 4);
    EXPECT_EQ(text, "M\xc3\xa4rz");
}

TEST_F(CmdTextFileTest, MissingFileIsAnError)
{
    std::string text;
    EXPECT_EQ(ReadPart(Path("none.txt"), 0, 0, -1, text), -1);
    EXPECT_EQ(port.errors, std::vector<std::string>{"Datei nicht gefunden!"});
}

TEST_F(CmdTextFileTest, CancelledDialogReadsNothing)
{
    std::string text;
    // Cancelling gives 0 like an empty read, but leaves the text alone and reports no error.
    EXPECT_EQ(ReadPart("", 0, 0, -1, text), 0);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(port.dialogs, std::vector<std::string>{"Text-Datei einlesen (*.txt)"});
}

TEST_F(CmdTextFileTest, SaveWritesUtf8AndReplacesTheOldFile)
{
    Write("out.txt", "old");
    EXPECT_EQ(Save(Path("out.txt"), "neu \xc3\xa4"), 1);
    EXPECT_EQ(Read("out.txt"), "neu \xc3\xa4");
}

TEST_F(CmdTextFileTest, FailedSaveKeepsTheOldFile)
{
    Write("out.txt", "old");
    EXPECT_EQ(WithWriteFault(1, [&] { return Save(Path("out.txt"), "new text"); }), 0);
    EXPECT_EQ(Read("out.txt"), "old");
    EXPECT_EQ(port.errors, std::vector<std::string>{"Fehler beim Schreiben der Datei"});
    // One directory entry means that the failed save left no temporary file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(CmdTextFileTest, SaveWithoutNameAsksAndCancelWritesNothing)
{
    // The preset answer is still empty, so the first save is a cancelled dialog; the second finds
    // a name.
    EXPECT_EQ(Save("", "text"), 0);
    EXPECT_EQ(port.dialogs, std::vector<std::string>{"Text-Datei speichern (*.txt)"});
    port.chosen = Path("chosen.txt");
    EXPECT_EQ(Save("", "text"), 1);
    EXPECT_EQ(Read("chosen.txt"), "text");
}

}  // namespace

}  // namespace ORV_UNITY_ID
