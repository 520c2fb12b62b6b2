// The client's registry of the windows the command language reaches: window
// id -> the ports the window offers. A window adds itself when it is made;
// the client removes it as soon as it closes (before it is deleted), so a
// program never reaches a closing window. A lookup answers the port, or why
// there is none (no such window, or a window of another kind).
#pragma once

#include <cstdint>
#include <map>

class FitPort;
class ImageWindowPort;
class PlotPort;

enum class WindowLookupError : int32_t {
    None = 0,
    NoSuchWindow = 1,  // no window has the id (closed or never made)
    WrongKind = 2,     // the window offers no port of the kind asked for
};

template <class Port>
struct WindowLookup {
    Port* port = nullptr;
    WindowLookupError error = WindowLookupError::NoSuchWindow;
    explicit operator bool() const { return port != nullptr; }
};

class WindowRegistry {
public:
    // An image window of that id (replacing what the id had).
    void AddImageWindow(int32_t id, ImageWindowPort& port);
    // A plot window of that id (replacing what the id had).
    void AddPlotWindow(int32_t id, PlotPort& port);
    // A fit window of that id (replacing what the id had).
    void AddFitWindow(int32_t id, FitPort& port);
    // A window without a port of the command language's.
    void AddWindow(int32_t id);
    // The window of that id goes; nothing when it is not there.
    void Remove(int32_t id);

    WindowLookup<ImageWindowPort> ImageWindow(int32_t id) const;
    WindowLookup<PlotPort> Plot(int32_t id) const;
    WindowLookup<FitPort> Fit(int32_t id) const;
    bool Contains(int32_t id) const { return windows_.count(id) != 0; }

private:
    struct Ports {
        ImageWindowPort* image = nullptr;
        PlotPort* plot = nullptr;
        FitPort* fit = nullptr;
    };
    template <class Port>
    WindowLookup<Port> Find(int32_t id, Port* Ports::*member) const;
    std::map<int32_t, Ports> windows_;
};
