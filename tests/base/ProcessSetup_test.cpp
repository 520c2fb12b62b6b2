#include "base/ProcessSetup.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ORV_UNITY_ID {

namespace {

// Runs in a forked child: closes the standard descriptors named by mask
// (bit 0 for fd 0, ...), calls KeepStdFdsOpen and checks the result. The exit
// code says which check failed (0: all passed).
int ChildCheck(int mask)
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (mask & (1 << fd))
            close(fd);
    }
    KeepStdFdsOpen();
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1)
            return 10 + fd;
    }
    // A descriptor that was closed now reads or writes /dev/null.
    if (mask & 1) {
        char c;
        if (read(0, &c, 1) != 0)
            return 20;
    }
    for (int fd = 1; fd <= 2; ++fd) {
        if ((mask & (1 << fd)) && write(fd, "x", 1) != 1)
            return 20 + fd;
    }
    // The next file opened gets a descriptor above the standard ones.
    const int next = open("/dev/null", O_RDONLY);
    if (next < 3)
        return 30;
    close(next);
    return 0;
}

}  // namespace

TEST(ProcessSetup, KeepStdFdsOpenTakesEveryClosedStandardDescriptor)
{
    // Every combination of closed descriptors, from none to all three.
    for (int mask = 0; mask < 8; ++mask) {
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0)
            _exit(ChildCheck(mask));
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "mask " << mask;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "mask " << mask;
    }
}

}  // namespace ORV_UNITY_ID
