// What a run of the command language reaches directly, beside the requests
// its host serves: the client's windows by id (their typed ports), the
// client's own services, and the opening of new windows. The host of the run
// hands them out; a host without a client hands out none, and a built-in
// then answers as for a window that is gone.
#pragma once

#include <cstdint>

class ClientPort;
class WindowRegistry;
struct PlotOpenForm;

// The windows a program opens, as the client opens them: one typed call per
// window family and form.
class CmdWindowOpener {
public:
    virtual ~CmdWindowOpener() = default;

    // PLOT: the id of the new plot window (or of plot window n), 0 when none
    // was made.
    virtual int32_t OpenPlotWindow(const PlotOpenForm& form) = 0;
};

struct CmdPorts {
    WindowRegistry* windows = nullptr;  // null while the client closes
    ClientPort* client = nullptr;
    CmdWindowOpener* opener = nullptr;
};

// The client's side of the command window: the ports its runs reach. The
// client has a child object of this name that implements it.
constexpr char kCmdClientObjectName[] = "CmdClient";
class CmdClient {
public:
    virtual ~CmdClient() = default;
    virtual CmdPorts ScriptPorts() = 0;
};
