// Typed queries that windows and dialogs put to the main frame and to the MDI
// client: what they answer is returned as a value of its own type (an owned
// settings section, a font, a layer index), never as a pointer in a message
// result.
#pragma once

#include <QFont>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AppPrinter;
class ProfileSection;
class QWidget;

class FrameQueries {
public:
    virtual ~FrameQueries() = default;
    // A section of the program's settings, the current user's or, with
    // localMachine, the machine-wide one; owned by the caller.
    virtual std::unique_ptr<ProfileSection> ProfileSectionFor(const std::string& section,
                                                              bool localMachine) const = 0;
    // The font of the status bar.
    virtual QFont StatusBarFont() const = 0;
    // Id of the active document window; 0 when there is none.
    virtual int32_t ActiveWindowId() const = 0;
    // The program's one printer; null when there is none.
    virtual AppPrinter* Printer() const { return nullptr; }
};

class DMDIChild;
class WindowRegistry;
class WindowSetPort;
class XFileData;

class ClientQueries {
public:
    virtual ~ClientQueries() = default;
    // The layer shown now as an index (layer k gives k - 1); -1 while all
    // windows are shown.
    virtual int32_t CurrentLayerIndex() const = 0;
    // The client's file data for data files (the programs' file dialogs);
    // null when it has none.
    virtual XFileData* DataFileData() { return nullptr; }
    // The plot window of that id, or with id 0 the current plot window (the
    // target plot); null when there is none.
    virtual DMDIChild* PlotWindowById(int32_t id) { return nullptr; }
    // The registry of the windows the command language reaches; null for a
    // client without one.
    virtual WindowRegistry* Windows() { return nullptr; }
    // The data sets as windows reach them (data/WindowSetPort.h); null for
    // a client without sets.
    virtual WindowSetPort* WindowSets() { return nullptr; }
};

// The queries a widget answers; null when it answers none.
FrameQueries* FrameQueriesOf(QWidget* w);
ClientQueries* ClientQueriesOf(QWidget* w);

// The data sets of that client, or of the main window's client; null when
// there are none.
WindowSetPort* WindowSetsOf(QWidget* client);
WindowSetPort* TheWindowSets();
// The call runs on the client's sets once the present message is done (as a
// posted message would), and not at all when the client has gone by then or
// offers no sets.
void PostToWindowSets(QWidget* client, std::function<void(WindowSetPort&)> call);
