// Named pipes through the command document against a local server in a
// helper thread: a written message arrives as one frame, asks skip and
// count replies and take long replies in parts, no-wait asks answer at once,
// every failure shows its text and keeps the replies read so far, sockets of
// another user are refused, and the chooser lists the pipes.
#include "platform/QtPipePort.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/NewStr.h"
#include "script/CmdDocument.h"
#include "script/CmdRun.h"
#include "script/CmdSymbolTable.h"
#include "support/PipeServer.h"

namespace ORV_UNITY_ID {

namespace {

using pipe_server::Frame;
using pipe_server::PipeServer;
using pipe_server::ServerPlan;

// Stands in for the program's window: it keeps all that the document writes, reports or offers, so
// a test can check it after the run. It can also act as the user, by stopping the run in Pump or
// by choosing from a list.
class WindowPort : public CmdWindowPort {
public:
    std::string text;
    std::vector<std::string> errors;
    std::vector<std::string> listed;
    std::string caption;
    std::string prompt;
    std::string choose;  // the entry to choose; empty: cancel
    int pumps = 0;
    // Pump counts from 1 upwards, so -1 is never reached and the run is not stopped.
    int stopAfterPumps = -1;
    CmdDocument* document = nullptr;

    void WriteText(const std::string& t) override { text += t; }
    void FileError(const std::string& name, const std::string& t) override { errors.push_back(name + "|" + t); }
    void Pump() override
    {
        // The count rises before the comparison: with stopAfterPumps = 3 the third call stops the
        // document.
        if (++pumps == stopAfterPumps && document)
            document->Stop();
    }
    int32_t ChooseFromList(const std::string& c, const std::string& p, const std::vector<std::string>& items) override
    {
        caption = c;
        prompt = p;
        listed = items;
        // The answer is the index from 0 of the first entry equal to choose; without a match it is
        // -1, which the document takes as cancelled.
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == choose)
                return static_cast<int32_t>(i);
        return -1;
    }
};

// A client whose runs reach the pipe port alone.
class PipeClient : public CmdClient {
public:
    explicit PipeClient(CmdPipePort& pipes) : pipes_(pipes) {}
    CmdPorts ScriptPorts() override
    {
        CmdPorts ports;
        ports.pipes = &pipes_;
        return ports;
    }

private:
    CmdPipePort& pipes_;
};

// Reads a number variable straight from the global symbol table. The name must be declared
// already, as the fixture does with QN, because the number is dereferenced without a check.
double NumberVar(const char* name)
{
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    return *CmdSymbolTable::Global().Row(CmdSymbolLookup(name, s.uis, s.uie)).value.OwnNumber();
}

// Gives an empty text also when the variable holds no string, so comparing with "" does not tell
// an empty string from another kind of value.
std::string StringVar(const char* name)
{
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    const CmdValue& v = CmdSymbolTable::Global().Row(CmdSymbolLookup(name, s.uis, s.uie)).value;
    return v.Kind() == CmdValueKind::StringVar && v.StringBuffer() ? *v.StringBuffer() : std::string();
}

// Members are built in the order of their declaration: port needs folder, client refers to port,
// and document refers to window. Keep that order; it also lets document go before the window it
// writes to.
class PipeTest : public testing::Test {
protected:
    PipeTest() : folder(std::filesystem::temp_directory_path() / ("orv_pipes_" + std::to_string(::getpid()))),
                 port(QString::fromStdString(folder.string())), client(port), document(window)
    {
        std::filesystem::create_directories(folder);
        document.SetClient(&client);
        window.document = &document;
        // The variables live in the global symbol table and not in the document, so each test
        // declares them anew and the destructor clears them.
        CmdRunText("VAR QN", nullptr, nullptr, false);
        CmdRunText("VAR QS", nullptr, nullptr, false);
    }
    ~PipeTest() override
    {
        CmdClearAll();
        std::filesystem::remove_all(folder);
    }

    // The two names of one pipe: Path("frage") is the socket file the server binds in the test
    // folder, PipeName("frage") is \\.\pipe\frage, as a command names it. The port maps the second
    // to the first.
    QString Path(const char* name) const { return QString::fromStdString((folder / name).string()); }
    static std::string PipeName(const char* name) { return std::string("\\\\.\\pipe\\") + name; }
    void Run(const std::string& statement) { document.RunText(statement, true); }
    // QN = QS.OPENTXT("pipe[*][:question]", skip, count)
    void Ask(const std::string& question, int skip, int count)
    {
        // The question is put between quotes as it is, so it must hold no quote itself. Skip and
        // count follow as plain numbers, for example ", 2, 3)".
        Run("QN = QS.OPENTXT(\"" + question + "\", " + std::to_string(skip) + ", " + std::to_string(count) + ")");
    }

    std::filesystem::path folder;
    QtPipePort port;
    PipeClient client;
    WindowPort window;
    CmdDocument document;
};

TEST_F(PipeTest, AWrittenTextArrivesAsOneFrame)
{
    ServerPlan plan;
    PipeServer server(Path("schreib"), plan);
    ASSERT_TRUE(server.Listening());
    Run("QN = \"hallo\".SAVEAS(\"" + PipeName("schreib") + "\")");
    EXPECT_EQ(NumberVar("QN"), 1) << window.text;
    EXPECT_EQ(server.Question(), "hallo");
    EXPECT_TRUE(window.errors.empty());
}

TEST_F(PipeTest, AskSkipsAndCountsReplies)
{
    ServerPlan plan;
    plan.sends = {Frame("eins"), Frame("zwei"), Frame("drei")};
    PipeServer server(Path("frage"), plan);
    // The count of 3 includes the skipped replies: two are dropped, one is kept, and QN is 3. The
    // kept reply still begins with the line break that parts it from the reply before.
    Ask(PipeName("frage") + ":wer?", 2, 3);
    EXPECT_EQ(NumberVar("QN"), 3) << window.text;
    EXPECT_EQ(StringVar("QS"), "\ndrei");
    EXPECT_EQ(server.Question(), "wer?");
    EXPECT_TRUE(window.errors.empty());
}

TEST_F(PipeTest, ALongReplyIsAppendedWhole)
{
    std::string reply;
    // The letters run through the alphabet again and again, so a part that is lost, doubled or out
    // of order changes the text.
    for (int i = 0; i < 500; ++i)
        reply += char('a' + i % 26);
    ServerPlan plan;
    plan.sends = {Frame(reply)};
    PipeServer server(Path("lang"), plan);
    Ask(PipeName("lang") + ":x", 0, 1);
    EXPECT_EQ(NumberVar("QN"), 1);
    EXPECT_EQ(StringVar("QS"), reply);
}

TEST_F(PipeTest, NoWaitAgainstASilentServerAnswersZeroWithoutABox)
{
    ServerPlan plan;
    // The ask below carries no question, so the server must not wait for one.
    plan.readQuestion = false;
    PipeServer server(Path("still"), plan);
    // A count of -1 asks without waiting. No reply is then an ordinary result, 0 and no text, and
    // not an error.
    Ask(PipeName("still"), 0, -1);
    EXPECT_EQ(NumberVar("QN"), 0);
    EXPECT_EQ(StringVar("QS"), "");
    EXPECT_TRUE(window.errors.empty());
}

TEST_F(PipeTest, EscEndsTheWaitForAReply)
{
    ServerPlan plan;
    plan.readQuestion = false;
    PipeServer server(Path("wartet"), plan);
    // The server sends nothing, so the third pump is what ends this wait.
    window.stopAfterPumps = 3;
    Ask(PipeName("wartet") + "*", 0, 1);
    EXPECT_GE(window.pumps, 3);
    EXPECT_TRUE(document.IsStopped());
}

TEST_F(PipeTest, FailuresShowTheirTextsAndKeepTheRepliesRead)
{
    const std::string missing = PipeName("fehlt");
    Ask(missing + ":x", 0, 1);
    EXPECT_EQ(NumberVar("QN"), 0);
    ASSERT_EQ(window.errors.size(), 1u);
    // The error names the pipe without the question ":x" that followed it.
    EXPECT_EQ(window.errors[0], missing + "|Fehler beim Öffnen: Die Pipe reagiert nicht!");

    // A frame of 4 GB is refused before anything is read into memory.
    {
        ServerPlan plan;
        // Four bytes of 0xFF as the length stand for 4294967295 in either byte order; no content
        // follows them.
        plan.sends = {Frame("gut"), QByteArray("\xff\xff\xff\xff", 4)};
        PipeServer server(Path("riesig"), plan);
        Ask(PipeName("riesig") + ":x", 0, 2);
    }
    EXPECT_EQ(NumberVar("QN"), 1);
    // The line break before the second reply is already there when its length is refused, so it
    // stays in the text while QN counts only the whole reply.
    EXPECT_EQ(StringVar("QS"), "gut\n");
    ASSERT_EQ(window.errors.size(), 2u);
    EXPECT_EQ(window.errors[1], PipeName("riesig") + "|Lesen der Pipe fehlgeschlagen!");

    // The server closes in the middle of the second reply.
    {
        ServerPlan plan;
        // A frame is a length of 4 bytes and then the text, so the first 14 bytes carry 10 of the
        // 100 letters. These 10 reach QS, but the broken reply is not counted in QN.
        plan.sends = {Frame("erste"), Frame(std::string(100, 'z')).left(14)};
        plan.closeAfterSending = true;
        PipeServer server(Path("halb"), plan);
        Ask(PipeName("halb") + ":x", 0, 2);
    }
    EXPECT_EQ(NumberVar("QN"), 1);
    EXPECT_EQ(StringVar("QS"), "erste\n" + std::string(10, 'z'));
    ASSERT_EQ(window.errors.size(), 3u);
    EXPECT_EQ(window.errors[2], PipeName("halb") + "|Lesen der Pipe fehlgeschlagen!");

    // Another server than this machine.
    Ask("\\\\andere\\pipe\\p:x", 0, 1);
    // The window is the same throughout the test, so the errors add up: this is the fourth.
    ASSERT_EQ(window.errors.size(), 4u);
    EXPECT_EQ(window.errors[3], "\\\\andere\\pipe\\p|Fehler beim Öffnen: Die Pipe reagiert nicht!");
}

TEST_F(PipeTest, AServerThatAcceptsNothingIsBusyUntilTheTimeOut)
{
    // Bound but not listening: every connection is refused.
    const std::string path = (folder / "taub").string();
    // bind creates the socket file, so the pipe exists; this gives the busy text and not the one
    // for a missing pipe.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The address starts as all zeros and the last byte is left out of the copy, so the path
    // always ends with a zero.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    Run("QN = \"x\".SAVEAS(\"" + PipeName("taub") + "\")");
    ::close(fd);
    EXPECT_EQ(NumberVar("QN"), 0);
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_EQ(window.errors[0], PipeName("taub") + "|Öffnen der Pipe fehlgeschlagen: Pipe reagiert nicht!");
}

// Listening but never accepting: the connection waits in the server's
// queue, which counts as busy; after the time out the ask and the write
// give the busy text instead of waiting for Esc.
TEST_F(PipeTest, AServerThatListensButNeverAcceptsIsBusy)
{
    const std::string path = (folder / "stumm").string();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The queue has room for both connections made below, so neither is refused for want of space.
    ASSERT_EQ(::listen(fd, 8), 0);
    Run("QN = \"x\".SAVEAS(\"" + PipeName("stumm") + "\")");
    Ask(PipeName("stumm") + ":x", 0, 1);
    ::close(fd);
    ASSERT_EQ(window.errors.size(), 2u);
    for (const std::string& e : window.errors)
        EXPECT_EQ(e, PipeName("stumm") + "|Öffnen der Pipe fehlgeschlagen: Pipe reagiert nicht!");
    // The time out ended both waits, not a stop of the document.
    EXPECT_FALSE(document.IsStopped());
}

TEST_F(PipeTest, ASocketOfAnotherUserIsRefused)
{
    ServerPlan plan;
    plan.acceptWaitMs = 300;
    PipeServer server(Path("fremd"), plan);
    // Giving a file to another user needs the right to do so (root or CAP_CHOWN); without it the
    // test fails here.
    ASSERT_EQ(::chown((folder / "fremd").c_str(), 4242, 4242), 0);
    Ask(PipeName("fremd") + ":x", 0, 1);
    EXPECT_EQ(NumberVar("QN"), 0);
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_EQ(window.errors[0], PipeName("fremd") + "|Fehler beim Öffnen: Die Pipe reagiert nicht!");
    std::string listing;
    // The listing leaves out the foreign socket too, so the chooser cannot offer a pipe that an
    // ask would refuse.
    port.List(listing);
    EXPECT_EQ(listing, "");
    // A name that would leave the pipe folder is no pipe.
    EXPECT_TRUE(port.SocketPath("../fremd").isEmpty());
}

TEST_F(PipeTest, TheChooserListsThePipes)
{
    ServerPlan plan;
    plan.acceptWaitMs = 300;
    PipeServer first(Path("alpha"), plan);
    PipeServer second(Path("beta"), plan);
    // An ordinary file beside the sockets; it must not appear in the list.
    std::ofstream((folder / "datei").string()) << "keine Pipe";

    window.choose = "beta";
    // With an empty name the text is just the pipe folder, \\.\pipe\, which brings up the chooser.
    // The result is the bare name, without that folder.
    Run("QS = OPENDLG(\"" + PipeName("") + "\")");
    EXPECT_EQ(window.listed, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(window.caption, "Named Pipe auswählen");
    EXPECT_EQ(window.prompt, "Pipe auswählen:");
    EXPECT_EQ(StringVar("QS"), "beta");

    // An empty proposal completes to the local pipe folder.
    std::string name;
    window.choose = "alpha";
    // The last value of the form is the status; here bit 0 is set.
    EXPECT_EQ(document.FileDialog(CmdFileDialogForm{CmdFileDialogKind::Pipe, "Titel", 1}, name), 1);
    EXPECT_EQ(name, "alpha");
    // Cancelled: empty, and the run stops unless status bit 0 was set.
    window.choose.clear();
    EXPECT_EQ(document.FileDialog(CmdFileDialogForm{CmdFileDialogKind::Pipe, "Titel", 0}, name), 0);
    // name still held "alpha" from the call before, so this shows that cancelling empties it.
    EXPECT_EQ(name, "");
    EXPECT_TRUE(document.IsStopped());
}

}  // namespace

}  // namespace ORV_UNITY_ID
