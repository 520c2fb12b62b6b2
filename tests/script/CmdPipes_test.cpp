// Named pipes on a scripted port: pipe names, completing a proposal to the
// pipe folder, splitting a question at its wait mark and colon, reads of at
// most 200 bytes, the busy wait and the texts of each failure.
#include "script/CmdPipes.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "script/CmdFileArgs.h"

namespace ORV_UNITY_ID {

namespace {

// One step of a scripted connection's reads.
struct Step {
    CmdPipeConnection::ReadResult result;
    std::string bytes;
};

// The port owns the script and a connection only refers to it, so a test can read what was written
// and asked however short the connection's life was.
struct Script {
    std::deque<Step> reads;
    std::vector<std::string> written;
    std::vector<size_t> asked;  // the max of each read
    std::vector<int> waits;     // the waitMs of each read
    bool writeFails = false;
};

class ScriptedConnection : public CmdPipeConnection {
public:
    explicit ScriptedConnection(Script& s) : script(s) {}
    bool WriteMessage(const std::string& text) override
    {
        script.written.push_back(text);
        return !script.writeFails;
    }
    ReadResult Read(size_t max, std::string& out, int waitMs) override
    {
        script.asked.push_back(max);
        script.waits.push_back(waitMs);
        // An exhausted script reads as a failure, so code that reads more often than planned gets
        // an error instead of running on.
        if (script.reads.empty())
            return ReadResult::Failed;
        Step step = script.reads.front();
        script.reads.pop_front();
        out += step.bytes.substr(0, max);
        return step.result;
    }
    Script& script;
};

class ScriptedPort : public CmdPipePort {
public:
    Script script;
    std::vector<OpenResult> opens;  // answers of the first Open calls, then Opened
    std::vector<std::string> names;

    OpenResult Open(const std::string& name, std::unique_ptr<CmdPipeConnection>& connection) override
    {
        // The name goes in first, so the list's length is the number of this call, counted from 1,
        // and picks the answer: with opens {Busy, Busy} the third call finds none left and opens.
        // Clearing names starts the answers over.
        names.push_back(name);
        OpenResult r = OpenResult::Opened;
        if (names.size() <= opens.size())
            r = opens[names.size() - 1];
        if (r == OpenResult::Opened)
            connection = std::make_unique<ScriptedConnection>(script);
        return r;
    }
    void List(std::string& text) override { text += "eins\nzwei\n"; }
};

// Records the errors and counts the waits. The functions handed out by Make capture this, so the
// Host has to outlive the CmdPipeHost.
struct Host {
    std::vector<std::string> errors;
    int waits = 0;
    int stopAfter = 1000;
    CmdPipeHost Make()
    {
        CmdPipeHost h;
        h.fileError = [this](const std::string& n, const std::string& t) { errors.push_back(n + "|" + t); };
        // Says no on call number stopAfter: with 2 the first call counts to 1 and goes on, the
        // second stops. The default of 1000 puts an end to a wait that nothing else ends.
        h.keepWaiting = [this] { return ++waits < stopAfter; };
        return h;
    }
};

using R = CmdPipeConnection::ReadResult;

// A pipe on another machine is a pipe name without a local part. Case is ignored in the word pipe
// but kept in the name behind it.
TEST(CmdPipeNames, PipeNamesAndTheirLocalPart)
{
    struct Case {
        const char* text;
        bool pipe;
        bool local;
        const char* name;
    };
    const Case cases[] = {
        {"\\\\.\\pipe\\mess", true, true, "mess"},
        {"\\\\.\\PIPE\\Mess", true, true, "Mess"},
        {"\\\\server\\pipe\\mess", true, false, ""},
        {"\\\\\\pipe\\mess", false, false, ""},
        {"\\\\.\\pipes\\mess", false, false, ""},
        {"\\.\\pipe\\mess", false, false, ""},
        {"/tmp/mess", false, false, ""},
        {"", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsPipeName(c.text), c.pipe);
        std::string local;
        EXPECT_EQ(CmdLocalPipeName(c.text, &local), c.local);
        if (c.local) {
            EXPECT_EQ(local, c.name);
        }
    }
}

TEST(CmdPipeNames, ProposalsCompleteToThePipeFolder)
{
    EXPECT_EQ(CmdPipeDirectory(""), "\\\\.\\pipe\\");
    EXPECT_EQ(CmdPipeDirectory("\\"), "\\\\.\\pipe\\");
    EXPECT_EQ(CmdPipeDirectory("\\\\"), "\\\\.\\pipe\\");
    EXPECT_EQ(CmdPipeDirectory("\\\\.\\"), "\\\\.\\pipe\\");
    // The tail goes by the count of backslashes alone.
    EXPECT_EQ(CmdPipeDirectory("\\\\rechner"), "\\\\rechner.\\pipe\\");
    EXPECT_EQ(CmdPipeDirectory("\\\\.\\pipe\\mess\\x"), "\\\\.\\pipe\\");
}

TEST(CmdPipeAsk, SplitsTheQuestionAtWaitMarkAndColon)
{
    struct Case {
        const char* question;
        const char* message;  // null: nothing written
        int firstWait;        // the wait of the first read with count -1
    };
    // A star directly before the first colon, or at the end when there is no colon, asks for
    // waiting and is not part of the pipe's name. Later colons and stars belong to the message.
    const Case cases[] = {
        {"\\\\.\\pipe\\p:frage", "frage", 0},
        {"\\\\.\\pipe\\p*:frage*", "frage*", kCmdPipePollMs},
        {"\\\\.\\pipe\\p*", nullptr, kCmdPipePollMs},
        {"\\\\.\\pipe\\p", nullptr, 0},
        {"\\\\.\\pipe\\p:a:b", "a:b", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        ScriptedPort port;
        port.script.reads = {{R::Complete, "antwort"}};
        Host host;
        std::string replies;
        EXPECT_EQ(CmdPipeAsk(port, c.question, 0, -1, replies, host.Make()), 1);
        EXPECT_EQ(port.names, (std::vector<std::string>{"p"}));
        EXPECT_EQ(port.script.written,
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(port.script.waits.at(0), c.firstWait);
        EXPECT_EQ(replies, "antwort");
    }
}

TEST(CmdPipeAsk, ReadsAtMost200BytesAndJoinsTheParts)
{
    ScriptedPort port;
    const std::string part(200, 'x');
    // The first reply comes in three parts with a pause between, 200 + 200 + 4 = 404 bytes, and
    // ends at Complete; the second is a single part.
    port.script.reads = {{R::MoreData, part}, {R::NoData, ""}, {R::MoreData, part}, {R::Complete, "ende"},
                         {R::Complete, "zwei"}};
    Host host;
    std::string replies = "vorher:";
    EXPECT_EQ(CmdPipeAsk(port, "\\\\.\\pipe\\p", 0, 2, replies, host.Make()), 2);
    // A line break separates the two replies, but none is put between them and the text already in
    // the string.
    EXPECT_EQ(replies, "vorher:" + part + part + "ende\nzwei");
    for (size_t max : port.script.asked)
        EXPECT_EQ(max, kCmdPipeReadSize);
    EXPECT_EQ(host.waits, 1);
    EXPECT_TRUE(host.errors.empty());
}

// Without a wait mark and with count -1, an empty pipe ends the call with 0 and no error. Once
// MoreData has delivered a part, NoData no longer ends it: the rest is read and the reply counts.
TEST(CmdPipeAsk, NoWaitEndsAtOnceButFinishesAReplyItHasBegun)
{
    ScriptedPort port;
    port.script.reads = {{R::NoData, ""}};
    Host host;
    std::string replies;
    EXPECT_EQ(CmdPipeAsk(port, "\\\\.\\pipe\\p", 0, -1, replies, host.Make()), 0);
    EXPECT_EQ(host.waits, 0);
    EXPECT_TRUE(host.errors.empty());

    port.script.reads = {{R::MoreData, "an"}, {R::NoData, ""}, {R::Complete, "fang"}};
    EXPECT_EQ(CmdPipeAsk(port, "\\\\.\\pipe\\p", 0, -1, replies, host.Make()), 1);
    EXPECT_EQ(replies, "anfang");
}

TEST(CmdPipeAsk, AStopEndsTheWaitWithTheReadFailure)
{
    ScriptedPort port;
    // The first NoData is waited out and the second meets the stop, so the last step stays unread.
    // The reply already received still counts, and its trailing line break shows that the
    // separator is written before the next reply arrives.
    port.script.reads = {{R::Complete, "eins"}, {R::NoData, ""}, {R::NoData, ""}, {R::NoData, ""}};
    Host host;
    host.stopAfter = 2;
    std::string replies;
    EXPECT_EQ(CmdPipeAsk(port, "\\\\.\\pipe\\p*", 0, 3, replies, host.Make()), 1);
    EXPECT_EQ(replies, "eins\n");
    EXPECT_EQ(host.errors, (std::vector<std::string>{"\\\\.\\pipe\\p|Lesen der Pipe fehlgeschlagen!"}));
}

TEST(CmdPipeConnect, FailuresAndTheBusyWait)
{
    struct Case {
        std::vector<CmdPipePort::OpenResult> opens;
        const char* error;  // null: connected
        size_t tries;
    };
    using O = CmdPipePort::OpenResult;
    // Busy alone is tried again; Failed and SetupFailed end the tries at once, each with its own
    // text. Two Busy answers and a success make 3 tries.
    const Case cases[] = {
        {{}, nullptr, 1},
        {{O::Busy, O::Busy}, nullptr, 3},
        {{O::Failed}, kCmdPipeNoAnswerText, 1},
        {{O::SetupFailed}, kCmdPipeSetupText, 1},
        {{O::Busy, O::Failed}, kCmdPipeNoAnswerText, 2},
    };
    for (const Case& c : cases) {
        ScriptedPort port;
        port.opens = c.opens;
        std::unique_ptr<CmdPipeConnection> connection;
        const char* error = CmdConnectPipe(port, connection, "\\\\.\\pipe\\p", kCmdPipeTimeoutMs);
        EXPECT_EQ(error ? std::string(error) : "", c.error ? std::string(c.error) : "");
        EXPECT_EQ(connection != nullptr, c.error == nullptr);
        EXPECT_EQ(port.names.size(), c.tries);
    }
    // Always busy: the time-out ends the tries (a short one here).
    ScriptedPort busy;
    // After 1000 busy answers the port would open, so fewer calls together with the busy text show
    // that the time-out of 60 ended the loop.
    busy.opens.assign(1000, CmdPipePort::OpenResult::Busy);
    std::unique_ptr<CmdPipeConnection> connection;
    EXPECT_STREQ(CmdConnectPipe(busy, connection, "\\\\.\\pipe\\p", 60), kCmdPipeBusyText);
    EXPECT_LT(busy.names.size(), 1000u);
}

TEST(CmdPipeWrite, WritesOneMessageOrShowsWhyNot)
{
    ScriptedPort port;
    Host host;
    EXPECT_EQ(CmdPipeWrite(port, "\\\\.\\pipe\\p", "hallo", host.Make()), 1);
    EXPECT_EQ(port.script.written, (std::vector<std::string>{"hallo"}));
    port.script.writeFails = true;
    EXPECT_EQ(CmdPipeWrite(port, "\\\\.\\pipe\\p", "hallo", host.Make()), 0);
    // Restarts the answers at opens[0], which the next line sets to Failed.
    port.names.clear();
    port.opens = {CmdPipePort::OpenResult::Failed};
    EXPECT_EQ(CmdPipeWrite(port, "\\\\.\\pipe\\p", "hallo", host.Make()), 0);
    EXPECT_EQ(host.errors, (std::vector<std::string>{"\\\\.\\pipe\\p|Schreiben der Pipe fehlgeschlagen!",
                                                     "\\\\.\\pipe\\p|Fehler beim Öffnen: Die Pipe reagiert nicht!"}));
    // A question that cannot be written.
    std::string replies;
    // Opening works again while writeFails is still set, so this failure comes from writing the
    // question, and its text differs from the one CmdPipeWrite reports.
    port.opens.clear();
    port.names.clear();
    EXPECT_EQ(CmdPipeAsk(port, "\\\\.\\pipe\\p:frage", 0, 1, replies, host.Make()), 0);
    EXPECT_EQ(host.errors.back(), "\\\\.\\pipe\\p|Abfrage der Pipe fehlgeschlagen!");
}

TEST(CmdPipeList, ListsThroughThePort)
{
    ScriptedPort port;
    // The listing is appended, so text already there has to stay in front.
    std::string text = "vorher\n";
    EXPECT_TRUE(CmdListPipes(port, text));
    EXPECT_EQ(text, "vorher\neins\nzwei\n");
}

}  // namespace

}  // namespace ORV_UNITY_ID
