// The client's start-up sequence: a bare start opens one image window and
// notes that it has no default template, a project named first skips the
// template and ends the sequence at its last stage, a file of a skipped type
// is passed over silently, and a menu opened first keeps the image window
// from opening; a template that fails to load leaves the start as without
// one; an empty argument is reported and the run goes on.
#include "app/Quelmo.h"

#include <gtest/gtest.h>

#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "app/ClientCommands.h"
#include "app/DecMDIFrame.h"
#include "app/QuelmoApp.h"
#include "app/Toolbars.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/DMDIChild.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

int ImageWindows(Quelmo& client)
{
    int n = 0;
    for (DMDIChild* child : client.Children())
        n += child->Kind() == WK_IMAGE ? 1 : 0;
    return n;
}

int32_t StartupProject()
{
    return ProfileSection(GetProductKey(), "Client").ReadInt("StartupProject", -1);
}

class StartupTest : public testing::Test {
protected:
    void Start(std::vector<std::string> args, int32_t startupProject = -1)
    {
        ProfileSection(GetProductKey(), "Client").WriteInt("StartupProject", startupProject);
        args.insert(args.begin(), "orvanex");
        app_ = std::make_unique<QuelmoApp>(std::move(args));
        app_->InitMainWindow();
        app_->Frame()->show();
    }
    Quelmo& Client() { return *app_->Client(); }

    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    std::unique_ptr<QuelmoApp> app_;
};

}  // namespace

TEST_F(StartupTest, ABareStartOpensOneImageWindowAndNotesTheMissingTemplate)
{
    Start({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ImageWindows(Client()) == 1; }, 30000));
    QTest::qWait(20);
    EXPECT_EQ(ImageWindows(Client()), 1);
    EXPECT_EQ(Client().StartupStage(), 2);
    EXPECT_EQ(StartupProject(), 0) << "no vorlage.qpr: the template is not looked for again";
    // Later steps change nothing.
    Client().HandleCommand(CM_STARTUPSTEP, 0, nullptr);
    QTest::qWait(20);
    EXPECT_EQ(ImageWindows(Client()), 1);
    EXPECT_TRUE(prompts_.Boxes().empty());
}

TEST_F(StartupTest, ATemplateSwitchedOffIsNotLookedFor)
{
    Start({}, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ImageWindows(Client()) == 1; }, 30000));
    EXPECT_EQ(ImageWindows(Client()), 1);
    EXPECT_EQ(StartupProject(), 0);
}

TEST_F(StartupTest, AProjectNamedFirstSkipsTheTemplateAndEndsAtItsLastStage)
{
    Start({"/fehlt/X.QPR"});
    EXPECT_EQ(Client().StartupStage(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Client().StartupStage() == 6; }, 30000));
    QTest::qWait(20);
    EXPECT_EQ(Client().StartupStage(), 6);
    EXPECT_EQ(StartupProject(), -1) << "the template was not looked for";
    EXPECT_EQ(ImageWindows(Client()), 0);
}

TEST_F(StartupTest, AFileOfASkippedTypeIsPassedOverSilently)
{
    ProfileSection(GetProductKey(), "Links").WriteInt("qxs", 5);
    Start({"/fehlt/optik.qxs"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Client().StartupStage() == 2; }, 30000));
    QTest::qWait(20);
    EXPECT_TRUE(prompts_.Boxes().empty());
    EXPECT_EQ(Client().StartupStage(), 2);
    EXPECT_EQ(ImageWindows(Client()), 0) << "a file was delivered: no start-up image window";
}

TEST_F(StartupTest, AMenuOpenedBeforeTheImageWindowKeepsItFromOpening)
{
    Start({});
    Client().SetStartupStage(1);
    Client().HandleCommand(CM_MENUOPENED, 0, nullptr);
    EXPECT_EQ(Client().StartupStage(), 3);
    // The data views' tool buttons come up instead.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app_->Frame()->Bars()->ShownFirstId() == 100; }, 30000));
    EXPECT_EQ(ImageWindows(Client()), 0);
    EXPECT_EQ(Client().StartupStage(), 4);
}

TEST_F(StartupTest, ATemplateThatFailsLeavesTheStartAsWithoutOne)
{
    const std::string broken = TestTempPath("kaputt.qpr");
    std::ofstream(broken, std::ios::binary) << "kein Projekt";
    ProfileSection(GetProductKey(), "Client").WriteString("DefProject", broken.c_str());
    Start({}, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ImageWindows(Client()) == 1; }, 30000));
    QTest::qWait(20);
    EXPECT_EQ(ImageWindows(Client()), 1);
    EXPECT_EQ(Client().StartupStage(), 2) << "no template was loaded";
    EXPECT_EQ(StartupProject(), 1) << "a template asked for stays asked for";
    // Only the project's own error may show, once.
    EXPECT_LE(prompts_.Boxes().size(), 1u);
    ProfileSection(GetProductKey(), "Client").WriteString("DefProject", "vorlage.qpr");
}

TEST_F(StartupTest, AnEmptyArgumentIsReportedAndTheFollowingFilesStillOpen)
{
    // A launcher that quotes an unset variable hands over "" before the file.
    Start({"", "/fehlt/messung.dat"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Client().StartupStage() == 2; }, 30000));
    EXPECT_TRUE(prompts_.FileQuestions().empty()) << "no open dialog stands in for the empty name";
    ASSERT_EQ(prompts_.Boxes().size(), 2u);
    EXPECT_EQ(prompts_.Boxes()[0].caption, "Fehler beim Öffnen der Datei");
    EXPECT_EQ(prompts_.Boxes()[0].text, "Kein Dateiname angegeben!");
    EXPECT_EQ(prompts_.Boxes()[1].caption, "Fehler beim Öffnen der Datei");
    EXPECT_EQ(prompts_.Boxes()[1].text.rfind("/fehlt/messung.dat :", 0), 0u) << prompts_.Boxes()[1].text;
    EXPECT_EQ(ImageWindows(Client()), 0) << "files were named: no start-up image window";
}

}  // namespace ORV_UNITY_ID
