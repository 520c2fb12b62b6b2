// Flag 0x04 of a program start: the port waits until the started program is
// ready for input (it sleeps without using the processor), so a program that
// first works and then waits has done its work when the start returns; Stop
// ends the wait while the program still works.
#include "platform/QtProcessPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace ORV_UNITY_ID {

namespace {

class ProcessIdle : public testing::Test {
protected:
    ProcessIdle()
    {
        dir = std::filesystem::temp_directory_path() / ("orv_idle_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~ProcessIdle() override { std::filesystem::remove_all(dir); }

    // A shell that counts to n, writes "ready" into the marker file and
    // then waits for a second (as a program waits for input).
    CmdProgramStart Worker(int n, const std::string& marker) const
    {
        CmdProgramStart start;
        start.program = "/bin/sh";
        start.parameters = "-c \"i=0; while [ $i -lt " + std::to_string(n) +
                           " ]; do i=$((i+1)); done; echo ready > '" + marker + "'; exec sleep 1\"";
        return start;
    }

    QtProcessPort port;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(ProcessIdle, TheStartReturnsOnceTheProgramWaits)
{
    CmdProgramStart start = Worker(200000, (dir / "ready.txt").string());
    start.flags = 0x04;
    int looks = 0;
    EXPECT_EQ(port.Start(start,
                         [&looks] {
                             ++looks;
                             return true;
                         }),
              CMD_PROGRAM_OK);
    EXPECT_TRUE(std::filesystem::exists(dir / "ready.txt")) << "the work was done before the start returned";
    EXPECT_GT(looks, 0);
}

TEST_F(ProcessIdle, StopEndsTheWaitWhileTheProgramStillWorks)
{
    CmdProgramStart start = Worker(400000, "/dev/null");
    start.flags = 0x04;
    int looks = 0;
    EXPECT_EQ(port.Start(start,
                         [&looks] {
                             ++looks;
                             return false;
                         }),
              CMD_PROGRAM_OK);
    EXPECT_EQ(looks, 1);
}

TEST_F(ProcessIdle, AProgramThatEndsEndsTheWait)
{
    CmdProgramStart start;
    start.program = "/bin/true";
    start.flags = 0x04;
    EXPECT_EQ(port.Start(start, [] { return true; }), CMD_PROGRAM_OK);
    start.program = (dir / "missing").string();
    EXPECT_EQ(port.Start(start, [] { return true; }), CMD_PROGRAM_MISSING);
}

}  // namespace ORV_UNITY_ID
