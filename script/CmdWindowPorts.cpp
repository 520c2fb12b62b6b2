// The window ports of the handles (see CmdWindowPorts.h).
#include "script/CmdWindowPorts.h"

#include "diagram/PlotPort.h"
#include "script/ClientWindowRequests.h"
#include "script/CmdArgs.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"
#include "script/FitPort.h"
#include "script/ImageWindowPort.h"
#include "script/WindowRegistry.h"

namespace {

// Turns a window handle into the port through which that window is worked on. The handle's kind is
// checked first, then the session's window registry is asked for the handle's number; without a
// registry the answer is null, so callers must test for it. The functions at the end use the
// session's client windows to find a window's kind and caption.
template <class Port>
Port* PortOfKind(const CmdValue& handle, CmdValueKind kind,
                 WindowLookup<Port> (WindowRegistry::*find)(int32_t) const)
{
    CmdFailWrongType(handle.Kind() != kind);
    const CmdPorts ports = CmdSessionPorts();
    if (!ports.windows)
        return nullptr;
    return (ports.windows->*find)(handle.HandleNumber()).port;
}

}  // namespace

FitPort* CmdFitPortOf(const CmdValue& handle)
{
    return PortOfKind(handle, CmdValueKind::Fit, &WindowRegistry::Fit);
}

PlotPort* CmdPlotPortOf(const CmdValue& handle)
{
    return PortOfKind(handle, CmdValueKind::Plot, &WindowRegistry::Plot);
}

ImageWindowPort* CmdImagePortOf(const CmdValue& handle)
{
    return PortOfKind(handle, CmdValueKind::ImageWindow, &WindowRegistry::ImageWindow);
}

DocumentWindowPort* CmdDocumentPortOf(const CmdValue& handle)
{
    switch (handle.Kind()) {
    case CmdValueKind::Fit: return CmdFitPortOf(handle);
    case CmdValueKind::Plot: return CmdPlotPortOf(handle);
    case CmdValueKind::ImageWindow: return CmdImagePortOf(handle);
    // Data views and optics windows are accepted but have no document port here, so they yield
    // null where the default case fails with a type error.
    case CmdValueKind::DataView:
    case CmdValueKind::Optics:
        // The host is asked for as for any window.
        CmdSessionPorts();
        return nullptr;
    default: CmdFailWrongType(true); return nullptr;
    }
}

ClientWindowPort* CmdClientWindowPort()
{
    // Null when the session has no client windows; both functions below test for that.
    return CmdSessionPorts().clientWindows;
}

CmdValueKind CmdWindowCodeToKind(int32_t windowId)
{
    // Without a client no id names a window.
    ClientWindowPort* windows = CmdClientWindowPort();
    return windows ? CmdKindOfWindowCode(ClientWindowOps(*windows).KindIndexOf(windowId)) : CmdValueKind::UndefHandle;
}

bool CmdWindowLabel(int32_t windowId, long& number, std::string& caption)
{
    // Set before the client is asked, so the caller has the number even when false is returned.
    number = long(CmdOnHost([&](CmdHost& host) { return host.WindowKindOffset(windowId); }));
    ClientWindowPort* windows = CmdClientWindowPort();
    return windows && ClientWindowOps(*windows).Caption(windowId, caption);
}
