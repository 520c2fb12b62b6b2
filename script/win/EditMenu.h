// The context menus of the text controls of the command-line and editor
// windows (items by command id, the clipboard items among them), and the
// files dropped on them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/DroppedFiles.h"

class QDropEvent;
class QPoint;
class QWidget;

// A menu item; a null text is a separator. The hint shows in the status bar.
struct EditMenuItem {
    int id;
    const char* text;
    const char* hint = nullptr;
};

// The ids of the clipboard items.
enum : int { kEditMenuCut = -1, kEditMenuCopy = -2, kEditMenuPaste = -3 };

// Shows the menu at pos; the chosen id, 0 when none was chosen.
int ExecEditMenu(QWidget* owner, const EditMenuItem* items, size_t count, const QPoint& pos);

// Runs a clipboard item on the control; false for other ids.
template <class Edit>
bool RunClipboardItem(Edit& edit, int id)
{
    switch (id) {
    case kEditMenuCut: edit.cut(); return true;
    case kEditMenuCopy: edit.copy(); return true;
    case kEditMenuPaste: edit.paste(); return true;
    default: return false;
    }
}

