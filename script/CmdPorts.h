// What a run of the command language reaches directly, beside the requests
// its host serves: the client's windows by id (their typed ports), the
// client's own services, and the opening of new windows. The host of the run
// hands them out; a host without a client hands out none, and a built-in
// then answers as for a window that is gone.
#pragma once

class ClientPort;
class ClientWindowPort;
class WindowRegistry;

// The windows a program opens, as the client opens them: one typed call per
// window family and form.
class CmdWindowOpener {
public:
    virtual ~CmdWindowOpener() = default;
};

struct CmdPorts {
    WindowRegistry* windows = nullptr;  // null while the client closes
    ClientPort* client = nullptr;
    CmdWindowOpener* opener = nullptr;
    // The client's operations on any of its windows by id.
    ClientWindowPort* clientWindows = nullptr;
};

// The client's side of the command window: the ports its runs reach. The
// client has a child object of this name that implements it.
constexpr char kCmdClientObjectName[] = "CmdClient";
class CmdClient {
public:
    virtual ~CmdClient() = default;
    virtual CmdPorts ScriptPorts() = 0;
};
