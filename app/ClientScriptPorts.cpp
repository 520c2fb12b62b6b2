// The client's ports for the programs (see ClientScriptPorts.h).
#include "app/ClientScriptPorts.h"

#include "app/ClientEvents.h"
#include "app/Quelmo.h"

ClientScriptPorts::ClientScriptPorts(Quelmo& client) : QObject(&client), client_(client), windows_(client)
{
    setObjectName(kCmdClientObjectName);
}

CmdPorts ClientScriptPorts::ScriptPorts()
{
    CmdPorts ports;
    ports.windows = client_.Windows();
    ports.client = ClientEvents::Of(&client_);
    ports.opener = this;
    ports.clientWindows = &windows_;
    return ports;
}
