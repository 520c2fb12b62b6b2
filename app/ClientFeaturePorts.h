// The narrow sides of the client that its feature controllers use beyond
// its window and its data-set store; the client offers each, and a
// controller takes only the one it needs.
#pragma once

#include <cstdint>

// The data-set commands' notices: the busy cursor, and a set's data changed
// (every window showing it follows).
class ClientSetNotices {
public:
    virtual ~ClientSetNotices() = default;
    virtual void SetBusy(bool busy) = 0;
    virtual void AnnounceSetData(bool flag, int32_t n) = 0;
};

// The frame's tool bars and status bar, switched on and off.
class ClientBars {
public:
    virtual ~ClientBars() = default;
    virtual void ToggleStatusBar() = 0;
    virtual void ToggleToolBar() = 0;
    virtual bool StatusBarShown() const = 0;
    virtual bool ToolBarShown() const = 0;
};
