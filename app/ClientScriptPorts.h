// What the programs of the command window reach of the client directly: its
// window registry, its own services (ClientPort), its data sets (the set
// service, ClientSetPort), the opening of windows, one typed call per
// window family and form, and the system's programs and named pipes (EXEC
// and the pipe names of the text built-ins). A child of the client that the
// command window finds by its object name.
#pragma once

#include <QObject>

#include "app/ClientWindowController.h"
#include "platform/QtPipePort.h"
#include "platform/QtProcessPort.h"
#include "script/CmdPorts.h"

class Quelmo;

class ClientScriptPorts : public QObject, public CmdClient, public CmdWindowOpener {
public:
    explicit ClientScriptPorts(Quelmo& client);

    CmdPorts ScriptPorts() override;

    int32_t OpenFitWindow(const FitOpenForm& form) override;
    int32_t OpenPlotWindow(const PlotOpenForm& form) override;
    int32_t OpenImageWindow(const ImageWindowOpenForm& form) override;

private:
    Quelmo& client_;
    ClientWindowController windows_;
    QtProcessPort programs_;
    QtPipePort pipes_;
};
