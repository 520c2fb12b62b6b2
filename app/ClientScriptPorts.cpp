// The client's ports for the programs (see ClientScriptPorts.h).
#include "app/ClientScriptPorts.h"

#include "app/ClientEvents.h"
#include "app/Quelmo.h"
#include "script/CmdPorts.h"

// The client becomes the QObject parent, so it deletes this object, and the member windows_ works
// on the same client.
ClientScriptPorts::ClientScriptPorts(Quelmo& client) : QObject(&client), client_(client), windows_(client)
{
    setObjectName(kCmdClientObjectName);
}

CmdPorts ClientScriptPorts::ScriptPorts()
{
    // The record is filled anew on each call but holds only pointers, several of them into this
    // object's own members, so it must not be used after this object is gone.
    CmdPorts ports;
    ports.windows = client_.Windows();
    ports.client = ClientEvents::Of(&client_);
    ports.opener = this;
    ports.clientWindows = &windows_;
    ports.sets = &ClientSetPort(client_);
    ports.programs = &programs_;
    ports.pipes = &pipes_;
    return ports;
}

int32_t ClientScriptPorts::OpenFitWindow(const FitOpenForm& form)
{
    return ServeFitRequest(client_, form);
}

int32_t ClientScriptPorts::OpenPlotWindow(const PlotOpenForm& form)
{
    return ServePlotRequest(client_, form);
}

int32_t ClientScriptPorts::OpenImageWindow(const ImageWindowOpenForm& form)
{
    return RouteImageRequest(client_, form);
}
