// The main window's door for other processes: a local socket named after the
// window class, the user and the settings folder, on which another process asks whether this is
// the program (UM_IDENTIFY answers 1195) or hands over a file list
// (UM_FILESFROMCLIPBOARD), which the frame passes on like dropped files.
//
// A request is four little-endian 32-bit words {message, wParam, lParam,
// size} followed by size bytes of data; the answer is one 32-bit word.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <string>

class QLocalServer;
class QLocalSocket;
class QWidget;

class FileListServer : public QObject {
public:
    // Listens for the frame; without success (another instance holds the
    // name) the server stays closed.
    explicit FileListServer(QWidget* frame);
    ~FileListServer() override;

    bool IsListening() const;

    // The socket name of the running program of this user and settings.
    static std::string ServerName();

    // Sends one request to the running program and waits up to timeoutMs for
    // its answer; false when none came.
    static bool SendRequest(const std::string& serverName, uint32_t msg, uint32_t wParam,
                            uint32_t lParam, const std::string& data, int32_t& answer,
                            int timeoutMs = 3000);

private:
    void Accept();
    void Read(QLocalSocket* socket);

    QPointer<QWidget> frame_;
    QLocalServer* server_;
};
