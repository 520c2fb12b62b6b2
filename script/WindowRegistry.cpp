// The client's registry of windows and their ports (see WindowRegistry.h).
#include "script/WindowRegistry.h"

void WindowRegistry::AddImageWindow(int32_t id, ImageWindowPort& port)
{
    windows_[id] = Ports{&port};
}

void WindowRegistry::AddWindow(int32_t id)
{
    windows_[id] = Ports{};
}

void WindowRegistry::Remove(int32_t id)
{
    windows_.erase(id);
}

WindowLookup<ImageWindowPort> WindowRegistry::ImageWindow(int32_t id) const
{
    WindowLookup<ImageWindowPort> found;
    const auto it = windows_.find(id);
    if (it == windows_.end())
        return found;
    found.port = it->second.image;
    found.error = found.port ? WindowLookupError::None : WindowLookupError::WrongKind;
    return found;
}
