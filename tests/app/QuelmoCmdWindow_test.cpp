// The client's side of the command-line window: a command file named on the
// command line or handed over by an image window runs there, the window's
// menu item is checked while it exists, the program-wide text output reaches
// it, and the programs' requests about data sets are served by the client's
// store while other requests are refused.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <fstream>
#include <string>

#include "app/ClientCommands.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "base/Arry.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "script/CmdRequest.h"
#include "script/CmdWindowRequests.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/PrivateMessages.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::string WriteJob(const char* name, const char* body)
{
    const std::string path = TestTempPath(name);
    std::ofstream(path) << body;
    return path;
}

std::string WindowText(Quelmo& client)
{
    CmdFrame* frame = CmdFrame::Find(&client);
    return frame ? frame->Edit()->toPlainText().toStdString() : std::string();
}

}  // namespace

TEST(QuelmoCmdWindow, ACommandFileOnTheCommandLineRunsInTheCommandWindow)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string job = WriteJob("start.qcm", "@PRINT(\"vom Start\")\n");
    QuelmoApp app{{"orvanex", job}};
    app.InitMainWindow();
    app.Frame()->show();
    app.ProcessStartFiles();
    ASSERT_NE(CmdFrame::Find(app.Client()), nullptr);
    EXPECT_NE(WindowText(*app.Client()).find("vom Start"), std::string::npos) << WindowText(*app.Client());
    CommandEnabler ce(CM_CMDLINEWINDOW);
    app.Client()->EnableCommand(ce);
    EXPECT_EQ(ce.checked, 1);
}

TEST(QuelmoCmdWindow, AFileHandedOverRunsSilentlyInAMinimisedWindow)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string job = WriteJob("bild.qcm", "@PRINT(\"aus dem Bild\")\n");
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Frame()->show();
    CommandEnabler before(CM_CMDLINEWINDOW);
    app.Client()->EnableCommand(before);
    EXPECT_EQ(before.checked, 0);
    {
        std::string name = job;
        ASSERT_TRUE(PostTextMessageTo(app.Client(), UM_RUNCMDFILE, 0, name.c_str()));
    }
    QTest::qWait(30);
    CmdFrame* frame = CmdFrame::Find(app.Client());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_NE(WindowText(*app.Client()).find("aus dem Bild"), std::string::npos);
    // The program-wide text output writes into the same window.
    Arry::GetPrintFn()("%s", "Ausgabe über den Haken\n");
    EXPECT_NE(WindowText(*app.Client()).find("Ausgabe über den Haken"), std::string::npos);
}

TEST(QuelmoCmdWindow, TheClientServesDataSetRequestsAndRefusesOthers)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    ASSERT_TRUE(EnsureInitialDataSets(*app.Client()));
    CmdPanelRequest rename;
    rename.code = CMD_CLIENT_DATASET;
    rename.status = 1015;
    rename.argA.value = 1;
    rename.argB.ref = "Kalibrierung";
    EXPECT_EQ(SendPayloadTo(app.Client(), UM_CLIENTREQUEST, kCmdPanelRequest, rename),
              kMessageHandled);
    EXPECT_EQ(rename.status, 1);
    std::string title;
    app.Client()->DataSetAt(1, title);
    EXPECT_NE(title.find("Kalibrierung"), std::string::npos) << title;

    // Window requests no longer come as records: the plot, fit, optics and
    // image windows' codes (4 to 7) are refused like any unknown one.
    for (int32_t code : {4, 5, 6, 7}) {
        CmdPanelRequest window;
        window.code = code;
        window.status = 2010;
        EXPECT_EQ(SendPayloadTo(app.Client(), UM_CLIENTREQUEST, kCmdPanelRequest, window), 0) << code;
    }

    CmdPanelRequest unknown;
    unknown.code = 99;
    EXPECT_EQ(SendPayloadTo(app.Client(), UM_CLIENTREQUEST, kCmdPanelRequest, unknown),
              0);
}

}  // namespace ORV_UNITY_ID
