// The editor windows' frame menus (the editor's and the project
// description's file groups), their commands on the text (new, save, undo,
// find, replace, inserting a file into the description), and a folder
// dropped on the command-line window.
#include "script/win/EditMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "script/DescriptionStore.h"
#include "script/win/CmdFrame.h"
#include "script/win/EditFrame.h"
#include "script/win/FileEdit.h"
#include "script/win/PDocFrame.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Checks the menus of the editor and of the project description against their item texts, then
// runs their commands on real text and files. Menu contents are reduced to lists of strings, with
// "-" for a separator, so that a whole menu can be compared at once. Dialog answers are queued in
// prompts before the command that asks for them, and the boxes and file questions are read back
// from it. The last test drops a folder on a command-line window instead.
std::vector<std::string> Items(const QMenu* menu)
{
    std::vector<std::string> out;
    for (const QAction* a : menu->actions())
        out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

// Written as binary, so the file holds exactly the given bytes, and closed before the path is
// returned.
std::string WriteFile(const std::string& name, const std::string& text)
{
    const std::string path = TestTempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct EditorMenus : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QMdiArea area;
};

}  // namespace

TEST_F(EditorMenus, EditorAndDescriptionHaveTheirFileGroups)
{
    EditFrame editor(&area, 5203, true);
    const MenuDescr* menu = editor.MenuDescriptor();
    ASSERT_EQ(menu->popups.size(), 3u);
    // The number of popups per menu group, 1 + 1 + 1 = 3. The popups lie in group order, which is
    // why the file menu is at 0 and the format menu at 2.
    EXPECT_EQ(menu->groups, (std::array<int, MG_COUNT>{1, 1, 0, 1, 0, 0}));
    EXPECT_EQ(menu->popups[0]->title(), "&Datei");
    EXPECT_EQ(
        Items(menu->popups[0]),
        (std::vector<std::string>{"&Neu", "Ö&ffnen...\tStrg+O", "Öffnen im gewählten Format...", "&Speichern\tStrg+S",
                                  "Speichern &unter...", "Speichern im gewählten Format...", "-", "Seite einric&hten",
                                  "D&ruckvorschau", "&Drucken...\tStrg+P", "Drucker &einrichten...", "-", "&Beenden"}));
    EXPECT_EQ(menu->popups[2]->title(), "F&ormat");
    DescriptionStore store;
    PDocFrame description(&area, store);
    const MenuDescr* own = description.MenuDescriptor();
    EXPECT_EQ(Items(own->popups[0]),
              (std::vector<std::string>{"Datei-&Info", "-", "Text speichern &als...", "&Text aus Datei einfügen...",
                                        "-", "Seite einric&hten", "D&ruckvorschau", "&Drucken...\tStrg+P",
                                        "Drucker &einrichten...", "-", "&Beenden"}));
    // Every item of both menus reaches a handler of its window (the exit is
    // the main window's).
    for (const EditFrame* frame :
         {static_cast<const EditFrame*>(&editor), static_cast<const EditFrame*>(&description)}) {
        for (const QMenu* popup : frame->MenuDescriptor()->popups) {
            for (const QAction* a : popup->actions()) {
                // An action carries its command id as data. Separators have no command to handle
                // and are skipped.
                if (!a->isSeparator() && a->data().toInt() != CM_EDITEXIT) {
                    EXPECT_TRUE(frame->HandlesCommand(a->data().toInt())) << a->text().toStdString();
                }
            }
        }
    }
}

TEST_F(EditorMenus, KeysOfTheAcceleratorTable)
{
    area.resize(600, 400);
    area.show();
    auto* editor = new EditFrame(&area, 5203, true);
    editor->show();
    area.setActiveSubWindow(editor);
    FileEdit* edit = editor->Edit();
    area.activateWindow();
    QApplication::setActiveWindow(&area);
    // Shortcuts reach a widget only in the active window, so the test waits for activation before
    // it sets the focus and sends keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area, 30000));
    edit->setFocus();
    // A fixed start of 10 points makes the steps predictable: one step up adds a tenth, giving 11.
    QFont f = edit->font();
    f.setPointSize(10);
    edit->setFont(f);
    QTest::keyClick(edit, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(edit->font().pointSize(), 11);
    // 11 less ceil(1.1), then 9 less 1.
    QTest::keyClick(edit, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(edit->font().pointSize(), 8);
    delete editor;
}

TEST_F(EditorMenus, TextCommandsOfTheMenus)
{
    EditFrame editor(&area, 5203, true);
    FileEdit* edit = editor.Edit();
    edit->setPlainText("eins zwei eins");
    // Replace every "eins", then find "zwei" and the next one.
    prompts.QueueValue("eins");
    // The answers are taken in the order queued: first the text to look for, then its replacement.
    prompts.QueueValue("drei");
    editor.HandleCommand(CM_EDITREPLACE, 0, nullptr);
    EXPECT_EQ(edit->toPlainText(), "drei zwei drei");
    prompts.QueueValue("drei");
    edit->moveCursor(QTextCursor::Start);
    editor.HandleCommand(CM_EDITFIND, 0, nullptr);
    EXPECT_EQ(edit->textCursor().selectionStart(), 0);
    editor.HandleCommand(CM_EDITFINDNEXT, 0, nullptr);
    // In "drei zwei drei" the second match starts at 4 + 1 + 4 + 1 = 10. The search goes on behind
    // the match selected before.
    EXPECT_EQ(edit->textCursor().selectionStart(), 10);
    EXPECT_TRUE(prompts.Boxes().empty());
    // No match is left behind position 10, and the search does not start over from the top, so the
    // box appears.
    editor.HandleCommand(CM_EDITFINDNEXT, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Der Suchtext wurde nicht gefunden.");
    editor.HandleCommand(CM_EDITUNDO, 0, nullptr);
    // A single undo takes back both replacements, so replacing everywhere counts as one step.
    EXPECT_EQ(edit->toPlainText(), "eins zwei eins");
    // Save writes the text to its file; New empties it.
    const std::string path = WriteFile("gespeichert.txt", "alt");
    edit->SetDialogName(path);
    // Ties the editor to the file, so the save below writes there without a question. The old
    // content "alt" has to be gone afterwards.
    ASSERT_TRUE(edit->OpenFile(false, true));
    edit->setPlainText("neu");
    editor.HandleCommand(CM_EDITSAVE, 0, nullptr);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "neu");
    editor.HandleCommand(CM_EDITNEW, 0, nullptr);
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    // With the name cleared as well, a later save cannot land in the previous file.
    EXPECT_TRUE(edit->FileName().empty());
}

TEST_F(EditorMenus, DescriptionInsertsATextFileAtTheCaret)
{
    DescriptionStore store;
    PDocFrame description(&area, store);
    FileEdit* edit = description.Edit();
    ASSERT_TRUE(edit->IsRich());
    edit->setPlainText("Anfang Ende");
    QTextCursor c = edit->textCursor();
    // Position 7 lies just behind "Anfang ". The inserted text brings its own trailing blank, so
    // the words stay apart.
    c.setPosition(7);
    edit->setTextCursor(c);
    // A text file (no RTF) goes in as text, at the caret.
    prompts.QueueFiles({WriteFile("einfuegen.txt", "Mitte ")});
    // In the description window this command inserts into the text, as the caption checked below
    // shows.
    description.HandleCommand(CM_EDITOPENFORMAT, 0, nullptr);
    EXPECT_EQ(edit->toPlainText(), "Anfang Mitte Ende");
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Datei einfügen:");
    // Inserting must not make the description take over the name of the inserted file.
    EXPECT_TRUE(edit->FileName().empty());
    // An RTF file keeps its formats.
    prompts.QueueFiles({WriteFile("fett.rtf", "{\\rtf1\\ansi {\\b fett}}")});
    edit->moveCursor(QTextCursor::End);
    description.HandleCommand(CM_EDITOPENFORMAT, 0, nullptr);
    // The blank after \b belongs to the RTF control word and is not text, so "fett" follows "Ende"
    // directly.
    EXPECT_EQ(edit->toPlainText(), "Anfang Mitte Endefett");
    QTextCursor last = edit->textCursor();
    // A cursor's format is that of the character before it. The text has 21 characters, so
    // position 20 reads the first "t" of "fett", inside the bold part.
    last.setPosition(edit->toPlainText().size() - 1);
    EXPECT_GE(last.charFormat().fontWeight(), QFont::Bold);
    // A missing file gives the box.
    prompts.QueueFiles({TestTempPath("fehlt.txt")});
    description.HandleCommand(CM_EDITOPENFORMAT, 0, nullptr);
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_NE(prompts.Boxes().back().text.find("Die Datei konnte nicht gelesen werden"), std::string::npos);
}

TEST_F(EditorMenus, DroppedFolderGivesItsFilesToTheCommandWindow)
{
    const std::filesystem::path folder = TestTempPath("abgelegt");
    std::filesystem::create_directories(folder / "unter");
    for (const char* name : {"a.fit", "b.fit", "c.txt"})
        std::ofstream(folder / name) << "x";
    std::ofstream(folder / "unter" / "d.fit") << "x";
    CmdFrame frame(&area, "Befehlseingabe");
    frame.DropFiles({folder.string()}, false);
    EXPECT_EQ(frame.Document().Selection().Count(), 3);
    // File systems list a folder in no fixed order, so the expected first name asks for a sorted
    // result.
    EXPECT_EQ(frame.Document().Selection().Name(0), (folder / "a.fit").string());
    frame.DropFiles({folder.string(), "/einzeln.fit"}, true);
    // The second drop adds to the first: 3 + 3 + 1 = 7. Files already selected are counted again,
    // and the single path is taken although the test never creates it.
    EXPECT_EQ(frame.Document().Selection().Count(), 7);
    std::filesystem::remove_all(folder);
}

}  // namespace ORV_UNITY_ID
