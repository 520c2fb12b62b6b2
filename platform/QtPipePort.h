// Named pipes of the command language on local sockets: the pipe NAME of
// \\.\pipe\NAME is the socket NAME in the pipe folder (the temporary folder,
// where a QLocalServer listening on NAME puts it). Only sockets the user
// owns, with a peer of the same user, are used. Every message is framed by
// its length as 4 bytes, little-endian, at most 64 MiB.
#pragma once

#include <QString>

#include "script/CmdPipes.h"

class QtPipePort : public CmdPipePort {
public:
    // The largest message, checked before anything is allocated.
    static constexpr uint32_t kMaxFrame = 64u << 20;

    // An empty folder means the temporary folder.
    explicit QtPipePort(const QString& folder = QString());

    OpenResult Open(const std::string& name, std::unique_ptr<CmdPipeConnection>& connection) override;
    void List(std::string& text) override;

    // The socket path a pipe name maps to; empty for a name that cannot be one.
    QString SocketPath(const std::string& name) const;

private:
    QString folder_;
};
