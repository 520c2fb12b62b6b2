#include "platform/QtOfficeProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/ProcFiles.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

TEST(QtOfficeProcess, AMissingProgramDoesNotStart)
{
    QtOfficeProcess p;
    EXPECT_FALSE(p.Start("/nonexistent/orvanex/soffice", {}));
    EXPECT_FALSE(p.IsRunning());
    EXPECT_TRUE(p.WaitForExit(0));
}

TEST(QtOfficeProcess, KillEndsTheProcessAndWhatItStarted)
{
    QtOfficeProcess p;
    // A shell that starts a child and waits, as the office's start script
    // does; it names its child in a file.
    const std::string file = TestTempPath("office_child");
    ASSERT_TRUE(p.Start("/bin/sh", {"-c", "sleep 60 & echo $! > '" + file + "'; wait"}));
    EXPECT_TRUE(p.IsRunning());
    ASSERT_GT(p.Pid(), 0);
    std::string child;
    for (int i = 0; i < 500 && child.empty(); ++i) {
        std::ifstream in(file);
        std::getline(in, child);
        if (child.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(child.empty());
    EXPECT_FALSE(p.WaitForExit(50));
    p.Kill();
    EXPECT_FALSE(p.IsRunning());
    // The child is gone or a zombie waiting to be reaped: it runs no more.
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        // Read plainly: the command name may hold blanks, and the process
        // may go between the open and the read.
        const char state = procfiles::StateOf("/proc/" + child + "/stat");
        ended = state == '\0' || state == 'Z';
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended);
}

TEST(QtOfficeProcess, AProcessThatEndsIsSeenAsEnded)
{
    QtOfficeProcess p;
    ASSERT_TRUE(p.Start("/bin/true", {}));
    EXPECT_TRUE(p.WaitForExit(5000));
    EXPECT_FALSE(p.IsRunning());
}

}  // namespace ORV_UNITY_ID
