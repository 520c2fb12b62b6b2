// The editor windows: files in plain text and RTF (with the fall-back to
// plain text and its warning), Save As by extension, a failed save that keeps
// the old file, the font steps, the captions by number, custom title and
// detached text, and the question before rich text turns plain.
#include "script/win/FileEdit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QTextCursor>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "data/ColorPalette.h"
#include "platform/WinDefs.h"
#include "script/RtfDocument.h"
#include "script/win/EditFrame.h"
#include "shell/ChildCommands.h"
#include "script/win/WinArtefacts.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

// Every test gets its own main window, MDI area and EditFrame, with scripted answers in place of
// real dialogs. The order of the members matters: prompts comes before scope, which takes it in
// the constructor's initialiser, and area is allocated before the constructor body hands it to
// main.
class Editor : public testing::Test {
protected:
    Editor() : scope(prompts)
    {
        main.setCentralWidget(area);
        main.resize(800, 600);
        main.show();
        frame = new EditFrame(area, &counter);
        frame->CreateInLayer(500, 300, -1);
        edit = frame->Edit();
        // The process id keeps test programs running side by side out of each other's files. Tests
        // within one process share the name, so the destructor has to remove the folder.
        dir = std::filesystem::temp_directory_path() / ("orv_fileedit_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~Editor() override
    {
        // The destructor body runs before the members go, so the frame is deleted while area,
        // counter and the prompt scope still exist. Later main deletes area, which it owns as its
        // central widget.
        delete frame;
        std::filesystem::remove_all(dir);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    static std::string Read(const std::string& path)
    {
        // Binary mode keeps line ends as they are on disk, so a comparison covers the exact bytes.
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    ScriptedPrompts prompts;
    PromptsScope scope;
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    // Frames get the address of this counter, not a copy, so a second frame in the same test
    // continues the numbering and is called Editor 2.
    int32_t counter = 5202;
    EditFrame* frame;
    FileEdit* edit;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(Editor, CaptionsFollowNumberTitleAndDetachedText)
{
    EXPECT_EQ(frame->windowTitle().toStdString(), "Editor 1");
    EditFrame second(area, &counter);
    EXPECT_EQ(second.windowTitle().toStdString(), "Editor 2");
    struct Case {
        const char* custom;
        bool detached;
        const char* doc;
        const char* dialog;
        const char* caption;
    };
    // The blank at the end of the custom title decides the first two rows: with it the dialog's
    // file name follows as "(~ b.txt)", cut out of the Windows path; without it the title stands
    // alone. An attached document path is added in full if the text is detached. With no custom
    // title the caption falls back to the document path, then the dialog name, then the numbered
    // default.
    const Case cases[] = {
        {"Titel ", true, "", "C:\\a\\b.txt", "Titel (~ b.txt)"},
        {"Titel", true, "", "C:\\a\\b.txt", "Titel"},
        {"Titel", true, "/x/c.txt", "", "Titel - /x/c.txt"},
        {"Titel", false, "/x/c.txt", "", "Titel"},
        {"", true, "", "/x/d.txt", "(~ d.txt)"},
        {"", false, "/x/e.txt", "", "/x/e.txt"},
        {"", false, "", "", "Editor 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorCaption(c.custom, c.detached, c.doc, c.dialog, "Editor 1"), c.caption) << c.caption;
    // The title contains a colon of its own, so the name record must bring it back whole and not
    // end it at "Zeit".
    edit->CustomTitle() = "Zeit: 12:30";
    edit->SetDialogName("/daten/b.txt");
    const std::string record = frame->NameRecord();
    second.ApplyNameRecord(record);
    EXPECT_EQ(second.Edit()->CustomTitle(), "Zeit: 12:30");
    EXPECT_EQ(second.Edit()->DialogName(), "/daten/b.txt");
    // The dialog name came across too, but the title has no blank at its end, so the caption
    // leaves the file out.
    EXPECT_EQ(second.windowTitle().toStdString(), "Zeit: 12:30");
}

TEST_F(Editor, TheTitleDialogSetsAndClearsTheCustomTitle)
{
    ModalDriver driver;
    // The dialog blocks inside HandleCommand, so the step that fills and closes it must be queued
    // beforehand. It takes a multi-line field if there is one and otherwise a single-line field.
    driver.Then([](QWidget* w) {
        const QList<QPlainTextEdit*> edits = w->findChildren<QPlainTextEdit*>();
        const QList<QLineEdit*> lines = w->findChildren<QLineEdit*>();
        if (!edits.isEmpty())
            edits.front()->setPlainText(QStringLiteral("Meine Notizen"));
        else if (!lines.isEmpty())
            lines.front()->setText(QStringLiteral("Meine Notizen"));
        ModalDriver::ClickCtrl(w, IDOK);
    });
    frame->HandleCommand(CM_EDITTITLE, 0, nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Meine Notizen");
    // This button removes the custom title, so the caption drops back to the number the frame got
    // when it was created.
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, 15436); });
    frame->HandleCommand(CM_EDITTITLE, 0, nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Editor 1");
    EXPECT_FALSE(driver.TimedOut());
}

TEST_F(Editor, AnRtfFileWithPlainTextOpensAsTextWithTheWarning)
{
    const std::string fake = Path("nur.rtf");
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before OpenFile reads it.
    std::ofstream(fake) << "Kein RTF, nur Text\n";
    prompts.QueueFiles({fake});
    // Opening still counts as a success when the content turns out not to be RTF: the return value
    // is true, and the switch to plain text shows in the format and in the single message box.
    EXPECT_TRUE(edit->OpenFile(true, true));
    EXPECT_EQ(edit->TextFormat(), FileEdit::kPlain);
    EXPECT_EQ(edit->toPlainText().toStdString(), "Kein RTF, nur Text\n");
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Datei im RTF-Format öffnen:");
    EXPECT_NE(prompts.Boxes()[0].text.find("Die Datei konnte nur als Text geöffnet werden"), std::string::npos);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Text- oder RTF-Datei öffnen");
    EXPECT_EQ(frame->windowTitle().toStdString(), fake);

    // A real RTF file opens in rich text with its formats.
    const std::string real = Path("echt.rtf");
    // The empty first entry of the colour table is number 0, so \cf1 means red. The escapes fc and
    // df are ü and ß in Windows-1252. After \cf0 the first blank ends the control word and the
    // second belongs to the text, which gives "Grüße Welt".
    std::ofstream(real) << "{\\rtf1\\ansi{\\colortbl ;\\red255\\green0\\blue0;}\\cf1\\b Gr\\'fc\\'dfe\\b0\\cf0  Welt}";
    prompts.QueueFiles({real});
    EXPECT_TRUE(edit->OpenFile(true, true));
    EXPECT_EQ(edit->TextFormat(), FileEdit::kRich);
    EXPECT_EQ(edit->toPlainText().toStdString(), "Grüße Welt");
    QTextCursor c(edit->document());
    // A cursor reports the format of the character before it, so position 2 looks at the "r",
    // inside the bold red word.
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
    SaveWindowArtefact(main, "editor_rich_text");

    // A text file that cannot be read leaves plain text in force.
    edit->SetTextFormat(FileEdit::kPlain);
    // No file of this name was written, so reading has to fail. The warning from the first part is
    // still recorded, which is why the check below takes the last box.
    prompts.QueueFiles({Path("fehlt.txt")});
    EXPECT_FALSE(edit->OpenFile(true, true));
    EXPECT_EQ(edit->TextFormat(), FileEdit::kPlain);
    EXPECT_NE(prompts.Boxes().back().text.find("Die Datei konnte nicht gelesen werden"), std::string::npos);
}

TEST_F(Editor, DroppedAndRecentFilesOpenByTheirExtension)
{
    const std::string rtf = Path("drop.rtf");
    std::ofstream(rtf) << "{\\rtf1 {\\i schr\\'e4g}}";
    // The second name has no file behind it. The control must end up with the first file's text
    // and format.
    frame->DropFiles({rtf, Path("zweite.txt")});
    EXPECT_TRUE(edit->IsRich());
    EXPECT_EQ(edit->toPlainText().toStdString(), "schräg");
    const std::string txt = Path("zuletzt.txt");
    std::ofstream(txt) << "Text";
    edit->SetDialogName("");
    frame->DropFiles({txt});
    // The dropped text file went to the top of the recent files.
    edit->clear();
    // The control was cleared just before, so the text can come only from the file behind the
    // first recent entry.
    frame->OpenRecent(CM_RECENTFILE_FIRST);
    EXPECT_EQ(edit->toPlainText().toStdString(), "Text");
    EXPECT_FALSE(edit->IsRich());
}

TEST_F(Editor, SaveAsWritesTheFormatOfTheExtension)
{
    // Starting in rich text shows that the extension, and not the current format, decides what is
    // written: a.txt turns the control plain, and b.rtf then gets RTF although the control is
    // plain by that time.
    edit->SetTextFormat(FileEdit::kRich);
    edit->setPlainText("Zeile äß€");
    const std::string txt = Path("a.txt");
    prompts.QueueFiles({txt});
    ASSERT_TRUE(edit->SaveFileAs(true));
    // Comparing the whole file also rules out a byte order mark in front and an added line end.
    EXPECT_EQ(Read(txt), "Zeile äß€");
    EXPECT_EQ(edit->TextFormat(), FileEdit::kPlain);
    // The caption names *.rtf because the question was put while the control was still rich; the
    // change to plain text came with the save.
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Datei speichern unter... (*.rtf)");
    const std::string rtf = Path("b.rtf");
    prompts.QueueFiles({rtf});
    ASSERT_TRUE(edit->SaveFileAs(true));
    RtfDocument back;
    // Reading the file back checks the characters and not their spelling, so the writer may escape
    // ä, ß and € in whatever way ReadRtf understands.
    ASSERT_TRUE(ReadRtf(Read(rtf), back));
    EXPECT_EQ(back.PlainText(), "Zeile äß€");
    EXPECT_NE(Read(rtf).find("\\ansicpg1252"), std::string::npos);
}

TEST_F(Editor, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    const std::string path = Path("alt.txt");
    std::ofstream(path) << "alter Inhalt";
    edit->setPlainText("neuer Inhalt");
    prompts.QueueFiles({path});
    // The target exists already and the write is made to fail. For the old content to survive, the
    // save must not empty the file before the new text is complete.
    EXPECT_FALSE(WithWriteFault(1, [&] { return edit->SaveFileAs(true); }));
    EXPECT_EQ(Read(path), "alter Inhalt");
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_NE(prompts.Boxes().back().text.find("Kann Datei nicht schreiben!"), std::string::npos);
}

TEST_F(Editor, FontStepsChangeTheHeightByATenthAtLeastOne)
{
    struct Case {
        int from;
        int command;
        int to;
    };
    // The step is a tenth of the height in whole points, but at least one: 30 gives 3, so 33 or
    // 27; 10 gives 1, so 11; 5 would give 0, so the minimum applies and the result is 4.
    const Case cases[] = {{10, CM_EDITFONTLARGER, 11}, {5, CM_EDITFONTSMALLER, 4}, {30, CM_EDITFONTLARGER, 33},
                          {30, CM_EDITFONTSMALLER, 27}};
    for (const Case& c : cases) {
        QFont f = edit->font();
        f.setPointSize(c.from);
        edit->setFont(f);
        edit->HandleEditCommand(c.command);
        EXPECT_EQ(edit->font().pointSize(), c.to) << c.from;
    }
    // In rich text the selection's size steps.
    edit->SetTextFormat(FileEdit::kRich);
    edit->setPlainText("abc");
    edit->selectAll();
    // Rich text carries its size in the characters, so the 10 points are set on the selection and
    // the step to 11 is read from the first letter, not from the control's font.
    QTextCharFormat ten;
    ten.setFontPointSize(10);
    edit->textCursor().mergeCharFormat(ten);
    edit->HandleEditCommand(CM_EDITFONTLARGER);
    QTextCursor c(edit->document());
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontPointSize(), 11);
}

TEST_F(Editor, ColoursComeFromThePalette)
{
    edit->SetTextFormat(FileEdit::kRich);
    edit->setPlainText("bunt");
    edit->selectAll();
    const ColorPalette defaults;
    prompts.QueueColor(defaults.GetColor(3));
    edit->HandleEditCommand(CM_EDITCOLOR);
    prompts.QueueColor(defaults.GetColor(5));
    edit->HandleEditCommand(CM_EDITHIGHLIGHT);
    QTextCursor c(edit->document());
    c.setPosition(2);
    const uint32_t text = defaults.GetColor(3);
    const uint32_t back = defaults.GetColor(5);
    // The palette packs a colour with red in the lowest byte, then green, then blue, so 0x0000FF
    // would be pure red. QColor wants the three parts singly.
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(int(text & 0xFF), int((text >> 8) & 0xFF), int((text >> 16) & 0xFF)));
    EXPECT_EQ(c.charFormat().background().color(), QColor(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF)));
    // Plain text has no colours.
    edit->SetTextFormat(FileEdit::kPlain);
    bool enabled = true;
    int checked = -1;
    // The return value says that the command is known here, while enabled carries its state. It
    // starts as true, so false must have been written by the call.
    ASSERT_TRUE(edit->CommandState(CM_EDITCOLOR, enabled, checked));
    EXPECT_FALSE(enabled);
}

TEST_F(Editor, RichTextTurnsPlainOnlyAfterTheQuestion)
{
    edit->SetTextFormat(FileEdit::kRich);
    edit->setPlainText("fett");
    // The answer has to be queued before the command, which asks while it runs. With No the format
    // stays rich.
    prompts.QueueAnswer(IDNO);
    edit->HandleEditCommand(CM_EDITPLAIN);
    EXPECT_EQ(edit->TextFormat(), FileEdit::kRich);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Textformat wählen:");
    EXPECT_EQ(prompts.Boxes()[0].text, "Achtung: Bei der Umwandlung in reines Textformat gehen die meisten "
                                       "Rich-Text Formatierungen verloren!\nTrotzdem fortsetzen?");
    prompts.QueueAnswer(IDYES);
    edit->HandleEditCommand(CM_EDITPLAIN);
    EXPECT_EQ(edit->TextFormat(), FileEdit::kPlain);
    EXPECT_EQ(edit->toPlainText().toStdString(), "fett");
    // An empty control switches without a question.
    edit->clear();
    // Clearing drops the boxes recorded so far, so an empty list at the end means that neither
    // switch asked.
    prompts.Clear();
    edit->HandleEditCommand(CM_EDITRICH);
    edit->HandleEditCommand(CM_EDITPLAIN);
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace ORV_UNITY_ID
