// Naming, creating and saving files for a window, with every dialog and box
// answered by the scripted prompts: the dialog data handed to the file
// dialogs, the save-conflict answers, a missing file asked for again, the
// question before overwriting a file changed on disk, and the error boxes.
#include "ui/WindowFileQuestions.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "data/DataFile.h"
#include "data/XFileData.h"
#include "data/XFileDataTimed.h"
#include "platform/QtPrompts.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// The stream is a temporary, closed at the end of the statement, so the file is complete on disk
// when the function returns. Existing content is replaced.
void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// f points to questions, and the questions are answered by the prompts that scope installs.
// Declared last, f is destroyed before both.
struct WindowFileQuestionsTest : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    WindowFileQuestions questions{nullptr};
    XFileData f;

    void SetUp() override { f.SetOwner(&questions); }
};

}  // namespace

// The save-conflict questions settle actions 6 and 3 on an existing file.
struct ConflictCase {
    const char* name;
    uint32_t mode;
    int button;
    bool ok;
    // The whole mode word after the answer, not just the action: 0x46 answered with overwrite
    // becomes 0x41, so the 0x40 bit stays, while Cancel leaves 0.
    uint32_t after;
    const char* variant;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name in a
// failure instead of the bytes of the struct.
static void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.name; }

class ResolveModeAnswers : public WindowFileQuestionsTest, public testing::WithParamInterface<ConflictCase> {};

TEST_P(ResolveModeAnswers, ButtonSetsTheAction)
{
    const ConflictCase& c = GetParam();
    std::string path = TestTempPath("vorhanden.txt");
    WriteAll(path, "alt");
    f.SetName(path.c_str(), XFileData::kSetEmpty);
    f.SetMode(c.mode);
    // The answer has to be queued first, because the question is asked and answered inside
    // ResolveMode.
    prompts.QueueSaveConflict(c.button);
    EXPECT_EQ(f.ResolveMode(), c.ok);
    EXPECT_EQ(f.Mode(), c.after);
    // Fatal, because the next three checks index the first question.
    ASSERT_EQ(prompts.Questions().size(), 1u);
    EXPECT_EQ(prompts.Questions()[0].kind, "Speichern");
    EXPECT_EQ(prompts.Questions()[0].caption, path);
    EXPECT_EQ(prompts.Questions()[0].prompt, c.variant);
    EXPECT_TRUE(prompts.Boxes().empty());
}

// Overwrite leads to action 1 from either start, while button 15452 depends on the start: 6
// becomes 5, and 3 becomes 2. The question's variant depends on it too, 15450 for action 6 and
// 15451 for action 3.
INSTANTIATE_TEST_SUITE_P(
    Answers, ResolveModeAnswers,
    testing::Values(ConflictCase{"NumberFirst", 0x46, 15452, true, 0x45, "15450"},
                    ConflictCase{"NumberOverwrite", 0x46, 15453, true, 0x41, "15450"},
                    ConflictCase{"NumberCancel", 0x46, IDCANCEL, false, 0, "15450"},
                    ConflictCase{"AppendFirst", 0x43, 15452, true, 0x42, "15451"},
                    ConflictCase{"AppendOverwrite", 0x43, 15453, true, 0x41, "15451"},
                    ConflictCase{"AppendCancel", 0x43, IDCANCEL, false, 0, "15451"}),
    NamedCaseName());

TEST_F(WindowFileQuestionsTest, DialogGetsTheDialogDataAndGivesBackTheFilter)
{
    f.SetFilter("Daten-Files (*.xdf)|*.xdf|Textdateien (*.txt, *.csv)|*.txt;*.csv|");
    // The filter index counts from 1, so 2 means the text files, the second pair of description
    // and pattern. The queued answer carries index 1, and FilterIndex must follow it.
    f.SetFilterIndex(2);
    f.SetInitialDirectory("/daten");
    f.SetDefaultExtension("txt");
    f.SetName("/daten/vorschlag.txt", XFileData::kSetEmpty);
    prompts.QueueFiles({"/daten/neu.xdf"}, 1);
    EXPECT_EQ(f.Prompt(0x41, "Exportieren"), 1);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    const ScriptedPrompts::AskedFiles& asked = prompts.FileQuestions()[0];
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.question.caption, "Exportieren");
    EXPECT_EQ(asked.question.filter, "Daten-Files (*.xdf)|*.xdf|Textdateien (*.txt, *.csv)|*.txt;*.csv|");
    EXPECT_EQ(asked.question.filterIndex, 2);
    EXPECT_EQ(asked.question.folder, "/daten");
    EXPECT_EQ(asked.question.fileName, "/daten/vorschlag.txt");
    EXPECT_EQ(asked.question.defaultExt, "txt");
    EXPECT_EQ(asked.question.flags, 0x28000Eu);
    EXPECT_TRUE(asked.question.flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(f.Buffer(), "/daten/neu.xdf");
    EXPECT_EQ(f.FilterIndex(), 1);
}

TEST_F(WindowFileQuestionsTest, SeveralFilesComeBackAsTheNameList)
{
    prompts.QueueFiles({"/bilder/a.fit", "/bilder/b.fit"});
    // For several files the result is the offset of the first file name in the buffer: "/bilder/"
    // has 8 characters. A single file gives 1 instead.
    EXPECT_EQ(f.Prompt(0xA0, "Bilder laden"), 8);
    const ScriptedPrompts::AskedFiles& asked = prompts.FileQuestions()[0];
    EXPECT_FALSE(asked.save);
    EXPECT_TRUE(asked.question.flags & OFN_ALLOWMULTISELECT);
    // The folder is written once and each name ends in a NUL: 13 + 1 + 5 + 1 = 20 characters. The
    // length must be given, because a string built from the literal alone would stop at the first
    // NUL.
    EXPECT_EQ(f.Buffer(), std::string("/bilder/a.fit\0b.fit\0", 20));
}

TEST_F(WindowFileQuestionsTest, MissingFileIsReportedAndAskedForAgain)
{
    std::string missing = TestTempPath("fehlt.xdf");
    std::string present = TestTempPath("da.xdf");
    WriteAll(present, "x");
    // Two answers are queued because the missing file must lead to a second dialog, which offers
    // the first name again.
    prompts.QueueFiles({missing});
    prompts.QueueFiles({present});
    EXPECT_EQ(f.Prompt(0x20, "Projekt laden"), 1);
    EXPECT_EQ(f.Buffer(), present);
    ASSERT_EQ(prompts.FileQuestions().size(), 2u);
    EXPECT_EQ(prompts.FileQuestions()[1].question.fileName, missing);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Projekt laden");
    EXPECT_EQ(prompts.Boxes()[0].text,
              missing + " :\n\nDie Datei wurde nicht gefunden!\nÜberprüfen Sie, ob der Dateiname richtig ist.");
    EXPECT_EQ(prompts.Boxes()[0].style, unsigned(MB_ICONWARNING | MB_OK));

    // A target that need not exist is taken as it is.
    prompts.Clear();
    prompts.QueueFiles({missing});
    // This mode differs from the 0x20 above by the 0x100 bit. With it the same missing name is
    // accepted at the first dialog.
    EXPECT_EQ(f.Prompt(0x120, "Ziel"), 1);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(WindowFileQuestionsTest, TooManyNamesAreReportedInAnErrorBox)
{
    std::vector<std::string> many;
    // 600 names of more than 200 characters need over 120000 characters even with the folder
    // stored once, too much for the name list. Prompt then returns 0 and leaves the buffer empty
    // instead of keeping part of the list.
    for (int i = 0; i < 600; ++i)
        many.push_back("/bilder/" + std::string(200, 'n') + std::to_string(i));
    prompts.QueueFiles(many);
    EXPECT_EQ(f.Prompt(0xA0, "Bilder laden"), 0);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
    EXPECT_EQ(prompts.Boxes()[0].style, unsigned(MB_ICONERROR | MB_OK));
    EXPECT_EQ(f.Buffer(), "");
}

TEST_F(WindowFileQuestionsTest, FailedOpenIsOneFileErrorBoxNamingTheFile)
{
    std::string missing = TestTempPath("nicht_da.txt");
    f.SetFileKind(XFileData::kText);
    f.SetName(missing.c_str(), XFileData::kSetEmpty);
    f.SetDisplayName(missing.c_str());
    std::unique_ptr<DataFile> holder;
    // A failed open leaves holder null and leads to no file dialog, unlike the missing file in
    // Prompt, which is asked for again.
    EXPECT_FALSE(f.OpenInto(holder, 0x62, "Laden"));
    EXPECT_EQ(holder, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler beim Öffnen der Datei!");
    // With start position 0, rfind can match only at the very beginning. This checks the prefix
    // and leaves the wording of the reason after it open.
    EXPECT_EQ(prompts.Boxes()[0].text.rfind(missing + " :\n\n", 0), 0u);
    EXPECT_TRUE(prompts.FileQuestions().empty());
}

TEST_F(WindowFileQuestionsTest, ShowErrorUsesTheDefaultCaption)
{
    f.SetName("/daten/x.xdf", XFileData::kSetEmpty);
    f.ShowError("Schreibfehler");
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
    EXPECT_EQ(prompts.Boxes()[0].text, "/daten/x.xdf :\n\nSchreibfehler");
    // Masked so that just the icon is compared and the choice of buttons stays open.
    EXPECT_EQ(prompts.Boxes()[0].style & MB_ICONMASK, unsigned(MB_ICONERROR));
}

TEST(WindowFileQuestionsTimed, FileChangedOnDiskIsAskedAboutOnce)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    WindowFileQuestions questions(nullptr);
    std::string path = TestTempPath("projekt.txt");
    WriteAll(path, "geladen");
    XFileDataTimed f;
    f.SetOwner(&questions);
    f.SetFileKind(XFileData::kText);
    f.SetName(path.c_str(), XFileData::kSetEmpty);
    f.SetLoaded(true);
    // This time is the reference for the save below, so it must be taken before the file is
    // rewritten.
    f.RememberTime();

    // Another program rewrites the file later.
    WriteAll(path, "fremd");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Two writes in quick succession can get the same time stamp, so the modification time is
    // moved on by 5 seconds. The first entry is the access time, put back unchanged.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 5;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    prompts.QueueAnswer(IDNO);
    std::unique_ptr<DataFile> holder;
    // The answer No makes the save return false before anything is written: the file still holds
    // the other program's text.
    EXPECT_FALSE(f.SaveChecked(holder, "", "Projekt speichern"));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Projekt speichern");
    EXPECT_EQ(prompts.Boxes()[0].text,
              path + " :\n\nDie Datei wurde seit dem letzten Zugriff geändert! Trotzdem überschreiben?");
    EXPECT_EQ(prompts.Boxes()[0].style, unsigned(MB_ICONQUESTION | MB_YESNO));
    EXPECT_EQ(ReadAll(path), "fremd");

    prompts.QueueAnswer(IDYES);
    ASSERT_TRUE(f.SaveChecked(holder, "", "Projekt speichern"));
    EXPECT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_TRUE(prompts.FileQuestions().empty());
    // WriteChecked and Close report success by a null result, so null is the expected value here.
    ASSERT_EQ(holder->WriteChecked("neu", 3), nullptr);
    holder->SetModified(true);
    ASSERT_EQ(holder->Close(true), nullptr);
    // The stamp is renewed after Close, when this program's own write is finished. With the old
    // stamp the next save would take that write for a foreign change and ask again.
    f.RememberTime();
    EXPECT_EQ(ReadAll(path), "neu");

    // Saved and remembered: the next save asks nothing.
    ASSERT_TRUE(f.SaveChecked(holder, "", "Projekt speichern"));
    EXPECT_EQ(prompts.Boxes().size(), 2u);
    (void)holder->Close(false);
}

TEST(WindowFileQuestionsQt, QtOpenDialogFillsTheNameListOfAMultipleSelection)
{
    // The real Qt prompts are installed here instead of the scripted ones, so the driver has to
    // operate an actual file dialog.
    QtPrompts qt;
    PromptsScope scope{qt};
    const std::string folder = TestTempPath("mehrfach");
    ::mkdir(folder.c_str(), 0755);
    for (const char* name : {"m31_1.fit", "m31_2.fit", "notiz.txt"})
        WriteAll(folder + "/" + name, "x");
    WindowFileQuestions questions(nullptr);
    XFileData f;
    f.SetOwner(&questions);
    f.SetFilter("FITS-Bilder (*.fit)|*.fit|Alle Dateien (*.*)|*.*|");
    f.SetInitialDirectory(folder.c_str());
    ModalDriver driver;
    driver.Then([](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog->windowTitle(), "Bilder laden");
        EXPECT_EQ(dialog->nameFilters().size(), 2);
        // Several files are entered in the dialog's name field as quoted names separated by a
        // space.
        dialog->selectFile("\"m31_1.fit\" \"m31_2.fit\"");
        // accept is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const int first = f.Prompt(0xA0, "Bilder laden");
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(first, int(folder.size() + 1));
    // The appended part is 11 characters long: the NUL after the first name, nine characters for
    // m31_2.fit and the closing NUL.
    EXPECT_EQ(f.Buffer(), folder + "/m31_1.fit" + std::string("\0m31_2.fit\0", 11));
}

}  // namespace ORV_UNITY_ID
