// A host of a program's run that serves its image-window and fit-window
// requests through a WindowRegistry, as the client does, and hands the
// answer back as the command window copies it back. Its ports give the run
// the same registry (and the client's window operations when a test sets
// them).
#pragma once

#include "script/CmdRequest.h"
#include "script/CmdWindowRequests.h"
#include "script/FitWindowRequests.h"
#include "script/ImageWindowRequests.h"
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
    // The client's window operations the run reaches (none: a client without
    // them).
    ClientWindowPort* clientWindows = nullptr;

    CmdPorts Ports() override
    {
        CmdPorts ports;
        ports.windows = &windows;
        ports.clientWindows = clientWindows;
        return ports;
    }

protected:
    void HandleRequest(CmdRequest& request) override
    {
        // IMAGE without a window id is the client's own business.
        const bool image = request.type == CRQ_IMAGEWIN && request.argA.value != 0;
        if (!image && request.type != CRQ_FIT)
            return;
        CmdPanelRequest panel;
        panel.code = image ? CMD_CLIENT_IMAGEWIN : CMD_CLIENT_FIT;
        panel.status = request.status;
        panel.argA = request.argA;
        panel.argB = request.argB;
        panel.argC = request.argC;
        if (image)
            CmdServeImageWindowRequest(panel, windows);
        else
            CmdServeFitWindowRequest(panel, windows, {});
        request.status = panel.status;
        request.argA = panel.argA;
        request.argB = panel.argB;
        request.argC = panel.argC;
        request.text = panel.text;
    }
};

}  // namespace window_fake
