/*
 * Drives XFileData through its file and comment dialogs with no user present. A test queues file
 * lists in ScriptedFileQuestions, hands it over with SetOwner before the first dialog, and then
 * compares the return value, the name buffer and what the script recorded. ScriptedComment plays
 * the comment dialog that stands between choosing a name and creating the file. The last tests
 * leave the dialogs: they send names through an XDF container and cut comment lines into a fixed
 * block.
 */
#include "data/XFileData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ScriptedFileQuestions.h"
#include "XdfTestUtil.h"
#include "data/CommentDialogPort.h"
#include "data/CommentLines.h"
#include "data/DataFile.h"
#include "data/XFileDataTimed.h"
#include "support/TestEnv.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// Tests by opening for reading, so a file that is there but cannot be read counts as missing.
bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// The zero-terminated texts of a multiple-selection buffer from its start
// up to the empty text that ends the list.
std::vector<std::string> ListOf(const std::string& buffer)
{
    std::vector<std::string> out;
    const char* p = buffer.c_str();
    const char* end = p + buffer.size();
    // The bound is tested before the character is read. A buffer holding one path without an extra
    // zero moves p one past end, and the loop must stop there without looking. For "ab", zero,
    // "c", zero, zero the steps are 3 and 2 characters, and the empty text then ends the loop.
    while (p < end && *p) {
        out.emplace_back(p);
        p += out.back().size() + 1;
    }
    return out;
}

// A comment dialog answering from a script and recording its caption.
class ScriptedComment : public CommentDialogPort {
public:
    // A null caption means the dialog has none of its own. hasCaption_ is settled here and
    // SetCaption does not change it, so Caption() later shows whether the code under test replaced
    // a caption it should have respected.
    explicit ScriptedComment(int answer, const char* caption = nullptr) : answer_(answer)
    {
        if (caption)
            caption_ = caption;
        hasCaption_ = caption != nullptr;
    }
    bool HasCaption() const override { return hasCaption_; }
    void SetCaption(const char* caption) override { caption_ = caption; }
    int Run() override
    {
        // Counted so that tests can tell a dialog that was cancelled from one that never ran.
        ++runs;
        return answer_;
    }
    const std::string& Caption() const { return caption_; }
    int runs = 0;

private:
    int answer_;
    bool hasCaption_;
    std::string caption_;
};

}  // namespace

// The dialog flags each mode word gives, and which dialog it opens.
struct DialogFlagsCase {
    const char* name;
    uint32_t mode;
    bool open;
    uint32_t flags;
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of the raw bytes of the struct.
static void PrintTo(const DialogFlagsCase& c, std::ostream* os) { *os << c.name; }

class PromptDialogFlags : public testing::TestWithParam<DialogFlagsCase> {};

// The script records a dialog's kind, flags and caption even when it has no answer for it. An
// empty queue is therefore enough to see what Prompt asked for, and the cancelled dialog must
// leave no display name behind.
TEST_P(PromptDialogFlags, ModeChoosesDialogAndFlags)
{
    const DialogFlagsCase& c = GetParam();
    ScriptedFileQuestions q;
    XFileData f;
    f.SetOwner(&q);
    EXPECT_EQ(f.Prompt(c.mode, "Titel"), 0);  // nothing queued: cancelled
    ASSERT_EQ(q.dialogsAsked.size(), 1u);
    EXPECT_EQ(q.dialogsAsked[0].open, c.open);
    EXPECT_EQ(q.dialogsAsked[0].flags, c.flags);
    EXPECT_EQ(q.dialogsAsked[0].caption, "Titel");
    EXPECT_EQ(f.GetDisplayName(), nullptr);
}

// The modes with bit 0x20 open the load dialog, the others the save dialog. Compared with 0x60,
// mode 0xA0 adds 0x200 to the flags and 0x120 drops 0x1000. Mode 0x1A0 combines both bits and
// gives the same flags as 0x120, so 0x100 beats 0x80. Among the save modes 0x41 alone adds 0x2,
// and 0x42 alone carries 0x1000.
INSTANTIATE_TEST_SUITE_P(
    Modes, PromptDialogFlags,
    testing::Values(DialogFlagsCase{"Load", 0x60, true, 0x28100C}, DialogFlagsCase{"LoadSeveral", 0xA0, true, 0x28120C},
                    DialogFlagsCase{"TargetNeedNotExist", 0x120, true, 0x28000C},
                    DialogFlagsCase{"NeedNotExistWinsOverSeveral", 0x1A0, true, 0x28000C},
                    DialogFlagsCase{"SaveOverwrite", 0x41, false, 0x28000E},
                    DialogFlagsCase{"SaveNumbered", 0x47, false, 0x28000C},
                    DialogFlagsCase{"SaveAppendAsk", 0x43, false, 0x28000C},
                    DialogFlagsCase{"OpenExistingForAppend", 0x42, false, 0x28100C}),
    NamedCaseName());

// For a multiple selection Prompt returns the offset of the first file name, here 12 for
// "/bilder/m31/". The first entry keeps its full path and the later ones are bare names, so a
// reader must put the first 12 characters in front of "b.fit" to get a usable path.
TEST(XFileDataMultiSelect, SeveralFilesGiveFirstPathThenNamesAndThePositionOfTheFirstName)
{
    ScriptedFileQuestions q;
    q.fileAnswers = {{"/bilder/m31/a.fit", "/bilder/m31/b.fit", "/bilder/m31/c.fit"}};
    XFileData f;
    f.SetOwner(&q);
    int first = f.Prompt(0xA0, "Bilder laden");
    EXPECT_EQ(first, int(std::strlen("/bilder/m31/")));
    EXPECT_EQ(ListOf(f.Buffer()), (std::vector<std::string>{"/bilder/m31/a.fit", "b.fit", "c.fit"}));
    // GetName hands out a C string, which stops at the first zero and so shows just the first
    // entry.
    EXPECT_STREQ(f.GetName(), "/bilder/m31/a.fit");
    EXPECT_EQ(f.Buffer().back(), '\0');  // the empty text ends the list
}

// The mode decides the form of the result, not the number of files chosen: with 0xA0 a single file
// still gives the name's offset, 8 for "/bilder/", and not the 1 of a single selection.
TEST(XFileDataMultiSelect, OneFileOfAMultipleSelectionIsAListOfOne)
{
    ScriptedFileQuestions q;
    q.fileAnswers = {{"/bilder/a.fit"}};
    XFileData f;
    f.SetOwner(&q);
    EXPECT_EQ(f.Prompt(0xA0, "Bilder laden"), 8);
    EXPECT_EQ(ListOf(f.Buffer()), (std::vector<std::string>{"/bilder/a.fit"}));
}

TEST(XFileDataMultiSelect, SingleSelectionSetsTheNameAndGivesOne)
{
    ScriptedFileQuestions q;
    q.fileAnswers = {{"/daten/x.xdf"}};
    XFileData f;
    f.SetOwner(&q);
    f.SetFilter("Daten (*.xdf)|*.xdf|Alle (*.*)|*.*|");
    EXPECT_EQ(f.Prompt(0x60, "Laden"), 1);
    // Compared as a std::string, so this also shows that a single selection adds no list
    // terminator to the buffer.
    EXPECT_EQ(f.Buffer(), "/daten/x.xdf");
}

// A selection that does not fit is dropped as a whole instead of being cut, since a shortened list
// would silently lose files. The name set before is cleared too, so the caller cannot go on with a
// stale one.
TEST(XFileDataMultiSelect, SelectionBeyondTheBufferIsReportedOnceAndLeavesNoName)
{
    ScriptedFileQuestions q;
    std::vector<std::string> many;
    // Each name has at least 205 characters, so 600 of them need more than 120,000, far beyond the
    // roughly 32,000 the message speaks of.
    std::string longName(200, 'n');
    for (int i = 0; i < 600; ++i)
        many.push_back("/bilder/" + longName + std::to_string(i) + ".fit");
    q.fileAnswers = {many};
    XFileData f;
    f.SetOwner(&q);
    f.SetName("/alt/name.fit", XFileData::kSetEmpty);
    EXPECT_EQ(f.Prompt(0xA0, "Bilder laden"), 0);
    EXPECT_EQ(f.Buffer(), "");
    ASSERT_EQ(q.errors.size(), 1u);
    EXPECT_EQ(q.errors[0],
              "Fehler:|Zu viele Dateinamen ausgewählt: Der verfügbare Puffer kann nur ca. 32000 Zeichen "
              "aufnehmen!\nBitte die Dateiaufwahl wiederholen und in mehrere Blöcke aufteilen!");
}

// RunSaveDialog borrows the dialog for one save and must put mode and flags back afterwards. A
// confirmed dialog replaces the buffer and clears the display name; a cancelled one leaves the
// buffer as it was.
TEST(XFileDataSaveDialog, RunSaveDialogKeepsModeAndFlagsAndTakesTheName)
{
    ScriptedFileQuestions q;
    // One answer for each of the three dialogs in turn; an empty list is a cancel.
    q.fileAnswers = {{}, {"/daten/neu.txt"}, {}};
    XFileData f;
    f.SetOwner(&q);
    EXPECT_EQ(f.Prompt(0x60, "Laden"), 0);
    f.SetMode(0x43);
    f.SetDisplayName("vorher");
    EXPECT_TRUE(f.RunSaveDialog("Export"));
    EXPECT_EQ(f.Mode(), 0x43u);
    // These are the flags of the load dialog from the first Prompt. A save with mode 0x43 would
    // have left 0x28000C, so the value proves that they were restored.
    EXPECT_EQ(f.DialogFlags(), 0x28100Cu);
    ASSERT_EQ(q.dialogsAsked.size(), 2u);
    EXPECT_FALSE(q.dialogsAsked[1].open);
    EXPECT_EQ(f.GetDisplayName(), nullptr);
    EXPECT_EQ(f.Buffer(), "/daten/neu.txt");
    EXPECT_FALSE(f.RunSaveDialog("Export"));
    EXPECT_EQ(f.Buffer(), "/daten/neu.txt");
}

// OpenInto with a comment dialog: it runs after the name is chosen, takes the
// name as caption unless it has one, and anything but OK creates nothing.
struct CommentCase {
    const char* name;
    int answer;
    const char* caption;
    bool created;
};

static void PrintTo(const CommentCase& c, std::ostream* os) { *os << c.name; }

class OpenIntoWithComment : public testing::TestWithParam<CommentCase> {};

// Follows one OpenInto call to its end for each answer. The return value, the holder and the file
// on disk must agree: either all three say created or none does.
TEST_P(OpenIntoWithComment, RunsAfterTheNameAndOnlyOkCreates)
{
    const CommentCase& c = GetParam();
    // The file is removed first, because one left by an earlier run would make a refused save look
    // as if it had created something.
    std::string path = TestTempPath(std::string("comment_") + c.name + ".txt");
    ::unlink(path.c_str());
    ScriptedFileQuestions q;
    q.fileAnswers = {{path}};
    XFileData f;
    f.SetOwner(&q);
    f.SetFileKind(XFileData::kText);
    ScriptedComment comment(c.answer, c.caption);
    std::unique_ptr<DataFile> holder;
    EXPECT_EQ(f.OpenInto(holder, 0x41, "Speichern", &comment), c.created);
    EXPECT_EQ(comment.runs, 1);
    // Without a caption of its own the dialog must have been given the chosen path, which also
    // proves that the name was settled before the dialog ran.
    EXPECT_EQ(comment.Caption(), c.caption ? std::string(c.caption) : path);
    EXPECT_EQ(holder != nullptr, c.created);
    if (holder) {
        EXPECT_EQ(holder->Close(true), nullptr);
    }
    EXPECT_EQ(Exists(path), c.created);
    EXPECT_EQ(f.GetDisplayName(), nullptr);
}

// Skip is refused just like Cancel. OkOwnCaption fails if OpenInto calls SetCaption without asking
// HasCaption first.
INSTANTIATE_TEST_SUITE_P(Answers, OpenIntoWithComment,
                         testing::Values(CommentCase{"Ok", CommentDialogPort::kOk, nullptr, true},
                                         CommentCase{"OkOwnCaption", CommentDialogPort::kOk, "Kommentar", true},
                                         CommentCase{"Cancel", CommentDialogPort::kCancel, nullptr, false},
                                         CommentCase{"Skip", CommentDialogPort::kSkip, nullptr, false}),
                         NamedCaseName());

// With no queued file the name dialog counts as cancelled, and OpenNew must return null before it
// reaches the comment dialog, although that would have answered OK.
TEST(OpenIntoWithCommentCancelledDialog, CommentDialogDoesNotRunWhenNoNameWasChosen)
{
    ScriptedFileQuestions q;
    XFileData f;
    f.SetOwner(&q);
    ScriptedComment comment(CommentDialogPort::kOk);
    EXPECT_EQ(f.OpenNew(0x41, "Speichern", &comment), nullptr);
    EXPECT_EQ(comment.runs, 0);
}

// The file is loaded and unchanged, so SaveChecked needs neither the file dialog nor the overwrite
// question, and the comment dialog is the one step that can stop it.
TEST(SaveCheckedWithComment, CancelledCommentKeepsTheLoadedFile)
{
    std::string path = TestTempPath("comment_project.txt");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "alt";
    ScriptedFileQuestions q;
    XFileDataTimed f;
    f.SetOwner(&q);
    f.SetFileKind(XFileData::kText);
    f.SetName(path.c_str(), XFileData::kSetEmpty);
    f.SetLoaded(true);
    // Must come after the file is written and named. The save compares the file with this time and
    // would otherwise take it for changed.
    f.RememberTime();
    ScriptedComment cancel(CommentDialogPort::kCancel);
    std::unique_ptr<DataFile> holder;
    EXPECT_FALSE(f.SaveChecked(holder, "", "Projekt speichern", &cancel));
    EXPECT_EQ(cancel.runs, 1);
    EXPECT_EQ(q.dialogs, 0);
    // Reading "alt" back shows that the file is not truncated before the comment dialog has been
    // answered.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "alt");
}

class XFileDataRecord : public XdfWriteThenRead {
protected:
    XFileDataRecord() : XdfWriteThenRead("xfiledata_record.xdf") {}
};

// Stores two names with different flags and reads them back by record index in one object, so the
// second read also has to replace what the first one left.
TEST_F(XFileDataRecord, NameAndFlagSurviveTheContainer)
{
    XFileData a, b;
    a.SetName("C:\\bilder\\m42.fit", XFileData::kSetEmpty);
    b.SetName("/daten/sonne.xdf", XFileData::kSetEmpty);
    b.SetDisplayName("/anderswo/anzeige.xdf");
    ASSERT_EQ(a.WriteToXdf(w_, 1), nullptr);
    ASSERT_EQ(b.WriteToXdf(w_, 0), nullptr);  // the effective name is stored
    Reopen();
    XFileData r;
    // Neither 0 nor 1, so a read that fails to set the flag shows up.
    uint8_t flag = 7;
    ASSERT_EQ(r.ReadFromXdf(0, r_, &flag), nullptr);
    EXPECT_EQ(r.Buffer(), "C:\\bilder\\m42.fit");
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(r.ReadFromXdf(1, r_, &flag), nullptr);
    EXPECT_EQ(r.Buffer(), "/anderswo/anzeige.xdf");
    EXPECT_EQ(flag, 0);
    // There are just records 0 and 1. Reading past them returns an error and must keep the name
    // read last.
    EXPECT_NE(r.ReadFromXdf(2, r_, &flag), nullptr);
    EXPECT_EQ(r.Buffer(), "/anderswo/anzeige.xdf");
}

// SetCommentLine cuts to 79 bytes on a character boundary and ignores lines
// outside 0 to 3.
struct CommentLineCase {
    const char* name;
    int line;
    std::string text;
    std::string stored;  // what line `line` (or line 0 for ignored ones) holds
};

static void PrintTo(const CommentLineCase& c, std::ostream* os) { *os << c.name; }

class CommentLineTable : public testing::TestWithParam<CommentLineCase> {};

// The block starts full of 'X', so the zeros found later must have been written by the two
// functions. The one byte beyond the block is a guard that has to stay 'X'.
TEST_P(CommentLineTable, StoresTheLineCut)
{
    const CommentLineCase& c = GetParam();
    char block[kCommentBlockSize + 1];
    std::memset(block, 'X', sizeof block);
    ResetCommentLines(block, "erste");
    SetCommentLine(block, c.line, c.text.c_str());
    int shown = c.line >= 0 && c.line < kCommentLineCount ? c.line : 0;
    EXPECT_EQ(std::string(block + shown * kCommentLineLength), c.stored);
    EXPECT_EQ(block[kCommentBlockSize], 'X');  // nothing beyond the block
    // The last byte of each line has to be zero, or a text of full length would run on into the
    // next line.
    for (int i = 0; i < kCommentLineCount; ++i)
        EXPECT_EQ(block[i * kCommentLineLength + kCommentLineLength - 1], '\0') << i;
}

// In UTF-8 "ä" takes two bytes, so 78 letters and "ä" make 80. A plain cut at 79 would keep half a
// character, and therefore the whole character goes and 78 bytes stay.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommentLineTable,
    testing::Values(CommentLineCase{"Short", 2, "Orion", "Orion"},
                    CommentLineCase{"HundredCharsKeep79", 3, std::string(100, 'a'), std::string(79, 'a')},
                    CommentLineCase{"UmlautAtTheCutIsNotSplit", 1, std::string(78, 'a') + "ä",
                                    std::string(78, 'a')},
                    CommentLineCase{"LineFourIgnored", 4, "nein", "erste"},
                    CommentLineCase{"NegativeIgnored", -1, "nein", "erste"}),
    NamedCaseName());

TEST(CommentLines, ResetEmptiesEveryLineBeforeTheFirst)
{
    char block[kCommentBlockSize];
    for (int i = 0; i < kCommentLineCount; ++i)
        SetCommentLine(block, i, "alt");
    ResetCommentLines(block, "neu");
    EXPECT_STREQ(block, "neu");
    for (int i = 1; i < kCommentLineCount; ++i)
        EXPECT_STREQ(block + i * kCommentLineLength, "") << i;
}

}  // namespace ORV_UNITY_ID
