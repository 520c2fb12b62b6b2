// Programs started for the command language: status codes, the parameter
// text handed over as exactly its words (no shell), the program's directory
// and a wait that Stop ends; and EXEC through the command document, whose
// started programs get no descriptor of the program but 0-2.
#include "platform/QtProcessPort.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>
#include <set>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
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

// The descriptors a program started from a command file finds open, as
// listed by ls in the started program: each number but the lister's own
// look at its descriptor folder.
std::set<int> ListedDescriptors(const std::filesystem::path& listing)
{
    std::ifstream in(listing);
    std::set<int> open;
    for (std::string line; std::getline(in, line);) {
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        const size_t start = line.rfind(' ', arrow - 1) + 1;
        const int fd = std::atoi(line.substr(start, arrow - start).c_str());
        const std::string target = line.substr(arrow + 4);
        const bool lister = target.rfind("/proc/", 0) == 0 && target.size() > 3 &&
                            target.compare(target.size() - 3, 3, "/fd") == 0;
        if (!lister)
            open.insert(fd);
    }
    return open;
}

TEST_F(ProcessTest, AProgramStartedByExecGetsNoDescriptorOfTheProgram)
{
    // A file the program holds open, as a document or a log would be; the
    // command file being run is open too.
    const int held = ::open((dir / "held.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(held, 3);
    QuietPort window;
    ProgramClient client(port);
    CmdDocument document(window);
    document.SetClient(&client);
    ASSERT_EQ(CmdRunText("VAR QA", nullptr, nullptr, false), 0);
    struct Road {
        const char* name;
        int flags;
    };
    for (const Road road : {Road{"detached", 0}, Road{"waited for", 8}}) {
        SCOPED_TRACE(road.name);
        const std::filesystem::path listing = dir / (std::string("fds_") + std::to_string(road.flags) + ".txt");
        const std::filesystem::path script = dir / "list.cmd";
        std::ofstream(script) << "QA = EXEC(\"/bin/sh\", 5, " << road.flags
                              << ", \"-c \"\"ls -l /proc/self/fd > " << listing.string() << ".part && mv "
                              << listing.string() << ".part " << listing.string() << "\"\"\")\n";
        ASSERT_EQ(CmdRunText("QA = -1", nullptr, nullptr, false), 0);
        ASSERT_FALSE(document.RunFile(script.string(), true)) << window.text;
        const CmdSections& s = CmdSymbolTable::Global().Sections();
        EXPECT_EQ(*CmdSymbolTable::Global().Row(CmdSymbolLookup("QA", s.uis, s.uie)).value.OwnNumber(), 0)
            << window.text;
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(listing); }, 60000));
        EXPECT_EQ(ListedDescriptors(listing), (std::set<int>{0, 1, 2}));
    }
    ::close(held);
    CmdClearAll();
}

}  // namespace

}  // namespace ORV_UNITY_ID
