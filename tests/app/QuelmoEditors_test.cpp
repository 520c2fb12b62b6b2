// Command 7497 opens a new editor window each time, numbered by its id.
#include "app/Quelmo.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "app/ClientCommands.h"
#include "script/win/EditFrame.h"
#include "script/win/FileEdit.h"
#include "script/win/PDocFrame.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

// Runs client commands synchronously in a bare main window, without the application object, and
// looks at the child windows they leave. The main window owns the client once it is its central
// widget, so nothing deletes the client by hand, and it is destroyed before the prompts declared
// above it. One command makes a window on every call, the other brings back the window it made
// before.
TEST(QuelmoEditors, EachNewEditorGetsTheNextNumber)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QMainWindow main;
    auto* client = new Quelmo;
    main.setCentralWidget(client);
    main.show();
    client->HandleCommand(CM_NEWEDITOR, 0, nullptr);
    client->HandleCommand(CM_NEWEDITOR, 0, nullptr);
    std::vector<std::string> titles;
    for (DMDIChild* child : client->Children())
        if (dynamic_cast<EditFrame*>(child))
            titles.push_back(child->windowTitle().toStdString());
    // Sorted so that the check does not depend on the order in which the client lists its
    // children.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Editor 1", "Editor 2"}));
    EXPECT_EQ(dynamic_cast<EditFrame*>(client->ActiveChild())->windowTitle().toStdString(), "Editor 2");
}

TEST(QuelmoEditors, TheProjectDescriptionIsCheckedWhileItsWindowExists)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QMainWindow main;
    auto* client = new Quelmo;
    main.setCentralWidget(client);
    main.show();
    CommandEnabler before(CM_PROJECTDESCRIPTION);
    client->EnableCommand(before);
    EXPECT_EQ(before.checked, 0);
    client->HandleCommand(CM_PROJECTDESCRIPTION, 0, nullptr);
    PDocFrame* frame = FindDescriptionWindow(client);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->WindowId(), 5101);
    // A new enabler, because the first one already carries the answer from before the window
    // existed.
    CommandEnabler after(CM_PROJECTDESCRIPTION);
    client->EnableCommand(after);
    EXPECT_EQ(after.checked, 1);
    // A second command brings up the same window.
    client->HandleCommand(CM_PROJECTDESCRIPTION, 0, nullptr);
    EXPECT_EQ(FindDescriptionWindow(client), frame);
    // Typing into the window is what makes the description count as modified; the checks below
    // then follow the text through saving into the client's description.
    frame->Edit()->insertPlainText("Notiz");
    EXPECT_TRUE(client->ProjectDescriptionModified());
    EXPECT_FALSE(client->SaveProjectDescription().empty);
    EXPECT_TRUE(client->Description().changed);
}

}  // namespace ORV_UNITY_ID
