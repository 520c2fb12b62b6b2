#include "platform/HelpPort.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include "platform/Controls.h"
#include "platform/QtHelpPort.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "platform/WinDefs.h"
#include "support/TestEnv.h"

TEST(HelpPort, ContextAndMapCommandsResolveTopics)
{
    RecordingHelpPort help;
    HelpScope scope(help);
    const HelpMap map[] = {{1111, 5006}, {1305, 6123}, {0, 0}};
    QWidget dlg;
    auto* button = new QPushButton(&dlg);
    SetCtrlId(button, 1305);
    EXPECT_TRUE(ShowHelp(&dlg, HELP_CONTEXT, 42));
    EXPECT_TRUE(ShowHelp(button, HELP_WM_HELP, reinterpret_cast<intptr_t>(map)));
    EXPECT_TRUE(ShowHelp(button, HELP_CONTEXTMENU, reinterpret_cast<intptr_t>(map)));
    SetCtrlId(button, 99);
    EXPECT_FALSE(ShowHelp(button, HELP_WM_HELP, reinterpret_cast<intptr_t>(map)));
    ShowHelpTopic(&dlg, 0);
    ASSERT_EQ(help.requests.size(), 3u);
    EXPECT_EQ(help.requests[0].topic, 42);
    EXPECT_EQ(help.requests[1].topic, 6123);
    EXPECT_EQ(help.requests[1].command, HELP_WM_HELP);
    EXPECT_EQ(help.requests[2].command, HELP_CONTEXTMENU);
}

TEST(HelpPort, MessageBoxTopicStaysUntilReplaced)
{
    RecordingHelpPort help;
    HelpScope scope(help);
    SetMessageBoxHelpTopic(77);
    ShowMessageBoxHelp(nullptr);
    ShowMessageBoxHelp(nullptr);
    SetMessageBoxHelpTopic(0);
    ShowMessageBoxHelp(nullptr);
    ASSERT_EQ(help.requests.size(), 2u);
    EXPECT_EQ(help.requests[1].topic, 77);
}

TEST(QtHelpPort, MissingPageIsReported)
{
    ScriptedPrompts sp;
    PromptsScope scope(sp);
    QtHelpPort port(TestTempDir() + "/nohelp");
    EXPECT_FALSE(port.OpenTopic(nullptr, 5006, HELP_CONTEXT));
    ASSERT_EQ(sp.Boxes().size(), 1u);
    EXPECT_EQ(sp.Boxes()[0].caption, "Fehler beim Starten der Hilfe:");
    EXPECT_EQ(sp.Boxes()[0].text,
              "Die Hilfedatei " + TestTempDir() + "/nohelp/5006.html ist nicht vorhanden!");
    EXPECT_EQ(sp.Boxes()[0].style & MB_ICONMASK, MB_ICONERROR);
}
