// Asks of the command language's named pipes against a local echo server in
// a thread of its own: each ask connects, sends a question of 100 bytes,
// reads the echoed reply (in parts of at most 200 bytes) and closes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>

#include "platform/QtPipePort.h"

namespace {

// Reads one frame from the socket and sends it back, for every connection,
// until stopped.
class EchoServer {
public:
    // The thread gets its own copy of the path, as the argument may be a temporary. The
    // constructor returns only after Serve has set ready_, so no ask can come before the listen
    // call.
    explicit EchoServer(const QString& path)
    {
        thread_.reset(QThread::create([this, path] { Serve(path); }));
        thread_->start();
        while (!ready_.load())
            QThread::msleep(1);
    }
    // Serve looks at stop_ between connections and waits at most 20 ms for one, so an idle server
    // ends soon. The wait must come before thread_ is destroyed, because Qt does not allow a
    // running QThread to be deleted.
    ~EchoServer()
    {
        stop_ = true;
        thread_->wait();
    }

private:
    void Serve(const QString& path)
    {
        // Made in the serving thread, because Qt's sockets belong to the thread that creates them.
        // Connections are served one after another.
        QLocalServer server;
        server.setSocketOptions(QLocalServer::UserAccessOption);
        server.listen(path);
        ready_ = true;
        while (!stop_) {
            if (!server.waitForNewConnection(20))
                continue;
            std::unique_ptr<QLocalSocket> socket(server.nextPendingConnection());
            QByteArray frame;
            while (socket->state() == QLocalSocket::ConnectedState) {
                if (frame.size() >= 4) {
                    // The first four bytes hold the length, lowest byte first: 100, 0, 0, 0 means
                    // 100, and the frame is whole at 104 bytes. The top byte is widened before its
                    // shift, so it cannot run into the sign of an int.
                    const uint32_t n = uint8_t(frame[0]) | (uint8_t(frame[1]) << 8) | (uint8_t(frame[2]) << 16) |
                                       (uint32_t(uint8_t(frame[3])) << 24);
                    if (frame.size() >= qsizetype(n) + 4)
                        break;
                }
                socket->waitForReadyRead(1000);
                frame += socket->readAll();
            }
            socket->write(frame);
            socket->waitForBytesWritten(1000);
            // Waits for the client to close first, so the socket is not destroyed while the reply
            // is still being read.
            if (socket->state() == QLocalSocket::ConnectedState)
                socket->waitForDisconnected(1000);
        }
    }

    std::unique_ptr<QThread> thread_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> stop_{false};
};

void PipeAsk100Bytes(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "pipe_ask_bench";
    static char* argv[] = {name, nullptr};
    // QCoreApplication keeps references to argc and argv, so these are static too and live as long
    // as it does.
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    // The process number keeps the folders of two runs at the same time apart.
    const QString folder = QDir::tempPath() + "/orv_pipe_bench_" + QString::number(::getpid());
    QDir().mkpath(folder);
    EchoServer server(folder + "/echo");
    QtPipePort port(folder);
    CmdPipeHost host;
    host.fileError = [&state](const std::string&, const std::string& text) { state.SkipWithError(text.c_str()); };
    host.keepWaiting = [] { return true; };
    // Unescaped this reads \\.\pipe\echo: and then 100 letters. The pipe's name matches the socket
    // file echo in the folder.
    const std::string question = "\\\\.\\pipe\\echo:" + std::string(100, 'q');
    std::string replies;
    for (auto _ : state) {
        replies.clear();
        const int32_t n = CmdPipeAsk(port, question, 0, 1, replies, host);
        if (n != 1 || replies.size() != 100) {
            // Leaves the loop with break and not return, so the folder is still removed below.
            state.SkipWithError("the echo did not come back");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    QDir(folder).removeRecursively();
}
BENCHMARK(PipeAsk100Bytes)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
