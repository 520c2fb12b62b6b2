// The command-line window's text and an editor's text with its name record
// travel through a project file and come back whole: text, format, custom
// title with colons and the detached state.
#include "script/win/EditFrame.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <string>

#include "data/xdfile.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "script/win/FileEdit.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

// One set of windows writes the project and a second set, made afresh, reads it. The xdfile and
// project calls return nullptr on success, so that is what each step asserts.
TEST(ProjectRecords, WindowsTextsComeBackFromTheProject)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string path = TestTempPath("projekt_texte.xdf");
    {
        QMdiArea area;
        CmdFrame* cmd = CmdFrame::Create(&area, CmdFrame::kTitle);
        cmd->WriteText(">PRINT(\"ä\")\nä");
        EditFrame editor(&area, 5203, true);
        editor.Edit()->SetTextFormat(FileEdit::kRich);
        editor.Edit()->setPlainText("Notizen zur Nacht");
        // The blank at the end matters: it asks for the file name in the caption, so it must
        // survive the record as well.
        editor.Edit()->CustomTitle() = "Nacht: 12:30 ";
        editor.Edit()->SetDialogName("/daten/nacht.txt");
        editor.Edit()->SetDetached(true);
        xdfile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
        ASSERT_EQ(cmd->SaveToProject(f), nullptr);
        ASSERT_EQ(editor.SaveToProject(f), nullptr);
        ASSERT_EQ(f.Close(true), nullptr);
        delete cmd;
    }
    // The first area and its windows are gone by now, so Find can meet only the window that was
    // restored.
    QMdiArea area;
    xdfile f;
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    // Entries are read in the order they were written: the command-line window first, then
    // NextEntry moves on to the editor's text.
    f.SetCursor(0);
    ASSERT_EQ(CmdFrame::RestoreFromProject(&area, nullptr, nullptr, 0, f), nullptr);
    CmdFrame* cmd = CmdFrame::Find(&area);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Edit()->toPlainText().toStdString(), ">PRINT(\"ä\")\nä");
    f.NextEntry();
    EditFrame editor(&area, 5203, true);
    ASSERT_EQ(editor.LoadFromProject(f), nullptr);
    (void)f.Close(false);
    EXPECT_EQ(editor.Edit()->toPlainText().toStdString(), "Notizen zur Nacht");
    EXPECT_TRUE(editor.Edit()->IsRich());
    EXPECT_EQ(editor.Edit()->CustomTitle(), "Nacht: 12:30 ");
    EXPECT_TRUE(editor.Edit()->Detached());
    // The restored title ends in a blank and the text is detached, so the dialog path is shortened
    // to "nacht.txt" and added.
    EXPECT_EQ(editor.windowTitle().toStdString(), "Nacht: 12:30 (~ nacht.txt)");
    delete cmd;
}

}  // namespace ORV_UNITY_ID
