// Pipe connections over local sockets with length-framed messages (see
// QtPipePort.h).
#include "platform/QtPipePort.h"

#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

namespace {

// How long a write may wait for the peer to take the bytes.
constexpr int kWriteTimeoutMs = 2000;
// How long a server may leave a connection in its queue before the pipe
// counts as busy (a pipe whose every instance is taken).
constexpr int kAcceptTimeoutMs = 2000;

// The socket diagnostics of the kernel: which connections still wait in
// the queue of a listening socket. A server that listens but never accepts
// takes a connection into its queue at once, so only this tells it from
// one that is serving.
class UnixDiag {
public:
    UnixDiag() : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
    ~UnixDiag()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    UnixDiag(const UnixDiag&) = delete;
    UnixDiag& operator=(const UnixDiag&) = delete;

    // Whether a listening socket still holds the connection from the
    // socket inode in its queue (the kernel lists a queued connection by
    // its client's inode); false when the kernel does not tell.
    bool Queued(uint32_t inode)
    {
        if (fd_ < 0)
            return false;
        bool queued = false;
        DumpListeners([&](const unix_diag_msg&, const nlattr* a) {
            if (a->nla_type != UNIX_DIAG_ICONS)
                return;
            const size_t n = (a->nla_len - NLA_HDRLEN) / sizeof(uint32_t);
            const char* data = reinterpret_cast<const char*>(a) + NLA_HDRLEN;
            for (size_t i = 0; i < n && !queued; ++i) {
                uint32_t v = 0;
                std::memcpy(&v, data + i * sizeof v, sizeof v);
                queued = v == inode;
            }
        });
        return queued;
    }

private:
    // Calls visit with every attribute of every listening socket, its queue
    // of connections among them.
    template <typename Visit>
    void DumpListeners(Visit visit)
    {
        struct {
            nlmsghdr header;
            unix_diag_req request;
        } message {};
        message.header.nlmsg_len = sizeof message;
        message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
        message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        message.request.sdiag_family = AF_UNIX;
        message.request.udiag_states = 1u << 10;   // listening
        message.request.udiag_show = UDIAG_SHOW_ICONS;
        message.request.udiag_cookie[0] = message.request.udiag_cookie[1] = ~0u;
        if (::send(fd_, &message, sizeof message, 0) != static_cast<ssize_t>(sizeof message))
            return;
        std::vector<char> buffer(65536);
        for (;;) {
            pollfd p {fd_, POLLIN, 0};
            if (::poll(&p, 1, 200) != 1)
                return;
            const ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                return;
            size_t left = static_cast<size_t>(got);
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
                if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR)
                    return;
                if (h->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg)))
                    continue;
                const auto* m = static_cast<const unix_diag_msg*>(NLMSG_DATA(h));
                size_t attrs = h->nlmsg_len - NLMSG_LENGTH(sizeof(unix_diag_msg));
                const char* at = reinterpret_cast<const char*>(m) + NLMSG_ALIGN(sizeof(unix_diag_msg));
                while (attrs >= NLA_HDRLEN) {
                    const auto* a = reinterpret_cast<const nlattr*>(at);
                    if (a->nla_len < NLA_HDRLEN || a->nla_len > attrs)
                        break;
                    visit(*m, a);
                    const size_t step = std::min<size_t>(NLA_ALIGN(a->nla_len), attrs);
                    at += step;
                    attrs -= step;
                }
            }
        }
    }

    int fd_;
};

// False when the server left the connection on fd in its queue for the
// whole time out (it listens but does not serve); true when it took the
// connection or the kernel cannot tell.
bool AcceptedInTime(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return true;
    UnixDiag diag;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAcceptTimeoutMs);
    while (diag.Queued(static_cast<uint32_t>(st.st_ino))) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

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
    if (!AcceptedInTime(fd)) {
        ::close(fd);
        return OpenResult::Busy;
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
