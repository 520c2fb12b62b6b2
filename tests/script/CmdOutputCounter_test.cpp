// The output counter keeps the window's text within 50,000 characters by
// dropping the oldest 5,000 at a time, whatever the size of the writes, and
// asks for a repaint about every 2,000 characters.
#include "script/CmdOutputCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace ORV_UNITY_ID {

namespace {

struct Outcome {
    int64_t length = 0;
    int64_t pumps = 0;
    int64_t firstKept = 0;  // index of the oldest character still held
};

Outcome Write(int64_t total, int64_t chunk)
{
    CmdOutputCounter counter;
    Outcome run;
    for (int64_t written = 0; written < total; written += chunk) {
        const int64_t n = std::min(chunk, total - written);
        run.length += n;
        const CmdOutputCounter::Step step = counter.Written(n, run.length);
        EXPECT_GE(step.cut, 0);
        EXPECT_LE(step.cut, run.length);
        run.length -= step.cut;
        run.firstKept += step.cut;
        run.pumps += step.pump ? 1 : 0;
    }
    return run;
}

}  // namespace

TEST(CmdOutputCounter, TextStaysWithinTheLimitWhateverTheWriteSize)
{
    for (const int64_t chunk : {1, 7, 100, 4999, 5000, 20000, 60000}) {
        const Outcome run = Write(60000, chunk);
        EXPECT_LE(run.length, CmdOutputCounter::kLimit) << chunk;
        EXPECT_GE(run.length, 40000) << chunk;
        // The newest characters are the ones kept.
        EXPECT_EQ(run.firstKept + run.length, 60000) << chunk;
        EXPECT_EQ(run.firstKept % CmdOutputCounter::kCut, 0) << chunk;
    }
}

TEST(CmdOutputCounter, RepaintsAboutEveryTwoThousandCharacters)
{
    const Outcome run = Write(100000, 10);
    // The first check comes after 2,000 characters, then every 2,000.
    EXPECT_GE(run.pumps, 45);
    EXPECT_LE(run.pumps, 55);
    EXPECT_EQ(Write(1999, 1).pumps, 0);
}

TEST(CmdOutputCounter, ClearingGivesBackTheWholeRoom)
{
    CmdOutputCounter counter;
    counter.Written(40000, 40000);
    counter.Reset();
    EXPECT_EQ(counter.Room(), 45000);
    EXPECT_EQ(counter.Written(1000, 1000).pump, false);
}

}  // namespace ORV_UNITY_ID
