// Ctrl+F1 in the command-line window looks up the word at the caret of the
// caret line without its prompt; in an editor the word at the selection's
// end within the text around it; the project description opens its topic.
#include "script/win/PDocFrame.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QTextCursor>

#include "platform/HelpPort.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "script/win/FileEdit.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

struct KeywordHelp : testing::Test {
    KeywordHelp() : scope(prompts), previous(SetAppHelp(&help)) {}
    ~KeywordHelp() override { SetAppHelp(previous); }
    ScriptedPrompts prompts;
    PromptsScope scope;
    RecordingHelpPort help;
    HelpPort* previous;
    QMdiArea area;
};

}  // namespace

TEST_F(KeywordHelp, TheCommandLineLooksUpTheWordAtTheCaret)
{
    CmdFrame* frame = CmdFrame::Create(&area, CmdFrame::kTitle);
    frame->WriteText(">PLOT(QX)");
    QTextCursor c = frame->Edit()->textCursor();
    c.setPosition(3);
    frame->Edit()->setTextCursor(c);
    frame->HandleCommand(CM_CMDHELP, 0, nullptr);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].keyword, "PLOT");
    delete frame;
}

TEST_F(KeywordHelp, AnEditorLooksUpTheWordAtTheSelectionsEnd)
{
    DescriptionStore store;
    EditFrame editor(&area, 5203, true);
    const QString text = QString(200, QLatin1Char('x')) + QStringLiteral(" FFT(werte) ") + QString(200, QLatin1Char('y'));
    editor.Edit()->setPlainText(text);
    QTextCursor c = editor.Edit()->textCursor();
    c.setPosition(202);
    c.setPosition(204, QTextCursor::KeepAnchor);
    editor.Edit()->setTextCursor(c);
    editor.HandleCommand(CM_EDITHELP, 0, nullptr);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].keyword, "FFT");

    PDocFrame description(&area, store);
    description.HandleCommand(CM_EDITHELP, 0, nullptr);
    ASSERT_EQ(help.requests.size(), 2u);
    EXPECT_EQ(help.requests[1].topic, 7690);
}

}  // namespace ORV_UNITY_ID
