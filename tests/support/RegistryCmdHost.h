// A host of a program's run whose ports hand out a WindowRegistry, as the
// client's do: the window built-ins find their windows there and call their
// ports. The client's services, window operations, sets and window opening
// are the ones the test sets (null: a client without them). Requests that are no
// window requests go unserved.
#pragma once

#include "script/CmdPorts.h"
#include "script/CmdHost.h"
#include "script/CmdSymbolTable.h"
#include "script/WindowRegistry.h"

namespace window_fake {

// Declares a global variable of a window kind that holds the window number.
inline void SetHandleVariable(const char* name, CmdValueKind kind, int32_t number)
{
    const int32_t row = CmdDeclareVariable(name, kind);
    CmdSymbolTable::Global().Row(row).value.SetHandle(kind, number);
}

class RegistryCmdHost : public CmdHost {
public:
    WindowRegistry windows;
    ClientPort* client = nullptr;
    CmdWindowOpener* opener = nullptr;
    ClientWindowPort* clientWindows = nullptr;
    SetPort* sets = nullptr;

    CmdPorts Ports() override
    {
        CmdPorts ports;
        ports.windows = &windows;
        ports.client = client;
        ports.opener = opener;
        ports.clientWindows = clientWindows;
        ports.sets = sets;
        return ports;
    }
};

}  // namespace window_fake
