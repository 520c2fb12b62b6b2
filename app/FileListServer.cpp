// The main window's local socket (see FileListServer.h).
#include "app/FileListServer.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "app/FrameMessages.h"
#include "app/DecMDIFrame.h"
#include "settings/Edition.h"
#include "app/FileListTransfer.h"
#include "settings/RegistryStore.h"
#include "shell/PrivateMessages.h"
#include "base/LeBytes.h"
#include "platform/Controls.h"

namespace {

// Serves one request per connection: Accept hooks each new socket to Read, which gathers bytes
// until the header and the data it announces are complete, then answers with one word and hangs
// up. SendRequest is the other end, used by a process that has found the name with ServerName, so
// both must build and read the words alike. Partial requests live on their own socket, which lets
// several clients be served side by side.
constexpr int kHeaderSize = 16;
const char* const kBufferProperty = "orvRequest";

// Low byte first whatever the machine: 1195 (0x04AB) becomes AB 04 00 00.
QByteArray Word(int32_t value)
{
    uint8_t b[4];
    PutU32LE(b, static_cast<uint32_t>(value));
    return QByteArray(reinterpret_cast<const char*>(b), 4);
}

// The caller must make sure that offset + 4 bytes are there.
uint32_t WordAt(const QByteArray& bytes, int offset)
{
    return GetU32LE(reinterpret_cast<const uint8_t*>(bytes.constData()) + offset);
}

} // namespace

FileListServer::FileListServer(QWidget* frame) : QObject(frame), frame_(frame), server_(new QLocalServer(this))
{
    // Takes effect only when set before listen; it limits the socket to the user's own account.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] { Accept(); });
    const QString name = ToQ(ServerName());
    if (!server_->listen(name)) {
        // A socket left behind by a program that ended without closing it is
        // taken over; a live one belongs to the running program.
        QLocalSocket probe;
        probe.connectToServer(name);
        // Removing the name without this probe would cut a running program off from its clients.
        if (!probe.waitForConnected(200)) {
            QLocalServer::removeServer(name);
            server_->listen(name);
        }
    }
}

FileListServer::~FileListServer() = default;

bool FileListServer::IsListening() const
{
    return server_->isListening();
}

std::string FileListServer::ServerName()
{
    // One running program per user and settings folder: FNV-1a of the folder.
    uint32_t hash = 2166136261u;
    // The product wraps at 32 bits, as FNV-1a needs. Client and server must hash the same folder
    // text, or they look for different sockets.
    for (unsigned char c : RegistryStore::ConfigFolder())
        hash = (hash ^ c) * 16777619u;
    char tail[16];
    std::snprintf(tail, sizeof tail, "-%08x", hash);
    return std::string(GetAppClassName()) + "-" + std::to_string(getuid()) + tail;
}

void FileListServer::Accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        // Bytes that came before readyRead was connected raise no further signal; with nothing
        // there yet, Read just returns.
        Read(socket);
    }
}

void FileListServer::Read(QLocalSocket* socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    // Stored before the length checks, so an early return loses nothing: 10 bytes and later 30
    // more make a full request of 16 + 24.
    socket->setProperty(kBufferProperty, buffer);
    if (buffer.size() < kHeaderSize)
        return;
    const uint32_t msg = WordAt(buffer, 0);
    const uint32_t wParam = WordAt(buffer, 4);
    const uint32_t lParam = WordAt(buffer, 8);
    const uint32_t size = WordAt(buffer, 12);
    int32_t answer = 0;
    // Refused from the header alone, so an oversized request is not collected first.
    if (size > kMaxFileListBytes) {
        answer = EMSGSIZE;
    } else if (static_cast<uint32_t>(buffer.size() - kHeaderSize) < size) {
        return;  // the rest is still on its way
    } else if (msg == UM_IDENTIFY) {
        answer = UM_IDENTIFY;
    } else if (msg == UM_FILESFROMCLIPBOARD) {
        auto* frame = dynamic_cast<DecMDIFrame*>(frame_.data());
        const QByteArray payload = buffer.mid(kHeaderSize, static_cast<qsizetype>(size));
        std::string_view data(payload.constData(), static_cast<size_t>(payload.size()));
        // frame_ turns null when the window is destroyed; the cast then gives null and the client
        // gets ENOENT.
        answer = frame ? frame->TakeFileList(data, wParam, lParam) : ENOENT;
    } else {
        answer = EINVAL;
    }
    socket->setProperty(kBufferProperty, QVariant());
    socket->write(Word(answer));
    socket->flush();
    // Closes only after pending bytes are written; the disconnected signal then deletes the
    // socket.
    socket->disconnectFromServer();
}

bool FileListServer::SendRequest(const std::string& serverName, uint32_t msg, uint32_t wParam,
                                 uint32_t lParam, const std::string& data, int32_t& answer,
                                 int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(ToQ(serverName));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray request = Word(static_cast<int32_t>(msg)) + Word(static_cast<int32_t>(wParam)) +
                         Word(static_cast<int32_t>(lParam)) +
                         Word(static_cast<int32_t>(data.size())) +
                         QByteArray(data.data(), static_cast<qsizetype>(data.size()));
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    // The timeout applies to each wait separately, and the four bytes may come in pieces. On
    // failure answer stays untouched.
    while (reply.size() < 4 && socket.waitForReadyRead(timeoutMs))
        reply += socket.readAll();
    if (reply.size() < 4)
        return false;
    answer = static_cast<int32_t>(WordAt(reply, 0));
    return true;
}
