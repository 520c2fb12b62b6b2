// The data view's menus: the frame menu 7200 "&Anzeige  " and the context
// menu 7202 "Datenansicht", each item with its command, German text and
// status hint, and the view's keys.
#pragma once

class PWindow;
class QMenu;

constexpr int kDataViewMenuId = 7200;
constexpr int kDataViewContextMenuId = 7202;

// The items of menu 7200 into menu (its popup title is the caller's).
void BuildDataViewMenu(QMenu* menu, PWindow* target);
// The items of menu 7202.
void BuildDataViewContextMenu(QMenu* menu, PWindow* target);
// The status hint of a command of the view, null without one.
const char* DataViewHint(int id);
