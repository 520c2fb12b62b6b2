// Named pipes of the command language, as a client: writing a text to a
// pipe, asking a pipe (a question and one or more replies), listing the
// pipes and completing a proposed name. Pipe names have the form
// \\.\pipe\NAME; the port behind CmdPipePort maps NAME to a local socket of
// the user and frames every message with its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// One open connection in message mode.
class CmdPipeConnection {
public:
    enum class ReadResult {
        Complete,  // the bytes read end the current message
        MoreData,  // the current message goes on
        NoData,    // nothing has arrived yet
        Failed,    // closed, broken or an invalid frame
    };
    virtual ~CmdPipeConnection() = default;
    // Sends the text as one message; false when it was not sent whole.
    virtual bool WriteMessage(const std::string& text) = 0;
    // Appends at most max bytes of the current message to out. waitMs is how
    // long it may wait for bytes before answering NoData (0: not at all).
    virtual ReadResult Read(size_t max, std::string& out, int waitMs) = 0;
};

// How a pipe is opened and listed; the platform layer implements it.
class CmdPipePort {
public:
    enum class OpenResult {
        Opened,
        Busy,          // refused or not accepted: worth another try
        Failed,        // missing, not the user's, or another user's peer
        SetupFailed,   // the connection could not be set up
    };
    virtual ~CmdPipePort() = default;
    // Opens the local pipe of that name (the part after \\.\pipe\).
    virtual OpenResult Open(const std::string& name, std::unique_ptr<CmdPipeConnection>& connection) = 0;
    // Names of the user's pipes, each followed by a line feed.
    virtual void List(std::string& text) = 0;
};

// Texts of the pipe errors.
inline constexpr char kCmdPipeNoAnswerText[] = "Fehler beim Öffnen: Die Pipe reagiert nicht!";
inline constexpr char kCmdPipeBusyText[] = "Öffnen der Pipe fehlgeschlagen: Pipe reagiert nicht!";
inline constexpr char kCmdPipeSetupText[] = "Fehler beim Konfigurieren des Pipe-Status!";
inline constexpr char kCmdPipeWriteText[] = "Schreiben der Pipe fehlgeschlagen!";
inline constexpr char kCmdPipeAskText[] = "Abfrage der Pipe fehlgeschlagen!";
inline constexpr char kCmdPipeReadText[] = "Lesen der Pipe fehlgeschlagen!";
// The busy wait of a connection, and how long one read waits for bytes.
inline constexpr int kCmdPipeTimeoutMs = 2000;
inline constexpr int kCmdPipePollMs = 50;
// At most this many bytes are taken from a message at a time.
inline constexpr size_t kCmdPipeReadSize = 200;

// The part after \\.\pipe\ of a local pipe name; false for another server or
// a name that is no pipe name.
bool CmdLocalPipeName(const std::string& pipeName, std::string* local);

// Opens the pipe, retrying a busy one until timeoutMs have passed. Null on
// success, else the error text.
const char* CmdConnectPipe(CmdPipePort& port, std::unique_ptr<CmdPipeConnection>& connection,
                           const std::string& pipeName, int timeoutMs);

// What the pipe requests need of their host: the error box and the wait
// between two reads (false when the run was stopped meanwhile).
struct CmdPipeHost {
    std::function<void(const std::string& name, const std::string& text)> fileError;
    std::function<bool()> keepWaiting;
};

// Sub-code 4: the text as one message; 1 when it was sent whole, else 0.
int32_t CmdPipeWrite(CmdPipePort& port, const std::string& pipeName, const std::string& text,
                     const CmdPipeHost& host);

// Sub-code 2: question is the pipe name, an optional '*' (wait mark) and an
// optional ':' with the message. Skips skip replies, then appends up to count
// replies to replies, separated by line feeds; count -1 reads one reply if
// one is there at once. Returns the number of complete replies read.
int32_t CmdPipeAsk(CmdPipePort& port, const std::string& question, uint32_t skip, int32_t count,
                   std::string& replies, const CmdPipeHost& host);

// Appends the names of all pipes, each followed by a line feed; true.
bool CmdListPipes(CmdPipePort& port, std::string& text);

// The proposed name completed to the pipe directory: cut after its fourth
// backslash, or the missing tail of \\.\pipe\ appended.
std::string CmdPipeDirectory(const std::string& proposed);
