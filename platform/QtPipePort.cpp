// Pipe connections over local sockets with length-framed messages (see
// QtPipePort.h).
#include "platform/QtPipePort.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

namespace {

// How long a write may wait for the peer to take the bytes.
constexpr int kWriteTimeoutMs = 2000;

class QtPipeConnection : public CmdPipeConnection {
public:
    explicit QtPipeConnection(std::unique_ptr<QLocalSocket> socket) : socket_(std::move(socket)) {}

    bool WriteMessage(const std::string& text) override
    {
        if (text.size() > QtPipePort::kMaxFrame)
            return false;
        const auto n = static_cast<uint32_t>(text.size());
        const char header[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
        QByteArray frame(header, 4);
        frame.append(text.data(), static_cast<qsizetype>(text.size()));
        if (socket_->write(frame) != frame.size())
            return false;
        while (socket_->bytesToWrite() > 0)
            if (!socket_->waitForBytesWritten(kWriteTimeoutMs))
                return false;
        return true;
    }

    ReadResult Read(size_t max, std::string& out, int waitMs) override
    {
        if (remaining_ < 0) {
            if (!WaitFor(4, waitMs))
                return Unavailable();
            unsigned char header[4];
            socket_->read(reinterpret_cast<char*>(header), 4);
            const uint32_t length = uint32_t(header[0]) | (uint32_t(header[1]) << 8) | (uint32_t(header[2]) << 16) |
                                    (uint32_t(header[3]) << 24);
            if (length > QtPipePort::kMaxFrame) {
                socket_->abort();
                return ReadResult::Failed;
            }
            remaining_ = length;
            if (length == 0) {
                remaining_ = -1;
                return ReadResult::Complete;
            }
        }
        if (!WaitFor(1, waitMs))
            return Unavailable();
        const int64_t n = std::min<int64_t>({static_cast<int64_t>(max), remaining_, socket_->bytesAvailable()});
        const QByteArray bytes = socket_->read(n);
        out.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        remaining_ -= bytes.size();
        if (remaining_ > 0)
            return ReadResult::MoreData;
        remaining_ = -1;
        return ReadResult::Complete;
    }

private:
    // At least n bytes are buffered, after waiting once for up to waitMs.
    bool WaitFor(int64_t n, int waitMs)
    {
        if (socket_->bytesAvailable() >= n)
            return true;
        if (waitMs > 0 && socket_->state() == QLocalSocket::ConnectedState)
            socket_->waitForReadyRead(waitMs);
        return socket_->bytesAvailable() >= n;
    }

    // Nothing yet from a connected peer; a peer that has gone is a failure.
    ReadResult Unavailable() const
    {
        return socket_->state() == QLocalSocket::ConnectedState ? ReadResult::NoData : ReadResult::Failed;
    }

    std::unique_ptr<QLocalSocket> socket_;
    int64_t remaining_ = -1;  // bytes left of the current message; -1 before its header
};

bool OwnSocket(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

QtPipePort::QtPipePort(const QString& folder) : folder_(folder.isEmpty() ? QDir::tempPath() : folder) {}

QString QtPipePort::SocketPath(const std::string& name) const
{
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return QString();
    return folder_ + '/' + QString::fromStdString(name);
}

CmdPipePort::OpenResult QtPipePort::Open(const std::string& name, std::unique_ptr<CmdPipeConnection>& connection)
{
    const QByteArray path = QFile::encodeName(SocketPath(name));
    struct sockaddr_un address {};
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof address.sun_path || !OwnSocket(path))
        return OpenResult::Failed;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return OpenResult::SetupFailed;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        // Not listening, or its queue is full: the pipe is busy.
        return error == ECONNREFUSED || error == EAGAIN ? OpenResult::Busy : OpenResult::Failed;
    }
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        ::close(fd);
        return OpenResult::Failed;
    }
    auto socket = std::make_unique<QLocalSocket>();
    if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        return OpenResult::SetupFailed;
    }
    connection = std::make_unique<QtPipeConnection>(std::move(socket));
    return OpenResult::Opened;
}

void QtPipePort::List(std::string& text)
{
    const QStringList names = QDir(folder_).entryList(QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (OwnSocket(QFile::encodeName(folder_ + '/' + name)))
            text += name.toStdString() + "\n";
    }
}
