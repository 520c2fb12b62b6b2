// The window-factory registry: the program registers, per window kind, the
// function that opens a document window of that kind, so that the client and
// the window libraries open windows of other kinds without linking them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "shell/WindowKind.h"

class DMDIChild;
class QWidget;

// What a window is opened with: its title and, for a window restored from a
// project, its stored id (0: the next id of its kind's counter). A new
// window that a window or command asks for is placed and shown in the
// client, with its file or data set, or made hidden.
struct WindowOpenRequest {
    std::string title;
    int32_t id = 0;
    bool newWindow = false;  // asked for now, not restored from a project
    std::string file{};      // the file to open, empty: none
    int32_t dataSet = -1;    // the data set to show, -1: none
    bool hidden = false;     // made hidden (a result window until it is done)
    uint32_t setMask = 0;    // a data view: the sets whose flags share a bit with it
};

using WindowFactoryFn = std::function<DMDIChild*(QWidget* client, const WindowOpenRequest& request)>;

class WindowFactory {
public:
    // Registers (or replaces) the factory of a kind; an empty function
    // removes it.
    void Register(WindowKind kind, WindowFactoryFn factory);
    bool Has(WindowKind kind) const;
    // A new window of that kind in client; null when no factory is
    // registered or the factory made none.
    DMDIChild* Create(WindowKind kind, QWidget* client, const WindowOpenRequest& request) const;

private:
    std::map<WindowKind, WindowFactoryFn> factories_;
};

// The program's one registry, filled at start-up.
WindowFactory& TheWindowFactory();
