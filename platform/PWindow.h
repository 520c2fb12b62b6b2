// The message side of every window of the program: numbered messages (sent as
// direct calls, or posted and dropped when the target has gone), commands with
// notification codes, command enablers, timers by id and the key
// pre-processing that runs before a window's controls see a key.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class QKeyEvent;
class QObject;
class QTimer;
class QWidget;

// Filled by a window's enabler for one command before a menu or tool button
// shows it.
struct CommandEnabler {
    explicit CommandEnabler(int commandId) : id(commandId) {}
    void Enable(bool on) { enabled = on; }
    void SetCheck(bool on) { checked = on ? 1 : 0; }
    void SetText(const std::string& t) { text = t, hasText = true; }

    int id;
    bool enabled = true;
    int checked = -1;  // -1 = not a check item
    std::string text;
    bool hasText = false;
};

class PWindow {
public:
    explicit PWindow(QWidget* self);
    virtual ~PWindow();
    PWindow(const PWindow&) = delete;
    PWindow& operator=(const PWindow&) = delete;

    QWidget* Widget() const { return self_; }

    // A message to this window; 1000 conventionally means "handled". The base
    // turns WM_COMMAND into HandleCommand and WM_TIMER into HandleTimer.
    virtual intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam);
    // A command (menu item, button, accelerator) with its notification code.
    virtual void HandleCommand(int id, int code, QObject* sender) {}
    virtual void HandleTimer(int id) {}
    // Fills the state of one command before it is shown.
    virtual void EnableCommand(CommandEnabler& ce) {}
    // Sees every key press meant for this window or one of its controls before
    // they do; true consumes the key.
    virtual bool PreProcessKey(QKeyEvent& event) { return false; }

    // Timers by id: delivered as HandleTimer(id) every ms milliseconds until
    // killed; setting an existing id restarts it.
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    bool HasTimer(int id) const;

private:
    QWidget* self_;
    std::map<int, QTimer*> timers_;
};

// The PWindow behind a widget, or null (also once the window's own part has
// been destroyed while its widget still lives).
PWindow* AsPWindow(const QObject* widget);

// Sends a message: a direct call; 0 when the target is no PWindow.
intptr_t SendMessageTo(QWidget* target, unsigned msg, uintptr_t wParam, intptr_t lParam);
// Posts a message: delivered from the event loop, dropped when the target is
// destroyed first. False when the target is no PWindow.
bool PostMessageTo(QWidget* target, unsigned msg, uintptr_t wParam, intptr_t lParam);
// Posts a message whose lParam is a text: the event owns a copy, so the
// sender may free its own at once (null stays null).
bool PostTextMessageTo(QWidget* target, unsigned msg, uintptr_t wParam, const char* text);
// Posts WM_COMMAND with the id and notification code.
bool PostCommand(QWidget* target, int id, int code = 0);

// The application's main window (null before it exists).
void SetAppMainWindow(QWidget* w);
QWidget* AppMainWindow();
