// Programs, pipes and command files a command file reaches in the real
// client: EXEC starts programs by their path (or through PATH in mode 4),
// waits for their end with flag 0x08 (until they wait for input with 0x04)
// and starts them in their own folder with 0x02, answers 0 or the system's
// error code (2 for a missing program); the text built-ins write to and ask
// a pipe that a local server of the test serves, a no-wait question answers
// 0 at once, and the pipe chooser lists the user's pipes; a command file
// named by EXEC or TOOLBUTTON that is not found is looked for in the run
// dialog.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLocalSocket>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandPrograms.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "script/CmdSymbolTable.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "support/ModalDriver.h"
#include "support/PipeServer.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/IdxListBox.h"
#include "ui/ListSelDialog.h"

namespace ORV_UNITY_ID {

namespace {

using pipe_server::Frame;
using pipe_server::PipeServer;
using pipe_server::ServerPlan;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProgramStarts : public CommandProgramTest {
protected:
    void TearDown() override { CmdClearAll(); }

    // The command file is named on the command line (the client's road for
    // command files it is given).
    void RunPath(const std::string& path, const std::string&) override { Client().RunCommandFile(path); }
    // A pipe name of this test process (tests run side by side).
    static std::string PipeName(const char* name)
    {
        return std::string(name) + "_" + std::to_string(::getpid());
    }
};

TEST_F(ProgramStarts, ExecStartsProgramsAndAnswersTheSystemsCode)
{
    struct ExecCase {
        const char* what;
        std::string call;
        const char* answer;
    };
    const std::string missing = TestTempPath("kein-programm");
    const ExecCase cases[] = {
        {"a program waited for", "EXEC(\"/bin/true\", 3, 8)", "0;"},
        {"mode 5, waited for", "EXEC(\"/bin/true\", 5, 8)", "0;"},
        {"not waited for", "EXEC(\"/bin/true\", 3)", "0;"},
        {"waited for until ready for input", "EXEC(\"/bin/sleep\", 5, 4, \"1\")", "0;"},
        {"found through PATH", "EXEC(\"true\", 4, 8)", "0;"},
        {"a missing program", "EXEC(\"" + missing + "\", 3, 8)", "2;"},
        {"a missing program, mode 5", "EXEC(\"" + missing + "\", 5)", "2;"},
    };
    for (const ExecCase& c : cases)
        EXPECT_EQ(RunFile("@PRINT(FORMAT(\"%g;\", " + c.call + "))\n"), c.answer) << c.what;
    EXPECT_TRUE(prompts_.Boxes().empty());
}

TEST_F(ProgramStarts, ExecWaitsForAProgramThatWritesAFileInItsFolder)
{
    // A script that takes its time, then writes where it was started: with
    // 0x02 its own folder, so the file is there when EXEC answers.
    const std::filesystem::path folder = TestTempPath("werkzeug");
    std::filesystem::create_directories(folder);
    const std::string script = (folder / "schreib.sh").string();
    std::ofstream(script) << "#!/bin/sh\nsleep 0.3\necho fertig $1 > ergebnis.txt\n";
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    const std::string result = (folder / "ergebnis.txt").string();
    EXPECT_EQ(RunFile("@PRINT(FORMAT(\"%g;\", EXEC(\"" + script + "\", 5, 10, \"Lauf1\")))\n"), "0;");
    EXPECT_EQ(ReadAll(result), "fertig Lauf1\n");
}

TEST_F(ProgramStarts, PipesAreWrittenAndAskedThroughTheLocalSockets)
{
    const std::string folder = QDir::tempPath().toStdString() + "/";
    {
        // A text written to the pipe arrives as one message.
        const std::string name = PipeName("orv_schreib");
        PipeServer server(QString::fromStdString(folder + name), ServerPlan{});
        ASSERT_TRUE(server.Listening());
        EXPECT_EQ(RunFile("@PRINT(FORMAT(\"%g;\", \"Messwert 42\".SAVEAS(\"\\\\.\\pipe\\" + name + "\")))\n"), "1;");
        EXPECT_EQ(server.Question(), "Messwert 42");
    }
    {
        // A question with two replies: both, one line each.
        const std::string name = PipeName("orv_frage");
        ServerPlan plan;
        plan.sends = {Frame("Temperatur 21.5"), Frame("Druck 1013")};
        PipeServer server(QString::fromStdString(folder + name), plan);
        ASSERT_TRUE(server.Listening());
        EXPECT_EQ(RunFile("@VAR QN\n@VAR QS\n"
                          "@QN = QS.OPENTXT(\"\\\\.\\pipe\\" + name + ":Werte?\", 0, 2)\n"
                          "@PRINT(FORMAT(\"%g;%s;\", QN, QS))\n"),
                  "2;Temperatur 21.5Druck 1013;");
        EXPECT_EQ(server.Question(), "Werte?");
    }
    {
        // A no-wait question whose server has not answered yet: 0 at once,
        // without a box.
        const std::string name = PipeName("orv_still");
        PipeServer server(QString::fromStdString(folder + name), ServerPlan{});
        ASSERT_TRUE(server.Listening());
        EXPECT_EQ(RunFile("@VAR QM\n@VAR QT\n"
                          "@QM = QT.OPENTXT(\"\\\\.\\pipe\\" + name + ":Status?\", 0, -1)\n"
                          "@PRINT(FORMAT(\"%g;%s;\", QM, QT))\n"),
                  "0;;");
        EXPECT_EQ(server.Question(), "Status?");
    }
    EXPECT_TRUE(prompts_.Boxes().empty());
}

TEST_F(ProgramStarts, APipeIsChosenFromTheListOfTheLocalPipes)
{
    // The chooser lists the user's pipes of the local pipe folder; the one
    // chosen comes back by its name.
    const std::string name = PipeName("orv_geraet");
    ServerPlan plan;
    plan.readQuestion = false;
    plan.closeAfterSending = true;
    PipeServer server(QString::fromStdString(QDir::tempPath().toStdString() + "/" + name), plan);
    ASSERT_TRUE(server.Listening());
    ModalDriver driver;
    std::string caption, prompt;
    bool listed = false;
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        prompt = CtrlText(FindCtrl(d, IDC_LISTSEL_PROMPT));
        auto* list = FindCtrlAs<IdxListBox>(d, IDC_LISTSEL_LIST);
        for (int row = 0; list && row < list->count(); ++row)
            if (FromQ(list->item(row)->text()) == name) {
                list->setCurrentRow(row);
                listed = true;
            }
        ModalDriver::ClickCtrl(d, IDOK);
    });
    EXPECT_EQ(RunFile("@PRINT(FORMAT(\"%s;\", OPENDLG(\"\\\\.\\pipe\\\", \"Messgerät wählen\", 1)))\n"), name + ";");
    EXPECT_TRUE(listed);
    EXPECT_EQ(caption, "Messgerät wählen");
    EXPECT_EQ(prompt, "Pipe auswählen:");
    EXPECT_FALSE(driver.TimedOut());
    // Nothing connected to the server: a connection lets it go.
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name));
    socket.waitForConnected(5000);
}

TEST_F(ProgramStarts, ACommandFileThatExecOrAButtonNamesIsLookedForInTheRunDialog)
{
    const std::string missing = TestTempPath("fehlt");
    struct SearchCase {
        const char* what;
        std::string call;
        const char* answer;
    };
    const SearchCase cases[] = {
        {"EXEC", "EXEC(\"" + missing + "\")", "1;"},
        {"TOOLBUTTON", "TOOLBUTTON(1, \"Knopf\", \"" + missing + ".qcm\", 1)", "0;"},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        prompts_.QueueFiles({});
        const size_t asked = prompts_.FileQuestions().size();
        EXPECT_EQ(RunFile("@PRINT(FORMAT(\"%g;\", " + c.call + "))\n"), c.answer);
        ASSERT_EQ(prompts_.FileQuestions().size(), asked + 1);
        EXPECT_EQ(prompts_.FileQuestions().back().question.caption, "Befehldatei ausführen (*.qcm)");
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
