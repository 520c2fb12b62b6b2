// The chunked loops over the team: every index done once on any number of
// threads, the side work run once on one member beside the chunks with its
// own loops on that member alone, and an offer no loop took run by Settle.
#include "base/ParallelChunks.h"

#include <gtest/gtest.h>

#include "support/OmpThreads.h"

#include <omp.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <stdexcept>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

using Threads = OmpThreads;

struct ChunkCase {
    int threads;
    bool parallel;
    bool side;
};

class ChunkCases : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkCases, EveryIndexOnceAndTheSideOnceBesideThem)
{
    const ChunkCase c = GetParam();
    Threads t(c.threads);
    constexpr int64_t kCount = 997;
    std::vector<std::atomic<int>> done(kCount);
    std::atomic<int> sideRuns{0};
    int sideLoopThreads = 0;
    bool sideInTeam = false;
    SideWork side([&] {
        ++sideRuns;
        sideInTeam = omp_in_parallel();
        // A loop of the side work stays on its member.
#pragma omp parallel
        {
#pragma omp single
            sideLoopThreads = omp_get_num_threads();
        }
    });
    const uint64_t sum = ForChunks(kCount, c.parallel, [&](int64_t i) {
        ++done[size_t(i)];
        return i;
    });
    EXPECT_EQ(sum, uint64_t(kCount * (kCount - 1) / 2));
    for (int64_t i = 0; i < kCount; ++i)
        ASSERT_EQ(done[size_t(i)].load(), 1) << i;
    // The loop took the offer: it ran in the team, once, and Settle does
    // not run it again.
    EXPECT_TRUE(side.Ran());
    side.Settle();
    EXPECT_EQ(sideRuns.load(), 1);
    EXPECT_EQ(sideInTeam, c.threads > 1);
    EXPECT_EQ(sideLoopThreads, 1);
    // A second loop finds no offer and runs as it would on its own.
    bool inTeam = false;
    ForChunks(4, false, [&](int64_t) { inTeam = inTeam || omp_in_parallel(); });
    EXPECT_FALSE(inTeam);
}

INSTANTIATE_TEST_SUITE_P(Teams, ChunkCases,
                         ::testing::Values(ChunkCase{1, true, true}, ChunkCase{2, true, true},
                                           ChunkCase{4, true, true}, ChunkCase{4, false, true}),
                         [](const ::testing::TestParamInfo<ChunkCase>& i) {
                             return std::to_string(i.param.threads) + (i.param.parallel ? "_parallel" : "_small");
                         });

// Every slot a loop hands out lies below ChunkSlots() and belongs to one
// member at a time, on a team and on a side work's member alike: shares
// kept per slot then add up to what one thread counts.
TEST_P(ChunkCases, SlotsBelowTheirCountAndHeldByOneMemberAtATime)
{
    const ChunkCase c = GetParam();
    Threads t(c.threads);
    constexpr int64_t kCount = 613;
    auto countInSlots = [&](bool& ok) {
        const int slots = ChunkSlots();
        std::vector<std::atomic<int>> busy(size_t(slots > 0 ? slots : 1));
        std::vector<uint64_t> shares(busy.size(), 0);
        ForSlotChunks(kCount, c.parallel, [&](int64_t i, int slot) {
            if (slot < 0 || slot >= slots || busy[size_t(slot)].fetch_add(1) != 0) {
                ok = false;
                return;
            }
            shares[size_t(slot)] += uint64_t(i) * uint64_t(i);
            busy[size_t(slot)].fetch_sub(1);
        });
        uint64_t sum = 0;
        for (uint64_t s : shares)
            sum += s;
        return sum;
    };
    uint64_t expected = 0;
    for (int64_t i = 0; i < kCount; ++i)
        expected += uint64_t(i) * uint64_t(i);
    bool ok = true;
    EXPECT_EQ(countInSlots(ok), expected);
    bool sideOk = true;
    uint64_t sideSum = 0;
    SideWork side([&] { sideSum = countInSlots(sideOk); });
    ForChunks(64, c.parallel, [](int64_t) {});
    side.Settle();
    EXPECT_EQ(sideSum, expected);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sideOk);
}

// The processors the calling thread may run on, in order.
std::vector<int> OwnCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                cpus.push_back(c);
    return cpus;
}

// A team with a member for each processor the caller may run on (or more)
// runs each member's chunks on the processor of its slot among the
// caller's (the caller on the first); the members of a smaller team, also
// after a larger one, run where the caller may. After any loop the caller
// may run anywhere it could before. The members of a kept team run with
// short turns, and the caller gets its own turn back after the loop (where
// the system keeps a thread's turn).
TEST(ParallelChunks, FullTeamsKeepMembersToProcessorsAndTheCallerGetsItsSetBack)
{
    const std::vector<int> before = OwnCpus();
    ASSERT_FALSE(before.empty());
    const int n = int(before.size());
    bool turns = false;
    std::thread([&] { turns = SetThreadTurnNs(MemberCpus::kTurnNs) && ThreadTurnNs() == MemberCpus::kTurnNs; })
        .join();
    const int64_t ownTurn = ThreadTurnNs();
    for (const int threads : {n, n + 1, 1, 2, 3, n - 1, n}) {
        for (const bool parallel : {true, false}) {
            if (threads < 1)
                continue;
            Threads t(threads);
            std::mutex lock;
            std::vector<std::set<int>> seen(static_cast<size_t>(ChunkSlots()));
            std::vector<std::vector<int>> allowed(seen.size());
            std::vector<int64_t> turn(seen.size(), -2);
            ForSlotChunks(200, parallel, [&](int64_t, int slot) {
                const int cpu = sched_getcpu();
                std::vector<int> own = OwnCpus();
                const int64_t memberTurn = ThreadTurnNs();
                std::lock_guard<std::mutex> hold(lock);
                seen[size_t(slot)].insert(cpu);
                allowed[size_t(slot)] = std::move(own);
                turn[size_t(slot)] = memberTurn;
            });
            const std::string name = std::to_string(threads) + (parallel ? " parallel" : " small");
            EXPECT_EQ(OwnCpus(), before) << name;
            EXPECT_EQ(ThreadTurnNs(), ownTurn) << name;
            const bool kept = parallel && threads >= n && n >= 2;
            std::set<int> used;
            size_t members = 0;
            for (size_t slot = 0; slot < seen.size(); ++slot) {
                if (seen[slot].empty())
                    continue;
                ++members;
                if (!kept) {
                    EXPECT_EQ(allowed[slot], before) << name << ", slot " << slot;
                    continue;
                }
                const int cpu = before[slot % before.size()];
                if (turns) {
                    EXPECT_EQ(turn[slot], int64_t(MemberCpus::kTurnNs)) << name << ", slot " << slot;
                }
                EXPECT_EQ(seen[slot], std::set<int>{cpu}) << name << ", slot " << slot;
                EXPECT_EQ(allowed[slot], std::vector<int>{cpu}) << name << ", slot " << slot;
                used.insert(cpu);
            }
            if (kept && threads == n) {
                EXPECT_EQ(used.size(), members) << name;
            }
        }
    }
}

// A side work's chunked loop is joined by the loop's other members once
// their chunks are done: every index once, the sum whole, more than one
// thread at it, and the loop over before the side work goes on. A chunk
// waits (boundedly) for a second thread, so a loop left to its one member
// fails here instead of passing by luck.
TEST(ParallelChunks, SideLoopsAreFinishedByTheWholeTeam)
{
    Threads t(4);
    constexpr int64_t kCount = 301;
    std::vector<std::atomic<int>> done(kCount);
    std::mutex lock;
    std::set<std::thread::id> ids;
    uint64_t sum = 0;
    bool loopOver = false;
    // Chunk 0 waits for a second thread to take a chunk.
    SideWork side([&] {
        sum = ForChunks(kCount, true, [&](int64_t i) {
            ++done[size_t(i)];
            {
                std::lock_guard<std::mutex> hold(lock);
                ids.insert(std::this_thread::get_id());
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            for (bool first = i == 0; first;) {
                {
                    std::lock_guard<std::mutex> hold(lock);
                    if (ids.size() > 1)
                        break;
                }
                if (std::chrono::steady_clock::now() > until)
                    break;
                std::this_thread::yield();
            }
            return i;
        });
        loopOver = true;
        for (int64_t i = 0; i < kCount; ++i)
            loopOver = loopOver && done[size_t(i)].load() == 1;
    });
    ForChunks(8, true, [](int64_t) {});
    side.Settle();
    EXPECT_EQ(sum, uint64_t(kCount * (kCount - 1) / 2));
    EXPECT_TRUE(loopOver);
    EXPECT_GT(ids.size(), 1u);
}

// An empty loop leaves the offer; Settle then runs the work on this thread
// and rethrows what it threw; an offer made beside another is not taken.
TEST(ParallelChunks, OfferNoLoopTookIsSettledHereWithItsFailure)
{
    Threads t(4);
    int runs = 0;
    SideWork side([&] {
        ++runs;
        throw std::runtime_error("read");
    });
    ForChunks(0, true, [](int64_t) {});
    EXPECT_FALSE(side.Ran());
    EXPECT_THROW(side.Settle(), std::runtime_error);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(side.Ran());

    int outer = 0, inner = 0;
    SideWork first([&] { ++outer; });
    SideWork second([&] { ++inner; });
    ForChunks(8, true, [](int64_t) {});
    EXPECT_EQ(outer, 1);
    second.Settle();
    EXPECT_EQ(inner, 1);
    first.Settle();
    EXPECT_EQ(outer, 1);
}

// A throwing side work inside a loop does not end the loop's other chunks;
// Settle hands the failure on.
TEST(ParallelChunks, FailureOfTheSideInALoopIsRethrownBySettle)
{
    Threads t(3);
    SideWork side([] { throw std::runtime_error("read"); });
    std::atomic<int> chunks{0};
    ForChunks(50, true, [&](int64_t) { ++chunks; });
    EXPECT_EQ(chunks.load(), 50);
    EXPECT_TRUE(side.Ran());
    EXPECT_THROW(side.Settle(), std::runtime_error);
}

} // namespace

}  // namespace ORV_UNITY_ID
