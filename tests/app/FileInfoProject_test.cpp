// A project chosen as an object in the file information of the main window
// ("Datei-Info", the project's entry, "Objekt laden") opens the project as
// "Projekt öffnen" does, not the data of its entries.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>

#include <string>
#include <vector>

#include "RoadFixtures.h"
#include "app/FileInfoDialog.h"
#include "app/Quelmo.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "diagram/ArryValues.h"
#include "platform/Controls.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

TEST(FileInfoProjectRoad, TheProjectEntryLoadedOpensTheProject)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    RoadProgram program;
    Quelmo& client = program.Client();

    // A water level measured at seven times, saved in a project.
    QuelmoData* set = client.Sets().GetSet(1);
    ASSERT_NE(set, nullptr);
    VectorToArry(set->X, std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0});
    VectorToArry(set->Y, std::vector<double>{12.1, 11.7, 13.4, 12.9, 15.2, 14.8, 16.3});
    set->Set2D(true);
    set->SetTitle("Pegel Ost");
    const size_t windows = client.Children().size();
    const std::string project = TestTempPath("pegel.qpr");
    prompts.QueueFiles({project});
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Pro&jekt", "Projekt speichern &unter..."}));
    // The set renamed afterwards; the project still holds the old title.
    client.Sets().GetSet(1)->SetTitle("Pegel West");

    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Datei-&Info"}));
    FileInfoDialog* info = client.findChild<FileInfoDialog*>();
    ASSERT_NE(info, nullptr);
    auto* name = FindCtrlAs<QComboBox>(info, FileInfoIds::kFileName);
    ASSERT_NE(name, nullptr);
    name->setEditText(QString::fromStdString(project));
    ModalDriver::ClickCtrl(info, FileInfoIds::kOpen);
    QApplication::processEvents();
    const std::vector<std::string> lines = info->Lines();
    int projectLine = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("(ID = 30)") != std::string::npos)
            projectLine = int(i);
    ASSERT_GE(projectLine, 0) << testing::PrintToString(lines);
    auto* list = FindCtrlAs<QListWidget>(info, FileInfoIds::kList);
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(projectLine);
    ModalDriver::ClickCtrl(info, FileInfoIds::kLoad);
    QApplication::processEvents();

    for (const auto& box : prompts.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
    ASSERT_NE(client.Sets().GetSet(1), nullptr);
    EXPECT_STREQ(client.Sets().GetSet(1)->Title(), "Pegel Ost");
    EXPECT_EQ(client.Children().size(), windows) << "the project's windows, and no data view of an import";
    EXPECT_FALSE(driver.TimedOut());
    if (QWidget* still = client.findChild<FileInfoDialog*>())
        still->close();
}

}  // namespace ORV_UNITY_ID
