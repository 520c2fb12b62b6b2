// Menu items that carry command ids: triggering one calls the target window's
// command handler, and before a menu shows, the window's enabler sets each
// item's state. Menu resources are built by whoever registers a builder.
#pragma once

#include <functional>
#include <string>

class PWindow;
class QAction;
class QKeyCombination;
class QMenu;
class QObject;
class QWidget;

// Makes the action carry the command id: triggering it calls
// target->HandleCommand(id, 0) while the target lives. Returns the action.
QAction* BindCommand(QAction* action, int id, PWindow* target);
// Takes the keys commandOf names (a command id; 0: not one of them) in
// control before any shortcut of an enclosing window, so that a key the
// main window has as well (Strg+S, Strg+O) reaches target; a greyed command
// is not sent. The filter is a child of owner.
void TakeOwnKeys(QObject* owner, QWidget* control, PWindow* target, std::function<int(QKeyCombination)> commandOf);
// A menu item for a command: triggering it calls target->HandleCommand(id, 0).
QAction* AddCommandItem(QMenu* menu, int id, const std::string& text, PWindow* target);
// The command id an item carries; 0 when none.
int ActionCommandId(const QAction* action);
// Runs the window's enabler for every command item of the menu (enable,
// check, text).
void RunMenuEnablers(QMenu* menu, PWindow* target);

// Builds the menu of a resource id; null when there is none. The program's
// resources register one builder at start-up.
using MenuResourceBuilder = std::function<QMenu*(int id, QWidget* parent)>;
void SetMenuResourceBuilder(MenuResourceBuilder builder);
QMenu* LoadMenuResource(int id, QWidget* parent);
