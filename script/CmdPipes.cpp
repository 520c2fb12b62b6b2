// Named pipes as a client: connecting with the busy wait, writing one
// message, asking with skipped and counted replies, listing and completing
// pipe names (see CmdPipes.h).
#include "script/CmdPipes.h"

#include <chrono>
#include <thread>

#include "data/FileNames.h"

namespace {

// Talks to pipes through a CmdPipePort, which does the actual opening and listing. Writing and
// asking both connect through CmdConnectPipe, report failures to the host under the pipe's name
// and return 0 if nothing was exchanged. The connection belongs to a local unique_ptr, so it ends
// with each call.
const char kLocalDirectory[] = "\\\\.\\pipe\\";

}  // namespace

// Accepts only the server "."; otherwise *local stays untouched. In \\.\pipe\abc the search finds
// the backslash at 3, and 6 further on, past \pipe\, the name abc starts at 9.
bool CmdLocalPipeName(const std::string& pipeName, std::string* local)
{
    if (!IsNamedPipe(pipeName.c_str()))
        return false;
    const size_t server = pipeName.find('\\', 2);
    if (pipeName.compare(2, server - 2, ".") != 0)
        return false;
    *local = pipeName.substr(server + 6);
    return true;
}

// Returns null on success, otherwise the error text. Only a busy pipe is tried again; a name that
// is not local gets the same text as a pipe that does not answer.
const char* CmdConnectPipe(CmdPipePort& port, std::unique_ptr<CmdPipeConnection>& connection,
                           const std::string& pipeName, int timeoutMs)
{
    connection.reset();
    std::string local;
    if (!CmdLocalPipeName(pipeName, &local))
        return kCmdPipeNoAnswerText;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        switch (port.Open(local, connection)) {
        case CmdPipePort::OpenResult::Opened:
            return nullptr;
        case CmdPipePort::OpenResult::SetupFailed:
            connection.reset();
            return kCmdPipeSetupText;
        case CmdPipePort::OpenResult::Failed:
            connection.reset();
            return kCmdPipeNoAnswerText;
        case CmdPipePort::OpenResult::Busy:
            connection.reset();
            break;
        }
        // Tested after the attempt, so even a timeout of 0 tries once. The steady clock keeps
        // changes of the system time out of the wait.
        if (std::chrono::steady_clock::now() >= deadline)
            return kCmdPipeBusyText;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int32_t CmdPipeWrite(CmdPipePort& port, const std::string& pipeName, const std::string& text,
                     const CmdPipeHost& host)
{
    std::unique_ptr<CmdPipeConnection> connection;
    if (const char* error = CmdConnectPipe(port, connection, pipeName, kCmdPipeTimeoutMs)) {
        host.fileError(pipeName, error);
        return 0;
    }
    if (!connection->WriteMessage(text)) {
        host.fileError(pipeName, kCmdPipeWriteText);
        return 0;
    }
    return 1;
}

int32_t CmdPipeAsk(CmdPipePort& port, const std::string& question, uint32_t skip, int32_t count,
                   std::string& replies, const CmdPipeHost& host)
{
    // In \\.\pipe\srv*:a:b the first colon ends the head, so the message is a:b; the star is the
    // wait mark, and the name stops before it. Without a colon nothing is written and the call
    // only reads.
    const size_t colon = question.find(':');
    const std::string head = question.substr(0, colon);
    const std::string message = colon == std::string::npos ? std::string() : question.substr(colon + 1);
    const size_t star = head.find('*');
    const bool waitMark = star != std::string::npos;
    const std::string name = head.substr(0, star);
    const bool noWait = count == -1;
    // For -1 this becomes the largest uint32_t, but noWait is tested first, so it is not used as a
    // target.
    const uint32_t wanted = static_cast<uint32_t>(count);

    std::unique_ptr<CmdPipeConnection> connection;
    if (const char* error = CmdConnectPipe(port, connection, name, kCmdPipeTimeoutMs)) {
        host.fileError(name, error);
        return 0;
    }
    if (!message.empty() && !connection->WriteMessage(message)) {
        host.fileError(name, kCmdPipeAskText);
        return 0;
    }
    uint32_t complete = 0;
    bool inReply = false;
    bool failed = false;
    for (;;) {
        std::string chunk;
        // Without the wait mark the no-wait mode answers at once when no reply
        // has begun; everything else waits, letting the window run, until
        // bytes come, the pipe fails or the user stops the program.
        const bool atOnce = noWait && !inReply && !waitMark;
        const CmdPipeConnection::ReadResult r = connection->Read(kCmdPipeReadSize, chunk, atOnce ? 0 : kCmdPipePollMs);
        if (r == CmdPipeConnection::ReadResult::NoData) {
            // A wait ends here only in no-wait mode or when the host declines to go on; otherwise
            // each poll interval gives the host a turn.
            if (atOnce || !host.keepWaiting()) {
                failed = true;
                break;
            }
            continue;
        }
        if (r == CmdPipeConnection::ReadResult::Failed) {
            failed = true;
            break;
        }
        if (complete >= skip)
            replies += chunk;
        // A reply may arrive in several chunks and counts only with its last one. Once it has
        // begun, even the no-wait mode waits for the rest.
        if (r == CmdPipeConnection::ReadResult::MoreData) {
            inReply = true;
            continue;
        }
        inReply = false;
        ++complete;
        // The target includes the skipped replies: skip 1 and count 3 read three and keep the
        // second and third. Leaving before the line break is added keeps one from following the
        // last reply.
        if (noWait || complete >= wanted)
            break;
        if (complete >= skip)
            replies += '\n';
    }
    // In no-wait mode having no reply is a normal outcome, told only by the returned count.
    if (failed && !noWait)
        host.fileError(name, kCmdPipeReadText);
    return static_cast<int32_t>(complete);
}

bool CmdListPipes(CmdPipePort& port, std::string& text)
{
    port.List(text);
    return true;
}

std::string CmdPipeDirectory(const std::string& proposed)
{
    const std::string directory = kLocalDirectory;
    size_t backslashes = 0;
    for (size_t i = 0; i < proposed.size(); ++i) {
        if (proposed[i] != '\\')
            continue;
        if (++backslashes == 4)
            return proposed.substr(0, i + 1);
    }
    // The tail of the local directory behind as many backslashes as the name has.
    size_t from = 0;
    for (size_t seen = 0; seen < backslashes; ++from)
        if (directory[from] == '\\')
            ++seen;
    return proposed + directory.substr(from);
}
