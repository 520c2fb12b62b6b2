// A local pipe server for the tests of the command language's named pipes:
// a QLocalServer in a thread of its own (the program's one thread blocks
// while it asks), serving one connection by a plan: read the question (one
// frame of a 4-byte little-endian length and the text), send raw bytes,
// then close or wait for the client to go.
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>
#include <QThread>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace pipe_server {

// One message as the pipe port frames it.
inline QByteArray Frame(const std::string& text)
{
    const auto n = static_cast<uint32_t>(text.size());
    QByteArray frame;
    for (int i = 0; i < 4; ++i)
        frame.append(char((n >> (8 * i)) & 0xFF));
    frame.append(text.data(), static_cast<qsizetype>(text.size()));
    return frame;
}

// What the server does with its one connection.
struct ServerPlan {
    bool readQuestion = true;
    std::vector<QByteArray> sends;  // raw bytes, sent after the question
    bool closeAfterSending = false; // else it waits for the client to go
    int acceptWaitMs = 10000;
};

class PipeServer {
public:
    // path: the socket's full path (a plain name: in the temporary folder).
    PipeServer(const QString& path, ServerPlan plan) : path_(path), plan_(std::move(plan))
    {
        std::promise<bool> listening;
        std::future<bool> ready = listening.get_future();
        // Socket notifiers need a thread that Qt started.
        thread_.reset(QThread::create([this, &listening] { Serve(listening); }));
        thread_->start();
        listening_ = ready.get();
    }
    ~PipeServer() { thread_->wait(); }
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;
    bool Listening() const { return listening_; }
    // The question the client sent (valid once the server is gone).
    std::string Question()
    {
        thread_->wait();
        return question_;
    }

private:
    void Serve(std::promise<bool>& listening)
    {
        QLocalServer server;
        server.setSocketOptions(QLocalServer::UserAccessOption);
        const bool ok = server.listen(path_);
        listening.set_value(ok);
        if (!ok || !server.waitForNewConnection(plan_.acceptWaitMs))
            return;
        QLocalSocket* socket = server.nextPendingConnection();
        if (plan_.readQuestion) {
            QByteArray bytes;
            for (int i = 0; i < 100 && bytes.size() < 4; ++i) {
                socket->waitForReadyRead(100);
                bytes += socket->readAll();
            }
            const uint32_t n = bytes.size() >= 4 ? uint8_t(bytes[0]) | (uint8_t(bytes[1]) << 8) : 0;
            for (int i = 0; i < 100 && bytes.size() < qsizetype(n) + 4; ++i) {
                socket->waitForReadyRead(100);
                bytes += socket->readAll();
            }
            question_ = bytes.mid(4).toStdString();
        }
        for (const QByteArray& b : plan_.sends)
            socket->write(b);
        while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000)) {
        }
        if (!plan_.closeAfterSending && socket->state() == QLocalSocket::ConnectedState)
            socket->waitForDisconnected(10000);
        socket->close();
    }

    QString path_;
    ServerPlan plan_;
    std::unique_ptr<QThread> thread_;
    bool listening_ = false;
    std::string question_;
};

}  // namespace pipe_server
