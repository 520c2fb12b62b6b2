// The client's requests of the command language that the ClientPort serves:
// TOOLBUTTON and SETEVENTLINK (the user buttons and handlers),
// GETEVENTINFO (the running event's values), the data-file name, and the
// per-set codes on names and curve layouts, read from the request record
// the command window hands over.
#pragma once

struct CmdPanelRequest;
class ClientPort;

// False for a request of another code (nothing changed).
bool CmdServeClientRequest(CmdPanelRequest& request, ClientPort& port);
