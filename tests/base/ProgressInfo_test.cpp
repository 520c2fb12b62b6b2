/*
 * Checks the texts and ranges kept by ProgressInfo and the loop that drives a SteppedJob. Texts
 * are built in two stages: the total is formatted in first, and the position is filled in each
 * time the text is asked for. For the loop, ScriptJob replays a list of step results and
 * RecordingProgress notes the positions reported, so a test can compare the two.
 */
#include "base/ProgressInfo.h"
#include "base/SteppedJob.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// A reporter without a window: records what the core asks of it.
class RecordingProgress : public ProgressInfo {
public:
    int EnsureWindow() override { return 1; }
    bool IsAborted() override { return false; }
    void SetRange(int lo, int hi) override { low = lo, high = hi; }
    void SetPos(int p) override { positions.push_back(p); }
    // Turns the relative move into an absolute position, counted from the last one recorded or
    // from 0, so both kinds of update end up in positions.
    bool SetPosRel(int d) override { SetPos((positions.empty() ? 0 : positions.back()) + d); return false; }
    int low = 0, high = 0;
    std::vector<int> positions;
};

// Hands out one result per Step, with 99 standing for a step that throws. Running past the end
// throws too, so a loop that misses its stop code fails the test instead of reading outside the
// vector.
class ScriptJob : public SteppedJob {
public:
    explicit ScriptJob(std::vector<int> r) : results(std::move(r)) {}
    StepResult Step() override
    {
        if (next >= results.size())
            throw std::logic_error("stepped past the end");
        int r = results[next++];
        if (r == 99)
            throw std::runtime_error("kaputt");
        return r;
    }
    std::vector<int> results;
    size_t next = 0;
};

} // namespace

TEST(ProgressInfoFormat, TemplateLeavesOneConversionForThePosition)
{
    RecordingProgress p;
    // The first formatting turns "%%d" into "%d" and fills 12 into the plain "%d"; the remaining
    // conversion waits for the position. The return value is the length of the stored text.
    int n = p.SetTextFormat("%%d von %d Bildern ausgerichtet", 12);
    EXPECT_EQ(p.FormatText(), "%d von 12 Bildern ausgerichtet");
    EXPECT_EQ(n, static_cast<int>(p.FormatText().size()));
    EXPECT_EQ(p.FormattedText(3), "3 von 12 Bildern ausgerichtet");
    p.SetTextFormat("%%d von maximal %d Iterationen durchgeführt", 100);
    EXPECT_EQ(p.FormattedText(-7), "-7 von maximal 100 Iterationen durchgeführt");
}

TEST(ProgressInfoFormat, CountTextFormatsTheTotalAndSetsTheRange)
{
    RecordingProgress p;
    p.SetCountText("%%d von %d Bildern konvertiert", 7);
    EXPECT_EQ(p.FormatText(), "%d von 7 Bildern konvertiert");
    EXPECT_EQ(p.low, 0);
    EXPECT_EQ(p.high, 7);
    EXPECT_EQ(p.FormattedText(2), "2 von 7 Bildern konvertiert");
}

TEST(ProgressInfoFormat, SetTextStoresFormatAndRange)
{
    RecordingProgress p;
    p.SetText("Zeile %d", 5, 900);
    EXPECT_EQ(p.low, 5);
    EXPECT_EQ(p.high, 900);
    EXPECT_EQ(p.FormattedText(42), "Zeile 42");
    // A null format is stored as an empty text.
    p.SetText(nullptr, 0, 1);
    EXPECT_EQ(p.FormattedText(42), "");
}

TEST(ProgressInfoFormat, OnlyIntegerConversionsAreFilled)
{
    struct Case { const char* format; int value; const char* expected; };
    const Case cases[] = {
        {"%5d|", 42, "   42|"},
        {"%-4d|", 7, "7   |"},
        {"%03i", 5, "005"},
        {"%x", 255, "ff"},
        {"%s und %d", 1, "%s und 1"},  // no argument is read for %s
        {"100%% fertig", 0, "100% fertig"},
        {"%", 1, "%"},
        {"%d %d", 3, "3 3"},
    };
    // The one value serves every integer conversion, so "%d %d" with 3 gives "3 3"; other
    // conversions stay in the text as written.
    for (const Case& c : cases)
        EXPECT_EQ(FormatWithInt(c.format, c.value), c.expected) << c.format;
    // A huge width is bounded instead of making a huge text.
    EXPECT_LE(FormatWithInt("%999999999d", 1).size(), 256u);
}

TEST(RunJobLoop, ReportsPositionsAndEndsWithFinishCode)
{
    RecordingProgress p;
    ScriptJob job({5, 0, 7, StepFinished});
    EXPECT_EQ(RunJobLoop(job, &p), StepFinished);
    // Only positive results are reported as positions: the 0 and the finish code leave no entry.
    EXPECT_EQ(p.positions, (std::vector<int>{5, 7}));
    EXPECT_EQ(job.next, 4u);
}

TEST(RunJobLoop, StopsAtPauseAndResumes)
{
    ScriptJob job({1, StepPaused, 2, -9});
    EXPECT_EQ(RunJobLoop(job), StepPaused);
    // The pause itself has been consumed, so the second call goes on with 2 and ends at the
    // negative code, which it returns.
    EXPECT_EQ(job.next, 2u);
    EXPECT_EQ(RunJobLoop(job), -9);
}

TEST(RunJobLoop, ExceptionsReachTheCaller)
{
    ScriptJob job({1, 99});
    EXPECT_THROW((void)RunJobLoop(job), std::runtime_error);
}

}  // namespace ORV_UNITY_ID
