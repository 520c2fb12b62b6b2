// Programs started for the command language: status codes, the parameter
// text handed over as exactly its words (no shell), the program's directory
// and a wait that Stop ends; and EXEC through the command document.
#include "platform/QtProcessPort.h"

#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "script/CmdDocument.h"
#include "script/CmdRun.h"
#include "script/CmdSymbolTable.h"

namespace ORV_UNITY_ID {

namespace {

class ProcessTest : public testing::Test {
protected:
    ProcessTest()
    {
        dir = std::filesystem::temp_directory_path() / ("orv_process_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~ProcessTest() override { std::filesystem::remove_all(dir); }

    // A helper that writes each of its arguments on a line of args.txt in
    // its working directory.
    std::string ArgvHelper()
    {
        const std::filesystem::path path = dir / "argv.sh";
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }
    std::vector<std::string> WrittenArgs()
    {
        std::ifstream in(dir / "args.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    QtProcessPort port;
    std::filesystem::path dir;
    std::function<bool()> wait = [] { return true; };
};

TEST_F(ProcessTest, StatusOfTrueMissingAndNotExecutable)
{
    CmdProgramStart start;
    start.program = "/bin/true";
    start.flags = 0x08;
    EXPECT_EQ(port.Start(start, wait), CMD_PROGRAM_OK);
    start.program = (dir / "missing").string();
    EXPECT_EQ(port.Start(start, wait), CMD_PROGRAM_MISSING);
    const std::filesystem::path plain = dir / "plain.txt";
    std::ofstream(plain) << "text";
    start.program = plain.string();
    EXPECT_EQ(port.Start(start, wait), CMD_PROGRAM_NOT_ALLOWED);
    start.program = dir.string();
    EXPECT_EQ(port.Start(start, wait), CMD_PROGRAM_NOT_ALLOWED);
}

TEST_F(ProcessTest, ParameterTextReachesTheProgramAsItsWords)
{
    CmdProgramStart start;
    start.program = ArgvHelper();
    start.parameters = "a \"b c\" ; | $(id) * `x` >out";
    start.flags = 0x08 | 0x02;
    ASSERT_EQ(port.Start(start, wait), CMD_PROGRAM_OK);
    EXPECT_EQ(WrittenArgs(), (std::vector<std::string>{"a", "b c", ";", "|", "$(id)", "*", "`x`", ">out"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST_F(ProcessTest, StopEndsTheWaitForAProgramThatRunsOn)
{
    CmdProgramStart start;
    start.program = "/bin/sleep";
    start.parameters = "0.3";
    start.flags = 0x08;
    int asked = 0;
    EXPECT_EQ(port.Start(start, [&] { return ++asked < 3; }), CMD_PROGRAM_OK);
    EXPECT_EQ(asked, 3);
    // The program runs on; when it ends, its process object deletes itself
    // in the event loop (the leak check at exit would find it otherwise).
    QTest::qWait(1500);
}

// Answers nothing and pumps nothing.
class QuietPort : public CmdWindowPort {
public:
    std::string text;
    void WriteText(const std::string& t) override { text += t; }
};

// A client whose runs reach the process port alone.
class ProgramClient : public CmdClient {
public:
    explicit ProgramClient(CmdProcessPort& programs) : programs_(programs) {}
    CmdPorts ScriptPorts() override
    {
        CmdPorts ports;
        ports.programs = &programs_;
        return ports;
    }

private:
    CmdProcessPort& programs_;
};

TEST_F(ProcessTest, ExecStartsTheProgramThroughTheDocument)
{
    QuietPort window;
    ProgramClient client(port);
    CmdDocument document(window);
    document.SetClient(&client);
    ASSERT_EQ(CmdRunText("VAR QA", nullptr, nullptr, false), 0);
    const std::string program = ArgvHelper();
    EXPECT_EQ(document.RunText("QA = EXEC(\"" + program + "\", 5, 10, \"x \"\"y z\"\"\")", false), kCmdRunEnded)
        << window.text;
    EXPECT_EQ(WrittenArgs(), (std::vector<std::string>{"x", "y z"}));
    EXPECT_EQ(document.RunText("QA = EXEC(\"" + (dir / "none").string() + "\", 3, 8)", false), kCmdRunEnded);
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    EXPECT_EQ(*CmdSymbolTable::Global().Row(CmdSymbolLookup("QA", s.uis, s.uie)).value.OwnNumber(), 2);
    CmdClearAll();
}

}  // namespace

}  // namespace ORV_UNITY_ID
