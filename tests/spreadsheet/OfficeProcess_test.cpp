#include "spreadsheet/OfficeProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/EnvScope.h"

namespace ORV_UNITY_ID {

namespace {

class FakeProcess : public OfficeProcess {
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments) override
    {
        ++starts;
        this->program = program;
        args = arguments;
        running = startable && !handsOver;
        endsAfterQueries = 0;
        return startable;
    }
    bool IsRunning() override
    {
        const bool was = running;
        // A start program outlives its office for a moment, then ends.
        if (endsAfterQueries > 0 && --endsAfterQueries == 0)
            running = false;
        return was;
    }
    bool WaitForExit(int) override
    {
        ++waits;
        if (endsWhenAsked)
            running = false;
        return !running;
    }
    void Kill() override
    {
        ++kills;
        running = false;
    }
    long long ProcessorTicks() override
    {
        if (working && running)
            ++ticks;
        return ticks;
    }

    std::string program;
    std::vector<std::string> args;
    bool running = false;
    bool startable = true;
    bool endsWhenAsked = true;
    int endsAfterQueries = 0;
    bool handsOver = false;  // the started program hands its start to a running office and ends
    bool working = false;    // uses processor time while it runs
    long long ticks = 0;
    int starts = 0;
    int waits = 0;
    int kills = 0;
};

// Answers after `answerAfter` attempts; never when negative; only to an
// office of start `firstAnsweringStart` or later when that is set.
class FakeLink : public OfficeLink {
public:
    bool Connect(const std::string& pipe) override
    {
        pipes.push_back(pipe);
        connected = answerAfter >= 0 && static_cast<int>(pipes.size()) > answerAfter &&
                    (!process || process->starts >= firstAnsweringStart);
        return connected;
    }
    bool IsConnected() override { return connected; }
    void Terminate() override
    {
        ++terminates;
        connected = false;
    }
    void Drop() override { connected = false; }

    std::vector<std::string> pipes;
    FakeProcess* process = nullptr;
    int firstAnsweringStart = 0;
    int answerAfter = 0;
    bool connected = false;
    int terminates = 0;
};

OfficeStartOptions Options()
{
    OfficeStartOptions o;
    o.program = "/bin/true";  // any executable stands in for the office
    o.profileDir = "/tmp/orv profile";
    o.pipeName = "orvanex-office-0-1";
    o.connectTimeoutMs = 200;
    o.retryMs = 10;
    return o;
}

using envscope::EnvScope;

}  // namespace

TEST(OfficeStart, FileUrlsArePercentEncoded)
{
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"/tmp/a b#1.xls", "file:///tmp/a%20b%231.xls"},
        {"/home/u/M\xc3\xa4rz 100%.ods", "file:///home/u/M%C3%A4rz%20100%25.ods"},
        {"/x/a?b;c", "file:///x/a%3Fb%3Bc"},
        {"/plain-name_1.0~/", "file:///plain-name_1.0~/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUrlOfPath(c.path), c.url);
}

TEST(OfficeStart, ArgumentsNameTheProfileAndThePipe)
{
    OfficeStartOptions o = Options();
    const std::vector<std::string> common = {"--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck"};
    std::vector<std::string> expected = common;
    expected.push_back("-env:UserInstallation=file:///tmp/orv%20profile");
    expected.push_back("--accept=pipe,name=orvanex-office-0-1;urp;StarOffice.ComponentContext");
    EXPECT_EQ(OfficeArguments(o), expected);
    o.headless = true;
    expected.insert(expected.begin() + 5, "--headless");
    EXPECT_EQ(OfficeArguments(o), expected);
    EXPECT_EQ(OfficePipeName().rfind("orvanex-office-", 0), 0u);
}

TEST(OfficeStart, HeadlessByTheVariableOrWithoutADisplay)
{
    const struct {
        const char* variable;
        const char* display;
        const char* wayland;
        bool headless;
    } cases[] = {
        {"1", ":0", nullptr, true},
        {nullptr, ":0", nullptr, false},
        {"0", nullptr, "wayland-0", false},
        {nullptr, nullptr, nullptr, true},
        {nullptr, "", "", true},
    };
    for (const auto& c : cases) {
        EnvScope v("ORV_OFFICE_HEADLESS", c.variable);
        EnvScope d("DISPLAY", c.display);
        EnvScope w("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(OfficeHeadlessWanted(), c.headless) << (c.variable ? c.variable : "-") << (c.display ? c.display : "-");
    }
}

TEST(OfficeConnection, StartsOnceAndConnectsAfterRetries)
{
    FakeProcess process;
    FakeLink link;
    link.answerAfter = 3;
    OfficeConnection office(process, link, Options());
    int slept = 0;
    office.sleep = [&slept](int ms) { slept += ms; };
    EXPECT_TRUE(office.Ensure());
    EXPECT_EQ(process.starts, 1);
    EXPECT_EQ(process.program, "/bin/true");
    EXPECT_EQ(link.pipes.size(), 4u);
    EXPECT_EQ(slept, 30);
    EXPECT_TRUE(office.Ensure());  // kept for the next call
    EXPECT_EQ(process.starts, 1);
    EXPECT_EQ(link.pipes.size(), 4u);
}

TEST(OfficeConnection, AnOfficeThatNeverAnswersFailsAfterTheTimeout)
{
    FakeProcess process;
    FakeLink link;
    link.answerAfter = -1;
    OfficeConnection office(process, link, Options());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(office.Ensure());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_GT(link.pipes.size(), 2u);
    EXPECT_EQ(process.kills, 1);
    EXPECT_FALSE(process.running);
}

// A first start on a busy machine: the office answers only after the
// connection time, while it keeps working; it is waited for up to the
// longer bound, an office that stands still is given up at the connection
// time, and one that works without ever answering at the longer bound.
TEST(OfficeConnection, AnOfficeStillWorkingIsWaitedForUpToTheLongerBound)
{
    const struct {
        const char* name;
        bool working;
        int answerAfter;
        bool connects;
        int leastWaitedMs;
    } cases[] = {
        {"working, answers late", true, 60, true, 400},
        {"standing still", false, 60, false, 200},
        {"working, never answers", true, -1, false, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProcess process;
        process.working = c.working;
        FakeLink link;
        link.answerAfter = c.answerAfter;
        OfficeStartOptions o = Options();
        o.busyConnectTimeoutMs = 1500;
        OfficeConnection office(process, link, o);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(office.Ensure(), c.connects);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(c.leastWaitedMs));
        EXPECT_EQ(process.starts, 1);
        EXPECT_EQ(process.running, c.connects) << "a start given up ends the office";
        if (!c.working) {
            EXPECT_LT(link.pipes.size(), 60u) << "given up at the connection time";
        }
    }
}

TEST(OfficeConnection, AMissingProgramFailsAtOnceWithoutAConnection)
{
    for (const char* program : {"", "/nonexistent/orvanex/soffice"}) {
        FakeProcess process;
        FakeLink link;
        OfficeStartOptions o = Options();
        o.program = program;
        o.connectTimeoutMs = 60000;
        OfficeConnection office(process, link, o);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(office.Ensure());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(process.starts, 0);
        EXPECT_TRUE(link.pipes.empty());
    }
}

TEST(OfficeConnection, ADeadOfficeIsStartedAgainAtTheNextCall)
{
    FakeProcess process;
    FakeLink link;
    OfficeConnection office(process, link, Options());
    ASSERT_TRUE(office.Ensure());
    process.running = false;  // killed from outside
    EXPECT_TRUE(office.Ensure());
    EXPECT_EQ(process.starts, 2);
}

TEST(OfficeConnection, ShutdownTerminatesAndKillsAnOfficeThatStays)
{
    for (bool ends : {true, false}) {
        FakeProcess process;
        process.endsWhenAsked = ends;
        FakeLink link;
        {
            OfficeConnection office(process, link, Options());
            ASSERT_TRUE(office.Ensure());
        }
        EXPECT_EQ(link.terminates, 1);
        EXPECT_EQ(process.waits, 1);
        EXPECT_EQ(process.kills, ends ? 0 : 1);
        EXPECT_FALSE(process.running);
    }
}

// An office that crashed while its start program still runs, or that ends
// during its start asking to be started again, gets a new office at once;
// an office that answers on the pipe though the started process has gone
// (a running office took the start over) is neither used nor ended.
TEST(OfficeConnection, AfterACrashOrAnEndDuringTheStartANewOfficeIsStarted)
{
    const struct {
        const char* name;
        int startProgramQueries;  // the old start program still runs for these queries
        int endsDuringStart;      // the next started office ends at once this often
        bool handedOver;          // the process ends but the pipe answers
        bool up;
        int starts;
        int kills;
    } cases[] = {
        {"crash, start program gone", 0, 0, false, true, 2, 0},
        {"crash, start program still running", 3, 0, false, true, 2, 1},
        {"restart asked for once", 0, 1, false, true, 3, 0},
        {"restart asked for three times", 0, 3, false, false, 4, 0},
        {"start taken over by another office", 0, 0, true, false, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProcess process;
        FakeLink link;
        link.process = &process;
        OfficeConnection office(process, link, Options());
        office.sleep = [](int) {};
        ASSERT_TRUE(office.Ensure());
        // The office crashes: the connection is gone, no office answers
        // before the next start.
        link.connected = false;
        link.firstAnsweringStart = 2 + c.endsDuringStart;
        process.endsAfterQueries = c.startProgramQueries;
        if (c.startProgramQueries == 0)
            process.running = false;
        int ending = c.endsDuringStart;
        office.sleep = [&](int) {
            if (ending-- > 0)
                process.running = false;
        };
        process.handsOver = c.handedOver;
        const int killsBefore = process.kills;
        EXPECT_EQ(office.Ensure(), c.up);
        EXPECT_EQ(process.starts, c.starts);
        EXPECT_EQ(process.kills - killsBefore, c.kills);
        office.Shutdown();
        EXPECT_EQ(link.terminates, c.up ? 1 : 0) << "only an office it started is asked to end";
    }
}

// A start handed to a runner (the progress dialog) is driven by its steps;
// a runner that gives up ends the office it started.
TEST(OfficeConnection, AStartHandedToARunnerCanBeGivenUp)
{
    for (const bool cancel : {false, true}) {
        FakeProcess process;
        FakeLink link;
        link.answerAfter = 3;
        OfficeConnection office(process, link, Options());
        int steps = 0;
        office.runStart = [&](OfficeConnection& c) {
            for (;;) {
                ++steps;
                if (cancel && steps == 2) {
                    c.AbandonStart();
                    return false;
                }
                const OfficeStartStep step = c.StepStart();
                if (step != OfficeStartStep::Pending)
                    return step == OfficeStartStep::Connected;
            }
        };
        EXPECT_EQ(office.Ensure(), !cancel);
        EXPECT_EQ(steps, cancel ? 2 : 4);
        EXPECT_EQ(process.running, !cancel);
        EXPECT_EQ(process.kills, cancel ? 1 : 0);
        EXPECT_EQ(office.Ready(), !cancel);
    }
}

}  // namespace ORV_UNITY_ID
