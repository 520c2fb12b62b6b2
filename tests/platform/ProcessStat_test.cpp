// The office's process group is measured while processes start and end
// beside it, inside the group and out of it: a process that ends while it
// is read counts as gone, nothing throws, and the group's count holds.
#include "platform/ProcessStat.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace ORV_UNITY_ID {

namespace {

constexpr int kShortChildren = 1000;

// Starts and ends n short processes, one after the other.
void StartAndEndShortChildren(int n)
{
    char program[] = "/bin/true";
    char* const arguments[] = {program, nullptr};
    for (int i = 0; i < n; ++i) {
        pid_t child = 0;
        if (::posix_spawn(&child, program, nullptr, nullptr, arguments, environ) == 0)
            ::waitpid(child, nullptr, 0);
    }
}

// A stand-in for the office: the leader of a process group of its own
// with one helper that sleeps in the group, and which starts and ends
// kShortChildren short processes in the group, then writes a byte into
// done and waits to be killed.
pid_t StartBusyGroup(int done)
{
    const pid_t leader = ::fork();
    if (leader != 0)
        return leader;
    ::setpgid(0, 0);
    if (::fork() == 0) {
        for (;;)
            ::pause();
    }
    StartAndEndShortChildren(kShortChildren);
    const char byte = 1;
    (void)!::write(done, &byte, 1);
    for (;;)
        ::pause();
}

}  // namespace

// The measure runs over and over while the group's leader starts and ends
// 1,000 short children and the test program another 1,000 beside it: it
// never throws, always finds the leader and its helper (and at most the
// one short child alive at that moment), and the group's memory is read.
TEST(ProcessStat, AGroupIsMeasuredWhileProcessesStartAndEndBesideIt)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t group = StartBusyGroup(pipeEnds[1]);
    ASSERT_GT(group, 0);
    ::close(pipeEnds[1]);
    // Until the leader is in its group, the group has no processes.
    for (int i = 0; i < 1000 && ::getpgid(group) != group; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<bool> besideDone{false};
    std::thread beside([&] {
        StartAndEndShortChildren(kShortChildren);
        besideDone = true;
    });
    int measures = 0;
    int wrongCounts = 0;
    std::string thrown;
    bool groupDone = false;
    while (!groupDone || !besideDone) {
        try {
            const ProcessGroupUsage usage = MeasureProcessGroup(group);
            ++measures;
            // The helper may not have started yet at the very first looks.
            if (usage.processes < 1 || usage.processes > 3 || usage.ticks < 0 || usage.residentBytes == 0)
                ++wrongCounts;
        } catch (const std::exception& e) {
            thrown = e.what();
            break;
        }
        char byte = 0;
        if (!groupDone) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(pipeEnds[0], &ready);
            timeval now{0, 0};
            groupDone = ::select(pipeEnds[0] + 1, &ready, nullptr, nullptr, &now) > 0 &&
                        ::read(pipeEnds[0], &byte, 1) >= 0;
        }
    }
    const ProcessGroupUsage settled = MeasureProcessGroup(group);
    ::kill(-group, SIGKILL);
    ::waitpid(group, nullptr, 0);
    beside.join();
    ::close(pipeEnds[0]);
    EXPECT_EQ(thrown, "");
    EXPECT_EQ(wrongCounts, 0) << "of " << measures << " measures";
    EXPECT_EQ(settled.processes, 2) << "the leader and its helper";
    EXPECT_GT(measures, 10);
    // An ended group has nothing left to measure.
    for (int i = 0; i < 100 && MeasureProcessGroup(group).processes > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(MeasureProcessGroup(group).processes, 0);
    EXPECT_EQ(MeasureProcessGroup(group).ticks, -1);
}

// A single process: its state, its group and its memory; a process that
// has ended and been reaped reads as gone.
TEST(ProcessStat, AProcessThatHasEndedReadsAsGone)
{
    ProcessStat self;
    ASSERT_TRUE(ReadProcessStat(::getpid(), self));
    EXPECT_EQ(self.group, ::getpgrp());
    EXPECT_EQ(self.parent, ::getppid());
    EXPECT_GT(self.residentBytes, 0u);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    ProcessStat gone;
    EXPECT_FALSE(ReadProcessStat(child, gone));
    EXPECT_FALSE(ReadProcessStat(0, gone));
}

}  // namespace ORV_UNITY_ID
