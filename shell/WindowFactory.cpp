// The window-factory registry (see WindowFactory.h).
#include "shell/WindowFactory.h"

#include <utility>

// Empty functions are never stored, so Create can call whatever it finds without testing it.
void WindowFactory::Register(WindowKind kind, WindowFactoryFn factory)
{
    if (factory)
        factories_[kind] = std::move(factory);
    else
        factories_.erase(kind);
}

bool WindowFactory::Has(WindowKind kind) const
{
    return factories_.count(kind) != 0;
}

DMDIChild* WindowFactory::Create(WindowKind kind, QWidget* client, const WindowOpenRequest& request) const
{
    const auto it = factories_.find(kind);
    return it == factories_.end() ? nullptr : it->second(client, request);
}

WindowFactory& TheWindowFactory()
{
    // Built on the first call, so a registration made during static initialisation already finds
    // it.
    static WindowFactory registry;
    return registry;
}
