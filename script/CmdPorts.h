// What a run of the command language reaches directly, beside the requests
// its host serves: the client's windows by id (their typed ports), the
// client's own services, its data sets, the opening of new windows, and the
// system's programs and named pipes. The
// host of the run hands them out; a host without a client hands out none, and
// a built-in then answers as for a window that is gone (a set built-in as for
// a request its host does not serve).
#pragma once

#include <cstdint>
#include <string>

class ClientPort;
class ClientWindowPort;
class CmdPipePort;
class CmdProcessPort;
class SetPort;
class WindowRegistry;
struct FitOpenForm;
struct ImageWindowOpenForm;

// PLOT's source: a new window that loads a plot file (an empty name: an
// empty window), the plot window of a number, or a new empty window.
struct PlotOpenForm {
    enum class Source { File, Number, Empty };
    Source source = Source::Empty;
    std::string file;
    int32_t number = 0;
};

// The windows a program opens, as the client opens them: one typed call per
// window family and form.
class CmdWindowOpener {
public:
    virtual ~CmdWindowOpener() = default;

    // FIT: a new fit window (empty or loading a fit file), or the id of fit
    // window n; the new window's id, 0 when none was made (an opener that
    // opens no fit windows).
    virtual int32_t OpenFitWindow(const FitOpenForm&) { return 0; }

    // PLOT: a new plot window (empty or loading a plot file), or the id of
    // plot window n; the new window's id, 0 when none was made (an opener
    // that opens no plot windows).
    virtual int32_t OpenPlotWindow(const PlotOpenForm&) { return 0; }

    // IMAGE: the id of the image window made (empty or showing a data set)
    // or named by its number; 0 when none was made (an opener that opens
    // no image windows).
    virtual int32_t OpenImageWindow(const ImageWindowOpenForm&) { return 0; }
};

// What a built-in answers when its host serves no such request or hands out
// no such port.
constexpr char kCmdNotAvailable[] = "Dieser Befehl ist im aktuellen Kontext nicht verfügbar!";

struct CmdPorts {
    WindowRegistry* windows = nullptr;  // null while the client closes
    ClientPort* client = nullptr;
    CmdWindowOpener* opener = nullptr;
    // The client's operations on any of its windows by id.
    ClientWindowPort* clientWindows = nullptr;
    // The client's data sets (see SetPort.h).
    SetPort* sets = nullptr;
    // The programs EXEC starts (modes 3 to 5) and the named pipes of the
    // text built-ins (see CmdProcessPort.h, CmdPipes.h); none: those
    // requests are not served.
    CmdProcessPort* programs = nullptr;
    CmdPipePort* pipes = nullptr;
};

// The client's side of the command window: the ports its runs reach. The
// client has a child object of this name that implements it.
constexpr char kCmdClientObjectName[] = "CmdClient";
class CmdClient {
public:
    virtual ~CmdClient() = default;
    virtual CmdPorts ScriptPorts() = 0;
};
