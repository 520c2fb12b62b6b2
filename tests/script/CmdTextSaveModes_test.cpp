// Text saves through the client's file data: the save modes (ask between
// appending and overwriting, overwrite, append), the backup of the old file,
// a failed write that keeps the old file whole, the dialog for a missing
// name, and the file data's kind left as it was.
#include "script/CmdTextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/FileQuestions.h"
#include "data/XFileData.h"
#include "script/CmdDocument.h"
#include "script/CmdFileOps.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

// Plays the user for the file data: it records each conflict, message and dialog and gives the
// answers set beforehand. A conflict is cancelled unless a test chooses otherwise, so an
// unexpected question does not overwrite a file.
class ScriptedQuestions : public FileQuestions {
public:
    int conflictAnswer = kCancel;
    std::vector<int> conflicts;
    std::vector<std::string> errors;
    std::vector<std::string> dialogs;
    std::string chosen;

    int SaveConflict(int variant, const char*) override
    {
        conflicts.push_back(variant);
        return conflictAnswer;
    }
    bool AskYesNo(const char*, const char*) override { return true; }
    void FileError(const char*, const char* text, const char*) override { errors.push_back(text); }
    void ShowError(const char* text, const char*) override { errors.push_back(text); }
    bool ChooseFiles(const XFileData&, bool, const char* caption, std::vector<std::string>& files,
                     int& filterIndex) override
    {
        dialogs.push_back(caption);
        // An empty name plays the cancelled dialog; otherwise exactly one file is handed back.
        if (chosen.empty())
            return false;
        files = {chosen};
        filterIndex = 1;
        return true;
    }
};

// Offering file data to the document is what leads these saves through XFileData, with its
// questions and backups.
class DataPort : public CmdWindowPort {
public:
    explicit DataPort(XFileData& d) : data(d) {}
    XFileData& data;
    XFileData* ClientFileData() override { return &data; }
};

class CmdTextSaveModes : public testing::Test {
protected:
    CmdTextSaveModes() : port(data), document(port)
    {
        dir = std::filesystem::temp_directory_path() / ("orv_cmdsave_" + std::to_string(::getpid()));
        // A directory left by an aborted run with the same process number would upset the file
        // counts.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The file data receives only a pointer, so questions is declared before data and outlives
        // it.
        data.SetOwner(&questions);
        // The backup takes the place of the extension: out.txt is kept as out.bak.
        data.SetBackupExtension("bak");
    }
    ~CmdTextSaveModes() override { std::filesystem::remove_all(dir); }

    std::string Path(const char* name) const { return (dir / name).string(); }
    void Write(const char* name, const std::string& bytes) { std::ofstream(Path(name), std::ios::binary) << bytes; }
    std::string Read(const char* name)
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    size_t FileCount() const
    {
        return static_cast<size_t>(
            std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
    }
    int32_t Save(const std::string& name, const std::string& text, int mode)
    {
        return document.WriteText(CMD_TEXT_SAVE, name, text, mode);
    }

    ScriptedQuestions questions;
    XFileData data;
    DataPort port;
    CmdDocument document;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(CmdTextSaveModes, EachModeAppendsOverwritesOrAsks)
{
    // Each row gives the starting state, the scripted answer and the expected outcome. In the
    // first, "alt" exists, mode 0 asks, the answer is overwrite, and "neu" is left with "alt" as
    // backup. Where no question is due the answer is cancel, so a wrongly asked one would not go
    // unnoticed.
    struct Case {
        const char* what;
        int mode;
        bool exists;
        int answer;
        int32_t status;
        const char* content;
        const char* backup;  // null: none
        bool asked;
    };
    const int append = FileQuestions::kFirstButton, overwrite = FileQuestions::kOverwriteButton;
    // The loop adds 0x100 to every mode, so append arrives as 0x102 and must still act as 2. Mode
    // 3, arriving as 0x103, asks just like 0.
    const Case cases[] = {
        {"ask, overwrite", 0, true, overwrite, 1, "neu", "alt", true},
        {"ask, append", 0, true, append, 1, "altneu", nullptr, true},
        {"ask, cancel", 0, true, FileQuestions::kCancel, 0, "alt", nullptr, true},
        {"ask, no file", 0, false, FileQuestions::kCancel, 1, "neu", nullptr, false},
        {"mode 3 as 0", 3, true, overwrite, 1, "neu", "alt", true},
        {"overwrite", 1, true, FileQuestions::kCancel, 1, "neu", "alt", false},
        {"append", 2, true, FileQuestions::kCancel, 1, "altneu", nullptr, false},
        {"append, no file", 2, false, FileQuestions::kCancel, 1, "neu", nullptr, false},
    };
    for (const Case& c : cases) {
        // Both files go before each case; a backup from the case before would otherwise look like
        // one made by this save.
        std::filesystem::remove(Path("out.txt"));
        std::filesystem::remove(Path("out.bak"));
        if (c.exists)
            Write("out.txt", "alt");
        questions.conflicts.clear();
        questions.conflictAnswer = c.answer;
        // The mode is the low byte of argC.
        EXPECT_EQ(Save(Path("out.txt"), "neu", c.mode | 0x100), c.status) << c.what;
        EXPECT_EQ(Read("out.txt"), c.exists || c.status ? c.content : "") << c.what;
        // Only overwriting leaves a backup. Appending keeps the old text within the file, and a
        // cancelled save changes nothing.
        EXPECT_EQ(std::filesystem::exists(Path("out.bak")), c.backup != nullptr) << c.what;
        if (c.backup) {
            EXPECT_EQ(Read("out.bak"), c.backup) << c.what;
        }
        EXPECT_EQ(questions.conflicts.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(questions.conflicts[0], FileQuestions::kAppendOrOverwrite) << c.what;
        }
    }
    EXPECT_TRUE(questions.errors.empty());
}

TEST_F(CmdTextSaveModes, AFailedWriteKeepsTheOldFileAndItsBackup)
{
    Write("out.txt", "alt");
    // An older backup is present from the start. If the save renewed it before the write had
    // succeeded, "vorher" would be lost although out.txt never changed.
    Write("out.bak", "vorher");
    // Mode 1 overwrites without asking, so the forced write error is the only reason for the
    // status 0.
    EXPECT_EQ(WithWriteFault(1, [&] { return Save(Path("out.txt"), "neuer Text", 1); }), 0);
    EXPECT_EQ(Read("out.txt"), "alt");
    EXPECT_EQ(Read("out.bak"), "vorher");
    EXPECT_EQ(questions.errors, std::vector<std::string>{"Fehler beim Schreiben der Datei"});
    // The two files are out.txt and out.bak, the same as before the save.
    EXPECT_EQ(FileCount(), 2u) << "no temporary file is left";
}

TEST_F(CmdTextSaveModes, WithoutANameTheDialogAsksAndTheKindStays)
{
    // The kind is set before both saves and read after them, so the check covers the cancelled
    // dialog as well as the completed save.
    data.SetFileKind(XFileData::kXdf);
    // Mode 1 does not suppress the dialog: it settles only what happens to an existing file, while
    // an empty name still has to be asked for.
    EXPECT_EQ(Save("", "text", 1), 0);
    EXPECT_EQ(questions.dialogs, std::vector<std::string>{"Text-Datei speichern (*.txt)"});
    questions.chosen = Path("gewaehlt.txt");
    // The status changes from 0 to 1 only because the dialog now returns a file; name, text and
    // mode are the same as before.
    EXPECT_EQ(Save("", "text", 1), 1);
    EXPECT_EQ(Read("gewaehlt.txt"), "text");
    EXPECT_EQ(data.GetKind(), XFileData::kXdf);
}

}  // namespace ORV_UNITY_ID
