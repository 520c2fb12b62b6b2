// The command-line window in the main window's menu bar: while it is active
// its popup "&Bearbeiten" stands after the main file popup, and the main
// menu's items of the command window show their status hints.
#include "app/DecMDIFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <string>
#include <vector>

#include "app/ClientCommands.h"
#include "app/MainMenu.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "script/win/CmdFrame.h"
#include "support/ScriptedPrompts.h"
#include "MenuBarFixtures.h"

namespace ORV_UNITY_ID {

namespace {

QAction* FindCommand(QMenuBar* bar, int id)
{
    for (QMenu* popup : bar->findChildren<QMenu*>())
        for (QAction* a : popup->actions())
            if (ActionCommandId(a) == id)
                return a;
    return nullptr;
}

}  // namespace

TEST(CmdWindowMenuBar, TheMainMenuShowsTheCommandWindowsHints)
{
    QMenuBar bar;
    BuildMainMenu(&bar, nullptr);
    struct Case {
        int id;
        const char* hint;
    };
    const Case cases[] = {
        {CM_RUNCMDFILE, "Datei im Befehlszeilenfenster ausführen lassen"},
        {CM_CMDLINEWINDOW, "Befehlszeilenfenster öffnen/aktivieren"},
    };
    for (const Case& c : cases) {
        QAction* a = FindCommand(&bar, c.id);
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_EQ(FromQ(a->statusTip()), c.hint);
    }
}

TEST(CmdWindowMenuBar, TheActiveCommandWindowAddsItsEditPopup)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Client()->SetStartupStage(2);  // the start-up sequence has run
    app.Frame()->show();
    QApplication::processEvents();
    QMenuBar* bar = app.Frame()->menuBar();
    EXPECT_EQ(PopupTitles(bar), kMainTitles);
    CmdFrame* frame = CmdFrame::Create(app.Client(), CmdFrame::kTitle);
    ASSERT_NE(frame, nullptr);
    app.Client()->ActivateChild(frame);
    QApplication::processEvents();
    std::vector<std::string> expected = kMainTitles;
    expected.insert(expected.begin() + 1, "&Bearbeiten");
    EXPECT_EQ(PopupTitles(bar), expected);
}

}  // namespace ORV_UNITY_ID
