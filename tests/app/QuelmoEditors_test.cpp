// Command 7497 opens a new editor window each time, numbered by its id.
#include "app/Quelmo.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "app/ClientCommands.h"
#include "script/win/EditFrame.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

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
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Editor 1", "Editor 2"}));
    EXPECT_EQ(dynamic_cast<EditFrame*>(client->ActiveChild())->windowTitle().toStdString(), "Editor 2");
}

}  // namespace ORV_UNITY_ID
