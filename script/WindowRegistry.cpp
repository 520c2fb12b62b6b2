// The client's registry of windows and their ports (see WindowRegistry.h).
#include "script/WindowRegistry.h"

void WindowRegistry::AddImageWindow(int32_t id, ImageWindowPort& port)
{
    // The registry keeps a bare pointer and does not own the port, so the entry has to go before
    // the port is deleted.
    windows_[id] = Ports{&port, nullptr, nullptr};
}

void WindowRegistry::AddPlotWindow(int32_t id, PlotPort& port)
{
    windows_[id] = Ports{nullptr, &port, nullptr};
}

void WindowRegistry::AddFitWindow(int32_t id, FitPort& port)
{
    windows_[id] = Ports{nullptr, nullptr, &port};
}

void WindowRegistry::AddWindow(int32_t id)
{
    // With all three ports null the id still counts as present, so lookups answer WrongKind and
    // not NoSuchWindow.
    windows_[id] = Ports{};
}

void WindowRegistry::Remove(int32_t id)
{
    windows_.erase(id);
}

// The member pointer picks which port of the entry to read, so the three public lookups share one
// body.
template <class Port>
WindowLookup<Port> WindowRegistry::Find(int32_t id, Port* Ports::*member) const
{
    // A fresh result already says NoSuchWindow, which the early return relies on.
    WindowLookup<Port> found;
    const auto it = windows_.find(id);
    if (it == windows_.end())
        return found;
    found.port = it->second.*member;
    found.error = found.port ? WindowLookupError::None : WindowLookupError::WrongKind;
    return found;
}

WindowLookup<ImageWindowPort> WindowRegistry::ImageWindow(int32_t id) const
{
    return Find(id, &Ports::image);
}

WindowLookup<PlotPort> WindowRegistry::Plot(int32_t id) const
{
    return Find(id, &Ports::plot);
}

WindowLookup<FitPort> WindowRegistry::Fit(int32_t id) const
{
    return Find(id, &Ports::fit);
}
